#pragma once
// Frequency response of the quantized filter by a table-driven radix-2 FFT of the
// zero-padded coefficients, and the worst deviation of every band measured on it.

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

// CmdResponse: evaluates the response of the document's (quantized) coefficients on 512
// or 4096 points, in the current units, into the response storage. Tapsmith transforms
// the FIR coefficients; Polesmith forms B conj(A) / max(|A|^2, 1e-10) of numerator B and
// denominator A.
void computeResponse(DesignDocument& doc);

// CmdWorstDeviation: the worst deviation of every band on the stored response.
void measureWorstDeviations(DesignDocument& doc);
