// The IIR engine: the response properties it promises, the structure of the roots of
// each prototype and shape, stability of every order on the preset filters, and
// the refusal of arguments it cannot design for, with the outputs left untouched.

#include "iir/iir_design.h"

#include "iir/iir_case_names.h"
#include "iir/math_fault.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Cx = std::complex<double>;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct Inputs {
    IirPrototype kind;
    IirShape shape;
    int16_t order;
    double rippleDb;
    double fs;
    double passEdge;
    double otherPassEdge;
    double stopEdge;
};

struct Filter {
    int result = 0;
    int16_t zOrder = -7;
    std::vector<double> den = std::vector<double>(25, 0.0);
    std::vector<double> num = std::vector<double>(25, 0.0);
};

Filter design(const Inputs& s)
{
    Filter f;
    f.result = iirDesign(s.kind, s.shape, s.order, s.rippleDb, s.fs, s.passEdge, s.otherPassEdge, s.stopEdge, &f.zOrder,
                         f.den.data(), f.num.data());
    return f;
}

std::string describe(const Inputs& s)
{
    return "kind " + std::to_string(static_cast<int>(s.kind)) + " shape " + std::to_string(static_cast<int>(s.shape)) +
           " order " + std::to_string(s.order) + " ripple " + std::to_string(s.rippleDb) + " fs " +
           std::to_string(s.fs) + " edges " + std::to_string(s.passEdge) + ", " + std::to_string(s.otherPassEdge) +
           ", " + std::to_string(s.stopEdge);
}

// |H(e^(j 2 pi f / fs))|, coefficients lowest power of z^-1 first.
double magnitude(const Filter& h, double f, double fs)
{
    const Cx zInv = std::polar(1.0, -2.0 * M_PI * f / fs);
    Cx num = 0.0;
    Cx den = 0.0;
    for (int i = h.zOrder; i >= 0; --i) {
        num = num * zInv + h.num[i];
        den = den * zInv + h.den[i];
    }
    return std::abs(num / den);
}

// Schur-Cohn step-down in long double: every root of a[0] + a[1] z^-1 + ... + a[n] z^-n
// lies strictly inside the unit circle iff every reflection coefficient has magnitude < 1.
bool rootsInsideUnitCircle(const double* a, int n)
{
    std::vector<long double> p(a, a + n + 1);
    for (int m = n; m >= 1; --m) {
        const long double k = p[m] / p[0];
        if (!(std::fabs(k) < 1.0L)) return false;
        std::vector<long double> q(m);
        for (int i = 0; i < m; ++i) q[i] = (p[i] / p[0] - k * p[m - i] / p[0]) / (1.0L - k * k);
        p = q;
    }
    return true;
}

// Frequency of the band centre, where the bilinear band transformation puts the
// prototype's 0 rad/s: tan^2(pi f0 / fs) = tan(pi f1 / fs) tan(pi f2 / fs).
double bandCentre(double f1, double f2, double fs)
{
    return fs / M_PI * std::atan(std::sqrt(std::tan(M_PI * f1 / fs) * std::tan(M_PI * f2 / fs)));
}

// The presets of the four classes, as the driver passes them (ripple 0.4455 dB, fs = 1).
Inputs preset(IirPrototype kind, IirShape shape, int16_t order)
{
    switch (shape) {
    case LOW_PASS: return {kind, shape, order, 0.4455, 1.0, 0.225, 0.0, 0.275};
    case HIGH_PASS: return {kind, shape, order, 0.4455, 1.0, 0.275, 0.0, 0.225};
    case BAND_PASS: return {kind, shape, order, 0.4455, 1.0, 0.325, 0.175, 0.125};
    default: return {kind, shape, order, 0.4455, 1.0, 0.375, 0.125, 0.175};
    }
}

int maxOrder(IirShape shape) { return shape == LOW_PASS || shape == HIGH_PASS ? 24 : 12; }

// The stability test itself must tell stable from unstable.
struct PolynomialCase {
    std::vector<double> a;
    bool inside;
};

void PrintTo(const PolynomialCase& c, std::ostream* os)
{
    *os << "a =";
    for (double x : c.a) *os << ' ' << x;
    *os << (c.inside ? ", roots inside" : ", a root on or outside");
}

// The coefficients and the verdict: 1_m0p5_inside.
std::string polynomialName(const testing::TestParamInfo<PolynomialCase>& info)
{
    std::string name;
    for (double x : info.param.a) name += numberName(x) + "_";
    return name + (info.param.inside ? "inside" : "outside");
}

