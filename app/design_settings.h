#pragma once
// Opening a design: a design file's settings taken into the document.

#include <optional>
#include <string>

#include "app/fit.h"
#include "document/design_file.h"

class DesignCycle;
class DesignEngine;

// The design command's verdict on the size of a file that was read: judged as COMPUTE judges
// the size box, on a document that holds the file's class, units, bands and settings, so that
// a size the design would refuse (an odd order of a Polesmith band pass) refuses the file
// before anything changes. "<name>, line <n>: size: <the design command's message>", or empty
// when the size designs or the file asks for the estimate.
std::string designSizeProblem(const DesignEngine& engine, const DesignFileRead& read, const std::string& name);

// Takes the settings into the document through the commands the windows use: units and
// sampling rate, class and bands (placed on the plot), prototype, precision, scaling,
// Ngrid, plot resolution and symbols; then the size, or the estimate where there is none,
// and a design pass as COMPUTE runs it. For `size = fit` the estimate goes into the size box
// and Fit > Size runs (its sizes up to `fitMax`, 0: the program's limit): its answer is
// designed, and what it leaves in the size box is kept as DesignDocument::fitSizeText. Returns
// what the fit came to; nothing for the other sizes.
std::optional<FitSizeResult> applyDesignSettings(DesignCycle& cycle, const DesignSettings& settings, int fitMax = 0);
