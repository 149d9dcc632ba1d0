#include "document/design_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/case_names.h"

namespace {

// The two programs differ in phase display, fixed scaling and the declarations written before the
// coefficients. Captions of the vertical axis hold one character per line, hence the line break
// inside "dB".
TEST(DesignDocument, StartValuesOfBothPrograms)
{
    auto t = createDocument(Program::Tapsmith);
    auto p = createDocument(Program::Polesmith);
    ASSERT_TRUE(t && p);
    EXPECT_TRUE(t->resultsStale);
    EXPECT_FALSE(t->designValid);
    EXPECT_TRUE(t->autoEstimate);
    EXPECT_FALSE(t->autoCompute);
    EXPECT_FALSE(t->showPhase);
    EXPECT_TRUE(p->showPhase);
    EXPECT_EQ(t->scaling, FixedScaling::UnityGain);
    EXPECT_EQ(p->scaling, FixedScaling::FullScale);
    EXPECT_EQ(t->symbols.preString, "coeff_t coeff[ ] = {");
    EXPECT_EQ(p->symbols.preString, "coeff_t num[ ] = {");
    EXPECT_EQ(p->symbols.preString2, "coeff_t den[ ] = {");
    EXPECT_EQ(static_cast<int>(t->precision), 85);
    EXPECT_EQ(t->spec.samplingRate, 10000.0);
    EXPECT_EQ(t->view.xMax, 0.5);
    EXPECT_EQ(t->view.yMin, -50.0);
    EXPECT_EQ(t->responsePoints, 0);
    EXPECT_EQ(t->view.xCaption, "Frequency (normalized)");
    EXPECT_EQ(t->view.yCaption, "d\nB");
}

// The edges are 0.45 and 0.55 of the normalized range 0.5, giving 0.225 and 0.275. The deviations
// are a linear 0.05 in dB: 20 log10(1.05) = 0.4238 as an upper level for the passband, 20
// log10(0.05) = -26.02 for the stopband.
TEST(DesignDocument, StartUpLowPassOfTapsmith)
{
    auto doc = createDocument(Program::Tapsmith);
    const auto& b = doc->spec.bands;
    ASSERT_EQ(doc->spec.bandCount, 2);
    EXPECT_EQ(b[0].kind, BandKind::Pass);
    EXPECT_EQ(b[0].lowEdge, 0.0);
    EXPECT_DOUBLE_EQ(b[0].highEdge, 0.225);
    EXPECT_EQ(b[0].amplitude, 0.0);
    EXPECT_NEAR(b[0].deviation, 0.4238, 1e-4);
    EXPECT_EQ(b[1].kind, BandKind::Stop);
    EXPECT_DOUBLE_EQ(b[1].lowEdge, 0.275);
    EXPECT_EQ(b[1].highEdge, 0.5);
    EXPECT_NEAR(b[1].deviation, -26.02, 1e-2);
}

// One expected layout. The test indexes without checking, so edges needs two entries per band and
// kinds one per band.
struct PresetCase {
    Program program;
    FilterClass filterClass;
    int bandCount;
    std::vector<double> edges;  // low, high of each band, as fractions of the range
    std::vector<BandKind> kinds;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PresetCase; without it a failure would print the raw bytes of the case.
void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << nameOf(c.program) << ' ' << nameOf(c.filterClass) << ", " << c.bandCount
        << (c.bandCount == 1 ? " band" : " bands");
}

// Test names must be unique within the suite; the band count keeps the two Tapsmith cases of class
// Other apart.
std::string presetName(const testing::TestParamInfo<PresetCase>& info)
{
    const PresetCase& c = info.param;
    return std::string(nameOf(c.program)) + "_" + nameOf(c.filterClass) + "_" + std::to_string(c.bandCount) +
           (c.bandCount == 1 ? "Band" : "Bands");
}

class PresetTest : public testing::TestWithParam<PresetCase> {};

TEST_P(PresetTest, BandsLieAtTheirFractionsOfTheRange)
{
    const PresetCase& c = GetParam();
    for (bool hz : {false, true}) {
        auto doc = createDocument(c.program);
        if (hz) {
            doc->spec.frequencyUnits = FrequencyUnits::Hz;
            doc->spec.samplingRate = 44100.0;
            resetUnitDependentValues(*doc, false);
        }
        doc->spec.filterClass = c.filterClass;
        doc->spec.bandCount = c.bandCount;
        doc->spec.bands[0].worstDeviation = 3.0;
        applyPresetLayout(*doc);
        const double w = doc->spec.frequencyMax;
        for (int i = 0; i < c.bandCount; ++i) {
            const BandSpec& b = doc->spec.bands[i];
            EXPECT_NEAR(b.lowEdge, c.edges[2 * i] * w, 1e-12 * w) << i;
            EXPECT_NEAR(b.highEdge, c.edges[2 * i + 1] * w, 1e-12 * w) << i;
            EXPECT_EQ(b.kind, c.kinds[i]) << i;
            EXPECT_EQ(b.worstDeviation, 0.0);
            EXPECT_EQ(b.amplitude, 0.0);
        }
        EXPECT_EQ(doc->spec.bands[c.bandCount - 1].highEdge, w);
    }
}

constexpr BandKind P = BandKind::Pass;
constexpr BandKind S = BandKind::Stop;
// Eight bands and seven gaps of a tenth of a band fill the range: 8 + 0.7 = 8.7. Band i, counted
// from 0, therefore starts at 1.1 * i * OW, and the last runs from 7.7 * OW to 8.7 * OW = 1.
const double OW = 1.0 / 8.7;  // width of one of eight Other bands

// With three bands the middle one differs by program: 0.375 to 0.625 of the range for Tapsmith,
// 0.35 to 0.65 for Polesmith.
INSTANTIATE_TEST_SUITE_P(
    Classes, PresetTest,
    testing::Values(
        PresetCase{Program::Tapsmith, FilterClass::HighPass, 2, {0, 0.45, 0.55, 1}, {S, P}},
        PresetCase{Program::Tapsmith, FilterClass::BandPass, 3, {0, 0.25, 0.375, 0.625, 0.75, 1}, {S, P, S}},
        PresetCase{Program::Tapsmith, FilterClass::BandStop, 3, {0, 0.25, 0.375, 0.625, 0.75, 1}, {P, S, P}},
        PresetCase{Program::Polesmith, FilterClass::LowPass, 2, {0, 0.45, 0.55, 1}, {P, S}},
        PresetCase{Program::Polesmith, FilterClass::BandPass, 3, {0, 0.25, 0.35, 0.65, 0.75, 1}, {S, P, S}},
        PresetCase{Program::Polesmith, FilterClass::BandStop, 3, {0, 0.25, 0.35, 0.65, 0.75, 1}, {P, S, P}},
        PresetCase{Program::Tapsmith, FilterClass::Other, 1, {0, 1}, {P}},
        PresetCase{Program::Tapsmith,
                   FilterClass::Other,
                   8,
                   {0, OW, 1.1 * OW, 2.1 * OW, 2.2 * OW, 3.2 * OW, 3.3 * OW, 4.3 * OW, 4.4 * OW, 5.4 * OW, 5.5 * OW,
                    6.5 * OW, 6.6 * OW, 7.6 * OW, 7.7 * OW, 1},
                   {P, S, P, S, P, S, P, S}}),
    presetName);

TEST(DesignDocument, OtherFirstBandFollowsTheChoice)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->spec.filterClass = FilterClass::Other;
    doc->spec.bandCount = 1;
    doc->spec.firstBand = FirstBand::Stop;
    applyPresetLayout(*doc);
    EXPECT_EQ(doc->spec.bands[0].kind, BandKind::Stop);
    EXPECT_NEAR(doc->spec.bands[0].deviation, 20 * std::log10(0.05), 1e-12);
}

