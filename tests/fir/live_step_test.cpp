// Tapsmith's drag with Live design on: each step designs the size the release would design
// (the estimate with Auto-ncoeff, the typed size without), and the release lists it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "document/band_drag.h"
#include "document/plot_geometry.h"
#include "fir/fir_driver.h"
#include "fir/fir_estimate.h"
#include "support/program_session.h"

namespace {

std::chrono::nanoseconds frozenClock() { return {}; }  // every pass takes no time

struct LiveStep : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    void SetUp() override
    {
        ProgramSession::SetUp();
        doc->view.plotRect = {80, 112, 580, 400};
        placeAllBands(*doc);
        cycle.setPassClock(frozenClock);
        cycle.setLiveDesign(true);  // designs the start-up low pass at once
        ASSERT_FALSE(doc->resultsStale);
    }
    // Drags the passband's right edge `dx` pixels, in steps of 5.
    void dragPassEdge(int dx)
    {
        const PixelRect r = doc->spec.bands[0].screenRect;
        const int y = (r.top + r.bottom) / 2;
        pressOnPlot(cycle, r.right, y, MouseButton::Left, false);
        for (int x = 5; x <= -dx; x += 5) moveOnPlot(cycle, r.right - x, y, false);
    }
};

TEST_F(LiveStep, DesignsTheEstimateWithAutoNcoeffAndTheTypedSizeWithout)
{
    dragPassEdge(-20);  // a wider transition: a shorter filter
    const int estimate = estimateFirSize(*doc);
    EXPECT_LT(estimate, 21);
    EXPECT_EQ(doc->designed.count, estimate);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_TRUE(doc->designValid);
    EXPECT_EQ(ui.listing.find(std::to_string(estimate) + " coefficients"), std::string::npos);
    releaseOnPlot(cycle);
    EXPECT_NE(ui.listing.find(std::to_string(estimate) + " coefficients: \r\n"), std::string::npos);

    cycle.setAutoEstimate(false);
    ui.typeSizeBox("31");
    dragPassEdge(-10);
    EXPECT_EQ(doc->designed.count, 31);
    EXPECT_FALSE(doc->resultsStale);
    releaseOnPlot(cycle);
    EXPECT_NE(ui.listing.find("31 coefficients: \r\n"), std::string::npos);
    EXPECT_EQ(doc->requestedSize, 31);
}

}  // namespace
