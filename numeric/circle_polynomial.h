#pragma once
// Polynomials on the unit circle: p(x) = c[0] + c[1] x + ... + c[n] x^n at x = e^(-j w),
// and the weighted sums that give its derivatives in w, evaluated by the compensated
// Horner scheme (as accurate as Horner's rule in twice the precision) with a rigorous
// bound on the rounding error of each result. The one evaluation of a response from the
// stored coefficients: the measurement, the peak gain and the engines' checks use it.

#include <cmath>
#include <complex>

#include "numeric/double_double.h"

// A point of the unit circle held as a double-double pair per part: x = (hiRe + loRe) +
// j (hiIm + loIm), within `radiusError` of the circle (| |x| - 1 | <= radiusError, about
// 1e-32) and at the angle -w of the double w it was made from, up to the rounding of the
// library's cosine and sine (a few units of 1e-16 in w, a shift of the point along the
// circle, not off it).
struct CirclePoint {
    double hiRe = 1.0, loRe = 0.0;
    double hiIm = 0.0, loIm = 0.0;
    double radiusError = 0.0;
};

// x = e^(-j w) for w in radians, any finite w: (cos w, -sin w) in doubles, scaled onto
// the circle in double-double by 1 / |(cos w, sin w)| to second order. w = pi exactly (the
// double nearest pi) gives x = -1 exactly, half the sampling rate itself.
CirclePoint circlePoint(double w);

// The most weighted sums one call evaluates.
inline constexpr int MAX_CIRCLE_ORDERS = 16;

// S_m = sum_{k=0..n} c[k] (k - centre)^m x^k for m = 0 .. orders - 1 (1 <= orders <=
// MAX_CIRCLE_ORDERS, n >= 0), at the point of the circle x stands for. With G(w) =
// e^(j w centre) p(e^(-j w)), the m-th derivative of G in w is (-j)^m e^(j w centre) S_m:
// centred on the middle of the coefficients the weights |k - centre|^m stay as small as
// they can, and the common factor e^(j w centre) drops out of every magnitude and of every
// quotient of two such sums.
//
// The first `compensated` orders (0 .. orders) by the compensated Horner scheme: every
// product of the step s <- s x + c[k] (k - centre)^m is split into its rounded value and
// its exact error by fma, every sum by two-sum, the point's low parts enter as products
// s x_lo, and the local errors lambda_k (exact as real numbers, a few doubles each) are
// carried by a second Horner sum in doubles. Exactly, p(x) = s_0 + sum_k lambda_k x^k; the
// second sum evaluates that correction with an error of at most 10u times the sum over the
// steps of |e_{k+1}|_1 (its running value) and the magnitudes of lambda_k's terms (u =
// 2^-53; 3u for each step's three operations, 6u for forming lambda_k from its six
// terms, |x| <= 1 + 1e-30 so that nothing grows along the way), and the final s_0 + e_0
// adds u |S_m|. The remaining orders by Horner's rule in doubles: each step errs by at most
// 3u |s x| + u |s|, so 5u times the sum of |s|_1 over the steps bounds the whole.
// Both add the weights' own rounding where (k - centre)^m is not an exact double (m u
// |c[k] (k - centre)^m| per term) and the point's distance from the circle (radiusError
// times sum |c[k]| |k - centre|^m k). error[m] bounds |sums[m] - S_m| at that point of
// the circle, for finite coefficients (no overflow).
void weightedSumsOnCircle(const double* c, int n, double centre, const CirclePoint& x, int orders, int compensated,
                          std::complex<double>* sums, double* errors);

// The weighted coefficients of weightedSumsOnCircle formed once for evaluations at many
// points: value[m (n+1) + k] = c[k] (k - centre)^m rounded, error[...] its exact rounding
// error where the weight (k - centre)^m is an exact double (0 otherwise), outward[m] =
// sum |c[k] (k - centre)^m| k, slack[m] = sum m u |c[k] (k - centre)^m| over the inexact
// weights. The caller owns the arrays: orders (n + 1) entries for value and error, orders
// for outward and slack.
struct WeightedCoefficients {
    double* value = nullptr;
    double* error = nullptr;
    double* outward = nullptr;
    double* slack = nullptr;
    int n = 0;
    int orders = 1;
    int compensated = 1;  // the first `compensated` orders are summed compensated
};

// Fills w's arrays for c[0 .. n] about `centre` (w.n, w.orders and w.compensated set, the
// arrays given).
void weighCoefficients(const double* c, double centre, WeightedCoefficients& w);

// weightedSumsOnCircle on coefficients weighed beforehand; the same sums and bounds.
void weightedSumsOnCircle(const WeightedCoefficients& w, const CirclePoint& x, std::complex<double>* sums,
                          double* errors);

// The sums' inner loops, inline so that the short polynomials of the peak gain's many
// points pay no call.
namespace circle_detail {
inline constexpr double U = UNIT_ROUNDOFF;
inline constexpr double SLACK = 1.0 + 0x1p-44;   // over the rounding of the bounds' own sums (a few units of 1e-16)
inline constexpr double SPLITTER = 134217729.0;  // 2^27 + 1, Veltkamp's split of a double into two halves

struct Split {
    double hi, lo;
};

inline Split split(double a)
{
    const double c = SPLITTER * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// The exact error of the rounded product p = a b, by Dekker's product on the halves
// (exact in binary64 without overflow or underflow, as fma would give it).
inline double productError(const Split& a, const Split& b, double p)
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

}  // namespace circle_detail

// p(x) itself, the order 0 of weightedSumsOnCircle: compensated, or by Horner's rule in
// doubles, with the bound on its error.
inline std::complex<double> evaluateOnCircle(const double* c, int n, const CirclePoint& x, bool compensated,
                                             double& error)
{
    using namespace circle_detail;
    double outward = 0.0;
    for (int k = 0; k <= n; ++k) outward += std::fabs(c[k]) * k;
    const auto coefficient = [c](int k, double& a, double& e) {
        a = c[k];
        e = 0.0;
    };
    std::complex<double> v;
    double bound = 0.0;
    if (compensated) {
        compensatedSum(coefficient, n, x, v, bound);
        bound += x.radiusError * outward * SLACK;
    } else {
        plainSum(coefficient, n, x, v, bound);
        bound += (x.radiusError + 1.5 * (std::fabs(x.loRe) + std::fabs(x.loIm))) * outward * SLACK;
    }
    error = bound * SLACK + 0x1p-1060 * (n + 1);
    return v;
}

inline std::complex<double> evaluateOnCircle(const double* c, int n, const CirclePoint& x, double& error)
{
    return evaluateOnCircle(c, n, x, true, error);
}
