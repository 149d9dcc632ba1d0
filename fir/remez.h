#pragma once
// Equiripple linear-phase FIR design (even symmetry) by the Parks-McClellan form of the
// Remez exchange on a dense frequency grid.
//
// Inputs, in this order:
//   bandCount   number of bands, 1 to 8
//   length      number of coefficients L, 3 to 8190; the fixed variant has storage for up to 49
//   edges       2 * bandCount doubles: low and high edge of each band in turn, normalized
//               frequency (cycles per sample) within 0 ... 0.5, ascending: low <= high within a
//               band (equal edges make a band of one frequency), and each band's low edge above
//               the high edge of the band before (bands may not touch or overlap)
//   desired     bandCount doubles: desired amplitude of each band (linear, finite)
//   deviations  bandCount doubles: allowed deviation of each band (linear, finite, > 0); each
//               band is weighted by (largest deviation) / (own deviation)
//   coefficients  L doubles owned by the caller; written only on REMEZ_OK
//   gridDensity grid points per cosine function: 16, 32 or 64
// Both variants run the same algorithm and write the same coefficients; they differ only
// in where their working storage lives.
//
// Results: REMEZ_OK, coefficients written (also when the exchange stops at its limit of 25
// iterations); REMEZ_NO_CONVERGENCE when the inputs are outside the ranges above (a band count
// of 0 or 9, 2 coefficients, an edge above 0.5, touching bands, a density of 20, a value that is
// not finite, a missing array), when the deviation of an iteration falls below that of the one
// before, or when the result would not be finite (degenerate grids such as a single frequency)
// or would hold a coefficient above 10 (largest |desired| + largest deviation) in magnitude
// (an approximation that ran away outside narrow bands, or one that rounding ruled);
// REMEZ_NO_MEMORY when working storage cannot be had: the large variant's allocation failed, or
// the fixed variant was asked for 50 to 8190 coefficients. On any result but REMEZ_OK the
// coefficients are untouched.
// An exchange that ends on an extremal set without an equal ripple delta is REMEZ_NO_CONVERGENCE
// too: the best approximation on the final set must alternate there within 1e-6 delta of
// +-delta and stay within 1.0001 delta on the grid (bands that nearly touch, with weights far
// apart, can end the exchange on such a set, with coefficients whose weighted error is many
// times the least possible).
//
// Every loop of a design ends: the exchange stops after 25 iterations, each search and walk
// runs between grid indices that bound it, and the grid is built within its storage.

#include <vector>

inline constexpr int REMEZ_OK = 0;
inline constexpr int REMEZ_NO_MEMORY = -1;
inline constexpr int REMEZ_NO_CONVERGENCE = -2;

// What a design returns: its result code and the facts of the run. The design driver reads
// whether the exchange stopped at its limit; tests and benchmarks the rest.
struct RemezResult {
    int code = REMEZ_OK;           // REMEZ_OK, REMEZ_NO_MEMORY or REMEZ_NO_CONVERGENCE
    int iterations = 0;            // exchange iterations begun (at most 25)
    bool stoppedAtLimit = false;   // the set still changed in the 25th iteration: REMEZ_OK with
                                   // the deviations of that iteration, not an equiripple result
    int gridPoints = 0;            // G, dense-grid points after the even-length adjustment
    int extremalPoints = 0;        // n = r + 1
    int floorCount = 0;            // Lagrange products raised to the floor 1.0E-5, over all iterations
    int threads = 0;               // threads that computed the design, the caller's included
    long long workspaceBytes = 0;  // working storage of the design (both variants)
    // On REMEZ_OK: the frequencies of the final extremal set, ascending, in cycles per sample
    // (n of them, each a grid point inside a band). Fit reads them for its lower bound on the
    // weighted error of every filter of this length (fir/remez_bound.h).
    std::vector<double> extremalFrequencies;
};

// Working storage of the process, allocated once; for lengths up to 49. Runs on the calling
// thread; designs of this variant on several threads take turns with the one storage.
RemezResult remezDesignFixed(int bandCount, int length, const double* edges, const double* desired,
                             const double* deviations, double* coefficients, int gridDensity);

// Working storage obtained per call and released before it returns; every length in range.
// `threads` is how many threads the design may use: 0 means the process's thread budget
// (numeric/thread_budget.h), 1 the calling thread only; counts above 64 are taken as 64. Designs too short to profit run on the
// calling thread whatever the count. The coefficients do not depend on it. Any number of
// designs may run at once on different threads.
RemezResult remezDesignLarge(int bandCount, int length, const double* edges, const double* desired,
                             const double* deviations, double* coefficients, int gridDensity, int threads = 0);

// Test hook: the next attempt of remezDesignLarge to obtain its working storage fails as if
// the system had none left, so that the REMEZ_NO_MEMORY path can be exercised. One attempt
// only; later designs allocate normally.
void remezFailNextAllocation();
