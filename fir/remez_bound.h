#pragma once
// A proven lower bound on the weighted Chebyshev error of every linear-phase FIR filter of one
// length and type (even symmetry; odd and even lengths are different types) on a set of bands:
// the de la Vallee Poussin bound from the extremal set of an exchange.
//
// Every amplitude A(f) of length L lies in one space V of dimension r = ceil(L / 2): the cosine
// sums sum a(k) cos(2 pi k f) for odd L, cos(pi f) times such a sum of r terms for even L, a Haar
// space on 0 <= f < 0.5. If some p in V has weighted errors E(f) = (A_p(f) - D(f)) / d(f) that
// alternate in sign on r + 1 frequencies f_1 < ... < f_(r+1) of the bands, then every q in V has
// |E_q(f_j)| >= min_j |E_p(f_j)| at one of them at least. So no filter of this length and type,
// however its coefficients are rounded (a rounded symmetric filter is still one of them), holds
// every band within less than that bound times the band's deviation. The bound is not the error
// the exchange reached, which bounds the best error from above.
//
// Inputs: the exchange's bands as remez.h takes them (bandCount 1 to 8, edges, desired values,
// deviations d > 0), the length L (3 to 8190), taps h(0 .. L-1) of which the first ceil(L / 2)
// are read (the filter p is the symmetric one they define), and the extremal frequencies,
// ascending, in cycles per sample (RemezResult::extremalFrequencies).
//
// Returns the bound: min_j |E_p(f_j)| less a proven bound on the rounding of its evaluation,
// and 0 when the errors do not alternate strictly (a sign that rounding could change), when
// there are not r + 1 frequencies, or when one lies outside every band or at 0.5 with L even.
double remezLowerBound(int bandCount, int length, const double* edges, const double* desired, const double* deviations,
                       const double* taps, const double* frequencies, int frequencyCount);
