// The worst deviations a saved listing reports are proven upper bounds of the listed
// filter's true worst deviations, within 0.001 dB of them: each case is designed through
// the program's cycle, its listing saved and read back (the values as a compiler reads
// them, the reported deviations from the header), and the report is held against the true
// worst deviations of the designed values the listing writes, which
// tests/reference/certified_reference.py finds
// independently (numpy on 2^20 points, then 40-digit mpmath, refined until its own error
// is far below 1e-5 dB) and writes to tests/reference/certified_cases.txt.
//
// The cases are those where a sampled measurement reads wrong: narrow ripples beside an
// inner band edge, a stop band at -147 dB, a direct form of order 23 whose double evaluation loses digits near its pass band edge,
// a cascade with poles 1.3e-5 from the circle, a stop band ending beside a sidelobe peak. (A
// Butterworth band 3e-6 wide at half the rate no longer designs: its stored passband edge
// lies 0.29 dB below the 3.0103 dB its design promises, tests/iir/iir_promise_test.cpp.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "document/response.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"

namespace {

struct Band {
    BandKind kind;
    double lo, hi;
    double deviation;  // dB: a pass band's upper limit (Tapsmith) or attenuation (Polesmith), a stop band's
                       // level; NaN keeps the start-up value, as the golden listings do
};

struct CertifiedCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    const char* size;
    std::vector<Band> bands;
    Precision precision = Precision::Ieee64;
    AnalogPrototype prototype = AnalogPrototype::Elliptic;
    FilterStructure structure = FilterStructure::DirectForm;
    FixedScaling scaling = FixedScaling::UnityGain;
};

const std::vector<CertifiedCase>& cases()
{
    using enum BandKind;
    static const std::vector<CertifiedCase> table = {
        {"ripple_beside_inner_edge_505",
         Program::Tapsmith,
         FilterClass::LowPass,
         "505",
         {{Pass, 0.0, 0.2, 0.1}, {Stop, 0.205, 0.5, -60.0}}},
        {"ripple_beside_inner_edge_230",
         Program::Tapsmith,
         FilterClass::LowPass,
         "230",
         {{Pass, 0.0, 0.2, 0.01}, {Stop, 0.215, 0.5, -80.0}}},
        {"stop_band_at_147_dB",
         Program::Tapsmith,
         FilterClass::LowPass,
         "232",
         {{Pass, 0.0, 0.2, 0.01}, {Stop, 0.2254, 0.5, -150.0}}},
        {"sidelobe_at_stop_edge_101",
         Program::Tapsmith,
         FilterClass::BandPass,
         "101",
         {{Stop, 0.0, 0.1, -70.0}, {Pass, 0.13, 0.27, 0.1}, {Stop, 0.3, 0.5, -70.0}}},
        {"elliptic_direct_order_23",
         Program::Polesmith,
         FilterClass::LowPass,
         "23",
         {{Pass, 0.0, 0.225, 0.5}, {Stop, 0.275, 0.5, -26.0}}},
        {"elliptic_direct_order_24",
         Program::Polesmith,
         FilterClass::LowPass,
         "24",
         {{Pass, 0.0, 0.225, 0.4455278942}, {Stop, 0.275, 0.5, -26.02059991}}},
        {"cascade_poles_near_circle",
         Program::Polesmith,
         FilterClass::BandPass,
         "16",
         {{Stop, 0.0, 0.0999, -60.0}, {Pass, 0.1, 0.1001, 0.5}, {Stop, 0.1002, 0.5, -60.0}},
         Precision::Ieee32,
         AnalogPrototype::Elliptic,
         FilterStructure::Sections},
        {"seven_taps_golden",
         Program::Tapsmith,
         FilterClass::LowPass,
         "7",
         {{Pass, 0.0, 0.1, NAN}, {Stop, 0.3, 0.5, NAN}}},
        {"seven_taps_golden_fixed16_full_scale",
         Program::Tapsmith,
         FilterClass::LowPass,
         "7",
         {{Pass, 0.0, 0.1, NAN}, {Stop, 0.3, 0.5, NAN}},
         Precision::Fixed16,
         AnalogPrototype::Elliptic,
         FilterStructure::DirectForm,
         FixedScaling::FullScale},
        {"elliptic_order_4_golden",
         Program::Polesmith,
         FilterClass::LowPass,
         "4",
         {{Pass, 0.0, 0.225, NAN}, {Stop, 0.275, 0.5, NAN}}},
        {"elliptic_order_4_golden_fixed16",
         Program::Polesmith,
         FilterClass::LowPass,
         "4",
         {{Pass, 0.0, 0.225, NAN}, {Stop, 0.275, 0.5, NAN}},
         Precision::Fixed16},
    };
    return table;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the saved listing says: the reported worst deviations and the listed values, in
// order (an FIR's taps; a direct form's numerator, then its denominator), each read as a
// compiler reads it (strtod).
struct SavedListing {
    std::vector<double> reported;
    std::vector<double> values;
};

SavedListing readSaved(const std::string& text, int bands)
{
    SavedListing s;
    const std::string head = "Worst deviations (dB): \r\n";
    const std::size_t at = text.find(head);
    if (at == std::string::npos) return s;
    std::size_t p = at + head.size();
    while (static_cast<int>(s.reported.size()) < bands && p < text.size()) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\r' || text[p] == '\n' || text[p] == '%')) ++p;
        char* end = nullptr;
        const double x = std::strtod(text.c_str() + p, &end);
        if (end == text.c_str() + p) break;
        s.reported.push_back(x);
        p = static_cast<std::size_t>(end - text.c_str());
    }
    const std::size_t values = text.find("coefficients: ");
    if (values == std::string::npos) return s;
    std::istringstream in(text.substr(values));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        char* end = nullptr;
        const double x = std::strtod(line.c_str(), &end);
        if (end == line.c_str()) continue;
        const std::string rest(end);
        if (rest.empty() || rest == "," || rest == ";") s.values.push_back(x);
    }
    return s;
}

