#pragma once
// Frequency response of the quantized filter by the radix-2 FFT of numeric/fft.h on the
// zero-padded coefficients, and the true worst deviation of every band of that filter.

struct DesignDocument;

// CmdResponse: evaluates the response of the designed (rounded) values, the first
// designed.count of each array, on 512 or 4096 points, in the current units, into the
// response storage. Tapsmith transforms the FIR coefficients; Polesmith forms the quotient
// B / A of the transforms of numerator and denominator, without any floor under |A|, or
// for a cascade of sections the product of the sections' quotients.
// Where A is exactly zero (a pole on the unit circle) the curve shows +180 dB (1e9), and
// it never goes beyond that level, as it never goes below -180 dB.
void computeResponse(DesignDocument& doc);

// CmdWorstDeviation: the worst deviation of every band of the designed (rounded) filter,
// band edges included: the largest deviation the response reaches anywhere in the band,
// found on a grid fine enough to bracket every extremum and refined on direct evaluations
// of the response, to within 1e-4 dB (1e-7 in linear units) of the true maximum and never
// above it. Needs a response (responsePoints > 0); reads only the designed values, the
// bands and the units, not the plotted points.
void measureWorstDeviations(DesignDocument& doc);
