#include "document/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "document/design_document.h"

namespace {

std::complex<long double> directDft(const std::vector<double>& x, int k)
{
    const long double n = static_cast<long double>(x.size());
    std::complex<long double> sum = 0;
    for (std::size_t m = 0; m < x.size(); ++m) {
        // Reduce k*m modulo n first so that the angle stays small and exact.
        const long double angle = -2.0L * std::numbers::pi_v<long double> *
                                  static_cast<long double>((static_cast<std::size_t>(k) * m) % x.size()) / n;
        sum += static_cast<long double>(x[m]) * std::polar(1.0L, angle);
    }
    return sum;
}

TEST(Fft, TablesHoldBitReversalAndHalfCircleTwiddles)
{
    auto doc = createDocument(Program::Tapsmith);
    const ResponseStorage& r = doc->response;
    EXPECT_EQ(r.fftBitReverse[1], 4096);
    EXPECT_EQ(r.fftBitReverse[6], 0b0110000000000);
    EXPECT_EQ(r.fftBitReverse[8191], 8191);
    EXPECT_EQ(r.fftCos[0], 1.0);
    EXPECT_EQ(r.fftNegSin[2048], -1.0);
    EXPECT_NEAR(r.fftCos[1024], std::sqrt(0.5), 1e-16);
}

TEST(Fft, AgreesWithADirectDftForEveryPowerOfTwo)
{
    auto doc = createDocument(Program::Tapsmith);
    const ResponseStorage& r = doc->response;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n : {2, 4, 8, 64, 1024, 8192}) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x) v = value(rng);
        std::vector<double> re(n), im(n);
        ASSERT_EQ(fftRadix2(n, x.data(), re.data(), im.data(), r.fftBitReverse.data(), r.fftCos.data(),
                            r.fftNegSin.data(), RESPONSE_TABLE_SIZE),
                  0);
        const int stride = n > 64 ? 37 : 1;
        for (int k = 0; k < n; k += stride) {
            const auto expected = directDft(x, k);
            EXPECT_NEAR(re[k], static_cast<double>(expected.real()), 1e-12 * n) << "n " << n << " k " << k;
            EXPECT_NEAR(im[k], static_cast<double>(expected.imag()), 1e-12 * n) << "n " << n << " k " << k;
        }
    }
}

TEST(Fft, RefusesSizesOutsideTheTables)
{
    auto doc = createDocument(Program::Tapsmith);
    const ResponseStorage& r = doc->response;
    std::vector<double> x(16384), re(16384), im(16384);
    for (int n : {0, 1, 3, 1000, 16384})
        EXPECT_EQ(fftRadix2(n, x.data(), re.data(), im.data(), r.fftBitReverse.data(), r.fftCos.data(),
                            r.fftNegSin.data(), RESPONSE_TABLE_SIZE),
                  -1)
            << n;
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

// A hand-made response on the 1024-point grid, so that each band sees chosen values.
struct DeviationFixture : testing::Test {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    void SetUp() override
    {
        doc->responseGridSize = 1024;
        doc->responsePoints = 512;
        for (int k = 0; k < 512; ++k) {
            doc->response.responseFrequency[k] = k / 1024.0;
            doc->response.responseMagnitude[k] = 0.0;
        }
    }
    void set(double f, double m) { doc->response.responseMagnitude[static_cast<int>(f * 1024)] = m; }
};

TEST_F(DeviationFixture, TapsmithDecibelMirrorsDipsAboveTheNominalLevel)
{
    auto& b = doc->spec.bands;
    for (int k = 0; k < 512; ++k) doc->response.responseMagnitude[k] = k < 240 ? 0.0 : -70.0;
    set(0.1, -0.1);
    set(0.2, 0.05);
    set(0.3, -62.3);
    set(0.25, 5.0);  // in the transition band: counts nowhere
    measureWorstDeviations(*doc);
    EXPECT_NEAR(b[0].worstDeviation, 20.0 * std::log10(2.0 - std::pow(10.0, -0.005)), 1e-12);
    EXPECT_NEAR(b[0].worstDeviation, 0.0989, 1e-4);
    EXPECT_DOUBLE_EQ(b[1].worstDeviation, -62.3);

    set(0.1, 0.0);
    measureWorstDeviations(*doc);
    EXPECT_DOUBLE_EQ(b[0].worstDeviation, 0.05);
}

TEST_F(DeviationFixture, LinearUnitsTakeTheDistanceFromTheAmplitude)
{
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    auto& b = doc->spec.bands;
    b[0].amplitude = 1.0;
    for (int k = 0; k < 512; ++k) doc->response.responseMagnitude[k] = k < 240 ? 1.0 : 0.0;
    set(0.1, 0.93);
    set(0.2, 1.02);
    set(0.4, 0.011);
    measureWorstDeviations(*doc);
    EXPECT_NEAR(b[0].worstDeviation, 0.07, 1e-15);
    EXPECT_NEAR(b[1].worstDeviation, 0.011, 1e-15);
}

TEST_F(DeviationFixture, PolesmithMeasuresTheFallBelowThePassbandLevel)
{
    doc = createDocument(Program::Polesmith);
    SetUp();
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    auto& b = doc->spec.bands;
    b[0].amplitude = 1.0;
    for (int k = 0; k < 512; ++k) doc->response.responseMagnitude[k] = k < 240 ? 1.0 : 0.02;
    set(0.1, 0.95);
    set(0.15, 1.01);  // above the level: not a deviation of a one-sided band
    measureWorstDeviations(*doc);
    EXPECT_NEAR(b[0].worstDeviation, 0.05, 1e-15);
    EXPECT_NEAR(b[1].worstDeviation, 0.02, 1e-15);
}

TEST(WorstDeviation, NoResponseKeepsTheBandsValues)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->spec.bands[0].worstDeviation = 0.0;
    measureWorstDeviations(*doc);
    EXPECT_EQ(doc->spec.bands[0].worstDeviation, 0.0);
}

// A band narrower than the grid spacing gets no point of its own; it is measured on the
// response at its own edges instead of reporting a placeholder.
TEST(WorstDeviation, BandBetweenTwoGridPointsIsMeasuredAtItsEdges)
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
    doc->designed.numerator[2] = 0.25;  // |H| = cos^2(pi f)
    computeResponse(*doc);
    measureWorstDeviations(*doc);
    const double expected = 20.0 * std::log10(std::pow(std::cos(std::numbers::pi * 0.2002), 2));
    EXPECT_NEAR(b[1].worstDeviation, expected, 1e-9);
    // The next band is measured on its own points, not on a point of the band before.
    // Its largest dip is at the last point, 511/1024, mirrored above 0 dB.
    const double lastLevel = std::pow(std::cos(std::numbers::pi * 511.0 / 1024.0), 2);
    EXPECT_NEAR(b[2].worstDeviation, 20.0 * std::log10(2.0 - lastLevel), 1e-9);
    EXPECT_NEAR(b[0].worstDeviation, 20.0 * std::log10(2.0 - std::pow(std::cos(std::numbers::pi * 0.0996), 2)), 1e-3);
}

}  // namespace
