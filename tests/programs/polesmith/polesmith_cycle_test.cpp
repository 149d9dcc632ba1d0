// Polesmith's whole design cycle without a window: checks and messages of the design
// command, the order estimate, the engine inputs, and the listing of a design.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <vector>

#include "app/band_editing.h"
#include "app/design_cycle.h"
#include "document/commands.h"
#include "output/listing.h"
#include "programs/polesmith/iir_driver.h"
#include "support/program_session.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Polesmith : ProgramSession<PolesmithEngine, Program::Polesmith> {
    void useClass(FilterClass c) { selectFilterClass(cycle, c, std::nullopt); }
    int estimateFor(FilterClass c, AnalogPrototype p)
    {
        useClass(c);
        doc->prototype = p;
        return estimateIirOrder(*doc);
    }
    // Designs a low pass of order 4 in double precision and keeps both arrays as the engine
    // designed them (before the listing's decimals are read back), to compare with the same
    // design in another precision.
    std::vector<double> num64, den64;
    void designInDouble(AnalogPrototype p, double passEdge, double stopEdge)
    {
        doc->prototype = p;
        doc->spec.bands[0].highEdge = passEdge;
        doc->spec.bands[1].lowEdge = stopEdge;
        doc->precision = Precision::Ieee64;
        ASSERT_THAT(compute("4"), IsEmpty());
        ASSERT_FALSE(engine.design(*doc, 4));
        num64.assign(doc->designed.numerator.begin(), doc->designed.numerator.begin() + 5);
        den64.assign(doc->designed.denominator.begin(), doc->designed.denominator.begin() + 5);
    }
};

