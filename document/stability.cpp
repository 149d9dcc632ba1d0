#include "document/stability.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int MAX_DEGREE = 48;
constexpr double UNIT_ROUNDOFF = 0x1p-53;

// ---------------------------------------------------------------------------------------
// Signed integers of any size, as many as the exact step-down needs: product, difference,
// and the quotient of a division known (or hoped) to be exact.

class BigInt {
public:
    BigInt() = default;

    // m * 2^shift, m an integer below 2^53 in magnitude, shift >= 0.
    static BigInt fromScaled(int64_t m, int shift)
    {
        BigInt r;
        r.negative_ = m < 0;
        uint64_t magnitude = m < 0 ? static_cast<uint64_t>(-m) : static_cast<uint64_t>(m);
        if (magnitude == 0) return BigInt{};
        const int limbShift = shift / 32;
        const int bitShift = shift % 32;
        r.limbs_.assign(static_cast<size_t>(limbShift), 0u);
        // magnitude < 2^53 shifted by < 32 bits fits 85 bits: three limbs.
        const unsigned __int128 wide = static_cast<unsigned __int128>(magnitude) << bitShift;
        r.limbs_.push_back(static_cast<uint32_t>(wide));
        r.limbs_.push_back(static_cast<uint32_t>(wide >> 32));
        r.limbs_.push_back(static_cast<uint32_t>(wide >> 64));
        r.trim();
        return r;
    }

    bool isZero() const { return limbs_.empty(); }

    // |x| < |y|.
    static bool lessInMagnitude(const BigInt& x, const BigInt& y) { return compareMagnitude(x.limbs_, y.limbs_) < 0; }

