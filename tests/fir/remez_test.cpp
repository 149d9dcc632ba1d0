// Behaviour of the Remez exchange engine: its two storage variants, its limits and result
// codes, the properties of its designs, and its conduct on degenerate requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fir/remez.h"

namespace {

// Runs both design functions on shared band descriptions and judges them by the result code and
// the coefficient array. The helpers prefill that array with a sentinel, so a refused design shows
// whether it wrote anything, while a successful one is checked for finite, mirror-equal taps and,
// in some tests, for its response. Iteration, grid and thread counts come from
// remezLastDesignInfo, which describes the latest design of the calling thread and so must be read
// before the next one. The thread count and an armed allocation failure outlast the call that sets
// them, so a test has to restore or use them up.
constexpr double UNTOUCHED = 12345.678;

// Band b runs from edges[2b] to edges[2b + 1], so edges holds twice as many values as desired and
// deviations. The name ends up in test names and failure messages and may be empty where neither
// needs it.
struct Request {
    std::string name;
    std::vector<double> edges;
    std::vector<double> desired;
    std::vector<double> deviations;
};

// The count comes from desired alone, so the other two vectors have to match it: two desired
// values need four edges and two deviations.
int bandsOf(const Request& s) { return static_cast<int>(s.desired.size()); }

// Designs into an array prefilled with UNTOUCHED.
RemezResult designLarge(const Request& s, int length, int density, std::vector<double>& out, int threads = 0)
{
    out.assign(length, UNTOUCHED);
    return remezDesignLarge(bandsOf(s), length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            density, threads);
}

RemezResult designFixed(const Request& s, int length, int density, std::vector<double>& out)
{
    out.assign(length, UNTOUCHED);
    return remezDesignFixed(bandsOf(s), length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            density);
}

bool untouched(const std::vector<double>& h)
{
    // Exact comparison works because the sentinel is copied and never computed. A NaN written by
    // the engine compares unequal and so counts as a change; an empty array passes.
    return std::all_of(h.begin(), h.end(), [](double v) { return v == UNTOUCHED; });
}

bool finiteAndSymmetric(const std::vector<double>& h)
{
    const size_t L = h.size();
    // Mirror taps must be equal without tolerance. The finiteness test is needed beside that,
    // since two infinities at k and L - 1 - k would compare equal. The middle tap of an odd length
    // is compared with itself.
    for (size_t k = 0; k < L; ++k)
        if (!std::isfinite(h[k]) || h[k] != h[L - 1 - k]) return false;
    return true;
}

// Zero-phase amplitude of a symmetric filter at normalized frequency f.
double amplitude(const std::vector<double>& h, double f)
{
    // The point of symmetry is 10 for 21 taps and 1.5, between two taps, for 4. Measured from
    // there, the sine parts of mirror taps cancel, so the cosine sum alone gives a real, signed
    // amplitude.
    const double centre = (static_cast<double>(h.size()) - 1.0) / 2.0;
    double sum = 0.0;
    for (size_t k = 0; k < h.size(); ++k) sum += h[k] * std::cos(2.0 * M_PI * f * (static_cast<double>(k) - centre));
    return sum;
}

// Largest |A(f) - desired| over band b, sampled densely.
double worstDeviation(const std::vector<double>& h, const Request& s, int b)
{
    const double low = s.edges[2 * b];
    const double high = s.edges[2 * b + 1];
    double worst = 0.0;
    // Both edges are sampled, i = 0 giving low and i = 2000 giving high, because the largest error
    // of an equiripple design often sits at a band edge. A band with equal edges is simply
    // evaluated repeatedly at one frequency.
    for (int i = 0; i <= 2000; ++i) {
        const double f = low + (high - low) * i / 2000.0;
        worst = std::max(worst, std::fabs(amplitude(h, f) - s.desired[b]));
    }
    return worst;
}

// Edges are fractions of the sampling rate, so 0.5 is the top of the range. The stop band's
// deviation is a tenth of the pass band's, and tests below rely on that factor, so changing either
// value changes what they must expect.
const Request LOW_PASS{"low_pass", {0.0, 0.2, 0.25, 0.5}, {1.0, 0.0}, {0.01, 0.001}};
const Request HIGH_PASS{"high_pass", {0.0, 0.2, 0.3, 0.5}, {0.0, 1.0}, {0.001, 0.01}};
const Request BAND_PASS{"band_pass", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}, {0.0, 1.0, 0.0}, {0.01, 0.05, 0.01}};
const Request BAND_STOP{"band_stop", {0.0, 0.15, 0.2, 0.3, 0.35, 0.5}, {1.0, 0.0, 1.0}, {0.01, 0.001, 0.01}};
// The third band is the single frequency 0.22, which takes both variants through a band without
// width.
const Request MULTI_BAND{"multiband_with_point_band",
                         {0.0, 0.05, 0.1, 0.15, 0.22, 0.22, 0.3, 0.4, 0.45, 0.5},
                         {1.0, 0.0, 0.5, 0.0, 1.0},
                         {0.02, 0.005, 0.05, 0.005, 0.02}};

