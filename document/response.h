#pragma once
// Frequency response of the quantized filter by the radix-2 FFT of numeric/fft.h on the
// zero-padded coefficients, and the true worst deviation of every band of that filter.

struct DesignDocument;
struct DesignedFilter;
struct PolynomialRatio;

// CmdResponse: evaluates the response of the designed (rounded) values, the first
// designed.count of each array, on 512 or 4096 points, in the current units, into the
// response storage. Tapsmith transforms the FIR coefficients; Polesmith forms the quotient
// B / A of the transforms of numerator and denominator, without any floor under |A|, or
// for a cascade of sections the product of the sections' quotients.
// Where A is exactly zero (a pole on the unit circle) the curve shows +180 dB (1e9), and
// it never goes beyond that level, as it never goes below -180 dB.
void computeResponse(DesignDocument& doc);

// CmdWorstDeviation: the worst deviation of every band of the designed (rounded) filter,
// band edges included, as a proven upper bound: from the proven extremes of |H| over the
// band (numeric/certified_extrema.h), its highest for a stopband, both for a passband (a
// Polesmith passband's worst is the larger of its fall below its level and its rise above
// it, both recorded in measuredBands), of the values as designed.values/sections hold
// them. Then the peaks between the bands (measureTransitionPeaks of
// document/transition_peaks.h). The bound lies within 1e-5 of |H| (8.7e-5 dB), or 1e-10 where that is larger,
// in dB, and within 1e-7 in linear units, of a deviation the filter is seen to reach; each
// band's measuredBands entry records that witness's frequency and the gap. Needs a
// response (responsePoints > 0); reads only the designed values, the bands and the units,
// not the plotted points.
void measureWorstDeviations(DesignDocument& doc);

// The stages of a Polesmith filter as stored, into stages (room for MAX_IIR_COEFFICIENTS):
// the direct form's one quotient, or the cascade's sections; returns how many (0 for none).
int storedStages(const DesignedFilter& d, PolynomialRatio* stages);
