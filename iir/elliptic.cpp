#include "iir/elliptic.h"

#include "iir/complex_math.h"
#include "iir/math_fault.h"

#include <cmath>

namespace {

// K(m) = P(m1) - ln(m1) Q(m1), m1 = 1 - m; highest power first.
// clang-format off
constexpr double ellpkP[11] = {
    0.00013798286460627325, 0.002280257240058756, 0.007974040132204152, 0.00985821379021226,
    0.006874896874499499,   0.006189010336376876, 0.008790782739527438, 0.014938044891680526,
    0.0308851465246712,     0.09657359028116902,  1.3862943611198906,
};
constexpr double ellpkQ[11] = {
    2.940789550485985e-05, 0.0009141847238659173, 0.005940583037531678, 0.01548505166497624,
    0.023908960271592488,  0.030120471522760404,  0.037377431417382326, 0.04882803475709983,
    0.07031249969639575,   0.12499999999987083,   0.5,
};
// clang-format on
constexpr double LN_4 = 1.3862943611198906;

// Bound of the Landen steps of ellik. The mean of 1 and b = sqrt(1 - m) converges
// quadratically once a and b are within a factor 2 of each other, and the ratio a / b
// falls to about its square root at each step before that: the smallest b, 1.05e-8 for
// m one ulp below 1, needs 9 steps.
constexpr int LANDEN_STEPS = 40;

// Bound of the terms of the theta series of nomemodulus.
constexpr int NOME_TERMS = 2000;

}  // namespace

double ellpk(double m1, MathFaults* faults)
{
    if (!(m1 >= 0.0 && m1 <= 1.0)) {
        mathfault("ellpk", MATH_DOMAIN, faults);
        return 0.0;
    }
    if (m1 > MATH_EPSILON) return polyeval(m1, ellpkP, 10) - std::log(m1) * polyeval(m1, ellpkQ, 10);
    if (m1 == 0.0) {
        mathfault("ellpk", MATH_SINGULARITY, faults);
        return MATH_HUGE;
    }
    return LN_4 - 0.5 * std::log(m1);
}

double ellik(double phi, double m, MathFaults* faults)
{
    if (!(m >= 0.0 && m <= 1.0)) {
        mathfault("ellik", MATH_DOMAIN, faults);
        return 0.0;
    }
    if (m == 0.0) return phi;
    double a = 1.0 - m;
    if (a == 0.0) {
        if (std::fabs(phi) >= MATH_PI_OVER_2) {
            mathfault("ellik", MATH_SINGULARITY, faults);
            return MATH_HUGE;
        }
        return std::log(std::tan((MATH_PI_OVER_2 + phi) / 2.0));
    }

    // Reduce to |phi| <= pi/2 by whole multiples of pi (an even count of pi/2), each of
    // which adds 2K. Held as a double: the count of a large amplitude need not fit an int.
    double npio2 = std::floor(phi / MATH_PI_OVER_2);
    if (std::fmod(npio2, 2.0) != 0.0) npio2 += 1.0;
    double bigK = 0.0;
    if (npio2 != 0.0) {
        bigK = ellpk(a, faults);
        phi = phi - npio2 * MATH_PI_OVER_2;
    }
    bool negative = false;
    if (phi < 0.0) {
        phi = -phi;
        negative = true;
    }

    double b = std::sqrt(a);
    double t = std::tan(phi);
    double result;
    bool done = false;
    if (std::fabs(t) > 10.0) {
        // Near pi/2: F(phi) = K - F(psi) with tan psi = 1 / (sqrt(1 - m) tan phi).
        double e = 1.0 / (b * t);
        if (std::fabs(e) < 10.0) {
            e = std::atan(e);
            if (npio2 == 0.0) bigK = ellpk(a, faults);
            result = bigK - ellik(e, m, faults);
            done = true;
        }
    }
    if (!done) {
        // Descending Landen transformation: a, b run to their arithmetic-geometric mean
        // while the amplitude doubles (d counts the doublings; mod keeps the branch of
        // the accumulated angle, a whole number held as a double since it doubles too).
        // In exact arithmetic g = (a - b) / 2 falls below half its previous value at
        // every step; in doubles it ends one or two ulps from 0 and can stay there with
        // |g / a| just above MATH_EPSILON (a, b one ulp apart just above a power of 2).
        // Then the mean has converged as far as doubles can carry it and the loop ends
        // too. Bounded by LANDEN_STEPS, which quadratic convergence never comes near.
        a = 1.0;
        double g = std::sqrt(m);
        double previousG = HUGE_VAL;
        double d = 1.0;
        double mod = 0.0;
        int steps = 0;
        while (std::fabs(g / a) > MATH_EPSILON && std::fabs(g) < previousG) {
            if (steps == LANDEN_STEPS) {
                mathfault("ellik", MATH_OVERFLOW, faults);
                break;
            }
            ++steps;
            previousG = std::fabs(g);
            double temp = b / a;
            phi = phi + std::atan(t * temp) + mod * MATH_PI;
            mod = std::trunc((phi + MATH_PI_OVER_2) / MATH_PI);
            t = t * (1.0 + temp) / (1.0 - temp * t * t);
            g = (a - b) / 2.0;
            temp = std::sqrt(a * b);
            a = (a + b) / 2.0;
            b = temp;
            d = d + d;
        }
        result = (std::atan(t) + mod * MATH_PI) / (d * a);
    }
    if (negative) result = -result;
    return result + npio2 * bigK;
}

