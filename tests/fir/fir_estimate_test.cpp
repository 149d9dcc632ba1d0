#include "fir/fir_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FirEstimate, TruncatesLowPassesAndForcesHighPassesOdd)
{
    // 0.4238 dB and -26.02 dB with a transition of 0.0353 give N = 30.89.
    const double lp = 20 * std::log10(1.05);
    const double ls = 20 * std::log10(0.05);
    const double low[] = {0.0, 0.2353};
    const double high[] = {0.2, 0.5};
    const double lowPass[] = {lp, ls};
    const double highPass[] = {ls, lp};
    EXPECT_EQ(estimateFirLength(FirShape::LowPass, low, high, lowPass), 30);
    EXPECT_EQ(estimateFirLength(FirShape::HighPass, low, high, highPass), 31);
    EXPECT_EQ(estimateFirLength(static_cast<FirShape>(4), low, high, lowPass), 0);
    EXPECT_EQ(estimateFirLength(static_cast<FirShape>(-1), low, high, lowPass), 0);
}

// Bands the formulas cannot handle give the largest size, which the design
// driver then refuses, instead of whatever converting a non-number would give.
TEST(FirEstimate, BandsBeyondTheFormulasGiveTheLargestSize)
{
    const double low[] = {0.0, 0.25};
    const double high[] = {0.25, 0.5};
    const double narrowHigh[] = {0.24999, 0.5};
    const double overlap[] = {0.3, 0.5};
    const double good[] = {0.4238, -26.02};
    const double flat[] = {0.0, -26.02};
    const double below[] = {-1.0, -26.02};
    const double nan[] = {std::numeric_limits<double>::quiet_NaN(), -26.02};
    constexpr FirShape LOW = FirShape::LowPass;
    EXPECT_EQ(estimateFirLength(LOW, low, narrowHigh, good), 32767);  // N above 32767
    EXPECT_EQ(estimateFirLength(LOW, low, high, good), 32767);        // zero transition width
    EXPECT_EQ(estimateFirLength(LOW, low, overlap, good), 32767);     // negative width
    EXPECT_EQ(estimateFirLength(FirShape::HighPass, low, overlap, good), 32767);
    for (const double* levels : {flat, below, nan}) {
        const double lowEdges[] = {0.0, 0.275};
        const double highEdges[] = {0.225, 0.5};
        EXPECT_EQ(estimateFirLength(LOW, lowEdges, highEdges, levels), 32767) << levels[0];
    }
}

}  // namespace
