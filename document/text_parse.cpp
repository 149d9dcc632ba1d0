#include "document/text_parse.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/classic_locale.h"

namespace {

// The first 19 characters without surrounding blanks, or nothing when empty.
std::optional<std::string> field(std::string_view text)
{
    text = text.substr(0, 19);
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
