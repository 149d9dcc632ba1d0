#include "programs/tapsmith/fir_driver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/size_hint.h"
#include "document/meets.h"
#include "document/number_text.h"
#include "document/quantize.h"
#include "document/text_parse.h"
#include "fir/remez.h"
#include "fir/remez_bound.h"
#include "programs/tapsmith/fir_size_estimate.h"

FirBandInputs firBandInputs(const DesignDocument& doc)
{
    const FilterSpec& spec = doc.spec;
    FirBandInputs in{};
    const double scale = 1.0 / samplingRateInUnits(spec);
    for (int i = 0; i < spec.bandCount; ++i) {
        const BandSpec& b = spec.bands[i];
        in.edges[2 * i] = b.lowEdge * scale;
        in.edges[2 * i + 1] = b.highEdge * scale;
        if (spec.magnitudeUnits == MagnitudeUnits::Linear) {
            in.desired[i] = b.amplitude;
            in.deviations[i] = b.deviation;
        } else if (b.kind == BandKind::Stop) {
            in.desired[i] = 0.0;
            in.deviations[i] = std::pow(10.0, 0.05 * b.deviation);
        } else {
            // A passband's deviation field holds its upper limit in dB.
            in.desired[i] = std::pow(10.0, 0.05 * b.amplitude);
            in.deviations[i] = std::pow(10.0, 0.05 * b.deviation) - in.desired[i];
        }
    }
    return in;
}

std::optional<double> firMeetingError(const DesignDocument& doc, const FirBandInputs& in, int length)
{
    const FilterSpec& spec = doc.spec;
    const bool decibel = spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const double t = decibel ? 2.0 * MEETS_TOLERANCE_DB : 2.0 * MEETS_TOLERANCE_LINEAR;
    double largestDesired = 0.0, largestDeviation = 0.0;
    int signedBands = 0;
    for (int i = 0; i < spec.bandCount; ++i) {
        largestDesired = std::max(largestDesired, std::fabs(in.desired[i]));
        largestDeviation = std::max(largestDeviation, in.deviations[i]);
        if (in.desired[i] != 0.0) ++signedBands;
    }
    // The sum of the rounding errors of `length` coefficients, each at most the exchange's
    // coefficient bound 10 (largest |D| + largest d) in magnitude: half a unit of the last place
    // of a double or a float (the listing's decimals read back within as much again), half a
    // step 2^(1-n) of an n-bit word, in the filter's scale divided by the full-scale gain
    // (1 - 2^(1-n)) / m, m at most that bound.
    const double coefficientBound = 10.0 * (largestDesired + largestDeviation);
    const int bits = fixedPointBits(doc);
    double perCoefficient = 0.0;
    if (bits > 0) {
        perCoefficient = std::ldexp(1.0, -bits);
        if (doc.scaling == FixedScaling::FullScale)
            perCoefficient *= coefficientBound / (1.0 - std::ldexp(1.0, 1 - bits));
    } else {
        perCoefficient = (doc.precision == Precision::Ieee32 ? std::ldexp(1.0, -23) : 2.0 * DBL_EPSILON) *
                         coefficientBound;
    }
    const double roundingBound = length * perCoefficient * (1.0 + 1e-9);
    double largest = 0.0;
    for (int i = 0; i < spec.bandCount; ++i) {
        const BandSpec& b = spec.bands[i];
        double excursion = b.deviation + t;
        if (decibel) excursion = std::pow(10.0, 0.05 * (b.deviation + t)) - in.desired[i];
        if (!(excursion > 0.0) || !(in.deviations[i] > 0.0)) return std::nullopt;
        if (signedBands > 1 && in.desired[i] != 0.0 && !(roundingBound < std::fabs(in.desired[i]) - excursion))
            return std::nullopt;
        largest = std::max(largest, excursion / in.deviations[i]);
    }
    // The quotients round: a relative margin far above their rounding.
    return largest * (1.0 + 1e-9);
}

