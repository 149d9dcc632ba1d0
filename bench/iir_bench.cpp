// The IIR engine alone on its largest design: an order-24 band stop (prototype order 12)
// on the band-stop preset, pass edges 0.125 and 0.375, stop edge 0.175, 0.4455 dB ripple,
// for each prototype (1 Butterworth, 2 Chebyshev, 3 elliptic).

#include <benchmark/benchmark.h>

#include "iir/iir_design.h"

namespace {

void BM_IirBandStopOrder24(benchmark::State& state)
{
    const auto kind = static_cast<IirPrototype>(state.range(0));
    double den[25];
    double num[25];
    int16_t zOrder = 0;
    for (auto _ : state) {
        const int result = iirDesign(kind, IirShape::BandStop, 12, 0.4455, 1.0, 0.375, 0.125, 0.175, &zOrder, den, num);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(num[12]);
        benchmark::ClobberMemory();
    }
    if (zOrder != 24) state.SkipWithError("design failed");
}

BENCHMARK(BM_IirBandStopOrder24)
    ->ArgName("kind")
    ->Arg(static_cast<int>(IirPrototype::Butterworth))
    ->Arg(static_cast<int>(IirPrototype::Chebyshev))
    ->Arg(static_cast<int>(IirPrototype::Elliptic));

}  // namespace
