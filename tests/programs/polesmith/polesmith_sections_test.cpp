// Polesmith's designs as second-order sections through the whole design cycle: the
// setting, the rounding of each section to 16 bits where the direct form breaks, the
// designs the direct form refuses, the rounding's shifts and the warnings of a broken
// section.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/band_editing.h"
#include "app/settings.h"
#include "document/number_text.h"
#include "document/quantize.h"
#include "programs/polesmith/iir_driver.h"
#include "support/case_names.h"
#include "support/program_session.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct PolesmithSections : ProgramSession<PolesmithEngine, Program::Polesmith> {
    void useSections() { chooseStructure(cycle, FilterStructure::Sections); }
    bool hasFault(RoundingFault fault) const
    {
        for (const RoundingWarning& w : doc->designed.warnings)
            if (w.fault == fault) return true;
        return false;
    }
};

TEST_F(PolesmithSections, DirectFormIsTheStartValueAndTapsmithChoosesNoStructure)
{
    EXPECT_EQ(doc->structure, FilterStructure::DirectForm);
    useSections();
    EXPECT_EQ(doc->structure, FilterStructure::Sections);

    auto tapsmith = createDocument(Program::Tapsmith);
    FakePlatform ui2;
    PolesmithEngine engine2;
    DesignCycle other{*tapsmith, ui2, engine2, buildCoefficientListing};
    chooseStructure(other, FilterStructure::Sections);
    EXPECT_EQ(tapsmith->structure, FilterStructure::DirectForm);
}

// The start-up elliptic low pass (passband to 0.225, stopband from 0.275) rounded to 16
// bits: at ORDER 12 the direct form's rounded denominator has poles outside the unit
// circle; as sections every order rounds to a stable filter, and at ORDER 12 the
// passband stays within its ripple plus 0.1 dB. The figures of each order are printed.
TEST_F(PolesmithSections, StartUpEllipticLowPassRoundsStableAt16Bits)
{
    doc->precision = Precision::Fixed16;
    const double ripple = doc->spec.bands[0].deviation;
    ASSERT_THAT(compute("12"), IsEmpty());
    EXPECT_TRUE(hasFault(RoundingFault::Unstable)) << "the direct form at ORDER 12 no longer breaks";

    useSections();
    for (int order : {12, 16, 20, 24}) {
        ASSERT_THAT(compute(std::to_string(order)), IsEmpty()) << order;
        ASSERT_EQ(static_cast<int>(doc->designed.sections.size()), order / 2);
        EXPECT_THAT(doc->designed.warnings, IsEmpty()) << "ORDER " << order;
        const double pass = doc->spec.bands[0].worstDeviation;
        const double stop = doc->spec.bands[1].worstDeviation;
        std::cout << "ORDER " << order << " at 16 bits as sections: passband worst " << pass << " dB (ripple " << ripple
                  << "), stopband worst " << stop << " dB\n";
        if (order == 12) {
            EXPECT_LE(pass, ripple + 0.1);
        }
    }
}

// The order-24 Chebyshev and elliptic low passes from 0.1 to 0.15 at 0.5 dB: the direct
// form gives the floating-point message; sections design and list them.
TEST_F(PolesmithSections, Order24LowPassesTheDirectFormRefusesDesignAsSections)
{
    doc->spec.bands[0].highEdge = 0.1;
    doc->spec.bands[1].lowEdge = 0.15;
    doc->spec.bands[0].deviation = 0.5;
    for (AnalogPrototype p : {AnalogPrototype::Chebyshev, AnalogPrototype::Elliptic}) {
        doc->prototype = p;
        chooseStructure(cycle, FilterStructure::DirectForm);
        EXPECT_THAT(compute("24"), testing::ElementsAre(HasSubstr("Sorry, a floating point error occured.")));
        useSections();
        EXPECT_THAT(compute("24"), IsEmpty());
        ASSERT_TRUE(doc->designValid);
        EXPECT_EQ(doc->designed.sections.size(), 12u);
        EXPECT_EQ(doc->designed.count, 25);
        EXPECT_LE(doc->spec.bands[0].worstDeviation, 0.5 + 1e-6);
        EXPECT_THAT(ui.listing, HasSubstr("Order: 24"));
        EXPECT_THAT(ui.listing, HasSubstr("12 second-order sections"));
    }
}