namespace {

// The taps of an exchange's result into the document, or why it failed.
std::optional<DesignFailure> takeResult(DesignDocument& doc, int size, const RemezResult& result, bool fixed)
{
    if (result.code == REMEZ_OK) {
        doc.designed.count = size;
        doc.designed.stoppedAtIterationLimit = result.stoppedAtLimit;
        return std::nullopt;
    }
    // Where the exchange did not converge another length may; where memory ran out, no
    // other length is the answer.
    if (result.code == REMEZ_NO_MEMORY) return DesignFailure{"Insufficient memory", false};
    if (fixed) return DesignFailure{"Sorry, did not converge", true};
    return DesignFailure{"Sorry, algorithm did not converge\r\nTry changing NCOEFF or other parameters slightly", true};
}

// The checks of a length within the limit, in their order: the parity the last band asks
// for, the least length, and the design grid's step against every transition.
SizeCheck checkLength(const DesignDocument& doc, int ncoeff)
{
    const FilterSpec& spec = doc.spec;
    if (spec.bands[spec.bandCount - 1].kind != BandKind::Stop && ncoeff % 2 == 0 && spec.bandCount > 1)
        return SizeCheck::refuse(
            "This filter requires an odd number of coefficients\r\n(rightmost band is not a stopband)");
    if (ncoeff <= 2) return SizeCheck::refuse("At least 3 coefficients are required");
    // The dense grid steps by 0.5 / (density * r), r the number of cosine functions of the
    // length (half of it, rounded up). A transition narrower than one step puts grid points of
    // two bands closer than the exchange can tell apart, and it returns coefficients in the
    // thousands as if they were a design; touching and overlapping bands are narrower still.
    // The step is compared with a margin of a billionth of itself, so that a transition typed
    // as one step wide is not refused for the rounding of its edges.
    const int r = ncoeff / 2 + ncoeff % 2;
    const double gridStep = 0.5 / (static_cast<double>(doc.ngrid) * r);
    const FirBandInputs in = firBandInputs(doc);
    for (int i = 1; i < spec.bandCount; ++i) {
        const double transition = in.edges[2 * i] - in.edges[2 * i - 1];
        if (!(transition >= gridStep * (1.0 - 1e-9)))
            return SizeCheck::refuse(formatText(
                "The transition between bands %i and %i is narrower than the design grid\r\nWiden it, or raise Ngrid or NCOEFF",
                {i, i + 1}));
    }
    return SizeCheck::design(ncoeff);
}

}  // namespace

SizeCheck TapsmithEngine::checkRequest(const DesignDocument& doc, std::string_view sizeText) const
{
    const std::optional<WholeNumber> requested = parseUnsigned(sizeText);
    if (!requested) return SizeCheck::refuse("NCOEFF must be a whole number of coefficients, such as 31");
    // A number beyond 32 bits is beyond the limit too, whatever its last digits.
    if (requested->beyondRange || requested->value > static_cast<unsigned long>(MAX_FIR_COEFFICIENTS))
        return SizeCheck::refuse(
            formatText("No more than %i coefficients allowed in %s", {MAX_FIR_COEFFICIENTS, doc.traits().version}));
    // A length within the limit is kept as the requested size whatever the later checks
    // say; a long one is confirmed before them.
    const int ncoeff = static_cast<int>(requested->value);
    SizeCheck check = checkLength(doc, ncoeff);
    check.kept = ncoeff;
    if (ncoeff > FIR_CONFIRM_ABOVE)
        check.question = formatText("Are you sure?\r\n  %i coefficients may take awhile!", {ncoeff});
    return check;
}

std::optional<DesignFailure> TapsmithEngine::design(DesignDocument& doc, int size)
{
    const FirBandInputs in = firBandInputs(doc);
    const bool fixed = size <= FIR_FIXED_VARIANT_MAX;
    double* taps = doc.designed.numerator.data();
    const RemezResult result =
        fixed ? remezDesignFixed(doc.spec.bandCount, size, in.edges, in.desired, in.deviations, taps, doc.ngrid)
              : remezDesignLarge(doc.spec.bandCount, size, in.edges, in.desired, in.deviations, taps, doc.ngrid,
                                 threads_);
    return takeResult(doc, size, result, fixed);
}

DesignEngine::FitTrial TapsmithEngine::fitTrial(DesignDocument& doc, int size, int threads)
{
    // The large variant whatever the length: the fixed one's single storage would make
    // designs on several threads take turns. Both write the same coefficients.
    const FirBandInputs in = firBandInputs(doc);
    const int bands = doc.spec.bandCount;
    double* taps = doc.designed.numerator.data();
    const RemezResult result =
        remezDesignLarge(bands, size, in.edges, in.desired, in.deviations, taps, doc.ngrid, threads);
    FitTrial trial;
    trial.failure = takeResult(doc, size, result, false);
    if (trial.failure) return trial;
    const std::optional<double> meeting = firMeetingError(doc, in, size);
    const double bound = remezLowerBound(bands, size, in.edges, in.desired, in.deviations,
                                         result.extremalFrequencies.data(),
                                         static_cast<int>(result.extremalFrequencies.size()));
    trial.excludesSmaller = meeting && bound > *meeting;
    return trial;
}

std::string TapsmithEngine::failureHint(DesignDocument& doc, int size) { return nearestSizesHint(*this, doc, size); }

int TapsmithEngine::estimate(const DesignDocument& doc) const { return estimateFirSize(doc); }

std::string TapsmithEngine::designTitle(const DesignDocument& doc) const
{
    const std::string& precision = doc.targetPrecisionText;
    switch (doc.spec.filterClass) {
    case FilterClass::LowPass: return formatText("Low pass filter, %s", {precision});
    case FilterClass::HighPass: return formatText("High pass filter, %s", {precision});
    case FilterClass::BandPass: return formatText("Band pass filter, %s", {precision});
    case FilterClass::BandStop: return formatText("Band stop filter, %s", {precision});
    case FilterClass::Other: break;
    }
    return formatText("%i band filter, %s", {doc.spec.bandCount, precision});
}
