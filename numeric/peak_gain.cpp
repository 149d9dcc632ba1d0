#include "numeric/peak_gain.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "numeric/circle_polynomial.h"
#include "numeric/polynomial_roots.h"

namespace {

constexpr int MAX_DEGREE = MAX_POLYNOMIAL_DEGREE;

// The magnitude response of the stored coefficients.

// c[0] + c[1] x + ... + c[n] x^n at x = e^(-j w) (so z^-1 = x) with a bound on its
// rounding error: Horner's rule in doubles, or compensated (as accurate as in twice the
// precision), by the one kernel of numeric/circle_polynomial.h.
struct Evaluation {
    std::complex<double> value;
    double error;
};

Evaluation evaluateAt(const double* c, int n, const CirclePoint& x, bool compensated)
{
    Evaluation e;
    e.value = evaluateOnCircle(c, n, x, compensated, e.error);
    return e;
}

// |H| at w and a bound on its distance from the true |H| there: from doubles, and
// compensated when the doubles leave more doubt than `enough`. For a cascade |H| is the
// product of the stages' gains g_i, each known within d_i, so it lies within
// prod (g_i + d_i) - prod g_i of their product.
struct Gain {
    double value;
    double doubt;
};

Gain gainAt(const PolynomialRatio* stages, int count, double w, double enough)
{
    // The top of the grid, pi as a double, stands for half the rate itself: z = -1 exactly,
    // where a pole a few ulps inside the circle puts its whole resonance, and where
    // cos and sin of the rounded pi would look beside it.
    const CirclePoint x = circlePoint(std::min(w, std::numbers::pi));
    Gain g{HUGE_VAL, HUGE_VAL};
    for (bool compensated : {false, true}) {
        double value = 1.0;
        double upper = 1.0;
        bool known = true;
        for (int s = 0; s < count && known; ++s) {
            const Evaluation num = evaluateAt(stages[s].b, stages[s].n, x, compensated);
            const Evaluation den = evaluateAt(stages[s].a, stages[s].n, x, compensated);
            const double absDen = std::abs(den.value);
            known = absDen > den.error;
            if (!known) break;
            // |H| lies within (|B| +- eB) / (|A| -+ eA).
            const double v = std::abs(num.value) / absDen;
            const double doubt = (num.error + v * den.error) / (absDen - den.error) * (1.0 + 0x1p-40);
            value *= v;
            upper *= v + doubt;
        }
        if (known) {
            g.value = value;
            g.doubt = (upper - value) * (1.0 + 0x1p-40) + 0x1p-1060;
            if (g.doubt <= enough) return g;
        }
    }
    return g;
}

constexpr int PEAK_GRID = 512;   // uniform steps over 0 ... pi
constexpr int POLE_POINTS = 33;  // around each pole near the circle: -8 d ... 8 d in steps of d / 2
constexpr int END_POINTS = 30;   // towards 0 and towards pi: pi 2^-10 ... pi 2^-39 from each end
constexpr int PEAK_POINTS = PEAK_GRID + 1 + POLE_POINTS * MAX_DEGREE + 2 * END_POINTS;
constexpr int REFINE_STEPS = 30;  // evaluations of the search around one local maximum

// The frequencies 0 ... pi at which peakGain samples the gain of a cascade whose
// denominators' degrees add up to at most MAX_DEGREE, ascending, into w (PEAK_POINTS of
// room); returns how many.
size_t peakSamplePoints(const PolynomialRatio* stages, int stageCount, double* w)
{
    const double pi = std::numbers::pi;
    // The frequencies: a uniform grid, and around every pole closer to the unit circle than
    // a few grid steps, points every half of its distance d from the circle up to 8 d on
    // either side of its angle, where its resonance (of width about 2d) lies.
    int count = 0;
    for (int i = 0; i <= PEAK_GRID; ++i) w[count++] = pi * i / PEAK_GRID;
    // A zero at z = 1 or z = -1 beside a passband that reaches the end (a band pass whose
    // lower edge is all but 0) leaves its peak between the end and the first grid step:
    // points that halve their way towards each end find it.
    for (int k = 0; k < END_POINTS; ++k) {
        const double v = std::ldexp(pi, -10 - k);
        w[count++] = v;
        w[count++] = pi - v;
    }
    std::complex<double> poles[MAX_DEGREE];
    int poleCount = 0;
    for (int s = 0; s < stageCount; ++s) {
        const double* a = stages[s].a;
        int d = stages[s].n;
        while (d > 0 && a[d] == 0.0) --d;
        if (d > 0 && a[0] != 0.0) {
            findRoots(a, d, poles + poleCount, false);
            poleCount += d;
        }
    }
    for (int i = 0; i < poleCount; ++i) {
        const double distance = std::fabs(1.0 - std::abs(poles[i]));
        if (!(distance < 8.0 * pi / PEAK_GRID)) continue;
        const double angle = std::fabs(std::arg(poles[i]));
        // A conjugate (found to a few digits less than the pole itself where poles
        // crowd) gives no points of its own: they would lie a hair beside these.
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j)
            seen = std::fabs(std::fabs(std::arg(poles[j])) - angle) <= 1e-6 * distance &&
                   std::fabs(std::fabs(1.0 - std::abs(poles[j])) - distance) <= 1e-6 * distance;
        if (seen) continue;
        for (int k = 0; k < POLE_POINTS; ++k) {
            const double v = angle + 0.5 * (k - POLE_POINTS / 2) * distance;
            if (v >= 0.0 && v <= pi) w[count++] = v;
        }
    }
    std::sort(w, w + count);
    // A pole and its conjugate give the same points up to rounding: points closer than
    // 1e-14 of their size are one, so that no bracket below has two ends at one point.
    // Half the rate itself is always kept: it is evaluated at z = -1 exactly.
    return static_cast<size_t>(
        std::unique(w, w + count, [pi](double x, double y) { return y != pi && y - x <= 1e-14 * y; }) - w);
}

}  // namespace

