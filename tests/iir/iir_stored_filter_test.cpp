// IIR_OK is a promise about the coefficients as stored, not about the roots they were
// multiplied out from: the stored denominator is strictly stable, decided exactly, and the
// stored filter's gain nowhere rises more than 0.01 dB above the passband's peak of 1.
// Edges within about 2e-5 fs of 0 or fs/2 once gave a pole on or just outside the circle,
// and poles crowded near z = 1 or z = -1 gave gains of +15 dB and more, all with IIR_OK.
// The refusals are checked against independent evidence drawn from the stored values
// (exact sums, signs, quadruple-precision responses); each call runs under a time limit.

#include "iir/iir_case_names.h"
#include "iir/iir_design.h"
#include "numeric/peak_gain.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Quad = __float128;

struct Case {
    const char* what;
    IirPrototype kind;
    IirShape shape;
    int16_t order;
    double rippleDb, passEdge;
    double otherPassEdge = 0.0;  // band shapes
};

struct Outcome {
    int result = 0;
    int16_t zOrder = -1;
    double a[25] = {};
    double b[25] = {};
    IirWorkspace workspace;  // the stored coefficients of a refused design too
};

// The design of `c` on a thread of its own, given at most 5 s; empty when it did not end.
std::optional<std::shared_ptr<Outcome>> designWithinTime(const Case& c)
{
    auto outcome = std::make_shared<Outcome>();
    auto task = std::make_shared<std::packaged_task<void()>>([c, outcome] {
        outcome->result = iirDesign(outcome->workspace, c.kind, c.shape, c.order, c.rippleDb, 1.0, c.passEdge,
                                    c.otherPassEdge, 0.0, &outcome->zOrder, outcome->a, outcome->b);
    });
    std::future<void> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    return outcome;
}

// z^N A(z) = a[0] z^N + ... + a[N] at a real z, in quadruple precision.
Quad denominatorAt(const double* a, int n, Quad z)
{
    Quad v = a[0];
    for (int i = 1; i <= n; ++i) v = v * z + a[i];
    return v;
}

// |H(e^j2pi f)|^2 of stored coefficients, the sums in Real (long double or quadruple
// precision) at the point (cos, -sin) of the double angle (within 1e-16 of the circle,
// which moves |H| by far less than is tested here).
template <class Real>
double gainSquared(const double* b, const double* a, int n, double f)
{
    const double w = 2.0 * M_PI * f;
    const Real xr = std::cos(w);
    const Real xi = -std::sin(w);
    Real br = b[n], bi = 0, ar = a[n], ai = 0;
    for (int k = n - 1; k >= 0; --k) {
        Real t = br * xr - bi * xi + b[k];
        bi = br * xi + bi * xr;
        br = t;
        t = ar * xr - ai * xi + a[k];
        ai = ar * xi + ai * xr;
        ar = t;
    }
    return static_cast<double>((br * br + bi * bi) / (ar * ar + ai * ai));
}

// A Butterworth high pass with its edge 4.3e-10 from 0: the stored denominator is
// 1 - 1.999999996179791 z^-1 + 0.99999999617979096 z^-2, whose sum is exactly 0 (each
// partial sum is exact by Sterbenz's lemma): a pole exactly at z = 1.
TEST(StoredFilterStable, PoleExactlyOnTheCircleIsRefused)
{
    const auto o =
        designWithinTime({"Butterworth high pass n 2", BUTTERWORTH, HIGH_PASS, 2, 0.749, 4.299245199268847e-10});
    ASSERT_TRUE(o.has_value()) << "did not end";
    const Outcome& d = **o;
    EXPECT_EQ(d.result, IIR_MATH_ERROR);
    EXPECT_EQ(d.zOrder, -1);
    ASSERT_EQ(d.workspace.zOrder, 2);
    EXPECT_EQ(d.workspace.denominator[0] + d.workspace.denominator[1] + d.workspace.denominator[2], 0.0);
}

// A Chebyshev high pass with its edge 2.2e-5 from 0: the stored denominator changes sign on
// the real axis between 1 + 9e-5 and 1 + 1e-4, so it has a real pole there, outside.
TEST(StoredFilterStable, PoleJustOutsideTheCircleIsRefused)
{
    const auto o = designWithinTime(
        {"Chebyshev high pass n 4", CHEBYSHEV, HIGH_PASS, 4, 0.001000000002363912, 2.2262432421733266e-05});
    ASSERT_TRUE(o.has_value()) << "did not end";
    const Outcome& d = **o;
    EXPECT_EQ(d.result, IIR_MATH_ERROR);
    EXPECT_EQ(d.zOrder, -1);
    ASSERT_EQ(d.workspace.zOrder, 4);
    const Quad below = denominatorAt(d.workspace.denominator, 4, Quad(1) + Quad(9e-5));
    const Quad above = denominatorAt(d.workspace.denominator, 4, Quad(1) + Quad(1e-4));
    EXPECT_TRUE((below < 0 && above > 0) || (below > 0 && above < 0));
}

