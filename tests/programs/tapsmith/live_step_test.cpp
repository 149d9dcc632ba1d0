// Tapsmith's drag with Live design on: each step designs the size the release would design
// (the estimate with Auto-ncoeff, the typed size without), and the release lists it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/file_commands.h"
#include "app/plot/band_drag.h"
#include "app/plot/plot_geometry.h"
#include "programs/tapsmith/fir_driver.h"
#include "programs/tapsmith/fir_size_estimate.h"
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
    // Drags the passband's right edge `dx` pixels to the left, in steps of `step`.
    void dragPassEdge(int dx, int step = 5)
    {
        const PixelRect r = doc->spec.bands[0].screenRect;
        const int y = (r.top + r.bottom) / 2;
        pressOnPlot(cycle, r.right, y, MouseButton::Left, false);
        for (int x = step; x <= -dx; x += step) moveOnPlot(cycle, r.right - x, y, false);
    }
};

std::string fileText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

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

// Save in the middle of a drag writes the listing with the values of its own design, which
// the steps had replaced: a 1001-tap listing shows its header only, and Save appends the
// design's values.
TEST_F(LiveStep, SaveDuringTheDragWritesTheValuesOfTheListedDesign)
{
    cycle.setAutoEstimate(false);
    doc->spec.bands[0].highEdge = 0.2;
    doc->spec.bands[1].lowEdge = 0.2009;
    placeAllBands(*doc);
    compute("1001");  // the question before a long design is answered OK
    ASSERT_TRUE(doc->tooManyToShow);
    const std::string path = testing::TempDir() + "live_step_save.txt";
    ui.dialogChoice = std::make_pair(path, std::string("live_step_save.txt"));
    ASSERT_TRUE(saveListingAs(cycle));
    const std::string saved = fileText(path);
    const double listedTap = doc->designed.numerator[500];

    // The stopband's top 4 pixels lower: a little more attenuation.
    const PixelRect stop = doc->spec.bands[1].screenRect;
    const int x = (stop.left + stop.right) / 2;
    pressOnPlot(cycle, x, stop.top, MouseButton::Right, false);
    moveOnPlot(cycle, x, stop.top + 4, false);
    ASSERT_FALSE(doc->resultsStale);  // the step designed
    ASSERT_NE(doc->designed.numerator[500], listedTap);
    ASSERT_TRUE(saveListing(cycle));
    EXPECT_EQ(fileText(path), saved);
    EXPECT_EQ(doc->designed.numerator[500], listedTap);
    EXPECT_TRUE(doc->resultsStale);  // what the plot shows is not what was saved

    // The drag goes on; its release designs and lists again.
    moveOnPlot(cycle, x, stop.top + 8, false);
    ui.clear();
    releaseOnPlot(cycle);
    EXPECT_THAT(ui.messages(), testing::ElementsAre("Are you sure?\r\n  1001 coefficients may take awhile!"));
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_NE(doc->designed.numerator[500], listedTap);
    std::remove(path.c_str());
}

}  // namespace
