// The engine's designs against scipy.signal (butter, cheby1, ellip) on the same digital
// edges; the data were written by tests/reference/iir_reference.py.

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
    std::vector<double> b;  // numerator, lowest power of z^-1 first
    std::vector<double> a;  // denominator, a[0] = 1
    std::vector<Interval> stopbands;  // elliptic only
    double rs = 0.0;                  // elliptic only: stopband attenuation in dB
    int line = 0;
};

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
    d.result = iirDesign(static_cast<int16_t>(r.kind), static_cast<int16_t>(r.shape), static_cast<int16_t>(r.order),
                         r.rippleDb, r.fs, r.passEdge, r.otherPassEdge, r.stopEdge, &d.zOrder, d.den, d.num);
    return d;
}

std::string describe(const ReferenceDesign& r)
{
    std::ostringstream s;
    s << "line " << r.line << ": kind " << r.kind << " shape " << r.shape << " order " << r.order << " ripple "
      << r.rippleDb << " fs " << r.fs << " edges " << r.passEdge << ", " << r.otherPassEdge << ", " << r.stopEdge;
    return s.str();
}

// Largest |x - y| over both coefficient sets, relative to the largest |y| of each set.
double coefficientError(const Designed& d, const ReferenceDesign& r)
{
    double worst = 0.0;
    for (int set = 0; set < 2; ++set) {
        const double* ours = set == 0 ? d.num : d.den;
        const std::vector<double>& theirs = set == 0 ? r.b : r.a;
        double scale = 0.0;
        for (double v : theirs) scale = std::max(scale, std::fabs(v));
        for (int i = 0; i <= r.zOrder; ++i) worst = std::max(worst, std::fabs(ours[i] - theirs[i]) / scale);
    }
    return worst;
}

TEST(IirReference, DataCoverEveryKindAndShape)
{
    int seen[4][5] = {};
    for (const ReferenceDesign& r : designs()) ++seen[r.kind][r.shape];
    for (int kind = 1; kind <= 3; ++kind)
        for (int shape = 1; shape <= 4; ++shape) EXPECT_GT(seen[kind][shape], 0) << kind << " " << shape;
}

TEST(IirReference, ButterworthAndChebyshevCoefficientsAgreeWithScipy)
{
    double worst = 0.0;
    for (const ReferenceDesign& r : designs()) {
        if (r.kind == 3) continue;
        const Designed d = design(r);
        ASSERT_EQ(d.result, IIR_OK) << describe(r);
        ASSERT_EQ(d.zOrder, r.zOrder) << describe(r);
        EXPECT_EQ(d.den[0], 1.0) << describe(r);
        const double error = coefficientError(d, r);
        EXPECT_LE(error, 1e-9) << describe(r);
        worst = std::max(worst, error);
    }
    std::printf("worst coefficient error, Butterworth and Chebyshev: %.3g\n", worst);
}

TEST(IirReference, EllipticCoefficientsAgreeWithScipy)
{
    double worst = 0.0;
    for (const ReferenceDesign& r : designs()) {
        if (r.kind != 3) continue;
        const Designed d = design(r);
        ASSERT_EQ(d.result, IIR_OK) << describe(r);
        ASSERT_EQ(d.zOrder, r.zOrder) << describe(r);
        EXPECT_EQ(d.den[0], 1.0) << describe(r);
        const double error = coefficientError(d, r);
        EXPECT_LE(error, 1e-9) << describe(r);
        worst = std::max(worst, error);
    }
    std::printf("worst coefficient error, elliptic: %.3g\n", worst);
}

}  // namespace
