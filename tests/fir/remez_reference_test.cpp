// The Remez exchange against references that do not share its code:
//  - designs computed by scipy.signal.remez (tests/reference/remez_cases.txt): the coefficients
//    within 1e-10 of the largest, and the number of iterations scipy ran;
//  - invariants on random requests: finite, symmetric coefficients, an equal ripple on the
//    design grid by the alternation check of the fuzz target (support/remez_equiripple.h), and
//    both variants writing the same bits.
// That the vectorised kernels and the worker threads change no bit is held in
// remez_kernels_test.cpp and remez_threads_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fir/remez.h"
#include "support/remez_equiripple.h"

namespace {

constexpr double UNTOUCHED = 12345.678;

struct DesignRequest {
    int length = 0;
    int density = 16;
    std::vector<double> edges;  // 2 per band
    std::vector<double> desired;
    std::vector<double> deviations;
};

int bandsOf(const DesignRequest& s) { return static_cast<int>(s.desired.size()); }

// Designs into an array prefilled with UNTOUCHED.
RemezResult designLarge(const DesignRequest& s, std::vector<double>& out)
{
    out.assign(s.length, UNTOUCHED);
    return remezDesignLarge(bandsOf(s), s.length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            s.density);
}

RemezResult designFixed(const DesignRequest& s, std::vector<double>& out)
{
    out.assign(s.length, UNTOUCHED);
    return remezDesignFixed(bandsOf(s), s.length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            s.density);
}

std::string describe(const DesignRequest& s)
{
    std::ostringstream text;
    text.precision(17);
    text << "length " << s.length << " density " << s.density << " edges";
    for (double e : s.edges) text << ' ' << e;
    text << " desired";
    for (double d : s.desired) text << ' ' << d;
    text << " deviations";
    for (double d : s.deviations) text << ' ' << d;
    return text.str();
}

// A random request of the kind the design driver can pass: 1 to 8 bands with ascending
// edges in 0 .. 0.5, some bands reduced to a single frequency, some transitions of zero width
// (which the engine refuses), desired amplitudes from a few typical values, deviations from
// 1e-4 to 0.2.
DesignRequest randomRequest(std::mt19937& random, int longest)
{
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    DesignRequest s;
    s.length = chance(0.6) ? std::uniform_int_distribution<int>(3, 60)(random)
                           : std::uniform_int_distribution<int>(61, longest)(random);
    const int densities[] = {16, 32, 64};
    s.density = densities[std::uniform_int_distribution<int>(0, 2)(random)];
    const int bands = std::uniform_int_distribution<int>(1, 8)(random);
    std::vector<double> points(2 * bands);
    for (double& p : points) p = uniform(0.0, 0.5);
    std::sort(points.begin(), points.end());
    if (chance(0.6)) points.front() = 0.0;
    if (chance(0.6)) points.back() = 0.5;
    for (int b = 0; b < bands; ++b) {
        if (chance(0.1)) points[2 * b + 1] = points[2 * b];           // a band of one frequency
        if (b > 0 && chance(0.1)) points[2 * b] = points[2 * b - 1];  // no transition band
    }
    const double amplitudes[] = {0.0, 1.0, 0.5, 2.0};
    for (int b = 0; b < bands; ++b) {
        s.desired.push_back(chance(0.8) ? amplitudes[std::uniform_int_distribution<int>(0, 3)(random)]
                                        : uniform(0.0, 3.0));
        s.deviations.push_back(std::pow(10.0, uniform(-4.0, std::log10(0.2))));
    }
    s.edges = points;
    return s;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool symmetric(const std::vector<double>& h)
{
    for (size_t k = 0; k < h.size(); ++k)
        if (!std::isfinite(h[k]) || !(h[k] == h[h.size() - 1 - k])) return false;
    return true;
}

bool untouched(const std::vector<double>& h)
{
    return std::all_of(h.begin(), h.end(), [](double v) { return v == UNTOUCHED; });
}

// The alternation check at nine tenths of the largest weighted error: of these designs the one
// farthest from an equal ripple (2000 taps) has r + 1 alternations above 0.99 of it.
bool equiripple(const DesignRequest& s, const std::vector<double>& h)
{
    return remezEquiripple(h.data(), s.length, s.density, s.edges, s.desired, s.deviations, bandsOf(s), 0.9L);
}

// ---- scipy reference designs -------------------------------------------------------------

struct ReferenceCase {
    std::string name;
    DesignRequest request;
    std::vector<double> coefficients;
    int iterations = 0;  // scipy's exchange iterations
};

std::vector<ReferenceCase> readReferenceCases()
{
    std::vector<ReferenceCase> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/remez_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ReferenceCase c;
        int bands = 0;
        fields >> c.name >> c.request.length >> c.request.density >> bands;
        auto readDoubles = [&](std::vector<double>& to, int count) {
            to.resize(count);
            for (double& v : to) fields >> v;
        };
        readDoubles(c.request.edges, 2 * bands);
        readDoubles(c.request.desired, bands);
        readDoubles(c.request.deviations, bands);
        readDoubles(c.coefficients, c.request.length);
        fields >> c.iterations;
        if (fields) cases.push_back(c);
    }
    return cases;
}

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class ScipyReference : public ::testing::TestWithParam<ReferenceCase> {};

// scipy's design, within 1e-10 of its largest coefficient, after as many iterations as scipy
// ran (an exchange that took another path to the same set would show here only); and the
// design's invariants.
TEST_P(ScipyReference, AgreesWithScipy)
{
    const ReferenceCase& c = GetParam();
    std::vector<double> ours;
    const RemezResult result = designLarge(c.request, ours);
    ASSERT_EQ(result.code, REMEZ_OK);
    ASSERT_EQ(ours.size(), c.coefficients.size());
    EXPECT_EQ(result.floorCount, 0) << "scipy has no floor; choose another case";
    EXPECT_EQ(result.iterations, c.iterations);
    double largest = 0.0;
    for (double v : c.coefficients) largest = std::max(largest, std::fabs(v));
    for (size_t k = 0; k < ours.size(); ++k)
        ASSERT_NEAR(ours[k], c.coefficients[k], 1e-10 * largest) << "coefficient " << k;
    EXPECT_TRUE(symmetric(ours));
    if (!result.stoppedAtLimit) {
        EXPECT_TRUE(equiripple(c.request, ours));
    }
    if (c.request.length <= 49) {
        std::vector<double> fixed;
        ASSERT_EQ(designFixed(c.request, fixed).code, REMEZ_OK);
        EXPECT_TRUE(sameBits(ours, fixed));
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, ScipyReference, ::testing::ValuesIn(readReferenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(ScipyReferenceData, IsPresent) { EXPECT_GE(readReferenceCases().size(), 33u); }

// ---- random requests ---------------------------------------------------------------

// What every design must be, on requests of every kind the driver can pass: REMEZ_OK with
// finite, symmetric coefficients, equiripple on the design grid unless the exchange stopped at
// its limit, or a failure that leaves the array as it was; up to 49 taps, the same result code
// and the same bits from both variants.
TEST(RandomRequests, DesignsAreSymmetricEquirippleAndTheVariantsAgree)
{
    std::mt19937 random(20240611);
    const int designs = 300;
    int settled = 0;
    int bothVariants = 0;
    for (int i = 0; i < designs; ++i) {
        const DesignRequest request = randomRequest(random, 600);
        std::vector<double> large;
        const RemezResult result = designLarge(request, large);
        ASSERT_TRUE(result.code == REMEZ_OK || result.code == REMEZ_NO_CONVERGENCE) << describe(request);
        if (request.length <= 49) {
            std::vector<double> fixed;
            ASSERT_EQ(designFixed(request, fixed).code, result.code) << describe(request);
            ASSERT_TRUE(sameBits(fixed, large)) << describe(request);
            bothVariants += result.code == REMEZ_OK;
        }
        if (result.code != REMEZ_OK) {
            ASSERT_TRUE(untouched(large)) << describe(request);
            continue;
        }
        ASSERT_TRUE(symmetric(large)) << describe(request);
        if (result.stoppedAtLimit) continue;
        ++settled;
        ASSERT_TRUE(equiripple(request, large)) << describe(request);
    }
    // The checks must not be vacuous.
    EXPECT_GT(settled, designs / 10);
    EXPECT_GT(bothVariants, designs / 10);
}

}  // namespace
