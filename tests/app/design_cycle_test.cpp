#include "app/design_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/band_editing.h"
#include "document/commands.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"
#include "support/size_check_print.h"

namespace {

using testing::ElementsAre;

// What the listing saw when it was built: it must come after quantization, response
// and deviation measurement.
struct ListingWitness {
    int builds = 0;
    double firstCoefficient = 0.0;
    int responsePoints = 0;
    double worstDeviation = 0.0;
};
ListingWitness witness;

void witnessListing(DesignDocument& doc)
{
    ++witness.builds;
    witness.firstCoefficient = doc.designed.numerator[0];
    witness.responsePoints = doc.responsePoints;
    witness.worstDeviation = doc.spec.bands[0].worstDeviation;
    doc.listingBuffer = "the listing";
}

struct CycleTest : testing::Test {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    FakePlatform ui;
    ScriptedEngine engine;
    DesignCycle cycle{*doc, ui, engine, witnessListing};

    void SetUp() override
    {
        witness = {};
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
        ui.clear();
    }
    void designNow()
    {
        cycle.send(CmdCompute);
        ASSERT_FALSE(doc->resultsStale);
        ui.clear();
    }
};

TEST_F(CycleTest, StartupResetEstimatesAndLeavesResultsStale)
{
    EXPECT_EQ(doc->requestedSize, 21);
    EXPECT_EQ(ui.sizeBox, "21");
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(doc->responsePoints, 0);
}

TEST_F(CycleTest, DesignPassQuantizesThenMeasuresThenLists)
{
    doc->precision = Precision::Fixed8;
    cycle.send(CmdCompute);
    EXPECT_TRUE(doc->designValid);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_TRUE(doc->listingDirty);
    EXPECT_EQ(doc->plotTitle, "title fixed point 8 bits, unnormalized");
    EXPECT_EQ(ui.listing, "the listing");
    EXPECT_EQ(witness.builds, 1);
    EXPECT_EQ(witness.firstCoefficient, 13.0 / 128.0);  // the value 0.1 rounded to 8 bits before the listing
    EXPECT_EQ(witness.responsePoints, 512);
    EXPECT_NE(witness.worstDeviation, 0.0);
    // The response is that of the rounded taps: its first point is their sum.
    const double sum = (13.0 + 26.0 + 51.0 + 26.0 + 13.0) / 128.0;
    EXPECT_NEAR(doc->response.responseMagnitude[0], 20.0 * std::log10(sum), 1e-12);
    EXPECT_THAT(ui.log, ElementsAre("busy:on", "listing", "invalidate:plot", "invalidate:info", "invalidate:title",
                                    "busy:off"));
}

TEST_F(CycleTest, FailedCheckChangesNothingAndShowsNoBusyCursor)
{
    designNow();
    const double before = doc->designed.numerator[0];
    engine.check = SizeCheck::refuse("check failed");
    ui.typeSizeBox("x");
    cycle.send(CmdCompute);
    EXPECT_EQ(engine.designs, 1);
    EXPECT_TRUE(doc->resultsStale);  // from typing, not from the check
    EXPECT_EQ(doc->designed.numerator[0], before);
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_THAT(ui.log,
                ElementsAre("invalidate:plot", "invalidate:info", "invalidate:title", "beep", "box:check failed"));
    EXPECT_EQ(ui.boxes[0].caption, "ERROR");
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(ui.boxes[0].owner, MessageOwner::NoWindow);
}

TEST_F(CycleTest, FailedDesignClearsValidityAndKeepsTheOldResults)
{
    designNow();
    doc->resultsStale = true;
    const double magnitude = doc->response.responseMagnitude[3];
    engine.failure = "Sorry, did not converge";
    ui.dialogOpen = true;
    cycle.send(CmdCompute);
    EXPECT_FALSE(doc->designValid);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_EQ(doc->response.responseMagnitude[3], magnitude);
    EXPECT_EQ(doc->responsePoints, 512);
    EXPECT_EQ(witness.builds, 1);
    EXPECT_THAT(ui.log, ElementsAre("busy:on", "beep", "box:Sorry, did not converge", "busy:off"));
    EXPECT_EQ(ui.boxes[0].owner, MessageOwner::BandDialog);

    // A failed design leaves nothing for the plot resolution to re-evaluate.
    ui.clear();
    cycle.changePlotResolution(PlotResolution::High);
    EXPECT_EQ(doc->responsePoints, 512);
    EXPECT_TRUE(ui.log.empty());

    // A design that succeeds after a failed one is valid and current again.
    engine.failure = std::nullopt;
    cycle.send(CmdCompute);
    EXPECT_TRUE(doc->designValid);
    EXPECT_FALSE(doc->resultsStale);
}

TEST_F(CycleTest, SizeBoxNotificationsAndDragStartMarkCurrentResultsStale)
{
    designNow();
    ui.typeSizeBox();  // focus gained: no text change needed
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
    EXPECT_THAT(ui.log, ElementsAre("invalidate:plot", "invalidate:info", "invalidate:title"));
    ui.clear();
    ui.typeSizeBox();  // already stale: nothing more
    EXPECT_TRUE(ui.log.empty());

    designNow();
    cycle.dragStarted();
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
}

TEST_F(CycleTest, DragEndDesignsOnlyWithAutoComputeAndASizeAboveTwo)
{
    cycle.dragEnded();
    EXPECT_EQ(engine.designs, 0);
    doc->autoCompute = true;
    doc->requestedSize = 2;
    cycle.dragEnded();
    EXPECT_EQ(engine.designs, 0);
    doc->requestedSize = 3;
    cycle.dragStarted();
    cycle.dragEnded();
    EXPECT_EQ(engine.designs, 1);
    EXPECT_FALSE(doc->resultsStale);
}

TEST_F(CycleTest, DragStepEstimatesAndRefreshesTheOpenDialog)
{
    engine.estimateResult = 33;
    ui.dialogOpen = true;
    ui.fields[BandField::Number] = "2";
    cycle.dragStepped();
    EXPECT_EQ(ui.sizeBox, "33");
    EXPECT_EQ(ui.fields[BandField::Low], "0.275");
    EXPECT_EQ(ui.log.back(), "invalidate:info");
    doc->autoEstimate = false;
    engine.estimateResult = 40;
    cycle.dragStepped();
    EXPECT_EQ(ui.sizeBox, "33");
}

TEST_F(CycleTest, UniformKeepsValidityAndDesignsWithoutASizeTest)
{
    designNow();
    doc->autoEstimate = false;
    doc->autoCompute = true;
    doc->requestedSize = 1;  // UNIFORM's design pass does not look at the requested size
    equalizeTransitions(cycle);
    EXPECT_EQ(engine.designs, 2);

    doc->autoCompute = false;
    equalizeTransitions(cycle);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_TRUE(doc->designValid);
    // The old coefficients are still re-evaluated on a resolution change.
    ui.clear();
    cycle.changePlotResolution(PlotResolution::High);
    EXPECT_EQ(doc->responsePoints, 4096);
    EXPECT_EQ(witness.builds, 2);  // response only: no new listing
    EXPECT_THAT(ui.log, ElementsAre("busy:on", "busy:off", "invalidate:whole"));
}

TEST_F(CycleTest, ClassChangeDropsTheResponse)
{
    designNow();
    doc->autoEstimate = false;
    doc->spec.bands[0].worstDeviation = 1.0;
    selectFilterClass(cycle, FilterClass::BandPass, std::nullopt);
    EXPECT_EQ(doc->responsePoints, 0);
    EXPECT_EQ(doc->spec.bands[0].worstDeviation, 0.0);
    EXPECT_FALSE(doc->resultsStale);  // without an estimate the flags stay as they were
    EXPECT_EQ(ui.sizeBoxNotifications, 0);

    doc->autoEstimate = true;
    engine.estimateResult = 17;
    selectFilterClass(cycle, FilterClass::HighPass, std::nullopt);
    EXPECT_EQ(ui.sizeBox, "17");
    EXPECT_TRUE(doc->resultsStale);  // the estimate's size-box write marks them
    EXPECT_EQ(engine.designs, 1);
}

TEST_F(CycleTest, AutoSwitches)
{
    cycle.send(CmdAutoCompute);  // not an internal command of the cycle
    EXPECT_EQ(engine.designs, 0);
    cycle.setAutoCompute(true);
    EXPECT_EQ(engine.designs, 1);
    cycle.setAutoCompute(false);
    cycle.setAutoCompute(true);
    EXPECT_EQ(engine.designs, 2);

    doc->autoEstimate = false;
    engine.estimateResult = 2;
    cycle.setAutoEstimate(true);
    EXPECT_EQ(doc->requestedSize, 2);
    EXPECT_EQ(engine.designs, 2);  // size 2: no design
    engine.estimateResult = 9;
    cycle.setAutoEstimate(false);
    cycle.setAutoEstimate(true);
    EXPECT_EQ(ui.sizeBox, "9");
    EXPECT_EQ(engine.designs, 3);
}

TEST_F(CycleTest, UnitChangesConvertWithoutTouchingTheFlags)
{
    designNow();
    const double worst = doc->spec.bands[1].worstDeviation;
    changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_TRUE(doc->designValid);
    EXPECT_NEAR(doc->spec.bands[1].worstDeviation, std::pow(10.0, worst / 20.0), 1e-9);
    EXPECT_EQ(engine.designs, 1);

    doc->spec.samplingRate = 8000.0;
    doc->spec.previousSamplingRate = 10000.0;
    changeFrequencyUnits(cycle, FrequencyUnits::Hz);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_EQ(doc->response.responseFrequency[1], 8000.0 / 1024.0);
}

TEST_F(CycleTest, PrototypeChangeMarksStaleAndAlwaysEstimates)
{
    designNow();
    doc->autoEstimate = false;
    engine.estimateResult = 6;
    cycle.choosePrototype(AnalogPrototype::Chebyshev);
    EXPECT_EQ(doc->prototype, AnalogPrototype::Chebyshev);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(doc->requestedSize, 6);
}

TEST_F(CycleTest, UnknownInternalCommandIsRefused) { EXPECT_FALSE(cycle.send(CmdAbout)); }

// The design command's one boundary: whatever the engine's checks decide, the cycle keeps
// the size, asks, refuses or designs, in that order, with the beeps, captions, icons and
// buttons of each box.
TEST_F(CycleTest, VerdictsOfTheChecksAreToldByTheCycle)
{
    const std::vector<std::string> designed{"busy:on",         "listing",          "invalidate:plot",
                                            "invalidate:info", "invalidate:title", "busy:off"};
    auto then = [&](std::vector<std::string> first) {
        first.insert(first.end(), designed.begin(), designed.end());
        return first;
    };
    using C = SizeCheck;
    struct Case {
        const char* name;
        SizeCheck check;
        MessageAnswer answer;  // to the question
        std::vector<std::string> log;
        int requestedSize;  // afterwards; 21 before
        int designs;
    };
    // clang-format off
    const Case cases[] = {
        {"design", C::design(7), MessageAnswer::Ok, designed, 21, 1},
        {"design, kept", keeping(C::design(7), 7), MessageAnswer::Ok, designed, 7, 1},
        {"refusal", C::refuse("no"), MessageAnswer::Ok, {"beep", "box:no"}, 21, 0},
        {"refusal, kept", keeping(C::refuse("no"), 9), MessageAnswer::Ok, {"beep", "box:no"}, 9, 0},
        {"quiet", C::quiet(), MessageAnswer::Ok, {}, 21, 0},
        {"question answered OK", keeping(C::design(600), 600, "sure?"), MessageAnswer::Ok, then({"beep", "box:sure?"}),
         600, 1},
        {"question cancelled", keeping(C::design(600), 600, "sure?"), MessageAnswer::Cancel, {"beep", "box:sure?"}, 600,
         0},
        {"question, then refusal", keeping(C::refuse("no"), 602, "sure?"), MessageAnswer::Ok,
         {"beep", "box:sure?", "beep", "box:no"}, 602, 0},
        {"question cancelled before a refusal", keeping(C::refuse("no"), 602, "sure?"), MessageAnswer::Cancel,
         {"beep", "box:sure?"}, 602, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        doc->requestedSize = 21;
        engine.designs = 0;
        engine.check = c.check;
        ui.answers = {c.answer};
        ui.clear();
        cycle.send(CmdCompute);
        EXPECT_EQ(ui.log, c.log) << c.name;
        EXPECT_EQ(doc->requestedSize, c.requestedSize) << c.name;
        EXPECT_EQ(engine.designs, c.designs) << c.name;
        EXPECT_EQ(ui.busyDepth, 0) << c.name;
        for (const RecordedBox& box : ui.boxes) {
            const bool question = box.text == "sure?";
            EXPECT_EQ(box.caption, question ? "NOTE" : "ERROR") << c.name;
            EXPECT_EQ(box.icon, MessageIcon::Exclamation) << c.name;
            EXPECT_EQ(box.buttons, question ? MessageButtons::OkCancel : MessageButtons::Ok) << c.name;
            EXPECT_EQ(box.owner, MessageOwner::NoWindow) << c.name;
        }
        ui.answers.clear();
    }
}

TEST_F(CycleTest, QuestionAndRefusalBelongToTheOpenBandDialog)
{
    engine.check = keeping(SizeCheck::refuse("no"), 602, "sure?");
    ui.dialogOpen = true;
    cycle.send(CmdCompute);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].owner, MessageOwner::BandDialog);
    EXPECT_EQ(ui.boxes[1].owner, MessageOwner::BandDialog);
}

