#include "ui/program_menus.h"

#include "document/commands.h"

CommandRole commandRole(Program program, int id)
{
    const ProgramTraits& traits = programTraits(program);
    // Show phase and UNIFORM have a different id in each program.
    if (id == traits.showPhaseCommand) return CommandRole::ShowPhase;
    if (id == traits.uniformCommand) return CommandRole::Uniform;
    switch (id) {
    case CmdFileNew: return CommandRole::FileNew;
    case CmdFileSave: return CommandRole::FileSave;
    case CmdFileSaveAs: return CommandRole::FileSaveAs;
    case CmdOpenDesign: return CommandRole::FileOpenDesign;
    case CmdSaveDesignAs: return CommandRole::FileSaveDesignAs;
    case CmdFileExit: return CommandRole::FileExit;
    case CmdCompute: return CommandRole::Compute;
    case CmdYZoomIn:
    case CmdYZoomOut:
    case CmdYUp:
    case CmdYDown:
    case CmdYDefault:
    case CmdXZoomIn:
    case CmdXZoomOut:
    case CmdXLeft:
    case CmdXRight:
    case CmdXDefault:
    case CmdYFitBands: return CommandRole::ViewCommand;
    case CmdXScale: return CommandRole::XScale;
    case CmdYScale: return CommandRole::YScale;
    case CmdAutoCompute: return CommandRole::AutoCompute;
    case CmdAutoEstimate: return CommandRole::AutoEstimate;
    case CmdLiveDesign: return CommandRole::LiveDesign;
    case CmdFitSize: return CommandRole::FitSize;
    case CmdFitWordLength: return CommandRole::FitWordLength;
    case CmdUsersManual: return CommandRole::UsersManual;
    case CmdAbout: return CommandRole::About;
    case CmdLowPass:
    case CmdHighPass:
    case CmdBandPass:
    case CmdBandStop: return CommandRole::StandardClass;
    case CmdOtherClass: return traits.hasOtherClass ? CommandRole::OtherClass : CommandRole::Unimplemented;
    case CmdSpecs: return CommandRole::Specs;
    case CmdFixedScaling: return traits.scalingChangeable ? CommandRole::FixedScaling : CommandRole::Unimplemented;
    case CmdRefreshBandDialog:
    case CmdSizeBoxNotify:
    case CmdStartupReset:
    case CmdBuildListing:
    case CmdResponse:
    case CmdQuantize:
    case CmdWorstDeviation: return CommandRole::CycleCommand;
    case CmdEstimate: return CommandRole::Estimate;
    case CmdApplyBand: return CommandRole::ApplyBand;
    case CmdCoeffs: return CommandRole::Coeffs;
    case CmdPlotResolution: return CommandRole::PlotResolution;
    case CmdNgrid: return CommandRole::Ngrid;  // where it is not the program's Show phase
    case CmdPrecisionIeee64:
    case CmdPrecisionIeee32:
    case CmdPrecisionFixed32:
    case CmdPrecisionFixed16:
    case CmdPrecisionFixed8: return CommandRole::Precision;
    case CmdPrecisionOther: return CommandRole::OtherPrecision;
    case CmdOutputFormat: return CommandRole::OutputFormat;
    case CmdElliptic:
    case CmdButterworth:
    case CmdChebyshev: return traits.choosesPrototype ? CommandRole::Prototype : CommandRole::Unimplemented;
    case CmdDirectForm:
    case CmdSecondOrderSections: return traits.choosesStructure ? CommandRole::Structure : CommandRole::Unimplemented;
    default: return CommandRole::Unimplemented;
    }
}

