#pragma once
// Tapsmith's size estimate of the document's bands, by the closed-form length estimate of
// fir/fir_estimate.h.

#include "document/design_document.h"

// The estimate of the document's bands in its class and units (0 to 32767); the class
// Other is reduced to a band stop (more than two bands) or high pass (two bands) template
// with its narrowest transition, its tightest ripple and its lowest stopband level.
int estimateFirSize(const DesignDocument& doc);
