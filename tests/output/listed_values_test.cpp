// What the listing lists is what is measured. For designs whose listed decimals (16 digits
// in the Double number format, 9 in the Single) differ from the designed doubles enough to
// matter, the saved listing's worst deviations and warnings are those of its own values as a
// target reads them: tests/reference/listed_cases.txt, which listed_reference.py computes
// from these listings alone, in rational arithmetic and 40-digit mpmath. Each designed
// filter is strictly stable; what breaks, breaks in the listed decimals.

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
#include "numeric/stability.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"
#include "support/reference_rows.h"

namespace {

struct ListedCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    const char* size;
    std::vector<double> edges;  // low and high edge of each band, normalized
    AnalogPrototype prototype = AnalogPrototype::Elliptic;
    FilterStructure structure = FilterStructure::DirectForm;
    Precision precision = Precision::Ieee64;
    int otherBits = 8;
    NumberFormat format = NumberFormat::Double;
    std::vector<double> deviations = {};  // dB, one for each band; the preset's when empty
};

std::ostream& operator<<(std::ostream& out, const ListedCase& c) { return out << c.name; }

constexpr auto BUTTERWORTH = AnalogPrototype::Butterworth;
constexpr auto CHEBYSHEV = AnalogPrototype::Chebyshev;
constexpr auto ELLIPTIC = AnalogPrototype::Elliptic;
constexpr auto SECTIONS = FilterStructure::Sections;
constexpr auto DIRECT = FilterStructure::DirectForm;
constexpr auto SINGLE = NumberFormat::Single;
constexpr auto DOUBLE = NumberFormat::Double;

// A Polesmith case on the start-up elliptic low pass (order 4) or a Tapsmith case on the
// seven-tap low pass, in n-bit fixed point and the Single format: the fractions' 9 digits
// identify k up to about 30 bits.
ListedCase fixedCase(const char* name, Program program, FilterStructure structure, int bits)
{
    const bool iir = program == Program::Polesmith;
    return {name,
            program,
            FilterClass::LowPass,
            iir ? "4" : "7",
            iir ? std::vector<double>{0.0, 0.225, 0.275, 0.5} : std::vector<double>{0.0, 0.1, 0.3, 0.5},
            ELLIPTIC,
            structure,
            Precision::FixedOther,
            bits,
            SINGLE};
}

// clang-format off
const std::vector<ListedCase> CASES = {
    // Cascades with poles within about 1e-8 of the circle: values 0.5 to 1 unit in the last
    // place away from the designed doubles move the response by decibels.
    {"butterworth_highpass_7_sections_at_zero", Program::Polesmith, FilterClass::HighPass, "7",
     {0.0, 1.4978834754885286e-08, 2.9957669509770573e-08, 0.5}, BUTTERWORTH, SECTIONS},
    // Direct forms of high order, whose expanded polynomials magnify every digit.
    {"chebyshev_lowpass_24_direct", Program::Polesmith, FilterClass::LowPass, "24",
     {0.0, 0.16910784377560872, 0.20967917166280814, 0.5}, CHEBYSHEV, DIRECT},
    {"chebyshev_bandstop_24_direct", Program::Polesmith, FilterClass::BandStop, "24",
     {0.0, 0.19713769635862333, 0.20646161685030123, 0.22795266083988844, 0.23727658133156634, 0.5},
     CHEBYSHEV, DIRECT},
    {"butterworth_highpass_13_direct", Program::Polesmith, FilterClass::HighPass, "13",
     {0.0, 0.012856040056567521, 0.055844284314073817, 0.5}, BUTTERWORTH, DIRECT},
    {"butterworth_lowpass_19_direct", Program::Polesmith, FilterClass::LowPass, "19",
     {0.0, 0.42507212467345112, 0.46368450188289817, 0.5}, BUTTERWORTH, DIRECT},
    // The Single format's 9 digits in IEEE 64: the listed direct form and four listed
    // sections are unstable, and a stopband at -140 dB moves.
    {"elliptic_lowpass_14_direct_single", Program::Polesmith, FilterClass::LowPass, "14",
     {0.0, 0.085634597883919764, 0.112529430544115, 0.5}, ELLIPTIC, DIRECT, Precision::Ieee64, 8, SINGLE},
    {"elliptic_highpass_11_sections_single", Program::Polesmith, FilterClass::HighPass, "11",
     {0.0, 6.7995033366043835e-07, 1.3599006673208767e-06, 0.5}, ELLIPTIC, SECTIONS, Precision::Ieee64, 8, SINGLE},
    {"tapsmith_lowpass_95_single", Program::Tapsmith, FilterClass::LowPass, "95",
     {0.0, 0.2, 0.25, 0.5}, ELLIPTIC, DIRECT, Precision::Ieee64, 8, SINGLE, {0.01, -140.0}},
};

