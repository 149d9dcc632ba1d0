#include "fir/remez_bound.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846264338327950288;
constexpr double UNIT = DBL_EPSILON / 2.0;  // u, the unit roundoff of a double

// The band that holds f, or -1.
int bandOf(int bandCount, const double* edges, double f)
{
    for (int b = 0; b < bandCount; ++b)
        if (f >= edges[2 * b] && f <= edges[2 * b + 1]) return b;
    return -1;
}

// |lambda_j| as mantissa and exponent, |lambda_j| = 2^-exponent / mantissa, with a bound on
// the relative rounding of the product prod_(k != j) |x_j - x_k|.
struct Product {
    double mantissa = 1.0;
    long exponent = 0;
    double relativeError = 0.0;
    void multiply(double factor, double factorError)
    {
        mantissa *= factor;
        relativeError += factorError + UNIT;
        if (mantissa < 0x1p-900 || mantissa > 0x1p+900) {
            int e = 0;
            mantissa = std::frexp(mantissa, &e);
            exponent += e;
        }
    }
};

}  // namespace

double remezLowerBound(int bandCount, int length, const double* edges, const double* desired, const double* deviations,
                       const double* frequencies, int frequencyCount)
{
    const int r = length / 2 + length % 2;
    const int n = r + 1;
    const bool odd = length % 2 == 1;
    if (length < 3 || frequencyCount != n || !frequencies) return 0.0;
    std::vector<double> x(static_cast<std::size_t>(n)), scaledDesired(x.size()), inverseWeight(x.size());
    std::vector<double> termError(x.size());  // relative rounding of D'_j and of 1 / W'_j
    for (int j = 0; j < n; ++j) {
        const double f = frequencies[j];
        const int b = bandOf(bandCount, edges, f);
        if (b < 0 || (j > 0 && !(f > frequencies[j - 1])) || (!odd && !(f < 0.5))) return 0.0;
        if (!(deviations[b] > 0.0) || !std::isfinite(desired[b])) return 0.0;
        x[j] = std::cos(2.0 * PI * f);
        if (odd) {
            scaledDesired[j] = desired[b];
            inverseWeight[j] = deviations[b];
            termError[j] = 0.0;
        } else {
            // cos(pi f) within 3u of itself (the angle rounds twice, the cosine once, and
            // pi f < pi / 2 keeps the cosine's condition at most pi f tan(pi f) / 1 ... bounded
            // by the margin below for f < 0.5 - 1e-9); the quotient and product round once.
            const double c = std::cos(PI * f);
            if (!(c > 1e-9)) return 0.0;
            const double condition = PI * f * std::tan(PI * f);
            scaledDesired[j] = desired[b] / c;
            inverseWeight[j] = deviations[b] / c;
            termError[j] = (3.0 + 2.0 * condition) * UNIT + UNIT;
        }
    }

    // The products over the pairs, each difference formed once. x_j - x_k = cos a - cos b is
    // formed as the difference of the two cosines, within 8u absolute (each cosine within 4u:
    // its angle within 1.5u relative, at most 2 pi u absolute... taken as 4u) plus u of
    // itself; where it is small (under 1/16) as -2 sin(pi (f_j + f_k)) sin(pi (f_j - f_k)),
    // within 12u of itself (the sum, the difference and each product by pi round once, each
    // sine an ulp, the product once), since the subtraction would lose its digits there.
    std::vector<Product> products(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            double d = std::fabs(x[j] - x[k]);
            double error = 0.0;
            if (d < 0.0625) {
                const double s = std::sin(PI * (frequencies[j] + frequencies[k])) *
                                 std::sin(PI * (frequencies[k] - frequencies[j]));
                d = std::fabs(2.0 * s);
                error = 12.0 * UNIT;
            } else {
                error = 8.0 * UNIT / d + UNIT;
            }
            if (!(d > 0.0)) return 0.0;
            products[j].multiply(d, error);
            products[k].multiply(d, error);
        }
    }

    // |lambda_j| scaled by a common power of two (it cancels in the quotient); the sign of
    // lambda_j is (-1)^j, x falling as f rises, so (-1)^j lambda_j > 0 and the denominator has
    // no cancellation.
    long least = products[0].exponent;
    for (const Product& p : products) least = std::min(least, p.exponent);
    double numerator = 0.0, numeratorError = 0.0;
    double denominator = 0.0, denominatorError = 0.0;
    for (int j = 0; j < n; ++j) {
        const Product& p = products[j];
        const long shift = least - p.exponent;
        const double magnitude = shift < -1000 ? 0.0 : std::ldexp(1.0 / p.mantissa, static_cast<int>(shift));
        // The reciprocal and the scaling round once (or underflow, within 2^-1074).
        const double rho = p.relativeError + 2.0 * UNIT;
        if (!(rho < 0.25)) return 0.0;
        const double lambdaError = 2.0 * rho;  // (1 + rho)^-1 and the like, for rho < 1/4
        const double sign = j % 2 == 0 ? 1.0 : -1.0;
        const double nTerm = sign * magnitude * scaledDesired[j];
        const double dTerm = magnitude * inverseWeight[j];
        numerator += nTerm;
        denominator += dTerm;
        numeratorError += std::fabs(nTerm) * (lambdaError + termError[j] + UNIT) + 0x1p-1070;
        denominatorError += dTerm * (lambdaError + termError[j] + UNIT) + 0x1p-1070;
    }
    // Summing n terms in order adds at most (n - 1) u times the sum of their magnitudes.
    const double summation = (n + 1) * UNIT;
    double numeratorMagnitude = 0.0;
    for (int j = 0; j < n; ++j) {
        const long shift = least - products[j].exponent;
        const double magnitude = shift < -1000 ? 0.0 : std::ldexp(1.0 / products[j].mantissa, static_cast<int>(shift));
        numeratorMagnitude += magnitude * std::fabs(scaledDesired[j]);
    }
    numeratorError = numeratorError * (1.0 + summation) + summation * numeratorMagnitude;
    denominatorError = denominatorError * (1.0 + summation) + summation * denominator;
    const double low = (std::fabs(numerator) - numeratorError) / (denominator + denominatorError);
    if (!(low > 0.0) || !std::isfinite(low)) return 0.0;
    return low * (1.0 - 4.0 * UNIT);
}
