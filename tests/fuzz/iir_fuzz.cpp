// The IIR engine on any inputs: kinds, shapes and orders in and out of range, ripples,
// sampling rates and edges with NaN, infinities, zeros, denormals, the band ends and their
// neighbours, in any order. Oracle: every call ends within a bound of processor time; a
// result code of iir_design.h; nothing written outside the 25 cells of each output and
// nothing at all on failure; on IIR_OK the order N the shape gives, finite values, a[0] = 1,
// a denominator strictly stable by the exact test, a true peak gain within 0.01 dB of the
// prototype's passband peak of 1 (0 dB), and no value of the response in a passband below its
// level (-rippleDb, Butterworth -3.0103 dB) by more than 0.01 dB; both entry points agree bit
// for bit. The same inputs design second-order sections (iirDesignSections), under the same
// bounds, with finite sections, a0 = 1, each denominator strictly stable, every partial
// cascade's peak at most 1, the whole cascade's true peak within 0.01 dB of 0 dB and its
// passband held as the direct form's; sections design wherever the direct form does.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "iir/iir_design.h"
#include "iir/iir_sections.h"
#include "numeric/peak_gain.h"
#include "numeric/stability.h"
#include "fuzz_input.h"

namespace {

constexpr int CELLS = 25;
constexpr int GUARD = 8;
constexpr uint64_t UNTOUCHED = 0x7ff4dead'beef'0002ULL;
// Processor seconds one design may take, sanitizers included; a sound design takes
// milliseconds.
constexpr double CALL_BOUND_SECONDS = 1.0;

double untouched()
{
    double v;
    std::memcpy(&v, &UNTOUCHED, sizeof v);
    return v;
}

bool isUntouched(double v) { return std::memcmp(&v, &UNTOUCHED, sizeof v) == 0; }

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int16_t decodeSmall(FuzzInput& in, int16_t lo, int16_t hi)
{
    const uint8_t how = in.byte();
    if (how < 230) return in.inRange<int16_t>(lo, hi);
    return in.any<int16_t>();
}

struct Outputs {
    int16_t zOrder = -12345;
    std::vector<double> den = std::vector<double>(CELLS + 2 * GUARD, untouched());
    std::vector<double> num = std::vector<double>(CELLS + 2 * GUARD, untouched());
    double* a() { return den.data() + GUARD; }
    double* b() { return num.data() + GUARD; }
};

// |H(e^jw)| of the stored coefficients, evaluated here on its own in long double: the value
// and a bound on its relative rounding error (inf when the denominator's sum could be zero).
struct Gain {
    long double value;
    long double relativeError;
};

// The sum of x[k] s^k for s = +1 or -1, compensated (each rounding error of the running sum is
// kept and added back), with a bound on its error: the gain at 0 and at fs/2, where a pole next
// to the circle makes the denominator's sum cancel to a few units of its terms.
struct Sum {
    long double value, error;
};
Sum alternatingSum(const double* x, int n, bool alternate)
{
    long double sum = 0, carry = 0, size = 0;
    for (int k = 0; k <= n; ++k) {
        const long double t = (alternate && k % 2) ? -static_cast<long double>(x[k]) : x[k];
        const long double next = sum + t;
        carry += std::fabs(sum) >= std::fabs(t) ? (sum - next) + t : (t - next) + sum;
        sum = next;
        size += std::fabs(t);
    }
    return {sum + carry, 0x1p-63L * std::fabs(sum + carry) + (n + 1) * (n + 1) * size * 0x1p-126L};
}

Gain gainAtEnd(const double* b, const double* a, int n, bool half)
{
    const Sum num = alternatingSum(b, n, half), den = alternatingSum(a, n, half);
    if (!(std::fabs(den.value) > den.error)) return {0.0L, HUGE_VALL};
    const long double value = std::fabs(num.value / den.value);
    return {value, den.error / std::fabs(den.value) + (num.value != 0 ? num.error / std::fabs(num.value) : 0.0L)};
}

// A point e^jw of the circle: its cosine and sine, and which end of 0 ... pi it is (0 at 0,
// 1 at pi, -1 between).
struct Point {
    long double cos, sin;
    int end;
};
Point pointAt(long double w, int end = -1) { return {std::cos(w), std::sin(w), end}; }

Gain gainAt(const double* b, const double* a, int n, const Point& at)
{
    long double br = 0, bi = 0, ar = 0, ai = 0, size = 0;
    // Powers of z^-1 = cos w - j sin w by repeated products: quicker than a sine and cosine of
    // each k w, and within k roundings of 2^-64 of them.
    const long double c1 = at.cos, s1 = -at.sin;
    long double c = 1.0L, s = 0.0L;
    for (int k = 0; k <= n; ++k) {
        if (k > 0) {
            const long double ck = c * c1 - s * s1;
            s = c * s1 + s * c1;
            c = ck;
        }
        br += b[k] * c;
        bi += b[k] * s;
        ar += a[k] * c;
        ai += a[k] * s;
        size += std::fabs(static_cast<long double>(a[k])) + std::fabs(static_cast<long double>(b[k]));
    }
    const long double num = std::sqrt(br * br + bi * bi), den = std::sqrt(ar * ar + ai * ai);
    // Each term carries a few roundings of 2^-64, and its power of z^-1 k more.
    const long double absolute = 8.0L * (n + 1) * (n + 2) * size * 0x1p-64L;
    if (!(den > absolute)) return {0.0L, HUGE_VALL};
    return {num / den, absolute / den + (num > 0 ? absolute / num : HUGE_VALL)};
}

constexpr int STEPS = 4096;
const long double PI = 3.141592653589793238462643383279502884L;

// Only values whose rounding error is below 1e-9 of them count.
long double trusted(const Gain& v) { return v.relativeError < 1e-9L ? v.value : 0.0L; }

// A value a response takes, near its largest: the best of its values g on the 4097 points
// pi i / 4096 (both ends included), each local best within 1 % of it refined by a
// golden-section search on `gain(point)`, the response at a point. 0 when no value counts.
template <class GainAt>
long double largestTaken(const std::vector<long double>& g, GainAt gain)
{
    long double best = *std::max_element(g.begin(), g.end());
    const long double onGrid = best;
    for (int i = 1; i < STEPS; ++i) {
        // Only maxima near the best can hold the peak.
        if (!(g[static_cast<size_t>(i)] >= g[static_cast<size_t>(i - 1)] &&
              g[static_cast<size_t>(i)] >= g[static_cast<size_t>(i + 1)] && g[static_cast<size_t>(i)] > 0.99L * onGrid))
            continue;
        long double lo = PI * (i - 1) / STEPS, hi = PI * (i + 1) / STEPS;
        const long double r = 0.6180339887498948482L;
        auto take = [&](long double w) {
            const long double v = trusted(gain(pointAt(w)));
            best = std::max(best, v);
            return v;
        };
        // Each step keeps one of its two points for the next.
        long double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
        long double f1 = take(x1), f2 = take(x2);
        for (int k = 0; k < 60; ++k) {
            if (f1 >= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - r * (hi - lo);
                f1 = take(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + r * (hi - lo);
                f2 = take(x2);
            }
        }
    }
    return best;
}

Point gridPoint(int i) { return pointAt(PI * i / STEPS, i == 0 ? 0 : i == STEPS ? 1 : -1); }

Gain gainOf(const double* b, const double* a, int n, const Point& at)
{
    return at.end >= 0 ? gainAtEnd(b, a, n, at.end == 1) : gainAt(b, a, n, at);
}

long double largestGainTaken(const double* b, const double* a, int n)
{
    auto gain = [&](const Point& at) { return gainOf(b, a, n, at); };
    std::vector<long double> g(STEPS + 1);
    for (int i = 0; i <= STEPS; ++i) g[static_cast<size_t>(i)] = trusted(gain(gridPoint(i)));
    return largestTaken(g, gain);
}

// The same for each partial cascade of sections 0 ... k, k = 0 ... count-1: the product of
// the sections' gains, each evaluated from its own coefficients, their relative errors added.
std::vector<long double> largestPartialGainsTaken(const IirSection* sections, int count)
{
    auto cascade = [&](int k) {
        return [sections, k](const Point& at) {
            Gain product{1.0L, 0.0L};
            for (int j = 0; j <= k; ++j) {
                const Gain g = gainOf(sections[j].b, sections[j].a, sections[j].order, at);
                product.value *= g.value;
                product.relativeError += g.relativeError;
            }
            return product;
        };
    };
    // The grid once for all partial cascades, each the one before times its last section.
    std::vector<std::vector<long double>> grids(static_cast<size_t>(count), std::vector<long double>(STEPS + 1));
    for (int i = 0; i <= STEPS; ++i) {
        const Point at = gridPoint(i);
        Gain product{1.0L, 0.0L};
        for (int k = 0; k < count; ++k) {
            const Gain g = gainOf(sections[k].b, sections[k].a, sections[k].order, at);
            product.value *= g.value;
            product.relativeError += g.relativeError;
            grids[static_cast<size_t>(k)][static_cast<size_t>(i)] = trusted(product);
        }
    }
    std::vector<long double> largest;
    for (int k = 0; k < count; ++k) largest.push_back(largestTaken(grids[static_cast<size_t>(k)], cascade(k)));
    return largest;
}

// The passbands of a design in cycles per sample (f / fs), each [lo, hi], and the level a
// passband's response must not fall below by more than 0.01 dB: -rippleDb dB for Chebyshev
// and elliptic, -3.0103 dB (the edge of a Butterworth passband) for Butterworth.
struct Passbands {
    long double band[2][2] = {};
    int count = 0;
    long double limit = 0.0L;  // the level less 0.01 dB, plain
};

Passbands passbandsOf(IirPrototype kind, IirShape shape, double ripple, double fs, double pass, double otherPass)
{
    Passbands p;
    const bool bandShape = shape == IirShape::BandPass || shape == IirShape::BandStop;
    long double f2 = static_cast<long double>(pass) / fs;
    long double f1 = bandShape ? static_cast<long double>(otherPass) / fs : 0.0L;
    if (f1 > f2) std::swap(f1, f2);
    const auto add = [&](long double lo, long double hi) {
        p.band[p.count][0] = lo;
        p.band[p.count][1] = hi;
        ++p.count;
    };
    switch (shape) {
    case IirShape::LowPass: add(0.0L, f2); break;
    case IirShape::HighPass: add(f2, 0.5L); break;
    case IirShape::BandPass: add(f1, f2); break;
    default:
        add(0.0L, f1);
        add(f2, 0.5L);
        break;
    }
    const long double levelDb = kind == IirPrototype::Butterworth ? -3.0103L : -static_cast<long double>(ripple);
    p.limit = std::pow(10.0L, (levelDb - 0.01L) / 20.0L);
    return p;
}

// The least value the response `gain(point)` is seen to take in the passbands: on 1025 points
// across each and 48 more towards each of its edges (geometric, down to 1e-12 of its width),
// counting only values whose rounding error is below 1e-9 of them; with the frequency.
// HUGE_VALL when none counts.
template <class GainAt>
std::pair<long double, long double> smallestPassbandGainTaken(const Passbands& p, GainAt gain)
{
    std::pair<long double, long double> least{HUGE_VALL, 0.0L};
    const auto take = [&](long double f) {
        const int end = f == 0.0L ? 0 : f == 0.5L ? 1 : -1;
        const Gain g = gain(pointAt(2.0L * PI * f, end));
        if (g.relativeError < 1e-9L && g.value < least.first) least = {g.value, f};
    };
    for (int i = 0; i < p.count; ++i) {
        const long double lo = p.band[i][0], hi = p.band[i][1], width = hi - lo;
        for (int k = 0; k <= 1024; ++k) take(k == 1024 ? hi : lo + width * k / 1024);
        for (int k = 1; k <= 48; ++k) {
            const long double t = width * std::pow(10.0L, -12.0L * k / 48);
            take(lo + t);
            take(hi - t);
        }
    }
    return least;
}

// The sections' outputs, every value marked, with two guard sections on each side.
struct SectionOutputs {
    static constexpr int GUARD_SECTIONS = 2;
    int count = -12345;
    std::vector<IirSection> cells = std::vector<IirSection>(IIR_MAX_SECTIONS + 2 * GUARD_SECTIONS, marked());
    IirSection* sections() { return cells.data() + GUARD_SECTIONS; }

    static IirSection marked()
    {
        IirSection s;
        std::fill(std::begin(s.b), std::end(s.b), untouched());
        std::fill(std::begin(s.a), std::end(s.a), untouched());
        s.order = -12345;
        return s;
    }
    static bool isMarked(const IirSection& s)
    {
        return s.order == -12345 && std::all_of(std::begin(s.b), std::end(s.b), isUntouched) &&
               std::all_of(std::begin(s.a), std::end(s.a), isUntouched);
    }
};

// Peaks of a partial cascade that the scaling set to 1, as cascadePeakGain found them (within
// about 1e-9, plus 1e-16 / d for a pole at distance d from the circle), may lie this far above
// 1 in a value the response takes: far above what the measure misses, far below what a scaling
// gone wrong gives (a section's gain, or 1 / its peak).
constexpr long double PARTIAL_PEAK_TOLERANCE = 1e-6L;

// The same design as sections: the result codes as iirDesign's; within the bound of processor
// time; nothing written outside the sections or on failure; on IIR_OK (N + 1) / 2 sections of
// order 2 (the last of order 1 for an odd N), finite, a0 = 1, each denominator strictly
// stable, every partial cascade's peak at most 1, the whole cascade's within 0.01 dB of 0 dB.
// The one first-order section of an odd N lies where its pole's radius puts it.
// Where the direct form designs, so do the sections (built from the same roots and measured as
// the product they are, which the expanded polynomials only approach), unless their gains differ.
void checkSections(IirPrototype kind, IirShape shape, int16_t order, double ripple, double fs, double pass,
                   double otherPass, double stop, int directResult, int16_t directOrder, double directGain,
                   const std::string& what)
{
    SectionOutputs out;
    const double start = threadSeconds();
    const int result =
        iirDesignSections(kind, shape, order, ripple, fs, pass, otherPass, stop, &out.count, out.sections());
    const double seconds = threadSeconds() - start;
    const std::string where = "sections, " + what;
    FUZZ_CHECK(seconds <= CALL_BOUND_SECONDS, "took " + std::to_string(seconds) + " s, " + where);
    FUZZ_CHECK(result == IIR_OK || result == IIR_TOO_MANY_ROOTS || result == IIR_BAD_ARGUMENT ||
                   result == IIR_MATH_ERROR,
               "result " + std::to_string(result) + ", " + where);
    if (directResult == IIR_OK && result != IIR_OK) {
        // Both forms share the roots; their gains meet the reference level each its own way:
        // the direct form's from the expanded polynomials (its b[0]), the sections' from the
        // product of the roots (iirDesignRoots fails where that gain is not finite or zero).
        // Only where a reference frequency the stored roots cannot resolve (a band centre next
        // to the zero at z = 1) makes these disagree may the sections refuse what the direct
        // form designs.
        IirWorkspace w;
        const int roots = iirDesignRoots(w, kind, shape, order, ripple, fs, pass, otherPass, stop);
        const bool gainsAgree = std::isfinite(w.gain) && w.gain != 0.0 && iirPeakGainAcceptable(w.gain / directGain);
        char text[160];
        std::snprintf(text, sizeof text, "the direct form's gain %.17g, the product form's %.17g (result %d)",
                      directGain, w.gain, roots);
        FUZZ_CHECK(!gainsAgree, "the direct form designs, the sections fail with " + std::to_string(result) + ", " +
                                    text + ", " + where);
    }
    for (int g = 0; g < SectionOutputs::GUARD_SECTIONS; ++g) {
        FUZZ_CHECK(SectionOutputs::isMarked(out.cells[static_cast<size_t>(g)]),
                   "written before the sections, " + where);
        FUZZ_CHECK(SectionOutputs::isMarked(out.cells[out.cells.size() - 1 - static_cast<size_t>(g)]),
                   "written past the sections, " + where);
    }
    if (result != IIR_OK) {
        FUZZ_CHECK(out.count == -12345, "count written on failure, " + where);
        for (int k = 0; k < IIR_MAX_SECTIONS; ++k)
            FUZZ_CHECK(SectionOutputs::isMarked(out.sections()[k]), "written on failure, " + where);
        return;
    }
    const bool bandShape = shape == IirShape::BandPass || shape == IirShape::BandStop;
    const int n = bandShape ? 2 * order : order;
    FUZZ_CHECK(directResult != IIR_OK || directOrder == n, "the direct form's order, " + where);
    const int count = out.count;
    FUZZ_CHECK(count == (n + 1) / 2, "count " + std::to_string(count) + ", " + where);
    for (int k = count; k < IIR_MAX_SECTIONS; ++k)
        FUZZ_CHECK(SectionOutputs::isMarked(out.sections()[k]), "written past the count, " + where);
    const IirSection* sections = out.sections();
    for (int k = 0; k < count; ++k) {
        const IirSection& s = sections[k];
        const std::string section = "section " + std::to_string(k) + ", " + where;
        FUZZ_CHECK(s.order == 1 || s.order == 2, "order " + std::to_string(s.order) + ", " + section);
        for (int i = 0; i < 3; ++i)
            FUZZ_CHECK(std::isfinite(s.b[i]) && std::isfinite(s.a[i]), "value not finite, " + section);
        FUZZ_CHECK(s.a[0] == 1.0, "a0 = " + std::to_string(s.a[0]) + ", " + section);
        if (s.order == 1) FUZZ_CHECK(s.a[2] == 0.0 && s.b[2] == 0.0, "a first-order section's z^-2, " + section);
        FUZZ_CHECK(strictlyStable(s.a, s.order), "not strictly stable, " + section);
    }
    // An odd order has exactly one first-order section.
    FUZZ_CHECK(std::count_if(sections, sections + count, [](const IirSection& s) { return s.order == 1; }) == n % 2,
               "first-order sections, " + where);
    const std::vector<long double> partials = largestPartialGainsTaken(sections, count);
    for (int k = 0; k + 1 < count; ++k) {
        char text[120];
        std::snprintf(text, sizeof text, "a value the cascade of sections 0 ... %d takes %.17Lg", k,
                      partials[static_cast<size_t>(k)]);
        FUZZ_CHECK(partials[static_cast<size_t>(k)] <= 1.0L + PARTIAL_PEAK_TOLERANCE, std::string(text) + ", " + where);
    }
    PolynomialRatio stages[IIR_MAX_SECTIONS];
    for (int k = 0; k < count; ++k) stages[k] = {sections[k].b, sections[k].a, sections[k].order};
    const double peak = cascadePeakGain(stages, count);
    const double taken = static_cast<double>(partials.back());
    char peakText[160];
    std::snprintf(peakText, sizeof peakText,
                  "cascadePeakGain %.17g (%.9g dB), a value the cascade takes %.17g (%.9g dB)", peak,
                  20.0 * std::log10(peak), taken, 20.0 * std::log10(taken));
    FUZZ_CHECK(peak >= taken * (1.0 - 1e-6),
               std::string("cascadePeakGain below the response, ") + peakText + ", " + where);
    const double peakDb = 20.0 * std::log10(std::max(peak, taken));
    FUZZ_CHECK(peakDb <= 0.01, std::string("the cascade's gain rises above 0.01 dB, ") + peakText + ", " + where);
    FUZZ_CHECK(peakDb >= -0.01, std::string("the cascade's peak falls short of 0 dB, ") + peakText + ", " + where);
    const Passbands passbands = passbandsOf(kind, shape, ripple, fs, pass, otherPass);
    const auto [least, at] = smallestPassbandGainTaken(passbands, [&](const Point& point) {
        Gain product{1.0L, 0.0L};
        for (int k = 0; k < count; ++k) {
            const Gain g = gainOf(sections[k].b, sections[k].a, sections[k].order, point);
            product.value *= g.value;
            product.relativeError += g.relativeError;
        }
        return product;
    });
    char passText[160];
    std::snprintf(passText, sizeof passText, "%.9Lg dB at %.17Lg, the level less 0.01 dB %.9Lg dB",
                  20.0L * std::log10(least), at, 20.0L * std::log10(passbands.limit));
    FUZZ_CHECK(least >= passbands.limit * (1.0L - 1e-9L),
               std::string("the cascade's passband falls below its level, ") + passText + ", " + where);
}

std::string describe(IirPrototype kind, IirShape shape, int16_t order, double ripple, double fs, double pass,
                     double otherPass, double stop)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "iirDesign(kind %d, shape %d, order %d, rippleDb %.17g, fs %.17g, passEdge %.17g, "
                  "otherPassEdge %.17g, stopEdge %.17g)",
                  static_cast<int>(kind), static_cast<int>(shape), order, ripple, fs, pass, otherPass, stop);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const auto kind = static_cast<IirPrototype>(decodeSmall(in, 1, 3));
    const auto shape = static_cast<IirShape>(decodeSmall(in, 1, 4));
    const int16_t order = decodeSmall(in, 1, 24);
    const double fs = in.flag() ? 1.0 : in.number(1.0, 48000.0);
    const double ripple = in.number(0.0, 3.0);
    // Edges as parts of the sampling rate, so that the band ends 0 and fs/2 come up exactly.
    const double unit = std::isfinite(fs) && fs > 0.0 ? fs : 1.0;
    const double pass = in.number(0.0, 0.5) * unit;
    const double otherPass = in.number(0.0, 0.5) * unit;
    const double stop = in.number(0.0, 0.5) * unit;
    const std::string what = describe(kind, shape, order, ripple, fs, pass, otherPass, stop);

