#include "app/band_editing.h"

#include <algorithm>
#include <cmath>

#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "document/band_rules.h"
#include "document/number_text.h"
#include "document/text_parse.h"

namespace {

// Levels below 1e-9 (-180 dB) count as 1e-9 when converted to dB, so that no conversion
// gives an infinite value.
constexpr double LEVEL_FLOOR = 1.0E-9;

// A field shows the shortest text that reads back to the stored value in single precision,
// so that two stored values that differ as singles never show the same text.
std::string fieldText(double value) { return shortestSingleText(value); }

void writeField(Platform& ui, BandField field, double value) { ui.setBandFieldText(field, fieldText(value)); }

void writeBandFields(DesignCycle& cycle, const BandSpec& band)
{
    Platform& ui = cycle.platform();
    if (isOtherClass(cycle.document())) writeField(ui, BandField::Amplitude, band.amplitude);
    writeField(ui, BandField::Deviation, band.deviation);
    writeField(ui, BandField::Low, band.lowEdge);
    writeField(ui, BandField::High, band.highEdge);
}

}  // namespace

void equalizeTransitions(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    FilterSpec& spec = doc.spec;
    const int n = spec.bandCount;
    if (n < doc.traits().uniformFewestBands) return;

    auto& b = spec.bands;
    double m = spec.samplingRate;  // larger than any transition width in either unit
    for (int i = 0; i + 1 < n; ++i) m = std::min(m, b[i + 1].lowEdge - b[i].highEdge);
    for (int i = 0; i + 1 < n; ++i) {
        const double d = (b[i + 1].lowEdge - b[i].highEdge - m) * 0.5;
        b[i + 1].lowEdge -= d;
        b[i].highEdge += d;
    }
    for (int i = 0; i < n; ++i) placeBandHorizontally(doc, i);

    if (doc.autoEstimate) cycle.estimate();
    if (cycle.platform().bandDialogOpen()) refreshBandFields(cycle);
    doc.resultsStale = true;  // designValid stays: the old coefficients may still be re-evaluated
    cycle.invalidateResults();
    cycle.designIfAutoCompute();
}

void applyBandFields(DesignCycle& cycle)
{
    DesignDocument& doc = cycle.document();
    Platform& ui = cycle.platform();
    FilterSpec& spec = doc.spec;

    const std::optional<long> number = parseInteger(ui.bandFieldText(BandField::Number));
    if (!number || *number < 1 || *number > spec.bandCount) {
        cycle.errorBox("Invalid Band Number");
        return;
    }
    const int b = static_cast<int>(*number) - 1;
    const BandSpec& band = spec.bands[b];
    const bool other = isOtherClass(doc);

    // A blank field, and a field that still shows what the box writes for the band's value
    // (the user did not change it), keep the band's value exactly; any other text must be a
    // number of single precision as a whole ("0.3x", "1,5" and "1e39" are none), or its
    // check refuses it.
    auto typed = [&ui](BandField f, double current) -> std::optional<double> {
        const std::string text = ui.bandFieldText(f);
        if (blankField(text) || text == fieldText(current)) return current;
        return parseSingle(text);
    };
    const std::optional<double> a = other ? typed(BandField::Amplitude, band.amplitude) : band.amplitude;
    const std::optional<double> d = typed(BandField::Deviation, band.deviation);
    const std::optional<double> lo = typed(BandField::Low, band.lowEdge);
    std::optional<double> hi = typed(BandField::High, band.highEdge);

    BandKind kind = band.kind;
    if (other) {
        if (!a || !amplitudeInRange(spec.magnitudeUnits, *a)) {
            cycle.errorBox("Invalid Amplitude");
            return;
        }
        if (d) kind = otherBandKind(spec.magnitudeUnits, *a, *d);
    }
    if (!d || !deviationInRange(doc.traits(), spec.magnitudeUnits, kind, *a, *d)) {
        cycle.errorBox("Invalid Deviation");
        return;
    }

    // The typed upper limit went through single precision; where the limit itself has
    // no exact single-precision value it must still be reachable.
    const bool last = b == spec.bandCount - 1;
    if (last && hi && static_cast<float>(*hi) == static_cast<float>(spec.frequencyMax)) hi = spec.frequencyMax;
    if (!lo || !hi || !edgesInRange(spec, b, *lo, *hi)) {
        cycle.errorBox("Invalid Frequencies");
        return;
    }

    // Bands that can be of any amplitude and kind (a program with the Other class) take
    // those with the deviation.
    const bool ownAmplitude = doc.traits().hasOtherClass;
    for (int j = 0; j < spec.bandCount; ++j) {
        if (!movesWith(spec, j, b)) continue;
        spec.bands[j].deviation = *d;
        if (ownAmplitude) {
            spec.bands[j].amplitude = *a;
            spec.bands[j].kind = kind;
        }
    }
    spec.bands[b].lowEdge = *lo;
    spec.bands[b].highEdge = *hi;
    if (spec.lockStep) {
        placeAllBands(doc);
    } else {
        placeBandHorizontally(doc, b);
        placeBandVertically(doc, b);
    }

    ui.setBandFieldText(BandField::Number, formatText("%i", {b + 1}));
    writeBandFields(cycle, spec.bands[b]);

    doc.designValid = false;
    doc.resultsStale = true;
    cycle.invalidateResults();
    ui.repaintNow();

    if (doc.autoEstimate) cycle.estimate();
    cycle.designIfAutoComputeAndSized();
}

