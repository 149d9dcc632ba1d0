#pragma once
// Decoding the fuzzer's bytes into the inputs of a target, and the one way a target reports
// a broken oracle. Every reader takes what bytes remain and gives a default when they run
// out, so that any byte string is a valid input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

// An oracle failed: the message on stderr and an abort, which libFuzzer records as a crash
// with the input that caused it.
[[noreturn]] inline void oracleFailed(const std::string& what)
{
    std::fprintf(stderr, "ORACLE FAILED: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, what)                                              \
    do {                                                                         \
        if (!(condition)) oracleFailed(std::string(#condition) + ": " + (what)); \
    } while (0)

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : in_(data, size) {}

    bool empty() { return in_.remaining_bytes() == 0; }
    bool flag() { return in_.ConsumeBool(); }
    uint8_t byte() { return in_.ConsumeIntegral<uint8_t>(); }
    template <class T>
    T inRange(T lo, T hi)
    {
        return in_.ConsumeIntegralInRange<T>(lo, hi);
    }
    template <class T>
    T any()
    {
        return in_.ConsumeIntegral<T>();
    }
    // A value of [lo, hi] from 16 bits, so that typical values are cheap to reach.
    double fraction(double lo, double hi) { return lo + (hi - lo) * (in_.ConsumeIntegral<uint16_t>() / 65535.0); }
    double rawDouble()
    {
        const uint64_t bits = in_.ConsumeIntegral<uint64_t>();
        double v;
        static_assert(sizeof v == sizeof bits);
        __builtin_memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A text of at most `limit` bytes, any bytes.
    std::string text(size_t limit) { return in_.ConsumeRandomLengthString(limit); }

    // A double that is usually in [lo, hi], sometimes one of the values that break numeric
    // code (NaN, infinities, zeros, denormals, the range's ends, their neighbours, huge and
    // tiny numbers), sometimes any bit pattern.
    double number(double lo, double hi)
    {
        const uint8_t how = in_.ConsumeIntegral<uint8_t>();
        if (how < 160) return fraction(lo, hi);
        if (how < 176) return rawDouble();
        switch (how % 16) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -std::numeric_limits<double>::infinity();
        case 3: return 0.0;
        case 4: return -0.0;
        case 5: return std::numeric_limits<double>::denorm_min();
        case 6: return lo;
        case 7: return hi;
        case 8: return std::nextafter(lo, -HUGE_VAL);
        case 9: return std::nextafter(hi, HUGE_VAL);
        case 10: return std::nextafter(lo, HUGE_VAL);
        case 11: return std::nextafter(hi, -HUGE_VAL);
        case 12: return 1e300;
        case 13: return -1e-300;
        case 14: return std::numeric_limits<double>::min();
        default: return -fraction(lo, hi);
        }
    }

private:
    FuzzedDataProvider in_;
};

// Whether a text shows a value that is not a number: "nan" or "inf" in any case.
inline bool showsNonFinite(std::string_view text)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        const char a = lower(text[i]), b = lower(text[i + 1]), c = lower(text[i + 2]);
        if ((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f')) return true;
    }
    return false;
}