class SchurCohn : public testing::TestWithParam<PolynomialCase> {};

TEST_P(SchurCohn, TellsStableFromUnstable)
{
    const PolynomialCase& c = GetParam();
    EXPECT_EQ(rootsInsideUnitCircle(c.a.data(), static_cast<int>(c.a.size()) - 1), c.inside);
}

// (1 - r e^(j t) z^-1)(1 - r e^(-j t) z^-1) = 1 - 2 r cos t z^-1 + r^2 z^-2.
std::vector<double> pair(double r, double t) { return {1.0, -2.0 * r * std::cos(t), r * r}; }

INSTANTIATE_TEST_SUITE_P(KnownRoots, SchurCohn,
                         testing::Values(PolynomialCase{{1.0, -0.5}, true}, PolynomialCase{{1.0, -1.1}, false},
                                         PolynomialCase{{1.0, 1.0}, false},
                                         PolynomialCase{{1.0, -1.4, 0.45}, true},   // 0.5, 0.9
                                         PolynomialCase{{1.0, -1.6, 0.55}, false},  // 0.5, 1.1
                                         PolynomialCase{pair(0.999, 0.3), true},
                                         PolynomialCase{pair(1.001, 0.3), false},
                                         PolynomialCase{{1.0, 0.0, 0.0, 0.0, -0.9}, true},
                                         PolynomialCase{{1.0, 0.0, 0.0, 0.0, -1.0001}, false}),
                         polynomialName);

// Every order the driver can ask for, on the four presets, for each prototype: a
// denominator that starts with exactly 1, every pole strictly inside the unit circle,
// and the response at the reference frequency (0 Hz for low pass and band stop, fs/2
// for high pass, the band centre for band pass) 1 for Butterworth and odd orders and
// 10^(-ripple/20) for even-order Chebyshev and elliptic designs.
class EveryOrderOnThePresets : public testing::TestWithParam<std::tuple<IirPrototype, IirShape>> {};

TEST_P(EveryOrderOnThePresets, StableWithTheReferenceGain)
{
    const auto [kind, shape] = GetParam();
    for (int order = 1; order <= maxOrder(shape); ++order) {
        const Inputs s = preset(kind, shape, static_cast<int16_t>(order));
        const Filter h = design(s);
        ASSERT_EQ(h.result, IIR_OK) << describe(s);
        ASSERT_EQ(h.zOrder, shape == LOW_PASS || shape == HIGH_PASS ? order : 2 * order) << describe(s);
        EXPECT_EQ(h.den[0], 1.0) << describe(s);
        EXPECT_TRUE(rootsInsideUnitCircle(h.den.data(), h.zOrder)) << describe(s);

        double reference = 0.0;
        if (shape == HIGH_PASS) reference = 0.5 * s.fs;
        if (shape == BAND_PASS) reference = bandCentre(s.otherPassEdge, s.passEdge, s.fs);
        const double want = kind != BUTTERWORTH && order % 2 == 0 ? std::pow(10.0, -s.rippleDb / 20.0) : 1.0;
        EXPECT_NEAR(magnitude(h, reference, s.fs), want, 1e-9) << describe(s);
    }
}

// Butterworth_LowPass.
std::string kindAndShapeName(const testing::TestParamInfo<std::tuple<IirPrototype, IirShape>>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllKindsAndShapes, EveryOrderOnThePresets,
                         testing::Combine(testing::Values(BUTTERWORTH, CHEBYSHEV, ELLIPTIC),
                                          testing::Values(LOW_PASS, BAND_PASS, HIGH_PASS, BAND_STOP)),
                         kindAndShapeName);

// At the passband edges Butterworth is 1/sqrt 2 down, Chebyshev and elliptic at the
// bottom of the ripple; inside the passband Chebyshev and elliptic stay within
// [10^(-ripple/20), 1] and touch 1.
class PassbandEdges : public testing::TestWithParam<std::tuple<IirPrototype, IirShape, int>> {};

