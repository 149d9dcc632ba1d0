// The engine's designs against scipy.signal (butter, cheby1, ellip) on the same digital
// edges; the data were written by tests/reference/iir_reference.py.

#include "iir/iir_case_names.h"
#include "iir/iir_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Interval {
    double lo;
    double hi;
};

struct ReferenceDesign {
    int kind = 0;
    int shape = 0;
    int order = 0;
    double rippleDb = 0.0;
    double fs = 0.0;
    double passEdge = 0.0;
    double otherPassEdge = 0.0;
    double stopEdge = 0.0;
    int zOrder = 0;
    std::vector<double> b;            // numerator, lowest power of z^-1 first
    std::vector<double> a;            // denominator, a[0] = 1
    std::vector<Interval> stopbands;  // elliptic only
    double rs = 0.0;                  // elliptic only: stopband attenuation in dB
    int line = 0;
};

// The engine's kind and shape of a design, from the codes the data give.
IirPrototype kindOf(const ReferenceDesign& r) { return static_cast<IirPrototype>(r.kind); }
IirShape shapeOf(const ReferenceDesign& r) { return static_cast<IirShape>(r.shape); }

std::vector<ReferenceDesign> readDesigns()
{
    std::vector<ReferenceDesign> designs;
    std::ifstream in(std::string(REFERENCE_DIR) + "/iir_cases.txt");
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream fields(text);
        std::string tag;
        fields >> tag;
        if (tag == "design") {
            ReferenceDesign d;
            d.line = line;
            fields >> d.kind >> d.shape >> d.order >> d.rippleDb >> d.fs >> d.passEdge >> d.otherPassEdge >>
                d.stopEdge >> d.zOrder;
            d.b.resize(d.zOrder + 1);
            d.a.resize(d.zOrder + 1);
            for (double& v : d.b) fields >> v;
            for (double& v : d.a) fields >> v;
            if (!fields) ADD_FAILURE() << "unreadable design at line " << line;
            designs.push_back(d);
        } else if (tag == "stopband" && !designs.empty()) {
            Interval s{};
            fields >> s.lo >> s.hi;
            designs.back().stopbands.push_back(s);
        } else if (tag == "selectivity" && !designs.empty()) {
            double k1 = 0.0;
            fields >> k1 >> designs.back().rs;
        }
    }
    return designs;
}

const std::vector<ReferenceDesign>& designs()
{
    static const std::vector<ReferenceDesign> all = readDesigns();
    return all;
}

// H(e^(j 2 pi f / fs)) of b / a, coefficients lowest power of z^-1 first.
std::complex<double> response(const double* b, const double* a, int zOrder, double f, double fs)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / fs);
    std::complex<double> num = 0.0;
    std::complex<double> den = 0.0;
    for (int i = zOrder; i >= 0; --i) {
        num = num * zInv + b[i];
        den = den * zInv + a[i];
    }
    return num / den;
}

struct Designed {
    int result = 0;
    int16_t zOrder = 0;
    double den[25] = {};
    double num[25] = {};
};

Designed design(const ReferenceDesign& r)
{
    Designed d;
    d.result = iirDesign(kindOf(r), shapeOf(r), static_cast<int16_t>(r.order), r.rippleDb, r.fs, r.passEdge,
                         r.otherPassEdge, r.stopEdge, &d.zOrder, d.den, d.num);
    return d;
}

std::string describe(const ReferenceDesign& r)
{
    std::ostringstream s;
    s << "line " << r.line << ": kind " << r.kind << " shape " << r.shape << " order " << r.order << " ripple "
      << r.rippleDb << " fs " << r.fs << " edges " << r.passEdge << ", " << r.otherPassEdge << ", " << r.stopEdge;
    return s.str();
}

// Largest |x - y| / max |y| of one coefficient set.
double relativeError(const double* ours, const std::vector<double>& theirs)
{
    double scale = 0.0;
    for (double v : theirs) scale = std::max(scale, std::fabs(v));
    double worst = 0.0;
    for (size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::fabs(ours[i] - theirs[i]) / scale);
    return worst;
}

