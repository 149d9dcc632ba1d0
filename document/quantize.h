#pragma once
// Rounding of the designed coefficients to the target precision, in place, and the
// description of the precision applied.

#include <string>

#include "document/design_document.h"

// Fixed-point rounding of `count` values to n bits (1 <= n <= 52). Gain g: 1 for
// UnityGain; for FullScale (1 - 2^(1-n)) / m with m the largest magnitude, so that the
// largest value maps to the largest positive n-bit fraction (an all-zero set keeps
// g = 1). Each x becomes floor(x g 2^(n-1) + 0.5) 2^(1-n) / g: rounded half up to a
// multiple of 2^(1-n) in the scaled domain, returned in the filter's own scale, without
// clipping. Writes g to *gain when gain is not null, and each integer k (as an exact
// double) to steps[i] when steps is not null. Returns 0.
int quantizeFixed(double* coefficients, int count, int n, FixedScaling scaling, double* gain, double* steps = nullptr);

// The same for two arrays of equal length with one common full-scale gain, taken over
// both (numerator first, denominator second), with the integers of each array in its
// own steps array when given. Returns 0.
int quantizeFixedPair(double* first, double* second, int count, int n, double* gain, double* firstSteps = nullptr,
                      double* secondSteps = nullptr);

// CmdQuantize: applies doc.precision to the designed values and writes
// targetPrecisionText and, in the fixed-point modes, fullScaleGain; records the word
// length, gain and integers in doc.designed, reads the values back as the listing writes
// them (readListedValues), then checks that filter. A cascade of
// sections is rounded section by section, in fixed point each with its own shift (see
// DesignedSection), with no common gain (fullScaleGain 1).
void quantizeCoefficients(DesignDocument& doc);

// Puts in place of every rounded value (each section's too) the listing's decimal of it as
// the target reads it back: the text DesignedFilter::listedText writes in the number format
// of doc.symbols, read into a double, or a float for IEEE 32 (readNumberText). In fixed
// point the value becomes k 2^(1-n) / gain (a section's k 2^(1-n) 2^shift) with k the integer
// nearest the read fraction times 2^(n-1), kept as its step; where some k is not the rounded
// one (too few digits for the word), designed.unwritableBits is n. The listing writes the
// same text for each read value as for the rounded one, since the read value lies no further
// from the decimal than the rounded one does. Sets designed.listed's number format and target.
void readListedValues(DesignDocument& doc);

// Fills doc.designed.warnings with what makes the rounded filter no working filter: a
// denominator that is not strictly stable (with its largest pole radius), a numerator
// rounded to all zeros, the first fixed-point value whose integer the n-bit word cannot
// hold, and listed fractions that read back as other integers (designed.unwritableBits). A
// cascade is checked section by section, each warning naming its section.
void checkRoundedFilter(DesignDocument& doc);

// Word length of the fixed-point precisions: 32, 16, 8 or otherFixedBits; 0 for IEEE.
int fixedPointBits(const DesignDocument& doc);

// The listing's words for a problem of the rounded filter, as in "the rounded filter is
// unstable (largest pole radius 1.0116)".
std::string roundingWarningText(const DesignDocument& doc, const RoundingWarning& warning);

// The same problems in fewer words, on one line for the plot's title area, as in
// "WARNING: unstable, pole radius 1.0116; numerator all zero"; empty when there are none.
std::string roundingWarningLine(const DesignedFilter& designed);
