// Tapsmith's whole design cycle without a window: the start-up document, the design
// command's checks and messages, the engine, quantization, response and listing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "document/commands.h"
#include "fir/remez.h"
#include "output/listing.h"
#include "programs/tapsmith/fir_driver.h"
#include "support/program_session.h"

namespace {

struct Tapsmith : ProgramSession<TapsmithEngine, Program::Tapsmith> {
    void useClass(FilterClass c, int bands = 0)
    {
        doc->spec.filterClass = c;
        doc->spec.bandCount = c == FilterClass::Other ? bands : (c < FilterClass::BandPass ? 2 : 3);
        applyPresetLayout(*doc);
    }
};

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

TEST_F(Tapsmith, StartUpDocumentEstimatesDesignsAndListsWhatTheResponseShows)
{
    EXPECT_EQ(ui.sizeBox, "21");
    doc->precision = Precision::Fixed16;
    EXPECT_THAT(compute(ui.sizeBox), IsEmpty());
    ASSERT_TRUE(doc->designValid);
    EXPECT_FALSE(doc->resultsStale);
    EXPECT_EQ(doc->plotTitle, "Low pass filter, fixed point 16 bits, unnormalized");
    EXPECT_EQ(doc->responsePoints, 512);

    // Every tap is a multiple of 2^-15 and the filter is symmetric.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(std::ldexp(doc->designed.numerator[i], 15), std::round(std::ldexp(doc->designed.numerator[i], 15)))
            << i;
        EXPECT_EQ(doc->designed.numerator[i], doc->designed.numerator[20 - i]) << i;
    }

