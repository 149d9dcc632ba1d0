#include "numeric/circle_polynomial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/double_double.h"

namespace {

constexpr double U = UNIT_ROUNDOFF;
constexpr double SLACK = 1.0 + 0x1p-30;  // rounding of the bounds' own sums, with room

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
    // eps = c^2 + s^2 - 1 in double-double: both squares split exactly by fma, their sum
    // by two-sum; t.hi - 1 is exact (t.hi lies within a few units of 1).
    const double p1 = c * c;
    const double e1 = std::fma(c, c, -p1);
    const double p2 = s * s;
    const double e2 = std::fma(s, s, -p2);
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

void weightedSumsOnCircle(const double* c, int n, double centre, const CirclePoint& x, int orders, int compensated,
                          std::complex<double>* sums, double* errors)
{
    orders = std::clamp(orders, 1, MAX_CIRCLE_ORDERS);
    compensated = std::clamp(compensated, 0, orders);
    const double xr = x.hiRe, xi = x.hiIm, lr = x.loRe, li = x.loIm;
    const double lowSize = std::fabs(lr) + std::fabs(li);
    for (int m = 0; m < orders; ++m) {
        // The weight (k - centre)^m by m products, flagged where one of them rounds.
        const auto weight = [&](int k, bool& exact) {
            const double dk = k - centre;
            double w = 1.0;
            exact = true;
            for (int i = 0; i < m; ++i) {
                const double next = w * dk;
                exact = exact && std::fma(w, dk, -next) == 0.0;
                w = next;
            }
            return w;
        };
        double weighted = 0.0;     // sum |c[k]| |w_k|
        double outward = 0.0;      // sum |c[k]| |w_k| k, for the point's distance from the circle
        double weightSlack = 0.0;  // sum m u |c[k] w_k| where w_k rounds
        const auto account = [&](int k, double a, double w, bool exact) {
            const double size = std::fabs(a) * std::fabs(w);
            weighted += size;
            outward += size * k;
            if (!exact) weightSlack += m * U * size;
        };
        bool exact = true;
        double w = weight(n, exact);
        account(n, c[n], w, exact);
        if (m < compensated) {
            double sr = c[n] * w;
            double si = 0.0;
            double er = std::fma(c[n], w, -sr);  // the second sum, of the local errors
            double ei = 0.0;
            double sizes = std::fabs(er);
            for (int k = n - 1; k >= 0; --k) {
                w = weight(k, exact);
                account(k, c[k], w, exact);
                const double a = c[k] * w;
                const double ae = std::fma(c[k], w, -a);
                const double p1 = sr * xr;
                const double p2 = si * xi;
                const double p3 = sr * xi;
                const double p4 = si * xr;
                const double q1 = std::fma(sr, xr, -p1);
                const double q2 = std::fma(si, xi, -p2);
                const double q3 = std::fma(sr, xi, -p3);
                const double q4 = std::fma(si, xr, -p4);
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
            const std::complex<double> v(sr + er, si + ei);
            sums[m] = v;
            errors[m] = (U * (std::fabs(v.real()) + std::fabs(v.imag())) + 10.0 * U * sizes) * SLACK +
                        (x.radiusError * outward + weightSlack) * SLACK + 0x1p-1060 * (n + 1);
        } else {
            double sr = c[n] * w;
            double si = 0.0;
            double sizes = std::fabs(sr);
            for (int k = n - 1; k >= 0; --k) {
                w = weight(k, exact);
                account(k, c[k], w, exact);
                const double r = sr * xr - si * xi + c[k] * w;
                si = sr * xi + si * xr;
                sr = r;
                sizes += std::fabs(sr) + std::fabs(si);
            }
            sums[m] = {sr, si};
            // Horner at the double point x_hi, which lies within |x_lo| of x.
            errors[m] = (5.0 * U * sizes + (x.radiusError + 1.5 * lowSize) * outward + weightSlack) * SLACK +
                        0x1p-1060 * (n + 1);
        }
    }
}

std::complex<double> evaluateOnCircle(const double* c, int n, const CirclePoint& x, double& error)
{
    std::complex<double> v;
    weightedSumsOnCircle(c, n, 0.0, x, 1, 1, &v, &error);
    return v;
}
