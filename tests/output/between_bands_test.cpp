// The response between the bands and a passband that rises above its level, judged on the
// saved listing. tests/reference/between_cases.txt holds the truth of each listing's values
// as a target reads them, which between_reference.py computes from these listings alone
// (numpy on 2^20 points in long double and a refinement for FIR, 40-digit mpmath for IIR):
// the least and largest level of every band and the peak of every transition band with its
// frequency.
//
// A transition band misses where its peak rises above the higher upper limit of the bands
// beside it by more than 0.001 dB: the header then says where and how high, after the miss
// lines. A Polesmith passband's worst deviation is the larger of its fall below its level
// and its rise above it; a Butterworth passband may fall 3.0103 dB (or its deviation, where
// larger) but rise only its deviation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "app/settings.h"
#include "document/meets.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"
#include "support/reference_rows.h"

namespace {

struct BetweenCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    const char* size;
    std::vector<double> edges;       // low and high edge of each band, normalized
    std::vector<double> deviations;  // dB, one for each band
    AnalogPrototype prototype = AnalogPrototype::Elliptic;
    FilterStructure structure = FilterStructure::DirectForm;
    Precision precision = Precision::Ieee64;
    double samplingRate = 0.0;  // Hz units with this rate; normalized units when 0
    bool linear = false;        // linear magnitude units, the deviations converted from dB
};

std::ostream& operator<<(std::ostream& out, const BetweenCase& c) { return out << c.name; }

constexpr auto TAPSMITH = Program::Tapsmith;
constexpr auto POLESMITH = Program::Polesmith;
constexpr auto BUTTERWORTH = AnalogPrototype::Butterworth;
constexpr auto ELLIPTIC = AnalogPrototype::Elliptic;
constexpr auto SECTIONS = FilterStructure::Sections;
constexpr auto DIRECT = FilterStructure::DirectForm;
const double STOP = 20.0 * std::log10(0.05);        // the presets' stopband, -26.02 dB
const double POLE_PASS = -20.0 * std::log10(0.95);  // Polesmith's preset passband, 0.4455 dB
const std::vector<double> BAND_PASS_196 = {0.0, 0.29, 0.301, 0.36, 0.402, 0.5};

