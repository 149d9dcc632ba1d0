// Tapsmith's Fit > Size and Fit > Word length against brute force: every allowed length
// (every word length) designed through the whole cycle and judged by the meets check; the
// isolated successes of band passes; Esc; the iteration-limit and miss lines of a design.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/band_editing.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/case_names.h"
#include "support/fit_session.h"

namespace {

struct FitCase {
    std::string name;
    FilterClass filterClass;
    double passDb, stopDb;  // 0: the preset's
    Precision precision;
    int scanUpTo;  // the brute force designs every allowed length up to here
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

struct TapsmithFit : FitSession<TapsmithEngine, Program::Tapsmith> {
    void use(const FitCase& c)
    {
        selectFilterClass(cycle, c.filterClass, std::nullopt, false);
        for (int i = 0; i < doc->spec.bandCount; ++i) {
            BandSpec& b = doc->spec.bands[i];
            const double dB = b.kind == BandKind::Stop ? c.stopDb : c.passDb;
            if (dB != 0.0) b.deviation = dB;
        }
        doc->precision = c.precision;
    }
};

struct TapsmithFitSize : TapsmithFit, testing::WithParamInterface<FitCase> {};

// clang-format off
const FitCase SIZE_CASES[] = {
    {"Low pass 60 dB", FilterClass::LowPass, 0.0, -60.0, Precision::Ieee64, 60},
    {"Low pass 70 dB 16 bits", FilterClass::LowPass, 0.1, -70.0, Precision::Fixed16, 80},
    {"High pass", FilterClass::HighPass, 0.0, 0.0, Precision::Ieee64, 40},
    {"Band stop odd lengths only", FilterClass::BandStop, 0.0, 0.0, Precision::Ieee64, 40},
    // Length 41 does not converge, 40 and 42 on meet.
    {"Band pass 50 dB", FilterClass::BandPass, 0.1, -50.0, Precision::Ieee64, 60},
    // 41 meets, 42, 43, 44 and 46 miss once rounded: an isolated success.
    {"Band pass 70 dB 16 bits", FilterClass::BandPass, 0.5, -70.0, Precision::Fixed16, 60},
    // 50 meets, 51 and 52 miss, 53 meets: the bisection lands on 53, the walk down finds 50.
    {"Band pass 70 dB 0.1 dB 16 bits", FilterClass::BandPass, 0.1, -70.0, Precision::Fixed16, 70},
    // 65 and 79 meet, every length between them and nearly every one above misses.
    {"Band pass 80 dB 16 bits", FilterClass::BandPass, 0.1, -80.0, Precision::Fixed16, 90},
};
// clang-format on

TEST_P(TapsmithFitSize, FindsTheSmallestLengthThatMeetsAndWarnsOfMissesJustAbove)
{
    use(GetParam());
    const std::map<int, bool> scan = scanSizes(GetParam().scanUpTo);
    const int smallest = smallestMeeting(scan);
    ASSERT_GT(smallest, 0);
    const std::vector<std::string> messages = fitSizeFrom("3");
    const int expected = doc->requestedSize;
    EXPECT_EQ(expected, smallest);
    ASSERT_TRUE(scan.at(expected));
    std::vector<int> missedAbove;
    for (int size : neighbours(scan, expected, FIT_SIZES_ABOVE, true))
        if (!scan.at(size)) missedAbove.push_back(size);

    EXPECT_EQ(ui.sizeBox, std::to_string(expected));
    ASSERT_TRUE(doc->designValid);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_EQ(doc->designed.count, expected);
    EXPECT_TRUE(checkMeets(*doc).meets);
    EXPECT_NE(ui.listing.find(std::to_string(expected) + " coefficients: \r\n"), std::string::npos);
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_TRUE(doc->progressText.empty());
    if (missedAbove.empty()) {
        EXPECT_THAT(messages, testing::IsEmpty());
    } else {
        std::string list;
        for (size_t i = 0; i < missedAbove.size(); ++i)
            list += (i == 0 ? "" : i + 1 == missedAbove.size() ? " and " : ", ") + std::to_string(missedAbove[i]);
        EXPECT_THAT(messages, testing::ElementsAre("NCOEFF " + std::to_string(expected) +
                                                   " meets the specification, but NCOEFF " + list +
                                                   " just above it miss" + (missedAbove.size() == 1 ? "es" : "")));
    }
}

INSTANTIATE_TEST_SUITE_P(Specifications, TapsmithFitSize, testing::ValuesIn(SIZE_CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

TEST_F(TapsmithFit, TheIsolatedSuccessOfTheBandPassIsNamed)
{
    use(SIZE_CASES[5]);
    EXPECT_THAT(fitSizeFrom("3"),
                testing::ElementsAre("NCOEFF 41 meets the specification, but NCOEFF 42, 43 and 44 just above it miss"));
}

TEST_F(TapsmithFit, EscChangesNothing)
{
    use(SIZE_CASES[0]);
    compute("31");
    const FilterSpec spec = doc->spec;
    const std::vector<double> values = doc->designed.numerator;
    const std::string listing = ui.listing;
    for (int cancelAt : {1, 2, 5}) {
        for (bool size : {true, false}) {
            ui.clear();
            ui.cancelChecks = 0;
            ui.cancelAt = cancelAt;
            if (size) fitSize(cycle);
            else fitWordLength(cycle);
            EXPECT_EQ(ui.cancelChecks, cancelAt);
            EXPECT_THAT(ui.messages(), testing::IsEmpty());
            EXPECT_EQ(ui.sizeBox, "31");
            EXPECT_EQ(doc->requestedSize, 31);
            EXPECT_TRUE(doc->spec == spec);
            EXPECT_EQ(doc->designed.numerator, values);
            EXPECT_EQ(doc->precision, Precision::Ieee64);
            EXPECT_TRUE(doc->designValid);
            EXPECT_EQ(ui.listing, listing);
            EXPECT_TRUE(doc->progressText.empty());
            EXPECT_EQ(ui.busyDepth, 0);
        }
    }
}

TEST_F(TapsmithFit, EscTellsUpToWhichSizeEverySizeMisses)
{
    // On one thread the search designs one size at a time in 16 bits, upwards from where its
    // proof ends; stopped there, it names the largest size up to which every allowed size was
    // shown to miss, as the brute force finds them, and changes nothing.
    use(SIZE_CASES[1]);
    const std::map<int, bool> scan = scanSizes(SIZE_CASES[1].scanUpTo);
    compute("31");
    const std::string listing = ui.listing;
    int named = 0;
    for (int cancelAt = 1; cancelAt <= 80; ++cancelAt) {
        compute("31");
        ui.clear();
        ui.cancelChecks = 0;
        ui.cancelAt = cancelAt;
        if (fitSize(cycle, {0, 1}) == FitSizeResult::Answered) break;  // it ended before the check
        EXPECT_EQ(ui.sizeBox, "31");
        EXPECT_EQ(ui.listing, listing);
        EXPECT_EQ(doc->designed.count, 31);
        EXPECT_TRUE(doc->progressText.empty());
        if (ui.boxes.empty()) continue;
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, "NOTE");
        const std::string& text = ui.boxes[0].text;
        ASSERT_THAT(text, testing::MatchesRegex("No NCOEFF up to [0-9]+ meets the specification\r\n"
                                                "The search was stopped there"));
        const int reached = std::stoi(text.substr(text.find("up to ") + 6));
        EXPECT_GE(reached, named);
        named = reached;
        for (const auto& [size, meets] : scan)
            if (size <= reached) EXPECT_FALSE(meets) << size;
        EXPECT_LT(reached, smallestMeeting(scan));
    }
    EXPECT_GT(named, 0);
}

TEST_F(TapsmithFit, TheTitleAreaCountsTheSizesTried)
{
    use(SIZE_CASES[0]);
    fitSizeFrom("3");
    ASSERT_GE(ui.progress.size(), 5u);  // the answer and the 4 above it at least
    for (size_t i = 0; i < ui.progress.size(); ++i)
        EXPECT_EQ(ui.progress[i], "Fit size: sizes tried: " + std::to_string(i + 1));
}

struct WordCase {
    std::string name;
    FilterClass filterClass;
    double passDb, stopDb;
    int size;
    FixedScaling scaling;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

struct TapsmithFitWord : TapsmithFit, testing::WithParamInterface<WordCase> {};

// clang-format off
const WordCase WORD_CASES[] = {
    {"Low pass 60 dB", FilterClass::LowPass, 0.0, -60.0, 45, FixedScaling::UnityGain},
    {"Low pass 60 dB full scale", FilterClass::LowPass, 0.0, -60.0, 45, FixedScaling::FullScale},
    {"Low pass 26 dB", FilterClass::LowPass, 0.0, 0.0, 25, FixedScaling::UnityGain},
    {"Band pass 70 dB", FilterClass::BandPass, 0.5, -70.0, 51, FixedScaling::UnityGain},
};
// clang-format on

TEST_P(TapsmithFitWord, FindsTheSmallestWordThatMeetsAndSetsItsPrecision)
{
    const WordCase& c = GetParam();
    use({c.name, c.filterClass, c.passDb, c.stopDb, Precision::Ieee64, 0});
    doc->scaling = c.scaling;
    ui.typeSizeBox(std::to_string(c.size));
    const int expected = smallestMeeting(scanWordLengths());
    ASSERT_GT(expected, 0);
    ui.clear();
    fitWordLength(cycle);
    EXPECT_THAT(ui.messages(), testing::IsEmpty());
    const Precision named = expected == 8    ? Precision::Fixed8
                            : expected == 16 ? Precision::Fixed16
                            : expected == 32 ? Precision::Fixed32
                                             : Precision::FixedOther;
    EXPECT_EQ(doc->precision, named);
    if (named == Precision::FixedOther) EXPECT_EQ(doc->otherFixedBits, expected);
    else EXPECT_EQ(doc->otherFixedBits, 8);
    EXPECT_EQ(doc->designed.fixedBits, expected);
    EXPECT_EQ(doc->designed.count, c.size);
    EXPECT_EQ(doc->scaling, c.scaling);
    EXPECT_TRUE(checkMeets(*doc).meets);
    EXPECT_TRUE(doc->designValid);
}

INSTANTIATE_TEST_SUITE_P(Specifications, TapsmithFitWord, testing::ValuesIn(WORD_CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

TEST_F(TapsmithFit, AWordLengthForALengthThatMissesInAnyPrecisionIsRefused)
{
    // The start-up low pass at its estimate of 21 reaches -23.5 dB against -26.
    ui.typeSizeBox("21");
    doc->precision = Precision::Fixed16;
    ui.clear();
    fitWordLength(cycle);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "ERROR");
    EXPECT_THAT(ui.boxes[0].text, testing::StartsWith("Even 32 bits do not meet the specification\r\nBand 2 misses "
                                                      "its deviation by "));
    EXPECT_EQ(doc->precision, Precision::Fixed16);
    EXPECT_FALSE(doc->designValid);
}

TEST_F(TapsmithFit, ADesignStoppedAtTheIterationLimitSaysSoInTheHeaderAndTitleArea)
{
    // A band pass whose exchange still changes its set in the 25th iteration.
    selectFilterClass(cycle, FilterClass::BandPass, std::nullopt, false);
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    const double edges[] = {0.0, 0.12565478005148795, 0.14093485979270115, 0.2521570469811404, 0.26754367449095023,
                            0.5};
    const double deviations[] = {0.001, 0.01, 0.001};
    for (int i = 0; i < 3; ++i) {
        BandSpec& b = doc->spec.bands[i];
        b.lowEdge = edges[2 * i];
        b.highEdge = edges[2 * i + 1];
        b.amplitude = i == 1 ? 1.0 : 0.0;
        b.deviation = deviations[i];
    }
    compute("149");
    ASSERT_TRUE(doc->designValid);
    EXPECT_TRUE(doc->designed.stoppedAtIterationLimit);
    EXPECT_NE(ui.listing.find("\r\nNOTE: the design stopped at the 25-iteration limit, short of equal ripple\r\n \r\n"
                              "Target precision"),
              std::string::npos);
    EXPECT_EQ(titleNoteLine(*doc), "NOTE: stopped at the iteration limit");

    // The same bands at a length whose exchange settles.
    compute("61");
    ASSERT_TRUE(doc->designValid);
    EXPECT_FALSE(doc->designed.stoppedAtIterationLimit);
    EXPECT_EQ(ui.listing.find("NOTE:"), std::string::npos);
    EXPECT_EQ(titleNoteLine(*doc), "");
}

}  // namespace
