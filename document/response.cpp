#include "document/response.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/design_document.h"

namespace {

constexpr int TABLE_BITS = 13;  // log2(RESPONSE_TABLE_SIZE)
constexpr double LEVEL_FLOOR = 1.0E-9;   // -180 dB
constexpr double NO_POINT = -1.0E6;      // a band that no response point has reached yet

int log2Exact(int n)
{
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return (1 << bits) == n ? bits : -1;
}

}  // namespace

int buildFftTables(int16_t* bitReverse, double* cosTable, double* negSinTable)
{
    const int size = 1 << TABLE_BITS;
    for (int i = 0; i < size; ++i) {
        int r = 0;
        for (int j = 0; j < TABLE_BITS; ++j)
            if (i & (1 << j)) r |= 1 << (TABLE_BITS - 1 - j);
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
    // Later stages: groups of length `len` combine two halves with the twiddle
    // cos(theta) - j sin(theta), theta = pi t / (tableSize/2), t stepping by tableSize/len.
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
    return 0;
}

void computeResponse(DesignDocument& doc)
{
    ResponseStorage& r = doc.response;
    const DesignedFilter& designed = doc.designed;
    const bool iir = designed.isIir();
    const int q = std::clamp(designed.count, 0, static_cast<int>(designed.numerator.size()));
    const int n = (q > 75 || doc.plotResolution == PlotResolution::High) ? RESPONSE_TABLE_SIZE
                                                                         : RESPONSE_FAST_GRID;
    doc.responseGridSize = n;
    doc.responsePoints = n / 2;

    const double* source = designed.numerator.data();
    std::copy(source, source + q, r.inputNum.begin());
    std::fill(r.inputNum.begin() + q, r.inputNum.begin() + n, 0.0);
    fftRadix2(n, r.inputNum.data(), r.spectrumNumRe.data(), r.spectrumNumIm.data(), r.fftBitReverse.data(),
              r.fftCos.data(), r.fftNegSin.data(), RESPONSE_TABLE_SIZE);
    if (iir) {
        std::copy(designed.denominator.begin(), designed.denominator.begin() + q, r.inputDen.begin());
        std::fill(r.inputDen.begin() + q, r.inputDen.begin() + n, 0.0);
        fftRadix2(n, r.inputDen.data(), r.spectrumDenRe.data(), r.spectrumDenIm.data(),
                  r.fftBitReverse.data(), r.fftCos.data(), r.fftNegSin.data(), RESPONSE_TABLE_SIZE);
    }

    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const double s = (doc.spec.frequencyUnits == FrequencyUnits::Hz ? doc.spec.samplingRate : 1.0) / n;
    for (int k = 0; k < n / 2; ++k) {
        double re = r.spectrumNumRe[k];
        double im = r.spectrumNumIm[k];
        if (iir) {
            // H = B conj(A) / max(|A|^2, 1e-10): the quotient without dividing by a zero of A.
            const double ar = r.spectrumDenRe[k];
            const double ai = r.spectrumDenIm[k];
            const double d = std::max(ar * ar + ai * ai, 1.0E-10);
            const double hr = (re * ar + im * ai) / d;
            const double hi = (im * ar - re * ai) / d;
            re = hr;
            im = hi;
        }
        double m = std::sqrt(re * re + im * im);
        if (decibel) m = 20.0 * std::log10(std::max(m, LEVEL_FLOOR));
        r.responseMagnitude[k] = m;
        r.responsePhase[k] = std::atan2(im, re);
        r.responseFrequency[k] = k * s;
    }
}

namespace {

// Deviation of one response value R from band b, in the document's units: for Tapsmith
// in dB the dip of a passband is mirrored above the nominal level, so that the result
// is comparable with the band's upper limit; Polesmith measures the fall below the
// passband level and the rise above the stopband level.
double pointDeviation(const DesignDocument& doc, const BandSpec& b, double r)
{
    const double a = b.amplitude;
    if (doc.program == Program::Polesmith) return b.kind == BandKind::Pass ? a - r : r - a;
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return std::fabs(r - a);
    if (b.kind == BandKind::Stop) return r - a;
    if (r > a) return r;
    return 20.0 * std::log10(2.0 * std::pow(10.0, a / 20.0) - std::pow(10.0, r / 20.0));
}

// Response magnitude, in the current units, at one frequency (in the current frequency
// units), evaluated directly from the coefficients. Used for bands that fall between
// two points of the response grid.
double magnitudeAt(const DesignDocument& doc, double f)
{
    const double fs = doc.spec.frequencyUnits == FrequencyUnits::Hz ? doc.spec.samplingRate : 1.0;
    const double w = 2.0 * std::numbers::pi * f / fs;
    auto transform = [w](const double* h, int count, double& re, double& im) {
        re = 0.0;
        im = 0.0;
        for (int m = 0; m < count; ++m) {
            re += h[m] * std::cos(w * m);
            im -= h[m] * std::sin(w * m);
        }
    };
    double re = 0.0;
    double im = 0.0;
    double m = 0.0;
    const DesignedFilter& designed = doc.designed;
    const int q = std::clamp(designed.count, 0, static_cast<int>(designed.numerator.size()));
    if (designed.isIir()) {
        double ar = 0.0;
        double ai = 0.0;
        transform(designed.numerator.data(), q, re, im);
        transform(designed.denominator.data(), q, ar, ai);
        const double d = std::max(ar * ar + ai * ai, 1.0E-10);
        m = std::hypot(re * ar + im * ai, im * ar - re * ai) / d;
    } else {
        transform(designed.numerator.data(), q, re, im);
        m = std::hypot(re, im);
    }
    return doc.spec.magnitudeUnits == MagnitudeUnits::Decibel ? 20.0 * std::log10(std::max(m, LEVEL_FLOOR)) : m;
}

}  // namespace

void measureWorstDeviations(DesignDocument& doc)
{
    const int points = doc.responsePoints;
    if (points <= 0) return;  // no response: keep what the bands hold
    auto& bands = doc.spec.bands;
    const int count = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    bool reached[MAX_BANDS] = {};
    for (int i = 0; i < count; ++i) bands[i].worstDeviation = NO_POINT;

    const ResponseStorage& r = doc.response;
    int b = 0;
    for (int k = 0; k < points && b < count; ++k) {
        const double f = r.responseFrequency[k];
        // A point beyond the band moves on to the band it lies in, passing every band
        // too narrow to hold a point of its own.
        while (b < count && f > bands[b].highEdge) ++b;
        if (b == count) break;
        if (f < bands[b].lowEdge) continue;  // in a transition band
        bands[b].worstDeviation = std::max(bands[b].worstDeviation, pointDeviation(doc, bands[b], r.responseMagnitude[k]));
        reached[b] = true;
    }
    // A band narrower than the grid spacing (or beyond the last point) is measured on the
    // response at its own edges and centre.
    for (int i = 0; i < count; ++i) {
        if (reached[i]) continue;
        const BandSpec& band = bands[i];
        for (double f : {band.lowEdge, 0.5 * (band.lowEdge + band.highEdge), band.highEdge})
            bands[i].worstDeviation = std::max(bands[i].worstDeviation, pointDeviation(doc, band, magnitudeAt(doc, f)));
    }
}
