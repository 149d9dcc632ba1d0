#include "app/plot/band_drag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "document/band_rules.h"
#include "document/commands.h"
#include "support/case_names.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"

namespace {

using testing::ElementsAre;

void noListing(DesignDocument& doc) { doc.listingBuffer.clear(); }

constexpr PixelRect PLOT{80, 112, 580, 400};  // 1000 px per normalized unit, 4.8 px per dB, 240 per unit

// One program's document on the fake platform with its bands laid out on PLOT. Tapsmith,
// dB, low pass: passband (80 156 305 164), stopband (355 284 580 400); band pass: stopbands
// (80 284 205 400) and (455 284 580 400) around the passband (267 156 392 164). Polesmith,
// dB, low pass: passband (80 160 305 168), stopband (355 284 580 400). In magnitude units
// a Tapsmith passband spans rows 148 to 172 and a stopband 388 to 400.
struct PlotSession {
    std::unique_ptr<DesignDocument> doc;
    FakePlatform ui;
    ScriptedEngine engine;
    std::unique_ptr<DesignCycle> cycle;

    void start(Program program, FilterClass filterClass, MagnitudeUnits units = MagnitudeUnits::Decibel,
               OtherClassChoice other = {4, FirstBand::Stop})
    {
        doc = createDocument(program);
        doc->view.plotRect = PLOT;
        cycle = std::make_unique<DesignCycle>(*doc, ui, engine, noListing);
        ui.cycle = cycle.get();
        cycle->send(CmdStartupReset);
        changeMagnitudeUnits(*cycle, units);
        selectFilterClass(*cycle, filterClass, other);
        ui.clear();
    }
    BandSpec& band(int b) { return doc->spec.bands[b]; }
    const PixelRect& rect(int b) { return doc->spec.bands[b].screenRect; }
    void press(int x, int y, MouseButton button = MouseButton::Left, bool ctrl = false)
    {
        pressOnPlot(*cycle, x, y, button, ctrl);
    }
    void move(int x, int y, bool shift = false) { moveOnPlot(*cycle, x, y, shift); }
    double vx(int p) const
    {
        const PlotView& v = doc->view;
        return pixelToValue(p, v.plotRect.left, v.plotRect.right, v.xMin, v.xMax);
    }
    double vy(int p) const
    {
        const PlotView& v = doc->view;
        return pixelToValue(p, v.plotRect.bottom, v.plotRect.top, v.yMin, v.yMax);
    }
    double pixelHeight() const { return (doc->view.yMax - doc->view.yMin) / (PLOT.bottom - PLOT.top); }
};

// Where on a band's rectangle a press lands.
enum class At { Left, Right, Top, Bottom, Middle };
int xAt(const PixelRect& r, At a) { return a == At::Left ? r.left : a == At::Right ? r.right : (r.left + r.right) / 2; }
int yAt(const PixelRect& r, At a) { return a == At::Top ? r.top : a == At::Bottom ? r.bottom : (r.top + r.bottom) / 2; }

// ---------------------------------------------------------------------------------------
// Hit test of a press.

struct PressCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    int band;
    At x;
    int dx;
    At y;
    int dy;
    MouseButton button;
    bool ctrl;
    std::optional<DragMode> mode;  // none: the press starts nothing
    int hitBand;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

constexpr Program T = Program::Tapsmith;
constexpr Program P = Program::Polesmith;
constexpr MouseButton LEFT = MouseButton::Left;
constexpr MouseButton RIGHT = MouseButton::Right;
constexpr FilterClass LOW = FilterClass::LowPass;
constexpr FilterClass OTHER = FilterClass::Other;

// clang-format off
const PressCase PRESSES[] = {
    {"TapsmithSixPixelsInsideTheRightEdgeGrabsIt", T, LOW, 0, At::Right, -6, At::Middle, 0, LEFT, false, DragMode::RightEdge, 0},
    {"TapsmithSevenPixelsInsideTheRightEdgeMovesTheBand", T, LOW, 0, At::Right, -7, At::Middle, 0, LEFT, false, DragMode::MoveHorizontal, 0},
    {"TapsmithFirstBandsLeftEdgeIsNoHandle", T, LOW, 0, At::Left, 0, At::Middle, 0, LEFT, false, std::nullopt, 0},
    {"TapsmithLastBandsRightEdgeIsNoHandle", T, LOW, 1, At::Right, 0, At::Middle, 0, LEFT, false, std::nullopt, 0},
    {"TapsmithLeftEdgeReachesSixPixelsOutside", T, LOW, 1, At::Left, -6, At::Middle, 0, LEFT, false, DragMode::LeftEdge, 1},
    {"TapsmithLeftEdgeEndsSevenPixelsOutside", T, LOW, 1, At::Left, -7, At::Middle, 0, LEFT, false, std::nullopt, 0},
    {"TapsmithLeftPressOnTheTopLineMissesTheBand", T, LOW, 0, At::Middle, 0, At::Top, 0, LEFT, false, std::nullopt, 0},
    {"TapsmithTopEdgeReachesSixPixelsAbove", T, LOW, 0, At::Middle, 0, At::Top, -6, RIGHT, false, DragMode::TopEdge, 0},
    {"TapsmithStopbandBottomAtThePlotBottom", T, LOW, 1, At::Middle, 0, At::Bottom, 0, RIGHT, false, DragMode::BottomEdge, 1},
    {"TapsmithPressBelowThePlotStartsNothing", T, LOW, 1, At::Middle, 0, At::Bottom, 1, RIGHT, false, std::nullopt, 0},
    {"TapsmithRightPressOnTheSideLineMissesTheBand", T, LOW, 0, At::Left, 0, At::Top, 0, RIGHT, false, std::nullopt, 0},
    {"TapsmithStandardClassMiddleIsNoHandle", T, LOW, 1, At::Middle, 0, At::Middle, 0, RIGHT, false, std::nullopt, 0},
    {"TapsmithOtherClassMiddleMovesVertically", T, OTHER, 2, At::Middle, 0, At::Middle, 0, RIGHT, false, DragMode::MoveVertical, 2},
    {"TapsmithCtrlLeftActsAsRight", T, LOW, 0, At::Middle, 0, At::Top, 0, LEFT, true, DragMode::TopEdge, 0},
    {"PolesmithMiddleMovesTheBand", P, LOW, 0, At::Middle, 0, At::Middle, 0, LEFT, false, DragMode::MoveHorizontal, 0},
    {"PolesmithOffTheMiddleRowsStartsNothing", P, LOW, 0, At::Middle, 0, At::Top, 1, LEFT, false, std::nullopt, 0},
    {"PolesmithRightEdgeWithinSixPixels", P, LOW, 0, At::Right, -6, At::Top, 1, LEFT, false, DragMode::RightEdge, 0},
    {"PolesmithEdgeOnlyBetweenTopAndBottom", P, LOW, 0, At::Right, -6, At::Top, 0, LEFT, false, std::nullopt, 0},
    {"PolesmithSecondBandsLeftEdge", P, LOW, 1, At::Left, 0, At::Middle, 0, LEFT, false, DragMode::LeftEdge, 1},
    {"PolesmithFirstBandsLeftEdgeIsNoHandle", P, LOW, 0, At::Left, 0, At::Middle, 0, LEFT, false, std::nullopt, 0},
    {"PolesmithStopbandTop", P, LOW, 1, At::Middle, 0, At::Top, 6, RIGHT, false, DragMode::TopEdge, 1},
    {"PolesmithStopbandBottomIsNoHandle", P, LOW, 1, At::Middle, 0, At::Bottom, 0, RIGHT, false, std::nullopt, 0},
    {"PolesmithPassbandBottom", P, LOW, 0, At::Middle, 0, At::Bottom, 0, RIGHT, false, DragMode::BottomEdge, 0},
    {"PolesmithPassbandTopIsNoHandle", P, LOW, 0, At::Middle, 0, At::Top, -6, RIGHT, false, std::nullopt, 0},
    {"PolesmithMagnitudeHandlesKeepClearOfTheSides", P, LOW, 1, At::Left, 6, At::Top, 0, RIGHT, false, std::nullopt, 0},
    {"PolesmithCtrlLeftActsAsRight", P, LOW, 1, At::Middle, 0, At::Top, 0, LEFT, true, DragMode::TopEdge, 1},
};
// clang-format on

struct DragPress : testing::TestWithParam<PressCase> {
    PlotSession s;
};

TEST_P(DragPress, StartsTheModeOfTheHandleOrNothing)
{
    const PressCase& c = GetParam();
    s.start(c.program, c.filterClass);
    const PixelRect r = s.rect(c.band);
    s.press(xAt(r, c.x) + c.dx, yAt(r, c.y) + c.dy, c.button, c.ctrl);
    ASSERT_EQ(s.doc->drag.dragActive, c.mode.has_value());
    if (!c.mode) return;
    EXPECT_EQ(s.doc->drag.dragMode, *c.mode);
    EXPECT_EQ(s.doc->drag.dragBand, c.hitBand);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DragPress, testing::ValuesIn(PRESSES), caseName<PressCase>);

// ---------------------------------------------------------------------------------------
// Frequency modes: where the edges end after the pointer's path, in pixels.

struct FrequencyCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    int band;
    At grab;
    bool shift;
    std::vector<int> path;   // pointer positions, pixels right of the press
    std::vector<int> edges;  // left and right of every band afterwards
};
void PrintTo(const FrequencyCase& c, std::ostream* os) { *os << c.name; }

