// IIR_OK is a promise about the filter as the engine hands it out (iir_design.h,
// iir_sections.h): every denominator strictly stable, the peak gain over 0 ... fs/2 within
// 0.01 dB of 1, every passband within its bounds (Chebyshev and elliptic between -rippleDb
// and 0 dB, Butterworth between -3.0103 dB and 0 dB, each with 0.01 dB to spare). Each case
// of the table is designed as a direct form or as sections; the stored values it reaches
// (handed out, or held in the workspace and rebuilt from the design's roots where it is
// refused) are judged in 40 digits by tests/reference/iir_promise_reference.py, and the
// engine must hand out exactly those the judgement keeps and refuse, with IIR_MATH_ERROR,
// those it breaks. The breaches are edges within about 1e-5 of 0 or fs/2, or two edges
// 3e-14 apart (zeros rounded onto z = 1 or z = -1 beside poles 1e-11 from it: passbands at
// -50 to -5900 dB, peaks of +6 to +91 dB), and poles crowded near z = 1 or z = -1 in the
// direct form (passbands that droop by 0.015 to 9 dB beyond their ripple).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "iir/iir_case_names.h"
#include "iir/iir_sections.h"
#include "numeric/stability.h"

namespace {

enum class Form { Direct, Sections };

struct PromiseCase {
    const char* name;
    Form form;
    IirPrototype kind;
    IirShape shape;
    int16_t order;  // the engine's (prototype) order
    double rippleDb, fs, passEdge, otherPassEdge, stopEdge;
};
void PrintTo(const PromiseCase& c, std::ostream* os) { *os << c.name; }

constexpr Form DIRECT = Form::Direct;
constexpr Form SECTIONS = Form::Sections;

// clang-format off
const PromiseCase CASES[] = {
    // Sound designs: the start-up bands of each class, the largest orders, narrow bands and
    // edges near the ends that the stored values still describe.
    {"elliptic_lowpass_4_direct", DIRECT, ELLIPTIC, LOW_PASS, 4, 0.4455, 1, 0.225, 0, 0.275},
    {"elliptic_lowpass_24_direct", DIRECT, ELLIPTIC, LOW_PASS, 24, 0.4455, 1, 0.225, 0, 0.275},
    {"elliptic_lowpass_24_sections", SECTIONS, ELLIPTIC, LOW_PASS, 24, 0.4455, 1, 0.225, 0, 0.275},
    {"chebyshev_lowpass_24_sections_narrow", SECTIONS, CHEBYSHEV, LOW_PASS, 24, 0.5, 1, 0.1, 0, 0.15},
    {"butterworth_highpass_8_direct", DIRECT, BUTTERWORTH, HIGH_PASS, 8, 0.4455, 1, 0.275, 0, 0.225},
    {"chebyshev_bandpass_24_direct", DIRECT, CHEBYSHEV, BAND_PASS, 12, 0.4455, 1, 0.325, 0.175, 0.125},
    {"elliptic_bandstop_24_direct", DIRECT, ELLIPTIC, BAND_STOP, 12, 0.4455, 1, 0.375, 0.125, 0.175},
    {"elliptic_bandstop_24_sections", SECTIONS, ELLIPTIC, BAND_STOP, 12, 0.4455, 1, 0.375, 0.125, 0.175},
    {"butterworth_bandstop_24_sections", SECTIONS, BUTTERWORTH, BAND_STOP, 12, 0.4455, 1, 0.375, 0.125, 0.175},
    {"elliptic_lowpass_2_direct_at_0_0004", DIRECT, ELLIPTIC, LOW_PASS, 2, 0.56543831540398259, 1,
     0.0004043640802624552, 0, 0.0058670939192797741},
    {"elliptic_bandpass_4_direct_30_hz_wide", DIRECT, ELLIPTIC, BAND_PASS, 2, 0.0021515220874341956,
     33217.611703669791, 13200.877076529732, 13170.718414801368, 1296.5690201874925},
    {"chebyshev_bandstop_4_direct_0_0007_wide", DIRECT, CHEBYSHEV, BAND_STOP, 2, 1.0906385900663766, 1,
     0.1272373540856031, 0.12655069810025177, 0},
    {"chebyshev_highpass_2_direct_at_0_0005", DIRECT, CHEBYSHEV, HIGH_PASS, 2, 0.63529411764705879, 1,
     0.00053406576638437482, 0, 0},
    {"elliptic_highpass_22_direct_sharp", DIRECT, ELLIPTIC, HIGH_PASS, 22, 0.44552789422304506, 1, 0.2525, 0, 0.2475},
    // Zeros rounded onto z = 1 beside poles within 1e-10 of it: an edge within 1e-5 of 0.
    {"elliptic_bandstop_8_sections_edge_1e-11", SECTIONS, ELLIPTIC, BAND_STOP, 4, 0x1.fe7976f8a5c6ap-12, 1,
     0x1.631d000000000p-2, 0x1.506eb4c915a81p-37, 0x1.7434000000000p-4},
    {"elliptic_bandstop_8_sections_edge_6e-11", SECTIONS, ELLIPTIC, BAND_STOP, 4, 0x1.1f2184b8b07c2p-1, 1,
     0x1.993a0a7f1b10ap-3, 0x1.0841c43176eb1p-34, 0x1.daa47fa60b5b1p-4},
    {"chebyshev_bandstop_20_sections_edge_1e-9", SECTIONS, CHEBYSHEV, BAND_STOP, 10, 0x1.4c2bcb4aa7174p+1, 1,
     0x1.d8385c092d5a6p-2, 0x1.3ef6a8ff99af3p-30, 0x1.a603817e0058cp-4},
    {"elliptic_highpass_8_sections_edge_5e-9", SECTIONS, ELLIPTIC, HIGH_PASS, 8, 0.44552789422304506, 1,
     5.1510980233347013e-09, 0, 2.5755490116673506e-09},
    {"butterworth_bandpass_2_direct_edge_4e-315", DIRECT, BUTTERWORTH, BAND_PASS, 1, 0, 1, 0.12529182879377432,
     4.4140325732615285e-315, 0},
    {"butterworth_bandpass_2_sections_edge_4e-315", SECTIONS, BUTTERWORTH, BAND_PASS, 1, 0, 1, 0.12529182879377432,
     4.4140325732615285e-315, 0},
    // The same next to fs/2.
    {"elliptic_bandstop_16_sections_edge_at_half", SECTIONS, ELLIPTIC, BAND_STOP, 8, 0x1.fcaa21fb7d7bfp-4, 1,
     0x1.ffffffffe13aap-2, 0x1.8e04c31e7c95ap-5, 0x1.d72e439a0d3a2p-3},
    {"chebyshev_bandstop_20_sections_edge_at_half", SECTIONS, CHEBYSHEV, BAND_STOP, 10, 0x1.8c0eb240ea6eap-1, 1,
     0x1.ffffffef7937dp-2, 0x1.ea5be09c2b0d2p-3, 0x1.c493efdc5a6b6p-2},
    {"chebyshev_lowpass_21_sections_edge_at_half", SECTIONS, CHEBYSHEV, LOW_PASS, 21, 0.44552789422304506, 1,
     0.49999997601167079, 0, 0.49999998800583539},
    {"butterworth_bandstop_4_direct_edge_at_half", DIRECT, BUTTERWORTH, BAND_STOP, 2, 2.3824673838406958,
     13131.786175326162, 6565.8930876630802, 219.01338658169672, 1e-300},
    {"butterworth_bandstop_4_sections_edge_at_half", SECTIONS, BUTTERWORTH, BAND_STOP, 2, 2.3824673838406958,
     13131.786175326162, 6565.8930876630802, 219.01338658169672, 1e-300},
    // Two edges within 3e-14.
    {"chebyshev_bandstop_2_direct_edges_3e-14_apart", DIRECT, CHEBYSHEV, BAND_STOP, 1, 0x1.f9b946a94ce0fp+0, 1,
     0x1.91ac0cc95c072p-4, 0x1.91ac0cc95b937p-4, 0x1.91ac0cc95bcadp-4},
    // Direct forms whose poles crowd z = 1 or z = -1: the stored passband droops.
    {"elliptic_lowpass_13_direct", DIRECT, ELLIPTIC, LOW_PASS, 13, 0.5091572817339255, 1, 0.03293035466416186, 0,
     0.2714729309082031},
    {"elliptic_highpass_23_direct_sharp", DIRECT, ELLIPTIC, HIGH_PASS, 23, 0.44552789422304506, 1, 0.2525, 0, 0.2475},
    {"elliptic_lowpass_7_direct_at_0_0057", DIRECT, ELLIPTIC, LOW_PASS, 7, 0x1.b54652e3ef359p+0, 1,
     0x1.73140ab1b01a8p-8, 0, 0x1.0211d0545f169p-3},
    {"elliptic_highpass_7_direct_at_0_498", DIRECT, ELLIPTIC, HIGH_PASS, 7, 0x1.3024d5e5dd435p+0, 1,
     0x1.fe23aec9b2bfep-2, 0, 0x1.933bc892df02dp-2},
    {"chebyshev_lowpass_16_direct_at_0_469", DIRECT, CHEBYSHEV, LOW_PASS, 16, 0x1.2ab73f643f0ecp-3, 1,
     0x1.dfc43e90302a4p-2, 0, 0},
    {"butterworth_highpass_3_direct_3e-6_wide_at_half", DIRECT, BUTTERWORTH, HIGH_PASS, 3, 3.0103, 1, 0.499997, 0,
     0.45},
    {"butterworth_lowpass_15_direct_at_0_470", DIRECT, BUTTERWORTH, LOW_PASS, 15, 0, 1, 0x1.e158cd5c3949cp-2, 0, 0},
};
// clang-format on

// The stored values a design reaches: its stages (one for the direct form), each b[0 .. n]
// and a[0 .. n]. Direct form: the polynomials in the workspace, handed out or not.
// Sections: built from the design's roots by the engine's own pairing and scaling, which
// iirDesignSections hands out unchanged where it designs (checked below).
using Stages = std::vector<std::pair<std::vector<double>, std::vector<double>>>;

Stages storedValues(const PromiseCase& c)
{
    IirWorkspace w;
    Stages stages;
    if (c.form == DIRECT) {
        int16_t zOrder = 0;
        double den[IIR_CAPACITY], num[IIR_CAPACITY];
        iirDesign(w, c.kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge, c.stopEdge, &zOrder, den,
                  num);
        if (w.zOrder < 1) return stages;
        stages.emplace_back(std::vector<double>(w.numerator, w.numerator + w.zOrder + 1),
                            std::vector<double>(w.denominator, w.denominator + w.zOrder + 1));
        return stages;
    }
    if (iirDesignRoots(w, c.kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge, c.stopEdge) !=
        IIR_OK)
        return stages;
    IirSection sections[IIR_MAX_SECTIONS];
    const int count = pairSections(&w.zRoots[0], &w.zRoots[w.zOrder], w.zOrder, sections);
    if (count < 1 || !scaleSections(sections, count, w.gain)) return stages;
    for (int k = 0; k < count; ++k) {
        const IirSection& s = sections[k];
        stages.emplace_back(std::vector<double>(s.b, s.b + s.order + 1), std::vector<double>(s.a, s.a + s.order + 1));
    }
    return stages;
}

struct Judgement {
    bool keeps = false;
    double peakDb = 0.0, peakAt = 0.0, passMinDb = 0.0, passMinAt = 0.0, levelDb = 0.0;
    Stages stages;
};

// tests/reference/iir_promise_cases.txt, by case name.
std::map<std::string, Judgement> judgements()
{
    std::map<std::string, Judgement> all;
    std::ifstream in(std::string(REFERENCE_DIR) + "/iir_promise_cases.txt");
    std::string line;
    Judgement* current = nullptr;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "case") {
            std::string name;
            fields >> name;
            current = &all[name];
        } else if (tag == "stage" && current) {
            int n = 0;
            fields >> n;
            std::vector<double> b(static_cast<size_t>(n + 1)), a(static_cast<size_t>(n + 1));
            std::string v;
            for (double& x : b) fields >> v, x = std::strtod(v.c_str(), nullptr);
            for (double& x : a) fields >> v, x = std::strtod(v.c_str(), nullptr);
            current->stages.emplace_back(b, a);
        } else if (tag == "judged" && current) {
            std::string verdict;
            fields >> verdict >> current->peakDb >> current->peakAt >> current->passMinDb >> current->passMinAt >>
                current->levelDb;
            current->keeps = verdict == "keeps";
        }
    }
    return all;
}

