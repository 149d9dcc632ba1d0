#include "document/design_document.h"

#include <cmath>
#include <new>

#include "document/number_text.h"

namespace {

// Leaves screenRect as it was, so applyPresetLayout has to place the rectangles after the last
// call. The amplitudes come from the spec and must already be in the current units.
void setBand(BandSpec& band, BandKind kind, double low, double high, const DesignDocument& doc)
{
    band.kind = kind;
    band.lowEdge = low;
    band.highEdge = high;
    const bool pass = kind == BandKind::Pass;
    band.amplitude = pass ? doc.spec.passAmplitude : doc.spec.stopAmplitude;
    band.deviation = pass ? presetPassDeviation(doc) : presetStopDeviation(doc);
    band.worstDeviation = 0.0;
}

}  // namespace

void applyTargetPreset(OutputSymbols& symbols, const ProgramTraits& traits, OutputFormat target)
{
    // The enum values are command identifiers, so subtracting the first one gives the table index.
    // This relies on the target identifiers being consecutive and in the table's order; the index
    // is not range-checked.
    const OutputPreset& preset =
        traits.outputPresets[static_cast<size_t>(static_cast<int>(target) - static_cast<int>(OutputFormat::CCompiler))];
    symbols.outputFormat = target;
    symbols.preString = preset.preString;
    symbols.preString2 = preset.preString2;
    symbols.postString = preset.postString;
    symbols.beginComment = preset.beginComment;
    symbols.endComment = preset.endComment;
    symbols.delimiter = preset.delimiter;
}

double DesignedFilter::listedValue(double value, double step) const
{
    // ldexp scales the integer exactly and leaves the gain out: with 8 bits, k = 64 gives 64 *
    // 2^-7 = 0.5, whatever the gain.
    return fixedBits > 0 ? std::ldexp(step, 1 - fixedBits) : value;
}

std::string DesignedFilter::listedText(double number) const
{
    return formatText(listed.numberFormat == NumberFormat::Single ? "%.8E" : "%.15E", {number});
}

std::vector<ListedSectionNumber> listedSectionRow(OutputFormat target, const DesignedSection& section)
{
    if (target != OutputFormat::CCompiler) return {{0}, {1}, {2}, {3}, {4}, {5}};
    const int e = section.shift;
    return {{0, false, e}, {1, false, e}, {2, false, e}, {4, true, e}, {5, true, e}};
}

std::unique_ptr<DesignDocument> createDocument(Program program, const CharMetrics& metrics)
{
    std::unique_ptr<DesignDocument> doc(new (std::nothrow) DesignDocument);
    if (!doc) return nullptr;
    doc->program = program;
    const ProgramTraits& traits = doc->traits();
    doc->showPhase = traits.showPhaseAtStart;
    doc->scaling = traits.startScaling;
    applyTargetPreset(doc->symbols, doc->traits(), OutputFormat::CCompiler);
    doc->view.metrics = metrics;

    // Every large array is allocated here, once, for the life of the document.
    try {
        ResponseStorage& r = doc->response;
        const auto n = static_cast<std::size_t>(RESPONSE_TABLE_SIZE);
        for (auto* v : {&r.inputNum, &r.spectrumNumRe, &r.spectrumNumIm, &r.responseMagnitude, &r.responsePhase,
                        &r.responseFrequency})
            v->assign(n, 0.0);
        if (traits.twoCoefficientArrays)
            for (auto* v : {&r.inputDen, &r.spectrumDenRe, &r.spectrumDenIm}) v->assign(n, 0.0);
        if (traits.fineMeasurementGrid) allocateFirExtremaScratch(r.extrema);
        DesignedFilter& d = doc->designed;
        const auto capacity = static_cast<std::size_t>(traits.coefficientCapacity);
        d.numerator.assign(capacity, 0.0);
        d.numeratorSteps.assign(capacity, 0.0);
        if (traits.twoCoefficientArrays) {
            d.denominator.assign(capacity, 0.0);
            d.denominatorSteps.assign(capacity, 0.0);
        }
        d.warnings.reserve(8);
        doc->listingBuffer.reserve(LISTING_BUFFER_SIZE);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    resetUnitDependentValues(*doc, true);
    doc->spec.filterClass = FilterClass::LowPass;
    doc->spec.bandCount = 2;
    doc->spec.lockStep = true;
    applyPresetLayout(*doc);
    return doc;
}

void resetUnitDependentValues(DesignDocument& doc, bool initial)
{
    FilterSpec& spec = doc.spec;
    PlotView& view = doc.view;
    if (initial) {
        const CharMetrics& m = view.metrics;
        // Margins scale with the font: 8 by 16 pixel characters give 112 above, 64 below, 80 left
        // and 48 right.
        view.marginTop = 7 * m.height;
        view.marginBottom = 4 * m.height;
        view.marginLeft = 10 * m.width;
        view.marginRight = 6 * m.width;
        spec.frequencyUnits = FrequencyUnits::Normalized;
        spec.magnitudeUnits = MagnitudeUnits::Decibel;
    }
    const bool hz = spec.frequencyUnits == FrequencyUnits::Hz;
    const bool decibel = spec.magnitudeUnits == MagnitudeUnits::Decibel;
    spec.frequencyMin = 0.0;
    // Half the sampling rate: 0.5 when normalized, 5000 at 10000 Hz.
    spec.frequencyMax = 0.5 * samplingRateInUnits(spec);
    spec.passAmplitude = decibel ? 0.0 : 1.0;
    spec.stopAmplitude = 0.0;
    view.defaultYMin = decibel ? -50.0 : 0.0;
    view.defaultYMax = decibel ? 10.0 : 1.2;
    view.xDivisions = 5;
    view.yDivisions = 7;
    // A later call changes only the defaults and limits; the visible range keeps its old numbers,
    // even if the units have changed.
    if (initial) {
        view.xMin = spec.frequencyMin;
        view.xMax = spec.frequencyMax;
        view.yMin = view.defaultYMin;
        view.yMax = view.defaultYMax;
    }
    view.xCaption = hz ? "Frequency (Hz)" : "Frequency (normalized)";
    view.yCaption = decibel ? "d\nB" : "M\na\ng\nn\ni\nt\nu\nd\ne";
}

double decibelDeviation(const ProgramTraits& traits, BandKind kind, double a, double d)
{
    // Intermediate bands take the passband formula. A stop deviation of 0.05 gives -26.02 dB;
    // around amplitude 1 it gives 0.446 dB one-sided and 0.424 dB two-sided. The result is finite
    // only while the logarithm's argument is above zero.
    if (kind == BandKind::Stop) return 20.0 * std::log10(d);
    return traits.onesidedPassband ? -20.0 * std::log10(a - d) : 20.0 * std::log10(a + d);
}

double deviationInDecibel(const DesignDocument& doc, const BandSpec& band)
{
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Decibel) return band.deviation;
    return decibelDeviation(doc.traits(), band.kind, band.amplitude, band.deviation);
}