constexpr FilterClass BAND = FilterClass::BandPass;

// clang-format off
const FrequencyCase FREQUENCY_DRAGS[] = {
    {"RightEdgeStopsEightPixelsBeforeTheNextBand", T, BAND, 0, At::Right, false, {200}, {80, 259, 267, 392, 455, 580}},
    {"RightEdgeWithShiftKeepsTheNextBandEightWide", T, BAND, 0, At::Right, true, {200}, {80, 322, 384, 392, 455, 580}},
    {"RightEdgeKeepsItsBandEightWide", T, BAND, 0, At::Right, false, {-300}, {80, 88, 267, 392, 455, 580}},
    {"LeftEdgeStopsEightPixelsAfterThePreviousBand", T, BAND, 1, At::Left, false, {-200}, {80, 205, 213, 392, 455, 580}},
    {"LeftEdgeWithShiftKeepsThePreviousBandEightWide", T, BAND, 1, At::Left, true, {-200}, {80, 88, 150, 392, 455, 580}},
    {"LeftEdgeKeepsItsBandEightWide", T, BAND, 1, At::Left, false, {300}, {80, 205, 384, 392, 455, 580}},
    {"FirstBandMovedLeftShiftsOnlyItsRightEdge", T, BAND, 0, At::Middle, false, {-300}, {80, 88, 267, 392, 455, 580}},
    {"FirstBandMovedRightStopsBeforeTheNextBand", T, BAND, 0, At::Middle, false, {300}, {80, 259, 267, 392, 455, 580}},
    {"LastBandMovedLeftStopsAfterThePreviousBand", T, BAND, 2, At::Middle, false, {-300}, {80, 205, 267, 392, 400, 580}},
    {"LastBandMovedRightShiftsOnlyItsLeftEdge", T, BAND, 2, At::Middle, false, {300}, {80, 205, 267, 392, 572, 580}},
    {"MiddleBandMovesBetweenItsNeighbours", T, BAND, 1, At::Middle, false, {300}, {80, 205, 322, 447, 455, 580}},
    {"MiddleBandWithShiftCarriesBothNeighbourEdges", T, BAND, 1, At::Middle, true, {300}, {80, 322, 384, 509, 572, 580}},
    {"MiddleBandFollowsThePointerBackAndForth", T, BAND, 1, At::Middle, false, {20, -30}, {80, 205, 237, 362, 455, 580}},
    // Beyond a limit the edge waits; it follows again once the pointer is back at it.
    {"EdgeBeyondItsLimitWaitsForThePointer", T, BAND, 0, At::Right, false, {100, 90, 44}, {80, 249, 267, 392, 455, 580}},
    {"PolesmithFirstBandMovedLeftShiftsOnlyItsRightEdge", P, LOW, 0, At::Middle, false, {-300}, {80, 88, 355, 580}},
    {"PolesmithRightEdgeWithShiftKeepsTheNextBandEightWide", P, LOW, 0, At::Right, true, {300}, {80, 522, 572, 580}},
};
// clang-format on

