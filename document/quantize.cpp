#include "document/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "document/number_text.h"
#include "numeric/stability.h"

namespace {

// Largest magnitude of a set, the search starting from 0.0.
double largestMagnitude(const double* a, int count, double m)
{
    // fmax passes over a NaN. The start value m lets quantizeFixedPair carry the maximum of the
    // first array into the search of the second.
    for (int i = 0; i < count; ++i) m = std::fmax(m, std::fabs(a[i]));
    return m;
}

// Scales the largest magnitude to the largest positive integer of the word, not one beyond it: for
// n = 8 and largest 0.5 the gain is 0.9921875 / 0.5 = 1.984375, and 0.5 becomes k = 127.
double fullScale(double largest, int n)
{
    // No design produces an all-zero set; should one come, leave it unscaled rather than
    // divide by zero.
    return largest > 0.0 ? (1.0 - std::ldexp(1.0, 1 - n)) / largest : 1.0;
}

// Rounds each value to k 2^(1-n) / g, keeping the integers k in `steps` when given.
void roundToBits(double* a, int count, int n, double g, double* steps)
{
    for (int i = 0; i < count; ++i) {
        // Rounds to nearest, halves upward: with n = 8 and g = 1, 0.3 gives floor(38.4 + 0.5) =
        // 38. k is not limited to the word; wordOverflow finds what exceeds it.
        const double k = std::floor(std::ldexp(a[i] * g, n - 1) + 0.5);
        if (steps) steps[i] = k;
        // Dividing by g returns the value to the design's scale, so 38 reads back as 0.296875 at g
        // = 1.
        a[i] = std::ldexp(k, 1 - n) / g;
    }
}

// The smallest shift s >= 0 that brings every value x of a section into the n-bit word as
// k = floor(x 2^(n-1-s) + 0.5), -2^(n-1) <= k <= 2^(n-1) - 1; -1 when none does (a value
// that is not finite). Each larger shift halves every k, so the search ends by the
// exponent range of a double.
int sectionShift(const std::array<const double*, 2>& values, int n)
{
    constexpr int LARGEST_SHIFT = 2100;  // beyond it every finite double rounds to k = 0
    const double smallest = -std::ldexp(1.0, n - 1);
    const double largest = -smallest - 1.0;
    // Both sets share one shift. For n = 8 the values 1, -1.8 and 0.9 fail at shift 0, where 1 is
    // already 128, and fit at shift 1 as 64, -115 and 58. Once fits is false the second set is not
    // looked at, so it cannot turn true again.
    for (int shift = 0; shift <= LARGEST_SHIFT; ++shift) {
        bool fits = true;
        for (const double* v : values)
            for (int i = 0; i < 3 && fits; ++i) {
                const double k = std::floor(std::ldexp(v[i], n - 1 - shift) + 0.5);
                // A NaN fails both comparisons, so a section holding one ends at -1.
                fits = k >= smallest && k <= largest;
            }
        if (fits) return shift;
    }
    return -1;
}

// Rounds every section to n bits with its own shift (see DesignedSection); a section no
// shift fits keeps the shift 0 and its too large integers, which checkRoundedFilter reports.
void quantizeSections(std::vector<DesignedSection>& sections, int n)
{
    for (DesignedSection& section : sections) {
        const int shift = sectionShift({section.b.data(), section.a.data()}, n);
        section.shift = std::max(shift, 0);
        for (auto [values, steps] : {std::pair{&section.b, &section.bSteps}, std::pair{&section.a, &section.aSteps}})
            for (int i = 0; i < 3; ++i) {
                // The same expression as in sectionShift, so the integers stored are the ones
                // tested there. At n = 8 and shift 1, -1.8 becomes -115 and reads back as -115 /
                // 64 = -1.796875.
                const double k = std::floor(std::ldexp((*values)[i], n - 1 - section.shift) + 0.5);
                (*steps)[i] = k;
                (*values)[i] = std::ldexp(k, 1 - n + section.shift);
            }
    }
}

void roundSectionsToSingle(std::vector<DesignedSection>& sections)
{
    // The values stay doubles but carry float precision. The integer steps are left alone, as
    // fixedBits is 0 in this format and the check then skips them.
    for (DesignedSection& section : sections)
        for (std::array<double, 3>* values : {&section.b, &section.a})
            for (double& v : *values) v = static_cast<double>(static_cast<float>(v));
}

// The first of count fixed-point integers that an n-bit two's-complement word (-2^(n-1) ...
// 2^(n-1) - 1) cannot hold, as the warning that names it, its index counted from
// firstIndex; none when every one fits.
std::optional<RoundingWarning> wordOverflow(const double* steps, int count, int firstIndex, int n)
{
    const double smallest = -std::ldexp(1.0, n - 1);
    const double largest = -smallest - 1.0;
    for (int i = 0; i < count; ++i) {
        // Stated as the test that passes, so that a NaN is reported too. For 8 bits -128 passes
        // and 128 does not.
        if (steps[i] >= smallest && steps[i] <= largest) continue;
        RoundingWarning w;
        w.fault = RoundingFault::WordOverflow;
        w.index = firstIndex + i;
        w.step = steps[i];
        w.bits = n;
        return w;
    }
    return std::nullopt;
}

// The warning that the listing's fractions read back as other integers than the rounding's.
void appendUnwritableWarning(DesignedFilter& d)
{
    if (d.unwritableBits == 0) return;
    RoundingWarning w;
    w.fault = RoundingFault::UnwritableFraction;
    w.bits = d.unwritableBits;
    d.warnings.push_back(w);
}

// checkRoundedFilter for a cascade: every section's denominator and numerator, and every
// integer against the word.
void checkRoundedSections(DesignedFilter& d)
{
    for (int k = 0; k < static_cast<int>(d.sections.size()); ++k) {
        const DesignedSection& section = d.sections[static_cast<std::size_t>(k)];
        RoundingWarning w;
        w.section = k;
        if (!strictlyStable(section.a.data(), section.order)) {
            w.fault = RoundingFault::Unstable;
            w.poleRadius = largestPoleRadius(section.a.data(), section.order);
            d.warnings.push_back(w);
        }
        if (std::all_of(section.b.begin(), section.b.end(), [](double v) { return v == 0.0; })) {
            // w may still carry the poleRadius of the warning before; the texts do not print it
            // for this fault.
            w.fault = RoundingFault::ZeroNumerator;
            d.warnings.push_back(w);
        }
        if (d.fixedBits == 0) continue;
        std::optional<RoundingWarning> overflow = wordOverflow(section.bSteps.data(), 3, 0, d.fixedBits);
        // Indices 0 to 2 name the numerator's integers and 3 to 5 the denominator's, so a[0] is
        // shown as value 4. One overflow per section is reported, the numerator's first.
        if (!overflow) overflow = wordOverflow(section.aSteps.data(), 3, 3, d.fixedBits);
        if (overflow) {
            overflow->section = k;
            d.warnings.push_back(*overflow);
        }
    }
}

// The number a target holds for one listed number: the listing's text of it read back
// into a double (a float for IEEE 32, where `single` is set).
double readBack(const DesignedFilter& d, double number, bool single)
{
    return readNumberText(d.listedText(number), single);
}

// A read-back fraction r of a fixed-point value in the listing's scale 2^(1-n) 2^e: the
// integer k nearest r 2^(n-1-e), rounded half up as the rounding rounds.
double nearestStep(double r, int n, int e) { return std::floor(std::ldexp(r, n - 1 - e) + 0.5); }

// readListedValues for a cascade: each of a section's listed numbers read back and scaled
// back to the stored value; a0, which a C/C++ row leaves out, stays as it is.
bool readListedSections(DesignedFilter& d, bool single)
{
    bool rewritten = false;
    const int n = d.fixedBits;
    for (DesignedSection& s : d.sections)
        for (const ListedSectionNumber& entry : listedSectionRow(d.listed.target, s)) {
            double& value = entry.entry < 3 ? s.b[entry.entry] : s.a[entry.entry - 3];
            const double listed = std::ldexp(value, -entry.exponent);
            const double r = readBack(d, entry.negated ? 0.0 - listed : listed, single);
            const double read = std::ldexp(entry.negated ? 0.0 - r : r, entry.exponent);
            if (n == 0) {
                value = read;
                continue;
            }
            double& step = entry.entry < 3 ? s.bSteps[entry.entry] : s.aSteps[entry.entry - 3];
            const double k = nearestStep(read, n, s.shift);
            rewritten = rewritten || k != step;
            step = k;
            value = std::ldexp(k, 1 - n + s.shift);
        }
    return rewritten;
}

}  // namespace

