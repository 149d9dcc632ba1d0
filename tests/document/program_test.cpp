// The per-program traits table. It is written with designated initializers, so that a
// field left out of one program's entry is zero or null rather than a neighbour's value
// shifted into it; these checks catch the fields for which zero or null means nothing.

#include <gtest/gtest.h>

#include "document/commands.h"
#include "document/design_document.h"

namespace {

bool text(const char* s) { return s != nullptr; }

TEST(ProgramTraits, NoProgramLeavesAFieldUnset)
{
    for (const Program program : {Program::Tapsmith, Program::Polesmith}) {
        const ProgramTraits& t = programTraits(program);
        SCOPED_TRACE(text(t.name) ? t.name : "(no name)");
        EXPECT_EQ(t.program, program);
        EXPECT_TRUE(text(t.name) && *t.name);
        EXPECT_TRUE(text(t.version) && *t.version == 'v');
        EXPECT_GE(t.bandCapacity, 3);
        EXPECT_LE(t.bandCapacity, MAX_BANDS);
        EXPECT_NE(t.dragRules, DragRuleSet::None);
        EXPECT_GT(t.presets.twoBandHigh, 0.0);
        EXPECT_GT(t.coefficientCapacity, 0);
        EXPECT_TRUE(t.startScaling == FixedScaling::UnityGain || t.startScaling == FixedScaling::FullScale);
        EXPECT_TRUE(t.uniformCommand == CmdUniformTapsmith || t.uniformCommand == CmdUniformPolesmith);
        EXPECT_TRUE(t.showPhaseCommand == CmdShowPhase || t.showPhaseCommand == CmdNgrid);
        EXPECT_TRUE(text(t.sizeButton) && *t.sizeButton);
        EXPECT_TRUE(text(t.countLabel) && *t.countLabel);
        for (const OutputPreset& p : t.outputPresets)
            EXPECT_TRUE(text(p.preString) && text(p.preString2) && text(p.postString) && text(p.beginComment) &&
                        text(p.endComment) && text(p.delimiter));
    }
}

}  // namespace