    Outputs out;
    const double start = threadSeconds();
    const int result = iirDesign(kind, shape, order, ripple, fs, pass, otherPass, stop, &out.zOrder, out.a(), out.b());
    const double seconds = threadSeconds() - start;
    FUZZ_CHECK(seconds <= CALL_BOUND_SECONDS, "took " + std::to_string(seconds) + " s, " + what);

    FUZZ_CHECK(result == IIR_OK || result == IIR_TOO_MANY_ROOTS || result == IIR_BAD_ARGUMENT ||
                   result == IIR_MATH_ERROR,
               "result " + std::to_string(result) + ", " + what);
    for (int g = 0; g < GUARD; ++g) {
        FUZZ_CHECK(isUntouched(out.den[g]) && isUntouched(out.num[g]), "written before the outputs, " + what);
        FUZZ_CHECK(isUntouched(out.den[GUARD + CELLS + g]) && isUntouched(out.num[GUARD + CELLS + g]),
                   "written past the 25 cells, " + what);
    }

    if (result != IIR_OK) {
        FUZZ_CHECK(out.zOrder == -12345, "order written on failure, " + what);
        for (int i = 0; i < CELLS; ++i)
            FUZZ_CHECK(isUntouched(out.a()[i]) && isUntouched(out.b()[i]), "written on failure, " + what);
    } else {
        const bool bandShape = shape == IirShape::BandPass || shape == IirShape::BandStop;
        const int n = out.zOrder;
        FUZZ_CHECK(n == (bandShape ? 2 * order : order) && n >= 1 && n <= IIR_MAX_Z_ORDER,
                   "order " + std::to_string(n) + ", " + what);
        for (int i = n + 1; i < CELLS; ++i)
            FUZZ_CHECK(isUntouched(out.a()[i]) && isUntouched(out.b()[i]), "written past N + 1 values, " + what);
        for (int i = 0; i <= n; ++i)
            FUZZ_CHECK(std::isfinite(out.a()[i]) && std::isfinite(out.b()[i]),
                       "value " + std::to_string(i) + " not finite, " + what);
        FUZZ_CHECK(out.a()[0] == 1.0, "a[0] = " + std::to_string(out.a()[0]) + ", " + what);
        FUZZ_CHECK(strictlyStable(out.a(), n), "IIR_OK for a denominator that is not strictly stable, " + what);
        // The true peak gain: peakGain finds it; a value the response takes is below it.
        const double peak = peakGain(out.b(), out.a(), n);
        const double taken = static_cast<double>(largestGainTaken(out.b(), out.a(), n));
        char peakText[160];
        std::snprintf(peakText, sizeof peakText, "peakGain %.17g (%.9g dB), a value the response takes %.17g (%.9g dB)",
                      peak, 20.0 * std::log10(peak), taken, 20.0 * std::log10(taken));
        FUZZ_CHECK(peak >= taken * (1.0 - 1e-6), std::string("peakGain below the response, ") + peakText + ", " + what);
        const double peakDb = 20.0 * std::log10(std::max(peak, taken));
        FUZZ_CHECK(peakDb <= 0.01, std::string("the gain rises above 0.01 dB, ") + peakText + ", " + what);
        FUZZ_CHECK(peakDb >= -0.01, std::string("the passband peak falls short of 0 dB, ") + peakText + ", " + what);
        const Passbands passbands = passbandsOf(kind, shape, ripple, fs, pass, otherPass);
        const auto [least, at] = smallestPassbandGainTaken(passbands, [&](const Point& point) {
            return gainOf(out.b(), out.a(), n, point);
        });
        char passText[160];
        std::snprintf(passText, sizeof passText, "%.9Lg dB at %.17Lg, the level less 0.01 dB %.9Lg dB",
                      20.0L * std::log10(least), at, 20.0L * std::log10(passbands.limit));
        FUZZ_CHECK(least >= passbands.limit * (1.0L - 1e-9L),
                   std::string("the passband falls below its level, ") + passText + ", " + what);
    }