TEST(DesignDocument, PresetDeviationsFollowProgramAndUnits)
{
    auto t = createDocument(Program::Tapsmith);
    auto p = createDocument(Program::Polesmith);
    EXPECT_NEAR(presetPassDeviation(*t), 0.4237859814, 1e-10);
    EXPECT_NEAR(presetPassDeviation(*p), 0.4455278942, 1e-10);
    EXPECT_NEAR(presetStopDeviation(*p), -26.02059991, 1e-8);
    t->spec.magnitudeUnits = MagnitudeUnits::Linear;
    resetUnitDependentValues(*t, false);
    applyPresetLayout(*t);
    EXPECT_EQ(t->spec.bands[0].amplitude, 1.0);
    EXPECT_EQ(t->spec.bands[0].deviation, 0.05);
    EXPECT_EQ(t->spec.bands[1].amplitude, 0.0);
    EXPECT_EQ(t->spec.bands[1].deviation, 0.05);
    EXPECT_EQ(t->view.defaultYMax, 1.2);
    EXPECT_EQ(t->view.yCaption, "M\na\ng\nn\ni\nt\nu\nd\ne");
}

// The mirrored dB level is the linear mirror image about the amplitude: a passband of
// amplitude 1 with its upper limit at 1.05 has its lower limit at 0.95, one of amplitude 0.5
// with 0.75 has 0.25; at twice the amplitude (6.02 dB) and above there is none.
TEST(MirroredLevel, IsTheLinearMirrorAboutTheAmplitude)
{
    const auto db = [](double x) { return 20.0 * std::log10(x); };
    // In linear terms the mirror of x about a is 2a - x, and it works from either side: 0.75 about
    // 0.5 gives 0.25, and 0.25 gives 0.75.
    EXPECT_NEAR(mirroredLevel(0.0, db(1.05)), db(0.95), 1e-12);
    EXPECT_NEAR(mirroredLevel(db(0.95), db(0.9)), db(1.0), 1e-12);
    EXPECT_NEAR(mirroredLevel(db(0.5), db(0.75)), db(0.25), 1e-12);
    EXPECT_NEAR(mirroredLevel(db(0.5), db(0.25)), db(0.75), 1e-12);
    // 2 * 1 - 2 = 0 has no finite logarithm, and 6.03 dB is just over twice the amplitude, which
    // makes the mirror negative.
    EXPECT_FALSE(std::isfinite(mirroredLevel(0.0, db(2.0))));
    EXPECT_FALSE(std::isfinite(mirroredLevel(0.0, 6.03)));
}

