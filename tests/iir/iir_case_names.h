#pragma once
// Short names of the IIR engine's prototypes and shapes, for the tables of cases, and
// how GoogleTest prints them.

#include <ostream>

#include "iir/iir_design.h"

inline constexpr IirPrototype BUTTERWORTH = IirPrototype::Butterworth;
inline constexpr IirPrototype CHEBYSHEV = IirPrototype::Chebyshev;
inline constexpr IirPrototype ELLIPTIC = IirPrototype::Elliptic;
inline constexpr IirShape LOW_PASS = IirShape::LowPass;
inline constexpr IirShape BAND_PASS = IirShape::BandPass;
inline constexpr IirShape HIGH_PASS = IirShape::HighPass;
inline constexpr IirShape BAND_STOP = IirShape::BandStop;

inline void PrintTo(IirPrototype kind, std::ostream* os) { *os << "kind " << static_cast<int>(kind); }
inline void PrintTo(IirShape shape, std::ostream* os) { *os << "shape " << static_cast<int>(shape); }
