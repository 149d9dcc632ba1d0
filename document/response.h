#pragma once
// Frequency response of the quantized filter by a table-driven radix-2 FFT of the
// zero-padded coefficients, and the true worst deviation of every band of that filter.

#include <cstdint>

struct DesignDocument;

// Fills the transform tables once: bitReverse[i] = i with its 13 bits reversed
// (8192 entries), cosTable[i] = cos(pi i / 4096), negSinTable[i] = -sin(pi i / 4096)
// (4096 entries each). Returns 0.
int buildFftTables(int16_t* bitReverse, double* cosTable, double* negSinTable);

// Forward transform X(k) = sum x(m) exp(-j 2 pi k m / n) of n real values, n a power of
// two from 2 to tableSize (8192 for the tables above), by decimation in time: input read
// in bit-reversed order, twiddles read from the tables. Returns 0, or -1 when n is not a
// power of two within the tables.
int fftRadix2(int n, const double* input, double* outRe, double* outIm, const int16_t* bitReverse,
              const double* cosTable, const double* negSinTable, int tableSize);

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
