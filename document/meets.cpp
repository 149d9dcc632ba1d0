#include "document/meets.h"

#include <algorithm>
#include <cmath>

#include "document/number_text.h"
#include "document/quantize.h"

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
        b.meets = b.excess <= tolerance;  // a deviation that is no number misses
        report.meets = report.meets && b.meets;
        report.bands.push_back(b);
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

std::string titleNoteLine(const DesignDocument& doc)
{
    if (!doc.progressText.empty()) return doc.progressText;
    std::string line = roundingWarningLine(doc.designed);
    if (doc.designed.stoppedAtIterationLimit)
        line += (line.empty() ? "NOTE: " : "; ") + std::string(ITERATION_LIMIT_TITLE);
    return line;
}
