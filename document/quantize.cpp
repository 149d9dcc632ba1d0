#include "document/quantize.h"

#include <cmath>

#include "document/number_text.h"

namespace {

// Largest magnitude of a set, the search starting from 0.0.
double largestMagnitude(const double* a, int count, double m)
{
    for (int i = 0; i < count; ++i) m = std::fmax(m, std::fabs(a[i]));
    return m;
}

double fullScale(double largest, int n)
{
    // No design produces an all-zero set; should one come, leave it unscaled rather than
    // divide by zero.
    return largest > 0.0 ? (1.0 - std::ldexp(1.0, 1 - n)) / largest : 1.0;
}

void roundToBits(double* a, int count, int n, double g)
{
    for (int i = 0; i < count; ++i)
        a[i] = std::ldexp(std::floor(std::ldexp(a[i] * g, n - 1) + 0.5), 1 - n) / g;
}

}  // namespace

int quantizeFixed(double* coefficients, int count, int n, FixedScaling scaling, double* gain)
{
    const double g = scaling == FixedScaling::FullScale
                         ? fullScale(largestMagnitude(coefficients, count, 0.0), n)
                         : 1.0;
    roundToBits(coefficients, count, n, g);
    if (gain) *gain = g;
    return 0;
}

int quantizeFixedPair(double* first, double* second, int count, int n, double* gain)
{
    const double g = fullScale(largestMagnitude(second, count, largestMagnitude(first, count, 0.0)), n);
    roundToBits(first, count, n, g);
    roundToBits(second, count, n, g);
    if (gain) *gain = g;
    return 0;
}

int fixedPointBits(const DesignDocument& doc)
{
    switch (doc.precision) {
    case Precision::Fixed32: return 32;
    case Precision::Fixed16: return 16;
    case Precision::Fixed8: return 8;
    case Precision::FixedOther: return doc.otherFixedBits;
    default: return 0;
    }
}

void quantizeCoefficients(DesignDocument& doc)
{
    const bool tapsmith = doc.program == Program::Tapsmith;
    double* first = tapsmith ? doc.coefficients.data() : doc.numerator.data();
    double* second = tapsmith ? nullptr : doc.denominator.data();
    const int count = doc.coefficientTotal();

    if (doc.precision == Precision::Ieee64) {
        doc.targetPrecisionText = "IEEE 754 64 bits";
        return;
    }
    if (doc.precision == Precision::Ieee32) {
        for (double* a : {first, second})
            if (a)
                for (int i = 0; i < count; ++i) a[i] = static_cast<double>(static_cast<float>(a[i]));
        doc.targetPrecisionText = "IEEE 754 32 bits";
        return;
    }
    const int n = fixedPointBits(doc);
    if (tapsmith) {
        quantizeFixed(first, count, n, doc.scaling, &doc.fullScaleGain);
        if (doc.scaling == FixedScaling::FullScale)
            doc.targetPrecisionText = formatText("fixed point %i bits, gain = %f", {n, doc.fullScaleGain});
        else
            doc.targetPrecisionText = formatText("fixed point %i bits, unnormalized", {n});
    } else {
        quantizeFixedPair(first, second, count, n, &doc.fullScaleGain);
        doc.targetPrecisionText = formatText("fixed point %i bits", {n});
    }
}
