#pragma once
// The X View and Y View commands: zoom in and out, move, back to the default range.
// After an X command every band is placed horizontally again, after a Y command
// vertically, and the whole window is repainted.

#include "document/design_document.h"

class DesignCycle;

// Runs the view command with the given identifier (CmdYZoomIn ... CmdXDefault, 7 to 16, and
// CmdYFitBands: the Y range that shows every band's box and the response within the bands).
// Returns false for any other identifier.
bool viewCommand(DesignCycle& cycle, int command);

// Repaints only what a band's move from oldRect to newRect uncovered or covered: up to
// four strips (top, bottom, left, right), right and bottom edges inclusive.
void invalidateBandMove(DesignCycle& cycle, const PixelRect& oldRect, const PixelRect& newRect);
