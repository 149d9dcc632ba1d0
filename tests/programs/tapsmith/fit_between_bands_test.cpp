// Fit > Size counts a length whose response peaks between the bands above the bands beside
// it as one that misses: the band pass whose upper transition band is four times as wide as
// its lower one peaks there at +47.4 dB with 174 taps, where every band meets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/band_editing.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/fit_session.h"

namespace {

struct FitBetweenBands : FitSession<TapsmithEngine, Program::Tapsmith> {
    void SetUp() override
    {
        FitSession::SetUp();
        selectFilterClass(cycle, FilterClass::BandPass, std::nullopt, false);
        const double edges[] = {0.0, 0.29, 0.301, 0.36, 0.402, 0.5};
        const double deviations[] = {-40.0, 0.0869, -40.0};
        for (int i = 0; i < 3; ++i) {
            doc->spec.bands[i].lowEdge = edges[2 * i];
            doc->spec.bands[i].highEdge = edges[2 * i + 1];
            doc->spec.bands[i].deviation = deviations[i];
        }
    }
};

TEST_F(FitBetweenBands, ALengthThatPeaksBetweenTheBandsIsNoAnswer)
{
    // Every band of 174 taps meets; the peak between bands 2 and 3 does not.
    compute("174");
    ASSERT_TRUE(doc->designValid);
    const MeetsReport report = checkMeets(*doc);
    for (const BandMeets& b : report.bands) EXPECT_TRUE(b.meets);
    ASSERT_EQ(report.transitions.size(), 2u);
    EXPECT_FALSE(report.transitions[1].meets);
    EXPECT_GT(report.transitions[1].peak, 47.0);
    EXPECT_FALSE(report.meets);

    // Fit's answer, if any, meets between the bands too; where it finds none, it says why.
    // Lengths up to 400 hold the answers that 174 was taken for (every band meets from 174).
    ui.typeSizeBox("174");
    ui.clear();
    const FitSizeResult result = fitSize(cycle, FitSizeOptions{.largestSize = 400});
    if (result == FitSizeResult::Answered) {
        EXPECT_NE(doc->requestedSize, 174);
        EXPECT_TRUE(checkMeets(*doc).meets) << doc->requestedSize;
    } else {
        ASSERT_EQ(result, FitSizeResult::NoneMeets);
        EXPECT_THAT(ui.messages(),
                    testing::ElementsAre(testing::AllOf(
                        testing::StartsWith("No NCOEFF up to 400 meets the specification\r\nBetween bands 2 and 3 "
                                            "the response peaks at +"),
                        testing::HasSubstr("; UNIFORM narrows this transition band at NCOEFF "))));
    }
}

}  // namespace
