// A band's worst deviation includes the response on the band's own edges, and nothing
// beyond them, measured on the 3-tap filter 0.25, 0.5, 0.25 whose magnitude is
// |H(f)| = cos^2(pi f) in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/design_document.h"
#include "document/response.h"

namespace {

double magnitude(double f) { return std::pow(std::cos(std::numbers::pi * f), 2); }
double decibel(double m) { return 20.0 * std::log10(m); }

// Pass band 0 ... 0.25 and stop band 257/1024 ... 0.5: both inner edges lie exactly on
// points of the 1024-point grid, one grid step apart. |H| falls through the pass band to a
// value of 0.5 at its upper edge and through the stop band from its lower edge on, so each band's
// worst deviation is at the edge it shares with the transition. The grid point just past
// the pass band's edge (|H| = 0.49693) would deviate more, and must not count for it.
TEST(BandEdgeMeasurement, GridPointOnTheUpperEdgeCountsForThatBandAndThePointBeyondDoesNot)
{
    constexpr double passEdge = 0.25;
    constexpr double stopEdge = 257.0 / 1024.0;
    const double atPass = magnitude(passEdge);  // 0.5
    const double atStop = magnitude(stopEdge);
    struct Case {
        Program program;
        MagnitudeUnits units;
        double pass, stop;  // the worst deviations of the two bands
        double tolerance;
    };
    const Case cases[] = {
        // Tapsmith: |R - A| in linear units; in dB a dip is mirrored above 0 dB.
        {Program::Tapsmith, MagnitudeUnits::Linear, 1.0 - atPass, atStop, 1e-6},
        {Program::Tapsmith, MagnitudeUnits::Decibel, decibel(2.0 - atPass), decibel(atStop), 1e-5},
        // Polesmith: the fall below the pass band's level, and the stop band's level.
        {Program::Polesmith, MagnitudeUnits::Linear, 1.0 - atPass, atStop, 1e-6},
        {Program::Polesmith, MagnitudeUnits::Decibel, -decibel(atPass), decibel(atStop), 1e-5},
    };
    for (const Case& c : cases) {
        auto doc = createDocument(c.program);
        doc->plotResolution = PlotResolution::Fast;
        doc->spec.magnitudeUnits = c.units;
        const double passAmplitude = c.units == MagnitudeUnits::Linear ? 1.0 : 0.0;
        doc->spec.bandCount = 2;
        doc->spec.bands[0] = {BandKind::Pass, 0.0, passEdge, passAmplitude, 0.1, 0, {}};
        doc->spec.bands[1] = {BandKind::Stop, stopEdge, 0.5, 0.0, 0.1, 0, {}};
        DesignedFilter& d = doc->designed;
        d.count = 3;
        d.numerator[0] = 0.25;
        d.numerator[1] = 0.5;
        d.numerator[2] = 0.25;
        if (d.isIir()) {
            d.denominator[0] = 1.0;
            d.denominator[1] = 0.0;
            d.denominator[2] = 0.0;
        }
        computeResponse(*doc);
        ASSERT_EQ(doc->responseGridSize, 1024);
        measureWorstDeviations(*doc);
        const auto& b = doc->spec.bands;
        SCOPED_TRACE(c.program == Program::Tapsmith ? "Tapsmith" : "Polesmith");
        SCOPED_TRACE(c.units == MagnitudeUnits::Linear ? "linear" : "dB");
        EXPECT_NEAR(b[0].worstDeviation, c.pass, c.tolerance);
        EXPECT_NEAR(b[1].worstDeviation, c.stop, c.tolerance);
    }
}

}  // namespace
