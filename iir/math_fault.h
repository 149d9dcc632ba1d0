#pragma once
// Constants shared by the numeric routines of the IIR engine, and the reporter that
// those routines call when an argument lies outside their domain or a result cannot be
// represented. Reporting records the code and returns; it never shows anything, and
// the routine that reported goes on with its documented fallback value.

#include <atomic>
#include <cstdint>

inline constexpr double MATH_PI = 3.141592653589793;
inline constexpr double MATH_PI_OVER_2 = 1.5707963267948966;
// Convergence threshold of every series and iteration (slightly below 2^-53).
inline constexpr double MATH_EPSILON = 1.1e-16;
// Value returned on overflow and at singularities; deliberately far below the largest
// double so that a few further products of it stay finite.
inline constexpr double MATH_HUGE = 1.5e38;

// Codes of a report.
inline constexpr int16_t MATH_UNKNOWN = 0;
inline constexpr int16_t MATH_DOMAIN = 1;       // argument outside the routine's domain
inline constexpr int16_t MATH_SINGULARITY = 2;  // argument at a pole of the function
inline constexpr int16_t MATH_OVERFLOW = 3;     // result too large (or iteration budget spent)
inline constexpr int16_t MATH_UNDERFLOW = 4;
inline constexpr int16_t MATH_TOTAL_LOSS = 5;
inline constexpr int16_t MATH_PARTIAL_LOSS = 6;

// Code of the most recent report of the process (0 before the first one). Nothing decides
// anything by it: it is atomic so that designs on several threads may report at once.
extern std::atomic<int16_t> lastMathError;

// The reports of one computation, kept by its caller: the engine passes its own record to
// every routine it calls, so that whether a design stayed inside every domain travels with
// that design, whatever runs on other threads.
struct MathFaults {
    int count = 0;                // reports made
    int16_t last = MATH_UNKNOWN;  // code of the latest one
    bool any() const { return count > 0; }
    MathFaults& operator|=(const MathFaults& other)
    {
        if (other.any()) last = other.last;
        count += other.count;
        return *this;
    }
};

// Records a report: lastMathError = code and, when `faults` is given, the report in it.
// `name` is the reporting routine's name; it is accepted for the record but not kept.
void mathfault(const char* name, int code, MathFaults* faults = nullptr);

// The text that belongs to a code ("domain", "singularity", ...), "unknown" for a code
// outside 0 ... 6.
const char* mathErrorText(int code);
