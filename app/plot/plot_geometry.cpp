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

BandLevels bandLevels(const DesignDocument& doc, int i)
{
    const BandSpec& b = doc.spec.bands[i];
    const bool decibel = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    if (b.kind == BandKind::Stop)
        return {decibel ? b.amplitude + b.deviation : 0.0, b.amplitude + b.deviation, decibel};
    if (doc.traits().onesidedPassband) return {b.amplitude - b.deviation, b.amplitude, false};
    if (decibel) return {mirroredLevel(b.amplitude, b.deviation), b.deviation, false};
    return {b.amplitude - b.deviation, b.amplitude + b.deviation, false};
}

void placeBandVertically(DesignDocument& doc, int i)
{
    BandSpec& b = doc.spec.bands[i];
    const BandLevels levels = bandLevels(doc, i);
    int top = yPixel(doc, levels.upper);
    int bottom = 0;
    if (levels.openBelow) {
        // A dB stopband reaches down to the plot bottom, and below it where its level lies
        // lower than 8 pixels above the bottom: the box stays where its level is, cut off or
        // wholly outside the plot, never moved up to the amplitude.
        bottom = std::max(static_cast<int>(doc.view.plotRect.bottom), top + MIN_BAND_PIXELS);
    } else {
        bottom = yPixel(doc, levels.lower);
        if (bottom - top < MIN_BAND_PIXELS) {
            if (doc.traits().onesidedPassband && b.kind != BandKind::Stop) {
                bottom = top + MIN_BAND_PIXELS;
            } else {
                const int m = yPixel(doc, b.amplitude);
                top = m - MIN_BAND_PIXELS / 2;
                bottom = m + MIN_BAND_PIXELS / 2;
            }
        }
    }
    b.screenRect.top = pixel16(top);
    b.screenRect.bottom = pixel16(bottom);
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