// clang-format off
const std::vector<BetweenCase> CASES = {
    // The upper transition band twice as wide as the lower: +46.7 dB between the bands.
    {"bandpass_196_unequal", TAPSMITH, FilterClass::BandPass, "196", BAND_PASS_196, {-40.0, 0.0869, -40.0}},
    {"bandpass_196_unequal_hz", TAPSMITH, FilterClass::BandPass, "196", BAND_PASS_196, {-40.0, 0.0869, -40.0},
     ELLIPTIC, DIRECT, Precision::Ieee64, 48000.0},
    {"bandpass_196_unequal_linear", TAPSMITH, FilterClass::BandPass, "196", BAND_PASS_196, {-40.0, 0.0869, -40.0},
     ELLIPTIC, DIRECT, Precision::Ieee64, 0.0, true},
    {"bandpass_174_unequal", TAPSMITH, FilterClass::BandPass, "174", BAND_PASS_196, {-40.0, 0.0869, -40.0}},
    // The same with equal transition bands (UNIFORM): the peak stays below the passband's limit.
    {"bandpass_196_uniform", TAPSMITH, FilterClass::BandPass, "196", {0.0, 0.29, 0.301, 0.36, 0.371, 0.5},
     {-40.0, 0.0869, -40.0}},
    {"tapsmith_lowpass_31", TAPSMITH, FilterClass::LowPass, "31", {0.0, 0.225, 0.275, 0.5}, {0.4237859814, STOP}},
    // Rounded IIR filters that rise above their passband level.
    {"elliptic_lowpass_16_sections_fixed16", POLESMITH, FilterClass::LowPass, "16", {0.0, 0.48, 0.49, 0.5},
     {0.5, STOP}, ELLIPTIC, SECTIONS, Precision::Fixed16},
    {"elliptic_bandpass_6_direct_fixed8", POLESMITH, FilterClass::BandPass, "6",
     {0.0, 0.125, 0.175, 0.325, 0.375, 0.5}, {STOP, POLE_PASS, STOP}, ELLIPTIC, DIRECT, Precision::Fixed8},
    {"elliptic_lowpass_8_ieee64", POLESMITH, FilterClass::LowPass, "8", {0.0, 0.2, 0.25, 0.5},
     {POLE_PASS, -60.0}, ELLIPTIC, DIRECT},
    // Butterworth passbands 3.0103 dB down at their edge, allowed a rise of 0.1 dB.
    {"butterworth_lowpass_6_ieee64", POLESMITH, FilterClass::LowPass, "6", {0.0, 0.2, 0.3, 0.5}, {0.1, -20.0},
     BUTTERWORTH, DIRECT},
    {"butterworth_lowpass_4_sections_fixed16", POLESMITH, FilterClass::LowPass, "4", {0.0, 0.2, 0.3, 0.5},
     {0.1, -20.0}, BUTTERWORTH, SECTIONS, Precision::Fixed16},
    {"butterworth_lowpass_6_sections_fixed8", POLESMITH, FilterClass::LowPass, "6", {0.0, 0.2, 0.3, 0.5},
     {0.1, -20.0}, BUTTERWORTH, SECTIONS, Precision::Fixed8},
    {"butterworth_lowpass_9_sections_fixed8", POLESMITH, FilterClass::LowPass, "9", {0.0, 0.2, 0.3, 0.5},
     {0.1, -20.0}, BUTTERWORTH, SECTIONS, Precision::Fixed8},
    {"butterworth_lowpass_4_direct_fixed8", POLESMITH, FilterClass::LowPass, "4", {0.0, 0.2, 0.3, 0.5},
     {0.1, -20.0}, BUTTERWORTH, DIRECT, Precision::Fixed8},
};
// clang-format on

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Engine, Program P>
struct CaseSession : ProgramSession<Engine, P> {
    void TestBody() override {}
};

// What a case's design pass leaves: the saved listing, the verdict, and the document's
// measurement.
struct Designed {
    std::string listing;
    MeetsReport report;
    std::vector<MeasuredBand> measured;
    std::vector<TransitionPeak> peaks;
    std::vector<BandSpec> bands;
    std::vector<bool> bothExcursions;
    bool warnings = false;
    double fs = 1.0;
};

template <class Engine, Program P>
Designed designAndSave(const BetweenCase& c)
{
    CaseSession<Engine, P> s;
    s.SetUp();
    DesignDocument& doc = *s.doc;
    Designed out;
    selectFilterClass(s.cycle, c.filterClass, std::nullopt);
    EXPECT_EQ(c.edges.size(), static_cast<std::size_t>(2 * doc.spec.bandCount)) << c.name;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        doc.spec.bands[i].lowEdge = c.edges[2 * i];
        doc.spec.bands[i].highEdge = c.edges[2 * i + 1];
        doc.spec.bands[i].deviation = c.deviations[static_cast<std::size_t>(i)];
    }
    if (c.samplingRate > 0.0) {
        doc.spec.frequencyUnits = FrequencyUnits::Hz;
        doc.spec.samplingRate = c.samplingRate;
        for (int i = 0; i < doc.spec.bandCount; ++i) {
            doc.spec.bands[i].lowEdge *= c.samplingRate;
            doc.spec.bands[i].highEdge *= c.samplingRate;
        }
        resetUnitDependentValues(doc, false);
        out.fs = c.samplingRate;
    }
    if (c.linear) changeMagnitudeUnits(s.cycle, MagnitudeUnits::Linear);
    if (P == Program::Polesmith) {
        doc.prototype = c.prototype;
        chooseStructure(s.cycle, c.structure);
    }
    doc.precision = c.precision;
    s.compute(c.size);
    EXPECT_TRUE(doc.designValid) << c.name;
    if (!doc.designValid) return out;
    const std::string path = testing::TempDir() + "between_" + c.name + ".txt";
    s.ui.dialogChoice = std::make_pair(path, std::string("between.txt"));
    EXPECT_TRUE(saveListing(s.cycle)) << c.name;
    out.listing = readFile(path);
    std::remove(path.c_str());
    out.report = checkMeets(doc);
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        out.measured.push_back(doc.measuredBands[i]);
        out.peaks.push_back(doc.response.transitionPeaks[i]);
        out.bands.push_back(doc.spec.bands[i]);
        out.bothExcursions.push_back(showsBothExcursions(doc, i));
    }
    out.warnings = !doc.designed.warnings.empty();
    return out;
}