// ---- the two variants ---------------------------------------------------------------------

void PrintTo(const Request& s, std::ostream* os) { *os << s.name; }

// Each shape becomes a test of its own, so a failure names the shape while the messages in the
// body add length and density.
class FixedAndLarge : public ::testing::TestWithParam<Request> {};

TEST_P(FixedAndLarge, WriteTheSameBitsForEveryLengthUpTo49)
{
    const Request& request = GetParam();
    for (int density : {16, 32, 64}) {
        for (int length = 3; length <= 49; ++length) {
            std::vector<double> fixed, large;
            const int fixedCode = designFixed(request, length, density, fixed).code;
            const int largeCode = designLarge(request, length, density, large).code;
            ASSERT_EQ(fixedCode, largeCode) << "length " << length << " density " << density;
            ASSERT_EQ(std::memcmp(fixed.data(), large.data(), length * sizeof(double)), 0)
                << "length " << length << " density " << density;
        }
    }
}

// GoogleTest allows only letters, digits and underscores in a generated test name and needs the
// names to be unique, which binds the name of each Request listed here.
INSTANTIATE_TEST_SUITE_P(Shapes, FixedAndLarge,
                         ::testing::Values(LOW_PASS, HIGH_PASS, BAND_PASS, BAND_STOP, MULTI_BAND),
                         [](const ::testing::TestParamInfo<Request>& info) { return info.param.name; });

TEST(FixedVariant, Holds49TapsAtDensity64WhoseGridExceeds816Points)
{
    std::vector<double> h;
    const RemezResult r = designFixed(LOW_PASS, 49, 64, h);
    ASSERT_EQ(r.code, REMEZ_OK);
    EXPECT_GT(r.gridPoints, 816);
    EXPECT_TRUE(finiteAndSymmetric(h));
}

TEST(FixedVariant, RefusesLengthsAbove49AndLeavesTheArray)
{
    std::vector<double> h;
    EXPECT_EQ(designFixed(LOW_PASS, 50, 16, h).code, REMEZ_NO_MEMORY);
    EXPECT_TRUE(untouched(h));
    EXPECT_EQ(designLarge(LOW_PASS, 50, 16, h).code, REMEZ_OK);
    EXPECT_TRUE(finiteAndSymmetric(h));
}

TEST(LargeVariant, ReportsNoMemoryAndLeavesTheArrayWhenStorageFails)
{
    std::vector<double> h;
    remezFailNextAllocation();
    // The fixed variant owns its storage and is not affected.
    ASSERT_EQ(designFixed(LOW_PASS, 31, 16, h).code, REMEZ_OK);
    EXPECT_EQ(designLarge(LOW_PASS, 101, 16, h).code, REMEZ_NO_MEMORY);
    EXPECT_TRUE(untouched(h));
    // Only one attempt fails.
    EXPECT_EQ(designLarge(LOW_PASS, 101, 16, h).code, REMEZ_OK);
    EXPECT_TRUE(finiteAndSymmetric(h));
}

// ---- properties of designs ------------------------------------------------------------------

TEST(Design, ThreeTapsAreSymmetricAndEquiripple)
{
    std::vector<double> h;
    ASSERT_EQ(designFixed(LOW_PASS, 3, 16, h).code, REMEZ_OK);
    ASSERT_TRUE(finiteAndSymmetric(h));
    // Weighted errors of an equiripple design are equal in both bands: pass error = 10 * stop error.
    EXPECT_NEAR(worstDeviation(h, LOW_PASS, 0), 10.0 * worstDeviation(h, LOW_PASS, 1),
                1e-3 * worstDeviation(h, LOW_PASS, 0));
}

