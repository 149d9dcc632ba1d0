// The IIR engine on any inputs: kinds, shapes and orders in and out of range, ripples,
// sampling rates and edges with NaN, infinities, zeros, denormals, the band ends and their
// neighbours, in any order. Oracle: every call ends within a bound of processor time; a
// result code of iir_design.h; nothing written outside the 25 cells of each output and
// nothing at all on failure; on IIR_OK the order N the shape gives, finite values, a[0] = 1,
// a denominator strictly stable by the exact test, and a true peak gain within 0.01 dB of the
// prototype's passband peak of 1 (0 dB); both entry points agree bit for bit.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "document/stability.h"
#include "iir/iir_design.h"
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

Gain gainAt(const double* b, const double* a, int n, long double w)
{
    long double br = 0, bi = 0, ar = 0, ai = 0, size = 0;
    // Powers of z^-1 = cos w - j sin w by repeated products: quicker than a sine and cosine of
    // each k w, and within k roundings of 2^-64 of them.
    const long double c1 = std::cos(w), s1 = -std::sin(w);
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

// A value the gain takes, near its largest: the best of 4097 points over 0 ... pi (both ends
// included), each local best within 1 % of it refined by a golden-section search, counting only
// values whose rounding error is below 1e-9 of them. 0 when none is.
long double largestGainTaken(const double* b, const double* a, int n)
{
    constexpr int STEPS = 4096;
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> g(STEPS + 1);
    long double best = 0;
    auto take = [&](long double w) {
        const Gain v = gainAt(b, a, n, w);
        const long double trusted = v.relativeError < 1e-9L ? v.value : 0.0L;
        best = std::max(best, trusted);
        return trusted;
    };
    for (int i = 1; i < STEPS; ++i) g[static_cast<size_t>(i)] = take(pi * i / STEPS);
    for (const bool half : {false, true}) {
        const Gain v = gainAtEnd(b, a, n, half);
        g[half ? STEPS : 0] = v.relativeError < 1e-9L ? v.value : 0.0L;
        best = std::max(best, g[half ? STEPS : 0]);
    }
    const long double onGrid = best;
    for (int i = 1; i < STEPS; ++i) {
        // Only maxima near the best can hold the peak.
        if (!(g[static_cast<size_t>(i)] >= g[static_cast<size_t>(i - 1)] &&
              g[static_cast<size_t>(i)] >= g[static_cast<size_t>(i + 1)] && g[static_cast<size_t>(i)] > 0.99L * onGrid))
            continue;
        long double lo = pi * (i - 1) / STEPS, hi = pi * (i + 1) / STEPS;
        const long double r = 0.6180339887498948482L;
        for (int k = 0; k < 60; ++k) {
            const long double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
            if (take(x1) >= take(x2)) hi = x2;
            else lo = x1;
        }
    }
    return best;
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
    return 0;
}
