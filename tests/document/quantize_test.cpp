/*
 * Checks how filter coefficients are rounded to a limited precision, for single arrays, for
 * numerator and denominator pairs under one gain, and for whole documents. In n bits a value x
 * goes to step round(x * gain * 2^(n-1)) and is stored back as step * 2^(1-n) / gain, so gain,
 * steps and values are checked together and exactly. One table of pair cases drives both the
 * direct pair call and the Polesmith document, which must therefore give the same numbers.
 */
#include "document/quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace {

// Each case is rounded to the nearest step, where truncation toward zero (57.6 -> 57) and
// flooring (-38.4 -> -39) would both give another step.
TEST(QuantizeFixed, EightBitsUnityGainRoundsToMultiplesOfTheLsb)
{
    struct Case {
        double x;
        double step;  // round(x * 128)
    };
    const Case cases[] = {
        {0.3, 38.0},     // 38.4
        {0.45, 58.0},    // 57.6
        {-0.3, -38.0},   // -38.4
        {-0.45, -58.0},  // -57.6
        {1.25, 160.0},   // no clipping at unity gain
    };
    double c[std::size(cases)];
    double k[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) c[i] = cases[i].x;
    double g = 0.0;
    EXPECT_EQ(quantizeFixed(c, static_cast<int>(std::size(cases)), 8, FixedScaling::UnityGain, &g, k), 0);
    EXPECT_EQ(g, 1.0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(k[i], cases[i].step) << cases[i].x;
        // Dividing by 128 only changes the exponent, so the stored value is exact and needs no
        // tolerance: 58 / 128 = 0.453125 for 0.45.
        EXPECT_EQ(c[i], cases[i].step / 128.0) << cases[i].x;
    }
}

// Ties go toward plus infinity, as with floor(x + 0.5): the steps 0.5, -0.5, 1.5 and -1.5 become
// 1, 0, 2 and -1. Rounding halves away from zero would give -1 and -2 for the negative ones, and
// rounding to even would give 0 for the first.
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

// The largest magnitude maps to the largest positive fraction whatever its sign, and every
// value is rounded to the nearest step of the scaled domain (63.5 rounds up to 64).
TEST(QuantizeFixed, FullScaleMapsTheLargestValueOntoTheLargestFraction)
{
    // The gain is (1 - 2^(1-n)) / max|x|. For the first case that is 0.9921875 / 0.5 = 1.984375,
    // and 0.2 * 1.984375 * 128 = 50.8 goes to step 51.
    struct Case {
        std::vector<double> x;
        int n;
        double gain;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {{0.5, -0.125, 0.2}, 8, 1.984375, {127.0, -32.0, 51.0}},   // -31.75, 50.8
        {{-0.5, 0.25}, 8, 1.984375, {-127.0, 64.0}},               // the largest is negative; 63.5
        {{0.25, -0.1}, 16, 3.9998779296875, {32767.0, -13107.0}},  // -13106.8
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.x;
        std::vector<double> k(v.size());
        double g = 0.0;
        quantizeFixed(v.data(), static_cast<int>(v.size()), c.n, FixedScaling::FullScale, &g, k.data());
        EXPECT_EQ(g, c.gain) << c.x[0];
        EXPECT_EQ(k, c.steps) << c.x[0];
        // The stored value is back in the caller's scale, with the gain divided out: step 51
        // becomes 51 / 128 / 1.984375, about 0.2008, for an input of 0.2.
        for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], std::ldexp(c.steps[i], 1 - c.n) / c.gain);
    }
}

TEST(QuantizeFixed, AllZeroSetStaysZeroWithoutDividingByZero)
{
    double c[] = {0.0, 0.0, 0.0};
    double g = 0.0;
    quantizeFixed(c, 3, 16, FixedScaling::FullScale, &g);
    // With a largest magnitude of 0 the full-scale quotient has no value, so the gain is 1 here
    // and the zeros stay as they are.
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(c[1], 0.0);
}

// A pair of arrays in the scaled domain of n bits: the common gain, and the nearest step
// of every value of each array.
struct PairCase {
    std::vector<double> numerator, denominator;
    int n;
    double gain;
    std::vector<double> numeratorSteps, denominatorSteps;
};

