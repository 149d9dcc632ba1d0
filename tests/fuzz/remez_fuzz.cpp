// The Remez engine on any inputs: band counts, lengths, edges, amplitudes, deviations and
// densities in and out of their ranges, with NaN, infinities, denormals, unsorted, touching
// and overlapping edges. Oracle: a result code of remez.h; nothing written outside the
// coefficients' `length` cells (guard cells around them), nothing written at all on failure,
// the inputs untouched; on REMEZ_OK finite, symmetric coefficients of a size the bands can
// explain, max|h| <= 10 (largest desired amplitude + largest deviation), and unless the exchange
// stopped at its limit an equiripple design: on the design grid its weighted error alternates in
// sign at r + 1 points where it is at least half its largest value (support/remez_equiripple.h);
// and for lengths the fixed variant holds, both variants agree bit for bit.
//
// Lengths are mostly small (each run must be quick under the sanitizers): up to 300 most
// of the time, up to 1200 rarely, and the range's ends and beyond as single values.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fir/remez.h"
#include "support/remez_equiripple.h"
#include "fuzz_input.h"

namespace {

constexpr int GUARD = 8;
// A bit pattern no design writes: a NaN with a payload.
constexpr uint64_t UNTOUCHED = 0x7ff4dead'beef'0001ULL;

double untouched()
{
    double v;
    std::memcpy(&v, &UNTOUCHED, sizeof v);
    return v;
}

bool isUntouched(double v) { return std::memcmp(&v, &UNTOUCHED, sizeof v) == 0; }

int decodeLength(FuzzInput& in, bool fixed)
{
    const uint8_t how = in.byte();
    if (how < 200) return in.inRange(-2, 300);
    if (how < 212) return in.inRange(301, 1200);
    static const int ends[] = {0, 1, 2, 3, 4, 48, 49, 50, 51, 8191, 8192, -1, 2147483647, -2147483647 - 1, 100000};
    const int pick = ends[how % (sizeof ends / sizeof ends[0])];
    // The full 8190 taps take minutes under the sanitizers; the fixed variant refuses it at once.
    if (fixed && how % 2 == 0) return 8190;
    return pick;
}

int decodeDensity(FuzzInput& in)
{
    const uint8_t how = in.byte();
    if (how < 240) return (how % 3 == 0) ? 16 : (how % 3 == 1) ? 32 : 64;
    static const int odd[] = {0, -16, 1, 8, 15, 17, 20, 63, 65, 128, 2147483647, -2147483647 - 1, 48, 31, 33, 1000};
    return odd[how % 16];
}

// Band edges: usually ascending with gaps, sometimes anything.
std::vector<double> decodeEdges(FuzzInput& in, int count)
{
    std::vector<double> e(static_cast<size_t>(count));
    const bool ordered = in.byte() < 200;
    double at = 0.0;
    for (int i = 0; i < count; ++i) {
        if (ordered && in.byte() < 220) {
            const uint8_t step = in.byte();
            // Below 16 the edge repeats the one before: touching bands, or a band of one frequency.
            if (step >= 16 && step < 24) at = std::nextafter(at, 1.0);
            else if (step >= 24) at = std::min(0.5, at + in.fraction(0.0, 0.25));
            if (i == 0 && in.flag()) at = 0.0;
            e[static_cast<size_t>(i)] = at;
        } else {
            e[static_cast<size_t>(i)] = in.number(0.0, 0.5);
            at = std::clamp(std::isfinite(e[static_cast<size_t>(i)]) ? e[static_cast<size_t>(i)] : 0.0, 0.0, 0.5);
        }
    }
    return e;
}

std::vector<double> decodeValues(FuzzInput& in, int count, double lo, double hi)
{
    std::vector<double> v(static_cast<size_t>(count));
    for (double& x : v) x = in.number(lo, hi);
    return v;
}

std::string listed(const char* name, const std::vector<double>& v)
{
    std::string s = std::string(", ") + name + " {";
    char text[32];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(text, sizeof text, "%s%.17g", i ? ", " : "", v[i]);
        s += text;
    }
    return s + "}";
}

