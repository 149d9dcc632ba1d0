#include "app/plot/plot_geometry.h"

#include <algorithm>
#include <cmath>

#include "document/design_document.h"

int16_t valueToPixel(double v, double vmin, double vmax, int pmin, int pmax)
{
    const double s = (pmax - pmin) / (vmax - vmin);
    const double p = v * s - vmin * s + pmin;
    if (std::isnan(p)) return pixel16(pmin);
    // Limit before converting: a double outside the int range would be undefined.
    constexpr double LIMIT = PIXEL_LIMIT;
    return static_cast<int16_t>(std::trunc(std::clamp(p, -LIMIT, LIMIT)));
}

double pixelToValue(int p, int pmin, int pmax, double vmin, double vmax)
{
    const double s = (vmax - vmin) / (pmax - pmin);
    return p * s - pmin * s + vmin;
}

namespace {

int16_t xPixel(const DesignDocument& doc, double f)
{
    const PlotView& v = doc.view;
    return valueToPixel(f, v.xMin, v.xMax, v.plotRect.left, v.plotRect.right);
}

int16_t yPixel(const DesignDocument& doc, double m)
{
    const PlotView& v = doc.view;
    return valueToPixel(m, v.yMin, v.yMax, v.plotRect.bottom, v.plotRect.top);
}

}  // namespace

void placeBandHorizontally(DesignDocument& doc, int i)
{
    BandSpec& b = doc.spec.bands[i];
    int left = xPixel(doc, b.lowEdge);
    int right = xPixel(doc, b.highEdge);
    if (right - left < MIN_BAND_PIXELS) {
        const int mid = (left + right) / 2;
        left = std::max(mid - MIN_BAND_PIXELS / 2, static_cast<int>(xPixel(doc, doc.spec.frequencyMin)));
        right = std::min(left + MIN_BAND_PIXELS, static_cast<int>(xPixel(doc, doc.spec.frequencyMax)));
        left = right - MIN_BAND_PIXELS;
    }
    b.screenRect.left = static_cast<int16_t>(left);
    b.screenRect.right = static_cast<int16_t>(right);
}

void placeBandVertically(DesignDocument& doc, int i)
{
    BandSpec& b = doc.spec.bands[i];
    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    int top = 0;
    int bottom = 0;
    if (b.kind == BandKind::Stop) {
        top = yPixel(doc, b.amplitude + b.deviation);
        bottom = decibel ? doc.view.plotRect.bottom : yPixel(doc, 0.0);
    } else if (doc.traits().onesidedPassband) {
        top = yPixel(doc, b.amplitude);
        bottom = yPixel(doc, b.amplitude - b.deviation);
        if (bottom - top < MIN_BAND_PIXELS) bottom = top + MIN_BAND_PIXELS;
    } else {
        double upper = b.amplitude + b.deviation;
        double lower = b.amplitude - b.deviation;
        if (decibel) {
            upper = b.deviation;
            lower = mirroredLevel(b.amplitude, b.deviation);
        }
        top = yPixel(doc, upper);
        bottom = yPixel(doc, lower);
    }
    if (b.kind == BandKind::Stop || !doc.traits().onesidedPassband) {
        if (bottom - top < MIN_BAND_PIXELS) {
            const int m = yPixel(doc, b.amplitude);
            top = m - MIN_BAND_PIXELS / 2;
            bottom = m + MIN_BAND_PIXELS / 2;
        }
    }
    b.screenRect.top = static_cast<int16_t>(top);
    b.screenRect.bottom = static_cast<int16_t>(bottom);
}

void placeAllBands(DesignDocument& doc)
{
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        placeBandHorizontally(doc, i);
        placeBandVertically(doc, i);
    }
}

namespace {

PixelRect rect16(int left, int top, int right, int bottom)
{
    return {pixel16(left), pixel16(top), pixel16(right), pixel16(bottom)};
}

}  // namespace

void layoutPlot(DesignDocument& doc, int cx, int cy, int titleWidth)
{
    PlotView& v = doc.view;
    const int cw = v.metrics.width;
    const int ch = v.metrics.height;
    // The title's texts end half an average character width before the window's edge.
    const bool besideControls = 90 * cw + std::max(titleWidth, 0) + cw / 2 <= cx;
    const int below = besideControls ? 0 : 2 * ch;
    v.plotRect = rect16(v.marginLeft, v.marginTop + below, cx - v.marginRight, cy - v.marginBottom);
    placeAllBands(doc);
    v.infoRect = rect16(0, (5 * ch) / 2 + below, cx, 4 * ch + (5 * ch) / 2 + below);
    // The design title and, below it, the warnings of a broken rounded filter, half a
    // line below the top of this area: beside the controls, or in the rows below them
    // (the controls stand from ch/4 to 7ch/4), starting where the COMPUTE button does.
    v.titleRect = besideControls ? rect16(90 * cw, 0, cx, (5 * ch) / 2) : rect16(2 * cw, (3 * ch) / 2, cx, 4 * ch);
}