TEST_F(Polesmith, StartUpEllipticLowPassDesignsAtOrderFour)
{
    EXPECT_EQ(ui.sizeBox, "4");
    EXPECT_EQ(doc->requestedSize, 4);
    EXPECT_THAT(compute("4"), IsEmpty());
    ASSERT_TRUE(doc->designValid);
    EXPECT_EQ(doc->designed.count, 5);
    EXPECT_EQ(doc->designed.denominator[0], 1.0);
    EXPECT_EQ(doc->plotTitle, "Elliptical lowpass filter, IEEE 754 64 bits");

    // The listing's worst deviations are the true ones of each band: at least what the
    // plotted points show, and close above it.
    double passFall = -1e9;
    double stopLevel = -1e9;
    for (int k = 0; k < doc->responsePoints; ++k) {
        const double f = doc->response.responseFrequency[k];
        const double m = doc->response.responseMagnitude[k];
        if (f <= doc->spec.bands[0].highEdge) passFall = std::max(passFall, 0.0 - m);
        if (f >= doc->spec.bands[1].lowEdge) stopLevel = std::max(stopLevel, m);
    }
    const std::string& listing = ui.listing;
    const auto at = listing.find("Worst deviations (dB): \r\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream line(listing.substr(at + 25));
    double listed0 = 0, listed1 = 0;
    line >> listed0 >> listed1;
    EXPECT_GE(listed0, passFall - 1e-9);
    EXPECT_GE(listed1, stopLevel - 1e-8);
    EXPECT_NEAR(listed0, passFall, 0.01);
    EXPECT_NEAR(listed1, stopLevel, 0.01);
    // An elliptic design of the estimated order meets the start-up bands.
    EXPECT_LE(listed0, doc->spec.bands[0].deviation + 1e-9);
    EXPECT_LE(listed1, doc->spec.bands[1].deviation);
    EXPECT_NE(listing.find("Order: 4\r\n"), std::string::npos);
    EXPECT_NE(listing.find("5 numerator, 5 denominator coefficients: \r\n"), std::string::npos);
}

TEST_F(Polesmith, OrderChecksInTheirOrder)
{
    struct Case {
        FilterClass filterClass;
        const char* order;
        std::vector<std::string> messages;
        bool designs;
    };
    const Case cases[] = {
        {FilterClass::BandPass, "5", {"Use an even order for this filter\r\n"}, false},
        {FilterClass::BandPass, "25", {"Use an even order for this filter\r\n"}, false},
        {FilterClass::LowPass, "25", {"Order no higher than 24 allowed in v1.5"}, false},
        {FilterClass::BandStop, "26", {"Order no higher than 24 allowed in v1.5"}, false},
        {FilterClass::LowPass, "0", {}, false},
        {FilterClass::LowPass, "x", {"ORDER must be a whole number, such as 4"}, false},
        {FilterClass::HighPass, "7", {}, true},
        {FilterClass::BandStop, "24", {}, true},
    };
    for (const Case& c : cases) {
        useClass(c.filterClass);
        const int estimate = doc->requestedSize;
        EXPECT_EQ(compute(c.order), c.messages) << c.order;
        EXPECT_EQ(doc->designValid, c.designs) << c.order;
        EXPECT_EQ(doc->requestedSize, estimate);  // the estimate stays; the design has its own order
        if (!c.designs) {
            EXPECT_EQ(ui.busyDepth, 0);
        }
    }
    EXPECT_EQ(doc->designed.count, 25);  // band stop of order 24
}

TEST_F(Polesmith, EstimatesOfThePresets)
{
    EXPECT_EQ(estimateFor(FilterClass::LowPass, AnalogPrototype::Elliptic), 4);
    EXPECT_EQ(estimateFor(FilterClass::LowPass, AnalogPrototype::Butterworth), 8);
    EXPECT_EQ(estimateFor(FilterClass::LowPass, AnalogPrototype::Chebyshev), 6);
    EXPECT_EQ(estimateFor(FilterClass::HighPass, AnalogPrototype::Chebyshev), 10);
    EXPECT_EQ(estimateFor(FilterClass::BandPass, AnalogPrototype::Butterworth), 10);

    useClass(FilterClass::LowPass);
    doc->spec.bands[1].lowEdge = 0.2250001;  // a very narrow transition
    for (AnalogPrototype p : {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
        doc->prototype = p;
        EXPECT_EQ(estimateIirOrder(*doc), 24);
    }
}

TEST_F(Polesmith, EstimatesDoNotDependOnTheMagnitudeUnits)
{
    for (FilterClass c : {FilterClass::LowPass, FilterClass::HighPass, FilterClass::BandPass, FilterClass::BandStop}) {
        for (AnalogPrototype p :
             {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
            const int decibel = estimateFor(c, p);
            changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
            EXPECT_EQ(estimateIirOrder(*doc), decibel) << static_cast<int>(c) << " " << static_cast<int>(p);
            changeMagnitudeUnits(cycle, MagnitudeUnits::Decibel);
        }
    }
}

// Deviations the formulas cannot handle still give an order within 1 ... 24, and a
// design that cannot be carried out reports the floating-point message instead of
// handing on coefficients that are not numbers.
TEST_F(Polesmith, DeviationsBeyondTheFormulasGiveDefinedResults)
{
    changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
    doc->spec.bands[0].deviation = 1.0;  // a passband reaching down to 0: infinite ripple
    for (AnalogPrototype p : {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
        doc->prototype = p;
        const int estimate = estimateIirOrder(*doc);
        EXPECT_GE(estimate, 1);
        EXPECT_LE(estimate, 24);
        if (p == AnalogPrototype::Butterworth) {
            EXPECT_THAT(compute("4"), IsEmpty());  // its passband edge is the 3 dB point: no ripple needed
            continue;
        }
        const double before = doc->designed.numerator[0];
        EXPECT_THAT(compute("4"), ElementsAre("Sorry, a floating point error occured.\r\nTry another filter, perhaps "
                                              "less demanding."))
            << static_cast<int>(p);
        EXPECT_FALSE(doc->designValid);
        EXPECT_EQ(doc->designed.numerator[0], before);
    }

    changeMagnitudeUnits(cycle, MagnitudeUnits::Decibel);
    doc->spec.bands[0].deviation = 0.4455;
    doc->spec.bands[1].deviation = -0.1;  // a stopband that needs almost no attenuation
    doc->prototype = AnalogPrototype::Chebyshev;
    EXPECT_EQ(estimateIirOrder(*doc), 1);
    doc->spec.bands[1].deviation = 0.0;
    for (AnalogPrototype p : {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
        doc->prototype = p;
        const int estimate = estimateIirOrder(*doc);
        EXPECT_GE(estimate, 1) << static_cast<int>(p);
        EXPECT_LE(estimate, 24) << static_cast<int>(p);
    }
}

// An estimate of 0 made COMPUTE end silently. For a stopband at 0 dB (reachable by Apply)
// Butterworth estimated 0, for one above it (reachable by a drag) 2, elliptic 2. A stopband
// that asks for no attenuation is a band layout the formulas are not made for: every
// prototype gives the smallest order of the class, 1 for low and high pass, 2 for the band
// classes, and that is what the size box shows.
TEST_F(Polesmith, EstimateForAStopbandAtOrAbove0DbIsTheSmallestOrderNeverZero)
{
    struct Level {
        const char* name;
        MagnitudeUnits units;
        double deviation;  // of the stopbands
    };
    const Level levels[] = {
        {"0 dB", MagnitudeUnits::Decibel, 0.0},       {"just above 0 dB", MagnitudeUnits::Decibel, 1e-9},
        {"above 0 dB", MagnitudeUnits::Decibel, 1.5}, {"far above 0 dB", MagnitudeUnits::Decibel, 60.0},
        {"linear 1", MagnitudeUnits::Linear, 1.0},    {"linear 2", MagnitudeUnits::Linear, 2.0},
    };
    for (FilterClass c : {FilterClass::LowPass, FilterClass::HighPass, FilterClass::BandPass, FilterClass::BandStop}) {
        const int smallest = c == FilterClass::BandPass || c == FilterClass::BandStop ? 2 : 1;
        for (AnalogPrototype p :
             {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
            for (const Level& level : levels) {
                useClass(c);
                doc->prototype = p;
                changeMagnitudeUnits(cycle, level.units);
                for (int b = 0; b < doc->spec.bandCount; ++b)
                    if (doc->spec.bands[b].kind == BandKind::Stop) doc->spec.bands[b].deviation = level.deviation;
                const std::string what = std::string(level.name) + ", class " + std::to_string(static_cast<int>(c)) +
                                         ", prototype " + std::to_string(static_cast<int>(p));
                EXPECT_EQ(estimateIirOrder(*doc), smallest) << what;
                cycle.send(CmdEstimate);
                EXPECT_EQ(ui.sizeBox, std::to_string(smallest)) << what;
                EXPECT_EQ(doc->requestedSize, smallest) << what;
                changeMagnitudeUnits(cycle, MagnitudeUnits::Decibel);
            }
        }
    }
}

// Nor is 0 written where a formula gives less than one pole for a stopband below 0 dB
// (Butterworth for any level above about -6 dB, Chebyshev low pass near -2.8 dB): over a sweep
// of stopband levels and transition widths every estimate is an order the class can design.
TEST_F(Polesmith, EstimateSweepOfStopbandLevelsNeverGivesZero)
{
    for (FilterClass c : {FilterClass::LowPass, FilterClass::HighPass, FilterClass::BandPass, FilterClass::BandStop}) {
        const int smallest = c == FilterClass::BandPass || c == FilterClass::BandStop ? 2 : 1;
        for (AnalogPrototype p :
             {AnalogPrototype::Elliptic, AnalogPrototype::Butterworth, AnalogPrototype::Chebyshev}) {
            useClass(c);
            doc->prototype = p;
            const double edge = doc->spec.bands[0].highEdge;
            for (double width : {0.001, 0.05, 0.1}) {
                doc->spec.bands[1].lowEdge = edge + width;
                for (double level = -12.0; level <= 12.0; level += 0.1) {
                    for (int b = 0; b < doc->spec.bandCount; ++b)
                        if (doc->spec.bands[b].kind == BandKind::Stop) doc->spec.bands[b].deviation = level;
                    const int estimate = estimateIirOrder(*doc);
                    EXPECT_GE(estimate, smallest) << level << " dB, width " << width << ", class "
                                                  << static_cast<int>(c) << ", prototype " << static_cast<int>(p);
                    EXPECT_LE(estimate, 24);
                }
            }
        }
    }
}

TEST_F(Polesmith, BandsBecomeEngineInputs)
{
    useClass(FilterClass::HighPass);
    IirDesignInputs in = iirDesignInputs(*doc, 6);
    EXPECT_EQ(in.shape, IirShape::HighPass);
    EXPECT_EQ(in.kind, IirPrototype::Elliptic);
    EXPECT_EQ(in.order, 6);
    EXPECT_EQ(in.passEdge, doc->spec.bands[1].lowEdge);
    EXPECT_EQ(in.stopEdge, doc->spec.bands[0].highEdge);
    EXPECT_EQ(in.rippleDb, doc->spec.bands[1].deviation);
    EXPECT_EQ(in.fs, 1.0);

    useClass(FilterClass::BandStop);
    changeFrequencyUnits(cycle, FrequencyUnits::Hz);
    doc->prototype = AnalogPrototype::Butterworth;
    in = iirDesignInputs(*doc, 24);
    EXPECT_EQ(in.kind, IirPrototype::Butterworth);
    EXPECT_EQ(in.shape, IirShape::BandStop);
    EXPECT_EQ(in.order, 12);
    EXPECT_EQ(in.fs, 10000.0);
    EXPECT_DOUBLE_EQ(in.passEdge, 3750.0);
    EXPECT_DOUBLE_EQ(in.otherPassEdge, 1250.0);
    EXPECT_DOUBLE_EQ(in.stopEdge, 1750.0);

    useClass(FilterClass::BandPass);
    changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
    doc->prototype = AnalogPrototype::Chebyshev;
    in = iirDesignInputs(*doc, 10);
    EXPECT_EQ(in.kind, IirPrototype::Chebyshev);
    EXPECT_EQ(in.shape, IirShape::BandPass);
    EXPECT_EQ(in.order, 5);
    EXPECT_NEAR(in.rippleDb, -20.0 * std::log10(0.95), 1e-12);
    EXPECT_DOUBLE_EQ(in.passEdge, 3250.0);
    EXPECT_DOUBLE_EQ(in.otherPassEdge, 1750.0);
    EXPECT_DOUBLE_EQ(in.stopEdge, 1250.0);
}

TEST_F(Polesmith, TitlesNameThePrototypeAndTheClass)
{
    doc->targetPrecisionText = "IEEE 754 64 bits";
    struct Case {
        AnalogPrototype prototype;
        FilterClass filterClass;
        const char* title;
    };
    for (const Case& c :
         {Case{AnalogPrototype::Butterworth, FilterClass::LowPass, "Butterworth lowpass filter, IEEE 754 64 bits"},
          Case{AnalogPrototype::Butterworth, FilterClass::HighPass, "Butterworth highpass filter, IEEE 754 64 bits"},
          Case{AnalogPrototype::Chebyshev, FilterClass::BandPass, "Chebychev bandpass filter, IEEE 754 64 bits"},
          Case{AnalogPrototype::Elliptic, FilterClass::BandStop, "Elliptical bandstop filter, IEEE 754 64 bits"}}) {
        doc->prototype = c.prototype;
        doc->spec.filterClass = c.filterClass;
        EXPECT_EQ(engine.designTitle(*doc), c.title);
    }
}

TEST_F(Polesmith, PrototypeChangeEstimatesAgain)
{
    EXPECT_THAT(compute("4"), IsEmpty());
    doc->autoEstimate = false;
    cycle.choosePrototype(AnalogPrototype::Butterworth);
    EXPECT_EQ(ui.sizeBox, "8");
    EXPECT_TRUE(doc->resultsStale);
    EXPECT_FALSE(doc->designValid);
}

// The start-up elliptic low pass, whose largest magnitude is in the denominator (1.17 >
// 0.33), and a Butterworth low pass at 0.4 fs, whose largest is in the numerator (2.60 >
// 2.37).
struct Order4Design {
    AnalogPrototype prototype;
    double passEdge, stopEdge;
    const char* name;
};
const Order4Design order4Designs[] = {
    {AnalogPrototype::Elliptic, 0.225, 0.275, "Elliptical lowpass filter"},
    {AnalogPrototype::Butterworth, 0.4, 0.45, "Butterworth lowpass filter"},
};

TEST_F(Polesmith, FixedPointRoundsBothArraysToFullScale)
{
    for (const Order4Design& c : order4Designs) {
        SCOPED_TRACE(c.name);
        designInDouble(c.prototype, c.passEdge, c.stopEdge);
        double largest = 0.0;
        for (int i = 0; i < 5; ++i) largest = std::max({largest, std::fabs(num64[i]), std::fabs(den64[i])});

        doc->precision = Precision::Fixed16;
        ASSERT_THAT(compute("4"), IsEmpty());
        EXPECT_EQ(doc->plotTitle, std::string(c.name) + ", fixed point 16 bits");
        // One gain over both arrays puts the largest magnitude of either on 1 - 2^-15 ...
        const double g = (1.0 - std::ldexp(1.0, -15)) / largest;
        EXPECT_EQ(doc->fullScaleGain, g);
        // ... and each value goes to the nearest step of 2^-15 / g.
        const DesignedFilter& d = doc->designed;
        for (int i = 0; i < 5; ++i) {
            const double numStep = std::floor(std::ldexp(num64[i] * g, 15) + 0.5);
            const double denStep = std::floor(std::ldexp(den64[i] * g, 15) + 0.5);
            EXPECT_EQ(d.numeratorSteps[i], numStep) << "numerator " << i;
            EXPECT_EQ(d.denominatorSteps[i], denStep) << "denominator " << i;
            EXPECT_EQ(d.numerator[i], std::ldexp(numStep, -15) / g) << "numerator " << i;
            EXPECT_EQ(d.denominator[i], std::ldexp(denStep, -15) / g) << "denominator " << i;
            EXPECT_LE(std::fabs(numStep), 32767.0);
            EXPECT_LE(std::fabs(denStep), 32767.0);
        }
    }
}

// |B/A| at frequency f (cycles per sample) of the first `count` values of each array.
double directMagnitude(const double* b, const double* a, int count, double f)
{
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f);
    std::complex<double> num = 0.0, den = 0.0;
    for (int i = count - 1; i >= 0; --i) {
        num = num * z + b[i];
        den = den * z + a[i];
    }
    return std::abs(num / den);
}

// At IEEE 32 bits both arrays are rounded to single precision, and the plotted response
// is that of the rounded arrays, not of the design before the rounding.
TEST_F(Polesmith, Ieee32RoundsBothArraysAndShowsTheirResponse)
{
    changeMagnitudeUnits(cycle, MagnitudeUnits::Linear);
    for (const Order4Design& c : order4Designs) {
        SCOPED_TRACE(c.name);
        designInDouble(c.prototype, c.passEdge, c.stopEdge);
        doc->precision = Precision::Ieee32;
        ASSERT_THAT(compute("4"), IsEmpty());
        EXPECT_EQ(doc->plotTitle, std::string(c.name) + ", IEEE 754 32 bits");
        const double* b = doc->designed.numerator.data();
        const double* a = doc->designed.denominator.data();
        int denominatorChanged = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(b[i], static_cast<double>(static_cast<float>(num64[i]))) << i;
            EXPECT_EQ(a[i], static_cast<double>(static_cast<float>(den64[i]))) << i;
            denominatorChanged += a[i] != den64[i];
        }
        ASSERT_GT(denominatorChanged, 0);

        // The rounding moves the response by about 1e-8, far more than the transform's error.
        double moved = 0.0;
        for (int k = 0; k < doc->responsePoints; ++k) {
            const double f = doc->response.responseFrequency[k];
            const double shown = doc->response.responseMagnitude[k];
            EXPECT_NEAR(shown, directMagnitude(b, a, 5, f), 1e-12) << "f = " << f;
            moved = std::max(moved, std::fabs(directMagnitude(num64.data(), den64.data(), 5, f) - shown));
        }
        EXPECT_GT(moved, 1e-10);
    }
}

}  // namespace