    // The entry point with the caller's workspace runs the same design.
    IirWorkspace workspace;
    Outputs again;
    const int result2 = iirDesign(workspace, kind, shape, order, ripple, fs, pass, otherPass, stop, &again.zOrder,
                                  again.a(), again.b());
    // However the design ended, the workspace holds the polynomials it reached; where they
    // form a stable filter, peakGain (which the engine's last check reads) must not fall below
    // a value their response takes: a peak it misses refuses a sound design.
    const int wn = workspace.zOrder;
    if (wn >= 1 && wn <= IIR_MAX_Z_ORDER && workspace.denominator[0] != 0.0) {
        bool finite = true;
        for (int i = 0; i <= wn; ++i)
            finite = finite && std::isfinite(workspace.denominator[i]) && std::isfinite(workspace.numerator[i]);
        if (finite && strictlyStable(workspace.denominator, wn)) {
            const double peak = peakGain(workspace.numerator, workspace.denominator, wn);
            const double taken = static_cast<double>(largestGainTaken(workspace.numerator, workspace.denominator, wn));
            char peakText[160];
            std::snprintf(peakText, sizeof peakText, "peakGain %.17g, a value the response takes %.17g (result %d)",
                          peak, taken, result2);
            FUZZ_CHECK(peak >= taken * (1.0 - 1e-6),
                       std::string("peakGain below the response of the workspace's filter, ") + peakText + ", " + what);
        }
    }
    FUZZ_CHECK(result2 == result && again.zOrder == out.zOrder &&
                   std::memcmp(again.den.data(), out.den.data(), out.den.size() * sizeof(double)) == 0 &&
                   std::memcmp(again.num.data(), out.num.data(), out.num.size() * sizeof(double)) == 0,
               "the two entry points disagree, " + what);
    checkSections(kind, shape, order, ripple, fs, pass, otherPass, stop, result, out.zOrder, out.b()[0], what);
    return 0;
}
