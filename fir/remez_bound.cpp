#include "fir/remez_bound.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double TWO_PI = 6.28318530717958647692528676655900577;
constexpr double UNIT = DBL_EPSILON / 2.0;  // u, the unit roundoff of a double
// The phasor of a term is formed afresh every ANCHOR_STEPS terms and rotated in between.
constexpr int ANCHOR_STEPS = 32;

// e^(j 2 pi x f) with x f reduced modulo 1 before the angle is formed, the exact residue of
// the product x f taken from fma, so that the angle keeps its accuracy for the largest x.
void unitPhasor(double x, double f, double& c, double& s)
{
    const double product = x * f;
    const double residue = std::fma(x, f, -product);
    const double turns = (product - std::nearbyint(product)) + residue;
    c = std::cos(TWO_PI * turns);
    s = std::sin(TWO_PI * turns);
}

// A(f) of the symmetric filter of the first half taps h(0 .. r-1) and a bound on the rounding
// of its evaluation. A(f) = sum_m c_m h(r - 1 - m) cos(2 pi f x_m), with x_m = m and c_0 = 1,
// c_m = 2 otherwise for odd L (h(r - 1) the centre tap), x_m = m + 1/2 and c_m = 2 for even L.
// The cosines come from phasors formed every ANCHOR_STEPS terms (each within 4u of the true
// value: the reduced angle within 2u of a turn, cos and sin within an ulp) and rotated by the
// phasor of one step (within 4u) in between; a product of two phasors adds at most sqrt(5) u
// (complex multiplication) plus its factors' errors, so after j steps a cosine is within
// 4u + j (4u + sqrt(5) u + 2u) < (4 + 9 j) u of the truth, at most 300u for j < 32. Summing the
// r terms in order adds at most (r - 1) u times the sum of their magnitudes, and each product
// c_m h cos one u of itself. The bound returned is (r + 302) u (1 + 1e-6) sum |c_m h|.
double amplitude(const double* half, int r, bool odd, double f, double& error)
{
    const double offset = odd ? 0.0 : 0.5;
    double stepCos = 0.0, stepSin = 0.0;
    unitPhasor(1.0, f, stepCos, stepSin);
    double sum = 0.0;
    double magnitude = 0.0;
    double c = 0.0, s = 0.0;
    for (int m = 0; m < r; ++m) {
        if (m % ANCHOR_STEPS == 0) {
            unitPhasor(m + offset, f, c, s);
        } else {
            const double nc = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = nc;
        }
        const double weight = (odd && m == 0) ? 1.0 : 2.0;
        const double term = weight * half[r - 1 - m];
        sum += term * c;
        magnitude += std::fabs(term);
    }
    error = (static_cast<double>(r) + 302.0) * UNIT * (1.0 + 1e-6) * magnitude;
    return sum;
}

// The band that holds f, or -1.
int bandOf(int bandCount, const double* edges, double f)
{
    for (int b = 0; b < bandCount; ++b)
        if (f >= edges[2 * b] && f <= edges[2 * b + 1]) return b;
    return -1;
}

}  // namespace

double remezLowerBound(int bandCount, int length, const double* edges, const double* desired, const double* deviations,
                       const double* taps, const double* frequencies, int frequencyCount)
{
    const int r = length / 2 + length % 2;
    const bool odd = length % 2 == 1;
    if (length < 3 || frequencyCount != r + 1 || !taps || !frequencies) return 0.0;
    double bound = INFINITY;
    double previousSign = 0.0;
    double previousFrequency = -1.0;
    for (int j = 0; j < frequencyCount; ++j) {
        const double f = frequencies[j];
        const int b = bandOf(bandCount, edges, f);
        if (b < 0 || !(f > previousFrequency) || (!odd && f >= 0.5)) return 0.0;
        if (!(deviations[b] > 0.0)) return 0.0;
        double error = 0.0;
        const double a = amplitude(taps, r, odd, f, error);
        // The weighted error and its bound: the difference and the quotient round once each.
        const double difference = a - desired[b];
        const double e = difference / deviations[b];
        const double slack = (error + UNIT * std::fabs(difference)) / deviations[b] * (1.0 + 4.0 * UNIT) +
                             UNIT * std::fabs(e);
        const double margin = std::fabs(e) - slack;
        if (!(margin > 0.0)) return 0.0;  // a sign rounding might change, or no number
        const double sign = e > 0.0 ? 1.0 : -1.0;
        if (sign == previousSign) return 0.0;
        previousSign = sign;
        previousFrequency = f;
        if (margin < bound) bound = margin;
    }
    return bound;
}
