#pragma once
// One program's document, engine and compute cycle on the fake platform, started as the
// main window starts it (the start-up reset with its estimate).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design_cycle.h"
#include "document/commands.h"
#include "output/listing.h"
#include "support/fake_platform.h"

template <class Engine, Program P>
struct ProgramSession : testing::Test {
    std::unique_ptr<DesignDocument> doc = createDocument(P);
    FakePlatform ui;
    Engine engine;
    DesignCycle cycle{*doc, ui, engine, buildCoefficientListing};

    void SetUp() override
    {
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
        ui.clear();
    }
    // Types a size and presses COMPUTE; returns the messages shown.
    std::vector<std::string> compute(const std::string& size)
    {
        ui.typeSizeBox(size);
        ui.clear();
        cycle.send(CmdCompute);
        return ui.messages();
    }
};