struct PeakCase {
    Case design;
    double frequency;  // where the stored filter's gain stands far above 1
    double gainAbove;  // and how far at least
};
void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.design.what; }

class StoredFilterPeak : public testing::TestWithParam<PeakCase> {};

// Refused with the floating-point result, and the stored coefficients of each really rise
// that high: their gain, evaluated independently in quadruple precision, is 6 to 8.6 at
// the frequency given (+15 to +19 dB).
TEST_P(StoredFilterPeak, GainFarAboveThePassbandIsRefused)
{
    const PeakCase& c = GetParam();
    const auto o = designWithinTime(c.design);
    ASSERT_TRUE(o.has_value()) << c.design.what << " did not end";
    const Outcome& d = **o;
    EXPECT_EQ(d.result, IIR_MATH_ERROR) << c.design.what;
    EXPECT_EQ(d.zOrder, -1) << c.design.what;
    const IirWorkspace& w = d.workspace;
    ASSERT_EQ(w.zOrder, c.design.order) << c.design.what;
    EXPECT_GT(std::sqrt(gainSquared<Quad>(w.numerator, w.denominator, w.zOrder, c.frequency)), c.gainAbove)
        << c.design.what;
}

INSTANTIATE_TEST_SUITE_P(
    CrowdedPoles, StoredFilterPeak,
    testing::Values(
        PeakCase{{"Butterworth high pass n 11 at 0.49", BUTTERWORTH, HIGH_PASS, 11, 0.5, 0.49}, 0.4956, 8.6},
        PeakCase{{"Butterworth high pass n 16 at 0.47", BUTTERWORTH, HIGH_PASS, 16, 0.5, 0.47}, 0.4749, 8.6},
        PeakCase{{"Chebyshev 0.5 dB low pass n 19 at 0.46", CHEBYSHEV, LOW_PASS, 19, 0.5, 0.46}, 0.4576, 7.7},
        PeakCase{{"Butterworth low pass n 23 at 0.44", BUTTERWORTH, LOW_PASS, 23, 0.5, 0.44}, 0.4457, 6.4},
        PeakCase{{"Chebyshev 0.5 dB low pass n 14 at 0.04", CHEBYSHEV, LOW_PASS, 14, 0.5, 0.04}, 0.0382, 6.0}),
    [](const testing::TestParamInfo<PeakCase>& info) { return identifierOf(info.param.design.what); });

// The other side of the same fault, found by the fuzz target: a narrow Butterworth band
// pass whose stored coefficients no longer reach the passband's level of 1 anywhere (about
// -0.12 dB at best, seen in quadruple precision on a fine grid across the passband).
TEST(StoredFilterPeak, PassbandThatFallsShortOfItsLevelIsRefused)
{
    const Case c{"Butterworth band pass n 12 at 0.1509 / 0.1795",
                 BUTTERWORTH,
                 BAND_PASS,
                 12,
                 0.5,
                 0.15085831998168917,
                 0.1795376516365301};
    const auto o = designWithinTime(c);
    ASSERT_TRUE(o.has_value()) << "did not end";
    const Outcome& d = **o;
    EXPECT_EQ(d.result, IIR_MATH_ERROR);
    const IirWorkspace& w = d.workspace;
    ASSERT_EQ(w.zOrder, 24);
    double peak = 0.0;
    for (int i = 0; i <= 4000; ++i) {
        const double f = 0.15 + 0.03 * i / 4000;
        peak = std::max(peak, static_cast<double>(gainSquared<Quad>(w.numerator, w.denominator, w.zOrder, f)));
    }
    EXPECT_LT(std::sqrt(peak), std::pow(10.0, -0.05 / 20.0));
}

