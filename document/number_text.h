#pragma once
// Texts built from printf formats, with one rule of this code base: an exponent is
// always written with its sign and three digits, 0.125 in "%.15E" being
// 1.250000000000000E-001 and 0.00001 in "%.10G" being 1E-005. Field widths count the
// widened exponent. Every text the programs show or write goes through here.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One argument of formatText: an integer (for %i, %d, %u, %lu, %x), a real number
// (for %e, %E, %f, %g, %G) or a text (for %s).
class TextArg {
public:
    TextArg(int v) : value_(static_cast<long long>(v)) {}
    TextArg(long v) : value_(static_cast<long long>(v)) {}
    TextArg(long long v) : value_(v) {}
    TextArg(unsigned v) : value_(static_cast<long long>(v)) {}
    TextArg(double v) : value_(v) {}
    TextArg(const char* v) : value_(std::string_view(v)) {}
    TextArg(std::string_view v) : value_(v) {}
    TextArg(const std::string& v) : value_(std::string_view(v)) {}

    const std::variant<long long, double, std::string_view>& value() const { return value_; }

private:
    std::variant<long long, double, std::string_view> value_;
};

// Formats `format` with `args` in order. Supported conversions: flags "-+ #0", a
// decimal width, ".precision", the length modifiers l, ll, h (ignored) and the types
// d i u x X e E f F g G s c, and "%%". A conversion whose argument is missing or of the
// wrong kind is written as the conversion text itself, so a wrong format never crashes.
std::string formatText(std::string_view format, std::initializer_list<TextArg> args);

// Appends formatText(format, args) to `out` (no temporary for the common case of
// building a long text in a reserved buffer).
void appendText(std::string& out, std::string_view format, std::initializer_list<TextArg> args);

// The shortest text that reads back as exactly `value` (the fewest digits that identify the
// double), the point its decimal sign and its exponent, if any, widened by the rule above:
// 0.225, 10000, 1e-010. What design files hold.
std::string exactNumberText(double value);

// The number a program reading `text` holds, as a C compiler or strtod reads a decimal in the
// C locale (the point its decimal sign, whatever the process locale): the double nearest the
// decimal, or with `intoFloat` the float nearest it (read in one rounding, as strtof reads it,
// never through a double). `text` is a number as formatText writes one ("%.15E", "%.8E", "%.10G"),
// with no leading '+' or blanks; NaN when it does not start with one.
double readNumberText(std::string_view text, bool intoFloat);

// The shortest text that reads back through single precision (parseSingle) as `value`
// rounded to single precision, its exponent widened as above: 0.225, 1.6e-006, 48000.
// What the band-specs fields show, so that fields of different stored values differ.
// A value beyond the single range is written as exactNumberText writes it.
std::string shortestSingleText(double value);
