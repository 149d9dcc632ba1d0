#pragma once
// Reading numbers typed into the size box and the dialog fields. Each reader takes at
// most the first 19 characters, as the fields hold, accepts leading and trailing blanks,
// and refuses anything else that is not a number. The decimal sign is the point
// whatever the locale.

#include <optional>
#include <string_view>

// True when the field's first 19 characters are empty or blanks only: the user typed
// nothing there, which is not the same as typing something that is no number.
bool blankField(std::string_view text);

// A whole decimal number read into 32 bits: its value, or, for a whole number above
// 4294967295, the mark that it lies beyond the range (a count that large is out of every
// limit, and must not pass for another number).
struct WholeNumber {
    unsigned long value = 0;
    bool beyondRange = false;
};
std::optional<WholeNumber> parseUnsigned(std::string_view text);

// A decimal integer, possibly signed.
std::optional<long> parseInteger(std::string_view text);

// A decimal real number read into single precision, then widened: a typed 0.3 is
// 0.30000001192092896. Values beyond the float range are refused.
std::optional<double> parseSingle(std::string_view text);