// Every prototype, class and order designs, rounds, measures and lists as sections on the
// class's preset bands, at 16 bits in C and in double precision in MATLAB.
TEST_F(PolesmithSections, EveryPrototypeClassAndOrderDesignsAndLists)
{
    useSections();
    for (AnalogPrototype p : {AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev, AnalogPrototype::Elliptic})
        for (FilterClass c :
             {FilterClass::LowPass, FilterClass::HighPass, FilterClass::BandPass, FilterClass::BandStop}) {
            selectFilterClass(cycle, c, std::nullopt);
            doc->prototype = p;
            const bool band = c == FilterClass::BandPass || c == FilterClass::BandStop;
            for (int order = band ? 2 : 1; order <= 24; order += band ? 2 : 1) {
                const bool fixed = order % 3 == 0;
                doc->precision = fixed ? Precision::Fixed16 : Precision::Ieee64;
                doc->symbols.outputFormat = fixed ? OutputFormat::CCompiler : OutputFormat::Matlab;
                ASSERT_THAT(compute(std::to_string(order)), IsEmpty())
                    << static_cast<int>(p) << " " << nameOf(c) << " ORDER " << order;
                EXPECT_EQ(static_cast<int>(doc->designed.sections.size()), (order + 1) / 2);
                EXPECT_THAT(ui.listing, HasSubstr(std::to_string((order + 1) / 2) + " second-order sections"));
                for (int b = 0; b < doc->spec.bandCount; ++b)
                    EXPECT_TRUE(std::isfinite(doc->spec.bands[b].worstDeviation));
            }
        }
}

// In fixed point each section takes the smallest shift that fits all six values, a0 = 1
// among them, and every value is exactly k 2^(1-n) 2^shift.
TEST_F(PolesmithSections, FixedPointGivesEachSectionTheSmallestShiftThatFits)
{
    useSections();
    for (Precision p : {Precision::Fixed16, Precision::Fixed8}) {
        doc->precision = p;
        ASSERT_THAT(compute("8"), IsEmpty());
        const int n = doc->designed.fixedBits;
        ASSERT_GT(n, 0);
        const double largest = std::ldexp(1.0, n - 1) - 1.0;
        for (const DesignedSection& s : doc->designed.sections) {
            EXPECT_GE(s.shift, 1);  // a0 = 1 needs 2^(n-1), one more than the word holds
            EXPECT_EQ(s.aSteps[0], std::ldexp(1.0, n - 1 - s.shift));
            double largestStep = 0.0;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(s.b[i], std::ldexp(s.bSteps[i], 1 - n + s.shift));
                EXPECT_EQ(s.a[i], std::ldexp(s.aSteps[i], 1 - n + s.shift));
                EXPECT_LE(std::fabs(s.bSteps[i]), largest + 1.0);
                EXPECT_LE(std::fabs(s.aSteps[i]), largest + 1.0);
            }
            for (int i = 0; i < 3; ++i)
                largestStep = std::max({largestStep, std::fabs(s.bSteps[i]), std::fabs(s.aSteps[i])});
            // One shift less would double every k: the largest must then leave the word.
            EXPECT_GT(2.0 * largestStep, largest - 1.0) << "shift " << s.shift;
        }
        EXPECT_EQ(doc->targetPrecisionText, n == 16 ? "fixed point 16 bits" : "fixed point 8 bits");
    }
    doc->precision = Precision::Ieee32;
    ASSERT_THAT(compute("8"), IsEmpty());
    for (const DesignedSection& s : doc->designed.sections)
        for (double v : s.b) EXPECT_EQ(v, static_cast<double>(static_cast<float>(v)));
}

