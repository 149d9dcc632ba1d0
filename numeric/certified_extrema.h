#pragma once
// Proven extrema of |H| over a frequency interval, for a filter as stored: a proven upper
// bound of max |H| and a proven lower bound of min |H|, each with a witness, a frequency
// where |H| was evaluated and that value with its rounding bound, so that the distance
// from the witness to the bound is all the measurement may have missed.
//
// The interval is covered by cells. On a cell of half-width r about w0 the response is a
// polynomial P(t) in t = w - w0 of degree K with a proven bound e on |H(w0 + t)| - |P(t)|
// (the Taylor remainder from the coefficients, and every rounding); |P| is then bounded
// on the cell and its halves from P's own coefficients re-centred on each half, and a
// half is split again only where its bound is not yet within the tolerance of the best
// witness. FIR filters take P from transforms of the taps weighted by (n - c)^m on a grid
// of 8 points per tap; IIR filters and cascades from the compensated sums of
// numeric/circle_polynomial.h at the cell's centre, the quotient B / A as a series with a
// bound of its remainder that needs |A| bounded away from zero on the cell (the cell is
// split until it is: the distance of the poles from the circle sets the cell sizes).

#include <vector>

#include "numeric/peak_gain.h"

// The gap between a bound and its witness: the refinement works it down to max(relative *
// witness, absolute) where the rounding lets it, and reports limitReached where it stays
// above max(promisedRelative * witness, promisedAbsolute). 1e-4 relative is 8.7e-4 dB,
// within the 0.001 dB (1.152e-4) a reported level may lie above the truth.
struct ExtremaTolerance {
    double relative = 1.0E-9;
    double absolute = 1.0E-12;
    double promisedRelative = 1.0E-4;
    double promisedAbsolute = 9.0E-10;
};

struct ExtremumBound {
    double bound = 0.0;             // max side: >= max |H|; min side: <= min |H|
    double witnessFrequency = 0.0;  // cycles per sample, within the interval
    double witnessValue = 0.0;      // |H| there as evaluated ...
    double witnessError = 0.0;      // ... the true |H| there within witnessValue +- witnessError
    bool limitReached = false;      // bound and witness are further apart than the tolerance
};

struct BandExtrema {
    ExtremumBound max;
    ExtremumBound min;
};

enum ExtremaSides : int { EXTREMA_MAX = 1, EXTREMA_MIN = 2, EXTREMA_BOTH = 3 };

// The degree of the FIR cells' polynomials, and the finest FIR grid (8 points per tap).
inline constexpr int FIR_TAYLOR_DEGREE = 7;
inline constexpr int FIR_EXTREMA_GRID = 65536;

// What the FIR extrema read: the Taylor coefficients of |H| at every grid point, prepared
// once per filter by prepareFirExtrema. Allocated once by allocateFirExtremaScratch, about
// 4.5 MB; nothing is allocated per call.
struct FirExtremaScratch {
    std::vector<double> taylorRe, taylorIm;            // (degree + 1) per grid point 0 .. G/2
    std::vector<double> inRe, inIm, outRe, outIm;      // one transform, 8192 each
    std::vector<double> rotationRe, rotationIm;        // the grid offset's phasors, 8192 each
    int grid = 0;                                      // G, 0 before a filter is prepared
    double coefficientError[FIR_TAYLOR_DEGREE + 1]{};  // bound on every stored coefficient's error
    double tail = 0.0;                                 // sum |h_n| |n - c|^(degree + 1)
};

void allocateFirExtremaScratch(FirExtremaScratch& scratch);

// Transforms the taps h[0 .. count-1] (1 <= count <= 8192) into the scratch: G = 8 count
// rounded up to a power of two, 1024 to 65536 points per turn, transformed 8192 points at a
// time for each of the G / 8192 grid offsets and each power m = 0 .. 7 of the weight n - c,
// c = (count - 1) / 2. Each transform's rounding is bounded from its input's 2-norm
// (radix-2 stages with tabulated twiddles: sqrt(n) log2(n) eta ||x||_2 with eta = 4u +
// gamma_4 (sqrt 2 + 4u)), the phasors' rounding from sum |x|. Returns false (and leaves
// the scratch unprepared) for a count beyond that, a missing scratch or taps not finite.
bool prepareFirExtrema(const double* h, int count, FirExtremaScratch& scratch);

// The extrema over [f1, f2], 0 <= f1 <= f2 <= 0.5 cycles per sample, of the FIR filter
// h[0 .. count-1] the scratch was prepared for; `sides` chooses which are wanted (the
// other is left zero). The cells whose bound stays beyond the gap aimed at on the grid's
// coefficients (at most 32, the furthest) are modelled again from the compensated sums
// of the taps at their centres.
BandExtrema firBandExtrema(const FirExtremaScratch& scratch, const double* h, int count, double f1, double f2,
                           int sides, ExtremaTolerance tolerance);

// The extrema over [f1, f2] of the cascade of `count` stages (one for a direct form, at
// most 25), each (b[0] + ... + b[n] z^-n) / (a[0] + ... + a[n] z^-n), n from 0 to 24, at
// most 80 coefficients per polynomial kind in all (unbounded otherwise). Where |A| cannot be
// bounded away from zero (a pole on or within rounding of the circle) after the last
// split, the maximum's bound is HUGE_VAL and the minimum's 0, with limitReached.
BandExtrema rationalBandExtrema(const PolynomialRatio* stages, int count, double f1, double f2, int sides,
                                ExtremaTolerance tolerance);

// |H(f)| of the cascade at one frequency (cycles per sample, 0 to 0.5), compensated, with
// a bound on its error; HUGE_VAL (error HUGE_VAL) where a denominator cannot be told from
// zero.
double rationalMagnitude(const PolynomialRatio* stages, int count, double f, double& error);
