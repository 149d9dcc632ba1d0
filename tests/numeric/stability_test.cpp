// Stability of stored denominators against exact truth (the step-down recursion in
// rational arithmetic), their largest pole radius against mpmath's roots at 60 digits,
// and the peak gain of stored filters against mpmath at 40 digits; all written by
// tests/reference/stability_reference.py. The cases include poles exactly on the circle
// (1 + a1 + a2 = 0 in doubles among them), poles a few ulps inside and outside it at
// degrees 8 to 48, crowded poles of ordinary designs, and the rounded 16-bit denominators
// of elliptic low passes whose poles just leave the circle.

#include "numeric/stability.h"
#include "numeric/peak_gain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StabilityCase {
    std::string name;
    std::vector<double> a;
    bool stable = false;
    double radius = 0.0;
};

struct PeakCase {
    std::string name;
    std::vector<double> b;
    std::vector<double> a;
    double peak = 0.0;
};

std::vector<std::string> dataLines(const char* file)
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(REFERENCE_DIR) + "/" + file);
    std::string text;
    while (std::getline(in, text))
        if (!text.empty() && text[0] != '#') lines.push_back(text);
    return lines;
}

std::vector<StabilityCase> stabilityCases()
{
    std::vector<StabilityCase> cases;
    for (const std::string& line : dataLines("stability_cases.txt")) {
        std::istringstream fields(line);
        StabilityCase c;
        int n = 0;
        int stable = 0;
        fields >> c.name >> n;
        c.a.resize(static_cast<size_t>(n) + 1);
        for (double& v : c.a) fields >> v;
        fields >> stable >> c.radius;
        c.stable = stable == 1;
        if (!fields) ADD_FAILURE() << "unreadable case " << c.name;
        cases.push_back(c);
    }
    return cases;
}

std::vector<PeakCase> peakCases()
{
    std::vector<PeakCase> cases;
    for (const std::string& line : dataLines("stability_peaks.txt")) {
        std::istringstream fields(line);
        PeakCase c;
        int n = 0;
        fields >> c.name >> n;
        c.b.resize(static_cast<size_t>(n) + 1);
        c.a.resize(static_cast<size_t>(n) + 1);
        for (double& v : c.b) fields >> v;
        for (double& v : c.a) fields >> v;
        fields >> c.peak;
        if (!fields) ADD_FAILURE() << "unreadable case " << c.name;
        cases.push_back(c);
    }
    return cases;
}

int degree(const StabilityCase& c) { return static_cast<int>(c.a.size()) - 1; }

TEST(StrictlyStable, DataCoverTheCircleAndBothSidesOfIt)
{
    const auto cases = stabilityCases();
    int onCircle = 0, stable = 0, unstable = 0, high = 0;
    for (const auto& c : cases) {
        onCircle += c.radius == 1.0;
        stable += c.stable;
        unstable += !c.stable;
        high += degree(c) >= 24;
    }
    EXPECT_GE(cases.size(), 80u);
    EXPECT_GE(onCircle, 8);
    EXPECT_GE(stable, 30);
    EXPECT_GE(unstable, 30);
    EXPECT_GE(high, 20);
}

// The verdict for the doubles as stored, whatever the margin: a pole exactly on the circle
// is not strictly inside, one an ulp inside is.
TEST(StrictlyStable, AgreesWithExactArithmetic)
{
    for (const auto& c : stabilityCases()) EXPECT_EQ(strictlyStable(c.a.data(), degree(c)), c.stable) << c.name;
}

TEST(StrictlyStable, PoleAtOneOfTheHighPassDesignIsNotInside)
{
    const double a[] = {1.0, -1.999999996179791, 0.99999999617979096};
    ASSERT_EQ(a[0] + a[1] + a[2], 0.0);  // each partial sum exact by Sterbenz's lemma
    EXPECT_FALSE(strictlyStable(a, 2));
}

