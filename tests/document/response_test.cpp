#include "document/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "document/design_document.h"

namespace {

// A worst deviation is a proven upper bound: at or above the true value (up to the
// rounding of the expected value itself), and within the gap the measurement works down
// to, 1e-9 here in dB and in linear units.
void expectProvenBound(double reported, double truth, const std::string& what = {})
{
    EXPECT_GE(reported, truth - 1e-12) << what;
    EXPECT_LE(reported, truth + 1e-9) << what;
}

std::unique_ptr<DesignDocument> firDocument(int count, double value)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->designed.count = count;
    for (int i = 0; i < count; ++i) doc->designed.numerator[i] = value;
    return doc;
}

TEST(Response, GridSizeFollowsLengthAndResolution)
{
    struct Case {
        int count;
        PlotResolution resolution;
        int grid;
    };
    for (const Case& c : {Case{75, PlotResolution::Fast, 1024}, Case{76, PlotResolution::Fast, 8192},
                          Case{3, PlotResolution::High, 8192}, Case{3, PlotResolution::Fast, 1024}}) {
        auto doc = firDocument(c.count, 0.01);
        doc->plotResolution = c.resolution;
        computeResponse(*doc);
        EXPECT_EQ(doc->responseGridSize, c.grid) << c.count;
        EXPECT_EQ(doc->responsePoints, c.grid / 2) << c.count;
    }
}

TEST(Response, FirstPointIsTheSumOfTheCoefficients)
{
    auto doc = firDocument(5, 0.0);
    const double h[] = {-0.04, 0.29, 0.51, 0.29, -0.04};
    std::copy(std::begin(h), std::end(h), doc->designed.numerator.begin());
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    computeResponse(*doc);
    EXPECT_NEAR(doc->response.responseMagnitude[0], 1.01, 1e-15);
    EXPECT_EQ(doc->response.responsePhase[0], 0.0);
    // Symmetric taps: linear phase, -2 w at frequency w where the amplitude is positive.
    const double f = doc->response.responseFrequency[10];
    EXPECT_NEAR(doc->response.responsePhase[10], -2.0 * 2.0 * std::numbers::pi * f, 1e-12);
}

TEST(Response, ZeroResponseShowsAsMinus180Decibel)
{
    auto doc = firDocument(3, 0.0);
    computeResponse(*doc);
    EXPECT_DOUBLE_EQ(doc->response.responseMagnitude[100], -180.0);
}

TEST(Response, FrequencyGridInHz)
{
    auto doc = firDocument(3, 0.1);
    doc->spec.frequencyUnits = FrequencyUnits::Hz;
    doc->spec.samplingRate = 10000.0;
    computeResponse(*doc);
    EXPECT_EQ(doc->response.responseFrequency[1], 9.765625);
    EXPECT_EQ(doc->response.responseFrequency[511], 5000.0 - 9.765625);
}

TEST(Response, IirQuotientMatchesTheDirectRatio)
{
    auto doc = createDocument(Program::Polesmith);
    doc->designed.count = 3;
    doc->designed.numerator = {0.2, 0.4, 0.2};
    doc->designed.denominator = {1.0, -0.5, 0.25};
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    computeResponse(*doc);
    for (int k : {0, 100, 300}) {
        const double w = 2.0 * std::numbers::pi * k / 1024.0;
        const std::complex<double> z = std::polar(1.0, -w);
        const std::complex<double> h = (0.2 + 0.4 * z + 0.2 * z * z) / (1.0 - 0.5 * z + 0.25 * z * z);
        EXPECT_NEAR(doc->response.responseMagnitude[k], std::abs(h), 1e-14) << k;
        EXPECT_NEAR(doc->response.responsePhase[k], std::arg(h), 1e-13) << k;
    }
}

// Without a floor under |A|^2: the denominator (1 - r z^-1)^2 with r = 1 - 1e-6 has
// |A|^2 = 1e-24 at 0, and B = A / 2 makes H = 1/2 at every frequency.
TEST(Response, IirQuotientHasNoFloorUnderTheDenominator)
{
    auto doc = createDocument(Program::Polesmith);
    const double r = 1.0 - 1e-6;
    doc->designed.count = 3;
    doc->designed.denominator = {1.0, -2.0 * r, r * r};
    doc->designed.numerator = {0.5, -r, 0.5 * r * r};
    computeResponse(*doc);
    for (int k : {0, 1, 2, 100, 511}) {
        EXPECT_NEAR(doc->response.responseMagnitude[k], 20.0 * std::log10(0.5), 1e-9) << k;
        EXPECT_NEAR(doc->response.responsePhase[k], 0.0, 1e-9) << k;
    }
    doc->spec.bands[0] = {BandKind::Pass, 0.0, 0.2, 0.0, 0.5, 0, {}};
    doc->spec.bands[1] = {BandKind::Stop, 0.3, 0.5, 0.0, -20.0, 0, {}};
    measureWorstDeviations(*doc);
    EXPECT_NEAR(doc->spec.bands[0].worstDeviation, -20.0 * std::log10(0.5), 1e-9);
    EXPECT_NEAR(doc->spec.bands[1].worstDeviation, 20.0 * std::log10(0.5), 1e-9);
}

