// When a band meets its specification: the worst deviation against the allowed one, in the
// band report's own units and sense, within 0.001 dB (1e-6 linear); Butterworth passbands
// allowed their 3.0103 dB edge; rounding warnings fail the design whatever the bands say.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/design_document.h"
#include "document/meets.h"
#include "support/case_names.h"

namespace {

// One band with its measured result and the expected verdict. The rows are filled by position, and
// the three doubles in a row are easy to swap: amplitude, allowed-by-spec deviation, worst
// deviation, all in the units of the row.
struct MeetsCase {
    std::string name;
    Program program;
    AnalogPrototype prototype;
    MagnitudeUnits units;
    BandKind kind;
    double amplitude, deviation, worst;
    // Equals the deviation except for Butterworth passbands, where the 3.0103 dB edge can replace
    // it.
    double allowed;  // expected
    bool meets;      // expected
};

void PrintTo(const MeetsCase& c, std::ostream* os) { *os << c.name; }

// The 3.0103 dB edge as a linear deviation from amplitude 1: 10^(-3.0103/20) is about 0.7071,
// which leaves about 0.2929.
const double BUTTERWORTH_LINEAR = 1.0 - std::pow(10.0, -3.0103 / 20.0);

// clang-format off
const MeetsCase CASES[] = {
    // Tapsmith passband in dB: the deviation is the upper level 20 log10(a + d).
    {"Tapsmith pass dB within", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 0.5009, 0.5, true},
    {"Tapsmith pass dB beyond tolerance", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 0.5011, 0.5, false},
    // Stop bands in dB are negative levels: -59.9995 against -60 meets, -59.998 misses.
    {"Tapsmith stop dB within", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Stop, 0.0, -60.0, -59.9995, -60.0, true},
    {"Tapsmith stop dB misses", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Stop, 0.0, -60.0, -59.998, -60.0, false},
    {"Tapsmith stop dB far below", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Stop, 0.0, -60.0, -90.0, -60.0, true},
    {"Tapsmith pass linear within", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Linear, BandKind::Pass, 1.0, 0.05, 0.0500009, 0.05, true},
    {"Tapsmith pass linear misses", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Linear, BandKind::Pass, 1.0, 0.05, 0.0500011, 0.05, false},
    // Polesmith passband in dB: an attenuation above 0.
    {"Polesmith pass dB misses", Program::Polesmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 0.52, 0.5, false},
    {"Polesmith pass dB meets", Program::Polesmith, AnalogPrototype::Chebyshev, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 0.4, 0.5, true},
    // Butterworth passbands: the larger of the specified deviation and 3.0103 dB ...
    {"Butterworth pass dB edge", Program::Polesmith, AnalogPrototype::Butterworth, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 3.0110, 3.0103, true},
    {"Butterworth pass dB beyond edge", Program::Polesmith, AnalogPrototype::Butterworth, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 0.5, 3.02, 3.0103, false},
    {"Butterworth pass dB wider spec", Program::Polesmith, AnalogPrototype::Butterworth, MagnitudeUnits::Decibel, BandKind::Pass, 0.0, 6.0, 5.5, 6.0, true},
    {"Butterworth pass linear edge", Program::Polesmith, AnalogPrototype::Butterworth, MagnitudeUnits::Linear, BandKind::Pass, 1.0, 0.05, BUTTERWORTH_LINEAR, BUTTERWORTH_LINEAR, true},
    // ... and only passbands.
    {"Butterworth stop dB", Program::Polesmith, AnalogPrototype::Butterworth, MagnitudeUnits::Decibel, BandKind::Stop, 0.0, -40.0, -39.9, -40.0, false},
    // A deviation that is no number never meets.
    {"Not a number", Program::Tapsmith, AnalogPrototype::Elliptic, MagnitudeUnits::Decibel, BandKind::Stop, 0.0, -40.0, std::nan(""), -40.0, false},
};
// clang-format on

class BandMeetsTest : public testing::TestWithParam<MeetsCase> {};

// Writes one case into the first band of a fresh document and checks the allowed deviation, the
// verdict and the excess. No design is run: checkMeets judges the worst deviation stored in the
// band.
TEST_P(BandMeetsTest, AllowedDeviationAndVerdict)
{
    const MeetsCase& c = GetParam();
    auto doc = createDocument(c.program);
    ASSERT_TRUE(doc);
    doc->prototype = c.prototype;
    doc->spec.magnitudeUnits = c.units;
    // A new document starts with more than one band; cutting the count to 1 keeps the others out
    // of the report and its verdict.
    doc->spec.bandCount = 1;
    BandSpec& band = doc->spec.bands[0];
    band.kind = c.kind;
    band.amplitude = c.amplitude;
    band.deviation = c.deviation;
    band.worstDeviation = c.worst;
    const MeetsReport report = checkMeets(*doc);
    ASSERT_EQ(report.bands.size(), 1u);
    EXPECT_NEAR(report.bands[0].allowed, c.allowed, 1e-12);
    EXPECT_EQ(report.bands[0].meets, c.meets);
    // With a single band and no rounding warnings, the verdict on the design has to be that of the
    // band.
    EXPECT_EQ(report.meets, c.meets);
    // A NaN worst deviation makes the excess NaN too, and EXPECT_NEAR fails on NaN whatever is
    // expected. For other cases the excess is signed: -90 against -60 gives -30, a band better
    // than asked.
    if (!std::isnan(c.worst)) {
        EXPECT_NEAR(report.bands[0].excess, c.worst - c.allowed, 1e-12);
    }
}

// The case names contain blanks, which googletest does not accept in test names, so identifierOf
// turns them into identifiers.
INSTANTIATE_TEST_SUITE_P(Bands, BandMeetsTest, testing::ValuesIn(CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

// A passband that meets, 0.4 against 0.5, and a stopband that misses, -56.65 against -60.
// googletest constructs the fixture anew for each test, so changes to the document stay within one
// test.
struct TwoBands : testing::Test {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    void SetUp() override
    {
        doc->spec.bandCount = 2;
        setBand(0, BandKind::Pass, 0.5, 0.4);
        setBand(1, BandKind::Stop, -60.0, -56.65);
    }
    // Leaves the amplitude and edges as createDocument set them; only the values that differ
    // between these tests are written.
    void setBand(int i, BandKind kind, double deviation, double worst)
    {
        BandSpec& b = doc->spec.bands[i];
        b.kind = kind;
        b.deviation = deviation;
        b.worstDeviation = worst;
    }
};

TEST_F(TwoBands, TheBandThatMissesMostIsNamedInTheReportsUnits)
{
    const MeetsReport report = checkMeets(*doc);
    EXPECT_FALSE(report.meets);
    // The index counts from 0 while the text counts from 1, so index 1 is reported as "Band 2".
    // The miss is -56.65 - (-60) = 3.35 dB.
    EXPECT_EQ(report.worstBand(), 1);
    EXPECT_EQ(bandMissText(*doc, report, 1), "Band 2 misses its deviation by 3.35 dB");
    // Switching the units converts nothing, so the stopband gets linear values by hand: 0.0133 -
    // 0.001 = 0.0123, written without a unit. The passband keeps 0.4 against 0.5 and still meets
    // when read as linear.
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    doc->spec.bands[1].deviation = 0.001;
    doc->spec.bands[1].worstDeviation = 0.0133;
    // The report above holds the dB result, so the check has to run again after the change.
    EXPECT_EQ(bandMissText(*doc, checkMeets(*doc), 1), "Band 2 misses its deviation by 0.0123");
}

TEST_F(TwoBands, ARoundingWarningFailsADesignWhoseBandsMeet)
{
    // 1 dB better than the allowed -60, so both bands meet. The check that follows confirms this
    // before the warning is added, which leaves the warning as the only possible cause of the
    // later failure.
    doc->spec.bands[1].worstDeviation = -61.0;
    EXPECT_TRUE(checkMeets(*doc).meets);
    doc->designed.warnings.push_back({RoundingFault::ZeroNumerator});
    const MeetsReport report = checkMeets(*doc);
    // The warning leaves the verdicts on the bands alone; it shows in its own flag and in the
    // verdict on the whole design.
    EXPECT_TRUE(report.bands[0].meets && report.bands[1].meets);
    EXPECT_TRUE(report.roundingWarnings);
    EXPECT_FALSE(report.meets);
}

}  // namespace