// The gain comes from the largest magnitude over both arrays, whichever holds it; every
// value goes to its nearest step (3276.7 -> 3277, 8191.75 -> 8192, 12.7 -> 13).
// clang-format off
const PairCase pairCases[] = {
    // The denominator's leading 1 is the largest: g = 1 - 2^-15, step x * 32767.
    {{0.1, 0.2, 0.1}, {1.0, -0.5, 0.25}, 16, 1.0 - std::ldexp(1.0, -15),
     {3277.0, 6553.0, 3277.0}, {32767.0, -16383.0, 8192.0}},  // 3276.7, 6553.4; -16383.5, 8191.75
    {{0.2, 0.4, 0.2}, {1.0, -0.6, 0.3}, 16, 1.0 - std::ldexp(1.0, -15),
     {6553.0, 13107.0, 6553.0}, {32767.0, -19660.0, 9830.0}},  // 6553.4, 13106.8; -19660.2, 9830.1
    // The numerator's -2.5 is the largest: g = (1 - 2^-7) / 2.5, step x * 50.8.
    {{1.5, -2.5, 0.75}, {1.0, -0.5, 0.25}, 8, (1.0 - std::ldexp(1.0, -7)) / 2.5,
     {76.0, -127.0, 38.0}, {51.0, -25.0, 13.0}},  // 76.2, 38.1; 50.8, -25.4, 12.7
};
// clang-format on

TEST(QuantizeFixedPair, CommonGainOverBothArrays)
{
    for (const PairCase& c : pairCases) {
        // The call rounds in place, so it gets copies; the table itself is shared with the
        // document test below.
        std::vector<double> num = c.numerator;
        std::vector<double> den = c.denominator;
        std::vector<double> numSteps(num.size()), denSteps(den.size());
        double g = 0.0;
        quantizeFixedPair(num.data(), den.data(), static_cast<int>(num.size()), c.n, &g, numSteps.data(),
                          denSteps.data());
        EXPECT_EQ(g, c.gain) << c.numerator[1];
        EXPECT_EQ(numSteps, c.numeratorSteps) << c.numerator[1];
        // In the first case -0.5 * 32767 = -16383.5 is a tie and goes upward to -16383.
        EXPECT_EQ(denSteps, c.denominatorSteps) << c.numerator[1];
        for (std::size_t i = 0; i < num.size(); ++i) {
            EXPECT_EQ(num[i], std::ldexp(c.numeratorSteps[i], 1 - c.n) / g);
            EXPECT_EQ(den[i], std::ldexp(c.denominatorSteps[i], 1 - c.n) / g);
        }
    }
}