TEST_P(PassbandEdges, LevelAtTheEdgesAndRippleInside)
{
    const auto [kind, shape, order] = GetParam();
    const Inputs s = preset(kind, shape, static_cast<int16_t>(order));
    const Filter h = design(s);
    ASSERT_EQ(h.result, IIR_OK) << describe(s);
    const double bottom = kind == BUTTERWORTH ? std::sqrt(0.5) : std::pow(10.0, -s.rippleDb / 20.0);
    std::vector<double> edges{s.passEdge};
    if (shape == BAND_PASS || shape == BAND_STOP) edges.push_back(s.otherPassEdge);
    for (double f : edges) EXPECT_NEAR(magnitude(h, f, s.fs), bottom, 1e-9) << describe(s) << " at " << f;
    if (kind == BUTTERWORTH) return;

    const double f1 = std::min(s.passEdge, s.otherPassEdge);
    const double f2 = std::max(s.passEdge, s.otherPassEdge);
    double highest = 0.0;
    for (int i = 0; i <= 2000; ++i) {
        const double f = 0.5 * i / 2000.0;
        bool pass = false;
        switch (shape) {
        case LOW_PASS: pass = f <= s.passEdge; break;
        case HIGH_PASS: pass = f >= s.passEdge; break;
        case BAND_PASS: pass = f >= f1 && f <= f2; break;
        default: pass = f <= f1 || f >= f2; break;
        }
        if (!pass) continue;
        const double m = magnitude(h, f, s.fs);
        EXPECT_LE(m, 1.0 + 1e-9) << describe(s) << " at " << f;
        EXPECT_GE(m, bottom - 1e-9) << describe(s) << " at " << f;
        highest = std::max(highest, m);
    }
    EXPECT_GT(highest, 1.0 - 1e-4) << describe(s);
}

// Chebyshev_BandPass_Order4.
std::string kindShapeAndOrderName(const testing::TestParamInfo<std::tuple<IirPrototype, IirShape, int>>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param)) + "_Order" +
           std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Presets, PassbandEdges,
                         testing::Combine(testing::Values(BUTTERWORTH, CHEBYSHEV, ELLIPTIC),
                                          testing::Values(LOW_PASS, BAND_PASS, HIGH_PASS, BAND_STOP),
                                          testing::Values(1, 4, 7, 10)),
                         kindShapeAndOrderName);

struct ResponsePoint {
    const char* what;
    Inputs inputs;
    double f;
    double low;  // expected magnitude range
    double high;
};

void PrintTo(const ResponsePoint& c, std::ostream* os) { *os << c.what; }

class DesignedMagnitudes : public testing::TestWithParam<ResponsePoint> {};

TEST_P(DesignedMagnitudes, LieWithinTheirBoundsAt)
{
    const ResponsePoint& c = GetParam();
    const Filter h = design(c.inputs);
    ASSERT_EQ(h.result, IIR_OK) << c.what;
    const double m = magnitude(h, c.f, c.inputs.fs);
    EXPECT_GE(m, c.low) << c.what;
    EXPECT_LE(m, c.high) << c.what;
}

const double halfPower = std::sqrt(0.5);
const double ripple05 = 0.94406087628592339;  // 10^(-0.5/20)
const double ellipticFloor = 0.0125893;       // -38 dB

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignedMagnitudes,
    testing::Values(
        ResponsePoint{"Butterworth low pass 4, 0 Hz", {BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.1, 0.0, 0.0},
                      0.0, 1 - 1e-12, 1 + 1e-12},
        ResponsePoint{"Butterworth low pass 4, edge", {BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.1, 0.0, 0.0},
                      0.1, halfPower - 1e-12, halfPower + 1e-12},
        ResponsePoint{"Butterworth band pass 4, lower edge", {BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.25, 0.15, 0.0},
                      0.15, halfPower - 1e-12, halfPower + 1e-12},
        ResponsePoint{"Butterworth band pass 4, upper edge", {BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.25, 0.15, 0.0},
                      0.25, halfPower - 1e-12, halfPower + 1e-12},
        ResponsePoint{"Butterworth band pass 4, centre", {BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.25, 0.15, 0.0},
                      bandCentre(0.15, 0.25, 1.0), 1 - 1e-12, 1 + 1e-12},
        ResponsePoint{"Butterworth band stop 3, centre", {BUTTERWORTH, BAND_STOP, 3, 0.0, 1.0, 0.3, 0.1, 0.0},
                      bandCentre(0.1, 0.3, 1.0), 0.0, 1e-9},
        ResponsePoint{"Chebyshev low pass 4, 0 Hz", {CHEBYSHEV, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.0},
                      0.0, ripple05 - 1e-12, ripple05 + 1e-12},
        ResponsePoint{"Chebyshev low pass 4, edge", {CHEBYSHEV, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.0},
                      0.1, ripple05 - 1e-12, ripple05 + 1e-12},
        ResponsePoint{"Elliptic low pass 4, 0 Hz", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.15},
                      0.0, ripple05 - 1e-12, ripple05 + 1e-12},
        ResponsePoint{"Elliptic low pass 4, edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.15},
                      0.1, ripple05 - 1e-12, ripple05 + 1e-12},
        ResponsePoint{"Elliptic low pass 4, stop edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.15},
                      0.15, 0.0, ellipticFloor},
        ResponsePoint{"Elliptic low pass 4, in the stopband", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.15},
                      0.31, 0.0, ellipticFloor},
        ResponsePoint{"Elliptic low pass 4, Nyquist", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.1, 0.0, 0.15},
                      0.5, 0.0, ellipticFloor},
        ResponsePoint{"Elliptic low pass 4 in Hz, edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 10000.0, 1000.0, 0.0, 1500.0},
                      1000.0, ripple05 - 1e-12, ripple05 + 1e-12},
        ResponsePoint{"Elliptic low pass 4 in Hz, stop edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 10000.0, 1000.0, 0.0, 1500.0},
                      1500.0, 0.0, ellipticFloor}),
    [](const testing::TestParamInfo<ResponsePoint>& info) { return identifierOf(info.param.what); });
