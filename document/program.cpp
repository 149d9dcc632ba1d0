#include "document/program.h"

#include "document/commands.h"
#include "document/design_document.h"

namespace {

constexpr ProgramTraits TAPSMITH{
    .program = Program::Tapsmith,
    .name = "Tapsmith",
    .version = "v2.5",
    .bandCapacity = 8,
    .hasOtherClass = true,
    .hasIntermediateBands = true,
    .lockStepAlways = false,
    .onesidedPassband = false,
    .uniformFewestBands = 0,
    .listsBandNumbers = false,
    .dragRules = DragRuleSet::Tapsmith,
    .presets = {.cumulative = true,
                .twoBandHigh = 0.45,
                .twoBandGap = 0.1,
                .twoBandLow = 0.0,
                .threeBand = {0.25, 0.0, 0.0, 0.0},
                .threeBandGap = 0.125,
                .middleWidth = 0.25},
    .coefficientCapacity = MAX_FIR_COEFFICIENTS,
    .leastSize = 3,
    .twoCoefficientArrays = false,
    .fineMeasurementGrid = true,
    .choosesPrototype = false,
    .choosesStructure = false,
    .choosesGridDensity = true,
    .scalingChangeable = true,
    .startScaling = FixedScaling::UnityGain,
    .showPhaseAtStart = false,
    .bitsLimitedSilently = false,
    .uniformCommand = CmdUniformTapsmith,
    .showPhaseCommand = CmdShowPhase,
    .sizeButton = "NCOEFF",
    .countLabel = "NCOEFF = ",
    .outputPresets = {{
        // clang-format off
        {.preString = "coeff_t coeff[ ] = {", .preString2 = "", .postString = "};",
         .beginComment = "/*", .endComment = "*/", .delimiter = ","},
        {.preString = "coeff = [", .preString2 = "", .postString = "];",
         .beginComment = "% ", .endComment = "", .delimiter = ""},
        {.preString = "", .preString2 = "", .postString = "",
         .beginComment = "", .endComment = "", .delimiter = ""},
        // clang-format on
    }},
};

constexpr ProgramTraits POLESMITH{
    .program = Program::Polesmith,
    .name = "Polesmith",
    .version = "v1.5",
    .bandCapacity = 3,
    .hasOtherClass = false,
    .hasIntermediateBands = false,
    .lockStepAlways = true,
    .onesidedPassband = true,
    .uniformFewestBands = 3,
    .listsBandNumbers = true,
    .dragRules = DragRuleSet::Polesmith,
    .presets = {.cumulative = false,
                .twoBandHigh = 0.45,
                .twoBandGap = 0.0,
                .twoBandLow = 0.55,
                .threeBand = {0.25, 0.35, 0.65, 0.75},
                .threeBandGap = 0.0,
                .middleWidth = 0.0},
    .coefficientCapacity = MAX_IIR_COEFFICIENTS,
    .leastSize = 1,
    .twoCoefficientArrays = true,
    .fineMeasurementGrid = false,
    .choosesPrototype = true,
    .choosesStructure = true,
    .choosesGridDensity = false,
    .scalingChangeable = false,
    .startScaling = FixedScaling::FullScale,
    .showPhaseAtStart = true,
    .bitsLimitedSilently = true,
    .uniformCommand = CmdUniformPolesmith,
    .showPhaseCommand = CmdNgrid,
    .sizeButton = "ORDER",
    .countLabel = "ORDER = ",
    .outputPresets = {{
        // clang-format off
        {.preString = "coeff_t num[ ] = {", .preString2 = "coeff_t den[ ] = {", .postString = "};",
         .beginComment = "/*", .endComment = "*/", .delimiter = ","},
        {.preString = "num = [", .preString2 = "den = [", .postString = "];",
         .beginComment = "% ", .endComment = "", .delimiter = ""},
        {.preString = "", .preString2 = "", .postString = "",
         .beginComment = "", .endComment = "", .delimiter = ""},
        // clang-format on
    }},
};

}  // namespace

// Any value but Tapsmith selects Polesmith, so a third program would need its own case. The
// reference stays valid for the whole run.
const ProgramTraits& programTraits(Program program) { return program == Program::Tapsmith ? TAPSMITH : POLESMITH; }