    // The listing reports, per band, the worst level the response reaches in it: at least
    // what the plotted points show, and close above it.
    std::vector<double> worst(2, -1e9);
    for (int k = 0; k < doc->responsePoints; ++k) {
        const double f = doc->response.responseFrequency[k];
        const double m = doc->response.responseMagnitude[k];
        if (f <= 0.225) worst[0] = std::max(worst[0], m > 0 ? m : 20 * std::log10(2 - std::pow(10, m / 20)));
        if (f >= 0.275) worst[1] = std::max(worst[1], m);
    }
    const std::string& listing = ui.listing;
    const auto at = listing.find("Worst deviations (dB): \r\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream lines(listing.substr(at + 25));
    double listed0 = 0, listed1 = 0;
    lines >> listed0 >> listed1;
    EXPECT_GE(listed0, worst[0] - 1e-9);
    EXPECT_GE(listed1, worst[1] - 1e-8);
    EXPECT_NEAR(listed0, worst[0], 0.01);
    EXPECT_NEAR(listed1, worst[1], 0.01);
    EXPECT_NE(listing.find("Target precision: fixed point 16 bits, unnormalized \r\n"), std::string::npos);
    EXPECT_NE(listing.find("21 coefficients: \r\n"), std::string::npos);
    EXPECT_TRUE(doc->listingDirty);
}

TEST_F(Tapsmith, SizeChecksInTheirOrder)
{
    struct Case {
        FilterClass filterClass;
        int bands;
        const char* size;
        const char* message;  // "" when the design runs
        int requestedSize;    // kept afterwards
    };
    const char* parity = "This filter requires an odd number of coefficients\r\n(rightmost band is not a stopband)";
    const Case cases[] = {
        {FilterClass::LowPass, 0, "8191", "No more than 8190 coefficients allowed in v2.5", 21},
        {FilterClass::LowPass, 0, "4294967296", "No more than 8190 coefficients allowed in v2.5", 21},
        {FilterClass::LowPass, 0, "30", "", 30},
        {FilterClass::HighPass, 0, "30", parity, 30},
        {FilterClass::HighPass, 0, "31", "", 31},
        {FilterClass::HighPass, 0, "2", parity, 2},
        {FilterClass::LowPass, 0, "2", "At least 3 coefficients are required", 2},
        {FilterClass::LowPass, 0, "0", "At least 3 coefficients are required", 0},
        {FilterClass::Other, 1, "4", "", 4},
        {FilterClass::Other, 3, "10", parity, 10},
        {FilterClass::BandStop, 0, "12", parity, 12},
        {FilterClass::BandPass, 0, "12", "", 12},
    };
    for (const Case& c : cases) {
        useClass(c.filterClass, c.bands);
        doc->requestedSize = 21;
        const std::vector<std::string> messages = compute(c.size);
        if (*c.message) {
            EXPECT_THAT(messages, ElementsAre(c.message)) << c.size;
            EXPECT_EQ(ui.log.front(), "beep");
            EXPECT_EQ(ui.boxes[0].caption, "ERROR");
            EXPECT_EQ(ui.busyDepth, 0);
            EXPECT_FALSE(doc->designValid);
        } else {
            EXPECT_THAT(messages, IsEmpty()) << c.size;
            EXPECT_TRUE(doc->designValid) << c.size;
        }
        EXPECT_EQ(doc->requestedSize, c.requestedSize) << c.size;
    }
}

TEST_F(Tapsmith, TextThatIsNotANumberIsRefusedWithNothingChanged)
{
    for (const char* text : {"", "abc", "12abc", "-5", "3.5"}) {
        doc->requestedSize = 21;
        EXPECT_THAT(compute(text), ElementsAre("NCOEFF must be a whole number of coefficients, such as 31")) << text;
        EXPECT_EQ(doc->requestedSize, 21);
        EXPECT_FALSE(doc->designValid);
    }
}

// A transition narrower than one step of the design grid, 0.5 / (Ngrid r) with r = the
// cosine functions of NCOEFF (half of it, rounded up), once designed taps of +-6.54E+003 and
// was listed as valid. It is refused before the engine runs, and nothing of the document or
// the listing changes; a transition of exactly one step still designs.
TEST_F(Tapsmith, TransitionNarrowerThanTheGridIsRefusedBeforeTheEngineRuns)
{
    const char* narrow12 =
        "The transition between bands 1 and 2 is narrower than the design grid\r\nWiden it, or raise Ngrid or NCOEFF";
    const char* narrow23 =
        "The transition between bands 2 and 3 is narrower than the design grid\r\nWiden it, or raise Ngrid or NCOEFF";
    const double step21 = 0.5 / (16 * 11);  // 21 taps: r = 11
    const double step30 = 0.5 / (16 * 15);  // 30 taps: r = 15
    struct Case {
        const char* name;
        FilterClass filterClass;
        bool hertz;  // edges in Hz at a sampling rate of 10000
        int ngrid;
        int edge;  // the band whose edges are set: its high edge and the next band's low edge
        double high, low;
        const char* size;
        const char* message;  // nullptr: designs
    };
    const Case cases[] = {
        {"narrower by far", FilterClass::LowPass, false, 16, 0, 0.2, 0.2000001, "21", narrow12},
        {"touching", FilterClass::LowPass, false, 16, 0, 0.2, 0.2, "21", narrow12},
        {"overlapping", FilterClass::LowPass, false, 16, 0, 0.25, 0.2, "21", narrow12},
        {"just below one step", FilterClass::LowPass, false, 16, 0, 0.2, 0.2 + 0.999 * step21, "21", narrow12},
        {"one step", FilterClass::LowPass, false, 16, 0, 0.2, 0.2 + step21, "21", nullptr},
        {"one step, even length", FilterClass::LowPass, false, 16, 0, 0.2, 0.2 + step30, "30", nullptr},
        {"even length counts half its taps", FilterClass::LowPass, false, 16, 0, 0.2, 0.2 + 0.99 * step30, "30",
         narrow12},
        {"more taps", FilterClass::LowPass, false, 16, 0, 0.2, 0.2 + 0.7 * step21, "31", nullptr},
        {"finer grid", FilterClass::LowPass, false, 32, 0, 0.2, 0.2 + 0.7 * step21, "21", nullptr},
        {"second transition", FilterClass::BandPass, false, 16, 1, 0.3, 0.3 + 0.5 * step21, "21", narrow23},
        {"Hz, narrow", FilterClass::LowPass, true, 16, 0, 2000.0, 2001.0, "21", narrow12},
        {"Hz, one step", FilterClass::LowPass, true, 16, 0, 2000.0, 2000.0 + 10000.0 * step21, "21", nullptr},
    };
    for (const Case& c : cases) {
        useClass(c.filterClass);
        changeFrequencyUnits(cycle, c.hertz ? FrequencyUnits::Hz : FrequencyUnits::Normalized);
        doc->ngrid = c.ngrid;
        ASSERT_THAT(compute("21"), IsEmpty()) << c.name;  // the record of an earlier design
        ASSERT_TRUE(doc->designValid);
        const DesignedFilter before = doc->designed;
        doc->spec.bands[c.edge].highEdge = c.high;
        doc->spec.bands[c.edge + 1].lowEdge = c.low;
        const std::string listing = ui.listing;

        ui.typeSizeBox(c.size);
        const bool valid = doc->designValid;
        const bool stale = doc->resultsStale;
        ui.clear();
        cycle.send(CmdCompute);
        if (!c.message) {
            EXPECT_THAT(ui.messages(), IsEmpty()) << c.name;
            EXPECT_TRUE(doc->designValid) << c.name;
            continue;
        }
        EXPECT_THAT(ui.messages(), ElementsAre(c.message)) << c.name;
        if (ui.boxes.size() == 1) {
            EXPECT_EQ(ui.boxes[0].caption, "ERROR");
            EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
            EXPECT_EQ(ui.log.front(), "beep");
        }
        EXPECT_THAT(ui.log, Not(Contains("busy:on"))) << c.name;  // the engine never ran
        EXPECT_THAT(ui.log, Not(Contains("listing"))) << c.name;
        EXPECT_EQ(doc->designValid, valid) << c.name;
        EXPECT_EQ(doc->resultsStale, stale) << c.name;
        EXPECT_EQ(doc->designed.count, before.count) << c.name;
        EXPECT_EQ(doc->designed.numerator, before.numerator) << c.name;
        EXPECT_EQ(ui.listing, listing) << c.name;
    }
}

TEST_F(Tapsmith, LongDesignsAskFirst)
{
    // A transition narrow enough for several hundred taps to converge.
    doc->spec.bands[0].highEdge = 0.2;
    doc->spec.bands[1].lowEdge = 0.202;
    EXPECT_THAT(compute("500"), IsEmpty());
    EXPECT_TRUE(doc->designValid);

    ui.answers = {MessageAnswer::Cancel};
    const std::vector<std::string> asked = compute("8190");
    EXPECT_THAT(asked, ElementsAre("Are you sure?\r\n  8190 coefficients may take awhile!"));
    EXPECT_EQ(ui.boxes[0].caption, "NOTE");
    EXPECT_EQ(ui.boxes[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(doc->requestedSize, 8190);
    EXPECT_FALSE(doc->designValid);  // typing marked the results; nothing designed since
    EXPECT_EQ(ui.busyDepth, 0);

    ui.answers = {MessageAnswer::Ok};
    EXPECT_THAT(compute("601"), ElementsAre("Are you sure?\r\n  601 coefficients may take awhile!"));
    EXPECT_TRUE(doc->designValid);
    EXPECT_EQ(doc->responsePoints, 4096);
}

TEST_F(Tapsmith, EngineFailuresHaveTheMessagesOfTheirVariant)
{
    // A transition of 0.3 is too easy: the ripple of a few dozen taps falls below what
    // double precision resolves and the exchange stops converging.
    doc->spec.bands[0].highEdge = 0.1;
    doc->spec.bands[1].lowEdge = 0.4;
    EXPECT_THAT(compute("45"), ElementsAre("Sorry, did not converge"));
    EXPECT_FALSE(doc->designValid);
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_EQ(ui.busyDepth, 0);
    // The nearest lengths that design follow on a line of their own (failure_hint_test).
    EXPECT_THAT(compute("61"), ElementsAre(StartsWith("Sorry, algorithm did not converge\r\nTry changing NCOEFF or "
                                                      "other parameters slightly\r\n")));

    // Only the large variant obtains storage: 49 taps design whatever the memory.
    doc->spec.bands[0].highEdge = 0.225;
    doc->spec.bands[1].lowEdge = 0.275;
    remezFailNextAllocation();
    EXPECT_THAT(compute("49"), IsEmpty());
    const double tap = doc->designed.numerator[0];
    EXPECT_THAT(compute("51"), ElementsAre("Insufficient memory"));
    EXPECT_FALSE(doc->designValid);
    EXPECT_EQ(doc->designed.numerator[0], tap);
    EXPECT_THAT(compute("51"), IsEmpty());
    EXPECT_TRUE(doc->designValid);
}

TEST_F(Tapsmith, BandsBecomeNormalizedLinearEngineInputs)
{
    FirBandInputs in = firBandInputs(*doc);
    EXPECT_DOUBLE_EQ(in.edges[1], 0.225);
    EXPECT_DOUBLE_EQ(in.desired[0], 1.0);
    EXPECT_NEAR(in.deviations[0], 0.05, 1e-12);
    EXPECT_EQ(in.desired[1], 0.0);
    EXPECT_NEAR(in.deviations[1], 0.05, 1e-12);

    doc->spec.frequencyUnits = FrequencyUnits::Hz;
    doc->spec.bands[0].highEdge = 2250.0;
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    doc->spec.bands[0].amplitude = 0.8;
    doc->spec.bands[0].deviation = 0.01;
    in = firBandInputs(*doc);
    EXPECT_DOUBLE_EQ(in.edges[1], 0.225);
    EXPECT_EQ(in.desired[0], 0.8);
    EXPECT_EQ(in.deviations[0], 0.01);
}

TEST_F(Tapsmith, DesignTitles)
{
    struct Case {
        FilterClass filterClass;
        int bands;
        const char* title;
    };
    doc->targetPrecisionText = "IEEE 754 64 bits";
    for (const Case& c : {Case{FilterClass::LowPass, 2, "Low pass filter, IEEE 754 64 bits"},
                          Case{FilterClass::HighPass, 2, "High pass filter, IEEE 754 64 bits"},
                          Case{FilterClass::BandPass, 3, "Band pass filter, IEEE 754 64 bits"},
                          Case{FilterClass::BandStop, 3, "Band stop filter, IEEE 754 64 bits"},
                          Case{FilterClass::Other, 5, "5 band filter, IEEE 754 64 bits"}}) {
        doc->spec.filterClass = c.filterClass;
        doc->spec.bandCount = c.bands;
        EXPECT_EQ(engine.designTitle(*doc), c.title);
    }
}

TEST_F(Tapsmith, PrecisionChangesTakeEffectAtTheNextDesign)
{
    EXPECT_THAT(compute("21"), IsEmpty());
    const double tap = doc->designed.numerator[10];
    const std::string title = doc->plotTitle;
    doc->precision = Precision::Fixed8;  // the menu only stores it
    EXPECT_EQ(doc->designed.numerator[10], tap);
    EXPECT_EQ(doc->plotTitle, title);
    EXPECT_THAT(compute("21"), IsEmpty());
    EXPECT_EQ(doc->plotTitle, "Low pass filter, fixed point 8 bits, unnormalized");
    EXPECT_EQ(std::ldexp(doc->designed.numerator[10], 7), std::round(std::ldexp(doc->designed.numerator[10], 7)));
}

}  // namespace