// clang-format on

TEST(IirDesign, ButterworthNumeratorsAreBinomialTimesTheGain)
{
    struct Case {
        IirShape shape;
        std::vector<double> pattern;  // numerator / numerator[0]
    };
    const Case cases[] = {{LOW_PASS, {1, 4, 6, 4, 1}},
                          {HIGH_PASS, {1, -4, 6, -4, 1}},
                          // zeros -1, +1, -1, +1: (1 - z^-2)^2, every odd coefficient 0.
                          {BAND_PASS, {1, 0, -2, 0, 1}}};
    for (const Case& c : cases) {
        const Filter h =
            design({BUTTERWORTH, c.shape, static_cast<int16_t>(c.shape == BAND_PASS ? 2 : 4), 0.0, 1.0, 0.1, 0.3, 0.0});
        ASSERT_EQ(h.result, IIR_OK);
        ASSERT_EQ(h.zOrder, 4);
        for (int i = 0; i <= 4; ++i)
            EXPECT_NEAR(h.num[i] / h.num[0], c.pattern[i], 1e-12) << static_cast<int>(c.shape) << " " << i;
    }
    const Filter bandPass = design({BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.25, 0.15, 0.0});
    ASSERT_EQ(bandPass.zOrder, 8);
    for (int i = 1; i <= 7; i += 2) EXPECT_EQ(bandPass.num[i], 0.0) << i;
}

TEST(IirDesign, ZerosOfEachPrototypeAndShape)
{
    // Zeros in the z-plane after the completion: on the unit circle everywhere; at -1
    // (Nyquist) and +1 (0 Hz) as the shape needs.
    struct Case {
        IirPrototype kind;
        IirShape shape;
        int16_t order;
        int atMinusOne;
        int atPlusOne;
    };
    const Case cases[] = {{BUTTERWORTH, LOW_PASS, 5, 5, 0},
                          {CHEBYSHEV, HIGH_PASS, 5, 0, 5},
                          {BUTTERWORTH, BAND_PASS, 3, 3, 3},
                          {CHEBYSHEV, BAND_STOP, 3, 0, 0},
                          // Elliptic odd orders: n - 1 zeros from the s-plane, one completed at -1 (low
                          // pass); the high pass takes its real zero from the s-plane origin, at +1.
                          {ELLIPTIC, LOW_PASS, 5, 1, 0},
                          {ELLIPTIC, LOW_PASS, 6, 0, 0},
                          {ELLIPTIC, HIGH_PASS, 5, 0, 1},
                          {ELLIPTIC, BAND_PASS, 3, 1, 1},
                          {ELLIPTIC, BAND_STOP, 3, 0, 0}};
    for (const Case& c : cases) {
        IirWorkspace w;
        int16_t zOrder = 0;
        double den[25], num[25];
        Inputs s = preset(c.kind, c.shape, c.order);
        ASSERT_EQ(iirDesign(w, s.kind, s.shape, s.order, s.rippleDb, s.fs, s.passEdge, s.otherPassEdge, s.stopEdge,
                            &zOrder, den, num),
                  IIR_OK);
        int minusOne = 0;
        int plusOne = 0;
        for (int i = zOrder; i < 2 * zOrder; ++i) {
            const ComplexPair z = w.zRoots[i];
            EXPECT_NEAR(std::hypot(z.real, z.imag), 1.0, 1e-12) << describe(s) << " zero " << i;
            if (z.real == -1.0 && z.imag == 0.0) ++minusOne;
            if (z.real == 1.0 && z.imag == 0.0) ++plusOne;
        }
        EXPECT_EQ(minusOne, c.atMinusOne) << describe(s);
        EXPECT_EQ(plusOne, c.atPlusOne) << describe(s);
    }
}