TEST(Design, DeviationsOfOneHundredthAndOneThousandthGiveWeightsOneAndTen)
{
    for (int length : {31, 32, 101}) {
        std::vector<double> h;
        ASSERT_EQ(designLarge(LOW_PASS, length, 16, h).code, REMEZ_OK);
        const double ratio = worstDeviation(h, LOW_PASS, 0) / worstDeviation(h, LOW_PASS, 1);
        EXPECT_NEAR(ratio, 10.0, 0.3) << "length " << length;  // grid sampling leaves a few per cent
    }
    const Request equal{"equal", LOW_PASS.edges, LOW_PASS.desired, {0.01, 0.01}};
    std::vector<double> h;
    ASSERT_EQ(designLarge(equal, 101, 16, h).code, REMEZ_OK);
    EXPECT_NEAR(worstDeviation(h, equal, 0) / worstDeviation(h, equal, 1), 1.0, 0.05);
}

TEST(Design, EvenLengthDropsTheGridPointAtHalfTheSamplingRate)
{
    // L = 3 and L = 4 both have r = 2 and so the same grid step; the even one loses its top point.
    std::vector<double> h;
    const RemezResult odd = designFixed(LOW_PASS, 3, 16, h);
    ASSERT_EQ(odd.code, REMEZ_OK);
    const RemezResult even = designFixed(LOW_PASS, 4, 16, h);
    ASSERT_EQ(even.code, REMEZ_OK);
    EXPECT_EQ(even.gridPoints, odd.gridPoints - 1);
    EXPECT_TRUE(finiteAndSymmetric(h));
    // An even-length filter has a zero at half the sampling rate.
    EXPECT_NEAR(amplitude(h, 0.5), 0.0, 1e-15);
}