// What the engine does hand out keeps its promise, seen independently: on the presets of
// every prototype and shape, every third order, and edges near the ends of the band, every
// IIR_OK design's gain on 2048 points stays below 0.01 dB (in long double, and where that
// comes out above the limit, in quadruple precision).
TEST(StoredFilterPeak, DesignsHandedOutStayBelowTheLimit)
{
    const double limit = std::pow(10.0, 0.01 / 20.0);
    int designed = 0;
    for (const IirPrototype kind : {BUTTERWORTH, CHEBYSHEV, ELLIPTIC})
        for (const IirShape shape : {LOW_PASS, BAND_PASS, HIGH_PASS, BAND_STOP})
            for (int16_t order = 1; order <= (shape == LOW_PASS || shape == HIGH_PASS ? 24 : 12); order += 3)
                for (int edges = 0; edges < 3; ++edges) {
                    static const double pass[4][3] = {
                        {0.225, 0.03, 0.47}, {0.325, 0.3, 0.45}, {0.275, 0.03, 0.47}, {0.375, 0.3, 0.45}};
                    static const double other[4][3] = {{0, 0, 0}, {0.175, 0.2, 0.4}, {0, 0, 0}, {0.125, 0.1, 0.05}};
                    static const double stop[4][3] = {
                        {0.275, 0.04, 0.48}, {0.125, 0.1, 0.35}, {0.225, 0.02, 0.46}, {0.175, 0.2, 0.3}};
                    const int s = static_cast<int>(shape) - 1;
                    int16_t n = 0;
                    double a[25], b[25];
                    if (iirDesign(kind, shape, order, 0.4455, 1.0, pass[s][edges], other[s][edges], stop[s][edges], &n,
                                  a, b) != IIR_OK)
                        continue;
                    ++designed;
                    double peak = 0.0;
                    for (int i = 0; i <= 2048; ++i) {
                        const double f = 0.5 * i / 2048;
                        double g = gainSquared<long double>(b, a, n, f);
                        if (g > limit * limit) g = gainSquared<Quad>(b, a, n, f);
                        peak = std::max(peak, g);
                    }
                    EXPECT_LE(std::sqrt(peak), limit)
                        << "kind " << static_cast<int>(kind) << " shape " << static_cast<int>(shape) << " order "
                        << order << " edges " << edges;
                }
    EXPECT_GT(designed, 160);
}

// Sound designs whose peak lies where the grid of peakGain once missed it: a passband
// peak between two nearly equal points of a pole and its conjugate, narrow bands and edges
// near 0. (A band pass whose lower edge is all but 0, 4e-315, once here, is refused: its
// stored response cannot rise from its zero at 0 Hz to the passband's level at that edge;
// a case of the promise's table, iir_promise_test.cpp.) Each is designed, and the peak gain
// is at least every value of the stored response on a fine grid, evaluated independently in
// long double.
TEST(StoredFilterPeak, NarrowFeaturesAreFoundAndSoundDesignsKept)
{
    struct Narrow {
        const char* what;
        IirPrototype kind;
        IirShape shape;
        int16_t order;
        double rippleDb, fs, pass, otherPass, stop;
    };
    const Narrow cases[] = {
        {"elliptic low pass at 0.0004", IirPrototype::Elliptic, IirShape::LowPass, 2, 0.56543831540398259, 1,
         0.0004043640802624552, 0, 0.0058670939192797741},
        {"elliptic band pass of 30 Hz", IirPrototype::Elliptic, IirShape::BandPass, 2, 0.0021515220874341956,
         33217.611703669791, 13200.877076529732, 13170.718414801368, 1296.5690201874925},
        {"Chebyshev band stop of 0.0007", IirPrototype::Chebyshev, IirShape::BandStop, 2, 1.0906385900663766, 1,
         0.1272373540856031, 0.12655069810025177, 0},
        {"Chebyshev high pass at 0.0005", IirPrototype::Chebyshev, IirShape::HighPass, 2, 0.63529411764705879, 1,
         0.00053406576638437482, 0, 0},
    };
    for (const Narrow& c : cases) {
        int16_t n = 0;
        double a[25], b[25];
        ASSERT_EQ(iirDesign(c.kind, c.shape, c.order, c.rippleDb, c.fs, c.pass, c.otherPass, c.stop, &n, a, b), IIR_OK)
            << c.what;
        double fine = 0.0;
        for (int i = 0; i <= 400000; ++i) {
            // Uniform, and geometric towards 0 where these filters keep their features.
            const double f = i <= 200000 ? 0.5 * i / 200000 : 0.5 * std::pow(2.0, -(i - 200000) / 5000.0);
            fine = std::max(fine, static_cast<double>(gainSquared<long double>(b, a, n, f)));
        }
        EXPECT_GE(peakGain(b, a, n), std::sqrt(fine) * (1.0 - 1e-9)) << c.what;
    }
}

}  // namespace