TEST(IirDesign, OddOrdersHaveOneRealPole)
{
    for (const IirPrototype kind : {BUTTERWORTH, CHEBYSHEV, ELLIPTIC}) {
        for (int16_t order : {1, 3, 7}) {
            IirWorkspace w;
            int16_t zOrder = 0;
            double den[25], num[25];
            const Inputs s = preset(kind, LOW_PASS, order);
            ASSERT_EQ(iirDesign(w, s.kind, s.shape, s.order, s.rippleDb, s.fs, s.passEdge, s.otherPassEdge, s.stopEdge,
                                &zOrder, den, num),
                      IIR_OK);
            int real = 0;
            for (int i = 0; i < zOrder; ++i)
                if (w.zRoots[i].imag == 0.0) {
                    ++real;
                    EXPECT_GT(w.zRoots[i].real, -1.0);
                }
            EXPECT_EQ(real, 1) << describe(s);
        }
    }
}

TEST(IirDesign, HighestOrdersFitTheOutputs)
{
    for (const IirPrototype kind : {BUTTERWORTH, CHEBYSHEV, ELLIPTIC})
        for (const IirShape shape : {LOW_PASS, BAND_PASS, HIGH_PASS, BAND_STOP}) {
            const Inputs s = preset(kind, shape, static_cast<int16_t>(maxOrder(shape)));
            const Filter h = design(s);
            EXPECT_EQ(h.result, IIR_OK) << describe(s);
            EXPECT_EQ(h.zOrder, 24) << describe(s);
        }
}

TEST(IirDesign, SameFilterInHzAndNormalized)
{
    for (const IirPrototype kind : {BUTTERWORTH, CHEBYSHEV, ELLIPTIC})
        for (const IirShape shape : {LOW_PASS, BAND_PASS, HIGH_PASS, BAND_STOP}) {
            const Inputs normalized = preset(kind, shape, 5);
            const double fs = 44100.0;
            const Inputs hz{kind,
                            shape,
                            5,
                            normalized.rippleDb,
                            fs,
                            normalized.passEdge * fs,
                            normalized.otherPassEdge * fs,
                            normalized.stopEdge * fs};
            const Filter a = design(normalized);
            const Filter b = design(hz);
            ASSERT_EQ(a.result, IIR_OK);
            ASSERT_EQ(b.result, IIR_OK);
            ASSERT_EQ(a.zOrder, b.zOrder);
            for (int i = 0; i <= a.zOrder; ++i) {
                EXPECT_NEAR(a.den[i], b.den[i], 1e-12) << describe(hz) << " " << i;
                EXPECT_NEAR(a.num[i], b.num[i], 1e-12) << describe(hz) << " " << i;
            }
        }
}

TEST(IirDesign, PassEdgesMayComeInEitherOrder)
{
    for (const IirPrototype kind : {BUTTERWORTH, ELLIPTIC}) {
        const Inputs s = preset(kind, BAND_STOP, 4);
        Inputs swapped = s;
        std::swap(swapped.passEdge, swapped.otherPassEdge);
        const Filter a = design(s);
        const Filter b = design(swapped);
        ASSERT_EQ(a.result, IIR_OK);
        ASSERT_EQ(b.result, IIR_OK);
        for (int i = 0; i <= a.zOrder; ++i) {
            EXPECT_EQ(a.den[i], b.den[i]);
            EXPECT_EQ(a.num[i], b.num[i]);
        }
    }
}