// Each target reads a cascade's rows as its listing writes them: C/C++ the fractions k 2^(1-n)
// of the section divided by 2^shift, MATLAB and the free form the section's own values
// k 2^(1-n) 2^shift, whose 9 Single-format digits are other decimals. At 32 bits the Double
// format's digits give the rounding's integers back; in the Single format the rows hold the
// decimals of those same values, and where one reads back as another integer the rounded
// filter's warnings say so.
TEST_F(PolesmithSections, EachTargetReadsTheRowsItsListingWrites)
{
    useSections();
    doc->precision = Precision::FixedOther;
    doc->otherFixedBits = 32;
    for (OutputFormat target : {OutputFormat::CCompiler, OutputFormat::Matlab, OutputFormat::OtherFormat}) {
        applyTargetPreset(doc->symbols, doc->traits(), target);
        doc->symbols.numberFormat = NumberFormat::Double;
        ASSERT_THAT(compute("8"), IsEmpty());
        ASSERT_THAT(doc->designed.warnings, IsEmpty());
        const std::vector<DesignedSection> rounded = doc->designed.sections;
        doc->symbols.numberFormat = NumberFormat::Single;
        ASSERT_THAT(compute("8"), IsEmpty());
        int other = 0;
        for (std::size_t k = 0; k < rounded.size(); ++k) {
            const DesignedSection& r = rounded[k];
            const DesignedSection& s = doc->designed.sections[k];
            for (const ListedSectionNumber& n : listedSectionRow(target, r)) {
                const double v = n.entry < 3 ? r.b[n.entry] : r.a[n.entry - 3];
                const double listed = std::ldexp(n.negated ? 0.0 - v : v, -n.exponent);
                EXPECT_THAT(ui.listing, HasSubstr(formatText("%.8E", {listed})));
                other += (n.entry < 3 ? s.b[n.entry] : s.a[n.entry - 3]) != v;
            }
        }
        const bool warned =
            std::any_of(doc->designed.warnings.begin(), doc->designed.warnings.end(),
                        [](const RoundingWarning& w) { return w.fault == RoundingFault::UnwritableFraction; });
        EXPECT_EQ(warned, other > 0) << other;
        EXPECT_GT(other, 0) << "the Single format wrote every 32-bit fraction of this design";
    }
}

// The warnings of a broken rounded cascade name the section: each section whose rounded
// denominator is not strictly stable, each whose numerator rounded to zero.
TEST_F(PolesmithSections, WarningsNameTheBrokenSection)
{
    useSections();
    ASSERT_THAT(compute("4"), IsEmpty());
    DesignedFilter& d = doc->designed;
    ASSERT_EQ(d.sections.size(), 2u);
    d.sections[1].a = {1.0, 0.0, 1.25};  // poles at +-j 1.118
    d.sections[0].b = {0.0, 0.0, 0.0};
    checkRoundedFilter(*doc);
    ASSERT_EQ(d.warnings.size(), 2u);
    EXPECT_EQ(roundingWarningText(*doc, d.warnings[0]), "the rounded numerator of section 1 is all zero");
    EXPECT_EQ(roundingWarningText(*doc, d.warnings[1]),
              "section 2 of the rounded filter is unstable (pole radius 1.1180)");
    EXPECT_EQ(roundingWarningLine(d), "WARNING: section 1 numerator all zero; section 2 unstable, pole radius 1.1180");

    // In fixed point an integer no shift brought into the word (a value that is not finite).
    doc->precision = Precision::Fixed16;
    ASSERT_THAT(compute("4"), IsEmpty());
    ASSERT_THAT(d.warnings, IsEmpty());
    d.sections[1].aSteps[2] = 40000.0;
    checkRoundedFilter(*doc);
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_EQ(roundingWarningText(*doc, d.warnings[0]),
              "value 6 of section 2 does not fit 16 bits at any shift (k = 40000)");
    EXPECT_EQ(roundingWarningLine(d), "WARNING: section 2 coefficient 6 does not fit 16 bits");
}

}  // namespace
