#include "app/size_hint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/text_parse.h"
#include "support/case_names.h"
#include "support/scripted_engine.h"

namespace {

// An engine whose checks allow the sizes from `least` to `most`, only odd ones when
// `oddOnly`, and that designs the sizes in `designing`, writing them into the record.
struct RangeEngine : ScriptedEngine {
    int least = 3, most = 100;
    bool oddOnly = false;
    std::set<int> designing;
    std::vector<int> tried;
    SizeCheck checkRequest(const DesignDocument&, std::string_view text) const override
    {
        const int n = static_cast<int>(parseUnsigned(text)->value);
        if (n < least || n > most || (oddOnly && n % 2 == 0)) return SizeCheck::refuse("no");
        return SizeCheck::design(n);
    }
    std::optional<DesignFailure> design(DesignDocument& doc, int size) override
    {
        tried.push_back(size);
        if (!designing.count(size)) return DesignFailure{"no"};
        doc.designed.numerator[0] = size;
        doc.designed.count = size;
        return std::nullopt;
    }
};

struct HintCase {
    const char* name;
    Program program;
    int least, most;
    bool oddOnly;
    int failed;
    std::set<int> designing;  // the sizes that design
    const char* hint;
    std::vector<int> tried;  // the sizes asked to design, in order
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

const Program T = Program::Tapsmith;
const Program P = Program::Polesmith;

// clang-format off
const HintCase HINTS[] = {
    {"both neighbours", T, 3, 100, false, 17, {16, 18}, "NCOEFF 16 and 18 design", {16, 18}},
    {"nearest on each side", T, 3, 100, false, 17, {10, 14, 20, 22}, "NCOEFF 14 and 20 design",
     {16, 15, 14, 18, 19, 20}},
    {"above only", T, 3, 100, false, 17, {18}, "NCOEFF 18 designs",
     {16, 15, 14, 13, 12, 11, 18}},
    {"below only", T, 3, 100, false, 17, {12}, "NCOEFF 12 designs",
     {16, 15, 14, 13, 12, 18, 19, 20, 21, 22, 23}},
    {"nothing designs", T, 3, 100, false, 17, {}, "",
     {16, 15, 14, 13, 12, 11, 18, 19, 20, 21, 22, 23}},
    {"six allowed sizes either side at most", T, 3, 100, false, 17, {10, 24}, "",
     {16, 15, 14, 13, 12, 11, 18, 19, 20, 21, 22, 23}},
    {"only allowed sizes, six of them", T, 3, 100, true, 17, {16, 18, 29, 31}, "NCOEFF 29 designs",
     {15, 13, 11, 9, 7, 5, 19, 21, 23, 25, 27, 29}},
    {"not below the least size", T, 3, 100, false, 5, {2, 3}, "NCOEFF 3 designs",
     {4, 3, 6, 7, 8, 9, 10, 11}},
    {"not above the largest size", T, 3, 20, false, 17, {22}, "", {16, 15, 14, 13, 12, 11, 18, 19, 20}},
    {"order one at the bottom", P, 1, 24, false, 2, {1}, "ORDER 1 designs", {1, 3, 4, 5, 6, 7, 8}},
    {"the program's own size word", P, 1, 24, false, 22, {20, 24}, "ORDER 20 and 24 design",
     {21, 20, 23, 24}},
};
// clang-format on

struct SizeHint : testing::TestWithParam<HintCase> {};

TEST_P(SizeHint, NamesTheNearestAllowedSizesThatDesign)
{
    const HintCase& c = GetParam();
    const std::unique_ptr<DesignDocument> doc = createDocument(c.program);
    RangeEngine engine;
    engine.least = c.least;
    engine.most = c.most;
    engine.oddOnly = c.oddOnly;
    engine.designing = c.designing;
    doc->designed.numerator[0] = 0.5;
    doc->designed.count = 7;
    EXPECT_EQ(nearestSizesHint(engine, *doc, c.failed), c.hint);
    EXPECT_EQ(engine.tried, c.tried);
    // The record holds the last real design again.
    EXPECT_EQ(doc->designed.numerator[0], 0.5);
    EXPECT_EQ(doc->designed.count, 7);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SizeHint, testing::ValuesIn(HINTS), caseName<HintCase>);

}  // namespace
