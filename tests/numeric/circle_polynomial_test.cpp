// The compensated kernel's sums and their bounds against 60-digit references
// (tests/reference/circle_polynomial_reference.py) where doubles cancel badly, and the
// certified extrema on filters whose extremes are known in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/certified_extrema.h"
#include "numeric/circle_polynomial.h"

namespace {

struct KernelCase {
    std::string name;
    int n = 0;
    double w = 0.0;
    std::vector<double> c;
    std::complex<double> sums[4];
};

std::vector<KernelCase> readKernelCases()
{
    std::vector<KernelCase> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/circle_polynomial_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        if (tag == "case") {
            cases.emplace_back();
            f >> cases.back().name >> cases.back().n >> cases.back().w;
        } else if (tag == "c") {
            double x = 0.0;
            while (f >> x) cases.back().c.push_back(x);
        } else if (tag == "s") {
            int m = 0;
            double re = 0.0, im = 0.0;
            f >> m >> re >> im;
            cases.back().sums[m] = {re, im};
        }
    }
    return cases;
}

// Compensated, every sum lies within its bound of the exact one, and the bound is near the
// rounding of the result itself (a few units of 1e-16 of the coefficients' scale times
// 1e-16), where Horner's rule in doubles errs by more than the value: the bound of the
// uncompensated sums holds as well, and is that much wider.
TEST(CirclePolynomial, BoundsHoldWhereDoublesCancel)
{
    const auto cases = readKernelCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const KernelCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(static_cast<int>(k.c.size()), k.n + 1);
        const CirclePoint x = circlePoint(k.w);
        EXPECT_LE(x.radiusError, 1e-30);
        std::complex<double> sums[4], plain[4];
        double errors[4], plainErrors[4];
        weightedSumsOnCircle(k.c.data(), k.n, 0.5 * k.n, x, 4, 4, sums, errors);
        weightedSumsOnCircle(k.c.data(), k.n, 0.5 * k.n, x, 4, 0, plain, plainErrors);
        double scale = 0.0;
        for (double v : k.c) scale += std::fabs(v);
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(m);
            const double exact = std::abs(k.sums[m]);
            EXPECT_LE(std::abs(sums[m] - k.sums[m]), errors[m]);
            EXPECT_LE(errors[m], 1e-15 * exact + 1e-28 * scale * std::pow(k.n + 1.0, m + 2));
            EXPECT_LE(std::abs(plain[m] - k.sums[m]), plainErrors[m]);
        }
        // The value alone, as the peak gain and the measurement's witnesses use it.
        double e = 0.0;
        const std::complex<double> v = evaluateOnCircle(k.c.data(), k.n, x, e);
        EXPECT_LE(std::abs(v - k.sums[0]), e);
    }
}

TEST(CirclePolynomial, HalfTheRateIsMinusOneExactly)
{
    const CirclePoint x = circlePoint(std::numbers::pi);
    EXPECT_EQ(x.hiRe, -1.0);
    EXPECT_EQ(x.hiIm, 0.0);
    EXPECT_EQ(x.loRe, 0.0);
    EXPECT_EQ(x.radiusError, 0.0);
}

// Extremes known in closed form: {1/2, 1/2} has |H| = cos(pi f); 1 / (1 - 0.9 z^-1) has
// |H| = 1 / |1 - 0.9 e^(-j 2 pi f)|, 10 at 0 and 1 / 1.9 at 0.5; a cascade of two such
// stages squares it. Each bound brackets the truth with its witness, within the gap the
// refinement aims at.
struct KnownExtremes {
    const char* what;
    double f1, f2;
    double max, min;
};

void expectBrackets(const BandExtrema& e, const KnownExtremes& k, ExtremaTolerance t)
{
    SCOPED_TRACE(k.what);
    EXPECT_GE(e.max.bound, k.max * (1.0 - 1e-15));
    EXPECT_LE(e.max.bound, k.max * (1.0 + 2.0 * t.relative) + t.absolute);
    EXPECT_LE(e.min.bound, k.min * (1.0 + 1e-15));
    EXPECT_GE(e.min.bound, k.min * (1.0 - 2.0 * t.relative) - t.absolute);
    EXPECT_LE(e.max.witnessValue - e.max.witnessError, k.max * (1.0 + 1e-15));
    EXPECT_GE(e.min.witnessValue + e.min.witnessError, k.min * (1.0 - 1e-15));
    EXPECT_GE(e.max.witnessFrequency, k.f1);
    EXPECT_LE(e.max.witnessFrequency, k.f2);
    EXPECT_FALSE(e.max.limitReached);
    EXPECT_FALSE(e.min.limitReached);
}

TEST(CertifiedExtrema, KnownExtremesOfShortFilters)
{
    const ExtremaTolerance t{1e-11, 1e-14, 1e-4, 9e-10};
    const double pi = std::numbers::pi;
    FirExtremaScratch scratch;
    allocateFirExtremaScratch(scratch);
    const double h[2] = {0.5, 0.5};
    ASSERT_TRUE(prepareFirExtrema(h, 2, scratch));
    for (const KnownExtremes& k :
         {KnownExtremes{"two taps 0.1 to 0.2", 0.1, 0.2, std::cos(0.1 * pi), std::cos(0.2 * pi)},
          KnownExtremes{"two taps at 0.3", 0.3, 0.3, std::cos(0.3 * pi), std::cos(0.3 * pi)},
          KnownExtremes{"two taps 0 to 0.5", 0.0, 0.5, 1.0, 0.0}})
        expectBrackets(firBandExtrema(scratch, h, 2, k.f1, k.f2, EXTREMA_BOTH, t), k, t);

    const double b[2] = {1.0, 0.0}, a[2] = {1.0, -0.9};
    const PolynomialRatio one[1] = {{b, a, 1}};
    const PolynomialRatio two[2] = {{b, a, 1}, {b, a, 1}};
    const auto level = [](double f) {
        return 1.0 / std::abs(1.0 - 0.9 * std::polar(1.0, -2.0 * std::numbers::pi * f));
    };
    expectBrackets(rationalBandExtrema(one, 1, 0.0, 0.5, EXTREMA_BOTH, t), {"one pole", 0.0, 0.5, 10.0, 1.0 / 1.9}, t);
    expectBrackets(rationalBandExtrema(two, 2, 0.1, 0.3, EXTREMA_BOTH, t),
                   {"two poles 0.1 to 0.3", 0.1, 0.3, level(0.1) * level(0.1), level(0.3) * level(0.3)}, t);
}

// A pole on the circle has no bound: the maximum is unbounded and says so.
TEST(CertifiedExtrema, APoleOnTheCircleIsUnbounded)
{
    const double b[2] = {1.0, 0.0}, a[2] = {1.0, -1.0};
    const PolynomialRatio stage[1] = {{b, a, 1}};
    const BandExtrema e = rationalBandExtrema(stage, 1, 0.0, 0.1, EXTREMA_MAX, {});
    EXPECT_EQ(e.max.bound, HUGE_VAL);
    EXPECT_TRUE(e.max.limitReached);
}

}  // namespace
