// Time of remezDesignLarge on low pass designs, on one thread and on every core.
//
// Arguments of each benchmark: taps, grid density, threads (1, 3, or 0 for the process's budget).
// Counters: exchange iterations, grid points G, extremal points n, threads used, the working
// storage of one design, and the time of one iteration as a fraction of G * n * 0.36 ns (about
// the time one core needs for the G * n divisions of an iteration, at four per vector).
//
// RemezWideLowPass: pass 0 .. 0.2, stop 0.25 .. 0.5, equal deviations. Its ripple falls so fast
// with the length that the exchange (here and in scipy.signal.remez alike) stops converging
// above about 250 taps; 248 is the longest length of the benchmark.
// RemezNarrowLowPass: pass 0 .. 0.2, stop 0.2 + 5 / N .. 0.5, equal deviations.
// RemezLongest: 8190 taps, pass 0 .. 0.2, stop 0.2 + 4 / N .. 0.5.

#include <benchmark/benchmark.h>

#include <vector>

#include "fir/remez.h"

namespace {

void runDesign(benchmark::State& state, double stopEdge)
{
    const int taps = static_cast<int>(state.range(0));
    const int density = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    const double edges[] = {0.0, 0.2, stopEdge, 0.5};
    const double desired[] = {1.0, 0.0};
    const double deviations[] = {0.01, 0.01};
    std::vector<double> coefficients(taps);
    RemezResult info;
    for (auto _ : state) {
        info = remezDesignLarge(2, taps, edges, desired, deviations, coefficients.data(), density, threads);
        benchmark::DoNotOptimize(coefficients.data());
    }
    if (info.code != REMEZ_OK) {
        state.SkipWithError("the design did not converge");
        return;
    }
    state.counters["iterations"] = info.iterations;
    state.counters["G"] = info.gridPoints;
    state.counters["n"] = info.extremalPoints;
    state.counters["threads"] = info.threads;
    state.counters["workspace_bytes"] = static_cast<double>(info.workspaceBytes);
    // Seconds per design divided by iterations and by G * n * 0.36 ns.
    const double bound = static_cast<double>(info.gridPoints) * info.extremalPoints * 0.36e-9 * info.iterations;
    state.counters["time_over_bound"] =
        benchmark::Counter(bound, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RemezWideLowPass(benchmark::State& state) { runDesign(state, 0.25); }

void RemezNarrowLowPass(benchmark::State& state) { runDesign(state, 0.2 + 5.0 / static_cast<double>(state.range(0))); }

void wideArguments(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 0})
        for (int taps : {101, 248}) b->Args({taps, 16, threads});
}

// Three threads pay from about 1000 taps; two would not (they compute the whole grid, each the
// single thread's share), so the engine runs a count of two on one thread.
void narrowArguments(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 3, 0}) {
        for (int taps : {301, 1001, 2001, 4001, 8001}) b->Args({taps, 16, threads});
        b->Args({2001, 32, threads});
        b->Args({2001, 64, threads});
    }
}

BENCHMARK(RemezWideLowPass)
    ->Apply(wideArguments)
    ->ArgNames({"taps", "density", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RemezNarrowLowPass)
    ->Apply(narrowArguments)
    ->ArgNames({"taps", "density", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest length (stop band from 0.2 + 4 / N: at 5 / N the exchange fails at this length),
// also run alone by compare_scipy.py to measure the peak memory of a process that designs it.
void RemezLongest(benchmark::State& state) { runDesign(state, 0.2 + 4.0 / 8190.0); }
BENCHMARK(RemezLongest)
    ->Args({8190, 16, 1})
    ->Args({8190, 16, 0})
    ->Args({8190, 64, 0})
    ->ArgNames({"taps", "density", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
