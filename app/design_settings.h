#pragma once
// Opening a design: a design file's settings taken into the document.

#include "document/design_file.h"

class DesignCycle;

// Takes the settings into the document through the commands the windows use: units and
// sampling rate, class and bands (placed on the plot), prototype, precision, scaling,
// Ngrid, plot resolution and symbols; then the size, or the estimate where there is none,
// and a design pass as COMPUTE runs it.
void applyDesignSettings(DesignCycle& cycle, const DesignSettings& settings);