void readListedValues(DesignDocument& doc)
{
    DesignedFilter& d = doc.designed;
    d.listed.numberFormat = doc.symbols.numberFormat;
    d.listed.target = doc.symbols.outputFormat;
    d.unwritableBits = 0;
    const bool single = doc.precision == Precision::Ieee32;
    const int n = d.fixedBits;
    bool rewritten = false;
    if (d.hasSections()) {
        rewritten = readListedSections(d, single);
    } else {
        const int count = std::clamp(d.count, 0, static_cast<int>(d.numerator.size()));
        for (auto [values, steps] :
             {std::pair{&d.numerator, &d.numeratorSteps}, std::pair{&d.denominator, &d.denominatorSteps}}) {
            if (values->empty()) continue;
            for (int i = 0; i < count; ++i) {
                double& value = (*values)[static_cast<std::size_t>(i)];
                if (n == 0) {
                    value = readBack(d, value, single);
                    continue;
                }
                double& step = (*steps)[static_cast<std::size_t>(i)];
                const double k = nearestStep(readBack(d, d.listedValue(value, step), single), n, 0);
                rewritten = rewritten || k != step;
                step = k;
                value = std::ldexp(k, 1 - n) / d.gain;
            }
        }
    }
    if (rewritten) d.unwritableBits = n;
}

