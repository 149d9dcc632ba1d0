#include "numeric/fft.h"

#include <cmath>
#include <numbers>

namespace {

int log2Exact(int n)
{
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return (1 << bits) == n ? bits : -1;
}

// The stages after the first of the decimation-in-time transform: groups of length `len`
// combine two halves with the twiddle cos(theta) - j sin(theta), theta = pi t /
// (tableSize/2), t stepping by tableSize/len.
void combineStages(int n, double* outRe, double* outIm, const double* cosTable, const double* negSinTable,
                   int tableSize)
{
    for (int len = 4; len <= n; len <<= 1) {
        const int half = len / 2;
        const int step = tableSize / len;
        for (int start = 0; start < n; start += len) {
            for (int k = 0; k < half; ++k) {
                const double wr = cosTable[k * step];
                const double wi = negSinTable[k * step];
                const int top = start + k;
                const int bottom = top + half;
                const double tr = wr * outRe[bottom] - wi * outIm[bottom];
                const double ti = wr * outIm[bottom] + wi * outRe[bottom];
                outRe[bottom] = outRe[top] - tr;
                outIm[bottom] = outIm[top] - ti;
                outRe[top] += tr;
                outIm[top] += ti;
            }
        }
    }
}

}  // namespace

const FftTables& fftTables()
{
    static const FftTables tables = [] {
        FftTables t{};
        buildFftTables(t.bitReverse, t.cos, t.negSin);
        return t;
    }();
    return tables;
}

int buildFftTables(int16_t* bitReverse, double* cosTable, double* negSinTable)
{
    const int size = 1 << FFT_TABLE_BITS;
    for (int i = 0; i < size; ++i) {
        int r = 0;
        for (int j = 0; j < FFT_TABLE_BITS; ++j)
            if (i & (1 << j)) r |= 1 << (FFT_TABLE_BITS - 1 - j);
        bitReverse[i] = static_cast<int16_t>(r);
    }
    for (int i = 0; i < size / 2; ++i) {
        const double theta = std::numbers::pi * i / (size / 2);
        cosTable[i] = std::cos(theta);
        negSinTable[i] = -std::sin(theta);
    }
    return 0;
}

int fftRadix2(int n, const double* input, double* outRe, double* outIm, const int16_t* bitReverse,
              const double* cosTable, const double* negSinTable, int tableSize)
{
    const int bits = log2Exact(n);
    const int tableBits = log2Exact(tableSize);
    if (bits < 1 || tableBits < 0 || bits > tableBits) return -1;
    const int shift = tableBits - bits;

    // First stage: sums and differences of neighbouring pairs of the bit-reversed input.
    for (int i = 0; i < n; i += 2) {
        const double a = input[static_cast<uint16_t>(bitReverse[i]) >> shift];
        const double b = input[static_cast<uint16_t>(bitReverse[i + 1]) >> shift];
        outRe[i] = a + b;
        outRe[i + 1] = a - b;
        outIm[i] = 0.0;
        outIm[i + 1] = 0.0;
    }
    combineStages(n, outRe, outIm, cosTable, negSinTable, tableSize);
    return 0;
}

int fftRadix2(int n, const double* input, double* outRe, double* outIm)
{
    const FftTables& t = fftTables();
    return fftRadix2(n, input, outRe, outIm, t.bitReverse, t.cos, t.negSin, FFT_TABLE_SIZE);
}

int fftComplex(int n, const double* inRe, const double* inIm, double* outRe, double* outIm)
{
    const int bits = log2Exact(n);
    if (bits < 1 || bits > FFT_TABLE_BITS) return -1;
    const FftTables& t = fftTables();
    const int shift = FFT_TABLE_BITS - bits;
    for (int i = 0; i < n; i += 2) {
        const int p = static_cast<uint16_t>(t.bitReverse[i]) >> shift;
        const int q = static_cast<uint16_t>(t.bitReverse[i + 1]) >> shift;
        outRe[i] = inRe[p] + inRe[q];
        outIm[i] = inIm[p] + inIm[q];
        outRe[i + 1] = inRe[p] - inRe[q];
        outIm[i + 1] = inIm[p] - inIm[q];
    }
    combineStages(n, outRe, outIm, t.cos, t.negSin, FFT_TABLE_SIZE);
    return 0;
}