TEST(IirDesign, NothingOfAnEarlierDesignIsRead)
{
    const Inputs later = preset(CHEBYSHEV, HIGH_PASS, 3);
    IirWorkspace fresh;
    IirWorkspace used;
    int16_t zOrder = 0;
    double den[25], num[25], den2[25], num2[25];
    const Inputs earlier = preset(ELLIPTIC, BAND_STOP, 12);
    ASSERT_EQ(iirDesign(used, earlier.kind, earlier.shape, earlier.order, earlier.rippleDb, earlier.fs,
                        earlier.passEdge, earlier.otherPassEdge, earlier.stopEdge, &zOrder, den, num),
              IIR_OK);
    ASSERT_EQ(iirDesign(used, later.kind, later.shape, later.order, later.rippleDb, later.fs, later.passEdge,
                        later.otherPassEdge, later.stopEdge, &zOrder, den, num),
              IIR_OK);
    ASSERT_EQ(iirDesign(fresh, later.kind, later.shape, later.order, later.rippleDb, later.fs, later.passEdge,
                        later.otherPassEdge, later.stopEdge, &zOrder, den2, num2),
              IIR_OK);
    for (int i = 0; i <= zOrder; ++i) {
        EXPECT_EQ(den[i], den2[i]);
        EXPECT_EQ(num[i], num2[i]);
    }
    for (int i = 2 * zOrder; i < IIR_CAPACITY; ++i) EXPECT_EQ(used.zRoots[i].real, 0.0) << i;
}

TEST(IirDesign, IgnoredArgumentsAreIgnored)
{
    // Butterworth takes no ripple, low and high pass no other pass edge, only the
    // elliptic prototype a stop edge.
    const Inputs cases[] = {{BUTTERWORTH, LOW_PASS, 4, nan, 1.0, 0.2, nan, nan},
                            {BUTTERWORTH, BAND_STOP, 4, -3.0, 1.0, 0.2, 0.3, -1.0},
                            {CHEBYSHEV, HIGH_PASS, 4, 1.0, 1.0, 0.2, 7.0, 0.2},
                            {ELLIPTIC, LOW_PASS, 4, 1.0, 1.0, 0.2, inf, 0.3}};
    for (const Inputs& s : cases) EXPECT_EQ(design(s).result, IIR_OK) << describe(s);
}

struct RefusedCase {
    const char* what;
    Inputs inputs;
    int result;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class Refused : public testing::TestWithParam<RefusedCase> {};

// An argument the engine cannot design for is a result code, never an exit, a hang or
// NaN coefficients reported as success; the outputs stay as they were.
TEST_P(Refused, ResultCodeAndUntouchedOutputs)
{
    const RefusedCase& c = GetParam();
    const Filter sentinel;  // zOrder -7, arrays of 0
    Filter h;
    std::fill(h.den.begin(), h.den.end(), 123.0);
    std::fill(h.num.begin(), h.num.end(), -456.0);
    h.result = iirDesign(c.inputs.kind, c.inputs.shape, c.inputs.order, c.inputs.rippleDb, c.inputs.fs,
                         c.inputs.passEdge, c.inputs.otherPassEdge, c.inputs.stopEdge, &h.zOrder, h.den.data(),
                         h.num.data());
    EXPECT_EQ(h.result, c.result) << c.what;
    EXPECT_EQ(h.zOrder, sentinel.zOrder) << c.what;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(h.den[i], 123.0) << c.what;
        EXPECT_EQ(h.num[i], -456.0) << c.what;
    }
}