struct DragFrequency : testing::TestWithParam<FrequencyCase> {
    PlotSession s;
};

TEST_P(DragFrequency, EdgesStayWithinTheirLimitsAndTheirFrequenciesFollow)
{
    const FrequencyCase& c = GetParam();
    s.start(c.program, c.filterClass);
    const auto before = s.doc->spec.bands;
    const PixelRect r = s.rect(c.band);
    const int x = xAt(r, c.grab);
    const int y = yAt(r, At::Middle);
    s.press(x, y);
    ASSERT_TRUE(s.doc->drag.dragActive);
    for (int step : c.path) s.move(x + step, y + 3, c.shift);

    const int n = s.doc->spec.bandCount;
    ASSERT_EQ(static_cast<int>(c.edges.size()), 2 * n);
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE("band " + std::to_string(j));
        const BandSpec& now = s.band(j);
        EXPECT_EQ(now.screenRect.left, c.edges[2 * j]);
        EXPECT_EQ(now.screenRect.right, c.edges[2 * j + 1]);
        // An edge that moved takes the frequency of its pixel; the others keep their value
        // exactly, the outer limits among them. The magnitudes are untouched.
        const PixelRect& was = before[j].screenRect;
        EXPECT_EQ(now.lowEdge, now.screenRect.left == was.left ? before[j].lowEdge : s.vx(now.screenRect.left));
        EXPECT_EQ(now.highEdge, now.screenRect.right == was.right ? before[j].highEdge : s.vx(now.screenRect.right));
        EXPECT_EQ(now.screenRect.top, was.top);
        EXPECT_EQ(now.screenRect.bottom, was.bottom);
        EXPECT_EQ(now.deviation, before[j].deviation);
    }
    EXPECT_EQ(s.band(0).lowEdge, 0.0);
    EXPECT_EQ(s.band(n - 1).highEdge, 0.5);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DragFrequency, testing::ValuesIn(FREQUENCY_DRAGS), caseName<FrequencyCase>);

// ---------------------------------------------------------------------------------------
// Magnitude edges: where top and bottom end after one pull, and what the bands then say.

struct MagnitudeCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    MagnitudeUnits units;
    int band;
    DragMode handle;  // TopEdge or BottomEdge
    int dy;
    int top, bottom;
};
void PrintTo(const MagnitudeCase& c, std::ostream* os) { *os << c.name; }

constexpr MagnitudeUnits DB = MagnitudeUnits::Decibel;
constexpr MagnitudeUnits LIN = MagnitudeUnits::Linear;
constexpr DragMode TOP = DragMode::TopEdge;
constexpr DragMode BOTTOM = DragMode::BottomEdge;

