// Design while dragging: a drag step designs when the pass before it was fast enough, builds
// no listing and shows nothing; the release runs the whole pass.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "app/design_cycle.h"
#include "document/commands.h"
#include "support/case_names.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using testing::Contains;
using testing::Not;

// A clock on which every reading comes `passCost` after the one before: a pass, read at its
// start and at its end, takes passCost.
nanoseconds passCost{0};
nanoseconds fakeTime{0};
nanoseconds fakeClock() { return fakeTime += passCost; }

int listingsBuilt = 0;
void countListing(DesignDocument& doc)
{
    ++listingsBuilt;
    doc.listingBuffer = "listing " + std::to_string(listingsBuilt);
}

struct LiveDesign : testing::Test {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    FakePlatform ui;
    ScriptedEngine engine;
    DesignCycle cycle{*doc, ui, engine, countListing};

    void SetUp() override
    {
        listingsBuilt = 0;
        passCost = milliseconds(1);
        ui.cycle = &cycle;
        cycle.setPassClock(fakeClock);
        cycle.send(CmdStartupReset);
        doc->liveDesign = true;
        ui.clear();
    }
    // A design pass of the given cost, then the press that starts a drag.
    void designThenPress(nanoseconds cost)
    {
        passCost = cost;
        cycle.compute();
        ASSERT_FALSE(doc->resultsStale);
        cycle.dragStarted();
        doc->listingDirty = false;
        ui.clear();
    }
};

struct BudgetCase {
    const char* name;
    std::optional<nanoseconds> previousPass;  // none: no pass ran before the drag
    bool live;                                // Live design on
    bool designs;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

const BudgetCase BUDGETS[] = {
    {"a fast pass before", milliseconds(1), true, true},
    {"a pass of the whole budget before", milliseconds(16), true, true},
    {"a pass a nanosecond over the budget before", milliseconds(16) + nanoseconds(1), true, false},
    {"no pass before", std::nullopt, true, false},
    {"Live design off", milliseconds(1), false, false},
};

struct LiveStepBudget : LiveDesign, testing::WithParamInterface<BudgetCase> {};

TEST_P(LiveStepBudget, StepDesignsWhenThePassBeforeKeptTheBudget)
{
    const BudgetCase& c = GetParam();
    if (c.previousPass) designThenPress(*c.previousPass);
    else cycle.dragStarted();
    doc->liveDesign = c.live;
    const int designs = engine.designs;
    const int listings = listingsBuilt;
    const std::string listing = ui.listing;
    ui.clear();

    cycle.dragStepped();
    EXPECT_EQ(engine.designs - designs, c.designs ? 1 : 0);
    // A designed step is current (drawn in the current colour) and has its response and
    // deviations; a waiting one stays stale.
    EXPECT_EQ(doc->resultsStale, !c.designs);
    EXPECT_EQ(doc->designValid, c.designs);
    if (c.designs) {
        EXPECT_EQ(doc->plotTitle, "title " + doc->targetPrecisionText);
        EXPECT_THAT(ui.log, Contains("invalidate:plot"));
    }
    // No step lists, asks, beeps or shows the busy cursor.
    EXPECT_EQ(listingsBuilt, listings);
    EXPECT_EQ(ui.listing, listing);
    EXPECT_FALSE(doc->listingDirty);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_THAT(ui.log, Not(Contains("beep")));
    EXPECT_THAT(ui.log, Not(Contains("busy:on")));
}

INSTANTIATE_TEST_SUITE_P(Cycle, LiveStepBudget, testing::ValuesIn(BUDGETS), caseName<BudgetCase>);

TEST_F(LiveDesign, EachStepIsJudgedByThePassBeforeIt)
{
    designThenPress(milliseconds(2));
    const int designs = engine.designs;
    passCost = milliseconds(30);  // the first step designs, and takes too long
    cycle.dragStepped();
    EXPECT_EQ(engine.designs, designs + 1);
    EXPECT_EQ(cycle.lastPassTime(), milliseconds(30));
    cycle.dragStepped();  // so the next waits, and the results turn stale
    EXPECT_EQ(engine.designs, designs + 1);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);