template <class Engine, Program P>
struct CaseSession : ProgramSession<Engine, P> {
    void TestBody() override {}
};

// The case designed through the cycle and saved: the saved text, and the designed values
// the measurement reads (an FIR's taps, a direct form's numerator then denominator, a
// cascade's rows b0 b1 b2 a0 a1 a2), which the listing writes to its number format.
struct Designed {
    bool ok = false;
    std::string saved;
    std::vector<double> values;
    std::vector<double> listed;  // what the listing writes for each of them, in the target's terms
    bool sections = false;
    std::vector<double> worst;           // each band's worstDeviation
    std::vector<MeasuredBand> measured;  // and what the measurement records beside it
};

template <class Engine, Program P>
Designed design(const CertifiedCase& c)
{
    CaseSession<Engine, P> s;
    s.SetUp();
    DesignDocument& doc = *s.doc;
    selectFilterClass(s.cycle, c.filterClass, std::nullopt);
    Designed d;
    if (static_cast<int>(c.bands.size()) != doc.spec.bandCount) return d;
    doc.spec.lockStep = false;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        BandSpec& b = doc.spec.bands[i];
        b.lowEdge = c.bands[i].lo;
        b.highEdge = c.bands[i].hi;
        if (!std::isnan(c.bands[i].deviation)) b.deviation = c.bands[i].deviation;
    }
    doc.precision = c.precision;
    doc.prototype = c.prototype;
    doc.structure = c.structure;
    doc.scaling = c.scaling;
    doc.autoEstimate = false;
    s.ui.answers = {MessageAnswer::Ok, MessageAnswer::Ok};  // "Are you sure?" of long designs
    const std::vector<std::string> messages = s.compute(c.size);
    if (!doc.designValid) {
        for (const std::string& m : messages) ADD_FAILURE() << c.name << ": " << m;
        return d;
    }
    const std::string path = testing::TempDir() + "certified_" + c.name + ".txt";
    s.ui.dialogChoice = std::make_pair(path, std::string("certified.txt"));
    if (!saveListing(s.cycle)) return d;
    d.saved = readFile(path);
    std::remove(path.c_str());
    const DesignedFilter& f = doc.designed;
    d.sections = f.hasSections();
    for (const DesignedSection& q : f.sections) {
        d.values.insert(d.values.end(), q.b.begin(), q.b.end());
        d.values.insert(d.values.end(), q.a.begin(), q.a.end());
    }
    if (!d.sections) {
        d.values.assign(f.numerator.begin(), f.numerator.begin() + f.count);
        if (f.isIir()) d.values.insert(d.values.end(), f.denominator.begin(), f.denominator.begin() + f.count);
        for (int i = 0; i < f.count; ++i) d.listed.push_back(f.listedValue(f.numerator[i], f.numeratorSteps[i]));
        if (f.isIir())
            for (int i = 0; i < f.count; ++i)
                d.listed.push_back(f.listedValue(f.denominator[i], f.denominatorSteps[i]));
    }
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        d.worst.push_back(doc.spec.bands[i].worstDeviation);
        d.measured.push_back(doc.measuredBands[i]);
    }
    d.ok = true;
    return d;
}

