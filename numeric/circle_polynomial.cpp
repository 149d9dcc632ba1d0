#include "numeric/circle_polynomial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/double_double.h"

namespace {

using namespace circle_detail;

// The weight (k - centre)^m by m products, and whether it is exact (none of them rounds).
double weightOf(int k, double centre, int m, bool& exact)
{
    const double dk = k - centre;
    double weight = 1.0;
    exact = true;
    for (int i = 0; i < m; ++i) {
        const double next = weight * dk;
        exact = exact && productError(split(weight), split(dk), next) == 0.0;
        weight = next;
    }
    return weight;
}

}  // namespace

CirclePoint circlePoint(double w)
{
    CirclePoint x;
    if (w == std::numbers::pi || w == -std::numbers::pi) {
        x.hiRe = -1.0;
        return x;
    }
    const double c = std::cos(w);
    const double s = std::sin(w);
    // eps = c^2 + s^2 - 1 in double-double: both squares split exactly, their sum by
    // two-sum; t.hi - 1 is exact (t.hi lies within a few units of 1).
    const double p1 = c * c;
    const double e1 = productError(split(c), split(c), p1);
    const double p2 = s * s;
    const double e2 = productError(split(s), split(s), p2);
    const DoubleDouble t = twoSum(p1, p2);
    const double eps = ((t.hi - 1.0) + t.lo) + (e1 + e2);
    const double epsError = 4.0 * U * (std::fabs(eps) + std::fabs(t.lo) + std::fabs(e1) + std::fabs(e2));
    // 1 / sqrt(1 + eps) = 1 - eps / 2 + 3 eps^2 / 8 - ..., the rest below |eps|^3.
    const double d = -0.5 * eps + 0.375 * eps * eps;
    x.hiRe = c;
    x.loRe = c * d;
    x.hiIm = -s;
    x.loIm = -s * d;
    const double e = std::fabs(eps);
    x.radiusError = (e * e * e + 0.6 * epsError + 2.0 * U * std::fabs(d)) * SLACK + 0x1p-1070;
    return x;
}

void weighCoefficients(const double* c, double centre, WeightedCoefficients& w)
{
    const int n = w.n;
    for (int m = 0; m < w.orders; ++m) {
        double* value = w.value + static_cast<std::size_t>(m) * (n + 1);
        double* error = w.error + static_cast<std::size_t>(m) * (n + 1);
        double outward = 0.0;
        double slack = 0.0;
        for (int k = 0; k <= n; ++k) {
            bool exact = true;
            const double weight = weightOf(k, centre, m, exact);
            value[k] = c[k] * weight;
            error[k] = exact ? productError(split(c[k]), split(weight), value[k]) : 0.0;
            const double size = std::fabs(c[k]) * std::fabs(weight);
            outward += size * k;
            if (!exact) slack += (m + 1) * U * size;
        }
        w.outward[m] = outward * SLACK;
        w.slack[m] = slack * SLACK;
    }
}

void weightedSumsOnCircle(const WeightedCoefficients& w, const CirclePoint& x, std::complex<double>* sums,
                          double* errors)
{
    const int n = w.n;
    const double lowSize = std::fabs(x.loRe) + std::fabs(x.loIm);
    for (int m = 0; m < w.orders; ++m) {
        const double* value = w.value + static_cast<std::size_t>(m) * (n + 1);
        const double* error = w.error + static_cast<std::size_t>(m) * (n + 1);
        const auto coefficient = [value, error](int k, double& a, double& e) {
            a = value[k];
            e = error[k];
        };
        double bound = 0.0;
        if (m < w.compensated) {
            compensatedSum(coefficient, n, x, sums[m], bound);
            bound += x.radiusError * w.outward[m];
        } else {
            plainSum(coefficient, n, x, sums[m], bound);
            bound += (x.radiusError + 1.5 * lowSize) * w.outward[m];
        }
        errors[m] = (bound + w.slack[m]) * SLACK + 0x1p-1060 * (n + 1);
    }
}

void weightedSumsOnCircle(const double* c, int n, double centre, const CirclePoint& x, int orders, int compensated,
                          std::complex<double>* sums, double* errors)
{
    orders = std::clamp(orders, 1, MAX_CIRCLE_ORDERS);
    compensated = std::clamp(compensated, 0, orders);
    const double lowSize = std::fabs(x.loRe) + std::fabs(x.loIm);
    for (int m = 0; m < orders; ++m) {
        double outward = 0.0, slack = 0.0;
        for (int k = 0; k <= n; ++k) {
            bool exact = true;
            const double size = m == 0 ? std::fabs(c[k]) : std::fabs(c[k] * weightOf(k, centre, m, exact));
            outward += size * k;
            if (!exact) slack += (m + 1) * U * size;
        }
        // The weighted coefficients formed as the sums read them, none stored; order 0
        // reads the coefficients themselves.
        const auto weighted = [c, centre, m](int k, double& a, double& e) {
            bool exact = true;
            const double weight = weightOf(k, centre, m, exact);
            a = c[k] * weight;
            e = exact ? productError(split(c[k]), split(weight), a) : 0.0;
        };
        const auto plain = [c](int k, double& a, double& e) {
            a = c[k];
            e = 0.0;
        };
        double bound = 0.0;
        if (m < compensated) {
            if (m == 0) compensatedSum(plain, n, x, sums[m], bound);
            else compensatedSum(weighted, n, x, sums[m], bound);
            bound += x.radiusError * outward * SLACK;
        } else {
            if (m == 0) plainSum(plain, n, x, sums[m], bound);
            else plainSum(weighted, n, x, sums[m], bound);
            bound += (x.radiusError + 1.5 * lowSize) * outward * SLACK;
        }
        errors[m] = (bound + slack * SLACK) * SLACK + 0x1p-1060 * (n + 1);
    }
}
