#include "document/text_parse.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/classic_locale.h"
#include "document/number_text.h"
#include "document/program.h"

namespace {

// The first 19 characters without surrounding blanks, or nothing when empty.
std::optional<std::string> field(std::string_view text)
{
    text = text.substr(0, FIELD_CHARACTERS_READ);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

bool allDigits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool blankField(std::string_view text) { return !field(text); }

std::optional<WholeNumber> parseUnsigned(std::string_view text)
{
    auto s = field(text);
    if (!s) return std::nullopt;
    std::string_view digits(*s);
    if (digits.front() == '+') digits.remove_prefix(1);
    if (!allDigits(digits)) return std::nullopt;
    unsigned long long value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 4294967295ULL) return WholeNumber{0, true};
    }
    return WholeNumber{static_cast<unsigned long>(value), false};
}

std::optional<long> parseInteger(std::string_view text)
{
    auto s = field(text);
    if (!s) return std::nullopt;
    std::string_view digits(*s);
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+') digits.remove_prefix(1);
    if (!allDigits(digits)) return std::nullopt;
    long value = 0;
    for (char c : digits) value = std::min(value * 10 + (c - '0'), 1000000000L);
    return negative ? -value : value;
}

std::optional<double> parseSingle(std::string_view text)
{
    auto s = field(text);
    if (!s) return std::nullopt;
    // Plain decimal notation only: no hexadecimal, no inf or nan.
    for (char c : *s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const ClassicNumbers classic;  // the point is the decimal sign in any locale
    const float value = std::strtof(s->c_str(), &end);
    if (end != s->c_str() + s->size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return static_cast<double>(value);
}

std::string leadingCharacters(std::string_view text, int characters)
{
    // A code point is a lead byte (0xxxxxxx, 110xxxxx, 1110xxxx or 11110xxx) and the
    // continuation bytes (10xxxxxx) its lead announces, as many of them as follow; any other
    // byte stands alone. The cut falls after the last character kept.
    size_t end = 0;
    for (int kept = 0; end < text.size() && kept < characters; ++kept) {
        const auto lead = static_cast<unsigned char>(text[end++]);
        const int announced = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
        for (int k = 0; k < announced && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
             ++k)
            ++end;
    }
    return std::string(text.substr(0, end));
}

CountEntry readFixedBits(std::string_view text, bool limitedSilently)
{
    const std::optional<long> typed = parseInteger(text);
    const bool inRange = typed && *typed >= MIN_FIXED_BITS && *typed <= MAX_FIXED_BITS;
    // Limiting needs a number to limit: a text that is none is refused everywhere.
    if (!typed || (!inRange && !limitedSilently))
        return {std::nullopt,
                formatText("Number of bit must be in the range %i to %i", {MIN_FIXED_BITS, MAX_FIXED_BITS})};
    return {static_cast<int>(std::clamp<long>(*typed, MIN_FIXED_BITS, MAX_FIXED_BITS)), {}};
}

CountEntry readOtherBandCount(std::string_view text)
{
    const std::optional<long> typed = parseInteger(leadingCharacters(text, 18));
    if (!typed || *typed < 1 || *typed > MAX_BANDS)
        return {std::nullopt, formatText("Number of bands must be in the range %i to %i", {1, MAX_BANDS})};
    return {static_cast<int>(*typed), {}};
}

std::optional<double> readSamplingRate(std::string_view text)
{
    const std::optional<double> rate = parseSingle(text);
    if (!rate || !(*rate >= MIN_SAMPLING_RATE)) return std::nullopt;
    return rate;
}

std::string samplingRateRefusal()
{
    return formatText("Fs must be a number of Hz from 1 to %g, such as 48000", {double{FLT_MAX}});
}

std::optional<double> parseExactNumber(std::string_view text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars reads in no locale's manner; it takes "inf" and "nan", which are no values.
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
