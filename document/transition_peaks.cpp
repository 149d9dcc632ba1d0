#include "document/transition_peaks.h"

#include <algorithm>
#include <cmath>

#include "document/design_document.h"
#include "document/response.h"
#include "numeric/certified_extrema.h"

namespace {

// The gap a transition band's bound may leave above its witness: the promise of the bands'
// measurement, 1e-4 of |H| in dB (8.7e-4 dB) or 9e-10 where that is larger, 9e-7 in linear
// units. The refinement aims at a fifth of that (1.7e-4 dB, 1.8e-7): a peak is compared
// with a limit and written in a few digits, never to the header's ten.
ExtremaTolerance peakTolerance(const DesignDocument& doc)
{
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return {0.0, 1.8E-7, 0.0, 9.0E-7};
    return {2.0E-5, 1.8E-10, 1.0E-4, 9.0E-10};
}

// The transition band above band i, normalized; false where the bands leave none.
bool transitionBand(const DesignDocument& doc, int i, double& lo, double& hi)
{
    const double fs = samplingRateInUnits(doc.spec);
    lo = std::clamp(doc.spec.bands[i].highEdge / fs, 0.0, 0.5);
    hi = std::clamp(doc.spec.bands[i + 1].lowEdge / fs, 0.0, 0.5);
    return lo < hi;
}

constexpr double TRANSITION_POLE_LEVEL = 1.0E9;  // +180 dB

}  // namespace

void measureTransitionPeaks(DesignDocument& doc)
{
    std::array<TransitionPeak, MAX_BANDS>& peaks = doc.response.transitionPeaks;
    peaks.fill({});
    const DesignedFilter& d = doc.designed;
    const int bands = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    if (doc.responsePoints <= 0 || d.count <= 0) return;
    PolynomialRatio stages[MAX_IIR_COEFFICIENTS];
    const int stageCount = d.isIir() ? storedStages(d, stages) : 0;
    const ExtremaTolerance tolerance = peakTolerance(doc);
    for (int i = 0; i + 1 < bands; ++i) {
        double lo = 0.0, hi = 0.0;
        if (!transitionBand(doc, i, lo, hi)) continue;
        BandExtrema e;
        if (d.isIir()) e = rationalBandExtrema(stages, stageCount, lo, hi, EXTREMA_MAX, tolerance);
        else if (doc.response.extrema.grid > 0)
            e = firBandExtrema(doc.response.extrema, d.numerator.data(), d.count, lo, hi, EXTREMA_MAX, tolerance);
        else e.max = {HUGE_VAL, lo, 0.0, HUGE_VAL, true};  // no bound: counted as a peak beyond any limit
        TransitionPeak& p = peaks[static_cast<std::size_t>(i)];
        p.measured = true;
        // Held at +180 dB, as every level the response shows is: a pole on the circle (or no
        // bound at all) reads as that level, which misses any limit.
        p.bound = std::min(e.max.bound, TRANSITION_POLE_LEVEL);
        p.reached = std::max(0.0, e.max.witnessValue - e.max.witnessError);
        p.frequency = e.max.witnessFrequency;
        p.limitReached = e.max.limitReached;
    }
}

double upperLimit(const DesignDocument& doc, const BandSpec& band)
{
    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    if (band.kind != BandKind::Stop && !doc.traits().onesidedPassband && decibel) return band.deviation;
    return band.amplitude + band.deviation;
}

double transitionLimit(const DesignDocument& doc, int i)
{
    return std::max(upperLimit(doc, doc.spec.bands[i]), upperLimit(doc, doc.spec.bands[i + 1]));
}

bool widerThanNarrowestTransition(const DesignDocument& doc, int i)
{
    const int bands = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    double lo = 0.0, hi = 0.0;
    if (i < 0 || i + 1 >= bands || !transitionBand(doc, i, lo, hi)) return false;
    const double width = hi - lo;
    for (int j = 0; j + 1 < bands; ++j) {
        double a = 0.0, b = 0.0;
        if (j != i && transitionBand(doc, j, a, b) && width > 1.001 * (b - a)) return true;
    }
    return false;
}