double peakGain(const double* b, const double* a, int n)
{
    const PolynomialRatio filter{b, a, n};
    return cascadePeakGain(&filter, 1);
}

double cascadePeakGain(const PolynomialRatio* stages, int count)
{
    int degrees = 0;
    for (int s = 0; s < count; ++s) {
        const int n = stages[s].n;
        if (n < 0 || n > MAX_DEGREE - degrees) return HUGE_VAL;
        degrees += n;
        for (int i = 0; i <= n; ++i)
            if (!std::isfinite(stages[s].a[i]) || !std::isfinite(stages[s].b[i])) return HUGE_VAL;
    }

    double w[PEAK_POINTS];
    const size_t points = peakSamplePoints(stages, count, w);

    // Every value is wanted to 1e-9 of the peak, and must be had to 1e-6 of it; the peak
    // is at least the largest value less its doubt, which the values in doubles give first.
    Gain g[PEAK_POINTS];
    double floor = 0.0;
    for (size_t i = 0; i < points; ++i) {
        g[i] = gainAt(stages, count, w[i], HUGE_VAL);
        floor = std::max(floor, g[i].value - g[i].doubt);
    }
    for (size_t i = 0; i < points; ++i) {
        if (g[i].doubt > 1e-9 * floor) g[i] = gainAt(stages, count, w[i], 1e-9 * floor);
        floor = std::max(floor, g[i].value - g[i].doubt);
    }
    // A value counts when its doubt is below 1e-6 of the peak; one with more doubt must
    // stay below the peak by its doubt, or the peak cannot be told.
    double best = 0.0;
    for (size_t i = 0; i < points; ++i)
        if (g[i].doubt <= 1e-6 * floor) best = std::max(best, g[i].value);
    for (size_t i = 0; i < points; ++i)
        if (!(g[i].doubt <= 1e-6 * floor || g[i].value + g[i].doubt <= best)) return HUGE_VAL;

    // Each local maximum of the samples that could hold the peak (within a factor 2 of the
    // largest sample) is refined inside the bracket of its neighbours: successive parabolas
    // through the best point and the bracket's ends, with a golden-section step into the
    // larger part whenever a parabola's vertex falls outside the bracket, too close to the
    // best point, or the bracket stops shrinking. Every value found is a value of the
    // response, so refinement only raises the peak towards the true one.
    bool uncertain = false;
    const auto at = [&](double x) {
        const Gain v = gainAt(stages, count, x, 1e-9 * floor);
        if (v.doubt <= 1e-6 * floor) best = std::max(best, v.value);
        else if (!(v.value + v.doubt <= best)) uncertain = true;
        return v.value;
    };
    const double goldenPart = 0.5 * (3.0 - std::sqrt(5.0));  // 0.382
    for (size_t i = 0; i < points; ++i) {
        const bool left = i == 0 || g[i].value >= g[i - 1].value;
        const bool right = i + 1 == points || g[i].value >= g[i + 1].value;
        if (!left || !right || g[i].value < 0.5 * best) continue;
        // Bracket x0 < x1 < x2 with f1 >= f0, f2 (an end at 0 or pi is its own neighbour).
        double x0 = i == 0 ? w[0] : w[i - 1];
        double x2 = i + 1 == points ? w[i] : w[i + 1];
        double x1 = w[i];
        double f0 = i == 0 ? g[i].value : g[i - 1].value;
        double f2 = i + 1 == points ? g[i].value : g[i + 1].value;
        double f1 = g[i].value;
        const double tolerance = 1e-9 * (x2 - x0);
        double before = 0.0;  // the move before the last (Brent's rule: a parabola must
        double last = 0.0;    // move less than half of it, or the bracket might not shrink)
        for (int step = 0; step < REFINE_STEPS && x2 - x0 > tolerance; ++step) {
            double x = x1;
            bool parabolic = false;
            if (std::fabs(before) > tolerance) {
                const double a1 = (x1 - x0) * (f1 - f2);
                const double a2 = (x1 - x2) * (f1 - f0);
                if (a1 != a2) {
                    x = x1 - ((x1 - x0) * a1 - (x1 - x2) * a2) / (2.0 * (a1 - a2));
                    parabolic = x > x0 && x < x2 && std::fabs(x - x1) < 0.5 * std::fabs(before);
                }
            }
            if (parabolic) {
                before = last;
                last = x - x1;
            } else {
                before = x2 - x1 > x1 - x0 ? x2 - x1 : x0 - x1;  // towards the far end
                last = goldenPart * before;
                x = x1 + last;
            }
            if (std::fabs(x - x1) < 0.01 * tolerance)
                x = x1 + std::copysign(0.01 * tolerance, x2 - x1 > x1 - x0 ? 1.0 : -1.0);
            if (!(x > x0 && x < x2)) break;
            const double f = at(x);
            if (uncertain) return HUGE_VAL;
            if (f >= f1) {
                if (x > x1) {
                    x0 = x1;
                    f0 = f1;
                } else {
                    x2 = x1;
                    f2 = f1;
                }
                x1 = x;
                f1 = f;
            } else if (x > x1) {
                x2 = x;
                f2 = f;
            } else {
                x0 = x;
                f0 = f;
            }
        }
    }
    return best;
}
