// A bounded scan of random designs of both programs, each run through the whole design
// pass, whose reported worst deviations are held against an independent dense evaluation
// of the designed (listed) values: no reported value may lie below what the filter reaches
// at any point of the scan (it is a proven upper bound), nor more than 0.001 dB above the
// largest deviation found (it is within the tolerance of the truth). The evaluation here is
// the plain sum of each frequency's terms on a grid of 64 points per coefficient (2^16 for
// a rational filter), the largest local maxima refined by golden-section steps in binary128:
// a different method from the measurement's cells and bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <quadmath.h>

#include "app/band_editing.h"
#include "app/settings.h"
#include "document/number_text.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// |H(f)| of the document's designed filter, f in cycles per sample, summed in binary128
// (113 bits of mantissa): a direct form of high order loses digits near its passband edge
// in doubles, and even in the 64 bits of x87's long double.
double preciseMagnitudeAt(const DesignedFilter& d, double f)
{
    using Q = __float128;
    struct C {
        Q re, im;
        C operator*(const C& o) const { return {re * o.re - im * o.im, re * o.im + im * o.re}; }
        C operator+(Q x) const { return {re + x, im}; }
        Q norm() const { return re * re + im * im; }
    };
    const Q pi = 4 * atanq(Q(1));
    const Q w = -2 * pi * static_cast<Q>(f);
    const C z1{cosq(w), sinq(w)};  // z^-1
    const auto quotient = [](const C& b, const C& a) { return sqrtq(b.norm() / a.norm()); };
    if (d.hasSections()) {
        Q h = 1;
        for (const DesignedSection& s : d.sections) {
            const C b = (z1 * (z1 * C{s.b[2], 0} + s.b[1])) + s.b[0];
            const C a = (z1 * (z1 * C{s.a[2], 0} + s.a[1])) + s.a[0];
            h *= quotient(b, a);
        }
        return static_cast<double>(h);
    }
    C b{0, 0}, a{0, 0};
    for (int k = d.count - 1; k >= 0; --k) {
        b = b * z1 + d.numerator[static_cast<std::size_t>(k)];
        if (d.isIir()) a = a * z1 + d.denominator[static_cast<std::size_t>(k)];
    }
    return static_cast<double>(d.isIir() ? quotient(b, a) : sqrtq(b.norm()));
}

// The same in long double, to find where the extremes lie: fast, and close enough for that.
double magnitudeAt(const DesignedFilter& d, double f)
{
    using C = std::complex<long double>;
    const long double w = -2.0L * std::numbers::pi_v<long double> * static_cast<long double>(f);
    const C z1(std::cos(w), std::sin(w));
    if (d.hasSections()) {
        C h = 1.0L;
        for (const DesignedSection& s : d.sections)
            h *= (C(s.b[0]) + z1 * (C(s.b[1]) + z1 * C(s.b[2]))) / (C(s.a[0]) + z1 * (C(s.a[1]) + z1 * C(s.a[2])));
        return static_cast<double>(std::abs(h));
    }
    C b = 0.0L, a = 0.0L;
    for (int k = d.count - 1; k >= 0; --k) {
        b = b * z1 + C(d.numerator[static_cast<std::size_t>(k)]);
        if (d.isIir()) a = a * z1 + C(d.denominator[static_cast<std::size_t>(k)]);
    }
    return static_cast<double>(d.isIir() ? std::abs(b / a) : std::abs(b));
}

// The deviation at f of a band in dB units, as each program's band report defines it.
double deviationAt(const DesignDocument& doc, const BandSpec& band, double f, bool precise)
{
    const double m = precise ? preciseMagnitudeAt(doc.designed, f) : magnitudeAt(doc.designed, f);
    const double r = 20.0 * std::log10(std::max(m, 1e-9));
    const double a = band.amplitude;
    if (band.kind == BandKind::Stop) return r - a;
    // Polesmith: the larger of the fall below the level and the rise above it.
    if (doc.traits().program == Program::Polesmith) return std::fabs(a - r);
    return r > a ? r : 20.0 * std::log10(2.0 * std::pow(10.0, a / 20.0) - std::pow(10.0, r / 20.0));
}

