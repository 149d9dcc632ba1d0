// Polesmith's Fit > Size and Fit > Word length against brute force over every order (every
// word length) through the whole cycle, Butterworth passbands with their 3.01 dB edge among
// them, and the message when no order up to 24 meets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/band_editing.h"
#include "programs/polesmith/iir_driver.h"
#include "support/case_names.h"
#include "support/fit_session.h"

namespace {

struct FitCase {
    std::string name;
    AnalogPrototype prototype;
    FilterClass filterClass;
    double stopDb;  // 0: the preset's
    Precision precision;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

struct PolesmithFit : FitSession<PolesmithEngine, Program::Polesmith>, testing::WithParamInterface<FitCase> {
    void use(const FitCase& c)
    {
        cycle.choosePrototype(c.prototype);
        selectFilterClass(cycle, c.filterClass, std::nullopt, false);
        for (int i = 0; i < doc->spec.bandCount; ++i)
            if (doc->spec.bands[i].kind == BandKind::Stop && c.stopDb != 0.0) doc->spec.bands[i].deviation = c.stopDb;
        doc->precision = c.precision;
    }
};

// clang-format off
const FitCase CASES[] = {
    {"Elliptic low pass", AnalogPrototype::Elliptic, FilterClass::LowPass, 0.0, Precision::Ieee64},
    {"Elliptic low pass 60 dB 16 bits", AnalogPrototype::Elliptic, FilterClass::LowPass, -60.0, Precision::Fixed16},
    {"Butterworth low pass", AnalogPrototype::Butterworth, FilterClass::LowPass, 0.0, Precision::Ieee64},
    {"Chebyshev band pass even orders", AnalogPrototype::Chebyshev, FilterClass::BandPass, -60.0, Precision::Ieee64},
    {"Butterworth band stop 16 bits", AnalogPrototype::Butterworth, FilterClass::BandStop, -40.0, Precision::Fixed16},
};
// clang-format on

TEST_P(PolesmithFit, FitSizeFindsTheSmallestOrderThatMeets)
{
    use(GetParam());
    const std::map<int, bool> scan = scanSizes(IIR_MAX_ORDER);
    const int expected = smallestMeeting(scan);
    ASSERT_GT(expected, 0);
    fitSizeFrom("1");
    EXPECT_EQ(doc->requestedSize, expected);
    EXPECT_EQ(ui.sizeBox, std::to_string(expected));
    EXPECT_EQ(doc->designed.count, expected + 1);
    EXPECT_TRUE(checkMeets(*doc).meets);
    EXPECT_FALSE(doc->resultsStale);
}

// The largest order the search may try lies below the estimate it would start from: the
// answer is still the smallest order that meets among those it may try.
TEST_F(PolesmithFit, AnEstimateAboveTheLargestOrderStillFindsTheSmallest)
{
    // The estimate of this band pass lies above its smallest order that meets.
    use({"Chebyshev band pass even orders", AnalogPrototype::Chebyshev, FilterClass::BandPass, -60.0,
         Precision::Ieee64});
    const std::map<int, bool> scan = scanSizes(IIR_MAX_ORDER);
    const int smallest = smallestMeeting(scan);
    ASSERT_GT(smallest, 0);
    const int estimate = engine.estimate(*doc);
    ASSERT_GT(estimate, smallest + 1) << "choose bands whose estimate lies above their smallest order";
    ui.typeSizeBox(std::to_string(estimate));
    ui.clear();
    EXPECT_EQ(fitSize(cycle, FitSizeOptions{.largestSize = estimate - 1}), FitSizeResult::Answered);
    EXPECT_EQ(doc->requestedSize, smallest);
    EXPECT_EQ(doc->designed.count, smallest + 1);
}

TEST_P(PolesmithFit, FitWordLengthFindsTheSmallestWordThatMeets)
{
    use(GetParam());
    const int order = smallestMeeting(scanSizes(IIR_MAX_ORDER));
    ASSERT_GT(order, 0);
    doc->precision = Precision::Ieee64;
    ui.typeSizeBox(std::to_string(order));
    const int expected = smallestMeeting(scanWordLengths());
    ASSERT_GT(expected, 0);
    ui.clear();
    fitWordLength(cycle);
    EXPECT_THAT(ui.messages(), testing::IsEmpty());
    EXPECT_EQ(doc->designed.fixedBits, expected);
    EXPECT_TRUE(checkMeets(*doc).meets);
}

INSTANTIATE_TEST_SUITE_P(Specifications, PolesmithFit, testing::ValuesIn(CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

using PolesmithNoFit = FitSession<PolesmithEngine, Program::Polesmith>;

TEST_F(PolesmithNoFit, NoOrderUpTo24NamesTheBandThatMissesMostAndChangesNothing)
{
    // 8-bit words cannot hold an elliptic low pass 60 dB down.
    doc->spec.bands[1].deviation = -60.0;
    doc->precision = Precision::Fixed8;
    compute("4");
    const std::string listing = ui.listing;
    const std::vector<std::string> messages = fitSizeFrom("4");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], testing::StartsWith("No ORDER up to 24 meets the specification\r\n"));
    EXPECT_EQ(ui.boxes[0].caption, "ERROR");
    EXPECT_EQ(ui.sizeBox, "4");
    EXPECT_EQ(ui.listing, listing);
    EXPECT_EQ(doc->designed.count, 5);

    // The closest order named is the brute force's among every order (each is designed):
    // the least excess of its worst band.
    std::map<int, bool> scan = scanSizes(IIR_MAX_ORDER);
    EXPECT_EQ(smallestMeeting(scan), 0);
    double best = 1e300;
    std::string closest;
    for (const auto& [order, meets] : scan) {
        compute(std::to_string(order));
        if (!doc->designValid) continue;
        const MeetsReport report = checkMeets(*doc);
        const double excess = report.bands[report.worstBand()].excess;
        if (excess < best) {
            best = excess;
            closest = bandMissText(*doc, report, report.worstBand()) + " at ORDER " + std::to_string(order);
        }
    }
    EXPECT_EQ(messages[0], "No ORDER up to 24 meets the specification\r\n" + closest);
}

}  // namespace
