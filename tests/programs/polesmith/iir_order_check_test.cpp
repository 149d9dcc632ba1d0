// Polesmith's checks of the size box's text as a table, without a window: each text,
// against a class, gives its verdict. Polesmith keeps no typed order and asks nothing; an
// order of 0 ends the pass without a word. What the cycle shows for a verdict is held by
// the cycle's own tests.

#include <gtest/gtest.h>

#include "programs/polesmith/iir_driver.h"
#include "support/size_check_print.h"

namespace {

TEST(PolesmithOrderChecks, EachTextGetsItsVerdictInTheOrderOfTheChecks)
{
    const char* const notANumber = "ORDER must be a whole number, such as 4";
    const char* const tooHigh = "Order no higher than 24 allowed in v1.5";
    const char* const even = "Use an even order for this filter\r\n";
    struct Case {
        const char* name;
        FilterClass filterClass;
        const char* text;
        SizeCheck expected;
    };
    using C = SizeCheck;
    const Case cases[] = {
        {"empty", FilterClass::LowPass, "", C::refuse(notANumber)},
        {"letters", FilterClass::BandPass, "x", C::refuse(notANumber)},
        {"negative", FilterClass::LowPass, "-4", C::refuse(notANumber)},
        {"fraction", FilterClass::LowPass, "4.5", C::refuse(notANumber)},
        {"zero says nothing", FilterClass::LowPass, "0", C::quiet()},
        {"zero says nothing for a band shape", FilterClass::BandStop, "0", C::quiet()},
        {"odd band pass", FilterClass::BandPass, "5", C::refuse(even)},
        {"parity before the limit", FilterClass::BandPass, "25", C::refuse(even)},
        {"above the limit", FilterClass::LowPass, "25", C::refuse(tooHigh)},
        {"even above the limit", FilterClass::BandStop, "26", C::refuse(tooHigh)},
        {"beyond 32 bits before the parity", FilterClass::BandPass, "4294967297", C::refuse(tooHigh)},
        {"beyond 32 bits, even", FilterClass::LowPass, "4294967296", C::refuse(tooHigh)},
        {"one", FilterClass::LowPass, "1", C::design(1)},
        {"odd high pass", FilterClass::HighPass, "7", C::design(7)},
        {"the limit", FilterClass::LowPass, "24", C::design(24)},
        {"the limit for a band shape", FilterClass::BandStop, "24", C::design(24)},
        {"even band pass", FilterClass::BandPass, "2", C::design(2)},
    };
    const PolesmithEngine engine;
    for (const Case& c : cases) {
        auto doc = createDocument(Program::Polesmith);
        ASSERT_TRUE(doc);
        doc->spec.filterClass = c.filterClass;
        doc->spec.bandCount = c.filterClass < FilterClass::BandPass ? 2 : 3;
        applyPresetLayout(*doc);
        EXPECT_EQ(engine.checkRequest(*doc, c.text), c.expected) << c.name;
    }
}

}  // namespace