// Only an exact zero of A is a pole on the circle: A = 1 - z^-1 vanishes at 0. The curve
// shows +180 dB there (1e9 in linear units), finite, and 1 / |2 sin(pi f)| elsewhere.
TEST(Response, PoleOnTheUnitCircleShowsAtPlus180Decibel)
{
    for (MagnitudeUnits units : {MagnitudeUnits::Decibel, MagnitudeUnits::Linear}) {
        auto doc = createDocument(Program::Polesmith);
        doc->spec.magnitudeUnits = units;
        doc->designed.count = 2;
        doc->designed.denominator = {1.0, -1.0};
        doc->designed.numerator = {1.0, 0.0};
        computeResponse(*doc);
        const bool decibel = units == MagnitudeUnits::Decibel;
        const ResponseStorage& r = doc->response;
        EXPECT_EQ(r.responseMagnitude[0], decibel ? 180.0 : 1e9);
        EXPECT_EQ(r.responsePhase[0], 0.0);
        const double expected = 1.0 / (2.0 * std::sin(std::numbers::pi * 100.0 / 1024.0));
        EXPECT_NEAR(r.responseMagnitude[100], decibel ? 20.0 * std::log10(expected) : expected, 1e-12);

        doc->spec.bands[0] = {BandKind::Stop, 0.0, 0.1, 0.0, decibel ? -20.0 : 0.1, 0, {}};
        doc->spec.bands[1] = {BandKind::Pass, 0.3, 0.5, decibel ? 0.0 : 1.0, decibel ? 0.5 : 0.05, 0, {}};
        measureWorstDeviations(*doc);
        EXPECT_EQ(doc->spec.bands[0].worstDeviation, decibel ? 180.0 : 1e9);
        // The pass band's deepest point is 0.5, where |H| = 1/2.
        expectProvenBound(doc->spec.bands[1].worstDeviation, decibel ? -20.0 * std::log10(0.5) : 0.5);
    }
}

// A cascade of two sections, each with its pole pair on the circle at the same frequency: the
// product of two quotients beyond the pole level is held at +180 dB as a single quotient is,
// and no plotted point goes beyond it.
TEST(Response, CascadeWithPolesOnTheCircleIsHeldAtThePoleLevel)
{
    auto doc = createDocument(Program::Polesmith);
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * 0.125);  // poles e^(+-j pi/4)
    DesignedSection s;
    s.b = {1.0, 0.0, 0.0};
    s.a = {1.0, -c, 1.0};
    s.order = 2;
    doc->designed.sections = {s, s};
    doc->designed.count = 5;
    computeResponse(*doc);
    const ResponseStorage& r = doc->response;
    double highest = -HUGE_VAL;
    for (int k = 0; k < doc->responsePoints; ++k) highest = std::max(highest, r.responseMagnitude[k]);
    EXPECT_LE(highest, 180.0);
    EXPECT_GT(highest, 100.0);  // the resonance is there, at the level
}

// The rules of the measurement on filters whose extremes are known: three taps
// {e/2, g, e/2} have the amplitude g + e cos(2 pi f), falling from g + e at 0 to g - e at
// 0.5; {e/2, 0, e/2} rise to |e| at 0.5.
struct RuleCase {
    const char* what;
    Program program;
    MagnitudeUnits units;
    BandSpec band;
    double e, g;
    double expected;
};