const MagnitudeCase MAGNITUDE_DRAGS[] = {
    // Tapsmith, dB: the top at most 5.9 dB above the amplitude (row 131), the bottom
    // mirrored in linear terms (5.9 dB mirrors to -31.2 dB, row 309; 5 dB to -13.1 dB).
    {"DecibelPassbandTopStopsFiveNineAboveTheAmplitude", T, LOW, DB, 0, TOP, -300, 131, 309},
    {"DecibelPassbandTopPulledUpMirrorsTheBottom", T, LOW, DB, 0, TOP, -20, 136, 222},
    {"DecibelPassbandTopStaysFourPixelsAboveTheAmplitude", T, LOW, DB, 0, TOP, 50, 156, 164},
    {"DecibelPassbandBottomToThePlotBottomMeetsTheTopLimit", T, LOW, DB, 0, BOTTOM, 300, 131, 309},
    {"DecibelPassbandBottomPulledDownMirrorsTheTop", T, LOW, DB, 0, BOTTOM, 20, 144, 184},
    {"DecibelPassbandBottomStaysFourPixelsBelowTheAmplitude", T, LOW, DB, 0, BOTTOM, -50, 156, 164},
    {"DecibelStopbandTopStaysEightPixelsAboveThePlotBottom", T, LOW, DB, 1, TOP, 300, 392, 400},
    // A stop level stays below 0 dB (row 160), as Apply and the design files hold it.
    {"DecibelStopbandTopStopsBelowZeroDecibels", T, LOW, DB, 1, TOP, -300, 161, 400},
    {"StopbandBottomDoesNotMove", T, LOW, DB, 1, BOTTOM, -50, 284, 400},
    {"StopbandTopMovesEveryStopbandTop", T, BAND, DB, 0, TOP, -30, 254, 400},
    {"OtherClassBandMovesAlone", T, OTHER, DB, 1, TOP, -20, 136, 222},
    {"LinearPassbandTopPulledUpMirrorsTheBottom", T, LOW, LIN, 0, TOP, -20, 128, 192},
    {"LinearPassbandTopStaysFourPixelsAboveTheAmplitude", T, LOW, LIN, 0, TOP, 50, 156, 164},
    {"LinearPassbandBottomStaysFourPixelsBelowTheAmplitude", T, LOW, LIN, 0, BOTTOM, -50, 156, 164},
    {"LinearStopbandTopPulledUp", T, LOW, LIN, 1, TOP, -100, 288, 400},
    {"LinearStopbandTopStaysEightPixelsAboveThePlotBottom", T, LOW, LIN, 1, TOP, 50, 392, 400},
    // Polesmith: stopband tops and passband bottoms (hanging from the amplitude, row 160).
    {"PolesmithStopbandTopMovesEveryStopbandTop", P, BAND, DB, 2, TOP, -30, 254, 400},
    {"PolesmithDecibelStopbandTopStaysTwoPixelsAboveThePlotBottom", P, LOW, DB, 1, TOP, 300, 398, 400},
    {"PolesmithStopbandTopStopsBelowZeroDecibels", P, LOW, DB, 1, TOP, -300, 161, 400},
    {"PolesmithLinearStopbandTopStaysTwoPixelsAboveZero", P, LOW, LIN, 1, TOP, 50, 398, 400},
    // A passband's attenuation stays at most 6 dB: row 188 is 5.83 dB, row 189 6.04 dB.
    {"PolesmithPassbandBottomStopsAtSixDecibels", P, BAND, DB, 1, BOTTOM, 300, 160, 188},
    {"PolesmithPassbandBottomStaysFourPixelsBelowTheAmplitude", P, LOW, DB, 0, BOTTOM, -50, 160, 164},
    {"PolesmithLinearPassbandBottomPulledDown", P, LOW, LIN, 0, BOTTOM, 30, 160, 202},
};

struct DragMagnitude : testing::TestWithParam<MagnitudeCase> {
    PlotSession s;
};