void refreshBandFields(DesignCycle& cycle)
{
    Platform& ui = cycle.platform();
    if (!ui.bandDialogOpen()) return;
    const DesignDocument& doc = cycle.document();
    const std::optional<long> number = parseInteger(ui.bandFieldText(BandField::Number));
    if (number && *number >= 1 && *number <= doc.spec.bandCount) {
        writeBandFields(cycle, doc.spec.bands[*number - 1]);
        return;
    }
    if (isOtherClass(doc)) ui.setBandFieldText(BandField::Amplitude, " ");
    for (BandField f : {BandField::Deviation, BandField::Low, BandField::High}) ui.setBandFieldText(f, " ");
}

void selectFilterClass(DesignCycle& cycle, FilterClass filterClass, std::optional<OtherClassChoice> other, bool startup)
{
    DesignDocument& doc = cycle.document();
    FilterSpec& spec = doc.spec;
    if (filterClass == FilterClass::Other) {
        if (!doc.traits().hasOtherClass || !other || other->bandCount < 1 || other->bandCount > MAX_BANDS) return;
        spec.bandCount = other->bandCount;
        spec.firstBand = other->firstBand;
    } else {
        spec.bandCount = standardBandCount(filterClass);
    }
    spec.filterClass = filterClass;

    applyPresetLayout(doc);
    if (!startup) placeAllBands(doc);
    doc.responsePoints = 0;  // the old response no longer belongs to these bands
    spec.lockStep = doc.traits().lockStepAlways || filterClass != FilterClass::Other;

    if (doc.autoEstimate) cycle.estimate();
    cycle.platform().invalidate(WindowArea::Whole);
    if (!startup && cycle.platform().bandDialogOpen()) {
        refreshBandFields(cycle);
        // The box's fields and its band-number range follow the class and band count.
        cycle.platform().bandDialogLayoutChanged();
    }
}

void changeFrequencyUnits(DesignCycle& cycle, FrequencyUnits units)
{
    DesignDocument& doc = cycle.document();
    FilterSpec& spec = doc.spec;
    const bool wasHz = spec.frequencyUnits == FrequencyUnits::Hz;
    double f = 1.0;
    if (units == FrequencyUnits::Normalized) {
        if (!wasHz) return;
        f = 1.0 / spec.samplingRate;
    } else {
        f = wasHz ? spec.samplingRate / spec.previousSamplingRate : spec.samplingRate;
    }
    spec.frequencyUnits = units;
    resetUnitDependentValues(doc, false);

    PlotView& view = doc.view;
    view.xMin *= f;
    view.xMax *= f;
    for (int i = 0; i < spec.bandCount; ++i) {
        spec.bands[i].lowEdge *= f;
        spec.bands[i].highEdge *= f;
    }
    // The scaled outer edges can miss the new limits by a rounding; they must lie on them.
    spec.bands[0].lowEdge = spec.frequencyMin;
    spec.bands[spec.bandCount - 1].highEdge = spec.frequencyMax;
    view.xMin = std::clamp(view.xMin, spec.frequencyMin, spec.frequencyMax);
    view.xMax = std::clamp(view.xMax, spec.frequencyMin, spec.frequencyMax);

    if (doc.responsePoints > 0) {
        const double step = samplingRateInUnits(spec) / (2.0 * doc.responsePoints);
        for (int k = 0; k < doc.responsePoints; ++k) doc.response.responseFrequency[k] = k * step;
    }
    if (cycle.platform().bandDialogOpen()) refreshBandFields(cycle);
    cycle.platform().invalidate(WindowArea::Whole);
}

