#pragma once
// The command line of both programs: `tapsmith design.tapsmith -o coeffs.h` designs from a
// design file and writes the listing with no window and no display. It makes no GUI
// application object, so it runs where no window system is.

#include "app/design_cycle.h"

// True when the program was started with arguments: it then runs as a command.
inline bool startedAsCommand(int argc) { return argc > 1; }

// Parses the arguments (--help and --version, the design file, -o and --allow-miss), runs
// the design without a window (output/batch_design.h), prints the band lines on standard
// output and the messages on standard error, and returns the exit code: 0 designed,
// 1 refused or failed, 2 wrong arguments.
int runCommandLine(int& argc, char** argv, Program program, DesignEngine& engine);
