#include "numeric/polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "numeric/double_double.h"

// Roots of c[0] z^d + c[1] z^(d-1) + ... + c[d] (c[0] != 0, c[d] != 0) by the Aberth-Ehrlich
// simultaneous iteration: each approximation takes the Newton step p / p' corrected for the
// pull of all the others, w = N / (1 - N sum 1 / (z_i - z_j)), which keeps two of them from
// settling on one root. Starting points on circles whose radii follow the Newton polygon
// of the coefficient magnitudes; iteration in doubles until each |p(z_i)| is at the level
// of its rounding error, then a few steps with p and p' in double-double, which carry each
// root to the accuracy its own condition allows at 106 bits.

constexpr int ABERTH_STEPS = 400;  // steps in doubles; clusters of up to 48 roots need far fewer
constexpr int POLISH_STEPS = 20;   // steps in double-double

namespace {

void startingPoints(const double* c, int d, std::complex<double>* z)
{
    // Upper convex hull of (j, log|c[d - j]|), j = 0 ... d (the coefficient of z^j): an
    // edge from j1 to j2 stands for j2 - j1 roots of modulus (|c of z^j1| / |c of z^j2|)^(1/(j2 - j1)).
    int hull[MAX_POLYNOMIAL_DEGREE + 1];
    int hullSize = 0;
    double logAbs[MAX_POLYNOMIAL_DEGREE + 1];
    for (int j = 0; j <= d; ++j) {
        const double v = std::fabs(c[d - j]);
        logAbs[j] = v > 0.0 ? std::log(v) : -HUGE_VAL;
    }
    for (int j = 0; j <= d; ++j) {
        if (logAbs[j] == -HUGE_VAL) continue;
        while (hullSize >= 2) {
            const int j1 = hull[hullSize - 2];
            const int j2 = hull[hullSize - 1];
            const double cross = (logAbs[j2] - logAbs[j1]) * (j - j1) - (logAbs[j] - logAbs[j1]) * (j2 - j1);
            if (cross <= 0.0) --hullSize;
            else break;
        }
        hull[hullSize++] = j;
    }
    int index = 0;
    for (int e = 0; e + 1 < hullSize; ++e) {
        const int j1 = hull[e];
        const int j2 = hull[e + 1];
        const int count = j2 - j1;
        const double radius = std::exp((logAbs[j1] - logAbs[j2]) / count);
        for (int i = 0; i < count; ++i) {
            // Angles spread over the circle, offset from the real axis so that no start is
            // real (a real start of a real polynomial would stay real) and offset between
            // circles.
            const double angle = 2.0 * std::numbers::pi * i / count + 0.4 + 0.7 * static_cast<double>(e);
            z[index++] = std::polar(radius, angle);
        }
    }
}

}  // namespace

void findRoots(const double* c, int d, std::complex<double>* z, bool polish)
{
    startingPoints(c, d, z);
    bool settled[MAX_POLYNOMIAL_DEGREE] = {};
    for (int step = 0; step < ABERTH_STEPS; ++step) {
        bool moving = false;
        for (int i = 0; i < d; ++i) {
            if (settled[i]) continue;
            const std::complex<double> x = z[i];
            std::complex<double> p = c[0];
            std::complex<double> dp = 0.0;
            double bound = std::fabs(c[0]);
            const double ax = std::abs(x);
            for (int j = 1; j <= d; ++j) {
                dp = dp * x + p;
                p = p * x + c[j];
                bound = bound * ax + std::fabs(c[j]);
            }
            // Rounding error of the complex Horner sum is below about 4 (d + 1) u bound.
            if (std::abs(p) <= 8.0 * (d + 1) * UNIT_ROUNDOFF * bound) {
                settled[i] = true;
                continue;
            }
            moving = true;
            const std::complex<double> newton = p / dp;
            std::complex<double> pull = 0.0;
            for (int j = 0; j < d; ++j)
                if (j != i) pull += 1.0 / (x - z[j]);
            const std::complex<double> w = newton / (1.0 - newton * pull);
            if (std::isfinite(w.real()) && std::isfinite(w.imag())) z[i] = x - w;
        }
        if (!moving) break;
    }
    for (int step = 0; polish && step < POLISH_STEPS; ++step) {
        double largest = 0.0;
        for (int i = 0; i < d; ++i) {
            const std::complex<double> x = z[i];
            ComplexDD p{{c[0], 0.0}, {0.0, 0.0}};
            ComplexDD dp{};
            for (int j = 1; j <= d; ++j) {
                dp = hornerStep(dp, x, p);
                p = hornerStep(p, x, c[j]);
            }
            const std::complex<double> pv = rounded(p);
            const std::complex<double> dv = rounded(dp);
            if (pv == 0.0 || dv == 0.0) continue;
            const std::complex<double> newton = pv / dv;
            std::complex<double> pull = 0.0;
            for (int j = 0; j < d; ++j)
                if (j != i) pull += 1.0 / (x - z[j]);
            const std::complex<double> w = newton / (1.0 - newton * pull);
            if (!(std::isfinite(w.real()) && std::isfinite(w.imag()))) continue;
            z[i] = x - w;
            largest = std::max(largest, std::abs(w) / std::max(std::abs(x), 1e-300));
        }
        // Done when the corrections are down to the last bits of the approximations, the
        // accuracy a double holds.
        if (largest <= 0x1p-50) break;
    }
}
