/*
 * Keeps numeric faults as a latest code and a running count, neither reset here, and words a code
 * by table lookup.
 */
#include "iir/math_fault.h"

int16_t lastMathError = MATH_UNKNOWN;
unsigned long mathFaultCount = 0;

void mathfault(const char* /*name*/, int code)
{
    lastMathError = static_cast<int16_t>(code);
    ++mathFaultCount;
}

const char* mathErrorText(int code)
{
    // Indexed by the MATH_ codes, so the order must match theirs: MATH_OVERFLOW, 3, gives
    // "overflow".
    static const char* const texts[] = {"unknown",
                                        "domain",
                                        "singularity",
                                        "overflow",
                                        "underflow",
                                        "total loss of precision",
                                        "partial loss of precision"};
    // 6 is the table's last index; a longer table needs it raised.
    if (code < 0 || code > 6) return texts[0];
    return texts[code];
}
