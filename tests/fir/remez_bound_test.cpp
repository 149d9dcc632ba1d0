// The de la Vallee Poussin bound of fir/remez_bound.h: below the best weighted error of its
// length and type, so below the largest weighted error the designed filter reaches on the
// extremal set (evaluated in long double from its taps, which the bound does not read), and
// close to the error it reaches over the bands where the set is final; none where the inputs
// give no bound.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fir/remez.h"
#include "fir/remez_bound.h"
#include "support/case_names.h"

namespace {

struct BoundCase {
    std::string name;
    int length;
    std::vector<double> edges, desired, deviations;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// The weighted error |A(f) - D_b| / d_b of the taps at f in band b, in long double.
double weightedError(const BoundCase& c, const std::vector<double>& taps, int b, long double f)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    long double a = 0.0L;
    for (int k = 0; k < c.length; ++k) a += taps[k] * std::cos(2.0L * pi * f * (k - (c.length - 1) / 2.0L));
    return static_cast<double>(std::fabs(a - c.desired[b]) / c.deviations[b]);
}

int bandOf(const BoundCase& c, double f)
{
    for (int b = 0; b < static_cast<int>(c.desired.size()); ++b)
        if (f >= c.edges[2 * b] && f <= c.edges[2 * b + 1]) return b;
    return -1;
}

// The largest weighted error of the taps at the given frequencies.
double largestAt(const BoundCase& c, const std::vector<double>& taps, const std::vector<double>& frequencies)
{
    double largest = 0.0;
    for (double f : frequencies) largest = std::max(largest, weightedError(c, taps, bandOf(c, f), f));
    return largest;
}

// The largest weighted error of the taps over the bands, on a grid of 64 points per 1 / L.
double largestOverBands(const BoundCase& c, const std::vector<double>& taps)
{
    double largest = 0.0;
    for (int b = 0; b < static_cast<int>(c.desired.size()); ++b) {
        const double low = c.edges[2 * b], high = c.edges[2 * b + 1];
        const int points = static_cast<int>(64.0 * c.length * (high - low)) + 1;
        for (int i = 0; i <= points; ++i)
            largest = std::max(largest, weightedError(c, taps, b, low + (high - low) * i / points));
    }
    return largest;
}

struct RemezBound : testing::TestWithParam<BoundCase> {};

// clang-format off
const BoundCase CASES[] = {
    {"Low pass 41", 41, {0, 0.2, 0.25, 0.5}, {1, 0}, {0.01, 0.001}},
    {"Low pass 42", 42, {0, 0.2, 0.25, 0.5}, {1, 0}, {0.01, 0.001}},
    {"Band pass 61", 61, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, {0, 1, 0}, {0.001, 0.01, 0.001}},
    {"Band pass 60", 60, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, {0, 1, 0}, {0.001, 0.01, 0.001}},
    {"Band stop 45", 45, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, {1, 0, 1}, {0.01, 0.003, 0.01}},
    {"Narrow low pass 401", 401, {0, 0.2, 0.2063, 0.5}, {1, 0}, {0.0116, 0.001}},
    {"Narrow low pass 400", 400, {0, 0.2, 0.2063, 0.5}, {1, 0}, {0.0116, 0.001}},
    // At fs/2 the taps of this length miss the equal ripple the set has: the bound is the set's.
    {"Narrow low pass 3997", 3997, {0, 0.2, 0.200629, 0.5}, {1, 0}, {0.011579, 0.001}},
};
// clang-format on

TEST_P(RemezBound, LiesBelowTheErrorTheDesignReachesAndCloseToIt)
{
    const BoundCase& c = GetParam();
    const int bands = static_cast<int>(c.desired.size());
    std::vector<double> taps(static_cast<std::size_t>(c.length));
    const RemezResult result =
        remezDesignLarge(bands, c.length, c.edges.data(), c.desired.data(), c.deviations.data(), taps.data(), 16, 1);
    ASSERT_EQ(result.code, REMEZ_OK);
    ASSERT_FALSE(result.stoppedAtLimit);
    ASSERT_EQ(result.extremalFrequencies.size(), static_cast<std::size_t>(c.length / 2 + c.length % 2 + 1));
    const double bound = remezLowerBound(bands, c.length, c.edges.data(), c.desired.data(), c.deviations.data(),
                                         result.extremalFrequencies.data(),
                                         static_cast<int>(result.extremalFrequencies.size()));
    // The theorem's own inequality for the designed filter: on the set its error reaches the bound.
    EXPECT_LE(bound, largestAt(c, taps, result.extremalFrequencies));
    // Over the bands at the shorter lengths only: a dense grid of the long one would take minutes.
    if (c.length < 1000) EXPECT_GE(bound, 0.98 * largestOverBands(c, taps));
}

INSTANTIATE_TEST_SUITE_P(Designs, RemezBound, testing::ValuesIn(CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

TEST(RemezBoundInputs, GiveNoBoundWhereTheSetCannotServe)
{
    const double edges[] = {0, 0.2, 0.25, 0.5};
    const double desired[] = {1, 0};
    const double deviations[] = {0.01, 0.001};
    const std::vector<double> tooFew{0.0, 0.1, 0.2, 0.25, 0.3};
    EXPECT_EQ(remezLowerBound(2, 11, edges, desired, deviations, tooFew.data(), 5), 0.0);
    const std::vector<double> between{0.0, 0.1, 0.2, 0.22, 0.3, 0.4, 0.5};  // 0.22 lies in no band
    EXPECT_EQ(remezLowerBound(2, 11, edges, desired, deviations, between.data(), 7), 0.0);
    const std::vector<double> unordered{0.0, 0.1, 0.05, 0.25, 0.3, 0.4, 0.5};
    EXPECT_EQ(remezLowerBound(2, 11, edges, desired, deviations, unordered.data(), 7), 0.0);
    const std::vector<double> halfway{0.0, 0.1, 0.2, 0.25, 0.35, 0.5};  // 0.5 with an even length
    EXPECT_EQ(remezLowerBound(2, 10, edges, desired, deviations, halfway.data(), 6), 0.0);
}

}  // namespace
