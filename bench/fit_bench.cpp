// Fit > Size and Fit > Word length on Tapsmith designs: the start-up low pass with its
// stopband at -60 dB, a low pass whose answer lies near 4001 taps (the exchange on every
// core), and the word length of a 1001-tap design.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/design_cycle.h"
#include "app/fit.h"
#include "document/meets.h"
#include "output/listing.h"
#include "programs/tapsmith/fir_driver.h"
#include "tests/support/fake_platform.h"

namespace {

struct Session {
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
    FakePlatform ui;
    TapsmithEngine engine;
    DesignCycle cycle{*doc, ui, engine, buildCoefficientListing};

    // The start-up low pass with the given passband edge, stopband edge and dB deviations.
    Session(double passEdge, double stopEdge, double passDb, double stopDb)
    {
        ui.cycle = &cycle;
        cycle.send(CmdStartupReset);
        BandSpec* b = doc->spec.bands.data();
        b[0].highEdge = passEdge;
        b[1].lowEdge = stopEdge;
        b[0].deviation = passDb;
        b[1].deviation = stopDb;
    }
    void reset(int size)
    {
        ui.typeSizeBox(std::to_string(size));
        doc->precision = Precision::Ieee64;
    }
};

// Fit > Size on the start-up low pass with these edges and passband deviation, its stopband
// at -60 dB, from a size box of 3.
void fitSizeOf(benchmark::State& state, double passEdge, double stopEdge, double passDb = 0.1)
{
    Session s(passEdge, stopEdge, passDb, -60.0);
    for (auto _ : state) {
        s.reset(3);
        fitSize(s.cycle);
    }
    state.counters["ncoeff"] = s.doc->requestedSize;
    state.counters["designs"] = static_cast<double>(s.ui.cancelChecks) / state.iterations();
    state.counters["meets"] = checkMeets(*s.doc).meets;
}

void BM_FitSizeStartUpLowPass60dB(benchmark::State& state) { fitSizeOf(state, 0.225, 0.275, 20.0 * std::log10(1.05)); }
BENCHMARK(BM_FitSizeStartUpLowPass60dB)->Unit(benchmark::kMillisecond);

void BM_FitSizeNear4001Taps(benchmark::State& state) { fitSizeOf(state, 0.2, 0.200629); }
BENCHMARK(BM_FitSizeNear4001Taps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FitWordLength1001Taps(benchmark::State& state)
{
    Session s(0.2, 0.2028, 0.1, -60.0);
    for (auto _ : state) {
        s.reset(1001);
        fitWordLength(s.cycle);
    }
    state.counters["bits"] = s.doc->designed.fixedBits;
    state.counters["meets"] = checkMeets(*s.doc).meets;
}
BENCHMARK(BM_FitWordLength1001Taps)->Unit(benchmark::kMillisecond);

}  // namespace