// The Single format's limits. In IEEE 32 the target reads the floats themselves back, never
// the decimals' doubles. In fixed point its 9 digits identify every k up to 30 bits; at 31
// and 32 bits some fractions read back as another integer, and the listing says so.
const std::vector<ListedCase> SINGLE_FORMAT_CASES = {
    {"tapsmith_lowpass_95_ieee32_single", Program::Tapsmith, FilterClass::LowPass, "95",
     {0.0, 0.2, 0.25, 0.5}, ELLIPTIC, DIRECT, Precision::Ieee32, 8, SINGLE, {0.01, -140.0}},
    fixedCase("polesmith_fixed_25_single", Program::Polesmith, DIRECT, 25),
    fixedCase("polesmith_fixed_26_single", Program::Polesmith, DIRECT, 26),
    fixedCase("polesmith_fixed_27_single", Program::Polesmith, DIRECT, 27),
    fixedCase("polesmith_fixed_28_single", Program::Polesmith, DIRECT, 28),
    fixedCase("polesmith_fixed_29_single", Program::Polesmith, DIRECT, 29),
    fixedCase("polesmith_fixed_30_single", Program::Polesmith, DIRECT, 30),
    fixedCase("polesmith_fixed_31_single", Program::Polesmith, DIRECT, 31),
    fixedCase("polesmith_fixed_32_single", Program::Polesmith, DIRECT, 32),
    fixedCase("polesmith_sections_fixed_31_single", Program::Polesmith, SECTIONS, 31),
    fixedCase("polesmith_sections_fixed_32_single", Program::Polesmith, SECTIONS, 32),
    fixedCase("tapsmith_fixed_25_single", Program::Tapsmith, DIRECT, 25),
    fixedCase("tapsmith_fixed_28_single", Program::Tapsmith, DIRECT, 28),
    fixedCase("tapsmith_fixed_31_single", Program::Tapsmith, DIRECT, 31),
    fixedCase("tapsmith_fixed_32_single", Program::Tapsmith, DIRECT, 32),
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

// What a case's design pass leaves: the saved listing, and whether every designed
// denominator (before the rounding and the listing) is strictly stable.
struct SavedCase {
    std::string listing;
    bool designedStable = false;
};

template <class Engine, Program P>
SavedCase designAndSave(const ListedCase& c, NumberFormat format)
{
    CaseSession<Engine, P> s;
    s.SetUp();
    DesignDocument& doc = *s.doc;
    SavedCase saved;
    selectFilterClass(s.cycle, c.filterClass, std::nullopt);
    EXPECT_EQ(c.edges.size(), static_cast<std::size_t>(2 * doc.spec.bandCount)) << c.name;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        doc.spec.bands[i].lowEdge = c.edges[2 * i];
        doc.spec.bands[i].highEdge = c.edges[2 * i + 1];
        if (!c.deviations.empty()) doc.spec.bands[i].deviation = c.deviations[static_cast<std::size_t>(i)];
    }
    if (P == Program::Polesmith) {
        doc.prototype = c.prototype;
        chooseStructure(s.cycle, c.structure);
    }
    doc.precision = c.precision;
    doc.otherFixedBits = c.otherBits;
    doc.symbols.numberFormat = format;
    s.ui.answers = {MessageAnswer::Ok};  // "Are you sure?" of long designs
    s.compute(c.size);
    EXPECT_TRUE(doc.designValid) << c.name;
    if (!doc.designValid) return saved;
    const std::string path = testing::TempDir() + "listed_" + c.name + ".txt";
    s.ui.dialogChoice = std::make_pair(path, std::string("listed.txt"));
    EXPECT_TRUE(saveListing(s.cycle)) << c.name;
    saved.listing = readFile(path);
    std::remove(path.c_str());

    // The designed values themselves, as the engine made them.
    EXPECT_FALSE(s.engine.design(doc, std::atoi(c.size))) << c.name;
    const DesignedFilter& d = doc.designed;
    saved.designedStable = true;
    if (d.hasSections()) {
        for (const DesignedSection& section : d.sections)
            saved.designedStable = saved.designedStable && strictlyStable(section.a.data(), section.order);
    } else if (d.isIir()) {
        saved.designedStable = strictlyStable(d.denominator.data(), d.count - 1);
    }
    return saved;
}