int ellpj(double u, double m, double* sn, double* cn, double* dn, double* ph, MathFaults* faults)
{
    if (!(m >= 0.0 && m <= 1.0)) {
        mathfault("ellpj", MATH_DOMAIN, faults);
        *sn = 0.0;
        *cn = 0.0;
        *dn = 0.0;
        *ph = 0.0;
        return -1;
    }
    if (m < 1.0e-9) {
        // First order in m about the circular functions.
        const double t = std::sin(u);
        const double b = std::cos(u);
        const double ai = 0.25 * m * (u - t * b);
        *sn = t - ai * b;
        *cn = b + ai * t;
        *ph = u - ai;
        *dn = 1.0 - 0.5 * m * t * t;
        return 0;
    }
    if (m >= 0.9999999999) {
        // First order in 1 - m about the hyperbolic functions.
        double ai = 0.25 * (1.0 - m);
        const double b = std::cosh(u);
        const double t = std::tanh(u);
        const double phi = 1.0 / b;
        const double twon = b * std::sinh(u);
        *sn = t + ai * (twon - u) / (b * b);
        *ph = 2.0 * std::atan(std::exp(u)) - MATH_PI_OVER_2 + ai * (twon - u) / b;
        ai = ai * t * phi;
        *cn = phi - ai * (twon - u);
        *dn = phi + ai * (twon + u);
        return 0;
    }

    // Arithmetic-geometric mean of 1 and sqrt(1 - m); g[i] = (a[i-1] - b[i-1]) / 2.
    // As in ellik, g ends one or two ulps from 0 and may stay there just above
    // MATH_EPSILON relative to a: a halving that no longer shrinks g means the mean has
    // converged in doubles, and the halvings end there.
    double a[9];
    double g[9];
    a[0] = 1.0;
    double b = std::sqrt(1.0 - m);
    g[0] = std::sqrt(m);
    double twon = 1.0;
    int i = 0;
    while (std::fabs(g[i] / a[i]) > MATH_EPSILON && (i == 0 || std::fabs(g[i]) < std::fabs(g[i - 1]))) {
        if (i > 7) {
            mathfault("ellpj", MATH_OVERFLOW, faults);
            break;
        }
        const double ai = a[i];
        ++i;
        g[i] = (ai - b) / 2.0;
        const double t = std::sqrt(ai * b);
        a[i] = (ai + b) / 2.0;
        b = t;
        twon = twon + twon;
    }

    // Backward recurrence of the amplitude: phi[i-1] = (phi[i] + asin(g[i] / a[i] sin phi[i])) / 2.
    double phi = twon * a[i] * u;
    double previous = phi;
    while (i > 0) {
        const double t = g[i] * std::sin(phi) / a[i];
        previous = phi;
        phi = (std::asin(t) + phi) / 2.0;
        --i;
    }
    *sn = std::sin(phi);
    *cn = std::cos(phi);
    *dn = *cn / std::cos(phi - previous);
    *ph = phi;
    return 0;
}

double nomemodulus(double q, MathFaults* faults)
{
    if (!(q >= 0.0 && q < 1.0)) {
        mathfault("nomemodulus", MATH_DOMAIN, faults);
        return 0.0;
    }
    double a = 1.0;
    double b = 1.0;
    double r = 1.0;
    double p = q;
    double t1;
    double t2;
    int terms = 0;
    do {
        // r runs through q, q^4, q^9, ... (into a) and q^2, q^6, q^12, ... (into b).
        // The j-th term is q^(j^2), so the series needs about sqrt(37 / -ln q) terms:
        // within NOME_TERMS for every q up to 1 - 1e-5 (a design, with K at most about 20
        // and K' about pi/2, reaches q = 0.78 at most). Past the bound the sum reached is
        // kept and the shortfall reported.
        if (terms == NOME_TERMS) {
            mathfault("nomemodulus", MATH_OVERFLOW, faults);
            break;
        }
        ++terms;
        r = r * p;
        a = a + 2.0 * r;
        t1 = std::fabs(r / a);
        r = r * p;
        b = b + r;
        p = p * q;
        t2 = std::fabs(r / b);
    } while ((t1 > t2 ? t1 : t2) > MATH_EPSILON);
    const double ratio = b / a;
    return 4.0 * std::sqrt(q) * ratio * ratio;
}
