#pragma once
// Edits of the bands other than by dragging: UNIFORM, the band-specs dialog's
// Apply and refresh, the filter class, and the unit conversions. Each ends with the
// follow-ups of the compute cycle (stale marking, automatic estimate, automatic design).

#include <optional>

#include "document/band_rules.h"
#include "document/design_document.h"

class DesignCycle;

// UNIFORM: every transition band shrinks symmetrically about its centre to the width of
// the narrowest; the outer edges stay. Polesmith ignores it with two bands or fewer.
void equalizeTransitions(DesignCycle& cycle);

// Apply in the band-specs dialog: validates the typed band number, amplitude (Tapsmith
// Other class), deviation and edges, reporting the first failure ("Invalid Band Number",
// "Invalid Amplitude", "Invalid Deviation", "Invalid Frequencies") with nothing changed;
// otherwise stores them (deviation, amplitude and kind lock-stepped over the bands of the
// same parity where the class asks for it) and runs the follow-ups.
void applyBandFields(DesignCycle& cycle);

// Writes the fields of the band named by the dialog's band number, or blanks.
void refreshBandFields(DesignCycle& cycle);

// The class dialog's result for Other: number of bands (1 to 8) and first band kind.
struct OtherClassChoice {
    int bandCount;
    FirstBand firstBand;
};

// Replaces the band list with the class's preset; `startup` is the reset at creation
// (no band rectangles yet, no dialog open).
void selectFilterClass(DesignCycle& cycle, FilterClass filterClass, std::optional<OtherClassChoice> other,
                       bool startup = false);

// After the X axis dialog stored the new sampling rate (and the previous one): converts
// edges and view to the new frequency units.
void changeFrequencyUnits(DesignCycle& cycle, FrequencyUnits units);

// The X axis dialog confirmed: with Hz the typed sampling rate (at least 1; none keeps the
// current rate) becomes the rate and the current one the previous rate; then the edges and
// the view follow the units. A rate that changed makes the results stale (it returns true
// then): every edge in Hz was rescaled and the listing's header names the old rate.
bool chooseFrequencyAxis(DesignCycle& cycle, FrequencyUnits units, std::optional<double> typedRate);

// The X axis dialog's OK: chooseFrequencyAxis, and where the rate changed the automatic
// estimate and design, as after Apply.
void confirmFrequencyAxis(DesignCycle& cycle, FrequencyUnits units, std::optional<double> typedRate);

// Converts every band and the response to the new magnitude units and measures the
// deviations again.
void changeMagnitudeUnits(DesignCycle& cycle, MagnitudeUnits units);
