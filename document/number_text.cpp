#include "document/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "document/classic_locale.h"

namespace {

struct Conversion {
    std::string flags;  // any of "-+ #0"
    // -1 means not given, which differs from 0: a precision of 0 is passed on to snprintf, an
    // absent one leaves C's default.
    int width = -1;
    int precision = -1;
    char type = 0;
};

bool hasFlag(const Conversion& c, char f) { return c.flags.find(f) != std::string::npos; }

// Widens the exponent of a C-formatted real number to a sign and three digits.
void widenExponent(std::string& s)
{
    // Text without an exponent, inf and nan included, passes unchanged; 1.5e-07 becomes 1.5e-007,
    // and 1e+100 already has its three digits.
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return;
    std::size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-') ++digits;
    else s.insert(digits++, 1, '+');
    const std::size_t count = s.size() - digits;
    if (count < 3) s.insert(digits, 3 - count, '0');
}

// Applies the field width to an already formatted text: left-justified with '-',
// zero-padded after the sign with '0' (numbers only, hexadecimal digits counting as digits),
// else right-justified.
void pad(std::string& s, const Conversion& c, bool numeric)
{
    if (c.width < 0 || static_cast<int>(s.size()) >= c.width) return;
    const std::size_t fill = static_cast<std::size_t>(c.width) - s.size();
    if (hasFlag(c, '-')) {
        s.append(fill, ' ');
    } else if (numeric && hasFlag(c, '0') && s.find_first_of("0123456789abcdefABCDEF") != std::string::npos &&
               s.find_first_of("nNiI") == std::string::npos) {
        std::size_t at = 0;
        if (at < s.size() && (s[at] == '+' || s[at] == '-' || s[at] == ' ')) ++at;
        if (at + 1 < s.size() && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) at += 2;
        s.insert(at, fill, '0');
    } else {
        s.insert(0, fill, ' ');
    }
}

// One C conversion of `value`, with the point as the decimal sign whatever the locale.
std::string cFormat(const std::string& conversion, auto value)
{
    // Must live until the function returns, because both snprintf calls depend on it for the
    // decimal point.
    const ClassicNumbers classic;
    char small[128];
    const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n < 0) return {};
    // snprintf returns the full length without the terminator, even when it had to cut the text.
    // 1e300 with %f needs 308 characters, so it is printed again into a string with one extra
    // place for the terminator, which the resize then drops.
    if (n < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// The printf conversion "%" flags [.precision] length type of c, without its width and the
// flags in dropFlags (pad() applies those itself), with the length modifier `length`.
std::string conversionWithout(const Conversion& c, std::string_view dropFlags, const char* length)
{
    // The width is left out because the exponent is widened afterwards: C would pad %12.3e of 1.0
    // to 12 characters, and the widening would make it 13.
    std::string conversion = "%";
    for (char f : c.flags)
        if (dropFlags.find(f) == std::string_view::npos) conversion += f;
    if (c.precision >= 0) conversion += "." + std::to_string(c.precision);
    conversion += length;
    conversion += c.type;
    return conversion;
}

bool convert(std::string& out, const Conversion& c, const TextArg* arg)
{
    if (!arg) return false;
    const auto& v = arg->value();
    std::string text;
    switch (c.type) {
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G': {
        double x = 0.0;
        // A whole number is accepted for a real conversion, but a real number is refused by the
        // integer conversions below rather than truncated.
        if (const double* d = std::get_if<double>(&v)) x = *d;
        else if (const long long* i = std::get_if<long long>(&v)) x = static_cast<double>(*i);
        else return false;
        text = cFormat(conversionWithout(c, "-0", ""), x);
        if (c.type != 'f' && c.type != 'F') widenExponent(text);
        pad(text, c, std::isfinite(x));
        break;
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'c': {
        const long long* i = std::get_if<long long>(&v);
        if (!i) return false;
        if (c.type == 'c') {
            text.assign(1, static_cast<char>(*i));
        } else {
            const bool isUnsigned = c.type == 'u' || c.type == 'x' || c.type == 'X';
            // The ll modifier matches the stored long long, so any l or h in the pattern can be
            // skipped. Unsigned types show a negative value modulo 2^64: -1 with %x gives sixteen
            // f digits.
            text = isUnsigned ? cFormat(conversionWithout(c, "-0", "ll"), static_cast<unsigned long long>(*i))
                              : cFormat(conversionWithout(c, "-0", "ll"), *i);
        }
        // As in C, a precision turns off zero filling for integers: %05.3d of 7 gives two spaces
        // and 007.
        pad(text, c, c.type != 'c' && c.precision < 0);
        break;
    }
    case 's': {
        const std::string_view* s = std::get_if<std::string_view>(&v);
        if (!s) return false;
        text = c.precision >= 0 ? std::string(s->substr(0, static_cast<std::size_t>(c.precision))) : std::string(*s);
        pad(text, c, false);
        break;
    }
    default: return false;
    }
    out += text;
    return true;
}

}  // namespace

void appendText(std::string& out, std::string_view format, std::initializer_list<TextArg> args)
{
    const TextArg* next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        if (ch != '%') {
            out += ch;
            ++i;
            continue;
        }
        const std::size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Conversion c;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            c.flags += format[i++];
        if (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            c.width = 0;
            // Digits stop being taken once the width reaches 10000, so it cannot pass 99999 or
            // overflow; the precision is bounded likewise.
            while (i < format.size() && format[i] >= '0' && format[i] <= '9' && c.width < 10000)
                c.width = c.width * 10 + (format[i++] - '0');
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            c.precision = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9' && c.precision < 1000)
                c.precision = c.precision * 10 + (format[i++] - '0');
        }
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
        if (i < format.size()) c.type = format[i++];
        const TextArg* arg = next != args.end() ? next : nullptr;
        if (arg) ++next;
        // A refused specification still uses up its argument, so those after it keep their own.
        // With no arguments left, or a pattern ending inside a specification, the text is likewise
        // copied as it stands.
        if (!convert(out, c, arg)) out.append(format.substr(start, i - start));
    }
}

std::string formatText(std::string_view format, std::initializer_list<TextArg> args)
{
    std::string out;
    appendText(out, format, args);
    return out;
}

std::string exactNumberText(double value)
{
    // to_chars writes the shortest form that reads back exactly, in no locale's manner.
    char text[64];
    // to_chars writes no terminator, so r.ptr marks the end. 1e20 comes out as 1e+20 and is
    // widened to 1e+020, which reads back as the same value.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    std::string s(text, r.ptr);
    widenExponent(s);
    return s;
}

double readNumberText(std::string_view text, bool intoFloat)
{
    // from_chars reads in no locale's manner and rounds the decimal once, correctly, to the
    // type it is asked for.
    const char* first = text.data();
    const char* last = first + text.size();
    if (intoFloat) {
        float f = 0.0f;
        const std::from_chars_result r = std::from_chars(first, last, f);
        return r.ec == std::errc() ? static_cast<double>(f) : std::nan("");
    }
    double d = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, d);
    return r.ec == std::errc() ? d : std::nan("");
}

std::string shortestSingleText(double value)
{
    const float single = static_cast<float>(value);
    if (!std::isfinite(single)) return exactNumberText(value);
    // to_chars of a float writes the fewest digits that identify that float.
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, single);
    std::string s(text, r.ptr);
    widenExponent(s);
    return s;
}
