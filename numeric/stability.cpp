#include "numeric/stability.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "numeric/big_int.h"
#include "numeric/double_double.h"
#include "numeric/polynomial_roots.h"

namespace {

// The step-down (Schur-Cohn) recursion. A polynomial p[0] + p[1] z^-1 + ... + p[m] z^-m has
// every root strictly inside the unit circle iff its reflection coefficient k = p[m] / p[0]
// has |k| < 1 and the polynomial p[i] - k p[m-i] (i = 0 ... m-1) of degree m - 1 has them
// all inside. Any non-zero factor of a polynomial leaves its reflection coefficients as
// they are, which both versions below use.

enum class Verdict { Stable, Unstable, Undecided };

// The recursion in double-double, each value carried with a rigorous bound on its distance
// from the exact value of the recursion on the stored coefficients (midpoint and radius).
// Stable when every |k| stays below 1 by more than its bound, unstable when one |k| exceeds
// 1 by more than its bound, undecided otherwise (a pole within about 1e-25 of the circle,
// or a recursion that amplifies the roundings as much). Every step is rescaled by a power of
// two so that p[0] stays near 1; that scaling is exact.
Verdict boundedStepDown(const double* a, int n)
{
    // A bound computed in round-to-nearest from a dozen non-negative terms falls short of
    // the true bound by less than 2^-48 relatively and, through underflow (in the low
    // parts too), by less than a few 2^-1074 absolutely: up() covers both. magnitude() is
    // at least |hi + lo|.
    const auto up = [](double x) { return x * (1.0 + 0x1p-48) + 0x1p-1060; };
    const auto magnitude = [](DoubleDouble x) { return std::fabs(x.hi) * (1.0 + 0x1p-52); };
    DoubleDouble p[MAX_POLYNOMIAL_DEGREE + 1];
    double r[MAX_POLYNOMIAL_DEGREE + 1];
    for (int i = 0; i <= n; ++i) {
        p[i] = {a[i], 0.0};
        r[i] = 0.0;
    }
    for (int m = n; m >= 1; --m) {
        const double p0 = std::fabs(p[0].hi) * (1.0 - 0x1p-52);  // at most |p[0]|
        if (!(p0 > r[0]) || !std::isfinite(p0)) return Verdict::Undecided;
        const DoubleDouble k = quotient(p[m], p[0]);
        const double absK = magnitude(k);
        // |p[m]/p[0] - k_exact| <= (r[m] + |k| r[0]) / (|p[0]| - r[0]), plus the rounding of k.
        const double rk = up((r[m] + absK * r[0]) / (p0 - r[0]) + DD_ROUNDOFF * absK);
        if (!std::isfinite(rk)) return Verdict::Undecided;
        // 1 - |k| as a double within u of its value: exact 1 - hi for hi in [0.5, 2]
        // (Sterbenz), then lo subtracted with one rounding.
        const DoubleDouble kk = k.hi < 0.0 ? negated(k) : k;
        bool stable;
        if (absK + rk < 1.0) {
            stable = true;  // round-to-nearest is monotonic: a rounded sum below 1 is one below 1
        } else if (kk.hi < 0.5 || kk.hi > 2.0) {
            stable = false;
            if (!(kk.hi * (1.0 - 0x1p-52) - rk > 1.0)) return Verdict::Undecided;
        } else {
            const double gap = (1.0 - kk.hi) - kk.lo;
            const double slack = UNIT_ROUNDOFF * std::fabs(gap) + 0x1p-1070;
            if (gap - slack > rk) stable = true;
            else if (-gap - slack > rk) stable = false;
            else return Verdict::Undecided;
        }
        if (!stable) return Verdict::Unstable;
        DoubleDouble q[MAX_POLYNOMIAL_DEGREE + 1];
        double rq[MAX_POLYNOMIAL_DEGREE + 1];
        for (int i = 0; i < m; ++i) {
            const DoubleDouble t = times(k, p[m - i]);
            q[i] = add(p[i], negated(t));
            rq[i] = up(r[i] + rk * (magnitude(p[m - i]) + r[m - i]) + absK * r[m - i] +
                       DD_ROUNDOFF * (magnitude(t) + magnitude(q[i])));
        }
        if (q[0].hi == 0.0 || !std::isfinite(q[0].hi)) return Verdict::Undecided;
        int exponent = 0;
        std::frexp(q[0].hi, &exponent);
        for (int i = 0; i < m; ++i) {
            p[i] = scaled(q[i], -exponent);
            r[i] = up(std::ldexp(rq[i], -exponent));  // up() also covers a scaling into subnormals
            if (!std::isfinite(p[i].hi) || !std::isfinite(r[i])) return Verdict::Undecided;
        }
    }
    return Verdict::Stable;
}

// The recursion in exact integer arithmetic. The coefficients, scaled by a common power of
// two, are integers; each step forms p[0] p[i] - p[m] p[m-i], a non-zero multiple of the
// stepped-down polynomial. Those multiples grow twice as long at every step, but from the
// third step on each is exactly divisible by p[0] of the polynomial before the current one
// (the fraction-free form of the recursion), which keeps the growth linear. The division is
// checked and left out when it does not come out exact; the verdict is exact either way.
bool exactStepDown(const double* a, int n)
{
    int lowest = 0;
    bool any = false;
    for (int i = 0; i <= n; ++i) {
        if (a[i] == 0.0) continue;
        int e = 0;
        std::frexp(a[i], &e);
        lowest = any ? std::min(lowest, e - 53) : e - 53;
        any = true;
    }
    std::vector<BigInt> p(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        if (a[i] == 0.0) continue;
        int e = 0;
        const double f = std::frexp(a[i], &e);
        const auto mantissa = static_cast<int64_t>(std::ldexp(f, 53));  // exact: |f| in [0.5, 1)
        p[static_cast<size_t>(i)] = BigInt::fromScaled(mantissa, e - 53 - lowest);
    }
    BigInt previousLead;  // p[0] of the polynomial before the current one
    int step = 0;
    for (int m = n; m >= 1; --m, ++step) {
        const BigInt& p0 = p[0];
        const BigInt& pm = p[static_cast<size_t>(m)];
        if (!BigInt::lessInMagnitude(pm, p0)) return false;  // |k| >= 1
        std::vector<BigInt> q(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i)
            q[static_cast<size_t>(i)] = BigInt::difference(BigInt::product(p0, p[static_cast<size_t>(i)]),
                                                           BigInt::product(pm, p[static_cast<size_t>(m - i)]));
        if (step >= 2) {
            std::vector<BigInt> divided(q.size());
            bool exact = true;
            for (size_t i = 0; i < q.size() && exact; ++i)
                exact = BigInt::exactQuotient(q[i], previousLead, divided[i]);
            if (exact) q.swap(divided);
        }
        previousLead = p0;
        p.swap(q);
    }
    return true;
}

// Where the step-down's bound cannot decide, the roots themselves usually can. For
// approximations z_1 ... z_d of the roots of c[0] z^d + ... + c[d], pairwise distinct, with
// W_i = p(z_i) / (c[0] prod_{j != i} (z_i - z_j)), every root lies in the union of the disks
// |z - z_i| <= d |W_i|, and a disk that meets no other holds exactly one root (Gershgorin's
// theorem on the matrix diag(z) - W (1 ... 1), whose characteristic polynomial is p / c[0]).
// With |p(z_i)| bounded from above (double-double Horner with a running bound on its
// error) and the products from below, every disk inside the unit circle proves stability,
// and a disk alone and outside it proves instability.

Verdict rootDisks(const double* c, int d)
{
    std::complex<double> z[MAX_POLYNOMIAL_DEGREE];
    findRoots(c, d, z, true);
    double radius[MAX_POLYNOMIAL_DEGREE];
    for (int i = 0; i < d; ++i) {
        const double az = std::abs(z[i]) * (1.0 + 4.0 * UNIT_ROUNDOFF);  // at least |z_i|
        // p(z_i) in double-double; each step s = s z + c errs by at most 16 u^2 (|s z| + |s|)
        // in the norm |Re| + |Im|, and the earlier errors grow by |z| at each later step.
        ComplexDD s{{c[0], 0.0}, {0.0, 0.0}};
        double error = 0.0;
        for (int j = 1; j <= d; ++j) {
            const double before = std::fabs(s.re.hi) + std::fabs(s.im.hi);
            s = hornerStep(s, z[i], c[j]);
            const double after = std::fabs(s.re.hi) + std::fabs(s.im.hi);
            error = error * az + 16.0 * DD_ROUNDOFF * (2.0 * before * az + after);
        }
        const double pz =
            (std::abs(rounded(s)) + UNIT_ROUNDOFF * 2.0 * (std::fabs(s.re.hi) + std::fabs(s.im.hi)) + error) *
                (1.0 + 0x1p-40) +
            0x1p-1060;
        // prod |z_i - z_j| from below: each factor within 3u of its value, carried as a
        // mantissa and a power of two so that no product overflows or underflows.
        double mantissa = std::fabs(c[0]);
        long exponent = 0;
        for (int j = 0; j < d; ++j) {
            if (j == i) continue;
            const double f = std::abs(z[i] - z[j]);
            if (!(f > 0.0)) return Verdict::Undecided;
            int e = 0;
            mantissa = std::frexp(mantissa * f, &e);
            exponent += e;
        }
        mantissa *= 1.0 - 4.0 * (d + 1) * UNIT_ROUNDOFF;
        // d |W_i| = d pz / (mantissa 2^exponent).
        int pe = 0;
        const double pm = std::frexp(pz, &pe);
        const long total = pe - exponent;
        if (total > 900) return Verdict::Undecided;
        radius[i] = total < -1000 ? 0x1p-1000
                                  : std::ldexp(d * pm / mantissa, static_cast<int>(total)) * (1.0 + 0x1p-40);
        if (!std::isfinite(radius[i])) return Verdict::Undecided;
    }
    bool inside = true;
    for (int i = 0; i < d; ++i)
        if (!(std::abs(z[i]) * (1.0 + 4.0 * UNIT_ROUNDOFF) + radius[i] < 1.0)) inside = false;
    if (inside) return Verdict::Stable;
    for (int i = 0; i < d; ++i) {
        if (!(std::abs(z[i]) * (1.0 - 4.0 * UNIT_ROUNDOFF) - radius[i] > 1.0)) continue;
        bool alone = true;
        for (int j = 0; j < d && alone; ++j)
            if (j != i &&
                !(std::abs(z[i] - z[j]) * (1.0 - 4.0 * UNIT_ROUNDOFF) > (radius[i] + radius[j]) * (1.0 + 0x1p-50)))
                alone = false;
        if (alone) return Verdict::Unstable;
    }
    return Verdict::Undecided;
}

}  // namespace

bool strictlyStable(const double* a, int n)
{
    if (n < 0 || n > MAX_POLYNOMIAL_DEGREE) return false;
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(a[i])) return false;
    if (a[0] == 0.0) return false;
    Verdict verdict = boundedStepDown(a, n);
    if (verdict == Verdict::Undecided) {
        // Roots at z = 0 (trailing zero coefficients) lie inside; the others decide.
        int d = n;
        while (d > 0 && a[d] == 0.0) --d;
        verdict = rootDisks(a, d);
    }
    if (verdict == Verdict::Undecided) return exactStepDown(a, n);
    return verdict == Verdict::Stable;
}

double largestPoleRadius(const double* a, int n)
{
    // Roots at z = 0 (trailing zero coefficients) have modulus 0 and are left out.
    int d = n;
    while (d > 0 && a[d] == 0.0) --d;
    if (d <= 0) return 0.0;
    std::complex<double> z[MAX_POLYNOMIAL_DEGREE];
    findRoots(a, d, z, true);
    double largest = 0.0;
    for (int i = 0; i < d; ++i) largest = std::max(largest, std::abs(z[i]));
    return largest;
}