#include "document/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "document/text_parse.h"
#include "support/case_names.h"

namespace {

struct Case {
    const char* format;
    double value;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.format << "\" of " << c.value << " gives \"" << c.expected << '"';
}

// A conversion and its value as a test name: m for a minus flag, s for a blank, p for the
// point ("%-12.3e" of -1234.5 -> m12p3e_m1234p5).
std::string conversionName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* c = info.param.format; *c; ++c) {
        if (*c == '-') name += 'm';
        else if (*c == ' ') name += 's';
        else if (*c == '.') name += 'p';
        else if (*c == '+') name += "plus";
        else if (*c != '%') name += *c;
    }
    return name + "_" + numberName(info.param.value);
}

class NumberTextTest : public testing::TestWithParam<Case> {};

TEST_P(NumberTextTest, ExponentHasSignAndThreeDigits)
{
    const Case& c = GetParam();
    EXPECT_EQ(formatText(c.format, {c.value}), c.expected);
}

// The process in a locale whose decimal sign is the comma, as a Qt program is when the
// environment names one; the previous locale comes back at the end of the scope.
class CommaLocale {
public:
    CommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current ? current : "C";
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") && std::string(std::localeconv()->decimal_point) == ",";
    }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

#define SKIP_WITHOUT_COMMA_LOCALE(locale) \
    if (!(locale).active()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup makes it)"

