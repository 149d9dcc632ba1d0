// The settings dialogs' entries as the core reads them: the bit count of Other fixed,
// the Other class's band count, the sampling rate and the cut of the output symbols.

#include "document/text_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct CountCase {
    const char* text;
    bool limitedSilently;
    std::optional<int> value;  // nothing: refused
};

TEST(TextParse, FixedBitsAreRefusedOrLimitedAsEachProgramDoes)
{
    const CountCase cases[] = {
        {"4", false, 4},     {"32", false, 32},
        {" 16 ", false, 16}, {"+8", false, 8},
        {"3", false, {}},    {"33", false, {}},
        {"-5", false, {}},   {"", false, {}},
        {"8x", false, {}},   {"1e1", false, {}},
        {"3", true, 4},      {"33", true, 32},
        {"-5", true, 4},     {"99999999999999", true, 32},
        {"abc", true, {}},   {"   ", true, {}},
        {"12", true, 12},
    };
    for (const CountCase& c : cases) {
        const CountEntry entry = readFixedBits(c.text, c.limitedSilently);
        EXPECT_EQ(entry.value, c.value) << '"' << c.text << '"' << (c.limitedSilently ? " limited" : "");
        EXPECT_EQ(entry.refusal, c.value ? "" : "Number of bit must be in the range 4 to 32") << '"' << c.text << '"';
    }
}

TEST(TextParse, OtherBandCountIsReadFromTheFirstEighteenCharacters)
{
    const CountCase cases[] = {
        {"1", false, 1},
        {"8", false, 8},
        {" 3", false, 3},
        {"0", false, {}},
        {"9", false, {}},
        {"-1", false, {}},
        {"two", false, {}},
        {"", false, {}},
        // 17 blanks and a digit: the digit is the 18th character and counts.
        {"                 5", false, 5},
        // 18 blanks and a digit: the digit lies beyond the field's reach, leaving a blank.
        {"                  5", false, {}},
        // A digit, blanks, then a letter at the 19th character: cut away, the count stands.
        {"4                 x", false, 4},
        // clang-format off
        // Two-byte characters count as one each: 17 of them and the digit make 18.
        {"\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0"
         "\xc2\xa0\xc2\xa0\xc2\xa0\xc2\xa0" "6",
         false, {}},
        // clang-format on
    };
    for (const CountCase& c : cases) {
        const CountEntry entry = readOtherBandCount(c.text);
        EXPECT_EQ(entry.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(entry.refusal, c.value ? "" : "Number of bands must be in the range 1 to 8") << '"' << c.text << '"';
    }
}

TEST(TextParse, SamplingRateIsASinglePrecisionNumberOfAtLeastOneOrNothing)
{
    EXPECT_EQ(readSamplingRate("44100"), 44100.0);
    EXPECT_EQ(readSamplingRate(" 1.5 "), 1.5);
    EXPECT_EQ(readSamplingRate("1"), 1.0);
    EXPECT_EQ(readSamplingRate("44100.3"), static_cast<double>(44100.3f));
    // Below 1 Hz there is no rate: the dialog refuses it rather than store 1 Hz.
    EXPECT_EQ(readSamplingRate(" 0.3 "), std::nullopt);
    EXPECT_EQ(readSamplingRate("0"), std::nullopt);
    EXPECT_EQ(readSamplingRate("-48000"), std::nullopt);
    EXPECT_EQ(readSamplingRate("48k"), std::nullopt);
    EXPECT_EQ(samplingRateRefusal(), "Fs must be a number of Hz from 1 to 3.40282e+038, such as 48000");
    EXPECT_EQ(readSamplingRate("1e39"), std::nullopt);
    EXPECT_EQ(readSamplingRate("nan"), std::nullopt);
    EXPECT_EQ(readSamplingRate("inf"), std::nullopt);
    EXPECT_EQ(readSamplingRate("8000Hz"), std::nullopt);
    EXPECT_EQ(readSamplingRate(""), std::nullopt);
}

TEST(TextParse, SymbolsAreCutAtWholeCharacters)
{
    struct Case {
        const char* text;
        int characters;
        const char* kept;
    };
    // clang-format off
    const Case cases[] = {
        {"coeff_t h[] = {", 38, "coeff_t h[] = {"},
        {"abcdef", 3, "abc"},
        {"ab", 3, "ab"},
        {"", 3, ""},
        {"/* x */", 0, ""},
        // Two-, three- and four-byte characters are kept or cut whole.
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", 3, "\xc3\xa4\xc3\xb6\xc3\xbc"},
        {"a\xe2\x82\xac" "bc", 2, "a\xe2\x82\xac"},
        {"\xf0\x9f\x98\x80x", 1, "\xf0\x9f\x98\x80"},
        // Bytes that start no character count one each.
        {"\x80\x80\x80\x80", 3, "\x80\x80\x80"},
        {"\xff" "abc", 2, "\xff" "a"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(leadingCharacters(c.text, c.characters), c.kept) << '"' << c.text << '"';
}

}  // namespace