TEST(WorstDeviation, FollowsEachProgramsRuleForEachBandKind)
{
    const double dip = std::pow(10.0, -0.1 / 20.0);   // -0.1 dB
    const double peak = std::pow(10.0, 0.05 / 20.0);  // +0.05 dB
    const double level = std::pow(10.0, -62.3 / 20.0);
    // clang-format off
    const RuleCase cases[] = {
        // g + e from 0 dB at 0 down to -0.1 dB at 0.25: the dip mirrored above 0 dB.
        {"Tapsmith dB pass dip", Program::Tapsmith, MagnitudeUnits::Decibel, {BandKind::Pass, 0.0, 0.25, 0.0, 0.1, 0, {}},
         1.0 - dip, dip, 20.0 * std::log10(2.0 - std::pow(10.0, -0.005))},
        // +0.05 dB at 0 down to 0 dB at 0.25: the peak itself.
        {"Tapsmith dB pass peak", Program::Tapsmith, MagnitudeUnits::Decibel, {BandKind::Pass, 0.0, 0.25, 0.0, 0.1, 0, {}},
         peak - 1.0, 1.0, 0.05},
        {"Tapsmith dB stop", Program::Tapsmith, MagnitudeUnits::Decibel, {BandKind::Stop, 0.3, 0.5, 0.0, -60.0, 0, {}},
         level, 0.0, -62.3},
        // 1 at 0.25 down to 0.93 at 0.5.
        {"Tapsmith linear pass", Program::Tapsmith, MagnitudeUnits::Linear, {BandKind::Pass, 0.25, 0.5, 1.0, 0.1, 0, {}},
         0.07, 1.0, 0.07},
        {"Tapsmith linear stop", Program::Tapsmith, MagnitudeUnits::Linear, {BandKind::Stop, 0.3, 0.5, 0.0, 0.02, 0, {}},
         0.011, 0.0, 0.011},
        // From 1.01 at 0 down to 0.95 at 0.5: only the fall below the level counts.
        {"Polesmith linear pass", Program::Polesmith, MagnitudeUnits::Linear, {BandKind::Pass, 0.0, 0.5, 1.0, 0.1, 0, {}},
         0.03, 0.98, 0.05},
        {"Polesmith dB pass", Program::Polesmith, MagnitudeUnits::Decibel, {BandKind::Pass, 0.0, 0.5, 0.0, 0.5, 0, {}},
         0.03, 0.98, -20.0 * std::log10(0.95)},
        {"Polesmith linear stop", Program::Polesmith, MagnitudeUnits::Linear, {BandKind::Stop, 0.3, 0.5, 0.0, 0.05, 0, {}},
         0.02, 0.0, 0.02},
    };
    // clang-format on
    for (const RuleCase& c : cases) {
        auto doc = createDocument(c.program);
        doc->spec.magnitudeUnits = c.units;
        doc->spec.bandCount = 1;
        doc->spec.bands[0] = c.band;
        doc->designed.count = 3;
        doc->designed.numerator[0] = doc->designed.numerator[2] = 0.5 * c.e;
        doc->designed.numerator[1] = c.g;
        if (c.program == Program::Polesmith) doc->designed.denominator = {1.0, 0.0, 0.0};
        computeResponse(*doc);
        measureWorstDeviations(*doc);
        expectProvenBound(doc->spec.bands[0].worstDeviation, c.expected, c.what);
    }
}

TEST(WorstDeviation, NoResponseKeepsTheBandsValues)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->spec.bands[0].worstDeviation = 0.0;
    measureWorstDeviations(*doc);
    EXPECT_EQ(doc->spec.bands[0].worstDeviation, 0.0);
}

// |H| = cos^2(pi f) of {1/4, 1/2, 1/4}. Each band is measured up to its edges, wherever
// they fall between the plotted points, and nothing between the bands counts: a band
// narrower than the plotted spacing has its own value, and the pass band that ends at
// 0.5 reaches the zero of H there (-180 dB, mirrored above 0 dB).
TEST(WorstDeviation, BandsAreMeasuredUpToTheirEdgesAndNoFurther)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->spec.filterClass = FilterClass::Other;
    doc->spec.bandCount = 3;
    auto& b = doc->spec.bands;
    b[0] = {BandKind::Pass, 0.0, 0.1, 0.0, 0.5, 0, {}};
    b[1] = {BandKind::Stop, 0.2002, 0.2004, 0.0, -20.0, 0, {}};  // between points 205 and 206 of 1024
    b[2] = {BandKind::Pass, 0.3, 0.5, 0.0, 0.5, 0, {}};
    doc->designed.count = 3;
    doc->designed.numerator[0] = 0.25;
    doc->designed.numerator[1] = 0.5;
    doc->designed.numerator[2] = 0.25;
    computeResponse(*doc);
    measureWorstDeviations(*doc);
    auto level = [](double f) { return std::pow(std::cos(std::numbers::pi * f), 2); };
    expectProvenBound(b[0].worstDeviation, 20.0 * std::log10(2.0 - level(0.1)));
    expectProvenBound(b[1].worstDeviation, 20.0 * std::log10(level(0.2002)));
    expectProvenBound(b[2].worstDeviation, 20.0 * std::log10(2.0 - 1e-9));
}

// The response and the measurement read the designed values: the size box's size (here
// larger, with stale values beyond the design) plays no part.
TEST(WorstDeviation, ReadsTheDesignedLengthNotTheSizeBox)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->requestedSize = 1000;
    std::fill(doc->designed.numerator.begin(), doc->designed.numerator.begin() + 1000, 1.0);
    doc->designed.count = 3;
    doc->designed.numerator[0] = 0.25;
    doc->designed.numerator[1] = 0.5;
    doc->designed.numerator[2] = 0.25;
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    doc->spec.bands[0] = {BandKind::Pass, 0.0, 0.1, 1.0, 0.5, 0, {}};
    doc->spec.bands[1] = {BandKind::Stop, 0.3, 0.5, 0.0, 0.5, 0, {}};
    computeResponse(*doc);
    EXPECT_EQ(doc->responseGridSize, 1024);
    EXPECT_EQ(doc->response.responseMagnitude[0], 1.0);
    measureWorstDeviations(*doc);
    expectProvenBound(doc->spec.bands[0].worstDeviation, 1.0 - std::pow(std::cos(std::numbers::pi * 0.1), 2));
    expectProvenBound(doc->spec.bands[1].worstDeviation, std::pow(std::cos(std::numbers::pi * 0.3), 2));
}

}  // namespace