struct PrecisionCase {
    Program program;
    Precision precision;
    FixedScaling scaling;
    // Counts only with Precision::FixedOther; the Fixed32 and Fixed16 cases hold 8 here and still
    // expect their own widths.
    int otherBits;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case with it instead of
// its raw bytes.
void PrintTo(const PrecisionCase& c, std::ostream* os)
{
    *os << nameOf(c.program) << ' ' << nameOf(c.precision) << ' ' << nameOf(c.scaling) << ", other bits "
        << c.otherBits;
}

class PrecisionTextTest : public testing::TestWithParam<PrecisionCase> {};

TEST_P(PrecisionTextTest, DescribesThePrecisionApplied)
{
    const PrecisionCase& c = GetParam();
    auto doc = createDocument(c.program);
    doc->precision = c.precision;
    doc->scaling = c.scaling;
    doc->otherFixedBits = c.otherBits;
    if (c.program == Program::Tapsmith) {
        // The largest of these taps is 0.5, from which the gains in the expected texts follow:
        // 0.9921875 / 0.5 = 1.984375 for 8 bits and 0.875 / 0.5 = 1.75 for 4 bits.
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

// Tapsmith's fixed point texts end with "unnormalized" or with the gain to six decimals, depending
// on the scaling, while Polesmith's give only the width. The IEEE texts do not mention the
// scaling.
INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PrecisionTextTest,
    testing::Values(
        PrecisionCase{Program::Tapsmith, Precision::Ieee64, FixedScaling::UnityGain, 8, "IEEE 754 64 bits"},
        PrecisionCase{Program::Tapsmith, Precision::Ieee32, FixedScaling::FullScale, 8, "IEEE 754 32 bits"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed32, FixedScaling::UnityGain, 8,
                      "fixed point 32 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed16, FixedScaling::UnityGain, 8,
                      "fixed point 16 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::Fixed8, FixedScaling::FullScale, 8,
                      "fixed point 8 bits, gain = 1.984375"},
        PrecisionCase{Program::Tapsmith, Precision::FixedOther, FixedScaling::UnityGain, 12,
                      "fixed point 12 bits, unnormalized"},
        PrecisionCase{Program::Tapsmith, Precision::FixedOther, FixedScaling::FullScale, 4,
                      "fixed point 4 bits, gain = 1.750000"},
        PrecisionCase{Program::Polesmith, Precision::Ieee64, FixedScaling::FullScale, 8, "IEEE 754 64 bits"},
        PrecisionCase{Program::Polesmith, Precision::Fixed16, FixedScaling::FullScale, 8, "fixed point 16 bits"},
        PrecisionCase{Program::Polesmith, Precision::FixedOther, FixedScaling::FullScale, 20, "fixed point 20 bits"}),
    [](const testing::TestParamInfo<PrecisionCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, and names must be
        // unique within a suite. The program comes first because both have a case with the text
        // "IEEE 754 64 bits".
        return std::string(nameOf(info.param.program)) + "_" + identifierOf(info.param.text);
    });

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
    // An arbitrary marker, so that the last check can tell an untouched gain from a rewritten one.
    doc->fullScaleGain = 7.0;
    doc->precision = Precision::Ieee32;
    quantizeCoefficients(*doc);
    // 0.1 has no exact binary form; this is the single-precision value nearest to it, widened to
    // double without loss.
    EXPECT_EQ(doc->designed.numerator[0], 0.100000001490116119384765625);
    EXPECT_EQ(doc->designed.numerator[1], static_cast<double>(1.0f / 3.0f));
    EXPECT_EQ(doc->designed.numerator[2], 0.7);
    EXPECT_EQ(doc->fullScaleGain, 7.0);  // the IEEE modes leave the last gain alone
}

// Polesmith's precision command rounds both designed arrays with the gain of the larger,
// and keeps the integers of each.
TEST(QuantizeCoefficients, PolesmithRoundsBothArraysWithOneGainOverBoth)
{
    for (const PairCase& c : pairCases) {
        auto doc = createDocument(Program::Polesmith);
        // The table holds only 16 and 8 bits; a case with another width would need its own branch
        // here, or it would run as Fixed8.
        doc->precision = c.n == 16 ? Precision::Fixed16 : Precision::Fixed8;
        doc->designed.count = static_cast<int>(c.numerator.size());
        std::copy(c.numerator.begin(), c.numerator.end(), doc->designed.numerator.begin());
        std::copy(c.denominator.begin(), c.denominator.end(), doc->designed.denominator.begin());
        quantizeCoefficients(*doc);
        const DesignedFilter& d = doc->designed;
        EXPECT_EQ(doc->fullScaleGain, c.gain) << c.numerator[1];
        EXPECT_EQ(d.gain, c.gain);
        EXPECT_EQ(d.fixedBits, c.n);
        for (std::size_t i = 0; i < c.numerator.size(); ++i) {
            EXPECT_EQ(d.numeratorSteps[i], c.numeratorSteps[i]) << "numerator " << i;
            EXPECT_EQ(d.denominatorSteps[i], c.denominatorSteps[i]) << "denominator " << i;
            EXPECT_EQ(d.numerator[i], std::ldexp(c.numeratorSteps[i], 1 - c.n) / c.gain);
            EXPECT_EQ(d.denominator[i], std::ldexp(c.denominatorSteps[i], 1 - c.n) / c.gain);
        }
    }
}

}  // namespace
