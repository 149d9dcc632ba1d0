#pragma once
// Rounding of the designed coefficients to the target precision, in place, and the
// description of the precision applied.

#include "document/design_document.h"

// Fixed-point rounding of `count` values to n bits (1 <= n <= 52). Gain g: 1 for
// UnityGain; for FullScale (1 - 2^(1-n)) / m with m the largest magnitude, so that the
// largest value maps to the largest positive n-bit fraction (an all-zero set keeps
// g = 1). Each x becomes floor(x g 2^(n-1) + 0.5) 2^(1-n) / g: rounded half up to a
// multiple of 2^(1-n) in the scaled domain, returned in the filter's own scale, without
// clipping. Writes g to *gain when gain is not null. Returns 0.
int quantizeFixed(double* coefficients, int count, int n, FixedScaling scaling, double* gain);

// The same for two arrays of equal length with one common full-scale gain, taken over
// both (numerator first, denominator second). Returns 0.
int quantizeFixedPair(double* first, double* second, int count, int n, double* gain);

// CmdQuantize: applies doc.precision to the document's coefficients and writes
// targetPrecisionText and, in the fixed-point modes, fullScaleGain.
void quantizeCoefficients(DesignDocument& doc);

// Word length of the fixed-point precisions: 32, 16, 8 or otherFixedBits; 0 for IEEE.
int fixedPointBits(const DesignDocument& doc);