// The largest deviation of the band: the grid (in long double) shows where the largest local
// maxima and the edges lie; each of them is evaluated in binary128 and the maxima refined by
// golden-section steps there.
double scannedWorst(const DesignDocument& doc, const BandSpec& band, int points)
{
    const double scale = 1.0 / samplingRateInUnits(doc.spec);
    const double lo = band.lowEdge * scale, hi = band.highEdge * scale;
    const int n = std::max(3, static_cast<int>(points * (hi - lo) / 0.5) + 3);
    // A uniform grid, and points that halve their way towards each edge, where a band that
    // crowds 0 or half the rate keeps its features.
    std::vector<double> f;
    for (int i = 0; i < n; ++i) f.push_back(i + 1 == n ? hi : lo + (hi - lo) * i / (n - 1));
    for (int k = 1; k <= 50; ++k) {
        f.push_back(lo + std::ldexp(hi - lo, -k - 8));
        f.push_back(hi - std::ldexp(hi - lo, -k - 8));
    }
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    std::vector<double> d(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) d[i] = deviationAt(doc, band, f[i], false);
    std::vector<std::size_t> peaks;
    for (std::size_t k = 1; k + 1 < f.size(); ++k)
        if (d[k] >= d[k - 1] && d[k] >= d[k + 1]) peaks.push_back(k);
    constexpr std::size_t REFINED = 12;
    if (peaks.size() > REFINED) {
        std::nth_element(peaks.begin(), peaks.begin() + REFINED, peaks.end(),
                         [&](std::size_t x, std::size_t y) { return d[x] > d[y]; });
        peaks.resize(REFINED);
    }
    double worst = std::max(deviationAt(doc, band, lo, true), deviationAt(doc, band, hi, true));
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (std::size_t k : peaks) {
        worst = std::max(worst, deviationAt(doc, band, f[k], true));
        double x0 = f[k - 1], x3 = f[k + 1];
        for (int step = 0; step < 60; ++step) {
            const double x1 = x3 - g * (x3 - x0), x2 = x0 + g * (x3 - x0);
            const double d1 = deviationAt(doc, band, x1, true), d2 = deviationAt(doc, band, x2, true);
            worst = std::max({worst, d1, d2});
            if (d1 > d2) x3 = x2;
            else x0 = x1;
        }
    }
    return worst;
}

bool isButterworth(const DesignDocument& doc) { return doc.prototype == AnalogPrototype::Butterworth; }

struct Scan {
    int designs = 0;
    std::vector<std::string> faults;
};

// Designs the session's bands at `size`, then holds every band's report to the scan.
template <class Session>
void designAndCheck(Session& s, const std::string& size, const std::string& what, Scan& scan)
{
    if (!s.compute(size).empty() || !s.doc->designValid || !s.doc->designed.warnings.empty()) return;
    ++scan.designs;
    const DesignDocument& doc = *s.doc;
    const int points = doc.designed.isIir() ? 65536 : 64 * doc.designed.count;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const BandSpec& band = doc.spec.bands[i];
        const double scanned = scannedWorst(doc, band, points);
        const double reported = band.worstDeviation;
        // The plain sum's own rounding, about 1e-13 of the largest value at these lengths.
        const double slack = 1e-9;
        if (reported < scanned - slack)
            scan.faults.push_back(what + ", band " + std::to_string(i + 1) + ": reported " +
                                  formatText("%.12G", {reported}) + " dB below the scanned " +
                                  formatText("%.12G", {scanned}) + " dB");
        if (reported > scanned + 0.001 + slack)
            scan.faults.push_back(what + ", band " + std::to_string(i + 1) + ": reported " +
                                  formatText("%.12G", {reported}) + " dB, more than 0.001 dB above the scanned " +
                                  formatText("%.12G", {scanned}) + " dB");
        // What the IIR engine hands out keeps its passband within the prototype's bounds (the
        // ripple, Butterworth's 3.0103 dB edge) and 0.01 dB, and IEEE 64 lists it within a few
        // units of its last digit: a passband beyond that is a design the engine should have
        // refused.
        const bool unrounded = doc.precision == Precision::Ieee64;
        if (unrounded && doc.designed.isIir() && band.kind == BandKind::Pass) {
            const double promised = std::max(band.deviation, isButterworth(doc) ? 3.0103 : 0.0) + 0.02;
            if (scanned > promised)
                scan.faults.push_back(what + ", band " + std::to_string(i + 1) + ": an IEEE 64 passband reaches " +
                                      formatText("%.12G", {scanned}) + " dB, beyond the design's bound");
        }
    }
}

const Precision PRECISIONS[] = {Precision::Ieee64, Precision::Ieee32, Precision::Fixed16, Precision::Fixed8,
                                Precision::FixedOther};

struct TapsmithScan : ProgramSession<TapsmithEngine, Program::Tapsmith> {};
struct PolesmithScan : ProgramSession<PolesmithEngine, Program::Polesmith> {};