TEST(Design, BandWithCoincidentEdgesContributesOneGridPoint)
{
    const Request two{"two", {0.0, 0.2, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    const Request three{"three", {0.0, 0.2, 0.25, 0.25, 0.3, 0.5}, {1.0, 0.0, 0.0}, {0.01, 0.01, 0.01}};
    std::vector<double> h;
    const RemezResult without = designLarge(two, 61, 16, h);
    ASSERT_EQ(without.code, REMEZ_OK);
    const RemezResult with = designLarge(three, 61, 16, h);
    ASSERT_EQ(with.code, REMEZ_OK);
    EXPECT_EQ(with.gridPoints, without.gridPoints + 1);
    EXPECT_LT(std::fabs(amplitude(h, 0.25)), 0.02);  // the point is held near 0 like the stop band
}

TEST(Design, StopsAfter25IterationsAndReportsSuccess)
{
    const Request request{"limit",
                          {0.0, 0.12565478005148795, 0.14093485979270115, 0.2521570469811404, 0.26754367449095023, 0.5},
                          {0.0, 1.0, 0.0},
                          {0.001, 0.01, 0.001}};
    std::vector<double> h;
    const RemezResult limited = designLarge(request, 149, 16, h);
    ASSERT_EQ(limited.code, REMEZ_OK);
    EXPECT_EQ(limited.iterations, 25);
    EXPECT_TRUE(limited.stoppedAtLimit);
    EXPECT_TRUE(finiteAndSymmetric(h));
    // A design whose set settles says so too.
    const RemezResult settled = designLarge(LOW_PASS, 51, 16, h);
    ASSERT_EQ(settled.code, REMEZ_OK);
    EXPECT_LT(settled.iterations, 25);
    EXPECT_FALSE(settled.stoppedAtLimit);
}

TEST(Design, FallingDeviationReportsNoConvergenceAndLeavesTheArray)
{
    // The same design fails in scipy.signal.remez at iteration 12.
    const Request request{"narrow", {0.0, 0.2, 0.205, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    std::vector<double> h;
    EXPECT_EQ(designLarge(request, 1001, 16, h).code, REMEZ_NO_CONVERGENCE);
    EXPECT_TRUE(untouched(h));
}

TEST(Design, ThreadCountDoesNotChangeABit)
{
    const Request request{"low", {0.0, 0.2, 0.2 + 5.0 / 2001, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    const int length = 2001;
    std::vector<double> one, all;
    const RemezResult oneThread = designLarge(request, length, 16, one, 1);
    EXPECT_EQ(oneThread.threads, 1);
    const RemezResult allThreads = designLarge(request, length, 16, all, 0);
    ASSERT_EQ(oneThread.code, REMEZ_OK);
    ASSERT_EQ(allThreads.code, REMEZ_OK);
    EXPECT_EQ(std::memcmp(one.data(), all.data(), one.size() * sizeof(double)), 0);
}

// ---- the input ranges of remez.h ------------------------------------------------------

// Each request against both variants: touching or overlapping bands once designed garbage
// (max |h| of 11696 and 207) with REMEZ_OK, an edge above 0.5 gave REMEZ_NO_MEMORY and eleven
// bands were designed. Outside the ranges the result is REMEZ_NO_CONVERGENCE and the caller's
// array is left as it was; a transition of one grid step is within them.
TEST(InputRanges, TouchingOrOverlappingBandsAndValuesOutsideTheRangesAreRefused)
{
    const double step21 = 0.5 / (16 * 11);  // one grid step of 21 taps at density 16
    std::vector<double> elevenEdges;
    for (int b = 0; b < 11; ++b) {
        elevenEdges.push_back(0.045 * b);
        elevenEdges.push_back(0.045 * b + 0.02);
    }
    // (desired 0 in every band: a design that succeeds whenever it is run)
    const Request eleven{"eleven", elevenEdges, std::vector<double>(11, 0.0), std::vector<double>(11, 0.01)};
    const Request twoBands{"", {0.0, 0.2, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    struct Case {
        const char* name;
        Request request;
        int bandCount;  // as passed; -1: the request's own
        int length;
        int density;
        int fixedCode;  // expected of each variant
        int largeCode;
    };
    const int OK = REMEZ_OK;
    const int NC = REMEZ_NO_CONVERGENCE;
    const double nan = std::nan("");
    const Case cases[] = {
        {"touching", {"", {0.0, 0.2, 0.2, 0.5}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"touching, long", {"", {0.0, 0.2, 0.2, 0.5}, {1.0, 0.0}, {0.01, 0.01}}, -1, 101, 16, NC, NC},
        {"overlapping", {"", {0.0, 0.3, 0.2, 0.5}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"band edges reversed", {"", {0.0, 0.2, 0.5, 0.3}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"bands out of order", {"", {0.3, 0.5, 0.0, 0.2}, {0.0, 1.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"point band touching the next",
         {"", {0.0, 0.2, 0.3, 0.3, 0.3, 0.5}, {1, 0, 0}, {0.01, 0.01, 0.01}},
         -1,
         21,
         16,
         NC,
         NC},
        {"edge above 0.5", {"", {0.0, 0.2, 0.3, 0.9}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"edge below 0", {"", {-0.1, 0.2, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"edge not a number", {"", {0.0, nan, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.01}}, -1, 21, 16, NC, NC},
        {"eleven bands", eleven, -1, 21, 16, NC, NC},
        {"nine bands", eleven, 9, 21, 16, NC, NC},
        {"eight bands", eleven, 8, 21, 16, OK, OK},
        {"no band", twoBands, 0, 21, 16, NC, NC},
        {"two coefficients", twoBands, -1, 2, 16, NC, NC},
        {"8191 coefficients", twoBands, -1, 8191, 16, NC, NC},
        {"density 20", twoBands, -1, 21, 20, NC, NC},
        {"density 128", twoBands, -1, 21, 128, NC, NC},
        {"deviation 0", {"", {0.0, 0.2, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.0}}, -1, 21, 16, NC, NC},
        {"fifty coefficients", twoBands, -1, 50, 16, REMEZ_NO_MEMORY, OK},
        {"transition of one grid step",
         {"", {0.0, 0.2, 0.2 + step21, 0.5}, {1.0, 0.0}, {0.01, 0.01}},
         -1,
         21,
         16,
         OK,
         OK},
        {"band of one frequency",
         {"", {0.0, 0.2, 0.3, 0.3, 0.35, 0.5}, {1, 0, 0}, {0.01, 0.01, 0.01}},
         -1,
         21,
         16,
         OK,
         OK},
    };
    for (const Case& c : cases) {
        const int bands = c.bandCount >= 0 ? c.bandCount : bandsOf(c.request);
        for (const bool fixed : {true, false}) {
            std::vector<double> h(c.length, UNTOUCHED);
            const double* e = c.request.edges.data();
            const double* d = c.request.desired.data();
            const double* v = c.request.deviations.data();
            const int code = fixed ? remezDesignFixed(bands, c.length, e, d, v, h.data(), c.density).code
                                   : remezDesignLarge(bands, c.length, e, d, v, h.data(), c.density).code;
            EXPECT_EQ(code, fixed ? c.fixedCode : c.largeCode) << c.name << (fixed ? ", fixed" : ", large");
            if (code == REMEZ_OK) EXPECT_TRUE(finiteAndSymmetric(h)) << c.name;
            else EXPECT_TRUE(untouched(h)) << c.name;
        }
    }
}

// ---- degenerate requests --------------------------------------------------------------

struct Degenerate {
    std::string name;
    Request request;
    int length;
    int density;
};

// GoogleTest finds this overload through the namespace of its argument; without it a failure would
// print the bytes of the struct.
void PrintTo(const Degenerate& d, std::ostream* os) { *os << d.name; }

class DegenerateRequest : public ::testing::TestWithParam<Degenerate> {};

TEST_P(DegenerateRequest, GivesAResultCodeOrFiniteSymmetricCoefficients)
{
    const Degenerate& c = GetParam();
    std::vector<double> h;
    const int code = c.length <= 49 ? designFixed(c.request, c.length, c.density, h).code
                                    : designLarge(c.request, c.length, c.density, h).code;
    if (code == REMEZ_OK) EXPECT_TRUE(finiteAndSymmetric(h));
    else EXPECT_TRUE(untouched(h)) << "code " << code;
    EXPECT_TRUE(code == REMEZ_OK || code == REMEZ_NO_CONVERGENCE) << "code " << code;
}

// One frequency gives one grid point, while 41 taps have 21 cosine functions to settle.
const Request POINT_BAND{"", {0.25, 0.25}, {1.0}, {0.01}};
// An even length drops the grid point at 0.5, the only frequency this request has.
const Request POINT_AT_HALF{"", {0.5, 0.5}, {0.0}, {0.01}};
// With 400 taps at density 16 a grid step is 0.5 / (16 * 200) = 0.00015625, wider than the whole
// first band.
const Request TINY_BANDS{"", {0.1, 0.1001, 0.3, 0.3}, {1.0, 0.0}, {0.01, 0.01}};
// The bands share the edge 0.25, so the desired value would have to jump from 1 to 0 at one
// frequency.
const Request NO_TRANSITION{"", {0.0, 0.25, 0.25, 0.5}, {1.0, 0.0}, {0.01, 0.001}};
// Eight point bands stand against 23 cosine functions for 45 taps and 150 for 300 taps.
const Request EIGHT_POINTS{"",
                           {0.0, 0.0, 0.07, 0.07, 0.14, 0.14, 0.21, 0.21, 0.28, 0.28, 0.35, 0.35, 0.42, 0.42, 0.5, 0.5},
                           {1, 0, 1, 0, 1, 0, 1, 0},
                           {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}};
// The third band repeats the frequency at which the second ends, which joins touching bands with
// the end point that an even length drops.
const Request TOP_DOUBLE{"", {0.0, 0.3, 0.4, 0.5, 0.5, 0.5}, {1.0, 0.0, 0.0}, {0.01, 0.01, 0.01}};

// 8190 taps is the top of the accepted range. There r = 4095 and the step is about 0.0000076, so
// the first of the TINY_BANDS spans only some 13 steps, far fewer than there are cosine functions.
INSTANTIATE_TEST_SUITE_P(Cases, DegenerateRequest,
                         ::testing::Values(Degenerate{"one_point_odd", POINT_BAND, 41, 16},
                                           Degenerate{"one_point_three_taps", POINT_BAND, 3, 16},
                                           Degenerate{"one_point_at_half_even", POINT_AT_HALF, 40, 16},
                                           Degenerate{"one_point_at_half_four_taps", POINT_AT_HALF, 4, 64},
                                           Degenerate{"tiny_bands_many_taps", TINY_BANDS, 400, 16},
                                           Degenerate{"tiny_bands_fixed", TINY_BANDS, 49, 64},
                                           Degenerate{"no_transition", NO_TRANSITION, 61, 16},
                                           Degenerate{"no_transition_even", NO_TRANSITION, 48, 32},
                                           Degenerate{"eight_points", EIGHT_POINTS, 45, 16},
                                           Degenerate{"eight_points_long", EIGHT_POINTS, 300, 64},
                                           Degenerate{"double_point_at_half_even", TOP_DOUBLE, 30, 16},
                                           Degenerate{"longest_on_tiny_bands", TINY_BANDS, 8190, 16}),
                         [](const ::testing::TestParamInfo<Degenerate>& info) { return info.param.name; });

// Requests whose exchange ends with coefficients far above every desired value: a response
// that runs away in the wide gaps between narrow bands (an interpolant through hundreds of
// extremal points crowded into them), or an equal ripple of pure rounding noise on a desired
// value of a denormal. Each once came back as REMEZ_OK with such coefficients (up to 1E+077);
// no design exceeds ten times the largest desired amplitude plus the largest deviation.
TEST(Design, CoefficientsFarAboveTheDesiredValuesAreNoDesign)
{
    struct Case {
        Request request;
        int length;
        int density;
    };
    const Case cases[] = {
        {{"denormal desired value on one narrow band", {0.0, 0.1409246967269398}, {4.9406564584124654e-324}, {1e-6}},
         619,
         32},
        {{"four narrow bands with wide gaps",
          {0.0, 0.041818608913732055, 0.065829153334410223, 0.088139708000873007, 0.18804902345166313,
           0.22893609337934759, 0.3206387450835097, 0.43645294217097269},
          {0.0, 0.5, 2.6265283702655298, 2.0},
          {0.024403607151095231, 0.00073099084857312609, 0.01055961528796024, 0.00024565987789151221}},
         519,
         64},
    };
    for (const Case& c : cases) {
        std::vector<double> h;
        EXPECT_EQ(designLarge(c.request, c.length, c.density, h).code, REMEZ_NO_CONVERGENCE) << c.request.name;
        EXPECT_TRUE(untouched(h)) << c.request.name;
    }
}

TEST(Design, RandomRequestsGiveAResultCodeOrFiniteSymmetricCoefficients)
{
    std::mt19937 random(7);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    int succeeded = 0;
    const int designs = 300;
    for (int i = 0; i < designs; ++i) {
        const int length = chance(0.5) ? std::uniform_int_distribution<int>(3, 49)(random)
                                       : std::uniform_int_distribution<int>(50, 600)(random);
        const int density = 16 << std::uniform_int_distribution<int>(0, 2)(random);
        const int bands = std::uniform_int_distribution<int>(1, 8)(random);
        Request s;
        s.edges.resize(2 * bands);
        for (double& e : s.edges) e = uniform(0.0, 0.5);
        std::sort(s.edges.begin(), s.edges.end());
        if (chance(0.5)) s.edges.front() = 0.0;
        if (chance(0.5)) s.edges.back() = 0.5;
        for (int b = 0; b < bands; ++b) {
            if (chance(0.15)) s.edges[2 * b + 1] = s.edges[2 * b];
            if (b > 0 && chance(0.15)) s.edges[2 * b] = s.edges[2 * b - 1];
            s.desired.push_back(chance(0.5) ? 0.0 : uniform(0.0, 2.0));
            s.deviations.push_back(std::pow(10.0, uniform(-5.0, -0.5)));
        }
        std::vector<double> h;
        const int code = length <= 49 ? designFixed(s, length, density, h).code
                                      : designLarge(s, length, density, h).code;
        ASSERT_TRUE(code == REMEZ_OK || code == REMEZ_NO_CONVERGENCE) << "design " << i;
        if (code == REMEZ_OK) {
            ++succeeded;
            ASSERT_TRUE(finiteAndSymmetric(h)) << "design " << i;
        } else {
            ASSERT_TRUE(untouched(h)) << "design " << i;
        }
        bool separated = true;  // touching bands are refused before any storage is sought
        for (int b = 1; b < bands; ++b) separated = separated && s.edges[2 * b] > s.edges[2 * b - 1];
        if (i % 50 == 0 && separated) {
            // The out-of-storage path on the same kind of input.
            remezFailNextAllocation();
            std::vector<double> g;
            EXPECT_EQ(designLarge(s, std::max(length, 50), density, g).code, REMEZ_NO_MEMORY);
            EXPECT_TRUE(untouched(g));
        }
    }
    EXPECT_GT(succeeded, designs / 10);
}

}  // namespace
