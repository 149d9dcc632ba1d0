// The IIR engine alone on its largest design: an order-24 band stop (prototype order 12)
// on the band-stop preset, pass edges 0.125 and 0.375, stop edge 0.175, 0.4455 dB ripple,
// for each prototype (1 Butterworth, 2 Chebyshev, 3 elliptic); and the same design as 12
// second-order sections, whose pairing and L-infinity scaling measure the peak gain of
// each partial cascade.

#include <benchmark/benchmark.h>

#include "iir/iir_design.h"
#include "iir/iir_sections.h"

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

void BM_IirBandStopOrder24Sections(benchmark::State& state)
{
    const auto kind = static_cast<IirPrototype>(state.range(0));
    IirSection sections[IIR_MAX_SECTIONS];
    int count = 0;
    for (auto _ : state) {
        const int result =
            iirDesignSections(kind, IirShape::BandStop, 12, 0.4455, 1.0, 0.375, 0.125, 0.175, &count, sections);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(sections[11].b[0]);
        benchmark::ClobberMemory();
    }
    if (count != 12) state.SkipWithError("design failed");
}

BENCHMARK(BM_IirBandStopOrder24Sections)
    ->ArgName("kind")
    ->Arg(static_cast<int>(IirPrototype::Butterworth))
    ->Arg(static_cast<int>(IirPrototype::Chebyshev))
    ->Arg(static_cast<int>(IirPrototype::Elliptic))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