// Rounds in place. gain and steps may be null, and every scaling but FullScale leaves the gain at
// 1.
int quantizeFixed(double* coefficients, int count, int n, FixedScaling scaling, double* gain, double* steps)
{
    const double g = scaling == FixedScaling::FullScale ? fullScale(largestMagnitude(coefficients, count, 0.0), n)
                                                        : 1.0;
    roundToBits(coefficients, count, n, g, steps);
    if (gain) *gain = g;
    return 0;
}

int quantizeFixedPair(double* first, double* second, int count, int n, double* gain, double* firstSteps,
                      double* secondSteps)
{
    // One gain from the larger maximum of both arrays: scaling them alike leaves their ratio, the
    // transfer function, unchanged apart from rounding.
    const double g = fullScale(largestMagnitude(second, count, largestMagnitude(first, count, 0.0)), n);
    roundToBits(first, count, n, g, firstSteps);
    roundToBits(second, count, n, g, secondSteps);
    if (gain) *gain = g;
    return 0;
}

// Returns 0 for the floating-point formats, which the callers take as no integers to keep or
// check.
int fixedPointBits(const DesignDocument& doc)
{
    switch (doc.precision) {
    case Precision::Fixed32: return 32;
    case Precision::Fixed16: return 16;
    case Precision::Fixed8: return 8;
    case Precision::FixedOther: return doc.otherFixedBits;
    default: return 0;
    }
}

void quantizeCoefficients(DesignDocument& doc)
{
    DesignedFilter& d = doc.designed;
    double* first = d.numerator.data();
    double* second = d.isIir() ? d.denominator.data() : nullptr;
    const int count = d.count;
    d.fixedBits = 0;
    d.gain = 1.0;

    if (d.hasSections()) {
        const int n = fixedPointBits(doc);
        d.fixedBits = n;
        if (doc.precision == Precision::Ieee32) roundSectionsToSingle(d.sections);
        if (n > 0) {
            quantizeSections(d.sections, n);
            doc.fullScaleGain = 1.0;
        }
        doc.targetPrecisionText = n > 0                                ? formatText("fixed point %i bits", {n})
                                  : doc.precision == Precision::Ieee32 ? "IEEE 754 32 bits"
                                                                       : "IEEE 754 64 bits";
    } else if (doc.precision == Precision::Ieee64) {
        doc.targetPrecisionText = "IEEE 754 64 bits";
    } else if (doc.precision == Precision::Ieee32) {
        for (double* a : {first, second})
            if (a)
                for (int i = 0; i < count; ++i) a[i] = static_cast<double>(static_cast<float>(a[i]));
        doc.targetPrecisionText = "IEEE 754 32 bits";
    } else {
        const int n = fixedPointBits(doc);
        d.fixedBits = n;
        if (!second) {
            quantizeFixed(first, count, n, doc.scaling, &doc.fullScaleGain, d.numeratorSteps.data());
            if (doc.scaling == FixedScaling::FullScale)
                doc.targetPrecisionText = formatText("fixed point %i bits, gain = %f", {n, doc.fullScaleGain});
            else doc.targetPrecisionText = formatText("fixed point %i bits, unnormalized", {n});
        } else {
            quantizeFixedPair(first, second, count, n, &doc.fullScaleGain, d.numeratorSteps.data(),
                              d.denominatorSteps.data());
            doc.targetPrecisionText = formatText("fixed point %i bits", {n});
        }
        d.gain = doc.fullScaleGain;
    }
    readListedValues(doc);
    checkRoundedFilter(doc);
}