// Both designs scale the numerator by A(z0) / B(z0) at the reference frequency z0 (1 for
// low pass and band stop, -1 for high pass). A(z0) is a sum of large terms of both
// signs when the poles crowd towards z0 (narrow passbands, high orders), and its
// rounding is then sum |a_j| / |A(z0)| ulps: the numerators can agree no better than
// that, while the denominators agree to rounding. Computed from scipy's denominator.
double gainConditioning(const ReferenceDesign& r)
{
    if (shapeOf(r) == BAND_PASS) return 1.0;
    const double z0 = shapeOf(r) == HIGH_PASS ? -1.0 : 1.0;
    double sum = 0.0;
    double magnitudes = 0.0;
    double power = 1.0;
    for (double v : r.a) {
        sum += v * power;
        magnitudes += std::fabs(v);
        power *= z0;
    }
    return magnitudes / std::fabs(sum);
}

constexpr double EPS = 2.220446049250313e-16;

struct Worst {
    double denominator = 0.0;
    double numerator = 0.0;
    double numeratorOverBound = 0.0;  // numerator error / (conditioning * eps), where above 1e-9
};

void compareCoefficients(const ReferenceDesign& r, Worst& worst)
{
    const Designed d = design(r);
    ASSERT_EQ(d.result, IIR_OK) << describe(r);
    ASSERT_EQ(d.zOrder, r.zOrder) << describe(r);
    EXPECT_EQ(d.den[0], 1.0) << describe(r);
    const double denError = relativeError(d.den, r.a);
    const double numError = relativeError(d.num, r.b);
    const double numBound = std::max(1e-9, gainConditioning(r) * EPS);
    EXPECT_LE(denError, 1e-9) << describe(r);
    EXPECT_LE(numError, numBound) << describe(r);
    worst.denominator = std::max(worst.denominator, denError);
    if (numBound == 1e-9) worst.numerator = std::max(worst.numerator, numError);
    else worst.numeratorOverBound = std::max(worst.numeratorOverBound, numError / numBound);
}

TEST(IirReference, DataCoverEveryKindShapeAndOrder)
{
    int seen[4][5][13] = {};
    for (const ReferenceDesign& r : designs()) ++seen[r.kind][r.shape][r.order];
    for (int kind = 1; kind <= 3; ++kind)
        for (int shape = 1; shape <= 4; ++shape)
            for (int order = 1; order <= (shape == 1 || shape == 3 ? 12 : 6); ++order)
                EXPECT_GT(seen[kind][shape][order], 0) << kind << " " << shape << " " << order;
}

TEST(IirReference, ButterworthAndChebyshevCoefficientsAgreeWithScipy)
{
    Worst worst;
    for (const ReferenceDesign& r : designs())
        if (kindOf(r) != ELLIPTIC) compareCoefficients(r, worst);
    std::printf(
        "Butterworth, Chebyshev: worst denominator error %.3g, numerator %.3g (where within 1e-9), "
        "%.3g of the conditioning bound (elsewhere)\n",
        worst.denominator, worst.numerator, worst.numeratorOverBound);
}

TEST(IirReference, EllipticCoefficientsAgreeWithScipy)
{
    Worst worst;
    for (const ReferenceDesign& r : designs())
        if (kindOf(r) == ELLIPTIC) compareCoefficients(r, worst);
    std::printf(
        "elliptic: worst denominator error %.3g, numerator %.3g (where within 1e-9), "
        "%.3g of the conditioning bound (elsewhere)\n",
        worst.denominator, worst.numerator, worst.numeratorOverBound);
}

// 20 log10(1 + x) ~ DB_PER_RELATIVE x for small x.
constexpr double DB_PER_RELATIVE = 8.685889638065035;

// Relative condition number of H = B / A at f with respect to relative perturbations of
// the coefficients: sum |b_j| / |B| + sum |a_j| / |A| (scipy's coefficients). Near the
// passband edges of narrow high-order designs the poles crowd the unit circle and this
// reaches 1e8: coefficient sets that agree to rounding then give responses that differ
// by 1e-7 dB.
double responseConditioning(const ReferenceDesign& r, double f)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / r.fs);
    std::complex<double> num = 0.0;
    std::complex<double> den = 0.0;
    double sumB = 0.0;
    double sumA = 0.0;
    for (int i = r.zOrder; i >= 0; --i) {
        num = num * zInv + r.b[i];
        den = den * zInv + r.a[i];
        sumB += std::fabs(r.b[i]);
        sumA += std::fabs(r.a[i]);
    }
    return sumB / std::abs(num) + sumA / std::abs(den);
}

