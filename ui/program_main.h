#pragma once
// The entry point both programs share: the application object, its name and icon, the
// main window with the program's engine, and the message loop.

#include "document/design_cycle.h"

// Runs the program until its main window closes; returns the exit code. The program's
// resources are found under ":/<name>/" with the name in lower case: "<name>icon" and
// "manualtext".
int runProgram(int& argc, char** argv, Program program, DesignEngine& engine);
