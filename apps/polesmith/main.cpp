// Polesmith: the design program built from the shared windows and the IIR engine.

#include "programs/polesmith/iir_driver.h"
#include "ui/program_main.h"

int main(int argc, char** argv)
{
    PolesmithEngine engine;
    return runProgram(argc, argv, Program::Polesmith, engine);
}
