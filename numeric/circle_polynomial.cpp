#include "numeric/circle_polynomial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/double_double.h"

namespace {

constexpr double U = UNIT_ROUNDOFF;
constexpr double SLACK = 1.0 + 0x1p-44;   // over the rounding of the bounds' own sums (a few units of 1e-16)
constexpr double SPLITTER = 134217729.0;  // 2^27 + 1, Veltkamp's split of a double into two halves

struct Split {
    double hi, lo;
};

Split split(double a)
{
    const double c = SPLITTER * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// The exact error of the rounded product p = a b, by Dekker's product on the halves
// (exact in binary64 without overflow or underflow, as fma would give it).
double productError(const Split& a, const Split& b, double p)
{
    return ((a.hi * b.hi - p) + a.hi * b.lo + a.lo * b.hi) + a.lo * b.lo;
}

// One order's sum sum_k a_k x^k, a_k = value + error exactly as coefficient(k, value,
// error) gives them, by the compensated Horner scheme (see the header for the bound).
template <typename Coefficient>
void compensatedSum(Coefficient coefficient, int n, const CirclePoint& x, std::complex<double>& sum, double& bound)
{
    const double xr = x.hiRe, xi = x.hiIm, lr = x.loRe, li = x.loIm;
    const Split xrs = split(xr), xis = split(xi);
    const double lowSize = std::fabs(lr) + std::fabs(li);
    double sr = 0.0;
    double er = 0.0;  // the second sum, of the local errors
    coefficient(n, sr, er);
    double si = 0.0;
    double ei = 0.0;
    double sizes = std::fabs(er);
    for (int k = n - 1; k >= 0; --k) {
        double a = 0.0, ae = 0.0;
        coefficient(k, a, ae);
        const Split srs = split(sr), sis = split(si);
        const double p1 = sr * xr;
        const double p2 = si * xi;
        const double p3 = sr * xi;
        const double p4 = si * xr;
        const double q1 = productError(srs, xrs, p1);
        const double q2 = productError(sis, xis, p2);
        const double q3 = productError(srs, xis, p3);
        const double q4 = productError(sis, xrs, p4);
        const DoubleDouble re1 = twoSum(p1, -p2);
        const DoubleDouble im = twoSum(p3, p4);
        const DoubleDouble re = twoSum(re1.hi, a);
        const double l1 = sr * lr - si * li;  // s x_lo, the point's low part
        const double l2 = sr * li + si * lr;
        const double lambdaR = ((((q1 - q2) + re1.lo) + re.lo) + l1) + ae;
        const double lambdaI = ((q3 + q4) + im.lo) + l2;
        sizes += std::fabs(er) + std::fabs(ei) + std::fabs(q1) + std::fabs(q2) + std::fabs(q3) + std::fabs(q4) +
                 std::fabs(re1.lo) + std::fabs(re.lo) + std::fabs(im.lo) + std::fabs(l1) + std::fabs(l2) +
                 std::fabs(ae) + (std::fabs(sr) + std::fabs(si)) * lowSize;
        const double nr = er * xr - ei * xi + lambdaR;
        ei = er * xi + ei * xr + lambdaI;
        er = nr;
        sr = re.hi;
        si = im.hi;
    }
    sum = {sr + er, si + ei};
    bound = (U * (std::fabs(sum.real()) + std::fabs(sum.imag())) + 10.0 * U * sizes) * SLACK;
}

// The same sum by Horner's rule in doubles at the point x_hi.
template <typename Coefficient>
void plainSum(Coefficient coefficient, int n, const CirclePoint& x, std::complex<double>& sum, double& bound)
{
    const double xr = x.hiRe, xi = x.hiIm;
    double sr = 0.0, unused = 0.0;
    coefficient(n, sr, unused);
    double si = 0.0;
    double sizes = std::fabs(sr);
    for (int k = n - 1; k >= 0; --k) {
        double a = 0.0;
        coefficient(k, a, unused);
        const double r = sr * xr - si * xi + a;
        si = sr * xi + si * xr;
        sr = r;
        sizes += std::fabs(sr) + std::fabs(si);
    }
    sum = {sr, si};
    bound = 5.0 * U * sizes * SLACK;
}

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
            const double size = std::fabs(c[k] * weightOf(k, centre, m, exact));
            outward += size * k;
            if (!exact) slack += (m + 1) * U * size;
        }
        // The weighted coefficients formed as the sums read them, none stored.
        const auto coefficient = [c, centre, m](int k, double& a, double& e) {
            bool exact = true;
            const double weight = weightOf(k, centre, m, exact);
            a = c[k] * weight;
            e = exact ? productError(split(c[k]), split(weight), a) : 0.0;
        };
        double bound = 0.0;
        if (m < compensated) {
            compensatedSum(coefficient, n, x, sums[m], bound);
            bound += x.radiusError * outward * SLACK;
        } else {
            plainSum(coefficient, n, x, sums[m], bound);
            bound += (x.radiusError + 1.5 * lowSize) * outward * SLACK;
        }
        errors[m] = (bound + slack * SLACK) * SLACK + 0x1p-1060 * (n + 1);
    }
}

std::complex<double> evaluateOnCircle(const double* c, int n, const CirclePoint& x, double& error)
{
    std::complex<double> v;
    weightedSumsOnCircle(c, n, 0.0, x, 1, 1, &v, &error);
    return v;
}
