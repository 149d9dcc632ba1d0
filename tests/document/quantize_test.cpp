#include "document/quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(QuantizeFixed, EightBitsUnityGainRoundsToMultiplesOfTheLsb)
{
    double c[] = {0.3, 1.25, -0.3};
    double g = 0.0;
    EXPECT_EQ(quantizeFixed(c, 3, 8, FixedScaling::UnityGain, &g), 0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(c[0], 38.0 / 128.0);   // floor(38.4 + 0.5) / 128
    EXPECT_EQ(c[1], 1.25);           // no clipping at unity gain
    EXPECT_EQ(c[2], -38.0 / 128.0);
}

TEST(QuantizeFixed, HalfLsbRoundsUpward)
{
    const double lsb = std::ldexp(1.0, -7);
    double c[] = {0.5 * lsb, -0.5 * lsb, 1.5 * lsb, -1.5 * lsb};
    quantizeFixed(c, 4, 8, FixedScaling::UnityGain, nullptr);
    EXPECT_EQ(c[0], lsb);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 2 * lsb);
    EXPECT_EQ(c[3], -lsb);
}

TEST(QuantizeFixed, FullScaleMapsTheLargestValueOntoTheLargestFraction)
{
    double c[] = {0.5, -0.125, 0.2};
    double g = 0.0;
    quantizeFixed(c, 3, 8, FixedScaling::FullScale, &g);
    EXPECT_EQ(g, 1.984375);
    EXPECT_EQ(c[0], 0.5);  // 127 / 128 / g
    EXPECT_NEAR(std::ldexp(c[1] * g, 7), -32.0, 1e-9);  // floor(-31.75 + 0.5) = -32

    double d[] = {0.25, -0.1};
    quantizeFixed(d, 2, 16, FixedScaling::FullScale, &g);
    EXPECT_EQ(g, 3.9998779296875);
}

TEST(QuantizeFixed, AllZeroSetStaysZeroWithoutDividingByZero)
{
    double c[] = {0.0, 0.0, 0.0};
    double g = 0.0;
    quantizeFixed(c, 3, 16, FixedScaling::FullScale, &g);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(c[1], 0.0);
}

TEST(QuantizeFixedPair, CommonGainOverBothArrays)
{
    double num[] = {0.1, 0.2, 0.1};
    double den[] = {1.0, -0.5, 0.25};
    double g = 0.0;
    quantizeFixedPair(num, den, 3, 16, &g);
    EXPECT_EQ(g, 1.0 - std::ldexp(1.0, -15));
    EXPECT_EQ(std::ldexp(den[0] * g, 15), 32767.0);
    EXPECT_EQ(std::ldexp(num[1] * g, 15), std::floor(0.2 * g * 32768.0 + 0.5));
}

struct PrecisionCase {
    Program program;
    Precision precision;
    FixedScaling scaling;
    int otherBits;
    const char* text;
};

class PrecisionTextTest : public testing::TestWithParam<PrecisionCase> {};

TEST_P(PrecisionTextTest, DescribesThePrecisionApplied)
{
    const PrecisionCase& c = GetParam();
    auto doc = createDocument(c.program);
    doc->precision = c.precision;
    doc->scaling = c.scaling;
    doc->otherFixedBits = c.otherBits;
    if (c.program == Program::Tapsmith) {
        doc->designed.count = 3;
        doc->designed.numerator[0] = 0.25;
        doc->designed.numerator[1] = 0.5;
        doc->designed.numerator[2] = 0.25;
    } else {
        doc->designed.count = 2;
        doc->designed.numerator = {0.5, 0.5};
        doc->designed.denominator = {1.0, 0.0};
    }
    quantizeCoefficients(*doc);
    EXPECT_EQ(doc->targetPrecisionText, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PrecisionTextTest,
    testing::Values(
        PrecisionCase{Program::Tapsmith, Precision::Ieee64, FixedScaling::UnityGain, 8, "IEEE 754 64 bits"},
        PrecisionCase{Program::Tapsmith, Precision::Ieee32, FixedScaling::FullScale, 8, "IEEE 754 32 bits"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed32, FixedScaling::UnityGain, 8, "fixed point 32 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed16, FixedScaling::UnityGain, 8, "fixed point 16 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed8, FixedScaling::FullScale, 8, "fixed point 8 bits, gain = 1.984375"},
        PrecisionCase{Program::Tapsmith, Precision::FixedOther, FixedScaling::UnityGain, 12, "fixed point 12 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::FixedOther, FixedScaling::FullScale, 4, "fixed point 4 bits, gain = 1.750000"},
        PrecisionCase{Program::Polesmith, Precision::Ieee64, FixedScaling::FullScale, 8, "IEEE 754 64 bits"},
        PrecisionCase{Program::Polesmith, Precision::Fixed16, FixedScaling::FullScale, 8, "fixed point 16 bits"},
        PrecisionCase{Program::Polesmith, Precision::FixedOther, FixedScaling::FullScale, 20, "fixed point 20 bits"}));

TEST(QuantizeCoefficients, IeeeModes)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->designed.count = 2;
    doc->designed.numerator[0] = 0.1;
    doc->designed.numerator[1] = 1.0 / 3.0;
    doc->designed.numerator[2] = 0.7;  // beyond ncoeff: never touched
    doc->precision = Precision::Ieee64;
    quantizeCoefficients(*doc);
    EXPECT_EQ(doc->designed.numerator[0], 0.1);
    doc->fullScaleGain = 7.0;
    doc->precision = Precision::Ieee32;
    quantizeCoefficients(*doc);
    EXPECT_EQ(doc->designed.numerator[0], 0.100000001490116119384765625);
    EXPECT_EQ(doc->designed.numerator[1], static_cast<double>(1.0f / 3.0f));
    EXPECT_EQ(doc->designed.numerator[2], 0.7);
    EXPECT_EQ(doc->fullScaleGain, 7.0);  // the IEEE modes leave the last gain alone
}

TEST(QuantizeCoefficients, PolesmithRoundsBothArraysWithTheDenominatorsLeadingOne)
{
    auto doc = createDocument(Program::Polesmith);
    doc->precision = Precision::Fixed16;
    doc->designed.count = 3;
    doc->designed.numerator = {0.2, 0.4, 0.2};
    doc->designed.denominator = {1.0, -0.6, 0.3};
    quantizeCoefficients(*doc);
    const double g = 1.0 - std::ldexp(1.0, -15);
    EXPECT_EQ(doc->fullScaleGain, g);
    for (double v : {doc->designed.numerator[0], doc->designed.numerator[1], doc->designed.denominator[1], doc->designed.denominator[2]}) {
        const double scaled = std::ldexp(v * g, 15);
        EXPECT_NEAR(scaled, std::round(scaled), 1e-6) << v;
    }
}

}  // namespace
