/*
 * Estimates how many coefficients an equiripple design needs without running the exchange. The
 * document's bands are first brought to normalized edges and levels in dB; the standard classes
 * then go straight to the closed formula, while the class Other is first reduced to a two- or
 * three-band template. The formula sees only level logarithms and the narrowest transition, and
 * whatever it cannot express ends as the largest estimate, not as an error.
 */
#include "fir/fir_estimate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int LARGEST_ESTIMATE = 32767;

// Truncates toward zero; values the 16-bit size cannot hold, negative values and values
// that are not numbers all give the largest estimate, which the design driver refuses
// with its size message.
int toEstimate(double n, bool forceOdd)
{
    // The negated test also catches a value that is not a number, which must not reach the cast.
    // Values between -1 and 0 pass and truncate to 0.
    if (!(n > -1.0 && n < LARGEST_ESTIMATE + 1.0)) return LARGEST_ESTIMATE;
    int estimate = static_cast<int>(n);
    // An even length goes up by one and an odd one stays: 50 and 51 both give 51.
    if (forceOdd) estimate = (estimate & ~1) + 1;
    return std::min(estimate, LARGEST_ESTIMATE);
}

double decimalLogOfDeviations(double passLevel, double stopLevel, double& b)
{
    b = 0.05 * stopLevel;
    return std::log10(std::pow(10.0, 0.05 * passLevel) - 1.0);
}

double lengthFactor(double a, double b)
{
    return (0.005309 * a * a + 0.07114 * a - 0.4761) * b + (-0.00266 * a * a - 0.5941 * a - 0.4278);
}

}  // namespace

int estimateFirLength(FilterClass shape, const double* lowEdges, const double* highEdges, const double* levels)
{
    double a = 0.0;
    double b = 0.0;
    double df = 0.0;
    switch (shape) {
    case FilterClass::LowPass:
        a = decimalLogOfDeviations(levels[0], levels[1], b);
        df = lowEdges[1] - highEdges[0];
        break;
    case FilterClass::HighPass:
        a = decimalLogOfDeviations(levels[1], levels[0], b);
        df = lowEdges[1] - highEdges[0];
        break;
    case FilterClass::BandPass:
        a = decimalLogOfDeviations(levels[1], std::min(levels[0], levels[2]), b);
        df = std::min(lowEdges[1] - highEdges[0], lowEdges[2] - highEdges[1]);
        break;
    case FilterClass::BandStop: {
        double b1 = 0.0;
        // Both calls derive b from the same stopband level, so b1 can be dropped; the smaller
        // logarithm belongs to the tighter passband.
        a = std::min(decimalLogOfDeviations(levels[0], levels[1], b1), decimalLogOfDeviations(levels[2], levels[1], b));
        df = std::min(lowEdges[1] - highEdges[0], lowEdges[2] - highEdges[1]);
        break;
    }
    default: return 0;
    }
    // For a low pass with levels 0.1 and -60 dB and df = 0.05, a is about -1.936, b = -3 and d
    // about 2.494, so n is about 50.3 and the estimate 50.
    const double d = lengthFactor(a, b);
    if (!(df > 0.0)) return LARGEST_ESTIMATE;
    double n = 0.0;
    const bool twoBands = shape == FilterClass::LowPass || shape == FilterClass::HighPass;
    if (twoBands) n = d / df - (11.01217 + 0.5124401 * (a - b)) * df + 1.0;
    else n = d / df + (-14.6 * (a - b) - 16.9) * df + 1.0;
    return toEstimate(n, shape == FilterClass::HighPass || shape == FilterClass::BandStop);
}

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
        // A stopband skips the logarithm, as its linear amplitude may be 0.
        amplitudeLevel[i] = linear ? (stop ? 0.0 : 20.0 * std::log10(b.amplitude)) : b.amplitude;
    }

    switch (spec.filterClass) {
    case FilterClass::LowPass:
    case FilterClass::HighPass:
    case FilterClass::BandPass:
    case FilterClass::BandStop: return estimateFirLength(spec.filterClass, low, high, level);
    case FilterClass::Other: break;
    }

    if (n == 1) return 3;
    double tw = spec.samplingRate;
    for (int i = 0; i + 1 < n; ++i) tw = std::min(tw, low[i + 1] - high[i]);
    // These starting values are the loosest the template assumes; bands only tighten them.
    double ripple = 3.0;
    double stop = -20.0;
    for (int i = 0; i < n; ++i) {
        if (spec.bands[i].kind == BandKind::Stop) stop = std::min(stop, level[i]);
        else ripple = std::min(ripple, level[i] - amplitudeLevel[i]);
    }
    if (n > 2) {
        // Only the gaps count: both equal tw, wherever the edges lie.
        const double tl[3] = {0.0, 0.245, 0.255 + tw};
        const double th[3] = {0.245 - tw, 0.255, 0.5};
        const double tv[3] = {ripple, stop, ripple};
        return estimateFirLength(FilterClass::BandStop, tl, th, tv);
    }
    const double tl[2] = {0.0, 0.25 + tw / 2.0};
    const double th[2] = {0.25 - tw / 2.0, 0.5};
    const double tv[2] = {stop, ripple};
    return estimateFirLength(FilterClass::HighPass, tl, th, tv);
}