double presetPassDeviation(const DesignDocument& doc)
{
    // The dB forms are this 0.05 converted for a pass amplitude of 1, so both units describe the
    // same preset band.
    if (doc.spec.magnitudeUnits == MagnitudeUnits::Linear) return 0.05;
    return doc.traits().onesidedPassband ? -20.0 * std::log10(0.95) : 20.0 * std::log10(1.05);
}

double presetStopDeviation(const DesignDocument& doc)
{
    return doc.spec.magnitudeUnits == MagnitudeUnits::Linear ? 0.05 : 20.0 * std::log10(0.05);
}

double mirroredLevel(double a, double level)
{
    // With a = 0 and level = 0.424 dB, the linear value is 2 - 1.05 = 0.95, giving -0.446 dB.
    return 20.0 * std::log10(2.0 * std::pow(10.0, a / 20.0) - std::pow(10.0, level / 20.0));
}

void applyPresetLayout(DesignDocument& doc)
{
    FilterSpec& spec = doc.spec;
    const PresetLayout& p = doc.traits().presets;
    const double f0 = spec.frequencyMin;
    const double w = spec.frequencyMax - spec.frequencyMin;
    auto& b = spec.bands;
    constexpr BandKind PASS = BandKind::Pass;
    constexpr BandKind STOP = BandKind::Stop;

    if (spec.filterClass == FilterClass::LowPass || spec.filterClass == FilterClass::HighPass) {
        const double high1 = f0 + p.twoBandHigh * w;
        const double low2 = p.cumulative ? high1 + p.twoBandGap * w : f0 + p.twoBandLow * w;
        const bool low = spec.filterClass == FilterClass::LowPass;
        setBand(b[0], low ? PASS : STOP, f0, high1, doc);
        setBand(b[1], low ? STOP : PASS, low2, spec.frequencyMax, doc);
    } else if (spec.filterClass == FilterClass::BandPass || spec.filterClass == FilterClass::BandStop) {
        double e[4];
        if (p.cumulative) {
            e[0] = f0 + p.threeBand[0] * w;
            e[1] = e[0] + p.threeBandGap * w;
            e[2] = e[1] + p.middleWidth * w;
            e[3] = e[2] + p.threeBandGap * w;
        } else {
            for (int i = 0; i < 4; ++i) e[i] = f0 + p.threeBand[i] * w;
        }
        const BandKind outer = spec.filterClass == FilterClass::BandPass ? STOP : PASS;
        const BandKind middle = outer == STOP ? PASS : STOP;
        setBand(b[0], outer, f0, e[0], doc);
        setBand(b[1], middle, e[1], e[2], doc);
        setBand(b[2], outer, e[3], spec.frequencyMax, doc);
    } else {
        // n bands of equal width w / (1.1 n - 0.1) with gaps of a tenth of that, kinds
        // alternating from the chosen first kind; the last band ends on the upper limit.
        const int n = spec.bandCount;
        const double width = w / (1.1 * n - 0.1);
        BandKind kind = spec.firstBand == FirstBand::Stop ? STOP : PASS;
        double low = f0;
        for (int i = 0; i < n; ++i) {
            const double high = i == n - 1 ? spec.frequencyMax : low + width;
            setBand(b[i], kind, low, high, doc);
            low = high + 0.1 * width;
            kind = kind == PASS ? STOP : PASS;
        }
    }
}
