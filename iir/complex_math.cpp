#include "iir/complex_math.h"

#include "iir/math_fault.h"

#include <cmath>

void cplus(const ComplexPair* a, const ComplexPair* b, ComplexPair* out)
{
    out->real = b->real + a->real;
    out->imag = b->imag + a->imag;
}

void cminus(const ComplexPair* a, const ComplexPair* b, ComplexPair* out)
{
    out->real = b->real - a->real;
    out->imag = b->imag - a->imag;
}

void ctimes(const ComplexPair* a, const ComplexPair* b, ComplexPair* out)
{
    // The real part waits in a temporary: out may be a or b, and the imaginary part
    // still needs both real parts.
    const double re = b->real * a->real - b->imag * a->imag;
    out->imag = b->real * a->imag + b->imag * a->real;
    out->real = re;
}

void cdiv(const ComplexPair* a, const ComplexPair* b, ComplexPair* out, MathFaults* faults)
{
    const double y = a->real * a->real + a->imag * a->imag;
    const double p = b->real * a->real + b->imag * a->imag;
    const double q = b->imag * a->real - b->real * a->imag;
    if (y < 1.0) {
        const double w = MATH_HUGE * y;
        if (std::fabs(p) > w || std::fabs(q) > w || y == 0.0) {
            out->real = MATH_HUGE;
            out->imag = MATH_HUGE;
            mathfault("cdiv", MATH_OVERFLOW, faults);
            return;
        }
    }
    out->real = p / y;
    out->imag = q / y;
}

void ccopy(const ComplexPair* a, ComplexPair* b)
{
    b->real = a->real;
    b->imag = a->imag;
}

double cabs(const ComplexPair* z, MathFaults* faults)
{
    double re = std::fabs(z->real);
    double im = std::fabs(z->imag);
    if (std::isnan(re) || std::isnan(im)) return std::nan("");
    if (std::isinf(re) || std::isinf(im)) return HUGE_VAL;
    if (re == 0.0) return im;
    if (im == 0.0) return re;

    int ex = 0;
    int ey = 0;
    std::frexp(re, &ex);
    std::frexp(im, &ey);
    int e = ex - ey;
    if (e > 27) return re;
    if (e < -27) return im;

    // Scale both parts by 2^-e, e the mean exponent rounded down, so that both squares
    // are near 1.
    e = (ex + ey) >> 1;
    const double x = std::ldexp(re, -e);
    const double y = std::ldexp(im, -e);
    const double b = std::sqrt(x * x + y * y);
    int eb = 0;
    std::frexp(b, &eb);
    if (e + eb > 1024) {
        mathfault("cabs", MATH_OVERFLOW, faults);
        return MATH_HUGE;
    }
    // Below 2^-1022 ldexp rounds to the subnormal magnitude (or to 0 below 2^-1074).
    return std::ldexp(b, e);
}

void croot(const ComplexPair* z, ComplexPair* w, MathFaults* faults)
{
    const double x = z->real;
    const double y = z->imag;
    if (y == 0.0) {
        if (x < 0.0) {
            w->real = 0.0;
            w->imag = std::sqrt(-x);
        } else {
            w->real = std::sqrt(x);
            w->imag = 0.0;
        }
        return;
    }
    if (x == 0.0) {
        const double r = std::sqrt(0.5 * std::fabs(y));
        w->real = y > 0.0 ? r : -r;
        w->imag = r;
        return;
    }

    double t;
    if (std::fabs(y) < 0.0002 * std::fabs(x) && x > 0.0)
        t = 0.25 * y * (y / x);  // (|z| - x) / 2 from |z| - x = y^2 / (2x) - ...
    else t = 0.5 * (cabs(z, faults) - x);
    double r = std::sqrt(t);
    ComplexPair q;
    if (r == 0.0) {
        // y^2 / x underflowed (x > 0, y tiny): the root is sqrt(x) to full precision,
        // and r = |y| / (2 sqrt(x)) directly, so that y / (2r) below does not divide by 0.
        const double sx = std::sqrt(x);
        r = std::fabs(y) / (2.0 * sx);
        q.real = std::copysign(sx, y);
        q.imag = r;
    } else {
        q.real = y / (2.0 * r);
        q.imag = r;
    }

    // One Heron step, w = (q + z / q) / 2, removes the rounding of the first estimate.
    const ComplexPair zCopy = *z;
    ComplexPair s;
    cdiv(&q, &zCopy, &s, faults);
    cplus(&q, &s, w);
    w->real *= 0.5;
    w->imag *= 0.5;
}

double polyeval(double x, const double* coef, int degree)
{
    double value = coef[0];
    for (int i = 1; i <= degree; ++i) value = value * x + coef[i];
    return value;
}