SavedCase designAndSave(const ListedCase& c, NumberFormat format)
{
    if (c.program == Program::Tapsmith) return designAndSave<TapsmithEngine, Program::Tapsmith>(c, format);
    return designAndSave<PolesmithEngine, Program::Polesmith>(c, format);
}

// The listing's values: every number in the body (after the header's "*/" line) written as
// the number formats write one.
std::vector<double> listedValues(const std::string& listing)
{
    std::vector<double> values;
    const std::size_t body = listing.find("*/\r\n");
    if (body == std::string::npos) return values;
    static const std::regex number(R"([-+]?\d\.\d+E[-+]\d{3})");
    const std::string text = listing.substr(body);
    for (std::sregex_iterator i(text.begin(), text.end(), number), end; i != end; ++i)
        values.push_back(std::strtod(i->str().c_str(), nullptr));
    return values;
}

// The worst deviations of the header, in band order: one line each in Tapsmith, one line
// for all in Polesmith.
std::vector<double> headerWorstDeviations(const std::string& listing, int bands)
{
    const std::string title = "Worst deviations (dB): \r\n";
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

// The lines of the header that begin with "WARNING: ".
std::vector<std::string> warningLines(const std::string& listing)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("WARNING: ", 0) == 0) lines.push_back(line.substr(0, line.size() - 1));
    return lines;
}

struct ListedTruth {
    std::vector<double> values;
    std::vector<std::vector<double>> bands;  // low, high, least dB, largest dB
    int stable = -1;
    int zero = -1;
    int rewritten = -1;
};

std::map<std::string, ListedTruth> readTruths()
{
    std::map<std::string, ListedTruth> truths;
    for (const auto& [name, rows] : referenceCases("listed_cases.txt")) {
        ListedTruth& t = truths[name];
        for (const TaggedRow& row : rows) {
            const std::vector<double>& v = row.values;
            if (row.tag == "values") t.values = v;
            else if (row.tag == "band") t.bands.push_back(v);
            else if (row.tag == "stable" && v.size() == 1) t.stable = static_cast<int>(v[0]);
            else if (row.tag == "zero" && v.size() == 1) t.zero = static_cast<int>(v[0]);
            else if (row.tag == "rewritten" && v.size() == 1) t.rewritten = static_cast<int>(v[0]);
        }
    }
    return truths;
}

// The band report's worst deviation of a band whose levels lie between least and largest
// dB: in a Polesmith passband the larger of its fall below 0 dB and its rise above it, both
// programs' highest level in a stopband; a Tapsmith passband (level 0 dB) mirrors a dip
// above 0 dB, 20 log10(2 - 10^(R/20)), and takes the larger of its two sides.
double expectedWorst(Program program, bool pass, double least, double largest)
{
    if (!pass) return largest;
    if (program == Program::Polesmith) return std::max(-least, largest);
    const auto side = [](double r) { return r > 0.0 ? r : 20.0 * std::log10(2.0 - std::pow(10.0, r / 20.0)); };
    return std::max(side(least), side(largest));
}