// scipy was given the stopband attenuation rs that follows from this design's ripple
// selectivity, so its stopband starts on ours: the two responses coincide, within
// 1e-7 dB in the passbands and, in the stopbands, within 1e-4 dB of the stopband level
// 10^(-rs/20) (pointwise dB is meaningless at the transmission zeros).
TEST(IirReference, EllipticResponsesAgreeWithScipy)
{
    double worstPass = 0.0;
    double worstPassDb = 0.0;
    double worstStop = 0.0;
    double worstStopPeak = 0.0;
    for (const ReferenceDesign& r : designs()) {
        if (kindOf(r) != ELLIPTIC) continue;
        const Designed d = design(r);
        ASSERT_EQ(d.result, IIR_OK) << describe(r);
        ASSERT_FALSE(r.stopbands.empty()) << describe(r);
        const double f1 = shapeOf(r) == LOW_PASS || shapeOf(r) == HIGH_PASS ? 0.0
                                                                            : std::min(r.passEdge, r.otherPassEdge);
        const double f2 = shapeOf(r) == LOW_PASS || shapeOf(r) == HIGH_PASS ? r.passEdge
                                                                            : std::max(r.passEdge, r.otherPassEdge);
        auto inPassband = [&](double f) {
            switch (shapeOf(r)) {
            case LOW_PASS: return f <= f2;
            case HIGH_PASS: return f >= f2;
            case BAND_PASS: return f >= f1 && f <= f2;
            default: return f <= f1 || f >= f2;
            }
        };
        const double stopLevel = std::pow(10.0, -r.rs / 20.0);
        const double stopTolerance = stopLevel * (std::pow(10.0, 1e-4 / 20.0) - 1.0);
        double peakOurs = 0.0;
        double peakTheirs = 0.0;
        const int points = 4000;
        for (int i = 0; i <= points; ++i) {
            const double f = 0.5 * r.fs * i / points;
            const std::complex<double> ours = response(d.num, d.den, r.zOrder, f, r.fs);
            const std::complex<double> theirs = response(r.b.data(), r.a.data(), r.zOrder, f, r.fs);
            if (inPassband(f)) {
                const double error = std::fabs(20.0 * std::log10(std::abs(ours) / std::abs(theirs)));
                const double kappa = responseConditioning(r, f);
                const double bound = std::max(1e-7, DB_PER_RELATIVE * kappa * EPS);
                EXPECT_LE(error, bound) << describe(r) << " at " << f;
                worstPass = std::max(worstPass, error / bound);
                worstPassDb = std::max(worstPassDb, error);
            }
            for (const Interval& s : r.stopbands) {
                if (f < s.lo || f > s.hi) continue;
                const double error = std::abs(ours - theirs);
                EXPECT_LE(error, stopTolerance) << describe(r) << " at " << f;
                worstStop = std::max(worstStop, error / stopLevel);
                peakOurs = std::max(peakOurs, std::abs(ours));
                peakTheirs = std::max(peakTheirs, std::abs(theirs));
            }
        }
        const double peakError = std::fabs(20.0 * std::log10(peakOurs / peakTheirs));
        EXPECT_LE(peakError, 1e-4) << describe(r);
        // Our stopband peak sits at the level the selectivity promises.
        EXPECT_LE(peakOurs, stopLevel * (1.0 + 1e-6)) << describe(r);
        worstStopPeak = std::max(worstStopPeak, peakError);
    }
    std::printf(
        "elliptic responses: worst passband difference %.3g dB, %.3g of max(1e-7 dB, conditioning); "
        "stopband |dH| %.3g of the stopband level; stopband peak %.3g dB\n",
        worstPassDb, worstPass, worstStop, worstStopPeak);
}

}  // namespace
