#pragma once
// The menus of each program and what every command identifier does in it: the one place
// where the two programs' windows differ in their commands. The main window builds its
// menu bar from these tables and dispatches every identifier through commandRole.

#include <vector>

#include "document/program.h"

// What the main window does for a command identifier.
enum class CommandRole {
    Unimplemented,  // "This feature not implemented in ..."
    FileNew,
    FileSave,
    FileSaveAs,
    FileOpenDesign,
    FileSaveDesignAs,
    FileExit,
    Compute,
    ViewCommand,  // X View and Y View zoom and move items
    XScale,
    YScale,
    AutoCompute,
    AutoEstimate,
    UsersManual,
    About,
    StandardClass,  // Low Pass ... Band Stop
    OtherClass,
    Specs,
    CycleCommand,  // internal commands of the design cycle
    FixedScaling,
    Estimate,
    ApplyBand,
    Coeffs,
    PlotResolution,
    Ngrid,
    ShowPhase,
    Precision,  // the five fixed precision items
    OtherPrecision,
    OutputFormat,
    Uniform,
    Prototype,
    Structure,  // Polesmith's Direct form / Second-order sections
    LiveDesign,
    FitSize,
    FitWordLength,
};

CommandRole commandRole(Program program, int id);

// One item of a popup menu: id 0 is a separator. `checkable` items carry a check mark
// that follows the document.
struct MenuItem {
    const char* text;
    int id;
    bool checkable = false;
    const char* shortcut = nullptr;  // a key sequence in Qt's portable text form, as "Ctrl+F"
};

struct MenuPopup {
    const char* title;
    std::vector<MenuItem> items;
};

const std::vector<MenuPopup>& programMenus(Program program);