Designed designAndSave(const BetweenCase& c)
{
    if (c.program == Program::Tapsmith) return designAndSave<TapsmithEngine, Program::Tapsmith>(c);
    return designAndSave<PolesmithEngine, Program::Polesmith>(c);
}

struct Truth {
    std::vector<std::vector<double>> bands;        // low, high, least dB, largest dB
    std::vector<std::vector<double>> transitions;  // low, high, peak dB, its frequency
};

std::map<std::string, Truth> readTruths()
{
    std::map<std::string, Truth> truths;
    for (const auto& [name, rows] : referenceCases("between_cases.txt")) {
        Truth& t = truths[name];
        for (const TaggedRow& row : rows) {
            if (row.tag == "band") t.bands.push_back(row.values);
            else if (row.tag == "transition") t.transitions.push_back(row.values);
        }
    }
    return truths;
}

// The header's lines that say where the response peaks between two bands: band below
// (from 1), level and frequency as written.
struct PeakLine {
    int lower = 0;
    double level = 0.0;
    std::string levelText;
    double frequency = 0.0;
    std::string rest;
};

std::vector<PeakLine> peakLines(const std::string& listing)
{
    static const std::regex line(
        R"(Between bands (\d) and (\d) the response peaks at ([-+]?[0-9.E+-]+)(?: dB)? \(at ([0-9.E+-]+)\)([^\r]*)\r\n)");
    std::vector<PeakLine> lines;
    for (std::sregex_iterator i(listing.begin(), listing.end(), line), end; i != end; ++i) {
        PeakLine p;
        p.lower = std::stoi((*i)[1]);
        EXPECT_EQ(std::stoi((*i)[2]), p.lower + 1);
        p.levelText = (*i)[3];
        p.level = std::strtod(p.levelText.c_str(), nullptr);
        p.frequency = std::strtod((*i)[4].str().c_str(), nullptr);
        p.rest = (*i)[5];
        lines.push_back(p);
    }
    return lines;
}

// The worst deviations of the header, in band order.
std::vector<double> headerWorstDeviations(const std::string& listing, int bands)
{
    const std::string title = listing.find("(dB)") != std::string::npos ? "Worst deviations (dB): \r\n"
                                                                        : "Worst deviations (Magnitude): \r\n";
    const std::size_t at = listing.find(title);
    std::vector<double> worst;
    if (at == std::string::npos) return worst;
    std::istringstream in(listing.substr(at + title.size()));
    for (int i = 0; i < bands; ++i) {
        double v = 0.0;
        if (!(in >> v)) break;
        worst.push_back(v);
    }
    return worst;
}

// A band's highest allowed level: in dB a stopband's deviation, a Tapsmith passband's
// deviation (its upper level), a Polesmith passband's level 0 dB + its deviation; in linear
// units amplitude + deviation.
double upperLevel(const BandSpec& b, bool linear) { return linear ? b.amplitude + b.deviation : b.deviation; }

constexpr double TOLERANCE_DB = 0.001;
constexpr double TOLERANCE_LINEAR = 1e-6;

double magnitude(double dB) { return std::pow(10.0, dB / 20.0); }

