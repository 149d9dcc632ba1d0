// The response and the worst deviations of filters as the programs design them: the
// order-24 elliptic low pass (whose denominator's transform falls to 1e-7 in the pass
// band), and the writer of the designed cases that tests/reference/deviation_reference.py
// measures independently.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"

namespace {

using testing::IsEmpty;

// The ideal elliptic low pass of the Polesmith start-up bands at order 24, from scipy
// (tests/reference/deviation_cases.txt, line "order24"): its pass band ripple and its level
// at the pass band edge 0.225.
struct Order24Reference {
    double ripple = 0.0;
    double edgeLevel = 0.0;
};

Order24Reference readOrder24Reference()
{
    std::ifstream in(std::string(REFERENCE_DIR) + "/deviation_cases.txt");
    std::string line;
    Order24Reference r;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "order24") fields >> r.ripple >> r.edgeLevel;
    }
    return r;
}

struct PolesmithResponse : ProgramSession<PolesmithEngine, Program::Polesmith> {};

TEST_F(PolesmithResponse, Order24PassbandIsTheEllipticRippleNotTheDenominatorFloor)
{
    const Order24Reference ref = readOrder24Reference();
    ASSERT_GT(ref.ripple, 0.0) << "no order24 line in deviation_cases.txt";
    EXPECT_THAT(compute("24"), IsEmpty());
    ASSERT_TRUE(doc->designValid);
    ASSERT_EQ(doc->designed.count, 25);

    // The designed values carry the rounding of the polynomial expansion: their pass band
    // falls 2e-4 dB further than the ideal filter's, far below the 0.005 dB allowed here.
    const BandSpec& pass = doc->spec.bands[0];
    EXPECT_NEAR(pass.worstDeviation, ref.ripple, 0.005);
    EXPECT_NEAR(pass.worstDeviation, -ref.edgeLevel, 0.005);
    EXPECT_LT(doc->spec.bands[1].worstDeviation, -100.0);

    // The plotted points of the pass band lie within the ripple, none at the +70 dB the
    // floor under |A|^2 made of them.
    for (int k = 0; k < doc->responsePoints; ++k) {
        const double f = doc->response.responseFrequency[k];
        const double m = doc->response.responseMagnitude[k];
        ASSERT_TRUE(std::isfinite(m)) << f;
        if (f > pass.highEdge) break;
        EXPECT_LE(m, 0.005) << f;
        EXPECT_GE(m, -ref.ripple - 0.005) << f;
    }
    // The listing's header reports the same.
    const auto at = ui.listing.find("Worst deviations (dB): \r\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream header(ui.listing.substr(at + 25));
    double listedPass = 0.0;
    header >> listedPass;
    EXPECT_NEAR(listedPass, ref.ripple, 0.005);
}

// The filters whose worst deviations tests/document/worst_deviation_test.cpp checks, as
// the programs design them from their bands. Run by the reference script (see
// tests/reference/deviation_reference.py), which passes the output path in
// DEVIATION_DESIGNS; disabled otherwise.
struct DesignCase {
    const char* name;
    Program program;
    FilterClass filterClass;
    const char* size;
    std::vector<double> edges;  // low and high edge of each band, normalized
};

template <class Engine, Program P>
struct CaseSession : ProgramSession<Engine, P> {
    void TestBody() override {}
};

template <class Engine, Program P>
void writeDesign(const DesignCase& c, std::ostream& out)
{
    CaseSession<Engine, P> s;
    s.SetUp();
    DesignDocument& doc = *s.doc;
    selectFilterClass(s.cycle, c.filterClass, std::nullopt);
    ASSERT_EQ(c.edges.size(), static_cast<std::size_t>(2 * doc.spec.bandCount)) << c.name;
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        doc.spec.bands[i].lowEdge = c.edges[2 * i];
        doc.spec.bands[i].highEdge = c.edges[2 * i + 1];
    }
    s.ui.answers = {MessageAnswer::Ok};  // "Are you sure?" of long designs
    s.compute(c.size);
    ASSERT_TRUE(doc.designValid) << c.name;
    const DesignedFilter& d = doc.designed;
    char number[32];
    out << "design " << c.name << (P == Program::Tapsmith ? " tapsmith " : " polesmith ") << d.count << "\n";
    auto list = [&](const char* tag, const std::vector<double>& values) {
        out << tag;
        for (int i = 0; i < d.count; ++i) {
            std::snprintf(number, sizeof number, " %.17g", values[i]);
            out << number;
        }
        out << "\n";
    };
    list("b", d.numerator);
    if (d.isIir()) list("a", d.denominator);
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const BandSpec& b = doc.spec.bands[i];
        std::snprintf(number, sizeof number, "%.17g", b.lowEdge);
        out << "band " << (b.kind == BandKind::Pass ? "pass " : "stop ") << number;
        std::snprintf(number, sizeof number, "%.17g", b.highEdge);
        out << " " << number << "\n";
    }
}

TEST(DeviationDesigns, DISABLED_Write)
{
    const char* path = std::getenv("DEVIATION_DESIGNS");
    if (!path) GTEST_SKIP() << "DEVIATION_DESIGNS names the output file";
    const DesignCase cases[] = {
        {"fir_lowpass_4001", Program::Tapsmith, FilterClass::LowPass, "4001", {0.0, 0.2, 0.201, 0.5}},
        {"elliptic_bandpass_8", Program::Polesmith, FilterClass::BandPass, "8", {0.0, 0.095, 0.1, 0.11, 0.115, 0.5}},
        {"elliptic_highpass_8", Program::Polesmith, FilterClass::HighPass, "8", {0.0, 0.485, 0.49, 0.5}},
    };
    std::ofstream out(path);
    for (const DesignCase& c : cases) {
        if (c.program == Program::Tapsmith) writeDesign<TapsmithEngine, Program::Tapsmith>(c, out);
        else writeDesign<PolesmithEngine, Program::Polesmith>(c, out);
    }
}

}  // namespace
