#pragma once
#include <cmath>
#include <complex>

// Unit roundoff of a double, u = 2^-53.
inline constexpr double UNIT_ROUNDOFF = 0x1p-53;

// Double-double arithmetic: a value held as the unevaluated sum hi + lo of two doubles,
// |lo| <= ulp(hi) / 2, about 106 bits. Every operation below is one of the classical
// error-free constructions (two-sum, and the product error by fma); each result lies
// within 16 u^2 = 2^-102 of the exact result relatively (u = 2^-53), apart from underflow.

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// Bound on the relative error of one operation on double-doubles, with room to spare.
inline constexpr double DD_ROUNDOFF = 0x1p-98;

inline DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double back = s - a;
    return {s, (a - (s - back)) + (b - back)};
}

inline DoubleDouble add(DoubleDouble x, DoubleDouble y)
{
    const DoubleDouble s = twoSum(x.hi, y.hi);
    const DoubleDouble t = twoSum(x.lo, y.lo);
    DoubleDouble r = twoSum(s.hi, s.lo + t.hi);
    r = twoSum(r.hi, r.lo + t.lo);
    return r;
}

inline DoubleDouble negated(DoubleDouble x) { return {-x.hi, -x.lo}; }

inline DoubleDouble times(DoubleDouble x, double y)
{
    const double p = x.hi * y;
    const double e = std::fma(x.hi, y, -p);
    return twoSum(p, e + x.lo * y);
}

inline DoubleDouble times(DoubleDouble x, DoubleDouble y)
{
    const double p = x.hi * y.hi;
    const double e = std::fma(x.hi, y.hi, -p) + (x.hi * y.lo + x.lo * y.hi);
    return twoSum(p, e);
}

// x / y by three quotient digits, each a double quotient of the remainder so far.
inline DoubleDouble quotient(DoubleDouble x, DoubleDouble y)
{
    const double q1 = x.hi / y.hi;
    DoubleDouble r = add(x, negated(times(y, q1)));
    const double q2 = r.hi / y.hi;
    r = add(r, negated(times(y, q2)));
    const double q3 = r.hi / y.hi;
    return add(twoSum(q1, q2), DoubleDouble{q3, 0.0});
}

inline DoubleDouble scaled(DoubleDouble x, int exponent)
{
    return {std::ldexp(x.hi, exponent), std::ldexp(x.lo, exponent)};
}

struct ComplexDD {
    DoubleDouble re;
    DoubleDouble im;
};

// s * z + c for a double-double s, a complex double z and a real c.
inline ComplexDD hornerStep(const ComplexDD& s, std::complex<double> z, double c)
{
    ComplexDD r;
    r.re = add(add(times(s.re, z.real()), negated(times(s.im, z.imag()))), DoubleDouble{c, 0.0});
    r.im = add(times(s.re, z.imag()), times(s.im, z.real()));
    return r;
}

inline ComplexDD hornerStep(const ComplexDD& s, std::complex<double> z, const ComplexDD& c)
{
    ComplexDD r;
    r.re = add(add(times(s.re, z.real()), negated(times(s.im, z.imag()))), c.re);
    r.im = add(add(times(s.re, z.imag()), times(s.im, z.real())), c.im);
    return r;
}

inline std::complex<double> rounded(const ComplexDD& x) { return {x.re.hi + x.re.lo, x.im.hi + x.im.lo}; }