TEST_F(TapsmithScan, RandomLowAndBandPassesReportProvenWorstDeviations)
{
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scan scan;
    for (int trial = 0; trial < 40; ++trial) {
        const bool bandPass = trial % 2 == 1;
        selectFilterClass(cycle, bandPass ? FilterClass::BandPass : FilterClass::LowPass, std::nullopt);
        FilterSpec& spec = doc->spec;
        const double edge = 0.05 + 0.3 * unit(random), width = 0.005 + 0.05 * unit(random);
        const double pass = 0.01 + 0.5 * unit(random), stop = -(30.0 + 60.0 * unit(random));
        if (bandPass) {
            spec.bands[0].highEdge = edge;
            spec.bands[1].lowEdge = edge + width;
            spec.bands[1].highEdge = edge + width + 0.02 + 0.1 * unit(random);
            spec.bands[2].lowEdge = spec.bands[1].highEdge + width * (0.5 + unit(random));
            spec.bands[1].deviation = pass;
            spec.bands[0].deviation = spec.bands[2].deviation = stop;
        } else {
            spec.bands[0].highEdge = edge;
            spec.bands[1].lowEdge = edge + width;
            spec.bands[0].deviation = pass;
            spec.bands[1].deviation = stop;
        }
        const Precision precision = PRECISIONS[trial % 5];
        chooseOtherFixedPrecision(cycle, 12);
        choosePrecision(cycle, precision);
        const int size = std::clamp(engine.estimate(*doc), 11, 301);
        designAndCheck(*this, std::to_string(size), "Tapsmith trial " + std::to_string(trial), scan);
    }
    EXPECT_GE(scan.designs, 25);
    for (const std::string& fault : scan.faults) ADD_FAILURE() << fault;
}

TEST_F(PolesmithScan, RandomDesignsReportProvenWorstDeviations)
{
    std::mt19937 random(2027);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const AnalogPrototype prototypes[] = {AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev,
                                          AnalogPrototype::Elliptic};
    const FilterClass classes[] = {FilterClass::LowPass, FilterClass::HighPass, FilterClass::BandPass,
                                   FilterClass::BandStop};
    Scan scan;
    for (int trial = 0; trial < 80; ++trial) {
        const FilterClass filterClass = classes[trial % 4];
        cycle.choosePrototype(prototypes[(trial / 4) % 3]);
        chooseStructure(cycle, trial % 2 == 0 ? FilterStructure::DirectForm : FilterStructure::Sections);
        selectFilterClass(cycle, filterClass, std::nullopt);
        FilterSpec& spec = doc->spec;
        const bool three = spec.bandCount == 3;
        const double a = 0.02 + 0.2 * unit(random), w = 0.005 + 0.08 * unit(random);
        spec.bands[0].highEdge = a;
        spec.bands[1].lowEdge = a + w;
        if (three) {
            spec.bands[1].highEdge = a + w + 0.02 + 0.15 * unit(random);
            spec.bands[2].lowEdge = spec.bands[1].highEdge + w;
        }
        // Now and then the bands crowd 0 or half the rate, where the poles come within a hair
        // of the circle and the stored values may no longer keep the design's promise.
        if (trial % 3 == 2) {
            const double e = std::pow(10.0, -4.0 - 4.0 * unit(random));
            if (filterClass == FilterClass::HighPass || filterClass == FilterClass::BandPass) {
                spec.bands[0].highEdge = e;
                spec.bands[1].lowEdge = 2.0 * e;
            } else {
                const int last = spec.bandCount - 1;
                spec.bands[last].lowEdge = 0.5 - e;
                spec.bands[last - 1].highEdge = 0.5 - 2.0 * e;
            }
        }
        // The passbands share one ripple and the stopbands one level, as the class's lock step
        // holds them.
        const double ripple = 0.05 + 0.9 * unit(random), level = -(30.0 + 50.0 * unit(random));
        for (int i = 0; i < spec.bandCount; ++i)
            spec.bands[i].deviation = spec.bands[i].kind == BandKind::Stop ? level : ripple;
        chooseOtherFixedPrecision(cycle, 12);
        choosePrecision(cycle, PRECISIONS[(trial / 2) % 5]);
        int order = std::clamp(engine.estimate(*doc), 1, 24);
        if (three) order = std::max(2, order & ~1);
        designAndCheck(*this, std::to_string(order), "Polesmith trial " + std::to_string(trial), scan);
    }
    EXPECT_GE(scan.designs, 40);
    for (const std::string& fault : scan.faults) ADD_FAILURE() << fault;
}

}  // namespace
