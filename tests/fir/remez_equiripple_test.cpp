// REMEZ_OK means an equiripple design: the exchange's final check, through both entry points,
// against the largest weighted error of scipy.signal.remez's design of the same bands
// (tests/reference/remez_equiripple_cases.txt).
//
// Bands that nearly touch, or a band of one frequency next to another, with weights far apart
// put two extremal abscissas so close that their barycentric products fall below the floor of
// 1.0E-5; the exchange then settled on a set whose interpolant was no cosine polynomial and
// returned coefficients whose largest weighted error was 61 times (41 taps) and 13 times
// (4 taps) that of scipy's design. Such a design is REMEZ_NO_CONVERGENCE; the same bands a little
// apart design as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fir/remez.h"

namespace {

constexpr double UNTOUCHED = 12345.678;

struct Reference {
    int length = 0;
    int density = 0;
    std::vector<double> edges;
    std::vector<double> desired;
    std::vector<double> deviations;
    double largestWeightedError = 0.0;  // of scipy's design
};

std::map<std::string, Reference> readReferences()
{
    std::map<std::string, Reference> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/remez_equiripple_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Reference c;
        int bands = 0;
        fields >> name >> c.length >> c.density >> bands;
        auto readDoubles = [&](std::vector<double>& to, int count) {
            to.resize(count);
            for (double& v : to) fields >> v;
        };
        readDoubles(c.edges, 2 * bands);
        readDoubles(c.desired, bands);
        readDoubles(c.deviations, bands);
        fields >> c.largestWeightedError;
        if (fields) cases[name] = c;
    }
    return cases;
}

// The largest weighted error of h, sampled as the reference script samples scipy's design:
// 32 * length + 1 points over each band, edges included; weights (largest deviation) / (own).
double largestWeightedError(const std::vector<double>& h, const Reference& c)
{
    const double largestDeviation = *std::max_element(c.deviations.begin(), c.deviations.end());
    const int length = static_cast<int>(h.size());
    double largest = 0.0;
    for (size_t b = 0; b < c.desired.size(); ++b) {
        const double low = c.edges[2 * b];
        const double high = c.edges[2 * b + 1];
        const int count = low == high ? 1 : 32 * length + 1;
        for (int i = 0; i < count; ++i) {
            const double f = low + (high - low) * i / std::max(count - 1, 1);
            double a = 0.0;
            for (int k = 0; k < length; ++k) a += h[k] * std::cos(2.0 * M_PI * f * (k - (length - 1) / 2.0));
            largest = std::max(largest, std::fabs(a - c.desired[b]) * largestDeviation / c.deviations[b]);
        }
    }
    return largest;
}

TEST(FinalCheck, DesignsEquirippleOrReportsNoConvergenceAgainstScipy)
{
    const std::map<std::string, Reference> references = readReferences();
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        // bands 4.5e-10 apart: 61 and 81 times scipy's error with REMEZ_OK
        {"near_touching_41_d64", REMEZ_NO_CONVERGENCE},
        {"near_touching_801", REMEZ_NO_CONVERGENCE},
        // a band of one frequency 1e-10 above the first: 13 times
        {"point_band_4_taps", REMEZ_NO_CONVERGENCE},
        {"transition_41_d64", REMEZ_OK},
        {"gap_of_1e-5_41_d64", REMEZ_OK},
        {"point_band_apart_4_taps", REMEZ_OK},
        {"multiband_point_band_45", REMEZ_OK},
        {"lowpass_32", REMEZ_OK},
    };
    ASSERT_EQ(references.size(), std::size(cases));
    for (const Case& c : cases) {
        ASSERT_EQ(references.count(c.name), 1u) << c.name;
        const Reference& r = references.at(c.name);
        for (const bool fixed : {true, false}) {
            if (fixed && r.length > 49) continue;
            std::vector<double> h(r.length, UNTOUCHED);
            const int bands = static_cast<int>(r.desired.size());
            const int code = fixed ? remezDesignFixed(bands, r.length, r.edges.data(), r.desired.data(),
                                                      r.deviations.data(), h.data(), r.density)
                                         .code
                                   : remezDesignLarge(bands, r.length, r.edges.data(), r.desired.data(),
                                                      r.deviations.data(), h.data(), r.density)
                                         .code;
            const std::string what = std::string(c.name) + (fixed ? ", fixed" : ", large");
            EXPECT_EQ(code, c.code) << what;
            if (code == REMEZ_OK) {
                // An equiripple design on the grid scipy uses: its largest error is scipy's.
                EXPECT_LE(largestWeightedError(h, r), r.largestWeightedError * (1.0 + 1e-6)) << what;
            } else {
                EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](double v) { return v == UNTOUCHED; })) << what;
            }
        }
    }
}

// A band held at 0 whose extremal set is so crowded that every barycentric product falls below
// the floor: the ordinates are all 0, the interpolant the constant 0, which is the best
// approximation (no error at all), and the design is the zero filter.
TEST(FinalCheck, ABandHeldAtZeroUnderTheFloorIsTheZeroFilter)
{
    const double edges[] = {0.29843200174986945, 0.5};
    const double desired[] = {0.0};
    const double deviations[] = {0.019169010226669368};
    std::vector<double> h(87, UNTOUCHED);
    ASSERT_EQ(remezDesignLarge(1, 87, edges, desired, deviations, h.data(), 64).code, REMEZ_OK);
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](double v) { return v == 0.0; }));
    std::vector<double> g(41, UNTOUCHED);
    ASSERT_EQ(remezDesignFixed(1, 41, edges, desired, deviations, g.data(), 64).code, REMEZ_OK);
    EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](double v) { return v == 0.0; }));
}

// Frequencies closer than cos(2 pi f) resolves (within about 2e-9 of 0) have one abscissa:
// a polynomial in cos(2 pi f) takes one value at both. The search cannot judge the grid point
// beside an extremal one there (its barycentric form is 0 / 0); with two desired values the
// design once came back as REMEZ_OK with an error of 0.25 at one of them. With one desired value
// the point band is no constraint beyond the band beside it.
TEST(FinalCheck, FrequenciesTheCosineCannotTellApart)
{
    const Reference apart{21, 16, {0.0, 0.0, 1e-10, 0.2, 0.3, 0.5}, {1.0, 0.5, 0.0}, {0.01, 0.01, 0.01}, 0.0};
    std::vector<double> h(21, UNTOUCHED);
    EXPECT_EQ(
        remezDesignFixed(3, 21, apart.edges.data(), apart.desired.data(), apart.deviations.data(), h.data(), 16).code,
        REMEZ_NO_CONVERGENCE);
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](double v) { return v == UNTOUCHED; }));

    const Reference same{21, 16, {0.0, 0.0, 1e-10, 0.2, 0.3, 0.5}, {1.0, 1.0, 0.0}, {0.01, 0.01, 0.01}, 0.0};
    const Reference lowPass{21, 16, {0.0, 0.2, 0.3, 0.5}, {1.0, 0.0}, {0.01, 0.01}, 0.0};
    std::vector<double> g(21), l(21);
    ASSERT_EQ(
        remezDesignFixed(3, 21, same.edges.data(), same.desired.data(), same.deviations.data(), g.data(), 16).code,
        REMEZ_OK);
    ASSERT_EQ(remezDesignFixed(2, 21, lowPass.edges.data(), lowPass.desired.data(), lowPass.deviations.data(), l.data(),
                               16)
                  .code,
              REMEZ_OK);
    EXPECT_NEAR(largestWeightedError(g, same), largestWeightedError(l, lowPass),
                1e-6 * largestWeightedError(l, lowPass));
}

}  // namespace
