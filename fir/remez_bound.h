#pragma once
// A proven lower bound on the weighted Chebyshev error of every linear-phase FIR filter of one
// length and type (even symmetry; odd and even lengths are different types) on a set of bands:
// the de la Vallee Poussin bound of an exchange's final extremal set.
//
// Every amplitude A(f) of length L lies in one space V of dimension r = ceil(L / 2): in
// x = cos(2 pi f), the polynomials P of degree r - 1 for odd L, cos(pi f) P(x) for even L, a
// Haar space on 0 <= f < 0.5. On r + 1 frequencies f_1 < ... < f_(r+1) of the bands, the one
// p in V whose weighted errors E(f) = (A_p(f) - D(f)) / d(f) alternate there with equal
// magnitude has |E| = |delta|, with
//     delta = sum_j lambda_j D'_j / sum_j (-1)^j lambda_j / W'_j,
// lambda_j = 1 / prod_(k != j) (x_j - x_k) the barycentric weights, D' = D and W' = 1 / d for
// odd L, D' = D / cos(pi f) and W' = cos(pi f) / d for even L. Every q in V then has
// |E_q(f_j)| >= |delta| at one of the frequencies at least (de la Vallee Poussin): no filter of
// this length and type, however its coefficients are rounded (a rounded symmetric filter is
// still one of them), holds every band within less than |delta| times its deviation. It bounds
// the best error from below, where the error the exchange reached bounds it from above; at a
// final set both are about equal.
//
// Inputs: the exchange's bands as remez.h takes them (bandCount 1 to 8, edges, desired values,
// deviations d > 0), the length L (3 to 8190), and the extremal frequencies, ascending, in
// cycles per sample (RemezResult::extremalFrequencies), each inside a band.
//
// Returns |delta| less a proven bound on the rounding of its evaluation, or 0 when no bound is
// had: not r + 1 ascending frequencies inside the bands (or one at 0.5 with L even), or a
// rounding bound as large as |delta|.
double remezLowerBound(int bandCount, int length, const double* edges, const double* desired, const double* deviations,
                       const double* frequencies, int frequencyCount);
