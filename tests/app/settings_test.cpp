// The settings commands store what the menus and dialogs chose and recompute nothing: a
// current design stays current, with its coefficients, title and listing, until the next
// design; only the phase curve repaints the window at once.

#include "app/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "app/design_cycle.h"
#include "document/commands.h"
#include "support/fake_platform.h"
#include "support/scripted_engine.h"

namespace {

using testing::ElementsAre;

void listTheTaps(DesignDocument& doc) { doc.listingBuffer = "the listing"; }

TEST(SettingsCommands, StoreTheChoiceAndLeaveTheDesignAsItWas)
{
    OutputSymbols matlab{OutputFormat::Matlab, NumberFormat::Single, "num = [", "den = [", "];", "% ", "", ""};
    struct Case {
        const char* name;
        std::function<void(DesignCycle&)> command;
        std::function<bool(const DesignDocument&)> stored;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"precision",
         [](DesignCycle& c) { choosePrecision(c, Precision::Fixed16); },
         [](const DesignDocument& d) { return d.precision == Precision::Fixed16 && d.otherFixedBits == 8; },
         {}},
        {"other fixed",
         [](DesignCycle& c) { chooseOtherFixedPrecision(c, 12); },
         [](const DesignDocument& d) { return d.precision == Precision::FixedOther && d.otherFixedBits == 12; },
         {}},
        {"scaling",
         [](DesignCycle& c) { chooseScaling(c, FixedScaling::FullScale); },
         [](const DesignDocument& d) { return d.scaling == FixedScaling::FullScale; },
         {}},
        {"Ngrid",
         [](DesignCycle& c) { chooseNgrid(c, 64); },
         [](const DesignDocument& d) { return d.ngrid == 64; },
         {}},
        {"show phase", toggleShowPhase, [](const DesignDocument& d) { return d.showPhase; }, {"invalidate:whole"}},
        {"output symbols",
         [&](DesignCycle& c) { chooseOutputSymbols(c, matlab); },
         [&](const DesignDocument& d) { return d.symbols == matlab; },
         {}},
    };
    for (const Case& c : cases) {
        auto doc = createDocument(Program::Tapsmith);
        FakePlatform ui;
        ScriptedEngine engine;
        DesignCycle cycle{*doc, ui, engine, listTheTaps};
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
        cycle.send(CmdCompute);
        ASSERT_TRUE(doc->designValid);
        const DesignedFilter designed = doc->designed;
        const std::string title = doc->plotTitle;
        ui.clear();
        ASSERT_FALSE(c.stored(*doc)) << c.name;

        c.command(cycle);
        EXPECT_TRUE(c.stored(*doc)) << c.name;
        EXPECT_EQ(ui.log, c.log) << c.name;
        EXPECT_TRUE(doc->designValid) << c.name;
        EXPECT_FALSE(doc->resultsStale) << c.name;
        EXPECT_EQ(doc->designed.numerator, designed.numerator) << c.name;
        EXPECT_EQ(doc->designed.numeratorSteps, designed.numeratorSteps) << c.name;
        EXPECT_EQ(doc->plotTitle, title) << c.name;
        EXPECT_EQ(engine.designs, 1) << c.name;
    }
}

TEST(SettingsCommands, ShowPhaseTurnsBackOff)
{
    auto doc = createDocument(Program::Polesmith);  // starts with the phase shown
    FakePlatform ui;
    ScriptedEngine engine;
    DesignCycle cycle{*doc, ui, engine, listTheTaps};
    ASSERT_TRUE(doc->showPhase);
    toggleShowPhase(cycle);
    EXPECT_FALSE(doc->showPhase);
    toggleShowPhase(cycle);
    EXPECT_TRUE(doc->showPhase);
    EXPECT_THAT(ui.log, ElementsAre("invalidate:whole", "invalidate:whole"));
}

}  // namespace
