#include "document/meets.h"

#include <algorithm>
#include <cmath>

#include "document/number_text.h"
#include "document/quantize.h"
#include "document/transition_peaks.h"

namespace {

bool isButterworthPassband(const DesignDocument& doc, const BandSpec& band)
{
    return doc.traits().choosesPrototype && doc.prototype == AnalogPrototype::Butterworth &&
           band.kind == BandKind::Pass;
}

bool decibel(const DesignDocument& doc) { return doc.spec.magnitudeUnits == MagnitudeUnits::Decibel; }

}  // namespace

double allowedDeviation(const DesignDocument& doc, const BandSpec& band)
{
    if (!isButterworthPassband(doc, band)) return band.deviation;
    // In linear units the limit follows the amplitude: 1 gives 1 - 0.7071, about 0.293, so a
    // specified 0.1 is raised to 0.293 while 0.4 stands.
    const double edge = decibel(doc) ? BUTTERWORTH_EDGE_DB
                                     : band.amplitude - std::pow(10.0, -BUTTERWORTH_EDGE_DB / 20.0);
    return std::max(band.deviation, edge);
}

MeetsReport checkMeets(const DesignDocument& doc)
{
    MeetsReport report;
    const double tolerance = decibel(doc) ? MEETS_TOLERANCE_DB : MEETS_TOLERANCE_LINEAR;
    const int count = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    report.meets = true;
    for (int i = 0; i < count; ++i) {
        const BandSpec& band = doc.spec.bands[i];
        BandMeets b;
        b.worst = band.worstDeviation;
        b.allowed = allowedDeviation(doc, band);
        b.excess = b.worst - b.allowed;
        // A Butterworth passband is allowed more below its level than above: its rise is
        // held to the typed deviation.
        if (isButterworthPassband(doc, band)) b.excess = std::max(b.excess, doc.measuredBands[i].rise - band.deviation);
        b.meets = b.excess <= tolerance;  // a deviation that is no number misses
        report.meets = report.meets && b.meets;
        report.bands.push_back(b);
    }
    // The peaks between the bands, while the response they were measured on is there.
    for (int i = 0; i + 1 < count && doc.responsePoints > 0; ++i) {
        const TransitionPeak& p = doc.response.transitionPeaks[static_cast<std::size_t>(i)];
        if (!p.measured) continue;
        TransitionMeets t;
        t.lower = i;
        t.peak = decibel(doc) ? 20.0 * std::log10(std::max(p.bound, 1.0E-9)) : p.bound;
        t.frequency = p.frequency * samplingRateInUnits(doc.spec);
        t.limit = transitionLimit(doc, i);
        t.excess = t.peak - t.limit;
        t.meets = t.excess <= tolerance;
        report.meets = report.meets && t.meets;
        report.transitions.push_back(t);
    }
    report.roundingWarnings = !doc.designed.warnings.empty();
    report.meets = report.meets && !report.roundingWarnings;
    return report;
}

int MeetsReport::worstBand() const
{
    int worst = 0;
    for (int i = 1; i < static_cast<int>(bands.size()); ++i)
        if (!(bands[i].excess <= bands[worst].excess)) worst = i;
    return worst;
}

std::string bandMissText(const DesignDocument& doc, const MeetsReport& report, int band)
{
    // at() throws for an index without a record, even 0 in an empty report, so missReason looks
    // for bands first.
    const double excess = report.bands.at(band).excess;
    if (decibel(doc)) return formatText("Band %i misses its deviation by %.3G dB", {band + 1, excess});
    return formatText("Band %i misses its deviation by %.3G", {band + 1, excess});
}

std::string worstDeviationBoundText(const DesignDocument& doc, int band)
{
    if (doc.responsePoints == 0 || band < 0 || band >= doc.spec.bandCount) return {};
    const MeasuredBand& m = doc.measuredBands[static_cast<std::size_t>(band)];
    const char* units = decibel(doc) ? " dB" : "";
    return formatText("%sat most %.2G%s above the true worst (seen at %.10G)",
                      {m.limitReached ? "not refined to the last digits: " : "", m.gap, units, m.witnessFrequency});
}

std::string worstDeviationToolTip(const DesignDocument& doc, int band)
{
    const std::string bound = worstDeviationBoundText(doc, band);
    if (bound.empty()) return {};
    const double worst = doc.spec.bands[band].worstDeviation;
    return formatText("Band %i: worst deviation %.10G%s, %s", {band + 1, worst, decibel(doc) ? " dB" : "", bound});
}

std::string transitionMissText(const DesignDocument& doc, const TransitionMeets& t)
{
    // The fewest digits from 3 that write the peak above the limit it exceeds.
    const bool db = decibel(doc);
    std::string level;
    for (int digits = 3; digits <= 10; ++digits) {
        level = formatText(std::string(db ? "%+." : "%.") + std::to_string(digits) + "G", {t.peak});
        const double shown = readNumberText(level[0] == '+' ? std::string_view(level).substr(1) : level, false);
        if (!(shown <= t.limit)) break;
    }
    // The frequency in 4 digits, or in as many as its integer part has (18462 Hz, not 1.846E+004).
    const int whole = t.frequency >= 1.0 ? static_cast<int>(std::floor(std::log10(t.frequency))) + 1 : 0;
    const std::string at = formatText("%." + std::to_string(std::clamp(whole, 4, 10)) + "G", {t.frequency});
    std::string text = formatText("Between bands %i and %i the response peaks at %s%s (at %s)",
                                  {t.lower + 1, t.lower + 2, level, db ? " dB" : "", at});
    if (!doc.designed.isIir() && widerThanNarrowestTransition(doc, t.lower))
        text += "; UNIFORM narrows this transition band";
    return text;
}

bool showsBothExcursions(const DesignDocument& doc, int band)
{
    if (band < 0 || band >= std::clamp(doc.spec.bandCount, 0, MAX_BANDS) || doc.designed.count == 0) return false;
    const BandSpec& b = doc.spec.bands[band];
    if (!doc.traits().onesidedPassband || b.kind != BandKind::Pass) return false;
    const double tolerance = decibel(doc) ? MEETS_TOLERANCE_DB : MEETS_TOLERANCE_LINEAR;
    return isButterworthPassband(doc, b) || doc.measuredBands[band].rise > tolerance;
}

std::string excursionsText(const DesignDocument& doc, int band)
{
    // Each rounded outward to 4 decimals in dB (6 in linear units), so that both stay bounds.
    const MeasuredBand& m = doc.measuredBands[band];
    const double scale = decibel(doc) ? 1.0E4 : 1.0E6;
    const auto up = [&](double v) { return std::ceil(std::max(v, 0.0) * scale) / scale; };
    return formatText(decibel(doc) ? "-%.4f +%.4f" : "-%.6f +%.6f", {up(m.fall), up(m.rise)});
}

std::string titleNoteLine(const DesignDocument& doc)
{
    if (!doc.progressText.empty()) return doc.progressText;
    std::string line = roundingWarningLine(doc.designed);
    if (doc.designed.stoppedAtIterationLimit)
        line += (line.empty() ? "NOTE: " : "; ") + std::string(ITERATION_LIMIT_TITLE);
    return line;
}
