#include "iir/math_fault.h"

std::atomic<int16_t> lastMathError{MATH_UNKNOWN};

void mathfault(const char* /*name*/, int code, MathFaults* faults)
{
    lastMathError = static_cast<int16_t>(code);
    if (faults) {
        ++faults->count;
        faults->last = static_cast<int16_t>(code);
    }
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
