#include "app/plot/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/design_document.h"

namespace {

TEST(PlotGeometry, ValueToPixelTruncatesAndLimits)
{
    EXPECT_EQ(valueToPixel(0.25, 0.0, 0.5, 80, 580), 330);
    EXPECT_EQ(valueToPixel(0.2509, 0.0, 0.5, 80, 580), 330);
    EXPECT_EQ(valueToPixel(-20.0, -50.0, 10.0, 400, 112), 256);
    EXPECT_EQ(valueToPixel(1e9, 0.0, 0.5, 80, 580), 32767);
    EXPECT_EQ(valueToPixel(-1e9, 0.0, 0.5, 80, 580), -32767);
    EXPECT_EQ(valueToPixel(std::nan(""), 0.0, 0.5, 80, 580), 80);
    EXPECT_DOUBLE_EQ(pixelToValue(330, 80, 580, 0.0, 0.5), 0.25);
}

TEST(PlotGeometry, NarrowBandsAreEightPixelsWideWithinTheRange)
{
    auto doc = createDocument(Program::Tapsmith);
    doc->view.plotRect = {80, 112, 580, 400};
    doc->spec.filterClass = FilterClass::Other;
    doc->spec.bandCount = 3;
    auto& b = doc->spec.bands;
    b[0] = {BandKind::Pass, 0.0, 0.0, 0.0, 0.4, 0, {}};
    b[1] = {BandKind::Stop, 0.25, 0.25, 0.0, -40.0, 0, {}};
    b[2] = {BandKind::Pass, 0.5, 0.5, 0.0, 0.4, 0, {}};
    placeAllBands(*doc);
    EXPECT_EQ(b[0].screenRect.left, 80);
    EXPECT_EQ(b[0].screenRect.right, 88);
    EXPECT_EQ(b[1].screenRect.left, 326);
    EXPECT_EQ(b[1].screenRect.right, 334);
    EXPECT_EQ(b[2].screenRect.left, 572);
    EXPECT_EQ(b[2].screenRect.right, 580);
    // A stopband reaches down to the plot bottom in dB; a thin passband is 8 pixels high.
    EXPECT_EQ(b[1].screenRect.bottom, 400);
    EXPECT_EQ(b[1].screenRect.top, valueToPixel(-40.0, -50.0, 10.0, 400, 112));
    EXPECT_EQ(b[0].screenRect.bottom - b[0].screenRect.top, 8);
}

// The mirrored dB level is the linear mirror image about the amplitude: a passband of
// amplitude 1 with its upper limit at 1.05 has its lower limit at 0.95, one of amplitude 0.5
// with 0.75 has 0.25; at twice the amplitude (6.02 dB) and above there is none.

}  // namespace
