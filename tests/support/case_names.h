#pragma once
// Names of the cases of parameterized suites: GoogleTest takes a case's name from a text
// that says what the case is (letters, digits and underscores only), and a failure prints
// the case through the PrintTo overloads here and beside each case's struct.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "document/design_document.h"
#include "document/program.h"

// The text as a test name: letters and digits stay, a point between digits becomes p, a
// minus sign m (one that starts a word or an exponent: "kind -1" -> "kind_m1", "1e-300" ->
// "1em300", "-F(phi)" -> "mF_phi"), and each other run of characters one underscore, none
// at either end ("Butterworth low pass 4, 0.5 dB" -> "Butterworth_low_pass_4_0p5_dB").
inline std::string identifierOf(std::string_view text)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isAlnum = [&](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c); };
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        const bool exponent = (before == 'e' || before == 'E') && i > 1 && isDigit(text[i - 2]);
        char kept = 0;
        if (isAlnum(c)) kept = c;
        else if (c == '.' && isDigit(before) && isDigit(after)) kept = 'p';
        else if (c == '-' && isAlnum(after) && (!isAlnum(before) || exponent)) kept = 'm';
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += kept;
    }
    return name.empty() ? std::string("empty") : name;
}

// A number as a part of a test name: six significant digits as %g writes them, with m for
// the minus sign and p for the point: -1.5e-20 -> m1p5em20, 2.0000000000015623 -> 2; inf,
// minf and nan.
inline std::string numberName(double x)
{
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "minf" : "inf";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6).ptr;
    std::string name;
    for (const char* c = text; c != end; ++c) {
        if (*c == '-') name += 'm';
        else if (*c == '.') name += 'p';
        else if (*c != '+') name += *c;
    }
    return name;
}

// The name generator of suites whose cases carry their own text in `name`.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return identifierOf(info.param.name);
}

inline const char* nameOf(Program p) { return p == Program::Tapsmith ? "Tapsmith" : "Polesmith"; }

inline const char* nameOf(MagnitudeUnits u) { return u == MagnitudeUnits::Decibel ? "Decibel" : "Linear"; }

inline const char* nameOf(FilterClass c)
{
    switch (c) {
    case FilterClass::LowPass: return "LowPass";
    case FilterClass::HighPass: return "HighPass";
    case FilterClass::BandPass: return "BandPass";
    case FilterClass::BandStop: return "BandStop";
    case FilterClass::Other: return "Other";
    }
    return "UnknownClass";
}

inline const char* nameOf(Precision p)
{
    switch (p) {
    case Precision::Ieee64: return "Ieee64";
    case Precision::Ieee32: return "Ieee32";
    case Precision::Fixed32: return "Fixed32";
    case Precision::Fixed16: return "Fixed16";
    case Precision::Fixed8: return "Fixed8";
    case Precision::FixedOther: return "FixedOther";
    }
    return "UnknownPrecision";
}

inline const char* nameOf(FixedScaling s) { return s == FixedScaling::UnityGain ? "UnityGain" : "FullScale"; }

inline const char* nameOf(NumberFormat f) { return f == NumberFormat::Double ? "Double" : "Single"; }

inline void PrintTo(Program p, std::ostream* os) { *os << nameOf(p); }
inline void PrintTo(MagnitudeUnits u, std::ostream* os) { *os << nameOf(u); }
inline void PrintTo(FilterClass c, std::ostream* os) { *os << nameOf(c); }
inline void PrintTo(Precision p, std::ostream* os) { *os << nameOf(p); }
inline void PrintTo(FixedScaling s, std::ostream* os) { *os << nameOf(s); }
inline void PrintTo(NumberFormat f, std::ostream* os) { *os << nameOf(f); }
