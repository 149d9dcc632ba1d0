#include "document/response.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "document/design_document.h"
#include "document/transition_peaks.h"
#include "numeric/certified_extrema.h"
#include "numeric/fft.h"

static_assert(RESPONSE_TABLE_SIZE == FFT_TABLE_SIZE, "the response transforms are the FFT's largest");

namespace {

constexpr double LEVEL_FLOOR = 1.0E-9;  // -180 dB
constexpr double POLE_LEVEL = 1.0E9;    // +180 dB, the response where the denominator vanishes
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A response beyond the pole level, or not finite, held at the level with its phase kept
// (the level itself, phase 0, when not finite).
void holdAtPoleLevel(double& hr, double& hi)
{
    const double m = std::hypot(hr, hi);
    if (m <= POLE_LEVEL) return;
    const double s = std::isfinite(m) ? POLE_LEVEL / m : 0.0;
    hr = std::isfinite(m) ? hr * s : POLE_LEVEL;
    hi = std::isfinite(m) ? hi * s : 0.0;
}

// H = B / A by Smith's scaling, so that no intermediate result under- or overflows where
// the quotient itself is representable: no floor is put under |A|, so even a denominator
// of |A|^2 = 1e-14 (a pole close to the unit circle) gives the true quotient. Only a true
// zero of A has no quotient: that is a pole on the unit circle at this frequency, and the
// response is shown at the pole level, +180 dB, the mirror of the -180 dB floor, with
// phase 0 (where B vanishes as well, nothing passes: the response is 0). A quotient
// beyond the pole level is held at it, phase kept, so that the curve and every level
// measured on it stay finite.
void divideResponse(double br, double bi, double ar, double ai, double& hr, double& hi)
{
    if (ar == 0.0 && ai == 0.0) {
        hr = (br == 0.0 && bi == 0.0) ? 0.0 : POLE_LEVEL;
        hi = 0.0;
        return;
    }
    if (std::fabs(ar) >= std::fabs(ai)) {
        const double t = ai / ar;
        const double d = ar + ai * t;
        hr = (br + bi * t) / d;
        hi = (bi - br * t) / d;
    } else {
        const double t = ar / ai;
        const double d = ai + ar * t;
        hr = (br * t + bi) / d;
        hi = (bi * t - br) / d;
    }
    holdAtPoleLevel(hr, hi);
}

// The response of a cascade at x = e^(-j w) = (xr, xi): the product of every section's
// (b0 + b1 x + b2 x^2) / (1 + a1 x + a2 x^2), each quotient formed as divideResponse forms
// it, the product held at the pole level as a single quotient is.
void cascadeResponse(const std::vector<DesignedSection>& sections, double xr, double xi, double& hr, double& hi)
{
    const double x2r = xr * xr - xi * xi;
    const double x2i = 2.0 * xr * xi;
    hr = 1.0;
    hi = 0.0;
    for (const DesignedSection& s : sections) {
        double qr = 0.0;
        double qi = 0.0;
        divideResponse(s.b[0] + s.b[1] * xr + s.b[2] * x2r, s.b[1] * xi + s.b[2] * x2i,
                       s.a[0] + s.a[1] * xr + s.a[2] * x2r, s.a[1] * xi + s.a[2] * x2i, qr, qi);
        const double pr = hr * qr - hi * qi;
        hi = hr * qi + hi * qr;
        hr = pr;
    }
    holdAtPoleLevel(hr, hi);
}

}  // namespace