TEST_P(DragMagnitude, EdgesStayWithinTheirLimitsAndTheBandsFollow)
{
    const MagnitudeCase& c = GetParam();
    s.start(c.program, c.filterClass, c.units);
    const auto before = s.doc->spec.bands;
    const PixelRect r = s.rect(c.band);
    const int x = xAt(r, At::Middle);
    const int y = yAt(r, c.handle == TOP ? At::Top : At::Bottom);
    s.press(x, y, MouseButton::Right);
    ASSERT_TRUE(s.doc->drag.dragActive);
    ASSERT_EQ(s.doc->drag.dragMode, c.handle);
    s.move(x - 40, y + c.dy);

    const BandSpec& dragged = s.band(c.band);
    EXPECT_EQ(dragged.screenRect.top, c.top);
    EXPECT_EQ(dragged.screenRect.bottom, c.bottom);
    for (int j = 0; j < s.doc->spec.bandCount; ++j) {
        SCOPED_TRACE("band " + std::to_string(j));
        const BandSpec& now = s.band(j);
        EXPECT_EQ(now.screenRect.left, before[j].screenRect.left);
        EXPECT_EQ(now.screenRect.right, before[j].screenRect.right);
        EXPECT_EQ(now.lowEdge, before[j].lowEdge);
        EXPECT_EQ(now.highEdge, before[j].highEdge);
        EXPECT_EQ(now.amplitude, before[j].amplitude);
        const bool partner = j == c.band || (s.doc->spec.lockStep && j % 2 == c.band % 2);
        if (!partner) {
            EXPECT_EQ(now.screenRect.top, before[j].screenRect.top);
            EXPECT_EQ(now.screenRect.bottom, before[j].screenRect.bottom);
            EXPECT_EQ(now.deviation, before[j].deviation);
            continue;
        }
        EXPECT_EQ(now.screenRect.top, c.top);
        EXPECT_EQ(now.screenRect.bottom, c.bottom);
        EXPECT_EQ(now.deviation, dragged.deviation);
        // A band that moved reads its deviation off the row that carries it: the top (a + d;
        // in Tapsmith's dB pass and intermediate bands d itself), or a Polesmith passband's
        // bottom (a - d).
        if (now.screenRect.top == before[j].screenRect.top && now.screenRect.bottom == before[j].screenRect.bottom) {
            EXPECT_EQ(now.deviation, before[j].deviation);
            continue;
        }
        const double a = now.amplitude;
        const double d = now.deviation;
        const bool stop = now.kind == BandKind::Stop;
        if (c.program == P && !stop) EXPECT_NEAR(a - d, s.vy(now.screenRect.bottom), s.pixelHeight());
        else if (c.program == T && c.units == DB && !stop) EXPECT_NEAR(d, s.vy(now.screenRect.top), s.pixelHeight());
        else EXPECT_NEAR(a + d, s.vy(now.screenRect.top), s.pixelHeight());
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DragMagnitude, testing::ValuesIn(MAGNITUDE_DRAGS), caseName<MagnitudeCase>);

struct DragLimits : testing::Test {
    PlotSession s;
};

TEST_F(DragLimits, DecibelPassbandAtItsTopLimitIsFiveNineDecibelsWithADefinedLowerLevel)
{
    // Row 131 is the row of 5.9 dB truncated upward; it stands for 6.04 dB, where a
    // passband of 0 dB has no lower level. The band keeps the limit itself.
    s.start(T, LOW);
    const PixelRect r = s.rect(0);
    s.press(xAt(r, At::Middle), r.top, MouseButton::Right);
    s.move(xAt(r, At::Middle), r.top - 300);
    EXPECT_DOUBLE_EQ(s.band(0).deviation, 5.9);
    const double lower = 20.0 * std::log10(2.0 - std::pow(10.0, 5.9 / 20.0));
    EXPECT_NEAR(s.vy(s.rect(0).bottom), lower, s.pixelHeight());
}

TEST_F(DragLimits, DecibelPassbandBottomAtTheLimitTakesTheTopOfTheLimit)
{
    // On a plot 2880 rows tall the bottom pulled to -50 dB mirrors to 6.007 dB, rows above
    // the 5.9 dB limit; top and bottom are then those of the limit.
    s.start(T, LOW);
    s.doc->view.plotRect = {80, 112, 580, 2992};
    placeAllBands(*s.doc);
    const PixelRect r = s.rect(0);
    s.press(xAt(r, At::Middle), r.bottom, MouseButton::Right);
    ASSERT_EQ(s.doc->drag.dragMode, DragMode::BottomEdge);
    s.move(xAt(r, At::Middle), 5000);
    const PlotView& v = s.doc->view;
    auto row = [&](double level) { return valueToPixel(level, v.yMin, v.yMax, 2992, 112); };
    EXPECT_EQ(s.rect(0).top, row(5.9));
    EXPECT_EQ(s.rect(0).bottom, row(20.0 * std::log10(2.0 - std::pow(10.0, 5.9 / 20.0))));
    EXPECT_DOUBLE_EQ(s.band(0).deviation, 5.9);
}

TEST_F(DragLimits, LinearStopbandTopStaysAboveZeroOnAScrolledView)
{
    // With the view at -0.2 ... 1.0 zero lies 48 rows above the plot bottom, at row 352;
    // the stopband spans rows 340 to 352. Its top stays above zero: Tapsmith 4 rows,
    // Polesmith 2.
    for (const auto& [program, limit] : {std::pair{T, 348}, std::pair{P, 350}}) {
        s.start(program, LOW, LIN);
        s.doc->view.yMin = -0.2;
        s.doc->view.yMax = 1.0;
        placeAllBands(*s.doc);
        const PixelRect r = s.rect(1);
        ASSERT_EQ(r.top, 340);
        s.press(xAt(r, At::Middle), r.top, MouseButton::Right);
        s.move(xAt(r, At::Middle), r.top + 100);
        EXPECT_EQ(s.rect(1).top, limit);
        EXPECT_GT(s.band(1).deviation, 0.0);
    }
}

// ---------------------------------------------------------------------------------------
// Tapsmith Other class: whole bands up and down, changing kind on the way.

struct DragMoveVertical : testing::TestWithParam<MagnitudeUnits> {
    PlotSession s;
    int x = 0, y = 0;

    void grabFirstBand()
    {
        s.start(T, OTHER, GetParam(), {4, FirstBand::Stop});
        const PixelRect r = s.rect(0);
        x = xAt(r, At::Middle);
        y = yAt(r, At::Middle);
        s.press(x, y, MouseButton::Right);
        ASSERT_EQ(s.doc->drag.dragMode, DragMode::MoveVertical);
    }
    int height() { return s.rect(0).bottom - s.rect(0).top; }
};

TEST_P(DragMoveVertical, StopbandUpBecomesIntermediateThenPassAtTheCeilingAndStopAtTheBottom)
{
    grabFirstBand();
    const bool db = GetParam() == MagnitudeUnits::Decibel;
    const PixelRect start = s.rect(0);
    const int h = height();

    s.move(x, y + 10);  // a stopband does not go down
    EXPECT_EQ(s.band(0).kind, BandKind::Stop);
    EXPECT_EQ(s.rect(0).top, start.top);
    EXPECT_TRUE(s.ui.log.empty());

    s.move(x, y - 20);
    EXPECT_EQ(s.band(0).kind, BandKind::Intermediate);
    EXPECT_EQ(s.rect(0).top, start.top - 20);
    EXPECT_EQ(height(), h);
    // Its levels are those of its rows.
    const BandSpec& b = s.band(0);
    const double upper = db ? b.deviation : b.amplitude + b.deviation;
    EXPECT_NEAR(upper, s.vy(s.rect(0).top), s.pixelHeight());
    const double lower =
        db ? 20.0 * std::log10(2.0 * std::pow(10.0, b.amplitude / 20.0) - std::pow(10.0, b.deviation / 20.0))
           : b.amplitude - b.deviation;
    EXPECT_NEAR(lower, s.vy(s.rect(0).bottom), s.pixelHeight());

    s.move(x, y - 1000);  // to the ceiling: a passband of amplitude 1, 0 dB
    EXPECT_EQ(s.band(0).kind, BandKind::Pass);
    EXPECT_EQ(s.band(0).amplitude, db ? 0.0 : 1.0);
    EXPECT_EQ(height(), h);
    EXPECT_GT(s.rect(0).top, PLOT.top);
    if (!db) {
        EXPECT_NEAR(s.vy(s.rect(0).top), 1.0 + s.band(0).deviation, s.pixelHeight());
    }
    const PixelRect atCeiling = s.rect(0);

    s.ui.clear();
    s.move(x, y - 1100);  // a passband does not go up
    EXPECT_EQ(s.rect(0).top, atCeiling.top);
    EXPECT_TRUE(s.ui.log.empty());

    s.move(x, y + 2000);  // down to the plot bottom: a stopband again
    EXPECT_EQ(s.band(0).kind, BandKind::Stop);
    EXPECT_EQ(s.band(0).amplitude, 0.0);
    EXPECT_EQ(s.rect(0).bottom, PLOT.bottom);
    EXPECT_EQ(height(), h);
    EXPECT_NEAR(s.band(0).deviation, s.vy(s.rect(0).top), s.pixelHeight());
}

INSTANTIATE_TEST_SUITE_P(BothUnits, DragMoveVertical, testing::Values(MagnitudeUnits::Decibel, MagnitudeUnits::Linear),
                         [](const testing::TestParamInfo<MagnitudeUnits>& info) { return nameOf(info.param); });

TEST_F(DragLimits, TallStopbandStaysAStopbandWhereNoIntermediateBandOfItsHeightIsAllowed)
{
    // On -100 ... 20 dB a stopband reaching 70 dB down is as tall as an intermediate band
    // whose upper level lies 6.02 dB above its amplitude, more than the 6 dB Apply allows;
    // at the ceiling it would be a passband of 6.019 dB, above Apply's 6 dB. The band stays.
    s.start(T, OTHER, DB, {2, FirstBand::Stop});
    s.doc->view.yMin = -100.0;
    s.doc->view.yMax = 20.0;
    placeAllBands(*s.doc);
    const BandSpec before = s.band(0);
    const PixelRect r = s.rect(0);
    s.press(xAt(r, At::Middle), yAt(r, At::Middle), MouseButton::Right);
    s.move(xAt(r, At::Middle), yAt(r, At::Middle) - 1000);
    EXPECT_EQ(s.band(0), before);
}

// ---------------------------------------------------------------------------------------
// What a press, a step and a release run.

struct CycleCase {
    const char* name;
    bool onHandle;
    bool autoCompute;
    int size;
    bool staleAfterPress;
    int designsAfterRelease;
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

const CycleCase CYCLES[] = {
    {"HandleTurnsResultsGreyAndReleaseRecomputes", true, true, 5, true, 1},
    {"WithoutAutoComputeReleaseDesignsNothing", true, false, 5, true, 0},
    {"SizeOfTwoDesignsNothing", true, true, 2, true, 0},
    {"PressBesideTheHandlesChangesNothing", false, true, 5, false, 0},
};

struct DragCycle : testing::TestWithParam<CycleCase> {
    PlotSession s;
};

TEST_P(DragCycle, PressMarksStaleAndReleaseDesignsWithAutoCompute)
{
    const CycleCase& c = GetParam();
    s.start(T, LOW);
    s.cycle->send(CmdCompute);
    ASSERT_FALSE(s.doc->resultsStale);
    s.doc->autoCompute = c.autoCompute;
    s.doc->requestedSize = c.size;
    const int designs = s.engine.designs;

    const PixelRect r = s.rect(0);
    if (c.onHandle) s.press(r.right, yAt(r, At::Middle));
    else s.press(330, 130);
    EXPECT_EQ(s.doc->resultsStale, c.staleAfterPress);
    EXPECT_EQ(s.doc->designValid, !c.staleAfterPress);
    releaseOnPlot(*s.cycle);
    EXPECT_FALSE(s.doc->drag.dragActive);
    EXPECT_EQ(s.engine.designs - designs, c.designsAfterRelease);
    EXPECT_EQ(s.doc->resultsStale, c.staleAfterPress && c.designsAfterRelease == 0);

    // A second release, with no drag, runs nothing.
    releaseOnPlot(*s.cycle);
    EXPECT_EQ(s.engine.designs - designs, c.designsAfterRelease);
}

INSTANTIATE_TEST_SUITE_P(Tapsmith, DragCycle, testing::ValuesIn(CYCLES), caseName<CycleCase>);

struct DragStep : testing::Test {
    PlotSession s;
};

TEST_F(DragStep, StepRepaintsTheStripsOfEveryMovedBandThenEstimates)
{
    s.start(T, BAND);
    s.press(205, 340);  // band 0's right edge
    s.ui.clear();
    s.move(215, 330, true);
    EXPECT_THAT(s.ui.log, ElementsAre("rect:205,284,216,401", "rect:267,156,278,165", "size:21", "invalidate:info"));

    // Moves that change no band run nothing: a vertical one, and one while the edge waits
    // at its limit, 8 pixels before the next band's left edge (now at 277).
    s.ui.clear();
    s.move(215, 200, true);
    EXPECT_TRUE(s.ui.log.empty());
    s.move(715, 200);
    EXPECT_EQ(s.rect(0).right, 269);
    s.ui.clear();
    s.move(615, 200);
    EXPECT_TRUE(s.ui.log.empty());
}

TEST_F(DragStep, PolesmithStopbandTopRepaintsEveryStopband)
{
    s.start(P, BAND);
    s.press(142, 284, MouseButton::Right);
    s.ui.clear();
    s.move(142, 254);
    EXPECT_THAT(s.ui.log, ElementsAre("rect:80,254,206,285", "rect:455,254,581,285", "size:21", "invalidate:info"));
}

TEST_F(DragStep, OpenBandDialogShowsTheDraggedValues)
{
    s.start(T, LOW);
    s.ui.dialogOpen = true;
    s.ui.fields[BandField::Number] = "1";
    s.press(305, 160);
    s.move(255, 160);
    EXPECT_EQ(s.ui.fields[BandField::High], "0.175");
}

TEST_F(DragStep, MovesWithoutAnActiveDragDoNothing)
{
    s.start(T, LOW);
    s.press(330, 130);  // between the bands
    s.move(300, 160);
    releaseOnPlot(*s.cycle);
    EXPECT_EQ(s.rect(0).right, 305);
    EXPECT_TRUE(s.ui.log.empty());
}

// ---------------------------------------------------------------------------------------
// Degenerate plots and band lists.

struct DragGuards : testing::Test {
    PlotSession s;
    bool allFinite()
    {
        for (int j = 0; j < s.doc->spec.bandCount; ++j) {
            const BandSpec& b = s.band(j);
            for (double v : {b.lowEdge, b.highEdge, b.amplitude, b.deviation})
                if (!std::isfinite(v)) return false;
        }
        return true;
    }
};

TEST_F(DragGuards, PlotWithoutWidthOrHeightTakesNoDrag)
{
    // A window too small for its margins; the first band's right edge and top still lie
    // under the pointer, but no pixel maps back to a value.
    for (const PixelRect plot : {PixelRect{80, 112, 80, 400}, PixelRect{80, 112, 580, 112}}) {
        s.start(T, LOW);
        s.doc->view.plotRect = plot;
        placeAllBands(*s.doc);
        const PixelRect r = s.rect(0);
        for (MouseButton button : {MouseButton::Left, MouseButton::Right}) {
            const int x = button == MouseButton::Left ? r.right : (plot.left + plot.right) / 2;
            const int y = button == MouseButton::Left ? (r.top + r.bottom) / 2 : plot.top;
            s.press(x, y, button);
            EXPECT_FALSE(s.doc->drag.dragActive);
            s.move(x - 20, y - 20);
            releaseOnPlot(*s.cycle);
            EXPECT_TRUE(allFinite());
        }
    }
}

TEST_F(DragGuards, BandWithNoRoomBetweenItsLimitsStays)
{
    // A band narrower than 8 pixels, drawn 8 wide over the gap to its neighbour: its right
    // edge can neither keep it 8 wide nor stay 8 pixels clear, and must not cross its left.
    s.start(T, LOW);
    s.band(0).highEdge = 0.005;
    s.band(1).lowEdge = 0.006;
    placeAllBands(*s.doc);
    ASSERT_EQ(s.rect(0).right, 88);
    ASSERT_EQ(s.rect(1).left, 86);
    s.press(88, 160);
    ASSERT_EQ(s.doc->drag.dragMode, DragMode::RightEdge);
    s.ui.clear();
    s.move(93, 160);
    EXPECT_EQ(s.band(0).highEdge, 0.005);
    EXPECT_EQ(s.rect(0).right, 88);
    EXPECT_TRUE(s.ui.log.empty());
}

TEST_F(DragGuards, BandListReplacedDuringTheDragIsLeftAlone)
{
    // The third band's left edge is taken, then the class changes to two bands: the band
    // before the dragged one is now the last, whose high edge is the frequency limit.
    s.start(T, OTHER, DB, {3, FirstBand::Stop});
    const PixelRect r = s.rect(2);
    s.press(r.left, yAt(r, At::Middle));
    ASSERT_EQ(s.doc->drag.dragBand, 2);
    selectFilterClass(*s.cycle, FilterClass::LowPass, std::nullopt);
    const auto before = s.doc->spec.bands;
    s.ui.clear();
    s.move(r.left - 30, yAt(r, At::Middle), true);
    EXPECT_TRUE(s.ui.log.empty());
    EXPECT_EQ(s.band(1).highEdge, 0.5);
    EXPECT_EQ(s.rect(1).right, before[1].screenRect.right);
}

TEST_F(DragGuards, EdgesNeverCrossWhereWidenedRectanglesOverlap)
{
    // A last band 5 pixels wide is drawn 8 wide (572 ... 580) and overlaps the rectangle of a
    // band ending 1.5 pixels before it (at 573). The pixels of the two facing edges then lie
    // the wrong way round, and a step that keeps their distance (Shift), or follows either
    // rectangle, must not carry one edge past the other. Each case moves band 1 or 2 by one
    // pixel each way; the edges stay strictly ordered, in both programs.
    struct Case {
        Program program;
        int band;
        At at;  // where the press lands
        bool shift;
    };
    const Case cases[] = {
        {T, 1, At::Middle, true}, {T, 1, At::Right, true},  {T, 1, At::Right, false}, {T, 2, At::Left, true},
        {T, 2, At::Left, false},  {P, 1, At::Middle, true}, {P, 1, At::Right, true},  {P, 2, At::Left, true},
    };
    for (const Case& c : cases) {
        for (const int dx : {-1, 1, -3, 3}) {
            s.start(c.program, FilterClass::BandStop);
            s.band(1).highEdge = 0.4935;
            s.band(2).lowEdge = 0.495;
            placeAllBands(*s.doc);
            ASSERT_EQ(s.rect(1).right, 573);
            ASSERT_EQ(s.rect(2).left, 572);
            const PixelRect r = s.rect(c.band);
            const int x = c.at == At::Left ? r.left + 1 : c.at == At::Right ? r.right - 1 : xAt(r, At::Middle);
            s.press(x, yAt(r, At::Middle));
            ASSERT_TRUE(s.doc->drag.dragActive) << c.band;
            s.move(x + dx, yAt(r, At::Middle), c.shift);
            releaseOnPlot(*s.cycle);
            for (int j = 0; j < 3; ++j) {
                EXPECT_LT(s.band(j).lowEdge, s.band(j).highEdge) << "band " << j << ", case " << c.band << dx;
                if (j < 2) {
                    EXPECT_LT(s.band(j).highEdge, s.band(j + 1).lowEdge)
                        << "bands " << j << " and " << j + 1 << ", dragging band " << c.band << " by " << dx
                        << (c.shift ? " with Shift" : "");
                }
            }
        }
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Bands the plot does not show, and drags that would leave the band rules.

// A -80 dB stopband on the start-up view (-50 ... 10 dB) lies wholly below the plot: its
// box stays there (it used to be widened about 0 dB, where a press took its top edge and a
// drag carried it to -12 dB), and no press inside the plot grabs it.
TEST(BandsOutsideThePlot, AStopbandBelowThePlotStaysThereAndCannotBeGrabbed)
{
    for (const Program program : {Program::Tapsmith, Program::Polesmith}) {
        SCOPED_TRACE(programTraits(program).name);
        PlotSession s;
        s.start(program, LOW);
        s.band(1).deviation = -80.0;
        placeAllBands(*s.doc);
        EXPECT_GT(s.rect(1).top, PLOT.bottom);
        const int x = (s.rect(1).left + s.rect(1).right) / 2;
        for (int y = PLOT.top; y <= PLOT.bottom; ++y) {
            s.press(x, y, MouseButton::Right);
            s.press(x, y, MouseButton::Left);
        }
        EXPECT_FALSE(s.doc->drag.dragActive);
        EXPECT_EQ(s.band(1).deviation, -80.0);
    }
}

// A passband above a zoomed view (-50 ... -20 dB): its edges lie outside the plot and are
// no handles there, however close the press.
TEST(BandsOutsideThePlot, APassbandAboveThePlotCannotBeGrabbed)
{
    PlotSession s;
    s.start(T, LOW);
    s.doc->view.yMax = -20.0;
    placeAllBands(*s.doc);
    ASSERT_LT(s.rect(0).bottom, PLOT.top);
    for (int y = PLOT.top; y < PLOT.top + 8; ++y)
        s.press((s.rect(0).left + s.rect(0).right) / 2, y, MouseButton::Right);
    EXPECT_FALSE(s.doc->drag.dragActive);
}

struct RuleCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    MagnitudeUnits units;
    int band;
    At y;
    int dy;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const RuleCase RULE_DRAGS[] = {
    {"TapsmithStopbandTopUp", T, LOW, MagnitudeUnits::Decibel, 1, At::Top, -1000},
    {"TapsmithLinearStopbandTopUp", T, LOW, MagnitudeUnits::Linear, 1, At::Top, -1000},
    {"TapsmithLinearPassbandTopUp", T, LOW, MagnitudeUnits::Linear, 0, At::Top, -1000},
    {"TapsmithPassbandBottomDown", T, LOW, MagnitudeUnits::Decibel, 0, At::Bottom, 1000},
    {"TapsmithOtherStopbandUp", T, OTHER, MagnitudeUnits::Decibel, 0, At::Middle, -1000},
    {"PolesmithStopbandTopUp", P, LOW, MagnitudeUnits::Decibel, 1, At::Top, -1000},
    {"PolesmithLinearStopbandTopUp", P, LOW, MagnitudeUnits::Linear, 1, At::Top, -1000},
    {"PolesmithPassbandBottomDown", P, LOW, MagnitudeUnits::Decibel, 0, At::Bottom, 1000},
    {"PolesmithLinearPassbandBottomDown", P, LOW, MagnitudeUnits::Linear, 0, At::Bottom, 1000},
};
// clang-format on

struct DragRulesTest : testing::TestWithParam<RuleCase> {};

// However far the pointer goes (the plot reaching +10 dB, or 1.2 in magnitude, and down to
// -50 dB), every band stays as Apply and the design files take it, and the band moved.
TEST_P(DragRulesTest, ADragStopsAtTheBandRules)
{
    const RuleCase& c = GetParam();
    PlotSession s;
    s.start(c.program, c.filterClass, c.units, {2, FirstBand::Stop});
    s.doc->view.yMax = c.units == MagnitudeUnits::Linear ? 1.2 : 10.0;
    placeAllBands(*s.doc);
    const BandSpec before = s.band(c.band);
    const PixelRect r = s.rect(c.band);
    const int x = (r.left + r.right) / 2;
    s.press(x, yAt(r, c.y), MouseButton::Right);
    ASSERT_TRUE(s.doc->drag.dragActive);
    for (int step = 1; step <= 10; ++step) s.move(x, yAt(r, c.y) + c.dy * step / 10);
    EXPECT_NE(s.band(c.band), before);
    for (int j = 0; j < s.doc->spec.bandCount; ++j)
        EXPECT_EQ(brokenBandRule(s.doc->traits(), s.doc->spec, j), BandRule::Kept) << "band " << j;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DragRulesTest, testing::ValuesIn(RULE_DRAGS),
                         [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