namespace {

const MenuPopup FILE_MENU{"&File",
                          {{"&New", CmdFileNew},
                           {"&Save", CmdFileSave},
                           {"Save &As...", CmdFileSaveAs},
                           {"Open &design...", CmdOpenDesign},
                           {"Save desi&gn as...", CmdSaveDesignAs},
                           {nullptr, 0},
                           {"E&xit", CmdFileExit}}};

// `otherCheckable` decides only whether Other... can carry a check mark. Whether the command does
// anything comes from hasOtherClass in commandRole, so the two are kept in step by hand.
MenuPopup classMenu(bool otherCheckable)
{
    return {"Filter &Class",
            {{"&Low Pass", CmdLowPass, true},
             {"&High Pass", CmdHighPass, true},
             {"&Band Pass", CmdBandPass, true},
             {"Band &Stop", CmdBandStop, true},
             {"&Other...", CmdOtherClass, otherCheckable}}};
}

// Returned by value, so that Tapsmith can append its scaling item to its own copy while Polesmith
// takes the list as it is.
std::vector<MenuItem> precisionItems()
{
    // The 32 bit fixed item has 2 as its access key because 3 already belongs to 32 bit IEEE 754.
    return {{"&64 bit IEEE 754", CmdPrecisionIeee64, true}, {"&32 bit IEEE 754", CmdPrecisionIeee32, true},
            {"3&2 bit fixed", CmdPrecisionFixed32, true},   {"&16 bit fixed", CmdPrecisionFixed16, true},
            {"&8 bit fixed", CmdPrecisionFixed8, true},     {"&Other fixed...", CmdPrecisionOther, true}};
}

// F is the access key of File in the menu bar, so this title takes I.
const MenuPopup FIT_MENU{"F&it", {{"&Size", CmdFitSize, false, "Ctrl+F"}, {"&Word length", CmdFitWordLength}}};

const MenuPopup X_VIEW{"&X View",
                       {{"&Scale...", CmdXScale},
                        {"Zoom &In", CmdXZoomIn},
                        {"Zoom &Out", CmdXZoomOut},
                        {"&Left", CmdXLeft},
                        {"&Right", CmdXRight},
                        {"Defaul&t", CmdXDefault}}};
const MenuPopup Y_VIEW{"&Y View",
                       {{"&Scale...", CmdYScale},
                        {"Zoom &In", CmdYZoomIn},
                        {"Zoom &Out", CmdYZoomOut},
                        {"&Up", CmdYUp},
                        {"&Down", CmdYDown},
                        {"Defaul&t", CmdYDefault},
                        {"&Fit to the bands", CmdYFitBands}}};

std::vector<MenuPopup> tapsmithMenus()
{
    std::vector<MenuItem> precision = precisionItems();
    precision.push_back({nullptr, 0});
    precision.push_back({"&Fixed point scaling...", CmdFixedScaling});
    return {FILE_MENU,
            classMenu(true),
            {"&Precision", precision},
            X_VIEW,
            Y_VIEW,
            {"P&references",
             {{"&Auto-compute", CmdAutoCompute, true},
              {"A&uto-ncoeff", CmdAutoEstimate, true},
              {"&Plot resolution...", CmdPlotResolution},
              {"&Ngrid...", CmdNgrid},
              {"&Show phase", CmdShowPhase, true},
              {"&Output format...", CmdOutputFormat},
              {nullptr, 0},
              {"&Live design", CmdLiveDesign, true}}},
            FIT_MENU,
            {"&Help",
             {{"&Users manual...", CmdUsersManual},
              {"&FIR filter tutorial...", CmdTutorial},
              {nullptr, 0},
              {"&About Tapsmith...", CmdAbout}}}};
}

// The prototype items and the two structure items get their roles only where the traits set
// choosesPrototype and choosesStructure; listing them here is not enough.
std::vector<MenuPopup> polesmithMenus()
{
    return {FILE_MENU,
            {"&Analog Prototype",
             {{"&Elliptical", CmdElliptic, true},
              {"&Butterworth", CmdButterworth, true},
              {"&Chebychev", CmdChebyshev, true}}},
            classMenu(false),
            {"&Precision", precisionItems()},
            X_VIEW,
            Y_VIEW,
            {"P&references",
             {{"&Auto-compute", CmdAutoCompute, true},
              {"A&uto-order", CmdAutoEstimate, true},
              {"&Plot resolution...", CmdPlotResolution},
              {"&Show phase", CmdNgrid, true},
              {"&Output Format...", CmdOutputFormat},
              {nullptr, 0},
              {"&Live design", CmdLiveDesign, true},
              {nullptr, 0},
              {"&Direct form", CmdDirectForm, true},
              {"Se&cond-order sections", CmdSecondOrderSections, true}}},
            FIT_MENU,
            {"&Help",
             {{"&Users manual...", CmdUsersManual},
              {"&IIR filter tutorial...", CmdTutorial},
              {nullptr, 0},
              {"&About Polesmith...", CmdAbout}}}};
}

}  // namespace

const std::vector<MenuPopup>& programMenus(Program program)
{
    // Both tables are built on the first call, whichever program asks, and last until the process
    // ends, so the returned reference stays valid. They copy the constants above, so a call from
    // another file's static initializer could run before those are set up.
    static const std::vector<MenuPopup> tapsmith = tapsmithMenus();
    static const std::vector<MenuPopup> polesmith = polesmithMenus();
    // Any value other than Tapsmith gets Polesmith's menus, so a further program would need its
    // own branch here.
    return program == Program::Tapsmith ? tapsmith : polesmith;
}
