// A design whose exchange fails names the nearest lengths that design, below its message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/band_editing.h"
#include "fir/remez.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/case_names.h"
#include "support/program_session.h"

namespace {

using testing::ElementsAre;

struct HintCase {
    const char* name;
    FilterClass filterClass;
    double passEdge, stopEdge;        // low pass: band 1's high and band 2's low edge; 0 for the preset
    int size;                         // 0: the estimate, 17 for both presets
    const char* message;              // what the box says
    std::optional<int> below, above;  // the lengths the hint names
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const HintCase HINTS[] = {
    {"Band pass preset at its estimate of 17", FilterClass::BandPass, 0, 0, 0,
     "Sorry, did not converge\r\nNCOEFF 16 and 18 design", 16, 18},
    {"Band stop preset names odd lengths only", FilterClass::BandStop, 0, 0, 0,
     "Sorry, did not converge\r\nNCOEFF 15 and 19 design", 15, 19},
    {"An easy low pass of 61 designs only above", FilterClass::LowPass, 0.1, 0.4, 61,
     "Sorry, algorithm did not converge\r\nTry changing NCOEFF or other parameters slightly\r\nNCOEFF 67 designs",
     std::nullopt, 67},
    {"An easy low pass of 45 has no length near that designs", FilterClass::LowPass, 0.1, 0.4, 45,
     "Sorry, did not converge", std::nullopt, std::nullopt},
};
// clang-format on

struct FailureHint : ProgramSession<TapsmithEngine, Program::Tapsmith>, testing::WithParamInterface<HintCase> {};

// Whether the exchange itself designs n taps of the document's bands.
bool exchangeDesigns(const DesignDocument& doc, int n)
{
    const FirBandInputs in = firBandInputs(doc);
    std::vector<double> taps(n);
    return remezDesignLarge(doc.spec.bandCount, n, in.edges, in.desired, in.deviations, taps.data(), doc.ngrid).code ==
           REMEZ_OK;
}

TEST_P(FailureHint, NamesTheNearestLengthsThatDesign)
{
    const HintCase& c = GetParam();
    selectFilterClass(cycle, c.filterClass, std::nullopt);
    if (c.passEdge > 0) {
        doc->spec.bands[0].highEdge = c.passEdge;
        doc->spec.bands[1].lowEdge = c.stopEdge;
    }
    if (!c.size) {
        ASSERT_EQ(doc->requestedSize, 17);
    }
    const int size = c.size ? c.size : doc->requestedSize;
    EXPECT_THAT(compute(std::to_string(size)), ElementsAre(c.message));
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(ui.busyDepth, 0);

    // The brute-force truth: every length allowed for the class (odd ones where the last band
    // is a pass band) from the failed one to the named one fails, the named one designs, and
    // where nothing is named, the six allowed lengths on that side all fail.
    const bool oddOnly = doc->spec.bands[doc->spec.bandCount - 1].kind == BandKind::Pass;
    // Even lengths the class does not allow are not named, though the exchange designs them.
    if (oddOnly) {
        EXPECT_TRUE(exchangeDesigns(*doc, size - 1) && exchangeDesigns(*doc, size + 1));
    }
    for (int direction : {-1, +1}) {
        const std::optional<int> named = direction < 0 ? c.below : c.above;
        int allowed = 0;
        int n = size + direction;
        for (; n >= 3 && allowed < 6; n += direction) {
            if (oddOnly && n % 2 == 0) continue;
            ++allowed;
            const bool designs = exchangeDesigns(*doc, n);
            EXPECT_EQ(designs, named && n == *named) << n;
            if (designs) break;
        }
        if (named) {
            EXPECT_EQ(n, *named);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tapsmith, FailureHint, testing::ValuesIn(HINTS), caseName<HintCase>);

}  // namespace
