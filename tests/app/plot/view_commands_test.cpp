#include "app/plot/view_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "document/commands.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

void noListing(DesignDocument& doc) { doc.listingBuffer.clear(); }

struct Range {
    double xMin, xMax, yMin, yMax;
};

struct ViewCase {
    const char* name;
    MagnitudeUnits units;
    bool hz;  // Hz at 10000 samples per second: Nyquist 5000; otherwise normalized, 0.5
    Range from;
    int command;
    Range to;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

constexpr MagnitudeUnits DB = MagnitudeUnits::Decibel;
constexpr MagnitudeUnits LIN = MagnitudeUnits::Linear;
const double ULP_QUARTER = std::ldexp(1.0, -54);  // spacing of the doubles just above 0.25

// clang-format off
const ViewCase VIEWS[] = {
    {"YZoomInHalvesTheDecibels", DB, false, {0, 0.5, -50, 10}, CmdYZoomIn, {0, 0.5, -25, 5}},
    // Fit to the bands: the preset's levels (0.42 dB over the passband, -0.45 dB below it,
    // the stopband at -26.02 dB; in magnitude 0 ... 1.05) with a tenth to spare, on a grid of
    // six round steps (10 dB, 0.25).
    {"YFitShowsEveryBand", DB, false, {0, 0.5, -50, -40}, CmdYFitBands, {0, 0.5, -30, 30}},
    {"YFitShowsEveryBandInMagnitude", LIN, false, {0, 0.5, 2, 3}, CmdYFitBands, {0, 0.5, -0.25, 1.25}},
    {"YFitKeepsTheXRange", DB, true, {1000, 2000, -5, 5}, CmdYFitBands, {1000, 2000, -30, 30}},
    {"YZoomInDrawsMagnitudesTowardOne", LIN, false, {0, 0.5, 0, 1.2}, CmdYZoomIn, {0, 0.5, 0.5, 1.1}},
    {"YZoomOutDoublesTheDecibels", DB, false, {0, 0.5, -50, 10}, CmdYZoomOut, {0, 0.5, -100, 20}},
    {"YZoomOutPushesMagnitudesAwayFromOne", LIN, false, {0, 0.5, 0, 1.2}, CmdYZoomOut, {0, 0.5, -1, 1.4}},
    {"YUpMovesOneDivision", DB, false, {0, 0.5, -50, 10}, CmdYUp, {0, 0.5, -40, 20}},
    {"YDownMovesOneDivision", LIN, false, {0, 0.5, 0, 1.2}, CmdYDown, {0, 0.5, -0.2, 1.0}},
    {"YDefaultInDecibels", DB, false, {0, 0.5, -25, 5}, CmdYDefault, {0, 0.5, -50, 10}},
    {"YDefaultInMagnitude", LIN, false, {0, 0.5, 0.5, 1.1}, CmdYDefault, {0, 0.5, 0, 1.2}},
    // Ranges the doubles cannot hold stay as they are.
    {"YZoomInKeepsARangeThatWouldShrinkToAPoint", LIN, false, {0, 0.5, std::nextafter(1.0, 0.0), 1.0}, CmdYZoomIn,
     {0, 0.5, std::nextafter(1.0, 0.0), 1.0}},
    {"YZoomOutKeepsARangeThatWouldOverflow", DB, false, {0, 0.5, -1e308, 1e308}, CmdYZoomOut, {0, 0.5, -1e308, 1e308}},

    {"XZoomInKeepsTheMiddleHalf", DB, false, {0, 0.5, -50, 10}, CmdXZoomIn, {0.125, 0.375, -50, 10}},
    {"XZoomOutInTheMiddleDoublesTheWidth", DB, false, {0.2, 0.3, -50, 10}, CmdXZoomOut, {0.15, 0.35, -50, 10}},
    {"XZoomOutTouchingZeroAnchorsAtZero", DB, false, {0, 0.1, -50, 10}, CmdXZoomOut, {0, 0.15, -50, 10}},
    {"XZoomOutNearZeroAnchorsAtZero", DB, false, {0.03, 0.13, -50, 10}, CmdXZoomOut, {0, 0.15, -50, 10}},
    {"XZoomOutTouchingNyquistAnchorsThere", DB, false, {0.4, 0.5, -50, 10}, CmdXZoomOut, {0.35, 0.5, -50, 10}},
    {"XZoomOutOfTheMiddleHalfGivesTheFullRange", DB, false, {0.125, 0.375, -50, 10}, CmdXZoomOut, {0, 0.5, -50, 10}},
    {"XZoomOutOfTheFullRangeStays", DB, false, {0, 0.5, -50, 10}, CmdXZoomOut, {0, 0.5, -50, 10}},
    {"XLeftAtZeroLeavesTheView", DB, false, {0, 0.25, -50, 10}, CmdXLeft, {0, 0.25, -50, 10}},
    {"XLeftMovesHalfTheWidth", DB, false, {0.2, 0.3, -50, 10}, CmdXLeft, {0.15, 0.25, -50, 10}},
    {"XLeftStopsAtZero", DB, false, {0.03, 0.13, -50, 10}, CmdXLeft, {0, 0.1, -50, 10}},
    {"XRightAtNyquistLeavesTheView", DB, false, {0.25, 0.5, -50, 10}, CmdXRight, {0.25, 0.5, -50, 10}},
    {"XRightMovesHalfTheWidth", DB, false, {0.2, 0.3, -50, 10}, CmdXRight, {0.25, 0.35, -50, 10}},
    {"XRightStopsAtNyquist", DB, false, {0.37, 0.47, -50, 10}, CmdXRight, {0.4, 0.5, -50, 10}},
    {"XDefaultIsTheFullRange", DB, false, {0.2, 0.3, -50, 10}, CmdXDefault, {0, 0.5, -50, 10}},
    {"HzXRightAtNyquistLeavesTheView", DB, true, {2500, 5000, -50, 10}, CmdXRight, {2500, 5000, -50, 10}},
    {"HzXZoomOutTouchingZeroAnchorsAtZero", DB, true, {0, 1000, -50, 10}, CmdXZoomOut, {0, 1500, -50, 10}},
    {"HzXLeftStopsAtZero", DB, true, {300, 1300, -50, 10}, CmdXLeft, {0, 1000, -50, 10}},
    // A range narrower than twice the slack of the tests against 0 and Nyquist still
    // stays within them.
    {"NarrowXLeftAtZeroLeavesTheView", DB, false, {0, 1e-5, -50, 10}, CmdXLeft, {0, 1e-5, -50, 10}},
    {"NarrowXRightAtNyquistLeavesTheView", DB, false, {0.5 - 1e-5, 0.5, -50, 10}, CmdXRight, {0.5 - 1e-5, 0.5, -50, 10}},
    {"NarrowXZoomOutTouchingZeroAnchorsAtZero", DB, false, {0, 1e-5, -50, 10}, CmdXZoomOut, {0, 1.5e-5, -50, 10}},
    {"XZoomInKeepsARangeThatWouldShrinkToAPoint", DB, false, {0.25 + ULP_QUARTER, 0.25 + 3 * ULP_QUARTER, -50, 10},
     CmdXZoomIn, {0.25 + ULP_QUARTER, 0.25 + 3 * ULP_QUARTER, -50, 10}},
};
// clang-format on

// Tapsmith's low pass on a 500 by 288 pixel plot.
struct ViewSession {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    FakePlatform ui;
    ScriptedEngine engine;
    DesignCycle cycle{*doc, ui, engine, noListing};