class BetweenBands : public testing::TestWithParam<BetweenCase> {};

TEST_P(BetweenBands, TheListingSaysWhatItsValuesReach)
{
    static const std::map<std::string, Truth> truths = readTruths();
    const BetweenCase& c = GetParam();
    const auto found = truths.find(c.name);
    ASSERT_NE(found, truths.end()) << "no case " << c.name << " in between_cases.txt";
    const Truth& truth = found->second;
    const Designed d = designAndSave(c);
    ASSERT_FALSE(d.listing.empty());
    const int bands = static_cast<int>(d.bands.size());
    ASSERT_EQ(static_cast<int>(truth.bands.size()), bands);
    ASSERT_EQ(static_cast<int>(truth.transitions.size()), bands - 1);
    const bool iir = c.program == Program::Polesmith;
    const double tolerance = c.linear ? TOLERANCE_LINEAR : TOLERANCE_DB;
    // A level of the reference (dB) in the case's units.
    const auto level = [&](double dB) { return c.linear ? magnitude(dB) : dB; };

    // Every band: the header's worst deviation, and a Polesmith passband's two excursions as
    // proven bounds within 0.001 dB of the truth.
    bool meets = !d.warnings;
    const std::vector<double> worst = headerWorstDeviations(d.listing, bands);
    ASSERT_EQ(static_cast<int>(worst.size()), bands);
    for (int i = 0; i < bands; ++i) {
        const BandSpec& b = d.bands[static_cast<std::size_t>(i)];
        const double least = truth.bands[static_cast<std::size_t>(i)][2];
        const double largest = truth.bands[static_cast<std::size_t>(i)][3];
        bool bandMeets = true;
        if (c.linear) {
            // |R - A|: a stopband's highest magnitude, a passband's larger distance from 1.
            const double w = b.kind == BandKind::Stop
                                 ? magnitude(largest)
                                 : std::max(magnitude(largest) - b.amplitude, b.amplitude - magnitude(least));
            EXPECT_NEAR(worst[i], w, TOLERANCE_LINEAR) << "band " << i + 1;
            bandMeets = w <= b.deviation + TOLERANCE_LINEAR;
        } else if (b.kind == BandKind::Stop) {
            EXPECT_NEAR(worst[i], largest, TOLERANCE_DB) << "band " << i + 1;
            bandMeets = largest <= b.deviation + TOLERANCE_DB;
        } else if (iir) {
            const MeasuredBand& m = d.measured[static_cast<std::size_t>(i)];
            EXPECT_NEAR(worst[i], std::max(-least, largest), TOLERANCE_DB) << "band " << i + 1;
            EXPECT_GE(m.fall, -least - 1e-6) << "band " << i + 1;
            EXPECT_LE(m.fall, -least + TOLERANCE_DB) << "band " << i + 1;
            EXPECT_GE(m.rise, largest - 1e-6) << "band " << i + 1;
            EXPECT_LE(m.rise, largest + TOLERANCE_DB) << "band " << i + 1;
            const bool butterworth = c.prototype == AnalogPrototype::Butterworth;
            const double allowedFall = butterworth ? std::max(b.deviation, 3.0103) : b.deviation;
            bandMeets = -least <= allowedFall + TOLERANCE_DB && largest <= b.deviation + TOLERANCE_DB;
            // The band report shows both where they are allowed differently or it rises.
            EXPECT_EQ(d.bothExcursions[static_cast<std::size_t>(i)], butterworth || largest > TOLERANCE_DB)
                << "band " << i + 1;
        } else {
            bandMeets = largest <= b.deviation + TOLERANCE_DB;
        }
        // The truth is far from the tolerance's edge in every case of the table.
        EXPECT_EQ(d.report.bands[static_cast<std::size_t>(i)].meets, bandMeets) << "band " << i + 1;
        meets = meets && bandMeets;
    }

    // Every transition band: its proven peak within 0.001 dB above the truth, and a header
    // line where it rises above both bands beside it.
    std::vector<PeakLine> lines = peakLines(d.listing);
    std::size_t line = 0;
    for (int i = 0; i + 1 < bands; ++i) {
        const std::vector<double>& t = truth.transitions[static_cast<std::size_t>(i)];
        const TransitionPeak& p = d.peaks[static_cast<std::size_t>(i)];
        ASSERT_TRUE(p.measured) << "transition " << i + 1;
        const double peak = level(t[2]);
        const double bound = c.linear ? p.bound : 20.0 * std::log10(p.bound);
        EXPECT_GE(bound, peak - 1e-9 * std::max(1.0, peak)) << "transition " << i + 1;
        EXPECT_LE(bound, peak + tolerance) << "transition " << i + 1;
        const double limit = std::max(upperLevel(d.bands[static_cast<std::size_t>(i)], c.linear),
                                      upperLevel(d.bands[static_cast<std::size_t>(i) + 1], c.linear));
        const bool rises = peak > limit + tolerance;
        meets = meets && !rises;
        if (!rises) continue;
        ASSERT_LT(line, lines.size()) << "no line for transition " << i + 1;
        const PeakLine& l = lines[line++];
        EXPECT_EQ(l.lower, i + 1);
        // The level to the digits written (3 or more), the frequency to its 4 digits.
        const std::size_t point = l.levelText.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(l.levelText.size() - point - 1);
        const double unit = std::pow(10.0, -decimals);
        EXPECT_NEAR(l.level, peak, 0.5 * unit + tolerance) << l.levelText;
        EXPECT_GT(l.level, limit) << l.levelText;
        const double f = t[3] * d.fs;
        EXPECT_NEAR(l.frequency, f, 6e-4 * f) << "transition " << i + 1;
        // An FIR design's wider transition band points to UNIFORM.
        const double width = t[1] - t[0];
        bool wider = false;
        for (const std::vector<double>& other : truth.transitions)
            wider = wider || width > 1.001 * (other[1] - other[0]);
        EXPECT_EQ(l.rest, !iir && wider ? "; UNIFORM narrows this transition band" : "");
    }
    EXPECT_EQ(line, lines.size()) << "a line for a transition band within its limit";
    EXPECT_EQ(d.report.meets, meets);
}

