#include "app/design_settings.h"

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "app/settings.h"
#include "document/number_text.h"

std::optional<FitSizeResult> applyDesignSettings(DesignCycle& cycle, const DesignSettings& s, int fitMax)
{
    DesignDocument& doc = cycle.document();
    const ProgramTraits& traits = doc.traits();
    // The units first: the class's preset and the bands are laid out in them. The rate is
    // typed as the X axis dialog takes it, in Hz, and kept when the units are normalized.
    chooseFrequencyAxis(cycle, FrequencyUnits::Hz, s.samplingRate);
    if (s.frequencyUnits == FrequencyUnits::Normalized) chooseFrequencyAxis(cycle, FrequencyUnits::Normalized, {});
    changeMagnitudeUnits(cycle, s.magnitudeUnits);
    if (traits.choosesPrototype) cycle.choosePrototype(s.prototype);
    chooseStructure(cycle, s.structure);

    const int count = static_cast<int>(s.bands.size());
    std::optional<OtherClassChoice> other;
    if (s.filterClass == FilterClass::Other) other = OtherClassChoice{count, s.firstBand};
    selectFilterClass(cycle, s.filterClass, other);
    FilterSpec& spec = doc.spec;
    spec.firstBand = s.firstBand;
    for (int i = 0; i < MAX_BANDS; ++i) {
        BandSpec band;
        if (i < count) takeFileBand(band, s.bands[static_cast<std::size_t>(i)]);
        spec.bands[i] = band;
    }
    placeAllBands(doc);

    chooseOtherFixedPrecision(cycle, s.otherFixedBits);
    if (s.precision != Precision::FixedOther) choosePrecision(cycle, s.precision);
    if (traits.scalingChangeable) chooseScaling(cycle, s.scaling);
    if (traits.choosesGridDensity) chooseNgrid(cycle, s.ngrid);
    if (s.plotResolution != doc.plotResolution) cycle.changePlotResolution(s.plotResolution);
    chooseOutputSymbols(cycle, s.symbols);

    doc.designValid = false;
    doc.resultsStale = true;
    if (cycle.platform().bandDialogOpen()) {
        refreshBandFields(cycle);
        cycle.platform().bandDialogLayoutChanged();
    }
    cycle.platform().invalidate(WindowArea::Whole);
    doc.fitSizeText.clear();
    if (s.fitSize) {
        cycle.estimate();
        FitSizeOptions options;
        options.largestSize = fitMax;
        const FitSizeResult result = fitSize(cycle, options);
        doc.fitSizeText = cycle.platform().sizeBoxText();
        return result;
    }
    if (s.size) {
        doc.requestedSize = *s.size;
        cycle.platform().setSizeBoxText(formatText("%i", {*s.size}));
    } else {
        cycle.estimate();
    }
    cycle.compute();
    return std::nullopt;
}

std::string designSizeProblem(const DesignEngine& engine, const DesignFileRead& read, const std::string& name)
{
    if (!read.settings || !read.settings->size) return {};
    const DesignSettings& s = *read.settings;
    const std::unique_ptr<DesignDocument> scratch = createDocument(s.program);
    if (!scratch) return formatText("%s: Insufficient memory", {name});
    // The file's settings on the scratch document, as the band-specs rules see them.
    DesignDocument& doc = *scratch;
    FilterSpec& spec = doc.spec;
    spec.frequencyUnits = s.frequencyUnits;
    spec.samplingRate = s.samplingRate;
    spec.magnitudeUnits = s.magnitudeUnits;
    resetUnitDependentValues(doc, false);
    spec.filterClass = s.filterClass;
    spec.bandCount = static_cast<int>(s.bands.size());
    spec.firstBand = s.firstBand;
    spec.lockStep = doc.traits().lockStepAlways || s.filterClass != FilterClass::Other;
    applyPresetLayout(doc);
    for (int i = 0; i < spec.bandCount; ++i) takeFileBand(spec.bands[i], s.bands[static_cast<std::size_t>(i)]);
    doc.prototype = s.prototype;
    doc.structure = s.structure;
    doc.precision = s.precision;
    doc.otherFixedBits = s.otherFixedBits;
    doc.scaling = s.scaling;
    doc.ngrid = s.ngrid;
    const SizeCheck check = engine.checkRequest(doc, formatText("%i", {*s.size}));
    if (check.verdict != SizeCheck::Verdict::Refuse) return {};
    std::string refusal = check.refusal;
    while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r')) refusal.pop_back();
    return formatText("%s, line %i: size: %s", {name, read.sizeLine, refusal});
}
