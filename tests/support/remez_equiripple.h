#pragma once
// The alternation check of a Remez design, independent of the exchange: the design grid built
// again from the request, the amplitude of the listed coefficients summed in long double, and
// the count of sign changes of the weighted error among the points near its largest value.
// The fuzz target of the engine and its unit tests hold every REMEZ_OK design to it (unless the
// exchange stopped at its limit).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

// The dense grid of a design as remez.h and the exchange build it: from each band's lower edge
// in steps of 0.5 / (density r) (each step added to the frequency before), the last point of
// the band moved onto its upper edge; for an even length the top point is left out when it
// lies above 0.5 - step. With each point its band.
struct RemezGridPoint {
    double f;
    int band;
};

inline std::vector<RemezGridPoint> remezDesignGrid(int length, int density, const std::vector<double>& edges,
                                                   int bandCount)
{
    const int r = length / 2 + length % 2;
    const double step = 0.5 / (static_cast<double>(density) * r);
    std::vector<RemezGridPoint> grid;
    for (int b = 0; b < bandCount; ++b) {
        const double upper = edges[static_cast<size_t>(2 * b + 1)];
        double f = edges[static_cast<size_t>(2 * b)];
        do {
            grid.push_back({f, b});
            f = f + step;
        } while (!(f > upper));
        grid.back().f = upper;
    }
    if (length % 2 == 0 && !grid.empty() && grid.back().f > 0.5 - step) grid.pop_back();
    return grid;
}

// A(f) = sum_k h(k) cos(2 pi f (k - (L - 1) / 2)), in long double, from the symmetric half:
// for odd L, h(c) + 2 sum_{m=1}^{r-1} h(c - m) cos(m t), t = 2 pi f, c = r - 1; for even L,
// 2 sum_{m=1}^{r} h(r - m) cos((2m - 1) t / 2). The cosines of the multiples come from the
// recurrence cos((j + 1) u) = 2 cos(u) cos(j u) - cos((j - 1) u).
inline long double remezAmplitude(const double* h, int length, double f)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const int r = length / 2 + length % 2;
    if (length % 2 == 1) {
        const long double x = cosl(2.0L * pi * f);
        long double previous = 1.0L;
        long double current = x;
        long double sum = h[r - 1];
        for (int m = 1; m <= r - 1; ++m) {
            sum += 2.0L * h[r - 1 - m] * current;
            const long double next = 2.0L * x * current - previous;
            previous = current;
            current = next;
        }
        return sum;
    }
    const long double half = cosl(pi * f);  // cos(t / 2), and cos(-t / 2) before it
    const long double x = cosl(2.0L * pi * f);
    long double previous = half;
    long double current = half;
    long double sum = 0.0L;
    for (int m = 1; m <= r; ++m) {
        sum += 2.0L * h[r - m] * current;
        const long double next = 2.0L * x * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

// Whether a design that ended on a final extremal set is equiripple: its weighted error
// E(l) = (A(f(l)) - desired) * weight on the design grid (weights as the exchange forms them)
// alternates in sign at r + 1 grid points where |E| is at least `level` times the largest |E| on
// the grid (0 < level <= 1; one half for the fuzz target, whose inputs reach every corner).
// Then the least weighted error any filter of this length reaches on the grid is at least
// `level` times this one's (de la Vallee Poussin), so at one half no design passes that is more
// than twice off the best; an exchange that settled on a set whose interpolant was no
// polynomial left one error far above the rest (errors from 13 to 80 times the best in the
// cases kept, near max(weight) in size). Below 1e-7 max(weight) max(sum |h|, max |desired|) the exchange works at its own
// rounding (abscissas cos(2 pi f) to 1e-16, interpolation on crowded ones; designs whose
// ripple is down there alternate at nowhere near r + 1 points), and such errors pass, as do
// errors below max(weight) DBL_MIN (a response off by less than the normal doubles resolve)
// and a grid whose weights are not finite.
inline bool remezEquiripple(const double* h, int length, int density, const std::vector<double>& edges,
                            const std::vector<double>& desired, const std::vector<double>& deviations, int bandCount,
                            long double level = 0.5L)
{
    double smallest = 1.0e10;
    for (int b = 0; b < bandCount; ++b) smallest = std::min(smallest, 1.0 / deviations[static_cast<size_t>(b)]);
    std::vector<double> weight(static_cast<size_t>(bandCount));
    double largestWeight = 0.0;
    for (int b = 0; b < bandCount; ++b) {
        weight[static_cast<size_t>(b)] = 1.0 / deviations[static_cast<size_t>(b)] / smallest;
        if (!std::isfinite(weight[static_cast<size_t>(b)])) return true;
        largestWeight = std::max(largestWeight, weight[static_cast<size_t>(b)]);
    }
    const std::vector<RemezGridPoint> grid = remezDesignGrid(length, density, edges, bandCount);
    std::vector<long double> error(grid.size());
    long double largest = 0.0L;
    for (size_t l = 0; l < grid.size(); ++l) {
        const RemezGridPoint& p = grid[l];
        error[l] = (remezAmplitude(h, length, p.f) - desired[static_cast<size_t>(p.band)]) *
                   weight[static_cast<size_t>(p.band)];
        largest = std::max(largest, fabsl(error[l]));
    }
    double sum = 0.0;
    for (int k = 0; k < length; ++k) sum += std::fabs(h[k]);
    for (int b = 0; b < bandCount; ++b) sum = std::max(sum, std::fabs(desired[static_cast<size_t>(b)]));
    if (largest <= largestWeight * (1.0e-7L * sum + DBL_MIN)) return true;
    int alternations = 0;
    int sign = 0;
    for (const long double e : error) {
        if (!(fabsl(e) >= level * largest)) continue;
        const int s = e > 0.0L ? 1 : -1;
        if (s != sign) ++alternations;
        sign = s;
    }
    return alternations >= length / 2 + length % 2 + 1;
}
