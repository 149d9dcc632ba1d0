// The Remez engine's worker threads, asked for explicitly. A long design hands its grid to a
// pool of threads; left to its default the engine takes every core, which on a machine of one
// or two cores means no pool at all. These tests name the thread count, so that the pool runs
// wherever they do, and the ThreadSanitizer build of scripts/test runs them to find races.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fir/remez.h"
#include "numeric/thread_budget.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

constexpr double UNTOUCHED = 12345.678;

struct Request {
    std::string name;
    int length;
    int density;
    std::vector<double> edges;
    std::vector<double> desired;
    std::vector<double> deviations;
};

// Designs on the given number of threads into an array prefilled with UNTOUCHED.
RemezResult designOn(int threads, const Request& s, std::vector<double>& out)
{
    out.assign(s.length, UNTOUCHED);
    return remezDesignLarge(static_cast<int>(s.desired.size()), s.length, s.edges.data(), s.desired.data(),
                            s.deviations.data(), out.data(), s.density, threads);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Odd and even lengths (the even one takes the grid's adjustment), two and three bands, equal
// and unequal weights, two densities: each converges and is long enough for a pool of eight.
const std::vector<Request> longDesigns = {
    {"low pass 2001", 2001, 16, {0.0, 0.2, 0.2 + 5.0 / 2001, 0.5}, {1.0, 0.0}, {0.01, 0.01}},
    {"band pass 1200", 1200, 32, {0.0, 0.1, 0.105, 0.3, 0.305, 0.5}, {0.0, 1.0, 0.0}, {0.01, 0.01, 0.01}},
    {"weighted band pass 1201", 1201, 32, {0.0, 0.1, 0.105, 0.3, 0.305, 0.5}, {0.0, 1.0, 0.0}, {0.001, 0.01, 0.001}},
};

// A pool that wrote a chunk twice, skipped one, or let the caller read the grid before every
// worker had finished would change bits, or fall back to one thread and test nothing.
TEST(WorkerThreads, EachThreadCountRunsAPoolAndGivesTheBitsOfOneThread)
{
    for (const Request& request : longDesigns) {
        std::vector<double> one;
        const RemezResult single = designOn(1, request, one);
        ASSERT_EQ(single.code, REMEZ_OK) << request.name;
        ASSERT_EQ(single.threads, 1) << request.name;
        for (int threads : {3, 4, 5, 8}) {
            std::vector<double> many;
            const RemezResult pooled = designOn(threads, request, many);
            ASSERT_EQ(pooled.code, REMEZ_OK) << request.name << " on " << threads;
            EXPECT_EQ(pooled.threads, threads) << request.name;
            EXPECT_TRUE(sameBits(one, many)) << request.name << " on " << threads << " threads";
        }
    }
}

// A design that fails on the pool stops its workers and writes nothing; the pool of the next
// design starts afresh and gives whole results.
TEST(WorkerThreads, AFailedDesignOnThreadsLeavesTheArrayAndTheNextDesignIsWhole)
{
    // The deviation of this exchange falls at its twelfth iteration.
    const Request falling{"narrow", 1001, 16, {0.0, 0.2, 0.205, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    std::vector<double> h;
    const RemezResult failed = designOn(6, falling, h);
    EXPECT_EQ(failed.code, REMEZ_NO_CONVERGENCE);
    EXPECT_GT(failed.threads, 1);
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](double v) { return v == UNTOUCHED; }));

    const Request& next = longDesigns.front();
    std::vector<double> one, many;
    ASSERT_EQ(designOn(1, next, one).code, REMEZ_OK);
    ASSERT_EQ(designOn(6, next, many).code, REMEZ_OK);
    EXPECT_TRUE(sameBits(one, many));
}

// The exchange's final check, on the workers where a pool runs: the barycentric weights formed
// again row by row, and the grid compared point by point, give one verdict on every thread count.
// Bands 4.5e-10 apart (the check refuses the set), three narrow bands whose products fall below
// the floor (the check compares the grid), and a band held at 0 under the floor (the zero filter).
TEST(WorkerThreads, TheFinalCheckGivesOneVerdictOnEveryThreadCount)
{
    struct Case {
        Request request;
        int code;
    };
    const Case cases[] = {
        {{"near touching 801", 801, 16, {0.0, 0.352273038, 0.352273038 + 4.5e-10, 0.5}, {1.168, 1.0}, {1.54e-6, 1e-6}},
         REMEZ_NO_CONVERGENCE},
        {{"narrow bands 1247",
          1247,
          16,
          {0.0, 0.026524797462352423, 0.10262799105114068, 0.11319677916359783, 0.32790572073639396, 0.5},
          {0.5, 0.5, 1.0},
          {0.08761791052113041, 0.072412266467398304, 0.002605423850679398}},
         REMEZ_NO_CONVERGENCE},
        {{"stop band alone 999", 999, 64, {0.4, 0.5}, {0.0}, {0.01}}, REMEZ_OK},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 4, 5, 8}) {
            std::vector<double> h;
            const RemezResult result = designOn(threads, c.request, h);
            EXPECT_EQ(result.code, c.code) << c.request.name << " on " << threads;
            if (threads > 1) {
                EXPECT_GT(result.threads, 1) << c.request.name;
            }
            const double written = c.code == REMEZ_OK ? 0.0 : UNTOUCHED;
            EXPECT_TRUE(std::all_of(h.begin(), h.end(), [&](double v) { return v == written; })) << c.request.name;
        }
    }
}

#if defined(__linux__)
// The calling thread restricted to its first `count` CPUs while it lives, as taskset does.
class Affinity {
public:
    explicit Affinity(int count)
    {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &mask);
                ++taken;
            }
        applied_ = sched_setaffinity(0, sizeof(mask), &mask) == 0;
    }
    ~Affinity() { sched_setaffinity(0, sizeof(saved_), &saved_); }
    bool applied() const { return applied_; }

private:
    cpu_set_t saved_;
    bool applied_ = false;
};

// Left to its default, a design takes the process's budget, the CPUs of its affinity mask: two
// threads do not pay (each would compute the one thread's share of the grid), three do.
TEST(WorkerThreads, TheDefaultIsTheBudgetOfTheAffinityMask)
{
    const Request& request = longDesigns.front();
    std::vector<double> one, many;
    ASSERT_EQ(designOn(1, request, one).code, REMEZ_OK);
    for (int cpus : {1, 2, 3}) {
        const Affinity restricted(cpus);
        if (!restricted.applied() || processThreadBudget() != cpus) GTEST_SKIP() << "fewer CPUs than " << cpus;
        const RemezResult result = designOn(0, request, many);
        ASSERT_EQ(result.code, REMEZ_OK);
        EXPECT_EQ(result.threads, cpus == 3 ? 3 : 1) << cpus << " CPUs";
        EXPECT_TRUE(sameBits(one, many));
    }
}
#endif

}  // namespace