// A platform that notes the requested size at each box, as a window may read the document
// while a box is open.
struct SizeWitnessPlatform : FakePlatform {
    const DesignDocument* doc = nullptr;
    std::vector<int> sizesSeen;
    MessageAnswer messageBox(MessageOwner owner, std::string_view text, std::string_view caption, MessageIcon icon,
                             MessageButtons buttons) override
    {
        sizesSeen.push_back(doc->requestedSize);
        return FakePlatform::messageBox(owner, text, caption, icon, buttons);
    }
};

TEST(CycleBoundary, TheKeptSizeIsStoredBeforeAnyBoxIsShown)
{
    auto doc = createDocument(Program::Tapsmith);
    SizeWitnessPlatform ui;
    ui.doc = doc.get();
    ScriptedEngine engine;
    DesignCycle cycle{*doc, ui, engine, witnessListing};
    doc->requestedSize = 21;
    engine.check = keeping(SizeCheck::refuse("no"), 602, "sure?");
    cycle.send(CmdCompute);
    EXPECT_EQ(ui.sizesSeen, (std::vector<int>{602, 602}));
}

}  // namespace

namespace {

// The automatic design runs from each program's least size on: Polesmith designs orders 1
// and 2 (2 is its smallest band pass), Tapsmith 3 coefficients and more.
TEST(LeastSize, AutomaticDesignsRunFromTheProgramsLeastSize)
{
    struct Case {
        Program program;
        int size;
        bool designs;
    };
    const Case cases[] = {
        {Program::Tapsmith, 2, false}, {Program::Tapsmith, 3, true},  {Program::Polesmith, 0, false},
        {Program::Polesmith, 1, true}, {Program::Polesmith, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(programTraits(c.program).name) + " " + std::to_string(c.size));
        std::unique_ptr<DesignDocument> doc = createDocument(c.program);
        FakePlatform ui;
        ScriptedEngine engine;
        DesignCycle cycle{*doc, ui, engine, witnessListing};
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
        doc->requestedSize = c.size;
        doc->autoCompute = true;
        cycle.dragStarted();
        cycle.dragEnded();
        EXPECT_EQ(engine.designs, c.designs ? 1 : 0);
        doc->liveDesign = true;
        cycle.dragStarted();
        cycle.dragEnded();
        EXPECT_EQ(engine.designs, c.designs ? 2 : 0);
    }
}

// Text typed into the coefficient window is asked about, as New asks, before a design
// replaces it: Cancel designs nothing, No designs and drops the edits and their mark.
TEST_F(CycleTest, ADesignAsksBeforeItReplacesTypedEdits)
{
    designNow();
    doc->listingEdited = true;
    ui.answers = {MessageAnswer::Cancel, MessageAnswer::No};
    cycle.send(CmdCompute);
    EXPECT_EQ(engine.designs, 1);
    EXPECT_THAT(ui.messages(), ElementsAre("Save current changes in (untitled)?"));
    EXPECT_TRUE(doc->listingEdited);
    cycle.send(CmdCompute);
    EXPECT_EQ(engine.designs, 2);
    EXPECT_FALSE(doc->listingEdited);
    EXPECT_EQ(ui.coefficientTitle, "(untitled)");
    EXPECT_EQ(ui.messages().size(), 2u);
    cycle.send(CmdCompute);  // nothing typed since: no question
    EXPECT_EQ(ui.messages().size(), 2u);
}

}  // namespace
