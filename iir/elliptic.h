#pragma once
// Elliptic integrals and functions for the elliptic (Cauer) prototype. The parameter
// convention is m = k^2, k the modulus; 0 <= m <= 1. Faults are reported through
// mathfault (iir/math_fault.h), into the caller's record of faults where one is given,
// and the routine returns the fallback stated here.

#include "iir/math_fault.h"

// K(m) = integral from 0 to pi/2 of (1 - m sin^2 t)^(-1/2) dt, the complete elliptic
// integral of the first kind, taken as a function of the COMPLEMENTARY parameter
// m1 = 1 - m, 0 <= m1 <= 1. K = P(m1) - ln(m1) Q(m1) with two polynomials of degree 10
// (error below 2e-16); for m1 <= MATH_EPSILON the asymptote ln 4 - ln(m1) / 2.
// ellpk(1) = pi/2; ellpk(0) is the singularity: ("ellpk", MATH_SINGULARITY) and
// MATH_HUGE. m1 outside [0, 1] (or NaN): ("ellpk", MATH_DOMAIN) and 0.
double ellpk(double m1, MathFaults* faults = nullptr);

// F(phi | m) = integral from 0 to phi of (1 - m sin^2 t)^(-1/2) dt, the incomplete
// elliptic integral of the first kind, any finite amplitude phi, 0 <= m <= 1.
// Reduced to |phi| <= pi/2 by F(phi + j pi) = F(phi) + 2 j K(m), then computed by the
// descending Landen transformation (the arithmetic-geometric mean), whose steps end when
// g = (a - b) / 2 is at most MATH_EPSILON relative to a or no longer shrinks (the mean
// has converged in doubles); near phi = pi/2 by
// F(phi) = K - F(atan(1 / (sqrt(1 - m) tan phi))). F(phi | 0) = phi and
// F(phi | 1) = ln tan(pi/4 + phi/2), which is infinite at |phi| >= pi/2:
// ("ellik", MATH_SINGULARITY) and MATH_HUGE. m outside [0, 1] (or NaN):
// ("ellik", MATH_DOMAIN) and 0. More than 40 Landen steps, which no m needs:
// ("ellik", MATH_OVERFLOW) and the value the steps reached.
double ellik(double phi, double m, MathFaults* faults = nullptr);

// The Jacobi elliptic functions sn(u | m), cn(u | m), dn(u | m) and the amplitude
// ph = am(u | m) (so sn = sin ph, cn = cos ph), any finite u, 0 <= m <= 1.
// For m < 1e-9 and m >= 1 - 1e-10 first-order expansions about m = 0 and m = 1; else
// the arithmetic-geometric mean of 1 and sqrt(1 - m) with at most eight halvings, which
// end when g is at most MATH_EPSILON relative to a or no longer shrinks, then the
// backward recurrence of the amplitude. Returns 0; m outside [0, 1] (or NaN):
// ("ellpj", MATH_DOMAIN), all four outputs 0 and -1. If eight halvings do not reach
// MATH_EPSILON ("ellpj", MATH_OVERFLOW) is reported and the terms reached are used.
int ellpj(double u, double m, double* sn, double* cn, double* dn, double* ph, MathFaults* faults = nullptr);

// The modulus k that belongs to the nome q = exp(-pi K'(k) / K(k)), 0 <= q < 1, from
// the theta series k = 4 sqrt(q) (b / a)^2 with a = 1 + 2 (q + q^4 + q^9 + ...) and
// b = 1 + q^2 + q^6 + q^12 + ... (the squared ratio theta2 / theta3).
// q outside [0, 1) (or NaN), where the series does not converge:
// ("nomemodulus", MATH_DOMAIN) and 0. At most 2000 terms of each series, which every
// q <= 1 - 1e-5 stays within; for q closer to 1 ("nomemodulus", MATH_OVERFLOW) and the
// value of the terms summed.
double nomemodulus(double q, MathFaults* faults = nullptr);