void computeResponse(DesignDocument& doc)
{
    ResponseStorage& r = doc.response;
    const DesignedFilter& designed = doc.designed;
    const bool iir = designed.isIir();
    const int q = std::clamp(designed.count, 0, static_cast<int>(designed.numerator.size()));
    const int n = (q > 75 || doc.plotResolution == PlotResolution::High) ? RESPONSE_TABLE_SIZE : RESPONSE_FAST_GRID;
    doc.responseGridSize = n;
    doc.responsePoints = n / 2;

    // A cascade is evaluated section by section below; its arrays hold nothing of it.
    if (!designed.hasSections()) {
        const double* source = designed.numerator.data();
        std::copy(source, source + q, r.inputNum.begin());
        std::fill(r.inputNum.begin() + q, r.inputNum.begin() + n, 0.0);
        fftRadix2(n, r.inputNum.data(), r.spectrumNumRe.data(), r.spectrumNumIm.data());
        if (iir) {
            std::copy(designed.denominator.begin(), designed.denominator.begin() + q, r.inputDen.begin());
            std::fill(r.inputDen.begin() + q, r.inputDen.begin() + n, 0.0);
            fftRadix2(n, r.inputDen.data(), r.spectrumDenRe.data(), r.spectrumDenIm.data());
        }
    }

    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const double s = samplingRateInUnits(doc.spec) / n;
    for (int k = 0; k < n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        if (designed.hasSections()) {
            const int t = k * (RESPONSE_TABLE_SIZE / n);  // e^(-j 2 pi k / n) from the tables
            cascadeResponse(designed.sections, fftTables().cos[t], fftTables().negSin[t], re, im);
        } else if (iir) {
            divideResponse(r.spectrumNumRe[k], r.spectrumNumIm[k], r.spectrumDenRe[k], r.spectrumDenIm[k], re, im);
        } else {
            re = r.spectrumNumRe[k];
            im = r.spectrumNumIm[k];
        }
        double m = std::sqrt(re * re + im * im);
        if (decibel) m = 20.0 * std::log10(std::max(m, LEVEL_FLOOR));
        r.responseMagnitude[k] = m;
        r.responsePhase[k] = std::atan2(im, re);
        r.responseFrequency[k] = k * s;
    }
}

namespace {

// Deviation of one response value R from band b, in the document's units. With one-sided
// passbands (Polesmith) it is the distance from the passband level on either side (a
// rounded filter may rise above it) and the rise above the stopband level; otherwise
// (Tapsmith) in dB the dip of a passband is mirrored above the nominal level, so that the
// result is comparable with the band's upper limit.
double pointDeviation(const DesignDocument& doc, const BandSpec& b, double r)
{
    const double a = b.amplitude;
    if (doc.traits().onesidedPassband) return b.kind == BandKind::Pass ? std::fabs(a - r) : r - a;
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return std::fabs(r - a);
    if (b.kind == BandKind::Stop) return r - a;
    if (r > a) return r;
    return mirroredLevel(a, r);
}

// The gap a measurement may leave between its bound and its witness: refined towards 1e-11
// of |H| (1e-10 dB, the last digit the listing's header writes) where the rounding allows,
// and promised within 1e-4 of |H| in dB (8.7e-4 dB, inside the 0.001 dB a reported level
// may lie above the truth) or 9e-10 where that is larger (levels below -120 dB); in linear
// units towards 1e-11 and promised within 9e-7 (the 1e-6 allowed).
ExtremaTolerance measurementTolerance(const DesignDocument& doc)
{
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return {0.0, 1.0E-11, 0.0, 9.0E-7};
    return {1.0E-11, 1.0E-14, 1.0E-4, 9.0E-10};
}

// The extremes of |H| a band's deviation depends on: a stopband its highest, a passband
// both (Polesmith's falls below its level and may rise above it once rounded).
int sidesFor(const BandSpec& b) { return b.kind == BandKind::Stop ? EXTREMA_MAX : EXTREMA_BOTH; }

// A Polesmith passband's two excursions from its level, as proven bounds in the band
// report's units: the fall a - R at the lowest |H| and the rise R - a at the highest.
void recordExcursions(const DesignDocument& doc, const BandSpec& band, const BandExtrema& e, MeasuredBand& m)
{
    m.fall = m.rise = 0.0;
    if (!doc.traits().onesidedPassband || band.kind != BandKind::Pass) return;
    const auto level = [&](double v) {
        v = std::clamp(v, 0.0, POLE_LEVEL);
        return doc.spec.magnitudeUnits == MagnitudeUnits::Decibel ? 20.0 * std::log10(std::max(v, LEVEL_FLOOR)) : v;
    };
    m.fall = band.amplitude - level(e.min.bound);
    m.rise = level(e.max.bound) - band.amplitude;
}

}  // namespace

