// Fit > Size against brute force on a table of specifications of both programs in IEEE 64 and
// 32 bits and 16, 12 and 8-bit fixed point: the answer is the smallest allowed size whose
// design pass, run by COMPUTE, meets by the verdict of checkMeets. The brute force designs
// every allowed size from the least one up through the whole cycle; its minimum is committed in
// tests/reference/fit_minimum.txt, written by the disabled test FitTable.DISABLED_WriteReference:
//
//     FIT_REFERENCE=tests/reference/fit_minimum.txt build/tests/app_tests \
//         --gtest_also_run_disabled_tests --gtest_filter=FitTable.DISABLED_WriteReference
//
// Among the cases, the three the old search answered wrong: the Tapsmith low pass at 0.01 dB
// and -80 dB in 16 bits (50 meets; the old search said no size meets), Polesmith's elliptic low
// pass in 16-bit direct form (order 7 meets below its estimate of 9) and the Tapsmith band pass
// in 8 bits (33 meets; the old search answered 81).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "app/fit.h"
#include "app/settings.h"
#include "document/commands.h"
#include "document/meets.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/case_names.h"
#include "support/fake_platform.h"

namespace {

struct FitCase {
    std::string name;
    Program program;
    FilterClass filterClass;
    std::vector<double> edges;  // low and high edge of each band, normalized
    double passDb, stopDb;      // every passband's and every stopband's deviation field
    Precision precision;
    AnalogPrototype prototype = AnalogPrototype::Elliptic;    // Polesmith
    FilterStructure structure = FilterStructure::DirectForm;  // Polesmith
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

using P = Precision;
using F = FilterClass;
constexpr Program TAP = Program::Tapsmith;
constexpr Program POLE = Program::Polesmith;
constexpr AnalogPrototype ELL = AnalogPrototype::Elliptic;
constexpr AnalogPrototype BUT = AnalogPrototype::Butterworth;
constexpr AnalogPrototype CHE = AnalogPrototype::Chebyshev;
constexpr FilterStructure SOS = FilterStructure::Sections;
constexpr FilterStructure DIRECT = FilterStructure::DirectForm;

// clang-format off
const FitCase CASES[] = {
    {"Tapsmith low pass 0.01 dB 80 dB 16 bits", TAP, F::LowPass, {0, 0.2, 0.3, 0.5}, 0.01, -80, P::Fixed16},
    {"Tapsmith band pass 30 dB 8 bits", TAP, F::BandPass, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 1, -30, P::Fixed8},
    {"Tapsmith low pass 60 dB", TAP, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.1, -60, P::Ieee64},
    {"Tapsmith low pass 60 dB IEEE 32", TAP, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.1, -60, P::Ieee32},
    {"Tapsmith low pass 60 dB 16 bits", TAP, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.1, -60, P::Fixed16},
    {"Tapsmith low pass 50 dB 12 bits wide", TAP, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.1, -50, P::FixedOther},
    {"Tapsmith low pass 30 dB 8 bits", TAP, F::LowPass, {0, 0.2, 0.3, 0.5}, 1, -30, P::Fixed8},
    {"Tapsmith low pass 70 dB 0.3 16 bits", TAP, F::LowPass, {0, 0.3, 0.33, 0.5}, 0.05, -70, P::Fixed16},
    {"Tapsmith low pass 70 dB narrow", TAP, F::LowPass, {0, 0.1, 0.12, 0.5}, 0.05, -70, P::Ieee64},
    {"Tapsmith low pass 70 dB narrow 16 bits", TAP, F::LowPass, {0, 0.1, 0.12, 0.5}, 0.05, -70, P::Fixed16},
    {"Tapsmith low pass 50 dB 12 bits", TAP, F::LowPass, {0, 0.05, 0.1, 0.5}, 0.1, -50, P::FixedOther},
    {"Tapsmith high pass 60 dB", TAP, F::HighPass, {0, 0.2, 0.25, 0.5}, 0.1, -60, P::Ieee64},
    {"Tapsmith high pass 70 dB 16 bits", TAP, F::HighPass, {0, 0.2, 0.25, 0.5}, 0.1, -70, P::Fixed16},
    {"Tapsmith high pass 50 dB 12 bits", TAP, F::HighPass, {0, 0.2, 0.25, 0.5}, 0.2, -50, P::FixedOther},
    {"Tapsmith band pass 60 dB", TAP, F::BandPass, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, 0.1, -60, P::Ieee64},
    {"Tapsmith band pass 70 dB 16 bits", TAP, F::BandPass, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, 0.5, -70, P::Fixed16},
    {"Tapsmith band pass 50 dB 12 bits", TAP, F::BandPass, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, 0.2, -50, P::FixedOther},
    {"Tapsmith band stop 50 dB IEEE 32", TAP, F::BandStop, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 0.1, -50, P::Ieee32},
    {"Tapsmith band stop 60 dB 16 bits", TAP, F::BandStop, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 0.1, -60, P::Fixed16},
    {"Tapsmith band stop 30 dB 8 bits", TAP, F::BandStop, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 1, -30, P::Fixed8},
    {"Tapsmith high pass 30 dB 8 bits", TAP, F::HighPass, {0, 0.2, 0.3, 0.5}, 1, -30, P::Fixed8},
    {"Polesmith elliptic low pass 60 dB 16 bits", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -60, P::Fixed16, ELL, DIRECT},
    {"Polesmith elliptic low pass 60 dB", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -60, P::Ieee64, ELL, DIRECT},
    {"Polesmith elliptic low pass 60 dB 12 bits", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -60, P::FixedOther, ELL, DIRECT},
    {"Polesmith elliptic low pass 60 dB 16 bits sections", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -60, P::Fixed16, ELL, SOS},
    {"Polesmith Butterworth low pass 40 dB", POLE, F::LowPass, {0, 0.2, 0.3, 0.5}, 1, -40, P::Ieee64, BUT, DIRECT},
    {"Polesmith Butterworth low pass 40 dB 16 bits", POLE, F::LowPass, {0, 0.2, 0.3, 0.5}, 1, -40, P::Fixed16, BUT, DIRECT},
    {"Polesmith Chebyshev low pass 50 dB", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -50, P::Ieee64, CHE, DIRECT},
    {"Polesmith Chebyshev high pass 50 dB 16 bits", POLE, F::HighPass, {0, 0.2, 0.25, 0.5}, 0.5, -50, P::Fixed16, CHE, DIRECT},
    {"Polesmith elliptic band pass 50 dB 12 bits", POLE, F::BandPass, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, 1, -50, P::FixedOther, ELL, DIRECT},
    {"Polesmith elliptic band stop 50 dB 16 bits sections", POLE, F::BandStop, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 0.5, -50, P::Fixed16, ELL, SOS},
    {"Polesmith Chebyshev band pass 30 dB 8 bits", POLE, F::BandPass, {0, 0.1, 0.15, 0.25, 0.3, 0.5}, 1, -30, P::Fixed8, CHE, SOS},
    {"Polesmith elliptic high pass 40 dB 8 bits", POLE, F::HighPass, {0, 0.2, 0.25, 0.5}, 1, -40, P::Fixed8, ELL, DIRECT},
    {"Polesmith Butterworth band stop 40 dB", POLE, F::BandStop, {0, 0.15, 0.2, 0.3, 0.35, 0.5}, 1, -40, P::Ieee64, BUT, DIRECT},
    {"Polesmith elliptic low pass 60 dB 8 bits", POLE, F::LowPass, {0, 0.2, 0.25, 0.5}, 0.5, -60, P::Fixed8, ELL, DIRECT},
};
// clang-format on

// The brute force stops looking for a Tapsmith length that meets here: every case of the
// table has one below it.
constexpr int TAPSMITH_SCAN_LIMIT = 600;

// One program's document, engine and cycle on the fake platform, set to a case.
class Session {
public:
    explicit Session(const FitCase& c) : doc_(createDocument(c.program))
    {
        if (c.program == Program::Tapsmith) engine_ = std::make_unique<TapsmithEngine>();
        else engine_ = std::make_unique<PolesmithEngine>();
        cycle_ = std::make_unique<DesignCycle>(*doc_, ui, *engine_, buildCoefficientListing);
        ui.cycle = cycle_.get();
        cycle_->send(CmdStartupReset);
        if (c.program == Program::Polesmith) {
            cycle_->choosePrototype(c.prototype);
            chooseStructure(*cycle_, c.structure);
        }
        selectFilterClass(*cycle_, c.filterClass, std::nullopt, false);
        for (int i = 0; i < doc_->spec.bandCount; ++i) {
            BandSpec& b = doc_->spec.bands[i];
            b.lowEdge = c.edges[static_cast<std::size_t>(2 * i)];
            b.highEdge = c.edges[static_cast<std::size_t>(2 * i + 1)];
            b.deviation = b.kind == BandKind::Stop ? c.stopDb : c.passDb;
        }
        if (c.precision == Precision::FixedOther) chooseOtherFixedPrecision(*cycle_, 12);
        else choosePrecision(*cycle_, c.precision);
        ui.clear();
    }

