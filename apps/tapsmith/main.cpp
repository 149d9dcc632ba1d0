// Tapsmith: the design program built from the shared windows and the FIR engine.

#include "programs/tapsmith/fir_driver.h"
#include "ui/program_main.h"

int main(int argc, char** argv)
{
    TapsmithEngine engine;
    return runProgram(argc, argv, Program::Tapsmith, engine);
}
