// Tapsmith's checks of the size box's text as a table, without a window: each text,
// against the bands of a class, gives its verdict, the size kept as the requested size and
// the question asked before the verdict. What the cycle shows for a verdict is held by the
// cycle's own tests.

#include <gtest/gtest.h>

#include "programs/tapsmith/fir_driver.h"
#include "support/size_check_print.h"

namespace {

const char* const NOT_A_NUMBER = "NCOEFF must be a whole number of coefficients, such as 31";
const char* const TOO_MANY = "No more than 8190 coefficients allowed in v2.5";
const char* const ODD = "This filter requires an odd number of coefficients\r\n(rightmost band is not a stopband)";
const char* const TOO_FEW = "At least 3 coefficients are required";
const char* const NARROW =
    "The transition between bands 1 and 2 is narrower than the design grid\r\nWiden it, or raise Ngrid or NCOEFF";

TEST(TapsmithSizeChecks, EachTextGetsItsVerdictInTheOrderOfTheChecks)
{
    struct Case {
        const char* name;
        FilterClass filterClass;
        int bands;      // Other class only
        bool touching;  // the second band starts where the first ends
        const char* text;
        SizeCheck expected;
    };
    using C = SizeCheck;
    const Case cases[] = {
        {"empty", FilterClass::LowPass, 0, false, "", C::refuse(NOT_A_NUMBER)},
        {"letters", FilterClass::LowPass, 0, false, "abc", C::refuse(NOT_A_NUMBER)},
        {"letters after digits", FilterClass::LowPass, 0, false, "12abc", C::refuse(NOT_A_NUMBER)},
        {"negative", FilterClass::LowPass, 0, false, "-5", C::refuse(NOT_A_NUMBER)},
        {"fraction", FilterClass::LowPass, 0, false, "3.5", C::refuse(NOT_A_NUMBER)},
        {"one above the limit, nothing kept", FilterClass::LowPass, 0, false, "8191", C::refuse(TOO_MANY)},
        {"beyond 32 bits", FilterClass::LowPass, 0, false, "4294967296", C::refuse(TOO_MANY)},
        {"beyond 32 bits, small last digits", FilterClass::HighPass, 0, false, "4294967303", C::refuse(TOO_MANY)},
        {"the limit asks first", FilterClass::LowPass, 0, false, "8190",
         keeping(C::design(8190), 8190, "Are you sure?\r\n  8190 coefficients may take awhile!")},
        {"500 asks nothing", FilterClass::LowPass, 0, false, "500", keeping(C::design(500), 500)},
        {"501 asks", FilterClass::LowPass, 0, false, "501",
         keeping(C::design(501), 501, "Are you sure?\r\n  501 coefficients may take awhile!")},
        {"asked before the parity refuses", FilterClass::HighPass, 0, false, "502",
         keeping(C::refuse(ODD), 502, "Are you sure?\r\n  502 coefficients may take awhile!")},
        {"asked before the grid refuses", FilterClass::LowPass, 0, true, "601",
         keeping(C::refuse(NARROW), 601, "Are you sure?\r\n  601 coefficients may take awhile!")},
        {"even low pass", FilterClass::LowPass, 0, false, "30", keeping(C::design(30), 30)},
        {"even high pass", FilterClass::HighPass, 0, false, "30", keeping(C::refuse(ODD), 30)},
        {"odd high pass", FilterClass::HighPass, 0, false, "31", keeping(C::design(31), 31)},
        {"parity before the least length", FilterClass::HighPass, 0, false, "2", keeping(C::refuse(ODD), 2)},
        {"two", FilterClass::LowPass, 0, false, "2", keeping(C::refuse(TOO_FEW), 2)},
        {"zero", FilterClass::LowPass, 0, false, "0", keeping(C::refuse(TOO_FEW), 0)},
        {"three", FilterClass::LowPass, 0, false, "3", keeping(C::design(3), 3)},
        {"one band has no parity", FilterClass::Other, 1, false, "4", keeping(C::design(4), 4)},
        {"three bands ending in a passband", FilterClass::Other, 3, false, "10", keeping(C::refuse(ODD), 10)},
        {"band stop", FilterClass::BandStop, 0, false, "12", keeping(C::refuse(ODD), 12)},
        {"band pass", FilterClass::BandPass, 0, false, "12", keeping(C::design(12), 12)},
        {"touching bands", FilterClass::LowPass, 0, true, "21", keeping(C::refuse(NARROW), 21)},
        {"parity before the grid", FilterClass::HighPass, 0, true, "30", keeping(C::refuse(ODD), 30)},
        {"least length before the grid", FilterClass::LowPass, 0, true, "2", keeping(C::refuse(TOO_FEW), 2)},
    };
    const TapsmithEngine engine;
    for (const Case& c : cases) {
        auto doc = createDocument(Program::Tapsmith);
        ASSERT_TRUE(doc);
        doc->spec.filterClass = c.filterClass;
        doc->spec.bandCount = c.filterClass == FilterClass::Other ? c.bands
                                                                  : (c.filterClass < FilterClass::BandPass ? 2 : 3);
        applyPresetLayout(*doc);
        if (c.touching) doc->spec.bands[1].lowEdge = doc->spec.bands[0].highEdge;
        EXPECT_EQ(engine.checkRequest(*doc, c.text), c.expected) << c.name;
    }
}

// The grid's step is 0.5 / (Ngrid r), r half the length rounded up: a finer grid lets a
// transition through that a coarser one refuses.
TEST(TapsmithSizeChecks, TheGridCheckReadsNgrid)
{
    auto doc = createDocument(Program::Tapsmith);
    ASSERT_TRUE(doc);
    const double step16 = 0.5 / (16 * 11);  // 21 taps
    doc->spec.bands[1].lowEdge = doc->spec.bands[0].highEdge + 0.7 * step16;
    const TapsmithEngine engine;
    EXPECT_EQ(engine.checkRequest(*doc, "21"), keeping(SizeCheck::refuse(NARROW), 21));
    doc->ngrid = 32;
    EXPECT_EQ(engine.checkRequest(*doc, "21"), keeping(SizeCheck::design(21), 21));
}

}  // namespace
