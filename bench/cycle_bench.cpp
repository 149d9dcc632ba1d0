// The interactive paths of the design cycle: what one drag step costs (the size
// estimate and the band-field refresh, and with Live design the design pass it runs), a
// whole design pass of each program's start-up filter and of Tapsmith's longest filter,
// and Polesmith's largest design with its response.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "document/commands.h"
#include "document/response.h"
#include "iir/iir_design.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"

namespace {

// A window that is always there and never asks anything.
class SilentPlatform : public Platform {
public:
    std::string size;
    std::string fields[5] = {"1", "", "", "", ""};
    MessageAnswer messageBox(MessageOwner, std::string_view, std::string_view, MessageIcon, MessageButtons) override
    {
        return MessageAnswer::Ok;
    }
    void beep() override {}
    void setBusyCursor(bool) override {}
    std::string sizeBoxText() override { return size; }
    void setSizeBoxText(std::string_view text) override { size.assign(text); }
    bool bandDialogOpen() override { return true; }
    std::string bandFieldText(BandField f) override { return fields[static_cast<int>(f)]; }
    void setBandFieldText(BandField f, std::string_view text) override { fields[static_cast<int>(f)].assign(text); }
    void bandDialogLayoutChanged() override {}
    void invalidate(WindowArea) override {}
    void invalidateRect(PixelRect) override {}
    void repaintNow() override {}
    void showListing(std::string_view) override {}
    void clearCoefficientWindow() override {}
    std::string coefficientWindowText() override { return {}; }
    void setMainWindowTitle(std::string_view) override {}
    void setCoefficientWindowTitle(std::string_view) override {}
    bool saveFileDialog(std::string&, std::string&) override { return false; }
    bool openDesignFileDialog(std::string&) override { return false; }
    bool saveDesignFileDialog(std::string&) override { return false; }
};

template <class Engine>
struct Session {
    std::unique_ptr<DesignDocument> doc;
    SilentPlatform ui;
    Engine engine;
    std::unique_ptr<DesignCycle> cycle;
    explicit Session(Program program) : doc(createDocument(program))
    {
        cycle = std::make_unique<DesignCycle>(*doc, ui, engine, buildCoefficientListing);
        cycle->send(CmdStartupReset);
    }
};

void BM_TapsmithDragStep(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    for (auto _ : state) {
        s.cycle->dragStepped();
        benchmark::DoNotOptimize(s.doc->requestedSize);
    }
}
BENCHMARK(BM_TapsmithDragStep);

void BM_TapsmithDesignPassStartUp(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    for (auto _ : state) {
        s.cycle->compute();
        benchmark::DoNotOptimize(s.doc->designed.numerator[0]);
    }
}
BENCHMARK(BM_TapsmithDesignPassStartUp)->Unit(benchmark::kMicrosecond);

void BM_PolesmithDragStep(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    for (auto _ : state) {
        s.cycle->dragStepped();
        benchmark::DoNotOptimize(s.doc->requestedSize);
    }
}
BENCHMARK(BM_PolesmithDragStep);

void BM_PolesmithDesignPassStartUp(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    s.ui.size = "4";
    for (auto _ : state) {
        s.cycle->compute();
        benchmark::DoNotOptimize(s.doc->designed.numerator[0]);
    }
}
BENCHMARK(BM_PolesmithDesignPassStartUp)->Unit(benchmark::kMicrosecond);

// Polesmith's largest direct form: the start-up elliptic low pass at order 24, the whole
// design pass; its worst deviations alone (the proven extremes of |H| over each band); and
// the same filter as second-order sections.
void BM_PolesmithDesignPass24(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    s.doc->structure = static_cast<FilterStructure>(state.range(0));
    s.ui.size = "24";
    for (auto _ : state) {
        s.cycle->compute();
        benchmark::DoNotOptimize(s.doc->spec.bands[0].worstDeviation);
    }
    if (!s.doc->designValid || s.doc->designed.count != 25) state.SkipWithError("order 24 did not design");
}
BENCHMARK(BM_PolesmithDesignPass24)
    ->Arg(static_cast<int>(FilterStructure::DirectForm))
    ->Arg(static_cast<int>(FilterStructure::Sections))
    ->Unit(benchmark::kMicrosecond);

void BM_PolesmithWorstDeviation24(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    s.doc->structure = static_cast<FilterStructure>(state.range(0));
    s.ui.size = "24";
    s.cycle->compute();
    for (auto _ : state) {
        measureWorstDeviations(*s.doc);
        benchmark::DoNotOptimize(s.doc->spec.bands[0].worstDeviation);
    }
    if (!s.doc->designValid || s.doc->designed.count != 25) state.SkipWithError("order 24 did not design");
}
BENCHMARK(BM_PolesmithWorstDeviation24)
    ->Arg(static_cast<int>(FilterStructure::DirectForm))
    ->Arg(static_cast<int>(FilterStructure::Sections))
    ->Unit(benchmark::kMicrosecond);

// Tapsmith's longest design: an 8190-tap low pass (pass band to 0.2, stop band from
// 0.2003, the start-up deviations), the whole design pass with its response and its worst
// deviations; and the measurement of the worst deviations alone on that design.
void longLowPass(Session<TapsmithEngine>& s)
{
    s.doc->spec.bands[0].highEdge = 0.2;
    s.doc->spec.bands[1].lowEdge = 0.2003;
    s.ui.size = "8190";
}

void BM_TapsmithDesignPass8190(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    longLowPass(s);
    for (auto _ : state) {
        s.cycle->compute();
        benchmark::DoNotOptimize(s.doc->spec.bands[1].worstDeviation);
    }
    if (!s.doc->designValid || s.doc->designed.count != 8190)
        state.SkipWithError("the 8190-tap low pass did not design");
}
BENCHMARK(BM_TapsmithDesignPass8190)->Unit(benchmark::kMillisecond);

void BM_TapsmithWorstDeviation8190(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    longLowPass(s);
    s.cycle->compute();
    for (auto _ : state) {
        measureWorstDeviations(*s.doc);
        benchmark::DoNotOptimize(s.doc->spec.bands[1].worstDeviation);
    }
    if (!s.doc->designValid || s.doc->designed.count != 8190)
        state.SkipWithError("the 8190-tap low pass did not design");
}
BENCHMARK(BM_TapsmithWorstDeviation8190)->Unit(benchmark::kMillisecond);

// Order 24 band stop (prototype order 12) and its response on the 8192-point grid.
void BM_PolesmithBandStop24WithResponse(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    selectFilterClass(*s.cycle, FilterClass::BandStop, std::nullopt);
    s.doc->prototype = static_cast<AnalogPrototype>(state.range(0));
    s.doc->plotResolution = PlotResolution::High;
    const IirDesignInputs in = iirDesignInputs(*s.doc, 24);
    for (auto _ : state) {
        int16_t zOrder = 0;
        iirDesign(in.kind, in.shape, in.order, in.rippleDb, in.fs, in.passEdge, in.otherPassEdge, in.stopEdge, &zOrder,
                  s.doc->designed.denominator.data(), s.doc->designed.numerator.data());
        s.doc->designed.count = zOrder + 1;
        computeResponse(*s.doc);
        benchmark::DoNotOptimize(s.doc->response.responseMagnitude[100]);
    }
}
BENCHMARK(BM_PolesmithBandStop24WithResponse)
    ->Arg(static_cast<int>(AnalogPrototype::Elliptic))
    ->Arg(static_cast<int>(AnalogPrototype::Butterworth))
    ->Arg(static_cast<int>(AnalogPrototype::Chebyshev))
    ->Unit(benchmark::kMicrosecond);

// One drag step with Live design on: the design, its rounding, response and deviations, as
// every step within the 16 ms budget runs them (the pass clock stands still here, so that
// every step designs). Tapsmith at 1001 taps (a low pass with a transition of 0.0009, the
// start-up deviations), Polesmith at every order of the start-up elliptic low pass and band
// stop.
std::chrono::nanoseconds frozenClock() { return {}; }

template <class Engine>
void liveSteps(benchmark::State& state, Session<Engine>& s, int size)
{
    s.doc->autoEstimate = false;
    s.ui.size = std::to_string(size);
    s.cycle->setPassClock(frozenClock);
    s.cycle->setLiveDesign(true);
    for (auto _ : state) {
        s.cycle->dragStepped();
        benchmark::DoNotOptimize(s.doc->spec.bands[1].worstDeviation);
    }
    if (s.doc->resultsStale || s.doc->designed.count != (s.doc->designed.isIir() ? size + 1 : size))
        state.SkipWithError("the live step did not design");
}

void BM_TapsmithLiveStep1001(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    s.doc->spec.bands[0].highEdge = 0.2;
    s.doc->spec.bands[1].lowEdge = 0.2009;
    liveSteps(state, s, 1001);
}
BENCHMARK(BM_TapsmithLiveStep1001)->Unit(benchmark::kMillisecond);

void BM_PolesmithLiveStepLowPass(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    liveSteps(state, s, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PolesmithLiveStepLowPass)->DenseRange(1, 24)->Unit(benchmark::kMicrosecond);

void BM_PolesmithLiveStepBandStop(benchmark::State& state)
{
    Session<PolesmithEngine> s(Program::Polesmith);
    selectFilterClass(*s.cycle, FilterClass::BandStop, std::nullopt);
    liveSteps(state, s, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PolesmithLiveStepBandStop)->DenseRange(2, 24, 2)->Unit(benchmark::kMicrosecond);

// The design pass of the Band Pass preset at its estimate of 17 taps, where the exchange
// fails and the message names the nearest lengths that design (16 and 18).
void BM_TapsmithFailureWithHint(benchmark::State& state)
{
    Session<TapsmithEngine> s(Program::Tapsmith);
    selectFilterClass(*s.cycle, FilterClass::BandPass, std::nullopt);
    for (auto _ : state) {
        s.cycle->compute();
        benchmark::DoNotOptimize(s.doc->designValid);
    }
    if (s.doc->designValid) state.SkipWithError("the band pass preset designed");
}
BENCHMARK(BM_TapsmithFailureWithHint)->Unit(benchmark::kMicrosecond);

}  // namespace