bool isPassBand(FilterClass c, int band)
{
    switch (c) {
    case FilterClass::LowPass: return band == 0;
    case FilterClass::HighPass: return band == 1;
    case FilterClass::BandPass: return band == 1;
    default: return band != 1;
    }
}

class ListedValues : public testing::TestWithParam<ListedCase> {};

TEST_P(ListedValues, TheListingReportsItsOwnValues)
{
    static const std::map<std::string, ListedTruth> truths = readTruths();
    const ListedCase& c = GetParam();
    const auto found = truths.find(c.name);
    ASSERT_NE(found, truths.end()) << "no case " << c.name << " in listed_cases.txt";
    const ListedTruth& truth = found->second;

    const SavedCase saved = designAndSave(c, c.format);
    ASSERT_FALSE(saved.listing.empty());
    EXPECT_TRUE(saved.designedStable) << "the designed filter itself is broken";

    // The reference speaks of these very decimals.
    EXPECT_EQ(listedValues(saved.listing), truth.values);

    // Each band's worst deviation is that of the listed values, within the measurement's
    // 0.001 dB; an unstable listed filter has no response to measure (its band reports are
    // grey), only its warning.
    const int bands = static_cast<int>(truth.bands.size());
    const std::vector<double> worst = headerWorstDeviations(saved.listing, bands);
    ASSERT_EQ(static_cast<int>(worst.size()), bands);
    for (int i = 0; i < bands && truth.stable == 1; ++i) {
        const std::vector<double>& b = truth.bands[static_cast<std::size_t>(i)];
        ASSERT_EQ(b.size(), 4u);
        EXPECT_NEAR(worst[i], expectedWorst(c.program, isPassBand(c.filterClass, i), b[2], b[3]), 1e-3)
            << "band " << i + 1;
    }

    // The warnings say what the reference finds broken in the listed filter.
    const std::vector<std::string> warnings = warningLines(saved.listing);
    const auto says = [&](const std::string& part) {
        for (const std::string& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_EQ(says("unstable"), truth.stable == 0);
    EXPECT_EQ(says("all zero"), truth.zero == 1);
    const std::string unwritable = "WARNING: the Single number format cannot write these " +
                                   std::to_string(c.otherBits) + "-bit fractions; choose Double";
    EXPECT_EQ(std::find(warnings.begin(), warnings.end(), unwritable) != warnings.end(), truth.rewritten > 0)
        << testing::PrintToString(warnings);
}

std::string caseName(const testing::TestParamInfo<ListedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ListedValues, testing::ValuesIn(CASES), caseName);
INSTANTIATE_TEST_SUITE_P(SingleFormat, ListedValues, testing::ValuesIn(SINGLE_FORMAT_CASES), caseName);

// Writes the saved listing of every case, after a line of its exact band edges, for
// tests/reference/listed_reference.py, which runs it with the output path in LISTED_LISTINGS;
// disabled otherwise. A fixed-point case in the
// Single format also writes its Double-format twin, whose digits give the rounded integers.
TEST(ListedValuesWriter, DISABLED_Write)
{
    const char* path = std::getenv("LISTED_LISTINGS");
    if (!path) GTEST_SKIP() << "LISTED_LISTINGS names the output file";
    std::ofstream out(path, std::ios::binary);
    char number[32];
    std::vector<ListedCase> all = CASES;
    all.insert(all.end(), SINGLE_FORMAT_CASES.begin(), SINGLE_FORMAT_CASES.end());
    for (const ListedCase& c : all) {
        // The header writes the edges in 10 digits; near a pole on the circle the response
        // moves within the last of them.
        out << "edges " << c.name;
        for (double e : c.edges) {
            std::snprintf(number, sizeof number, " %.17g", e);
            out << number;
        }
        out << "\n";
        out << "listing " << c.name << "\n" << designAndSave(c, c.format).listing << "end listing\n";
        if (c.format == SINGLE && c.precision == Precision::FixedOther)
            out << "listing " << c.name << "_twin\n" << designAndSave(c, DOUBLE).listing << "end listing\n";
    }
}

}  // namespace