void checkRoundedFilter(DesignDocument& doc)
{
    DesignedFilter& d = doc.designed;
    d.warnings.clear();
    const int count = d.count;
    if (count <= 0) return;
    if (d.hasSections()) {
        checkRoundedSections(d);
        appendUnwritableWarning(d);
        return;
    }
    if (d.isIir() && !strictlyStable(d.denominator.data(), count - 1)) {
        RoundingWarning w;
        w.fault = RoundingFault::Unstable;
        w.poleRadius = largestPoleRadius(d.denominator.data(), count - 1);
        d.warnings.push_back(w);
    }
    if (std::all_of(d.numerator.begin(), d.numerator.begin() + count, [](double v) { return v == 0.0; })) {
        RoundingWarning w;
        w.fault = RoundingFault::ZeroNumerator;
        d.warnings.push_back(w);
    }
    if (d.fixedBits > 0) {
        std::optional<RoundingWarning> overflow;
        if (!d.numeratorSteps.empty()) overflow = wordOverflow(d.numeratorSteps.data(), count, 0, d.fixedBits);
        if (!overflow && !d.denominatorSteps.empty())
            overflow = wordOverflow(d.denominatorSteps.data(), count, count, d.fixedBits);
        if (overflow) d.warnings.push_back(*overflow);
    }
    appendUnwritableWarning(d);
}

std::string roundingWarningText(const DesignDocument& doc, const RoundingWarning& w)
{
    if (w.fault == RoundingFault::UnwritableFraction)
        return formatText("the Single number format cannot write these %i-bit fractions; choose Double", {w.bits});
    if (w.section >= 0) {
        switch (w.fault) {
        case RoundingFault::Unstable:
            return formatText("section %i of the rounded filter is unstable (pole radius %.4f)",
                              {w.section + 1, w.poleRadius});
        case RoundingFault::ZeroNumerator:
            return formatText("the rounded numerator of section %i is all zero", {w.section + 1});
        case RoundingFault::WordOverflow:
            return formatText("value %i of section %i does not fit %i bits at any shift (k = %.0f)",
                              {w.index + 1, w.section + 1, w.bits, w.step});
        case RoundingFault::UnwritableFraction: break;
        }
    }
    switch (w.fault) {
    case RoundingFault::Unstable:
        return formatText("the rounded filter is unstable (largest pole radius %.4f)", {w.poleRadius});
    case RoundingFault::ZeroNumerator: return "the rounded numerator is all zero";
    case RoundingFault::WordOverflow:
    case RoundingFault::UnwritableFraction: break;
    }
    const double limit = std::ldexp(1.0, w.bits - 1);
    const bool low = w.step < 0.0;
    return formatText("coefficient %i does not fit %i bits at %s (k = %.0f, %s %.0f)",
                      {w.index + 1, w.bits, doc.scaling == FixedScaling::FullScale ? "full scale" : "unity gain",
                       w.step, low ? "smallest" : "largest", low ? -limit : limit - 1.0});
}

std::string roundingWarningLine(const DesignedFilter& designed)
{
    std::string line;
    for (const RoundingWarning& w : designed.warnings) {
        line += line.empty() ? "WARNING: " : "; ";
        if (w.section >= 0) line += formatText("section %i ", {w.section + 1});
        switch (w.fault) {
        case RoundingFault::Unstable: line += formatText("unstable, pole radius %.4f", {w.poleRadius}); break;
        case RoundingFault::ZeroNumerator: line += "numerator all zero"; break;
        case RoundingFault::WordOverflow:
            line += formatText("coefficient %i does not fit %i bits", {w.index + 1, w.bits});
            break;
        case RoundingFault::UnwritableFraction:
            line += formatText("Single format cannot write %i-bit fractions", {w.bits});
            break;
        }
    }
    return line;
}
