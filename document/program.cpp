#include "document/program.h"

namespace {

constexpr ProgramTraits TAPSMITH{
    Program::Tapsmith, "Tapsmith", "v2.5", 8,
    /*hasOtherClass*/ true, /*hasIntermediateBands*/ true, /*lockStepAlways*/ false,
    /*onesidedPassband*/ false, /*scalingChangeable*/ true, /*showPhaseAtStart*/ false,
    {true, 0.45, 0.1, 0.0, {0.25, 0.0, 0.0, 0.0}, 0.125, 0.25},
    112, "NCOEFF", "NCOEFF = ", /*twoCoefficientArrays*/ false, /*bitsLimitedSilently*/ false,
    {{{"coeff_t coeff[ ] = {", "", "};", "/*", "*/", ","},
      {"coeff = [", "", "];", "% ", "", ""},
      {"", "", "", "", "", ""}}}};

constexpr ProgramTraits POLESMITH{
    Program::Polesmith, "Polesmith", "v1.5", 3,
    /*hasOtherClass*/ false, /*hasIntermediateBands*/ false, /*lockStepAlways*/ true,
    /*onesidedPassband*/ true, /*scalingChangeable*/ false, /*showPhaseAtStart*/ true,
    {false, 0.45, 0.0, 0.55, {0.25, 0.35, 0.65, 0.75}, 0.0, 0.0},
    95, "ORDER", "ORDER = ", /*twoCoefficientArrays*/ true, /*bitsLimitedSilently*/ true,
    {{{"coeff_t num[ ] = {", "coeff_t den[ ] = {", "};", "/*", "*/", ","},
      {"num = [", "den = [", "];", "% ", "", ""},
      {"", "", "", "", "", ""}}}};

}  // namespace

const ProgramTraits& programTraits(Program program)
{
    return program == Program::Tapsmith ? TAPSMITH : POLESMITH;
}