Designed designCase(const CertifiedCase& c)
{
    if (c.program == Program::Tapsmith) return design<TapsmithEngine, Program::Tapsmith>(c);
    return design<PolesmithEngine, Program::Polesmith>(c);
}

// The reference: per case its values (to see that the design is the one measured) and
// each band's true worst deviation in dB.
struct ReferenceCase {
    std::vector<double> values;
    std::vector<double> worst;
};

std::map<std::string, ReferenceCase> readReference()
{
    std::map<std::string, ReferenceCase> r;
    std::ifstream in(std::string(REFERENCE_DIR) + "/certified_cases.txt");
    std::string line, name;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        double x = 0.0;
        if (tag == "case") f >> name;
        else if (tag == "values")
            while (f >> x) r[name].values.push_back(x);
        else if (tag == "worst")
            while (f >> x) r[name].worst.push_back(x);
    }
    return r;
}

void writeValues(std::ostream& out, const char* tag, const std::vector<double>& v)
{
    out << tag;
    char number[32];
    for (double x : v) {
        std::snprintf(number, sizeof number, " %.17g", x);
        out << number;
    }
    out << "\n";
}

TEST(CertifiedMeasurement, ReportedWorstIsAProvenBoundWithinAThousandthOfADecibel)
{
    const auto reference = readReference();
    for (const CertifiedCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const Designed d = designCase(c);
        ASSERT_TRUE(d.ok);
        const SavedListing s = readSaved(d.saved, static_cast<int>(c.bands.size()));
        ASSERT_EQ(s.reported.size(), c.bands.size());
        const auto r = reference.find(c.name);
        ASSERT_NE(r, reference.end()) << "no reference: run tests/reference/certified_reference.py";
        // The listing writes the designed values (16 significant digits in the Double format);
        // the measurement and the reference read the designed values themselves.
        if (!d.sections) {
            ASSERT_EQ(s.values.size(), d.listed.size());
            for (std::size_t i = 0; i < d.listed.size(); ++i)
                ASSERT_NEAR(s.values[i], d.listed[i], 1e-15 * std::fabs(d.listed[i]) + 1e-300) << i;
        }
        const std::vector<double>& values = d.values;
        ASSERT_EQ(values.size(), r->second.values.size()) << "the design changed: run the reference script again";
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], r->second.values[i]) << "the design changed: run the reference script again";
        ASSERT_EQ(r->second.worst.size(), c.bands.size());
        for (std::size_t i = 0; i < c.bands.size(); ++i) {
            const double truth = r->second.worst[i];
            // The header's ten digits round the bound: 5e-9 dB either way at these levels.
            EXPECT_GE(s.reported[i], truth - 1e-5) << "band " << i + 1;
            EXPECT_LE(s.reported[i], truth + 1e-3) << "band " << i + 1;
            // The witness: a frequency of the band where the filter reaches worst - gap, so
            // that the truth lies within [worst - gap, worst].
            const MeasuredBand& m = d.measured[i];
            EXPECT_FALSE(m.limitReached) << "band " << i + 1;
            EXPECT_GE(m.witnessFrequency, c.bands[i].lo) << "band " << i + 1;
            EXPECT_LE(m.witnessFrequency, c.bands[i].hi) << "band " << i + 1;
            EXPECT_GE(m.gap, 0.0) << "band " << i + 1;
            EXPECT_LE(m.gap, 1e-3) << "band " << i + 1;
            EXPECT_LE(d.worst[i] - m.gap, truth + 1e-9) << "band " << i + 1;
            EXPECT_GE(d.worst[i], truth - 1e-9) << "band " << i + 1;
        }
    }
}

