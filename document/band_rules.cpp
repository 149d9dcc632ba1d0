#include "document/band_rules.h"

bool deviationInRange(const ProgramTraits& traits, MagnitudeUnits units, BandKind kind, double a, double d)
{
    const bool decibel = units == MagnitudeUnits::Decibel;
    bool ok = false;
    if (!decibel) ok = d >= 1e-10 && d <= 1.0;
    else if (kind == BandKind::Pass) ok = d >= 1e-10 && d <= 6.0;
    else if (kind == BandKind::Intermediate) ok = d >= a + 1e-10 && d <= -1e-10;
    else ok = d >= -10000.0 && d <= -1e-10;
    // Where every dB deviation is an upper level (passbands not one-sided), it lies at
    // most 6 dB above the band's amplitude.
    if (decibel && !traits.onesidedPassband && !(d <= a + 6.0)) ok = false;
    return ok;
}

bool amplitudeInRange(MagnitudeUnits units, double a)
{
    return units == MagnitudeUnits::Decibel ? (a >= -10000.0 && a <= 0.0) : (a >= 0.0 && a <= 1.0);
}

bool edgesInRange(const FilterSpec& spec, int b, double lo, double hi)
{
    const bool first = b == 0;
    const bool last = b == spec.bandCount - 1;
    return lo < hi && lo >= spec.frequencyMin && hi <= spec.frequencyMax && (!first || lo == spec.frequencyMin) &&
           (!last || hi == spec.frequencyMax) && (last || hi < spec.bands[b + 1].lowEdge) &&
           (first || lo > spec.bands[b - 1].highEdge);
}

BandKind otherBandKind(MagnitudeUnits units, double a, double d)
{
    const bool decibel = units == MagnitudeUnits::Decibel;
    if (decibel) {
        if (a < 0.0) return BandKind::Intermediate;
        return d < 0.0 ? BandKind::Stop : BandKind::Pass;
    }
    if (a == 0.0) return BandKind::Stop;
    return a == 1.0 ? BandKind::Pass : BandKind::Intermediate;
}

BandRule brokenBandRule(const ProgramTraits& traits, const FilterSpec& spec, int b)
{
    const BandSpec& band = spec.bands[b];
    if (traits.hasOtherClass && spec.filterClass == FilterClass::Other) {
        if (!amplitudeInRange(spec.magnitudeUnits, band.amplitude)) return BandRule::Amplitude;
        if (band.kind != otherBandKind(spec.magnitudeUnits, band.amplitude, band.deviation)) return BandRule::Kind;
    }
    if (!deviationInRange(traits, spec.magnitudeUnits, band.kind, band.amplitude, band.deviation))
        return BandRule::Deviation;
    if (!edgesInRange(spec, b, band.lowEdge, band.highEdge)) return BandRule::Frequencies;
    for (int j = 0; j < b; ++j)
        if (movesWith(spec, j, b) && spec.bands[j].deviation != band.deviation) return BandRule::LockStep;
    return BandRule::Kept;
}

int standardBandCount(FilterClass filterClass)
{
    return filterClass == FilterClass::LowPass || filterClass == FilterClass::HighPass ? 2 : 3;
}
