#pragma once
// Opening a design: a design file's settings taken into the document.

#include <optional>

#include "app/fit.h"
#include "document/design_file.h"

class DesignCycle;

// Takes the settings into the document through the commands the windows use: units and
// sampling rate, class and bands (placed on the plot), prototype, precision, scaling,
// Ngrid, plot resolution and symbols; then the size, or the estimate where there is none,
// and a design pass as COMPUTE runs it. For `size = fit` the estimate goes into the size box
// and Fit > Size runs (its sizes up to `fitMax`, 0: the program's limit): its answer is
// designed, and what it leaves in the size box is kept as DesignDocument::fitSizeText. Returns
// what the fit came to; nothing for the other sizes.
std::optional<FitSizeResult> applyDesignSettings(DesignCycle& cycle, const DesignSettings& settings, int fitMax = 0);
