#pragma once
// What a failed design's message adds: the nearest sizes on either side of the failed one
// that do design, so that the user knows which size to type instead.

#include <string>

#include "app/design_cycle.h"

// Allowed sizes looked at on each side of a failed size.
inline constexpr int SIZE_HINT_REACH = 6;

// Walks the sizes below and above `size` outwards, taking only the sizes the engine's own
// checks would design (the parity the class asks for, the least and the largest size, the
// design grid), and designs each with the engine until one designs, SIZE_HINT_REACH of them
// were tried, or 2 SIZE_HINT_REACH sizes were passed on that side. Names what it found after
// the program's size button: "NCOEFF 16 and 18 design", "ORDER 6 designs", or "" when no
// size tried designs. The document's design record is as it was before.
std::string nearestSizesHint(DesignEngine& engine, DesignDocument& doc, int size);
