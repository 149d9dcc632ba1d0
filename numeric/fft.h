#pragma once
// A table-driven radix-2 FFT by decimation in time, on transforms of up to 8192 points.

#include <cstdint>

inline constexpr int FFT_TABLE_BITS = 13;
inline constexpr int FFT_TABLE_SIZE = 1 << FFT_TABLE_BITS;  // largest transform, 8192

// The transform tables: bitReverse[i] = i with its 13 bits reversed (8192 entries),
// cos[i] = cos(pi i / 4096) and negSin[i] = -sin(pi i / 4096) (4096 entries each).
struct FftTables {
    int16_t bitReverse[FFT_TABLE_SIZE];
    double cos[FFT_TABLE_SIZE / 2];
    double negSin[FFT_TABLE_SIZE / 2];
};

// The tables, built once for the whole process on first use (thread-safe) and never
// changed after: every document, every design pass and every thread reads the same ones.
const FftTables& fftTables();

// Fills tables of the layout above. Returns 0.
int buildFftTables(int16_t* bitReverse, double* cosTable, double* negSinTable);

// Forward transform X(k) = sum x(m) exp(-j 2 pi k m / n) of n real values, n a power of
// two from 2 to tableSize (8192 for the tables above), by decimation in time: input read
// in bit-reversed order, twiddles read from the tables. Returns 0, or -1 when n is not a
// power of two within the tables.
int fftRadix2(int n, const double* input, double* outRe, double* outIm, const int16_t* bitReverse,
              const double* cosTable, const double* negSinTable, int tableSize);

// The same transform with the process's tables.
int fftRadix2(int n, const double* input, double* outRe, double* outIm);

// The same transform of n complex values, with the process's tables. Returns 0, or -1
// when n is not a power of two from 2 to 8192.
int fftComplex(int n, const double* inRe, const double* inIm, double* outRe, double* outIm);