std::string caseName(const testing::TestParamInfo<BetweenCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, BetweenBands, testing::ValuesIn(CASES), caseName);

// The header's line, word for word, after the worst deviations (and any band miss lines).
TEST(BetweenBandsLine, ReadsAsTheHeaderWritesIt)
{
    const Designed d = designAndSave(CASES[0]);
    EXPECT_THAT(d.listing, testing::HasSubstr("Worst deviations (dB): \r\n"));
    EXPECT_THAT(d.listing,
                testing::HasSubstr(
                    " -43.9427534\r\nBetween bands 2 and 3 the response peaks at +46.7 dB (at 0.3846); UNIFORM "
                    "narrows this transition band\r\n \r\nTarget precision: IEEE 754 64 bits \r\n"));
    EXPECT_FALSE(d.report.meets);
}

// Writes the saved listing of every case, after a line of its exact band edges (normalized),
// for tests/reference/between_reference.py, which runs it with the output path in
// BETWEEN_LISTINGS; disabled otherwise.
TEST(BetweenBandsWriter, DISABLED_Write)
{
    const char* path = std::getenv("BETWEEN_LISTINGS");
    if (!path) GTEST_SKIP() << "BETWEEN_LISTINGS names the output file";
    std::ofstream out(path, std::ios::binary);
    char number[32];
    for (const BetweenCase& c : CASES) {
        out << "edges " << c.name;
        for (double e : c.edges) {
            std::snprintf(number, sizeof number, " %.17g", e);
            out << number;
        }
        out << "\n";
        out << "listing " << c.name << "\n" << designAndSave(c).listing << "end listing\n";
    }
}

}  // namespace
