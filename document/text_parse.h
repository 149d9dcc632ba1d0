#pragma once
// Reading numbers typed into the size box and the dialog fields. Each reader takes at
// most the first 19 characters, as the fields hold, accepts leading and trailing blanks,
// and refuses anything else that is not a number. The decimal sign is the point
// whatever the locale.

#include <optional>
#include <string>
#include <string_view>

// The characters of a field that the readers take; the fields take no more.
inline constexpr int FIELD_CHARACTERS_READ = 19;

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

// The entries of the settings dialogs, read as the dialogs read them; the dialogs only
// show the refusal and keep the field open.

// A typed count a dialog commits, or the message with which it refuses the text.
struct CountEntry {
    std::optional<int> value;
    std::string refusal;  // empty when a value is committed
};

// Bits of "Other fixed", 4 to 32. A count outside that range is limited to it where the
// program limits silently (Polesmith) and refused elsewhere; a text that is no number is
// refused everywhere, with "Number of bit must be in the range 4 to 32".
inline constexpr int MIN_FIXED_BITS = 4;
inline constexpr int MAX_FIXED_BITS = 32;
CountEntry readFixedBits(std::string_view text, bool limitedSilently);

// Band count of the Other class, 1 to MAX_BANDS, read from the field's first 18
// characters; others are refused with "Number of bands must be in the range 1 to 8".
CountEntry readOtherBandCount(std::string_view text);

// The X axis dialog's sampling rate: a number of single precision of at least 1 (Hz), or
// nothing when the text is none or the number is below 1; the dialog then refuses the text
// with SAMPLING_RATE_REFUSAL and stays open, so that no band edge is rewritten by a rate
// the user did not mean.
std::optional<double> readSamplingRate(std::string_view text);
inline constexpr double MIN_SAMPLING_RATE = 1.0;
std::string samplingRateRefusal();

// The first `characters` characters (whole code points) of the UTF-8 text `text`: what the
// Output preferences keep of a symbol (38 characters of a pre or post string, 3 of a
// comment mark or the delimiter). A byte that cannot start a code point counts as one.
inline constexpr int SYMBOL_CHARACTERS = 38;
inline constexpr int MARK_CHARACTERS = 3;
std::string leadingCharacters(std::string_view text, int characters);

// A number of a design file: the whole text, a finite decimal real number read into double
// precision exactly as written ("0.225", "-3", "1e-010"); no blanks, no sign '+', no
// "inf" or "nan".
std::optional<double> parseExactNumber(std::string_view text);
