// The worst deviation of each band is the true one of the designed filter, band edges
// included: checked against an independent evaluation of the same designed values
// (tests/reference/deviation_reference.py: transforms of 2^20 points and a search for
// the peaks, in extended precision) for a 4001-tap FIR low pass, elliptic band and high
// passes of order 8, and an 8190-tap low pass down to -107 dB, in dB and linear units
// and with both programs' rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "document/design_document.h"
#include "document/response.h"

namespace {

struct ReferenceBand {
    BandKind kind = BandKind::Stop;
    double lowEdge = 0.0, highEdge = 0.0, amplitude = 0.0;
    double grid = 0.0;  // largest deviation on the 2^20-point grid and the edges: a lower bound
    double peak = 0.0;  // the true worst deviation
};

struct Measurement {
    MagnitudeUnits units = MagnitudeUnits::Decibel;
    double fs = 1.0;
    std::vector<ReferenceBand> bands;
};

struct ReferenceCase {
    std::string name;
    Program program = Program::Tapsmith;
    std::vector<double> numerator, denominator;
    double kaiserSumAbs = 0.0;  // for a Kaiser low pass: the sum of |h| the script had
    std::vector<Measurement> measurements;
};

// The low pass 2 fc sinc(2 fc (m - c)) w(m), w the Kaiser window I0(beta sqrt(1 - x^2)) /
// I0(beta) with x = (m - c) / c, c = (count - 1) / 2.
std::vector<double> kaiserLowPass(int count, double fc, double beta)
{
    std::vector<double> h(static_cast<std::size_t>(count));
    const double c = 0.5 * (count - 1);
    for (int m = 0; m < count; ++m) {
        const double n = m - c;
        const double x = n / c;
        const double t = 2.0 * fc * n;
        const double sinc = t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        h[m] = 2.0 * fc * sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - x * x))) /
               std::cyl_bessel_i(0.0, beta);
    }
    return h;
}

std::vector<ReferenceCase> readCases()
{
    std::ifstream in(std::string(REFERENCE_DIR) + "/deviation_cases.txt");
    std::vector<ReferenceCase> cases;
    std::string line;
    int count = 0;
    std::string form;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        if (tag == "case") {
            ReferenceCase c;
            std::string program;
            w >> c.name >> program >> count >> form;
            c.program = program == "polesmith" ? Program::Polesmith : Program::Tapsmith;
            if (form == "kaiser") {
                double fc = 0.0, beta = 0.0;
                w >> fc >> beta >> c.kaiserSumAbs;
                c.numerator = kaiserLowPass(count, fc, beta);
            }
            cases.push_back(c);
        } else if (tag == "b" || tag == "a") {
            std::vector<double>& v = tag == "b" ? cases.back().numerator : cases.back().denominator;
            for (double x; w >> x;) v.push_back(x);
            if (tag == "b" && form == "symmetric")
                for (int m = static_cast<int>(v.size()); m < count; ++m) v.push_back(v[count - 1 - m]);
        } else if (tag == "measure") {
            Measurement m;
            std::string units;
            w >> units >> m.fs;
            m.units = units == "linear" ? MagnitudeUnits::Linear : MagnitudeUnits::Decibel;
            cases.back().measurements.push_back(m);
        } else if (tag == "band") {
            ReferenceBand b;
            std::string kind;
            w >> kind >> b.lowEdge >> b.highEdge >> b.amplitude >> b.grid >> b.peak;
            b.kind = kind == "pass" ? BandKind::Pass : BandKind::Stop;
            cases.back().measurements.back().bands.push_back(b);
        }
    }
    return cases;
}

TEST(WorstDeviation, ReferenceHoldsTheDesignedCases)
{
    const std::vector<ReferenceCase> cases = readCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const ReferenceCase& c : cases) {
        EXPECT_FALSE(c.measurements.empty()) << c.name;
        if (c.kaiserSumAbs > 0.0) {
            double sum = 0.0;
            for (double h : c.numerator) sum += std::fabs(h);
            // The same values as the script's, to rounding.
            EXPECT_NEAR(sum, c.kaiserSumAbs, 1e-12 * c.kaiserSumAbs) << c.name;
        }
    }
}

// Reported never below the true peak (beyond the reference's own error: 1e-6 dB at the
// -107 dB of the deepest band, 1e-12 in linear units), and at most 1e-3 dB (1e-6 in linear
// units) above it: a proven upper bound. On the plotted points alone the 4001-tap low pass's stop band
// reads 0.27 dB low, the band pass's upper stop band 2.4 dB low (its edge lies between two
// points on the steep flank), and the high pass's narrow pass band 0.04 dB low.
TEST(WorstDeviation, IsTheTruePeakOfTheDesignedFilterNotThePlottedPointsOne)
{
    for (const ReferenceCase& c : readCases()) {
        auto doc = createDocument(c.program);
        ASSERT_TRUE(doc);
        DesignedFilter& d = doc->designed;
        const int count = static_cast<int>(c.numerator.size());
        ASSERT_LE(count, static_cast<int>(d.numerator.size())) << c.name;
        std::copy(c.numerator.begin(), c.numerator.end(), d.numerator.begin());
        if (!c.denominator.empty()) {
            ASSERT_EQ(c.denominator.size(), c.numerator.size()) << c.name;
            std::copy(c.denominator.begin(), c.denominator.end(), d.denominator.begin());
        }
        d.count = count;
        doc->requestedSize = 3;  // the size box's size plays no part
        for (const Measurement& m : c.measurements) {
            const bool decibel = m.units == MagnitudeUnits::Decibel;
            doc->spec.magnitudeUnits = m.units;
            doc->spec.frequencyUnits = m.fs == 1.0 ? FrequencyUnits::Normalized : FrequencyUnits::Hz;
            doc->spec.samplingRate = m.fs == 1.0 ? 10000.0 : m.fs;
            doc->spec.bandCount = static_cast<int>(m.bands.size());
            for (std::size_t i = 0; i < m.bands.size(); ++i) {
                BandSpec& b = doc->spec.bands[i];
                b.kind = m.bands[i].kind;
                b.lowEdge = m.bands[i].lowEdge;
                b.highEdge = m.bands[i].highEdge;
                b.amplitude = m.bands[i].amplitude;
            }
            computeResponse(*doc);
            measureWorstDeviations(*doc);
            const double above = decibel ? 1e-3 : 1e-6;
            const double below = decibel ? 1e-6 : 1e-12;
            for (std::size_t i = 0; i < m.bands.size(); ++i) {
                const ReferenceBand& r = m.bands[i];
                const double reported = doc->spec.bands[i].worstDeviation;
                const std::string where = c.name + (decibel ? " dB" : " linear") + " band " + std::to_string(i + 1);
                EXPECT_LE(reported, r.peak + above) << where;
                EXPECT_GE(reported, r.peak - below) << where;
                EXPECT_GE(reported, r.grid) << where;
            }
        }
    }
}

}  // namespace
