// Every iterative loop of the IIR engine ends. The Landen steps of ellik once ran for ever
// when a and b came to rest one ulp apart just above a power of two, with |g / a| just
// above MATH_EPSILON; the halvings of ellpj spent their bound there and reported a fault.
// Each call runs under a time limit, so that a loop that does not end fails at once; the
// designs that used to hang are checked against scipy (tests/reference/
// termination_reference.py), and a grid of elliptic low and high passes must end with
// sound filters.

#include "iir/elliptic.h"
#include "iir/iir_case_names.h"
#include "iir/iir_design.h"
#include "iir/math_fault.h"
#include "numeric/stability.h"
#include "support/reference_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Runs `call` on a thread of its own and waits at most `limit` for its result. A call
// that does not end is left running on its detached thread until the test program exits.
template <class Result, class Call>
std::optional<Result> withinTime(Call call, milliseconds limit = milliseconds(5000))
{
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(call));
    std::future<Result> future = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return future.get();
}

struct Design {
    IirPrototype kind = ELLIPTIC;
    IirShape shape{};
    int16_t order = 0;
    double rippleDb = 0.0;
    double fs = 1.0;
    double passEdge = 0.0;
    double otherPassEdge = 0.0;
    double stopEdge = 0.0;
};

struct Outcome {
    int result = 0;
    int16_t zOrder = -1;
    double a[25] = {};
    double b[25] = {};
};

Outcome run(const Design& d)
{
    Outcome o;
    o.result = iirDesign(d.kind, d.shape, d.order, d.rippleDb, d.fs, d.passEdge, d.otherPassEdge, d.stopEdge, &o.zOrder,
                         o.a, o.b);
    return o;
}

std::string describe(const Design& d)
{
    std::ostringstream s;
    s.precision(17);
    s << "kind " << static_cast<int>(d.kind) << " shape " << static_cast<int>(d.shape) << " order " << d.order
      << " ripple " << d.rippleDb << " fs " << d.fs << " edges " << d.passEdge << ", " << d.otherPassEdge << ", "
      << d.stopEdge;
    return s.str();
}

std::vector<std::vector<double>> referenceRows(const std::string& tag)
{
    return ::referenceRows("termination_cases.txt", tag);
}

TEST(LoopsEnd, LandenStepsThatStalledEndAtTheScipyValue)
{
    const auto rows = referenceRows("ellik");
    ASSERT_GE(rows.size(), 3u);
    for (const auto& r : rows) {
        MathFaults faults;
        const auto f = withinTime<double>([phi = r[0], m = r[1], &faults] { return ellik(phi, m, &faults); });
        ASSERT_TRUE(f.has_value()) << "ellik(" << r[0] << ", " << r[1] << ") did not end";
        EXPECT_LE(relative(*f, r[2]), 1e-15) << "phi = " << r[0] << ", m = " << r[1];
        EXPECT_FALSE(faults.any());
    }
}

TEST(LoopsEnd, HalvingsThatStalledNeitherReportNorErr)
{
    const auto rows = referenceRows("ellpj");
    ASSERT_GE(rows.size(), 2u);
    for (const auto& r : rows) {
        MathFaults faults;
        double sn = 0.0, cn = 0.0, dn = 0.0, ph = 0.0;
        ASSERT_EQ(ellpj(r[0], r[1], &sn, &cn, &dn, &ph, &faults), 0);
        EXPECT_FALSE(faults.any()) << "m = " << r[1];
        EXPECT_NEAR(sn, r[2], 1e-15) << "m = " << r[1];
        EXPECT_NEAR(cn, r[3], 1e-15) << "m = " << r[1];
        EXPECT_NEAR(dn, r[4], 1e-15) << "m = " << r[1];
        EXPECT_NEAR(ph, r[5], 1e-15) << "m = " << r[1];
    }
}

// The theta series needs about sqrt(37 / -ln q) terms: within its bound up to q = 1 - 1e-5,
// beyond it the sum stops on the bound with a report.
TEST(LoopsEnd, NomeSeriesStopsOnItsBoundNearOne)
{
    for (double q : {0.99, 0.99999, 1.0 - 1e-7, std::nextafter(1.0, 0.0)}) {
        MathFaults faults;
        const auto k = withinTime<double>([q, &faults] { return nomemodulus(q, &faults); });
        ASSERT_TRUE(k.has_value()) << "nomemodulus(" << q << ") did not end";
        EXPECT_EQ(faults.count, q > 1.0 - 1e-5 ? 1 : 0) << "q = " << q;
        if (q <= 1.0 - 1e-5) {
            EXPECT_NEAR(*k, 1.0, 1e-13) << "q = " << q;
        }
    }
}

// H = B / A at f of coefficients lowest power of z^-1 first.
std::complex<double> response(const double* b, const double* a, int n, double f)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f);
    std::complex<double> num = 0.0, den = 0.0;
    for (int i = n; i >= 0; --i) {
        num = num * zInv + b[i];
        den = den * zInv + a[i];
    }
    return num / den;
}

