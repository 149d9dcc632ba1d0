// Fit > Size and Fit > Word length: low passes whose answers lie near 40, 1000 and 4000 taps in
// IEEE 64 and 32 bits and 16-bit fixed point, Polesmith's elliptic low pass in 16 bits, and the
// word length of a 1001-tap design.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/design_cycle.h"
#include "app/fit.h"
#include "document/meets.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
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

// Fit > Size on the start-up low pass with these edges and deviations, in the given precision,
// from a size box of 3, on the process's thread budget. Counters: the answer, the designs it
// took (the title area's count), and whether it meets.
void fitSizeOf(benchmark::State& state, double passEdge, double stopEdge, double passDb, double stopDb,
               Precision precision)
{
    Session s(passEdge, stopEdge, passDb, stopDb);
    for (auto _ : state) {
        s.reset(3);
        s.doc->precision = precision;
        s.ui.cancelChecks = 0;
        fitSize(s.cycle);
    }
    state.counters["ncoeff"] = s.doc->requestedSize;
    state.counters["designs"] = s.ui.cancelChecks;
    state.counters["meets"] = checkMeets(*s.doc).meets;
}

const double START_PASS_DB = 20.0 * std::log10(1.05);

// IEEE 64 (argument 64) and IEEE 32 (32): answers of about 43, 1008 and 3998 taps.
Precision ieee(const benchmark::State& state) { return state.range(0) == 64 ? Precision::Ieee64 : Precision::Ieee32; }
void BM_FitSizeNear40Taps(benchmark::State& state)
{
    fitSizeOf(state, 0.225, 0.275, START_PASS_DB, -60.0, ieee(state));
}
void BM_FitSizeNear1000Taps(benchmark::State& state) { fitSizeOf(state, 0.2, 0.2025, 0.1, -60.0, ieee(state)); }
void BM_FitSizeNear4000Taps(benchmark::State& state) { fitSizeOf(state, 0.2, 0.200629, 0.1, -60.0, ieee(state)); }
BENCHMARK(BM_FitSizeNear40Taps)->Arg(64)->Arg(32)->ArgName("bits")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitSizeNear1000Taps)
    ->Arg(64)
    ->Arg(32)
    ->ArgName("bits")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_FitSizeNear4000Taps)
    ->Arg(64)
    ->Arg(32)
    ->ArgName("bits")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// 16-bit fixed point, where rounding makes the verdicts jump from one length to the next and
// every length from the proof's frontier up is designed: answers of 1038 and 4110 taps.
void BM_FitSize16BitsNear1000Taps(benchmark::State& state)
{
    fitSizeOf(state, 0.2, 0.203, 0.1, -60.0, Precision::Fixed16);
}
void BM_FitSize16BitsNear4000Taps(benchmark::State& state)
{
    fitSizeOf(state, 0.2, 0.2005, 0.1, -40.0, Precision::Fixed16);
}
BENCHMARK(BM_FitSize16BitsNear1000Taps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FitSize16BitsNear4000Taps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Polesmith: every order of the elliptic low pass 0 .. 0.2 at 0.5 dB, stop from 0.25 at -60 dB,
// direct form in 16 bits, up to the answer 7 and the 4 above it.
void BM_FitSizePolesmithEllipticLowPass16Bits(benchmark::State& state)
{
    std::unique_ptr<DesignDocument> doc = createDocument(Program::Polesmith);
    FakePlatform ui;
    PolesmithEngine engine;
    DesignCycle cycle{*doc, ui, engine, buildCoefficientListing};
    ui.cycle = &cycle;
    cycle.send(CmdStartupReset);
    doc->spec.bands[0].highEdge = 0.2;
    doc->spec.bands[0].deviation = 0.5;
    doc->spec.bands[1].lowEdge = 0.25;
    doc->spec.bands[1].deviation = -60.0;
    doc->precision = Precision::Fixed16;
    for (auto _ : state) {
        ui.typeSizeBox("1");
        fitSize(cycle);
    }
    state.counters["order"] = doc->requestedSize;
    state.counters["meets"] = checkMeets(*doc).meets;
}
BENCHMARK(BM_FitSizePolesmithEllipticLowPass16Bits)->Unit(benchmark::kMillisecond)->UseRealTime();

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