    ViewSession()
    {
        doc->view.plotRect = {80, 112, 580, 400};
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
    }
    void show(const Range& r)
    {
        doc->view.xMin = r.xMin;
        doc->view.xMax = r.xMax;
        doc->view.yMin = r.yMin;
        doc->view.yMax = r.yMax;
        placeAllBands(*doc);
        ui.clear();
    }
    std::vector<PixelRect> rects() const
    {
        std::vector<PixelRect> r;
        for (int i = 0; i < doc->spec.bandCount; ++i) r.push_back(doc->spec.bands[i].screenRect);
        return r;
    }
};

bool sameRects(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

struct ViewCommands : testing::TestWithParam<ViewCase> {
    ViewSession s;
};

TEST_P(ViewCommands, MoveTheRangePlaceTheBandsAgainAndRepaintTheWindow)
{
    const ViewCase& c = GetParam();
    changeMagnitudeUnits(s.cycle, c.units);
    if (c.hz) chooseFrequencyAxis(s.cycle, FrequencyUnits::Hz, 10000.0);
    s.show(c.from);

    ASSERT_TRUE(viewCommand(s.cycle, c.command));
    const PlotView& v = s.doc->view;
    EXPECT_DOUBLE_EQ(v.xMin, c.to.xMin);
    EXPECT_DOUBLE_EQ(v.xMax, c.to.xMax);
    EXPECT_DOUBLE_EQ(v.yMin, c.to.yMin);
    EXPECT_DOUBLE_EQ(v.yMax, c.to.yMax);
    EXPECT_LT(v.xMin, v.xMax);  // every pixel map divides by the widths
    EXPECT_LT(v.yMin, v.yMax);
    EXPECT_THAT(s.ui.log, ElementsAre("invalidate:whole"));

    // The bands stand where the new range puts them.
    const std::vector<PixelRect> after = s.rects();
    placeAllBands(*s.doc);
    EXPECT_TRUE(sameRects(after, s.rects()));
}

INSTANTIATE_TEST_SUITE_P(XAndY, ViewCommands, testing::ValuesIn(VIEWS),
                         [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(ViewCommandIds, OtherCommandsAreNotViewCommands)
{
    ViewSession s;
    s.show({0.1, 0.2, -30, 0});
    for (int command : {int{CmdCompute}, int{CmdXScale}, 0, -1}) {
        EXPECT_FALSE(viewCommand(s.cycle, command));
    }
    EXPECT_EQ(s.doc->view.xMin, 0.1);
    EXPECT_EQ(s.doc->view.yMin, -30);
    EXPECT_TRUE(s.ui.log.empty());
}

// ---------------------------------------------------------------------------------------
// The strips a band's move repaints: right and bottom edges inclusive.

struct StripCase {
    const char* name;
    PixelRect from, to;
    std::vector<std::string> strips;
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const StripCase STRIPS[] = {
    {"MovedUpUncoversBelowAndCoversAbove", {100, 100, 200, 150}, {100, 90, 200, 140},
     {"rect:100,90,201,101", "rect:100,140,201,151"}},
    {"MovedFarDownRepaintsBothWholeBoxes", {100, 100, 200, 110}, {100, 200, 200, 210},
     {"rect:100,100,201,111", "rect:100,200,201,211"}},
    {"TopPulledDown", {100, 100, 200, 150}, {100, 120, 200, 150}, {"rect:100,100,201,121"}},
    {"BottomPulledDown", {100, 100, 200, 150}, {100, 100, 200, 170}, {"rect:100,150,201,171"}},
    {"TopUpAndBottomDownMirrored", {100, 100, 200, 150}, {100, 95, 200, 155},
     {"rect:100,95,201,101", "rect:100,150,201,156"}},
    {"LeftEdgePulledRight", {100, 100, 200, 150}, {120, 100, 200, 150}, {"rect:100,100,121,151"}},
    {"RightEdgePulledRight", {100, 100, 200, 150}, {100, 100, 220, 150}, {"rect:200,100,221,151"}},
    {"MovedLeft", {100, 100, 200, 150}, {90, 100, 190, 150}, {"rect:90,100,101,151", "rect:190,100,201,151"}},
    {"UnchangedRepaintsNothing", {100, 100, 200, 150}, {100, 100, 200, 150}, {}},
    {"StripAtTheCoordinateLimitStaysWithinIt", {100, 100, 32767, 150}, {100, 90, 32767, 150},
     {"rect:100,90,32767,101"}},
};
// clang-format on

struct ViewBandMoveStrips : testing::TestWithParam<StripCase> {
    ViewSession s;
};

TEST_P(ViewBandMoveStrips, CoverWhatTheMoveUncoveredOrCovered)
{
    const StripCase& c = GetParam();
    s.ui.clear();
    invalidateBandMove(s.cycle, c.from, c.to);
    EXPECT_THAT(s.ui.log, ElementsAreArray(c.strips));
}

INSTANTIATE_TEST_SUITE_P(FourSides, ViewBandMoveStrips, testing::ValuesIn(STRIPS),
                         [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A -80 dB stopband lies below the start-up view; Fit to the bands shows it, and the response
// where it lies within a band (its peak above a passband's limit), but not the response in a
// transition band.
TEST(FitToTheBands, ShowsADeepStopbandAndTheResponseWithinTheBands)
{
    ViewSession s;
    s.doc->spec.bands[1].deviation = -80.0;
    s.show({0, 0.5, -50, 10});
    ASSERT_GT(s.doc->spec.bands[1].screenRect.top, s.doc->view.plotRect.bottom);
    ResponseStorage& r = s.doc->response;
    // Passband, transition band, a stopband peak and a stopband null (-180 dB, the floor).
    const double f[] = {0.1, 0.25, 0.4, 0.45};
    const double m[] = {0.9, 50.0, -70.0, -180.0};
    for (int k = 0; k < 4; ++k) {
        r.responseFrequency[k] = f[k];
        r.responseMagnitude[k] = m[k];
    }
    s.doc->responsePoints = 4;
    ASSERT_TRUE(viewCommand(s.cycle, CmdYFitBands));
    EXPECT_EQ(s.doc->view.yMin, -100.0);
    EXPECT_EQ(s.doc->view.yMax, 20.0);
    const PixelRect& plot = s.doc->view.plotRect;
    const PixelRect& stop = s.doc->spec.bands[1].screenRect;
    EXPECT_GT(stop.top, plot.top);
    EXPECT_LT(stop.top, plot.bottom);
}

}  // namespace
