// A design that cannot be carried out names the nearest orders that can, below its message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/band_editing.h"
#include "iir/iir_design.h"
#include "programs/polesmith/iir_driver.h"
#include "support/case_names.h"
#include "support/program_session.h"

namespace {

using testing::ElementsAre;

const char* FAILURE = "Sorry, a floating point error occured.\r\nTry another filter, perhaps less demanding.";

struct HintCase {
    const char* name;
    FilterClass filterClass;
    double transition;  // centred on 0.25
    int order;
    const char* hint;  // the line after the message, "" for none
    std::optional<int> below, above;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const HintCase HINTS[] = {
    {"Elliptic low pass too sharp for order 22", FilterClass::LowPass, 0.001, 22, "ORDER 20 designs", 20, std::nullopt},
    {"Elliptic high pass too sharp for order 24", FilterClass::HighPass, 0.005, 24, "ORDER 22 designs", 22,
     std::nullopt},
};
// clang-format on

struct FailureHint : ProgramSession<PolesmithEngine, Program::Polesmith>, testing::WithParamInterface<HintCase> {};

// Whether iirDesign itself designs the document's bands at order n.
bool iirDesigns(const DesignDocument& doc, int n)
{
    const IirDesignInputs in = iirDesignInputs(doc, n);
    double den[MAX_IIR_COEFFICIENTS], num[MAX_IIR_COEFFICIENTS];
    int16_t zOrder = 0;
    return iirDesign(in.kind, in.shape, in.order, in.rippleDb, in.fs, in.passEdge, in.otherPassEdge, in.stopEdge,
                     &zOrder, den, num) == IIR_OK;
}

TEST_P(FailureHint, NamesTheNearestOrdersThatDesign)
{
    const HintCase& c = GetParam();
    selectFilterClass(cycle, c.filterClass, std::nullopt);
    doc->prototype = AnalogPrototype::Elliptic;
    doc->spec.bands[0].highEdge = 0.25 - c.transition / 2;
    doc->spec.bands[1].lowEdge = 0.25 + c.transition / 2;
    EXPECT_THAT(compute(std::to_string(c.order)),
                ElementsAre(*c.hint ? FAILURE + std::string("\r\n") + c.hint : FAILURE));
    EXPECT_FALSE(doc->designValid);

    // The brute-force truth over the orders 1 to 24: those from the failed one to the named
    // one fail, the named one designs.
    for (int direction : {-1, +1}) {
        const std::optional<int> named = direction < 0 ? c.below : c.above;
        for (int n = c.order + direction; n >= 1 && n <= 24; n += direction) {
            EXPECT_EQ(iirDesigns(*doc, n), named && n == *named) << n;
            if (named && n == *named) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Polesmith, FailureHint, testing::ValuesIn(HINTS), caseName<HintCase>);

}  // namespace
