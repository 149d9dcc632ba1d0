#include "programs/tapsmith/fir_size_estimate.h"

#include <algorithm>
#include <cmath>

#include "fir/fir_estimate.h"

namespace {

// The formula's shape of a standard class (Other is reduced to a template by the caller).
FirShape shapeOf(FilterClass c)
{
    switch (c) {
    case FilterClass::HighPass: return FirShape::HighPass;
    case FilterClass::BandPass: return FirShape::BandPass;
    case FilterClass::BandStop: return FirShape::BandStop;
    default: return FirShape::LowPass;
    }
}

}  // namespace

int estimateFirSize(const DesignDocument& doc)
{
    const FilterSpec& spec = doc.spec;
    const int n = std::clamp(spec.bandCount, 1, MAX_BANDS);
    const double scale = 1.0 / samplingRateInUnits(spec);
    const bool linear = spec.magnitudeUnits == MagnitudeUnits::Linear;
    double low[MAX_BANDS];
    double high[MAX_BANDS];
    double level[MAX_BANDS];
    double amplitudeLevel[MAX_BANDS];
    for (int i = 0; i < n; ++i) {
        const BandSpec& b = spec.bands[i];
        const bool stop = b.kind == BandKind::Stop;
        low[i] = b.lowEdge * scale;
        high[i] = b.highEdge * scale;
        level[i] = deviationInDecibel(doc, b);
        amplitudeLevel[i] = linear ? (stop ? 0.0 : 20.0 * std::log10(b.amplitude)) : b.amplitude;
    }

    switch (spec.filterClass) {
    case FilterClass::LowPass:
    case FilterClass::HighPass:
    case FilterClass::BandPass:
    case FilterClass::BandStop: return estimateFirLength(shapeOf(spec.filterClass), low, high, level);
    case FilterClass::Other: break;
    }

    if (n == 1) return 3;
    double tw = spec.samplingRate;
    for (int i = 0; i + 1 < n; ++i) tw = std::min(tw, low[i + 1] - high[i]);
    double ripple = 3.0;
    double stop = -20.0;
    for (int i = 0; i < n; ++i) {
        if (spec.bands[i].kind == BandKind::Stop) stop = std::min(stop, level[i]);
        else ripple = std::min(ripple, level[i] - amplitudeLevel[i]);
    }
    if (n > 2) {
        const double tl[3] = {0.0, 0.245, 0.255 + tw};
        const double th[3] = {0.245 - tw, 0.255, 0.5};
        const double tv[3] = {ripple, stop, ripple};
        return estimateFirLength(FirShape::BandStop, tl, th, tv);
    }
    const double tl[2] = {0.0, 0.25 + tw / 2.0};
    const double th[2] = {0.25 - tw / 2.0, 0.5};
    const double tv[2] = {stop, ripple};
    return estimateFirLength(FirShape::HighPass, tl, th, tv);
}
