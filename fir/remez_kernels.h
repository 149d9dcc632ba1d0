#pragma once
// The two inner loops of the Remez exchange, in a scalar form and in a block form that
// evaluates REMEZ_BLOCK independent points at once. Each point of a block keeps exactly the
// operations and the order of summation of the scalar form, so both forms give the same bits;
// the block form only lets the compiler put the points side by side in vector registers.
//
// Arrays x, lambda, y are indexed from 1 to n (slot 0 unused), as in the rest of the engine.

inline constexpr int REMEZ_BLOCK = 8;

// Barycentric Lagrange interpolation through the points (x(j), y(j)), j = 1..n:
//   A(xf) = (sum mu(j) * y(j)) / (sum mu(j)),  mu(j) = lambda(j) / (xf - x(j)),
// with xf = cos(2 pi f) the abscissa of the frequency f (0 <= f <= 0.5). At xf equal to some
// x(j) the quotient is not finite (NaN), which the search treats as "no improvement".
double interpolatedResponse(double xf, const double* x, const double* lambda, const double* y, int n);

// The same at the REMEZ_BLOCK abscissas xf[0 .. REMEZ_BLOCK-1]; result in response[0 ..].
void interpolatedResponseBlock(const double* xf, const double* x, const double* lambda, const double* y, int n,
                               double* response);

// The same at the four abscissas xf[0 .. 3].
void interpolatedResponseQuad(const double* xf, const double* x, const double* lambda, const double* y, int n,
                              double* response);

// Barycentric weight lambda(k) = 1 / P, P = product over j != k of 2 (x(k) - x(j)),
// 1 <= k <= n, formed in m interleaved passes (pass i takes j = i, i + m, i + 2m, ... <= n,
// for i = 1..m) to keep the partial products away from overflow and underflow. A product
// smaller than 1.0E-5 in magnitude (nearly coincident abscissas) is replaced by +1.0E-5.
// Counts such replacements in *floorCount.
double lagrangeCoefficient(const double* x, int k, int n, int m, int* floorCount);

// The same for k = k0 .. k0 + REMEZ_BLOCK - 1 (all <= n); results into lambda[k0 ..].
void lagrangeCoefficientBlock(const double* x, int k0, int n, int m, double* lambda, int* floorCount);
