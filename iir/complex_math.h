#pragma once
// Complex arithmetic on a plain two-double record, as routines on pointers and as the
// value operators built on them, and Horner evaluation of a real polynomial.
//
// Operand order of the binary routines: the FIRST argument is the right-hand operand,
// the SECOND the left-hand operand, the third receives the result:
//     cplus(a, b, out)   out = b + a
//     cminus(a, b, out)  out = b - a     (a is subtracted from b)
//     ctimes(a, b, out)  out = b * a
//     cdiv(a, b, out)    out = b / a     (a is the divisor)
// The result may be the same object as either operand or both (squaring in place,
// dividing in place): every routine reads all it needs before it stores. The routines that
// can report a fault take the caller's record of faults as a last argument (none: the
// report goes to lastMathError only).

#include "iir/math_fault.h"

struct ComplexPair {
    double real;
    double imag;
};

inline constexpr ComplexPair COMPLEX_ONE{1.0, 0.0};

// out = b + a, component by component.
void cplus(const ComplexPair* a, const ComplexPair* b, ComplexPair* out);

// out = b - a.
void cminus(const ComplexPair* a, const ComplexPair* b, ComplexPair* out);

// out = b * a = (b.re a.re - b.im a.im, b.re a.im + b.im a.re).
void ctimes(const ComplexPair* a, const ComplexPair* b, ComplexPair* out);

// out = b / a = (b conj(a)) / |a|^2, for parts whose products stay below the largest
// double. When |a|^2 < 1 and the quotient would exceed
// MATH_HUGE in either part, or a = 0, out = (MATH_HUGE, MATH_HUGE) and an overflow is
// reported as ("cdiv", MATH_OVERFLOW).
void cdiv(const ComplexPair* a, const ComplexPair* b, ComplexPair* out, MathFaults* faults = nullptr);

// b = a.
void ccopy(const ComplexPair* a, ComplexPair* b);

// |z| = sqrt(re^2 + im^2), scaled by a power of two so that no intermediate square
// overflows or underflows. A part smaller than the other by more than 2^27 is below the
// other's precision and the larger part is returned as it is. A magnitude above 2^1024
// is reported as ("cabs", MATH_OVERFLOW) and MATH_HUGE returned; one below 2^-1024
// gives 0. An infinite part gives +inf, a NaN part NaN.
double cabs(const ComplexPair* z, MathFaults* faults = nullptr);

// w = a square root of z, |z| below about 1e154 (the Heron step divides z by the root,
// and that division forms products of their parts): the one with non-negative imaginary part, and for z on the
// non-negative real axis the non-negative real root. So croot(3, 4) = (2, 1) and
// croot(0, -2) = (-1, 1): off the positive real axis it is the principal root when
// z.imag >= 0 and its negative when z.imag < 0. Which of the two roots is returned does
// not matter to the engine, which always uses both (c +- sqrt(d)).
// Computed as q = (y / (2r), r) with r = sqrt((|z| - x) / 2) (for x > 0 and |y| small
// against x the difference |z| - x is taken from its series, y^2 / (2x), to avoid
// cancellation), then one Heron step w = (q + z / q) / 2. z is read completely before w
// is written, so w may be z.
void croot(const ComplexPair* z, ComplexPair* w, MathFaults* faults = nullptr);

// Value forms of the routines, written as the formulas read: a + b, a - b, a * b and a / b
// are cplus(&b, &a, ...), cminus(&b, &a, ...), ctimes(&b, &a, ...) and cdiv(&b, &a, ...),
// croot(z) is croot(&z, ...), so they compute the same bits (the overflow report of the
// division included).
inline ComplexPair operator+(const ComplexPair& a, const ComplexPair& b)
{
    ComplexPair out;
    cplus(&b, &a, &out);
    return out;
}

inline ComplexPair operator-(const ComplexPair& a, const ComplexPair& b)
{
    ComplexPair out;
    cminus(&b, &a, &out);
    return out;
}

inline ComplexPair operator*(const ComplexPair& a, const ComplexPair& b)
{
    ComplexPair out;
    ctimes(&b, &a, &out);
    return out;
}

inline ComplexPair operator/(const ComplexPair& a, const ComplexPair& b)
{
    ComplexPair out;
    cdiv(&b, &a, &out);
    return out;
}

inline ComplexPair croot(const ComplexPair& z)
{
    ComplexPair w;
    croot(&z, &w);
    return w;
}

// a / b and the square root as the operators compute them, their reports kept in `faults`.
inline ComplexPair quotient(const ComplexPair& a, const ComplexPair& b, MathFaults* faults)
{
    ComplexPair out;
    cdiv(&b, &a, &out, faults);
    return out;
}

inline ComplexPair croot(const ComplexPair& z, MathFaults* faults)
{
    ComplexPair w;
    croot(&z, &w, faults);
    return w;
}

// A real x with a complex z, the real operand taken without an imaginary part (so no zero
// is added to or multiplied with z.imag):
//     x * z = (x z.re, x z.im),  x + z = (x + z.re, z.im),  x - z = (x - z.re, -z.im).
inline ComplexPair operator*(double x, const ComplexPair& z) { return ComplexPair{x * z.real, x * z.imag}; }

inline ComplexPair operator+(double x, const ComplexPair& z) { return ComplexPair{x + z.real, z.imag}; }

inline ComplexPair operator-(double x, const ComplexPair& z) { return ComplexPair{x - z.real, -z.imag}; }

// coef[0] x^degree + coef[1] x^(degree-1) + ... + coef[degree]: coefficients highest
// power first, degree >= 0, by Horner's scheme.
double polyeval(double x, const double* coef, int degree);
