#pragma once
#include <complex>

// Largest degree of a polynomial the exact and bounded routines of numeric/ take.
inline constexpr int MAX_POLYNOMIAL_DEGREE = 48;

// Approximations z[0 ... d-1] of the roots of c[0] z^d + c[1] z^(d-1) + ... + c[d]
// (c[0] != 0, c[d] != 0, 1 <= d <= MAX_POLYNOMIAL_DEGREE), by the simultaneous iteration
// described in polynomial_roots.cpp; with `polish`, carried on in double-double to the
// accuracy each root's own condition allows.
void findRoots(const double* c, int d, std::complex<double>* z, bool polish);