    DesignDocument& doc() { return *doc_; }
    DesignCycle& cycle() { return *cycle_; }
    DesignEngine& engine() { return *engine_; }

    // The smallest allowed size whose COMPUTE meets, from the least one up; 0 when none does
    // up to `upTo`.
    int bruteForce(int upTo)
    {
        for (int size = 1; size <= upTo; ++size) {
            const std::string text = std::to_string(size);
            if (engine_->checkRequest(*doc_, text).verdict != SizeCheck::Verdict::Design) continue;
            ui.typeSizeBox(text);
            cycle_->send(CmdCompute);
            if (doc_->designValid && checkMeets(*doc_).meets) return size;
        }
        return 0;
    }

    FakePlatform ui;

private:
    std::unique_ptr<DesignDocument> doc_;
    std::unique_ptr<DesignEngine> engine_;
    std::unique_ptr<DesignCycle> cycle_;
};

std::map<std::string, int> readReference()
{
    std::ifstream in(REFERENCE_DIR "/fit_minimum.txt");
    std::map<std::string, int> minimum;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        minimum[line.substr(0, tab)] = std::stoi(line.substr(tab + 1));
    }
    return minimum;
}

struct FitTable : testing::TestWithParam<FitCase> {};

TEST_P(FitTable, TheAnswerIsTheBruteForceMinimum)
{
    const FitCase& c = GetParam();
    static const std::map<std::string, int> reference = readReference();
    const auto expected = reference.find(c.name);
    ASSERT_NE(expected, reference.end()) << "no brute-force minimum committed for " << c.name;
    // On the process's thread budget, and on one thread, where every batch is a single design.
    for (int threads : {0, 1}) {
        Session s(c);
        s.ui.typeSizeBox("3");
        s.ui.clear();
        FitSizeOptions options;
        options.threads = threads;
        const FitSizeResult result = fitSize(s.cycle(), options);
        const std::string name = c.program == Program::Tapsmith ? "NCOEFF" : "ORDER";
        if (expected->second == 0) {
            EXPECT_EQ(result, FitSizeResult::NoneMeets);
            ASSERT_EQ(s.ui.boxes.size(), 1u);
            EXPECT_THAT(s.ui.boxes[0].text, testing::StartsWith("No " + name + " up to "));
            EXPECT_EQ(s.ui.boxes[0].caption, "ERROR");
            continue;
        }
        EXPECT_EQ(result, FitSizeResult::Answered);
        EXPECT_EQ(s.doc().requestedSize, expected->second) << threads << " threads";
        EXPECT_EQ(s.ui.sizeBox, std::to_string(expected->second));
        EXPECT_TRUE(s.doc().designValid);
        EXPECT_TRUE(checkMeets(s.doc()).meets);
        for (const RecordedBox& box : s.ui.boxes) EXPECT_EQ(box.caption, "NOTE") << box.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Specifications, FitTable, testing::ValuesIn(CASES),
                         [](const auto& info) { return identifierOf(info.param.name); });

TEST(FitTableReference, HoldsEveryCaseOnce)
{
    const std::map<std::string, int> reference = readReference();
    EXPECT_EQ(reference.size(), std::size(CASES));
    EXPECT_GE(std::size(CASES), 30u);
}

TEST(FitTable, DISABLED_WriteReference)
{
    const char* path = std::getenv("FIT_REFERENCE");
    if (!path) GTEST_SKIP() << "FIT_REFERENCE names the output file";
    std::ostringstream out;
    out << "# The smallest allowed size whose design pass meets, by brute force over every allowed\n"
           "# size from the least one up (0: no order up to 24 meets). Written by\n"
           "# FitTable.DISABLED_WriteReference of tests/app/fit_table_test.cpp.\n";
    for (const FitCase& c : CASES) {
        Session s(c);
        const int upTo = c.program == Program::Tapsmith ? TAPSMITH_SCAN_LIMIT : IIR_MAX_ORDER;
        const int minimum = s.bruteForce(upTo);
        if (c.program == Program::Tapsmith) EXPECT_GT(minimum, 0) << c.name << ": no length up to the scan limit meets";
        out << c.name << "\t" << minimum << "\n";
    }
    std::ofstream(path) << out.str();
}

}  // namespace