TEST_P(NumberTextTest, CommaLocaleWritesTheSameText)
{
    const CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    const Case& c = GetParam();
    EXPECT_EQ(formatText(c.format, {c.value}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, NumberTextTest,
    testing::Values(Case{"%.15E", 0.125, "1.250000000000000E-001"}, Case{"%.8E", 0.125, "1.25000000E-001"},
                    Case{"%.10G", 0.00001, "1E-005"}, Case{"%.10G", 0.4237859814, "0.4237859814"},
                    Case{"%.10G", -26.020599913279625, "-26.02059991"}, Case{"%.10G", 2250.0, "2250"},
                    Case{"%.15E", -4.11736287463542e-2, "-4.117362874635420E-002"},
                    Case{"%.15E", 1.0, "1.000000000000000E+000"}, Case{"%.15E", 0.0, "0.000000000000000E+000"},
                    Case{"%.15E", 1e300, "1.000000000000000E+300"}, Case{"%.8E", -1e-310, "-1.00000000E-310"},
                    Case{"%.10G", 1e20, "1E+020"},
                    // Widths count the widened exponent.
                    Case{"% -8g", 1e-5, " 1e-005 "}, Case{"% -8g", 0.5, " 0.5    "},
                    Case{"%12.3e", 1234.5, "  1.234e+003"}, Case{"%-12.3e", -1234.5, "-1.234e+003 "},
                    Case{"%013.3E", -1234.5, "-001.234E+003"}, Case{"%-6g", 0.05, "0.05  "},
                    Case{"%f", 1.984375, "1.984375"}, Case{"%-.6f", 0.1, "0.100000"},
                    Case{"%.15E", std::numeric_limits<double>::infinity(), "INF"}),
    conversionName);

TEST(NumberText, MixedConversionsOfTheListing)
{
    EXPECT_EQ(formatText("%s %.10G...%.10G %s\r\n", {"", 0.0, 0.1, ""}), " 0...0.1 \r\n");
    EXPECT_EQ(formatText("%s%i coefficients: %s\r\n", {"% ", 5, ""}), "% 5 coefficients: \r\n");
    EXPECT_EQ(formatText("No more than %i coefficients allowed in v2.5", {8190}),
              "No more than 8190 coefficients allowed in v2.5");
    EXPECT_EQ(formatText("%lu|%5i|%-5i|%05i|%x|%c|%%|%.2s", {42, 7, 7, -7, 255, 'A', "abc"}),
              "42|    7|7    |-0007|ff|A|%|ab");
    // Hexadecimal digits are digits: a byte below 0x10 pads with 0, not with a blank.
    EXPECT_EQ(formatText("%02X|%02x|%04X|%02X", {10, 11, 0xAB, 0x1B}), "0A|0b|00AB|1B");
}

TEST(NumberText, WrongOrMissingArgumentsAreWrittenAsTheConversion)
{
    EXPECT_EQ(formatText("a %i b %s", {}), "a %i b %s");
    EXPECT_EQ(formatText("%s", {3.5}), "%s");
    EXPECT_EQ(formatText("100%", {}), "100%");
    std::string out = "x=";
    appendText(out, "%.3f", {2.0});
    EXPECT_EQ(out, "x=2.000");
}

struct Typed {
    const char* text;
    std::optional<double> value;
};

// What a typed field holds, read as the band fields and the sampling rate are read: the
// point is the decimal sign, a comma is no number, and so is anything after the number
// within the first 19 characters.
const Typed typedFields[] = {
    {"0.5", 0.5},
    {" 0.3 ", 0.30000001192092896},
    {"-2.5e-3", static_cast<double>(-2.5e-3f)},
    {"1E+2", 100.0},
    {"0.3                x", 0.30000001192092896},  // the x lies beyond the 19th character
    {"1,5", std::nullopt},
    {"0,225", std::nullopt},
    {"0.3x", std::nullopt},
    {"1e39", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
};

void expectTypedFields()
{
    for (const Typed& t : typedFields) EXPECT_EQ(parseSingle(t.text), t.value) << '"' << t.text << '"';
}

TEST(TypedNumbers, ReadWithThePoint) { expectTypedFields(); }

TEST(TypedNumbers, CommaLocaleReadsWithThePoint)
{
    const CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    expectTypedFields();
    EXPECT_EQ(formatText("%s %.10G...%.10G %s", {"", 0.0, 0.225, ""}), " 0...0.225 ");
}

// A listed number as a target reads it: into the nearest double, or into the nearest float in
// one rounding. 1 + 2^-24 + 2^-60 lies just above the midpoint of the floats 1 and 1 + 2^-23;
// its nearest double is the midpoint itself, which a read through a double would round to 1.
struct ReadCase {
    const char* text;
    bool intoFloat;
    double value;
};
const ReadCase readCases[] = {
    {"1.250000000000000E-001", false, 0.125},
    {"-4.117362874635420E-002", false, -4.117362874635420E-002},
    {"1.00000001E-001", true, static_cast<double>(0.1f)},
    {"1.00000005960464477539062500000000000087E+000", false, 1.0 + 0x1p-24},
    {"1.00000005960464477539062500000000000087E+000", true, 1.0 + 0x1p-23},
    {"1.00000005960464477539062500000000000000E+000", true, 1.0},
};

void expectReadCases()
{
    for (const ReadCase& c : readCases) EXPECT_EQ(readNumberText(c.text, c.intoFloat), c.value) << c.text;
    EXPECT_TRUE(std::isnan(readNumberText("x", false)));
}

TEST(ListedNumbers, ReadAsATargetReadsThem) { expectReadCases(); }

TEST(ListedNumbers, CommaLocaleReadsWithThePoint)
{
    const CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    expectReadCases();
}

TEST(TypedNumbers, OnlyBlanksInTheFirst19CharactersAreABlankField)
{
    EXPECT_TRUE(blankField(""));
    EXPECT_TRUE(blankField(" "));
    EXPECT_TRUE(blankField(" \t  "));
    EXPECT_TRUE(blankField(std::string(19, ' ') + "0.5"));
    EXPECT_FALSE(blankField("x"));
    EXPECT_FALSE(blankField("  0 "));
    EXPECT_FALSE(blankField(std::string(18, ' ') + "0.5"));
}

}  // namespace

// The band-specs fields: the fewest digits that read back through single precision to the
// stored value's single, so that values the fields once showed alike ("%f" wrote 1.6e-6 and
// 2e-6 both as 0.000002, 1e-7 as 0.000000) are told apart.
TEST(NumberText, ShortestSingleTextReadsBackToTheSameSingle)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.6e-6, "1.6e-006"}, {2e-6, "2e-006"}, {1.4e-6, "1.4e-006"},       {1e-7, "1e-007"},
        {0.225, "0.225"},     {0.3, "0.3"},     {-26.02059991, "-26.0206"}, {48000.0, "48000"},
        {0.0, "0"},           {5e8, "5e+008"},  {-10000.0, "-10000"},       {0.30000001192092896, "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortestSingleText(c.value), c.text);
        EXPECT_EQ(parseSingle(c.text), static_cast<double>(static_cast<float>(c.value)));
    }
}
