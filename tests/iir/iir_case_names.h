#pragma once
// Short names of the IIR engine's prototypes and shapes, for the tables of cases, their
// names in test names, and how GoogleTest prints them.

#include <ostream>

#include "iir/iir_design.h"

inline constexpr IirPrototype BUTTERWORTH = IirPrototype::Butterworth;
inline constexpr IirPrototype CHEBYSHEV = IirPrototype::Chebyshev;
inline constexpr IirPrototype ELLIPTIC = IirPrototype::Elliptic;
inline constexpr IirShape LOW_PASS = IirShape::LowPass;
inline constexpr IirShape BAND_PASS = IirShape::BandPass;
inline constexpr IirShape HIGH_PASS = IirShape::HighPass;
inline constexpr IirShape BAND_STOP = IirShape::BandStop;

// Names for test names; nullptr for a code outside the enumeration.
inline const char* nameOf(IirPrototype kind)
{
    switch (kind) {
    case IirPrototype::Butterworth: return "Butterworth";
    case IirPrototype::Chebyshev: return "Chebyshev";
    case IirPrototype::Elliptic: return "Elliptic";
    }
    return nullptr;
}

inline const char* nameOf(IirShape shape)
{
    switch (shape) {
    case IirShape::LowPass: return "LowPass";
    case IirShape::BandPass: return "BandPass";
    case IirShape::HighPass: return "HighPass";
    case IirShape::BandStop: return "BandStop";
    }
    return nullptr;
}

inline void PrintTo(IirPrototype kind, std::ostream* os)
{
    if (const char* name = nameOf(kind)) *os << name;
    else *os << "kind " << static_cast<int>(kind);
}

inline void PrintTo(IirShape shape, std::ostream* os)
{
    if (const char* name = nameOf(shape)) *os << name;
    else *os << "shape " << static_cast<int>(shape);
}