bool chooseFrequencyAxis(DesignCycle& cycle, FrequencyUnits units, std::optional<double> typedRate)
{
    DesignDocument& doc = cycle.document();
    FilterSpec& spec = doc.spec;
    const double rate = spec.samplingRate;
    if (units == FrequencyUnits::Hz) {
        spec.previousSamplingRate = spec.samplingRate;
        if (typedRate) spec.samplingRate = std::max(*typedRate, MIN_SAMPLING_RATE);
    }
    changeFrequencyUnits(cycle, units);
    // Another rate rescales every edge in Hz and changes what the listing's header says: the
    // results no longer belong to the bands.
    if (spec.samplingRate == rate) return false;
    doc.designValid = false;
    doc.resultsStale = true;
    cycle.invalidateResults();
    return true;
}

void confirmFrequencyAxis(DesignCycle& cycle, FrequencyUnits units, std::optional<double> typedRate)
{
    if (!chooseFrequencyAxis(cycle, units, typedRate)) return;
    // As after Apply: the automatic estimate and design follow the new edges.
    if (cycle.document().autoEstimate) cycle.estimate();
    cycle.designIfAutoComputeAndSized();
}

void changeMagnitudeUnits(DesignCycle& cycle, MagnitudeUnits units)
{
    DesignDocument& doc = cycle.document();
    FilterSpec& spec = doc.spec;
    if (spec.magnitudeUnits == units) return;
    spec.magnitudeUnits = units;
    resetUnitDependentValues(doc, false);
    doc.view.yMin = doc.view.defaultYMin;
    doc.view.yMax = doc.view.defaultYMax;

    const bool toDecibel = units == MagnitudeUnits::Decibel;
    const bool onesided = doc.traits().onesidedPassband;
    for (int i = 0; i < spec.bandCount; ++i) {
        BandSpec& b = spec.bands[i];
        double& a = b.amplitude;
        double& d = b.deviation;
        if (toDecibel) {
            // A Polesmith passband's lower limit a - d may be 0 (a deviation of 1, which Apply
            // accepts): its attenuation counts as that of the floor, 180 dB, not as infinite.
            if (onesided && b.kind != BandKind::Stop) d = std::min(d, a - LEVEL_FLOOR);
            d = decibelDeviation(doc.traits(), b.kind, a, d);
            a = b.kind == BandKind::Stop ? spec.stopAmplitude : onesided ? spec.passAmplitude : 20.0 * std::log10(a);
        } else if (b.kind == BandKind::Stop) {
            d = std::pow(10.0, d / 20.0);
            a = spec.stopAmplitude;
        } else if (onesided) {
            a = spec.passAmplitude;
            d = a - std::pow(10.0, -d / 20.0);
        } else {
            a = std::pow(10.0, a / 20.0);
            d = std::pow(10.0, d / 20.0) - a;
        }
        placeBandVertically(doc, i);
    }

    double* m = doc.response.responseMagnitude.data();
    for (int k = 0; k < doc.responsePoints; ++k)
        m[k] = toDecibel ? 20.0 * std::log10(std::max(m[k], LEVEL_FLOOR)) : std::pow(10.0, m[k] / 20.0);

    if (cycle.platform().bandDialogOpen()) refreshBandFields(cycle);
    cycle.platform().invalidate(WindowArea::Whole);
    cycle.worstDeviation();
    cycle.platform().invalidate(WindowArea::Whole);
}
