#pragma once
// Opening a design: a design file's settings taken into the document.

#include <string>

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
// and a design pass as COMPUTE runs it.
void applyDesignSettings(DesignCycle& cycle, const DesignSettings& settings);