// The call as a reader can repeat it.
std::string describe(bool fixed, int bandCount, int length, int density, const std::vector<double>& edges,
                     const std::vector<double>& desired, const std::vector<double>& deviations, int missing)
{
    return std::string(fixed ? "remezDesignFixed" : "remezDesignLarge") + " bands " + std::to_string(bandCount) +
           ", length " + std::to_string(length) + ", density " + std::to_string(density) + listed("edges", edges) +
           listed("desired", desired) + listed("deviations", deviations) +
           (missing >= 1 && missing <= 4 ? ", missing array " + std::to_string(missing) : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const bool fixed = in.flag();
    const uint8_t bandHow = in.byte();
    const int bandCount = bandHow < 240 ? 1 + bandHow % 8 : static_cast<int>(bandHow % 16) - 6;  // -6 ... 9
    const int length = decodeLength(in, fixed);
    const int density = decodeDensity(in);
    const int arrays = std::clamp(bandCount, 0, 12);  // as many as the band count asks for, when sane
    std::vector<double> edges = decodeEdges(in, 2 * arrays);
    std::vector<double> desired = decodeValues(in, arrays, 0.0, 1.0);
    std::vector<double> deviations = decodeValues(in, arrays, 1e-6, 0.5);
    const uint8_t missing = in.byte();  // now and then an array is missing

    // Exact-size heap copies: a read past an input array is a fault AddressSanitizer sees.
    auto heapCopy = [](const std::vector<double>& v) {
        double* p = new double[std::max<size_t>(v.size(), 1)];
        std::copy(v.begin(), v.end(), p);
        return p;
    };
    double* e = heapCopy(edges);
    double* dsr = heapCopy(desired);
    double* dev = heapCopy(deviations);
    const double* eArg = missing == 1 ? nullptr : e;
    const double* dArg = missing == 2 ? nullptr : dsr;
    const double* vArg = missing == 3 ? nullptr : dev;

    // Coefficient cells with guards on both sides; lengths no design could hold get a small
    // buffer, which any write would overrun.
    const int cells = (length >= 0 && length <= 9000) ? length : 0;
    std::vector<double> buffer(static_cast<size_t>(cells + 2 * GUARD), untouched());
    double* h = buffer.data() + GUARD;
    double* hArg = missing == 4 ? nullptr : h;

    // One thread: the fuzzer's own processes use the machine's cores.
    const auto designWith = [&](bool fixedVariant, double* out) {
        return fixedVariant ? remezDesignFixed(bandCount, length, eArg, dArg, vArg, out, density)
                            : remezDesignLarge(bandCount, length, eArg, dArg, vArg, out, density, 1);
    };
    const RemezResult designed = designWith(fixed, hArg);
    const int result = designed.code;
    const bool stoppedAtLimit = designed.stoppedAtLimit;

    const std::string what = describe(fixed, bandCount, length, density, edges, desired, deviations, missing);
    FUZZ_CHECK(result == REMEZ_OK || result == REMEZ_NO_MEMORY || result == REMEZ_NO_CONVERGENCE, what);
    FUZZ_CHECK(std::equal(edges.begin(), edges.end(), e,
                          [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }),
               "edges changed, " + what);
    FUZZ_CHECK(std::equal(desired.begin(), desired.end(), dsr,
                          [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }),
               "desired changed, " + what);
    FUZZ_CHECK(std::equal(deviations.begin(), deviations.end(), dev,
                          [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }),
               "deviations changed, " + what);
    for (int g = 0; g < GUARD; ++g) {
        FUZZ_CHECK(isUntouched(buffer[static_cast<size_t>(g)]), "written before the coefficients, " + what);
        FUZZ_CHECK(isUntouched(buffer[static_cast<size_t>(GUARD + cells + g)]), "written past length, " + what);
    }

    if (result != REMEZ_OK) {
        for (int i = 0; i < cells; ++i) FUZZ_CHECK(isUntouched(h[i]), "written on failure, " + what);
    } else {
        FUZZ_CHECK(length >= 3 && length <= 8190 && cells == length, "REMEZ_OK for a length out of range, " + what);
        FUZZ_CHECK(!fixed || length <= 49, "REMEZ_OK from the fixed variant above 49, " + what);
        FUZZ_CHECK(bandCount >= 1 && bandCount <= 8, "REMEZ_OK for a band count out of range, " + what);
        FUZZ_CHECK(eArg && dArg && vArg && hArg, "REMEZ_OK with a missing array, " + what);
        double largest = 0.0;
        for (int b = 0; b < bandCount; ++b) largest = std::max(largest, std::fabs(desired[static_cast<size_t>(b)]));
        double largestDeviation = 0.0;
        for (int b = 0; b < bandCount; ++b)
            largestDeviation = std::max(largestDeviation, std::fabs(deviations[static_cast<size_t>(b)]));
        const double bound = 10.0 * (largest + largestDeviation);
        for (int i = 0; i < length; ++i) {
            FUZZ_CHECK(std::isfinite(h[i]), "coefficient " + std::to_string(i) + " not finite, " + what);
            FUZZ_CHECK(h[i] == h[length - 1 - i], "coefficient " + std::to_string(i) + " not symmetric, " + what);
            FUZZ_CHECK(std::fabs(h[i]) <= bound,
                       "coefficient " + std::to_string(i) + " = " + std::to_string(h[i]) +
                           " above 10 (max desired + max deviation) = " + std::to_string(bound) + ", " + what);
        }
        FUZZ_CHECK(stoppedAtLimit || remezEquiripple(h, length, density, edges, desired, deviations, bandCount),
                   "REMEZ_OK for a design that is not equiripple, " + what);
    }

    // The two variants run one algorithm: for lengths the fixed storage holds they agree.
    if (length >= 0 && length <= 49 && hArg) {
        std::vector<double> other(static_cast<size_t>(length + 2 * GUARD), untouched());
        const int again = designWith(!fixed, other.data() + GUARD).code;
        FUZZ_CHECK(again == result, "the variants disagree on the result (" + std::to_string(result) + " and " +
                                        std::to_string(again) + "), " + what);
        FUZZ_CHECK(std::memcmp(other.data() + GUARD, h, static_cast<size_t>(length) * sizeof(double)) == 0,
                   "the variants wrote different coefficients, " + what);
    }

    delete[] e;
    delete[] dsr;
    delete[] dev;
    return 0;
}
