#include "programs/tapsmith/fir_size_estimate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<DesignDocument> tapsmithWith(FilterClass c, int bands = 0)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->spec.filterClass = c;
    doc->spec.bandCount = c == FilterClass::Other ? bands : (c < FilterClass::BandPass ? 2 : 3);
    applyPresetLayout(*doc);
    return doc;
}

TEST(FirEstimate, PresetsOfTheStandardClasses)
{
    EXPECT_EQ(estimateFirSize(*tapsmithWith(FilterClass::LowPass)), 21);   // N = 21.825...
    EXPECT_EQ(estimateFirSize(*tapsmithWith(FilterClass::HighPass)), 21);  // already odd
    EXPECT_EQ(estimateFirSize(*tapsmithWith(FilterClass::BandPass)), 17);  // N = 17.04...
    EXPECT_EQ(estimateFirSize(*tapsmithWith(FilterClass::BandStop)) % 2, 1);
}

TEST(FirEstimate, UnitsDoNotChangeTheEstimate)
{
    auto doc = tapsmithWith(FilterClass::BandPass);
    const int normalized = estimateFirSize(*doc);
    doc->spec.frequencyUnits = FrequencyUnits::Hz;
    for (int i = 0; i < 3; ++i) {
        doc->spec.bands[i].lowEdge *= doc->spec.samplingRate;
        doc->spec.bands[i].highEdge *= doc->spec.samplingRate;
    }
    EXPECT_EQ(estimateFirSize(*doc), normalized);
    doc->spec.magnitudeUnits = MagnitudeUnits::Linear;
    for (int i = 0; i < 3; ++i) {
        BandSpec& b = doc->spec.bands[i];
        b.amplitude = b.kind == BandKind::Pass ? 1.0 : 0.0;
        b.deviation = 0.05;
    }
    EXPECT_EQ(estimateFirSize(*doc), normalized);
}

TEST(FirEstimate, OtherClassTemplates)
{
    EXPECT_EQ(estimateFirSize(*tapsmithWith(FilterClass::Other, 1)), 3);
    for (const FirstBand first : {FirstBand::Pass, FirstBand::Stop}) {
        auto doc = createDocument(Program::Tapsmith);
        doc->spec.filterClass = FilterClass::Other;
        doc->spec.bandCount = 2;
        doc->spec.firstBand = first;
        applyPresetLayout(*doc);
        const int two = estimateFirSize(*doc);
        EXPECT_EQ(two % 2, 1) << (first == FirstBand::Pass ? "first band pass" : "first band stop");
        EXPECT_GT(two, 3);
    }
    // Eight bands reduce to a band stop template of their narrowest transition.
    auto eight = tapsmithWith(FilterClass::Other, 8);
    const int n = estimateFirSize(*eight);
    EXPECT_EQ(n % 2, 1);
    eight->spec.bands[3].highEdge -= 0.002;  // one wider transition changes nothing
    EXPECT_EQ(estimateFirSize(*eight), n);
    eight->spec.bands[4].lowEdge -= 0.004;  // a narrower one raises the estimate
    EXPECT_GT(estimateFirSize(*eight), n);
}

// The Other class measures a pass or intermediate band's ripple from its own amplitude,
// here an intermediate band at -6 dB (0.5 linear) with an upper limit 0.2 dB above it, which
// is also the narrowest transition of 0.002. Worked out by hand from the published formula
// (tests/reference/fir_estimate_reference.py prints every step):
//   dB:     tw = 0.202 - 0.2 = 0.002, ripple = min(3, 0.5 - 0, -5.8 - -6) = 0.2, stop = -40;
//           a = log10(10^(0.2/20) - 1) = -1.632775, b = -40/20 = -2,
//           D = (0.005309 a^2 + 0.07114 a - 0.4761) b + (-0.00266 a^2 - 0.5941 a - 0.4278) = 1.691344,
//           N = D/0.002 + (-14.6 (a - b) - 16.9) 0.002 + 1 = 845.672 - 0.0445 + 1 = 846.6275,
//           truncated 846, forced odd 847.
//   linear: ripple = 20 log10(0.5125 / 0.5) = 0.214477, a = -1.602060, D = 1.670046,
//           N = 835.9774, truncated 835, already odd.
TEST(FirEstimate, OtherClassWithAnIntermediateBandAndANarrowTransition)
{
    const BandSpec decibel[3] = {{BandKind::Pass, 0.0, 0.2, 0.0, 0.5, 0, {}},
                                 {BandKind::Intermediate, 0.202, 0.3, -6.0, -5.8, 0, {}},
                                 {BandKind::Stop, 0.35, 0.5, 0.0, -40.0, 0, {}}};
    const BandSpec linear[3] = {{BandKind::Pass, 0.0, 0.2, 1.0, 0.06, 0, {}},
                                {BandKind::Intermediate, 0.202, 0.3, 0.5, 0.0125, 0, {}},
                                {BandKind::Stop, 0.35, 0.5, 0.0, 0.01, 0, {}}};
    struct Case {
        const char* what;
        MagnitudeUnits units;
        double hz;  // the sampling rate of edges in Hz; 0 for normalized edges
        const BandSpec* bands;
        int estimate;
    };
    const Case cases[] = {
        {"dB", MagnitudeUnits::Decibel, 0.0, decibel, 847},
        {"dB, Hz", MagnitudeUnits::Decibel, 10000.0, decibel, 847},
        {"linear", MagnitudeUnits::Linear, 0.0, linear, 835},
    };
    for (const Case& c : cases) {
        auto doc = tapsmithWith(FilterClass::Other, 3);
        doc->spec.magnitudeUnits = c.units;
        if (c.hz > 0.0) {
            doc->spec.frequencyUnits = FrequencyUnits::Hz;
            doc->spec.samplingRate = c.hz;
        }
        for (int i = 0; i < 3; ++i) {
            BandSpec& b = doc->spec.bands[i];
            b = c.bands[i];
            if (c.hz > 0.0) {
                b.lowEdge *= c.hz;
                b.highEdge *= c.hz;
            }
        }
        EXPECT_EQ(estimateFirSize(*doc), c.estimate) << c.what;
    }
}

}  // namespace