// Whether `values` are the judged values: the denominators to the last bit, the numerators
// within 1e-8 of theirs. A section's numerator is scaled by the peak of the partial cascade
// before it, whose last digits are those of the peak measurement (numeric/peak_gain); a
// change of 1e-8 in a gain moves the response by 1e-7 dB, far inside the 0.001 dB the
// reference keeps from every limit.
bool sameStoredValues(const Stages& values, const Stages& judged)
{
    if (values.size() != judged.size()) return false;
    for (size_t k = 0; k < values.size(); ++k) {
        const auto& [b, a] = values[k];
        const auto& [jb, ja] = judged[k];
        if (a != ja || b.size() != jb.size()) return false;
        for (size_t i = 0; i < b.size(); ++i)
            if (!(std::fabs(b[i] - jb[i]) <= 1e-8 * std::fabs(jb[i]))) return false;
    }
    return true;
}

class IirPromise : public testing::TestWithParam<PromiseCase> {};

TEST_P(IirPromise, HandsOutWhatKeepsThePromiseAndRefusesTheRest)
{
    const PromiseCase& c = GetParam();
    static const std::map<std::string, Judgement> truth = judgements();
    const auto found = truth.find(c.name);
    ASSERT_NE(found, truth.end()) << c.name << " is not in iir_promise_cases.txt: run iir_promise_reference.py";
    const Judgement& j = found->second;
    // The judgement is of exactly these values.
    ASSERT_TRUE(sameStoredValues(storedValues(c), j.stages)) << "the stored values moved: run iir_promise_reference.py";
    const std::string figures = " (40 digits: peak " + std::to_string(j.peakDb) + " dB at " + std::to_string(j.peakAt) +
                                ", passband down to " + std::to_string(j.passMinDb) + " dB at " +
                                std::to_string(j.passMinAt) + ", level " + std::to_string(j.levelDb) + " dB)";

    int result = 0;
    Stages handedOut;
    if (c.form == DIRECT) {
        int16_t zOrder = 0;
        double den[IIR_CAPACITY], num[IIR_CAPACITY];
        result = iirDesign(c.kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge, c.stopEdge, &zOrder,
                           den, num);
        if (result == IIR_OK)
            handedOut.emplace_back(std::vector<double>(num, num + zOrder + 1),
                                   std::vector<double>(den, den + zOrder + 1));
    } else {
        IirSection sections[IIR_MAX_SECTIONS];
        int count = 0;
        result = iirDesignSections(c.kind, c.shape, c.order, c.rippleDb, c.fs, c.passEdge, c.otherPassEdge, c.stopEdge,
                                   &count, sections);
        for (int k = 0; result == IIR_OK && k < count; ++k) {
            const IirSection& s = sections[k];
            handedOut.emplace_back(std::vector<double>(s.b, s.b + s.order + 1),
                                   std::vector<double>(s.a, s.a + s.order + 1));
        }
    }
    if (j.keeps) {
        ASSERT_EQ(result, IIR_OK) << c.name << figures;
        EXPECT_TRUE(sameStoredValues(handedOut, j.stages)) << c.name;
        EXPECT_EQ(handedOut, storedValues(c)) << c.name;  // what is judged is what is handed out
        for (const auto& [b, a] : handedOut)
            EXPECT_TRUE(strictlyStable(a.data(), static_cast<int>(a.size()) - 1)) << c.name;
    } else {
        EXPECT_EQ(result, IIR_MATH_ERROR) << c.name << figures;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IirPromise, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<PromiseCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = 'm';
                             return name;
                         });

// Writes every case's stored values (hexadecimal, exact) for
// tests/reference/iir_promise_reference.py, which runs it with the output path in
// IIR_PROMISE_DESIGNS; disabled otherwise.
TEST(IirPromiseWriter, DISABLED_Write)
{
    const char* path = std::getenv("IIR_PROMISE_DESIGNS");
    if (!path) GTEST_SKIP() << "IIR_PROMISE_DESIGNS names the output file";
    std::ofstream out(path);
    char text[64];
    const auto hex = [&](double v) {
        std::snprintf(text, sizeof text, " %a", v);
        return std::string(text);
    };
    for (const PromiseCase& c : CASES) {
        out << "case " << c.name << " " << static_cast<int>(c.kind) << " " << static_cast<int>(c.shape) << " "
            << c.order << hex(c.rippleDb) << hex(c.fs) << hex(c.passEdge) << hex(c.otherPassEdge) << hex(c.stopEdge)
            << "\n";
        for (const auto& [b, a] : storedValues(c)) {
            out << "stage " << b.size() - 1;
            for (double v : b) out << hex(v);
            for (double v : a) out << hex(v);
            out << "\n";
        }
    }
}

}  // namespace
