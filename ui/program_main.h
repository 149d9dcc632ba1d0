#pragma once
// The entry point both programs share: the application object, its name and icon, the
// main window with the program's engine, and the message loop.

#include <QApplication>
#include <memory>

#include "app/design_cycle.h"

// Builds the application object of `program` as the program starts: its name and icon,
// and the number conventions. Qt sets the C library's locale from the environment when
// the application is made; LC_NUMERIC then goes back to "C" and Qt's default locale to
// the C one, so that every number written or read has the point as its decimal sign.
// The other categories (the character set among them) stay the environment's.
std::unique_ptr<QApplication> createApplication(int& argc, char** argv, Program program);

// Runs the program until its main window closes, or, started with arguments, as the
// command of ui/command_line.h; returns the exit code. The program's
// resources are found under ":/<name>/" with the name in lower case: "<name>icon" and
// "manualtext".
int runProgram(int& argc, char** argv, Program program, DesignEngine& engine);