// The designs that never returned now return, and design the filter scipy designs: the
// denominators agree to 1e-9, the numerators as closely as the gain's own rounding allows
// (sum |a| / |A(z0)| ulps at the reference frequency z0), the passband responses to 1e-6 dB.
TEST(LoopsEnd, DesignsThatHungNowMatchScipy)
{
    const auto rows = referenceRows("design");
    ASSERT_GE(rows.size(), 9u);
    for (const auto& r : rows) {
        const auto kind = static_cast<IirPrototype>(static_cast<int16_t>(r[0]));
        const auto shape = static_cast<IirShape>(static_cast<int16_t>(r[1]));
        const Design d{kind, shape, static_cast<int16_t>(r[2]), r[3], r[4], r[5], r[6], r[7]};
        const int n = static_cast<int>(r[8]);
        const double* b = &r[9];
        const double* a = &r[10 + n];
        const auto o = withinTime<Outcome>([d] { return run(d); });
        ASSERT_TRUE(o.has_value()) << describe(d) << " did not end";
        ASSERT_EQ(o->result, IIR_OK) << describe(d);
        ASSERT_EQ(o->zOrder, n) << describe(d);
        const double z0 = d.shape == HIGH_PASS ? -1.0 : 1.0;
        double sum = 0.0, magnitudes = 0.0, power = 1.0, scaleA = 0.0, scaleB = 0.0;
        for (int i = 0; i <= n; ++i) {
            sum += a[i] * power;
            magnitudes += std::fabs(a[i]);
            power *= z0;
            scaleA = std::max(scaleA, std::fabs(a[i]));
            scaleB = std::max(scaleB, std::fabs(b[i]));
        }
        const double numeratorBound = std::max(1e-9, magnitudes / std::fabs(sum) * 2.220446049250313e-16);
        for (int i = 0; i <= n; ++i) {
            EXPECT_LE(std::fabs(o->a[i] - a[i]) / scaleA, 1e-9) << describe(d) << ", a[" << i << "]";
            EXPECT_LE(std::fabs(o->b[i] - b[i]) / scaleB, numeratorBound) << describe(d) << ", b[" << i << "]";
        }
        const double f2 = d.passEdge;
        for (int i = 0; i <= 50; ++i) {
            const double f = d.shape == LOW_PASS ? f2 * i / 50 : f2 + (0.5 - f2) * i / 50;
            const double ours = std::abs(response(o->b, o->a, n, f));
            const double theirs = std::abs(response(b, a, n, f));
            EXPECT_LE(std::fabs(20.0 * std::log10(ours / theirs)), 1e-6) << describe(d) << " at " << f;
        }
    }
}

// Where the poles round onto the unit circle the design ends with the floating-point
// refusal rather than a hang.
TEST(LoopsEnd, HighPassAtNyquistEndsRefused)
{
    const Design d{ELLIPTIC, HIGH_PASS, 19, 0.001, 1.0, 0.49999999997225986, 0.0, 0.4999999999722598};
    const auto o = withinTime<Outcome>([d] { return run(d); });
    ASSERT_TRUE(o.has_value()) << describe(d) << " did not end";
    EXPECT_EQ(o->result, IIR_MATH_ERROR);
    EXPECT_EQ(o->zOrder, -1);
}

// A grid of elliptic low and high passes of orders 1 to 12 that held sixteen designs which
// never returned: every call ends (a watchdog fails the test when one call takes longer
// than 5 s), and every filter handed out is sound: finite coefficients, a[0] = 1, poles
// strictly inside the unit circle. Edges: pass edges 1/32 ... 15/32, stop edges spread
// over the rest of the band in eight steps.
TEST(LoopsEnd, EllipticGridEndsWithSoundFilters)
{
    std::vector<Design> grid;
    for (const IirShape shape : {LOW_PASS, HIGH_PASS})
        for (int16_t order = 1; order <= 12; ++order)
            for (double ripple : {0.1, 3.0})
                for (int i = 1; i < 16; ++i)
                    for (int j = 1; j <= 8; ++j) {
                        const double pass = 0.5 * i / 16;
                        const double stop = shape == LOW_PASS ? pass + (0.5 - pass) * j / 9.0 : pass * (1.0 - j / 9.0);
                        grid.push_back({ELLIPTIC, shape, order, ripple, 1.0, pass, 0.0, stop});
                    }

    struct Shared {
        std::vector<Design> grid;
        std::atomic<int> current{0};
        std::atomic<bool> finished{false};
        std::vector<std::string> problems;
        int designed = 0;
        int refused = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->grid = grid;
    std::thread([shared] {
        for (size_t i = 0; i < shared->grid.size(); ++i) {
            shared->current.store(static_cast<int>(i));
            const Design& d = shared->grid[i];
            const Outcome o = run(d);
            if (o.result == IIR_MATH_ERROR) {
                ++shared->refused;
                continue;
            }
            if (o.result != IIR_OK) {
                shared->problems.push_back(describe(d) + ": result " + std::to_string(o.result));
                continue;
            }
            ++shared->designed;
            bool finite = o.zOrder == d.order;
            for (int k = 0; k <= o.zOrder && finite; ++k) finite = std::isfinite(o.a[k]) && std::isfinite(o.b[k]);
            if (!finite || o.a[0] != 1.0 || !strictlyStable(o.a, o.zOrder))
                shared->problems.push_back(describe(d) + ": not a sound filter");
        }
        shared->finished.store(true);
    }).detach();

    int seen = -1;
    auto lastProgress = std::chrono::steady_clock::now();
    while (!shared->finished.load()) {
        std::this_thread::sleep_for(milliseconds(20));
        const int now = shared->current.load();
        if (now != seen) {
            seen = now;
            lastProgress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastProgress > std::chrono::seconds(5)) {
            FAIL() << describe(grid[static_cast<size_t>(now)]) << " did not end";
        }
    }
    for (const std::string& p : shared->problems) ADD_FAILURE() << p;
    EXPECT_GT(shared->designed, static_cast<int>(grid.size()) * 9 / 10);
    std::printf("elliptic grid: %zu designs, %d designed, %d refused\n", grid.size(), shared->designed,
                shared->refused);
}

}  // namespace