// The 101 taps of the band pass above peak at f = 0.09827735 in their lower stop band, just
// below its edge 0.1: measured with the stop band ending at 0.0984 (just beyond the peak),
// at 101/1024 (a point of the plotted grid) and at 0.1, each reads that peak within
// [peak - 1e-5 dB, peak + 0.001 dB].
TEST(CertifiedMeasurement, ASidelobePeakBesideABandEdgeIsNeitherMissedNorTakenFromBeyond)
{
    const auto reference = readReference();
    const auto r = reference.find("sidelobe_at_stop_edge_101");
    ASSERT_NE(r, reference.end());
    ASSERT_EQ(r->second.values.size(), 101u);
    const double peak = r->second.worst[0];
    auto doc = createDocument(Program::Tapsmith);
    std::copy(r->second.values.begin(), r->second.values.end(), doc->designed.numerator.begin());
    doc->designed.count = 101;
    doc->spec.bandCount = 1;
    computeResponse(*doc);
    for (double edge : {0.0984, 101.0 / 1024.0, 0.1}) {
        doc->spec.bands[0] = {BandKind::Stop, 0.0, edge, 0.0, -70.0, 0.0, {}};
        measureWorstDeviations(*doc);
        EXPECT_GE(doc->spec.bands[0].worstDeviation, peak - 1e-5) << edge;
        EXPECT_LE(doc->spec.bands[0].worstDeviation, peak + 1e-3) << edge;
    }
}

// Run by the reference script (which passes the output path in CERTIFIED_DESIGNS);
// disabled otherwise. Writes each case's program, structure, values and bands.
TEST(CertifiedDesigns, DISABLED_Write)
{
    const char* path = std::getenv("CERTIFIED_DESIGNS");
    if (!path) GTEST_SKIP() << "CERTIFIED_DESIGNS names the output file";
    std::ofstream out(path);
    char number[64];
    for (const CertifiedCase& c : cases()) {
        const Designed d = designCase(c);
        ASSERT_TRUE(d.ok) << c.name;
        const SavedListing s = readSaved(d.saved, static_cast<int>(c.bands.size()));
        out << "case " << c.name << (c.program == Program::Tapsmith ? " tapsmith " : " polesmith ")
            << (!d.sections ? (c.program == Program::Tapsmith ? "fir" : "direct") : "sections") << "\n";
        writeValues(out, "values", d.values);
        writeValues(out, "reported", s.reported);
        for (const Band& b : c.bands) {
            std::snprintf(number, sizeof number, " %.17g %.17g", b.lo, b.hi);
            out << "band " << (b.kind == BandKind::Pass ? "pass" : "stop") << number << "\n";
        }
    }
}

}  // namespace