    static BigInt product(const BigInt& x, const BigInt& y)
    {
        BigInt r;
        if (x.isZero() || y.isZero()) return r;
        r.limbs_.assign(x.limbs_.size() + y.limbs_.size(), 0u);
        for (size_t i = 0; i < x.limbs_.size(); ++i) {
            uint64_t carry = 0;
            const uint64_t xi = x.limbs_[i];
            for (size_t j = 0; j < y.limbs_.size(); ++j) {
                const uint64_t t = xi * y.limbs_[j] + r.limbs_[i + j] + carry;
                r.limbs_[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            r.limbs_[i + y.limbs_.size()] = static_cast<uint32_t>(carry);
        }
        r.negative_ = x.negative_ != y.negative_;
        r.trim();
        return r;
    }

    // x - y.
    static BigInt difference(const BigInt& x, const BigInt& y)
    {
        BigInt minusY = y;
        if (!minusY.isZero()) minusY.negative_ = !minusY.negative_;
        return sum(x, minusY);
    }

    // The quotient x / d into q when d != 0 divides x exactly; false (q unspecified)
    // otherwise. Hensel's division from the lowest limb, with d made odd first, checked by
    // multiplying back.
    static bool exactQuotient(const BigInt& x, const BigInt& d, BigInt& q)
    {
        if (d.isZero()) return false;
        q = BigInt{};
        if (x.isZero()) return true;
        const int dZeros = trailingZeroBits(d.limbs_);
        if (trailingZeroBits(x.limbs_) < dZeros) return false;
        std::vector<uint32_t> xs = shiftedRight(x.limbs_, dZeros);
        const std::vector<uint32_t> ds = shiftedRight(d.limbs_, dZeros);
        if (xs.size() < ds.size()) return false;
        uint32_t inverse = ds[0];  // ds[0] odd: Newton's iteration for 1 / ds[0] mod 2^32
        for (int i = 0; i < 5; ++i) inverse *= 2u - ds[0] * inverse;
        const size_t quotientSize = xs.size() - ds.size() + 1;
        q.limbs_.assign(quotientSize, 0u);
        for (size_t i = 0; i < quotientSize; ++i) {
            const uint32_t qi = xs[i] * inverse;
            q.limbs_[i] = qi;
            // xs -= qi * ds * 2^(32 i), wrapping above the top limb (the check below
            // catches a division that was not exact).
            uint64_t carry = 0;
            uint64_t borrow = 0;
            for (size_t j = 0; i + j < xs.size(); ++j) {
                uint64_t p = carry;
                if (j < ds.size()) p += static_cast<uint64_t>(qi) * ds[j];
                carry = p >> 32;
                const uint64_t sub = static_cast<uint32_t>(p) + borrow;
                const uint64_t limb = xs[i + j];
                xs[i + j] = static_cast<uint32_t>(limb - sub);
                borrow = limb < sub ? 1 : 0;
                if (j >= ds.size() && carry == 0 && borrow == 0) break;
            }
        }
        q.negative_ = x.negative_ != d.negative_;
        q.trim();
        const BigInt back = product(q, d);
        return back.negative_ == x.negative_ && back.limbs_ == x.limbs_;
    }

private:
    static int compareMagnitude(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y)
    {
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        for (size_t i = x.size(); i-- > 0;)
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
        return 0;
    }

    static BigInt sum(const BigInt& x, const BigInt& y)
    {
        if (x.isZero()) return y;
        if (y.isZero()) return x;
        BigInt r;
        if (x.negative_ == y.negative_) {
            const size_t size = std::max(x.limbs_.size(), y.limbs_.size());
            r.limbs_.assign(size + 1, 0u);
            uint64_t carry = 0;
            for (size_t i = 0; i < size; ++i) {
                const uint64_t t = carry + (i < x.limbs_.size() ? x.limbs_[i] : 0u) +
                                   (i < y.limbs_.size() ? y.limbs_[i] : 0u);
                r.limbs_[i] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            r.limbs_[size] = static_cast<uint32_t>(carry);
            r.negative_ = x.negative_;
        } else {
            // Subtract the smaller magnitude from the larger; the sign is the larger's.
            const int c = compareMagnitude(x.limbs_, y.limbs_);
            if (c == 0) return BigInt{};
            const BigInt& big = c > 0 ? x : y;
            const BigInt& small = c > 0 ? y : x;
            r.limbs_.assign(big.limbs_.size(), 0u);
            int64_t borrow = 0;
            for (size_t i = 0; i < big.limbs_.size(); ++i) {
                int64_t t = static_cast<int64_t>(big.limbs_[i]) - borrow -
                            (i < small.limbs_.size() ? static_cast<int64_t>(small.limbs_[i]) : 0);
                borrow = t < 0 ? 1 : 0;
                if (t < 0) t += int64_t{1} << 32;
                r.limbs_[i] = static_cast<uint32_t>(t);
            }
            r.negative_ = big.negative_;
        }
        r.trim();
        return r;
    }

    static int trailingZeroBits(const std::vector<uint32_t>& v)
    {
        int bits = 0;
        for (uint32_t limb : v) {
            if (limb != 0) return bits + __builtin_ctz(limb);
            bits += 32;
        }
        return bits;
    }

    static std::vector<uint32_t> shiftedRight(const std::vector<uint32_t>& v, int bits)
    {
        const size_t limbShift = static_cast<size_t>(bits / 32);
        const int bitShift = bits % 32;
        std::vector<uint32_t> r(v.begin() + static_cast<std::ptrdiff_t>(limbShift), v.end());
        if (bitShift != 0) {
            for (size_t i = 0; i < r.size(); ++i) {
                const uint32_t high = i + 1 < r.size() ? r[i + 1] : 0u;
                r[i] = (r[i] >> bitShift) | (high << (32 - bitShift));
            }
        }
        while (!r.empty() && r.back() == 0) r.pop_back();
        return r;
    }

    void trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
        if (limbs_.empty()) negative_ = false;
    }

    bool negative_ = false;
    std::vector<uint32_t> limbs_;  // magnitude, lowest limb first, no zero limb on top
};

// ---------------------------------------------------------------------------------------
// Double-double arithmetic: a value held as the unevaluated sum hi + lo of two doubles,
// |lo| <= ulp(hi) / 2, about 106 bits. Every operation below is one of the classical
// error-free constructions (two-sum, and the product error by fma); each result lies
// within 16 u^2 = 2^-102 of the exact result relatively (u = 2^-53), apart from underflow.

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// Bound on the relative error of one operation on double-doubles, with room to spare.
constexpr double DD_ROUNDOFF = 0x1p-98;

DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double back = s - a;
    return {s, (a - (s - back)) + (b - back)};
}

DoubleDouble add(DoubleDouble x, DoubleDouble y)
{
    const DoubleDouble s = twoSum(x.hi, y.hi);
    const DoubleDouble t = twoSum(x.lo, y.lo);
    DoubleDouble r = twoSum(s.hi, s.lo + t.hi);
    r = twoSum(r.hi, r.lo + t.lo);
    return r;
}

DoubleDouble negated(DoubleDouble x) { return {-x.hi, -x.lo}; }

DoubleDouble times(DoubleDouble x, double y)
{
    const double p = x.hi * y;
    const double e = std::fma(x.hi, y, -p);
    return twoSum(p, e + x.lo * y);
}

DoubleDouble times(DoubleDouble x, DoubleDouble y)
{
    const double p = x.hi * y.hi;
    const double e = std::fma(x.hi, y.hi, -p) + (x.hi * y.lo + x.lo * y.hi);
    return twoSum(p, e);
}

// x / y by three quotient digits, each a double quotient of the remainder so far.
DoubleDouble quotient(DoubleDouble x, DoubleDouble y)
{
    const double q1 = x.hi / y.hi;
    DoubleDouble r = add(x, negated(times(y, q1)));
    const double q2 = r.hi / y.hi;
    r = add(r, negated(times(y, q2)));
    const double q3 = r.hi / y.hi;
    return add(twoSum(q1, q2), DoubleDouble{q3, 0.0});
}

DoubleDouble scaled(DoubleDouble x, int exponent) { return {std::ldexp(x.hi, exponent), std::ldexp(x.lo, exponent)}; }

struct ComplexDD {
    DoubleDouble re;
    DoubleDouble im;
};

// s * z + c for a double-double s, a complex double z and a real c.
ComplexDD hornerStep(const ComplexDD& s, std::complex<double> z, double c)
{
    ComplexDD r;
    r.re = add(add(times(s.re, z.real()), negated(times(s.im, z.imag()))), DoubleDouble{c, 0.0});
    r.im = add(times(s.re, z.imag()), times(s.im, z.real()));
    return r;
}

ComplexDD hornerStep(const ComplexDD& s, std::complex<double> z, const ComplexDD& c)
{
    ComplexDD r;
    r.re = add(add(times(s.re, z.real()), negated(times(s.im, z.imag()))), c.re);
    r.im = add(add(times(s.re, z.imag()), times(s.im, z.real())), c.im);
    return r;
}

std::complex<double> rounded(const ComplexDD& x) { return {x.re.hi + x.re.lo, x.im.hi + x.im.lo}; }

// ---------------------------------------------------------------------------------------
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
    DoubleDouble p[MAX_DEGREE + 1];
    double r[MAX_DEGREE + 1];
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
        DoubleDouble q[MAX_DEGREE + 1];
        double rq[MAX_DEGREE + 1];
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

// ---------------------------------------------------------------------------------------
// Roots of c[0] z^d + c[1] z^(d-1) + ... + c[d] (c[0] != 0, c[d] != 0) by the Aberth-Ehrlich
// simultaneous iteration: each approximation takes the Newton step p / p' corrected for the
// pull of all the others, w = N / (1 - N sum 1 / (z_i - z_j)), which keeps two of them from
// settling on one root. Starting points on circles whose radii follow the Newton polygon
// of the coefficient magnitudes; iteration in doubles until each |p(z_i)| is at the level
// of its rounding error, then a few steps with p and p' in double-double, which carry each
// root to the accuracy its own condition allows at 106 bits.

constexpr int ABERTH_STEPS = 400;  // steps in doubles; clusters of up to 48 roots need far fewer
constexpr int POLISH_STEPS = 20;   // steps in double-double

void startingPoints(const double* c, int d, std::complex<double>* z)
{
    // Upper convex hull of (j, log|c[d - j]|), j = 0 ... d (the coefficient of z^j): an
    // edge from j1 to j2 stands for j2 - j1 roots of modulus (|c of z^j1| / |c of z^j2|)^(1/(j2 - j1)).
    int hull[MAX_DEGREE + 1];
    int hullSize = 0;
    double logAbs[MAX_DEGREE + 1];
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

void findRoots(const double* c, int d, std::complex<double>* z, bool polish)
{
    startingPoints(c, d, z);
    bool settled[MAX_DEGREE] = {};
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

// ---------------------------------------------------------------------------------------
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
    std::complex<double> z[MAX_DEGREE];
    findRoots(c, d, z, true);
    double radius[MAX_DEGREE];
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

// ---------------------------------------------------------------------------------------
// The magnitude response of the stored coefficients.

// c[0] + c[1] x + ... + c[n] x^n at x = e^(-j w) (so z^-1 = x) by Horner's scheme, with a
// running bound on its rounding error. In doubles each step s = s x + c errs by at most
// about 3u |s x| (the complex product) plus u (|Re| + |Im|) of its result, and |x| = 1
// passes the earlier errors on unchanged, so 5u times the sum of (|Re| + |Im|) over the
// steps bounds the whole. Compensated, each step also recovers the exact rounding errors
// of its products (by fma) and sums (by two-sum), and a second Horner sum in doubles
// carries them: the result is then as accurate as in twice the precision, and its error
// is bounded by 6u times the sizes of that second sum and of its inputs, plus the final
// rounding.
struct Evaluation {
    std::complex<double> value;
    double error;
};

Evaluation evaluateOnCircle(const double* c, int n, std::complex<double> x, bool compensated)
{
    const double xr = x.real();
    const double xi = x.imag();
    double sr = c[n];
    double si = 0.0;
    double sizes = std::fabs(c[n]);
    if (!compensated) {
        for (int k = n - 1; k >= 0; --k) {
            const double r = sr * xr - si * xi + c[k];
            si = sr * xi + si * xr;
            sr = r;
            sizes += std::fabs(sr) + std::fabs(si);
        }
        return {{sr, si}, (5.0 * UNIT_ROUNDOFF * sizes) * (1.0 + 0x1p-40) + 0x1p-1060};
    }
    double er = 0.0;  // the second sum, of the rounding errors
    double ei = 0.0;
    sizes = 0.0;
    for (int k = n - 1; k >= 0; --k) {
        const double p1 = sr * xr;
        const double p2 = si * xi;
        const double p3 = sr * xi;
        const double p4 = si * xr;
        const double e1 = std::fma(sr, xr, -p1);
        const double e2 = std::fma(si, xi, -p2);
        const double e3 = std::fma(sr, xi, -p3);
        const double e4 = std::fma(si, xr, -p4);
        const DoubleDouble re1 = twoSum(p1, -p2);
        const DoubleDouble im = twoSum(p3, p4);
        const DoubleDouble re = twoSum(re1.hi, c[k]);
        sr = re.hi;
        si = im.hi;
        const double pr = ((e1 - e2) + re1.lo) + re.lo;
        const double pi = (e3 + e4) + im.lo;
        const double r = er * xr - ei * xi + pr;
        ei = er * xi + ei * xr + pi;
        er = r;
        sizes += std::fabs(er) + std::fabs(ei) + std::fabs(e1) + std::fabs(e2) + std::fabs(re1.lo) + std::fabs(re.lo) +
                 std::fabs(e3) + std::fabs(e4) + std::fabs(im.lo);
    }
    const double vr = sr + er;
    const double vi = si + ei;
    return {{vr, vi},
            (UNIT_ROUNDOFF * (std::fabs(vr) + std::fabs(vi)) + 6.0 * UNIT_ROUNDOFF * sizes) * (1.0 + 0x1p-40) +
                0x1p-1060 * (n + 1)};
}

// |H| at w and a bound on its distance from the true |H| there: from doubles, and
// compensated when the doubles leave more doubt than `enough`. For a cascade |H| is the
// product of the stages' gains g_i, each known within d_i, so it lies within
// prod (g_i + d_i) - prod g_i of their product.
struct Gain {
    double value;
    double doubt;
};

Gain gainAt(const PolynomialRatio* stages, int count, double w, double enough)
{
    // The top of the grid, pi as a double, stands for half the rate itself: z = -1 exactly,
    // where a pole a few ulps inside the circle puts its whole resonance, and where
    // cos and sin of the rounded pi would look beside it.
    const std::complex<double> x = w >= std::numbers::pi ? std::complex<double>(-1.0, 0.0)
                                                         : std::complex<double>(std::cos(w), -std::sin(w));
    Gain g{HUGE_VAL, HUGE_VAL};
    for (bool compensated : {false, true}) {
        double value = 1.0;
        double upper = 1.0;
        bool known = true;
        for (int s = 0; s < count && known; ++s) {
            const Evaluation num = evaluateOnCircle(stages[s].b, stages[s].n, x, compensated);
            const Evaluation den = evaluateOnCircle(stages[s].a, stages[s].n, x, compensated);
            const double absDen = std::abs(den.value);
            known = absDen > den.error;
            if (!known) break;
            // |H| lies within (|B| +- eB) / (|A| -+ eA).
            const double v = std::abs(num.value) / absDen;
            const double doubt = (num.error + v * den.error) / (absDen - den.error) * (1.0 + 0x1p-40);
            value *= v;
            upper *= v + doubt;
        }
        if (known) {
            g.value = value;
            g.doubt = (upper - value) * (1.0 + 0x1p-40) + 0x1p-1060;
            if (g.doubt <= enough) return g;
        }
    }
    return g;
}

constexpr int PEAK_GRID = 512;   // uniform steps over 0 ... pi
constexpr int POLE_POINTS = 33;  // around each pole near the circle: -8 d ... 8 d in steps of d / 2
constexpr int END_POINTS = 30;   // towards 0 and towards pi: pi 2^-10 ... pi 2^-39 from each end
constexpr int PEAK_POINTS = PEAK_GRID + 1 + POLE_POINTS * MAX_DEGREE + 2 * END_POINTS;
constexpr int REFINE_STEPS = 30;  // evaluations of the search around one local maximum

// The frequencies 0 ... pi at which peakGain samples the gain of a cascade whose
// denominators' degrees add up to at most MAX_DEGREE, ascending, into w (PEAK_POINTS of
// room); returns how many.
size_t peakSamplePoints(const PolynomialRatio* stages, int stageCount, double* w)
{
    const double pi = std::numbers::pi;
    // The frequencies: a uniform grid, and around every pole closer to the unit circle than
    // a few grid steps, points every half of its distance d from the circle up to 8 d on
    // either side of its angle, where its resonance (of width about 2d) lies.
    int count = 0;
    for (int i = 0; i <= PEAK_GRID; ++i) w[count++] = pi * i / PEAK_GRID;
    // A zero at z = 1 or z = -1 beside a passband that reaches the end (a band pass whose
    // lower edge is all but 0) leaves its peak between the end and the first grid step:
    // points that halve their way towards each end find it.
    for (int k = 0; k < END_POINTS; ++k) {
        const double v = std::ldexp(pi, -10 - k);
        w[count++] = v;
        w[count++] = pi - v;
    }
    std::complex<double> poles[MAX_DEGREE];
    int poleCount = 0;
    for (int s = 0; s < stageCount; ++s) {
        const double* a = stages[s].a;
        int d = stages[s].n;
        while (d > 0 && a[d] == 0.0) --d;
        if (d > 0 && a[0] != 0.0) {
            findRoots(a, d, poles + poleCount, false);
            poleCount += d;
        }
    }
    for (int i = 0; i < poleCount; ++i) {
        const double distance = std::fabs(1.0 - std::abs(poles[i]));
        if (!(distance < 8.0 * pi / PEAK_GRID)) continue;
        const double angle = std::fabs(std::arg(poles[i]));
        // A conjugate (found to a few digits less than the pole itself where poles
        // crowd) gives no points of its own: they would lie a hair beside these.
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j)
            seen = std::fabs(std::fabs(std::arg(poles[j])) - angle) <= 1e-6 * distance &&
                   std::fabs(std::fabs(1.0 - std::abs(poles[j])) - distance) <= 1e-6 * distance;
        if (seen) continue;
        for (int k = 0; k < POLE_POINTS; ++k) {
            const double v = angle + 0.5 * (k - POLE_POINTS / 2) * distance;
            if (v >= 0.0 && v <= pi) w[count++] = v;
        }
    }
    std::sort(w, w + count);
    // A pole and its conjugate give the same points up to rounding: points closer than
    // 1e-14 of their size are one, so that no bracket below has two ends at one point.
    // Half the rate itself is always kept: it is evaluated at z = -1 exactly.
    return static_cast<size_t>(
        std::unique(w, w + count, [pi](double x, double y) { return y != pi && y - x <= 1e-14 * y; }) - w);
}

}  // namespace

double peakGain(const double* b, const double* a, int n)
{
    const PolynomialRatio filter{b, a, n};
    return cascadePeakGain(&filter, 1);
}

double cascadePeakGain(const PolynomialRatio* stages, int count)
{
    int degrees = 0;
    for (int s = 0; s < count; ++s) {
        const int n = stages[s].n;
        if (n < 0 || n > MAX_DEGREE - degrees) return HUGE_VAL;
        degrees += n;
        for (int i = 0; i <= n; ++i)
            if (!std::isfinite(stages[s].a[i]) || !std::isfinite(stages[s].b[i])) return HUGE_VAL;
    }

    double w[PEAK_POINTS];
    const size_t points = peakSamplePoints(stages, count, w);

    // Every value is wanted to 1e-9 of the peak, and must be had to 1e-6 of it; the peak
    // is at least the largest value less its doubt, which the values in doubles give first.
    Gain g[PEAK_POINTS];
    double floor = 0.0;
    for (size_t i = 0; i < points; ++i) {
        g[i] = gainAt(stages, count, w[i], HUGE_VAL);
        floor = std::max(floor, g[i].value - g[i].doubt);
    }
    for (size_t i = 0; i < points; ++i) {
        if (g[i].doubt > 1e-9 * floor) g[i] = gainAt(stages, count, w[i], 1e-9 * floor);
        floor = std::max(floor, g[i].value - g[i].doubt);
    }
    // A value counts when its doubt is below 1e-6 of the peak; one with more doubt must
    // stay below the peak by its doubt, or the peak cannot be told.
    double best = 0.0;
    for (size_t i = 0; i < points; ++i)
        if (g[i].doubt <= 1e-6 * floor) best = std::max(best, g[i].value);
    for (size_t i = 0; i < points; ++i)
        if (!(g[i].doubt <= 1e-6 * floor || g[i].value + g[i].doubt <= best)) return HUGE_VAL;

    // Each local maximum of the samples that could hold the peak (within a factor 2 of the
    // largest sample) is refined inside the bracket of its neighbours: successive parabolas
    // through the best point and the bracket's ends, with a golden-section step into the
    // larger part whenever a parabola's vertex falls outside the bracket, too close to the
    // best point, or the bracket stops shrinking. Every value found is a value of the
    // response, so refinement only raises the peak towards the true one.
    bool uncertain = false;
    const auto at = [&](double x) {
        const Gain v = gainAt(stages, count, x, 1e-9 * floor);
        if (v.doubt <= 1e-6 * floor) best = std::max(best, v.value);
        else if (!(v.value + v.doubt <= best)) uncertain = true;
        return v.value;
    };
    const double goldenPart = 0.5 * (3.0 - std::sqrt(5.0));  // 0.382
    for (size_t i = 0; i < points; ++i) {
        const bool left = i == 0 || g[i].value >= g[i - 1].value;
        const bool right = i + 1 == points || g[i].value >= g[i + 1].value;
        if (!left || !right || g[i].value < 0.5 * best) continue;
        // Bracket x0 < x1 < x2 with f1 >= f0, f2 (an end at 0 or pi is its own neighbour).
        double x0 = i == 0 ? w[0] : w[i - 1];
        double x2 = i + 1 == points ? w[i] : w[i + 1];
        double x1 = w[i];
        double f0 = i == 0 ? g[i].value : g[i - 1].value;
        double f2 = i + 1 == points ? g[i].value : g[i + 1].value;
        double f1 = g[i].value;
        const double tolerance = 1e-9 * (x2 - x0);
        double before = 0.0;  // the move before the last (Brent's rule: a parabola must
        double last = 0.0;    // move less than half of it, or the bracket might not shrink)
        for (int step = 0; step < REFINE_STEPS && x2 - x0 > tolerance; ++step) {
            double x = x1;
            bool parabolic = false;
            if (std::fabs(before) > tolerance) {
                const double a1 = (x1 - x0) * (f1 - f2);
                const double a2 = (x1 - x2) * (f1 - f0);
                if (a1 != a2) {
                    x = x1 - ((x1 - x0) * a1 - (x1 - x2) * a2) / (2.0 * (a1 - a2));
                    parabolic = x > x0 && x < x2 && std::fabs(x - x1) < 0.5 * std::fabs(before);
                }
            }
            if (parabolic) {
                before = last;
                last = x - x1;
            } else {
                before = x2 - x1 > x1 - x0 ? x2 - x1 : x0 - x1;  // towards the far end
                last = goldenPart * before;
                x = x1 + last;
            }
            if (std::fabs(x - x1) < 0.01 * tolerance)
                x = x1 + std::copysign(0.01 * tolerance, x2 - x1 > x1 - x0 ? 1.0 : -1.0);
            if (!(x > x0 && x < x2)) break;
            const double f = at(x);
            if (uncertain) return HUGE_VAL;
            if (f >= f1) {
                if (x > x1) {
                    x0 = x1;
                    f0 = f1;
                } else {
                    x2 = x1;
                    f2 = f1;
                }
                x1 = x;
                f1 = f;
            } else if (x > x1) {
                x2 = x;
                f2 = f;
            } else {
                x0 = x;
                f0 = f;
            }
        }
    }
    return best;
}

bool strictlyStable(const double* a, int n)
{
    if (n < 0 || n > MAX_DEGREE) return false;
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
    std::complex<double> z[MAX_DEGREE];
    findRoots(a, d, z, true);
    double largest = 0.0;
    for (int i = 0; i < d; ++i) largest = std::max(largest, std::abs(z[i]));
    return largest;
}
