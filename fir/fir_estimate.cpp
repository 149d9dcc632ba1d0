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

int estimateFirLength(FirShape shape, const double* lowEdges, const double* highEdges, const double* levels)
{
    double a = 0.0;
    double b = 0.0;
    double df = 0.0;
    switch (shape) {
    case FirShape::LowPass:
        a = decimalLogOfDeviations(levels[0], levels[1], b);
        df = lowEdges[1] - highEdges[0];
        break;
    case FirShape::HighPass:
        a = decimalLogOfDeviations(levels[1], levels[0], b);
        df = lowEdges[1] - highEdges[0];
        break;
    case FirShape::BandPass:
        a = decimalLogOfDeviations(levels[1], std::min(levels[0], levels[2]), b);
        df = std::min(lowEdges[1] - highEdges[0], lowEdges[2] - highEdges[1]);
        break;
    case FirShape::BandStop: {
        double b1 = 0.0;
        a = std::min(decimalLogOfDeviations(levels[0], levels[1], b1), decimalLogOfDeviations(levels[2], levels[1], b));
        df = std::min(lowEdges[1] - highEdges[0], lowEdges[2] - highEdges[1]);
        break;
    }
    default: return 0;
    }
    const double d = lengthFactor(a, b);
    if (!(df > 0.0)) return LARGEST_ESTIMATE;
    double n = 0.0;
    const bool twoBands = shape == FirShape::LowPass || shape == FirShape::HighPass;
    if (twoBands) n = d / df - (11.01217 + 0.5124401 * (a - b)) * df + 1.0;
    else n = d / df + (-14.6 * (a - b) - 16.9) * df + 1.0;
    return toEstimate(n, shape == FirShape::HighPass || shape == FirShape::BandStop);
}