int storedStages(const DesignedFilter& d, PolynomialRatio* stages)
{
    if (d.hasSections()) {
        int n = 0;
        for (const DesignedSection& s : d.sections) {
            if (n == MAX_IIR_COEFFICIENTS) break;
            stages[n++] = {s.b.data(), s.a.data(), s.order};
        }
        return n;
    }
    const int count = std::clamp(d.count, 0, static_cast<int>(std::min(d.numerator.size(), d.denominator.size())));
    if (count <= 0) return 0;
    stages[0] = {d.numerator.data(), d.denominator.data(), count - 1};
    return 1;
}

void measureWorstDeviations(DesignDocument& doc)
{
    if (doc.responsePoints <= 0) return;  // no response: keep what the bands hold
    const DesignedFilter& d = doc.designed;
    PolynomialRatio stages[MAX_IIR_COEFFICIENTS];
    int stageCount = 0;
    bool prepared = false;
    if (d.isIir()) stageCount = storedStages(d, stages);
    else {
        const int count = std::clamp(d.count, 0, static_cast<int>(d.numerator.size()));
        prepared = prepareFirExtrema(d.numerator.data(), count, doc.response.extrema);
    }
    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const ExtremaTolerance tolerance = measurementTolerance(doc);
    const double fs = samplingRateInUnits(doc.spec);
    const int count = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    for (int i = 0; i < count; ++i) {
        BandSpec& band = doc.spec.bands[i];
        double lo = std::clamp(band.lowEdge / fs, 0.0, 0.5);
        double hi = std::clamp(band.highEdge / fs, 0.0, 0.5);
        if (hi < lo) std::swap(lo, hi);
        const int sides = sidesFor(band);
        BandExtrema e;
        if (d.isIir()) e = rationalBandExtrema(stages, stageCount, lo, hi, sides, tolerance);
        else if (prepared)
            e = firBandExtrema(doc.response.extrema, d.numerator.data(), d.count, lo, hi, sides, tolerance);
        else {
            e.max = {HUGE_VAL, lo, 0.0, HUGE_VAL, true};
            e.min = {0.0, lo, 0.0, HUGE_VAL, true};
        }
        // A deviation rises with |H| above the band's level and falls with it below, so
        // the band's worst lies at its highest or its lowest |H|: the proven extremes give
        // the proven worst, the witnesses a deviation the filter reaches.
        const auto deviation = [&](double m) {
            m = std::clamp(m, 0.0, POLE_LEVEL);
            const double r = decibel ? 20.0 * std::log10(std::max(m, LEVEL_FLOOR)) : m;
            return pointDeviation(doc, band, r);
        };
        double worst = -std::numeric_limits<double>::infinity();
        double reached = -std::numeric_limits<double>::infinity();
        double at = lo;
        bool limit = false;
        if (sides & EXTREMA_MAX) {
            worst = std::max(worst, deviation(e.max.bound));
            reached = deviation(std::max(0.0, e.max.witnessValue - e.max.witnessError));
            at = e.max.witnessFrequency;
            limit = limit || e.max.limitReached;
        }
        if (sides & EXTREMA_MIN) {
            worst = std::max(worst, deviation(e.min.bound));
            const double r = deviation(e.min.witnessValue + e.min.witnessError);
            if (r > reached) {
                reached = r;
                at = e.min.witnessFrequency;
            }
            limit = limit || e.min.limitReached;
        }
        band.worstDeviation = worst;
        MeasuredBand& m = doc.measuredBands[i];
        m.witnessFrequency = at * fs;
        m.gap = std::isfinite(worst - reached) ? std::max(0.0, worst - reached) : HUGE_VAL;
        m.limitReached = limit;
        recordExcursions(doc, band, e, m);
    }
    measureTransitionPeaks(doc);
}