constexpr double tinyEdge = 1e-320;  // a valid edge whose warped width is subnormal

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        // Orders beyond the workspace.
        RefusedCase{"elliptic low pass 25", {ELLIPTIC, LOW_PASS, 25, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_TOO_MANY_ROOTS},
        RefusedCase{"elliptic high pass 25", {ELLIPTIC, HIGH_PASS, 25, 0.5, 1.0, 0.3, 0.0, 0.2}, IIR_TOO_MANY_ROOTS},
        RefusedCase{"Butterworth low pass 25", {BUTTERWORTH, LOW_PASS, 25, 0.0, 1.0, 0.2, 0.0, 0.0},
                    IIR_TOO_MANY_ROOTS},
        RefusedCase{"Chebyshev high pass 26", {CHEBYSHEV, HIGH_PASS, 26, 0.5, 1.0, 0.2, 0.0, 0.0}, IIR_TOO_MANY_ROOTS},
        RefusedCase{"Butterworth high pass 1000", {BUTTERWORTH, HIGH_PASS, 1000, 0.0, 1.0, 0.2, 0.0, 0.0},
                    IIR_TOO_MANY_ROOTS},
        RefusedCase{"Butterworth band pass 13", {BUTTERWORTH, BAND_PASS, 13, 0.0, 1.0, 0.3, 0.2, 0.0},
                    IIR_TOO_MANY_ROOTS},
        RefusedCase{"Chebyshev band stop 13", {CHEBYSHEV, BAND_STOP, 13, 0.5, 1.0, 0.3, 0.2, 0.0}, IIR_TOO_MANY_ROOTS},
        RefusedCase{"elliptic band stop 13", {ELLIPTIC, BAND_STOP, 13, 0.5, 1.0, 0.4, 0.1, 0.3}, IIR_TOO_MANY_ROOTS},
        // Codes out of range: a result, not the end of the process.
        RefusedCase{"kind 0", {static_cast<IirPrototype>(0), LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"kind 4", {static_cast<IirPrototype>(4), LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"kind -1", {static_cast<IirPrototype>(-1), LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"shape 0", {BUTTERWORTH, static_cast<IirShape>(0), 4, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"shape 5", {CHEBYSHEV, static_cast<IirShape>(5), 4, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"order 0", {BUTTERWORTH, LOW_PASS, 0, 0.5, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        RefusedCase{"order -2", {ELLIPTIC, BAND_PASS, -2, 0.5, 1.0, 0.3, 0.2, 0.1}, IIR_BAD_ARGUMENT},
        // Sampling rate and edges.
        RefusedCase{"fs 0", {BUTTERWORTH, LOW_PASS, 4, 0.0, 0.0, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"fs negative", {BUTTERWORTH, LOW_PASS, 4, 0.0, -1.0, -0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"fs NaN", {BUTTERWORTH, LOW_PASS, 4, 0.0, nan, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"fs infinite", {BUTTERWORTH, LOW_PASS, 4, 0.0, inf, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"pass edge 0", {BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.0, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"pass edge fs/2", {CHEBYSHEV, HIGH_PASS, 4, 0.5, 1.0, 0.5, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"pass edge above fs/2", {BUTTERWORTH, LOW_PASS, 4, 0.0, 10000.0, 6000.0, 0.0, 0.0},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"pass edge NaN", {CHEBYSHEV, LOW_PASS, 4, 0.5, 1.0, nan, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"band pass, equal pass edges", {BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.2, 0.2, 0.0},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"band stop, other edge 0", {CHEBYSHEV, BAND_STOP, 4, 0.5, 1.0, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"band pass, other edge above fs/2", {BUTTERWORTH, BAND_PASS, 4, 0.0, 1.0, 0.2, 0.7, 0.0},
                    IIR_BAD_ARGUMENT},
        // Ripple.
        RefusedCase{"Chebyshev ripple 0", {CHEBYSHEV, LOW_PASS, 4, 0.0, 1.0, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"Chebyshev ripple negative", {CHEBYSHEV, LOW_PASS, 4, -1.0, 1.0, 0.2, 0.0, 0.0}, IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic ripple NaN", {ELLIPTIC, LOW_PASS, 4, nan, 1.0, 0.2, 0.0, 0.3}, IIR_BAD_ARGUMENT},
        // Stop edge on the wrong side of the passband or on its edge.
        RefusedCase{"elliptic low pass, stop edge on the pass edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.2},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic low pass, stop edge inside the passband",
                    {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.1},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic high pass, stop edge inside the passband",
                    {ELLIPTIC, HIGH_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.3},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic band pass, stop edge inside the passband",
                    {ELLIPTIC, BAND_PASS, 4, 0.5, 1.0, 0.3, 0.2, 0.25},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic band pass, stop edge on a pass edge", {ELLIPTIC, BAND_PASS, 4, 0.5, 1.0, 0.3, 0.2, 0.2},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic band stop, stop edge in a passband", {ELLIPTIC, BAND_STOP, 4, 0.5, 1.0, 0.3, 0.2, 0.1},
                    IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic stop edge fs/2", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, 0.5}, IIR_BAD_ARGUMENT},
        RefusedCase{"elliptic stop edge NaN", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, 0.2, 0.0, nan}, IIR_BAD_ARGUMENT},
        // Ripple factors that are infinite (a linear passband deviation equal to its
        // amplitude is an infinite ripple in dB) or that round to 0.
        RefusedCase{"Chebyshev infinite ripple", {CHEBYSHEV, LOW_PASS, 4, inf, 1.0, 0.2, 0.0, 0.0}, IIR_MATH_ERROR},
        RefusedCase{"elliptic infinite ripple", {ELLIPTIC, LOW_PASS, 4, inf, 1.0, 0.2, 0.0, 0.3}, IIR_MATH_ERROR},
        RefusedCase{"elliptic band stop infinite ripple", {ELLIPTIC, BAND_STOP, 3, inf, 1.0, 0.375, 0.125, 0.175},
                    IIR_MATH_ERROR},
        RefusedCase{"Chebyshev ripple 1e5 dB", {CHEBYSHEV, BAND_PASS, 3, 1e5, 1.0, 0.3, 0.2, 0.0}, IIR_MATH_ERROR},
        RefusedCase{"elliptic ripple 1e4 dB", {ELLIPTIC, HIGH_PASS, 3, 1e4, 1.0, 0.3, 0.0, 0.2}, IIR_MATH_ERROR},
        RefusedCase{"Chebyshev ripple 1e-300 dB", {CHEBYSHEV, LOW_PASS, 4, 1e-300, 1.0, 0.2, 0.0, 0.0}, IIR_MATH_ERROR},
        RefusedCase{"elliptic ripple 1e-300 dB", {ELLIPTIC, LOW_PASS, 4, 1e-300, 1.0, 0.2, 0.0, 0.3}, IIR_MATH_ERROR},
        // Edges so close to 0 that the warped width is subnormal: the poles round onto
        // z = 1 (Butterworth, Chebyshev), and for the elliptic prototype the modulus
        // rounds to 0, where K' is infinite (a singularity report).
        RefusedCase{"Butterworth low pass, subnormal edge", {BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, tinyEdge, 0.0, 0.0},
                    IIR_MATH_ERROR},
        RefusedCase{"Chebyshev band pass, edges four ulps apart",
                    {CHEBYSHEV, BAND_PASS, 2, 0.5, 1.0, 0.2, 0.2 + 1e-16, 0.0},
                    IIR_MATH_ERROR},
        RefusedCase{"elliptic low pass, subnormal edge", {ELLIPTIC, LOW_PASS, 4, 0.5, 1.0, tinyEdge, 0.0, 0.3},
                    IIR_MATH_ERROR},
        // Finite coefficients whose poles round onto the unit circle: a Chebyshev ripple
        // so large that the ellipse's minor axis sinh(asinh(1/eps)/n) rounds to 0, and
        // pass edges one ulp apart.
        RefusedCase{"Chebyshev ripple 400 dB", {CHEBYSHEV, LOW_PASS, 4, 400.0, 1.0, 0.2, 0.0, 0.0}, IIR_MATH_ERROR},
        RefusedCase{"Chebyshev band pass ripple 400 dB", {CHEBYSHEV, BAND_PASS, 3, 400.0, 1.0, 0.3, 0.2, 0.0},
                    IIR_MATH_ERROR},
        RefusedCase{"Butterworth band pass, pass edges one ulp apart",
                    {BUTTERWORTH, BAND_PASS, 2, 0.0, 1.0, 0.2, 0.20000000000000004, 0.0},
                    IIR_MATH_ERROR}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return identifierOf(info.param.what); });
// clang-format on

TEST(IirDesign, NullOutputsAreRefused)
{
    int16_t zOrder = 0;
    double den[25], num[25];
    EXPECT_EQ(iirDesign(BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.2, 0.0, 0.0, nullptr, den, num), IIR_BAD_ARGUMENT);
    EXPECT_EQ(iirDesign(BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.2, 0.0, 0.0, &zOrder, nullptr, num), IIR_BAD_ARGUMENT);
    EXPECT_EQ(iirDesign(BUTTERWORTH, LOW_PASS, 4, 0.0, 1.0, 0.2, 0.0, 0.0, &zOrder, den, nullptr), IIR_BAD_ARGUMENT);
}

TEST(IirDesign, EllipticFaultIsRecordedAndRefused)
{
    // The subnormal edge makes the modulus 0: ellpk reports the singularity of K'(0),
    // and the engine turns the report into its result instead of designing on with the
    // fallback value.
    lastMathError = MATH_UNKNOWN;
    IirWorkspace w;
    int16_t zOrder = 0;
    double den[IIR_CAPACITY] = {}, num[IIR_CAPACITY] = {};
    EXPECT_EQ(iirDesign(w, IirPrototype::Elliptic, IirShape::LowPass, 4, 0.5, 1.0, tinyEdge, 0.0, 0.3, &zOrder, den,
                        num),
              IIR_MATH_ERROR);
    EXPECT_TRUE(w.faults.any());
    EXPECT_EQ(w.faults.last, MATH_SINGULARITY);
    EXPECT_EQ(lastMathError, MATH_SINGULARITY);
}

}  // namespace
