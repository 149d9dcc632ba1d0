#pragma once
// The settings the menus and dialogs choose: the target precision, the fixed-point scaling,
// the design grid's density, the phase curve, the listing's symbols and the structure of
// the design. Each stores the choice and recomputes nothing: the precision and the scaling
// take effect when the next design is rounded, Ngrid and the structure at the next design,
// the symbols at the next listing. Only the phase curve shows at once.

#include "document/design_document.h"

class DesignCycle;

// A precision of the menu.
void choosePrecision(DesignCycle& cycle, Precision precision);

// "Other fixed" with the number of bits its dialog confirmed (4 to 32).
void chooseOtherFixedPrecision(DesignCycle& cycle, int bits);

void chooseScaling(DesignCycle& cycle, FixedScaling scaling);

// Points of the design grid per extremum: 16, 32 or 64.
void chooseNgrid(DesignCycle& cycle, int ngrid);

// Shows or hides the phase curve, its axis and caption, and repaints the whole window.
void toggleShowPhase(DesignCycle& cycle);

// The Output preferences confirmed: target, number format and symbols as one record.
void chooseOutputSymbols(DesignCycle& cycle, const OutputSymbols& symbols);

// Polesmith's structure: the next design is a direct form or a cascade of second-order
// sections. Ignored by a program whose traits choose no structure.
void chooseStructure(DesignCycle& cycle, FilterStructure structure);