    // The release's whole pass is timed too: fast again, the next drag is live.
    passCost = milliseconds(3);
    cycle.dragEnded();
    EXPECT_EQ(engine.designs, designs + 2);
    cycle.dragStarted();
    cycle.dragStepped();
    EXPECT_EQ(engine.designs, designs + 3);
    EXPECT_FALSE(doc->resultsStale);
}

TEST_F(LiveDesign, ReleaseRunsTheWholePassWithTheListingEvenWithoutAutoCompute)
{
    ASSERT_FALSE(doc->autoCompute);
    designThenPress(milliseconds(1));
    engine.taps = {0.3};
    cycle.dragStepped();
    cycle.dragStepped();
    const int listings = listingsBuilt;
    cycle.dragEnded();
    EXPECT_EQ(listingsBuilt, listings + 1);
    EXPECT_EQ(ui.listing, "listing " + std::to_string(listingsBuilt));
    EXPECT_TRUE(doc->listingDirty);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_EQ(doc->designed.numerator[0], 0.3);
}

TEST_F(LiveDesign, ReleaseWithoutAListingPutsTheListedDesignBack)
{
    designThenPress(milliseconds(1));
    const DesignedFilter listed = doc->designed;
    const std::string title = doc->plotTitle;
    engine.taps = {0.3};
    engine.check.question = "Are you sure?";
    cycle.dragStepped();
    ASSERT_EQ(doc->designed.numerator[0], 0.3);

    // The release asks, as the design pass does, and the user cancels: the plot turns
    // stale and the values Save writes are again those of the listing.
    ui.answers = {MessageAnswer::Cancel};
    cycle.dragEnded();
    EXPECT_THAT(ui.messages(), testing::ElementsAre("Are you sure?"));
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(doc->designed.numerator, listed.numerator);
    EXPECT_EQ(doc->designed.count, listed.count);
    EXPECT_EQ(doc->plotTitle, title);
    EXPECT_FALSE(doc->listingDirty);
}

TEST_F(LiveDesign, StepThatCannotDesignStaysStaleQuietlyAndTheReleaseReports)
{
    designThenPress(milliseconds(1));
    doc->autoEstimate = false;  // the requested size stays as set
    const double listed = doc->designed.numerator[0];
    struct Refusal {
        SizeCheck check;
        std::optional<std::string> failure;
        int requestedSize;
    };
    const Refusal refusals[] = {
        {ScriptedEngine::kept(SizeCheck::design(5), 5), "Sorry, did not converge", 5},  // the engine fails
        {SizeCheck::refuse("odd only"), std::nullopt, 5},                               // the check refuses
        {ScriptedEngine::kept(SizeCheck::design(5), 5), std::nullopt, 2},               // too small to design
    };
    for (const Refusal& r : refusals) {
        engine.check = r.check;
        engine.failure = r.failure;
        doc->requestedSize = r.requestedSize;
        const int designs = engine.designs;
        ui.clear();
        cycle.dragStepped();
        EXPECT_EQ(engine.designs - designs, r.failure ? 1 : 0);
        EXPECT_TRUE(doc->resultsStale) << r.requestedSize;
        EXPECT_FALSE(doc->designValid);
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_THAT(ui.log, Not(Contains("beep")));
        EXPECT_EQ(doc->designed.numerator[0], listed);
    }
    // The release of the failing design says so, once.
    engine.check = ScriptedEngine::kept(SizeCheck::design(5), 5);
    engine.failure = "Sorry, did not converge";
    doc->requestedSize = 5;
    cycle.dragStepped();
    ui.clear();
    cycle.dragEnded();
    EXPECT_THAT(ui.messages(), testing::ElementsAre("Sorry, did not converge"));
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_EQ(doc->designed.numerator[0], listed);
}

TEST_F(LiveDesign, TurningItOnDesignsAtOnce)
{
    doc->liveDesign = false;
    cycle.setLiveDesign(true);
    EXPECT_TRUE(doc->liveDesign);
    EXPECT_EQ(engine.designs, 1);
    EXPECT_EQ(listingsBuilt, 1);
    EXPECT_EQ(cycle.lastPassTime(), milliseconds(1));
    cycle.setLiveDesign(false);
    EXPECT_FALSE(doc->liveDesign);
    EXPECT_EQ(engine.designs, 1);
}

}  // namespace