// Poles 2 and 1/2 (and -2, -1/2): the first reflection coefficient is exactly 1, where the
// step-down cannot decide and the roots must; one root lies outside.
TEST(StrictlyStable, AReflectionCoefficientOfExactlyOneIsDecidedByTheRoots)
{
    const double positive[] = {1.0, -2.5, 1.0};
    const double negative[] = {1.0, 2.5, 1.0};
    EXPECT_FALSE(strictlyStable(positive, 2));
    EXPECT_FALSE(strictlyStable(negative, 2));
}

TEST(StrictlyStable, WhatIsNotAPolynomialIsNotStable)
{
    const double nan = std::nan("");
    const double zeroLead[] = {0.0, 0.5};
    const double notFinite[] = {1.0, nan, 0.25};
    const double infinite[] = {1.0, 0.5, HUGE_VAL};
    const double constant[] = {-3.0};
    const double zero[] = {0.0};
    const double zeros[] = {0.0, 0.0, 0.0};
    EXPECT_FALSE(strictlyStable(zero, 0));
    EXPECT_FALSE(strictlyStable(zeros, 2));
    EXPECT_FALSE(strictlyStable(zeroLead, 1));
    EXPECT_FALSE(strictlyStable(notFinite, 2));
    EXPECT_FALSE(strictlyStable(infinite, 2));
    EXPECT_TRUE(strictlyStable(constant, 0));
}

// Cases decided only by exact arithmetic (poles within a few ulps of the circle at degree
// 24) take milliseconds, not seconds.
TEST(StrictlyStable, ExactDecisionsAreQuick)
{
    const auto start = std::chrono::steady_clock::now();
    int decided = 0;
    for (const auto& c : stabilityCases())
        if (degree(c) <= 24) decided += strictlyStable(c.a.data(), degree(c)) == c.stable;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(decided, 50);
    EXPECT_LT(seconds, 1.0);
}

TEST(LargestPoleRadius, AgreesWithMpmathRoots)
{
    double worst = 0.0;
    for (const auto& c : stabilityCases()) {
        if (c.a[0] == 0.0) continue;
        const double r = largestPoleRadius(c.a.data(), degree(c));
        if (c.radius == 0.0) {
            EXPECT_EQ(r, 0.0) << c.name;
            continue;
        }
        const double error = std::fabs(r - c.radius) / c.radius;
        EXPECT_LE(error, 1e-10) << c.name << ": " << r << " against " << c.radius;
        worst = std::max(worst, error);
    }
    std::printf("largest pole radius: worst relative error %.3g\n", worst);
}

TEST(PeakGain, AgreesWithMpmath)
{
    const auto cases = peakCases();
    ASSERT_GE(cases.size(), 12u);
    double worst = 0.0;
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.a.size()) - 1;
        const double peak = peakGain(c.b.data(), c.a.data(), n);
        const double error = std::fabs(peak - c.peak) / c.peak;
        EXPECT_LE(error, 1e-8) << c.name << ": " << peak << " against " << c.peak;
        worst = std::max(worst, error);
    }
    std::printf("peak gain: worst relative error %.3g\n", worst);
}

TEST(PeakGain, NotFiniteOrNoDenominatorOnTheCircleGivesHugeVal)
{
    const double b[] = {1.0, 1.0};
    const double atOne[] = {1.0, -1.0};
    const double notFinite[] = {1.0, std::nan("")};
    EXPECT_EQ(peakGain(b, atOne, 1), HUGE_VAL);
    EXPECT_EQ(peakGain(b, notFinite, 1), HUGE_VAL);
}

// A pole 4e-16 inside the circle at z = -1 puts the whole resonance at half the rate:
// H(-1) = (b0 - b1) / (1 - a1) = 1 exactly, while at the angle of pi rounded to a double
// the gain is only about 0.96. The peak is the one at half the rate itself.
TEST(PeakGain, ResonanceAtHalfTheRateIsMeasuredThere)
{
    const double a[] = {1.0, 1.0 - 0x1p-51};
    const double b[] = {0x1p-52, -0x1p-52};
    EXPECT_NEAR(peakGain(b, a, 1), 1.0, 1e-9);
}

}  // namespace