// Lock step ties the bands of one index parity; without it an edit stays on its band.
TEST(LockStep, TiesTheBandsOfOneParity)
{
    FilterSpec spec;
    spec.bandCount = 4;
    for (const bool lockStep : {true, false}) {
        spec.lockStep = lockStep;
        // Covers every ordered pair, including negative differences: (1 - 3) % 2 is 0 and (0 - 1)
        // % 2 is -1, so comparing with 0 is right for both signs.
        for (int b = 0; b < 4; ++b)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(movesWith(spec, j, b), j == b || (lockStep && (j - b) % 2 == 0)) << j << " " << b;
    }
}

// A band edge divided by the sampling rate in the current units is normalized.
TEST(SamplingRateInUnits, IsTheRateInHzAndOneWhenNormalized)
{
    FilterSpec spec;
    spec.samplingRate = 48000.0;
    spec.frequencyUnits = FrequencyUnits::Hz;
    EXPECT_EQ(samplingRateInUnits(spec), 48000.0);
    // The stored 48000 stays as it is; only the units change the answer. An edge of 12000 Hz over
    // 48000 is 0.25, and a normalized edge over 1 is itself.
    spec.frequencyUnits = FrequencyUnits::Normalized;
    EXPECT_EQ(samplingRateInUnits(spec), 1.0);
}

}  // namespace
