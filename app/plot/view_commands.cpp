#include "app/plot/view_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "document/commands.h"

namespace {

// Slack of the X commands' tests against 0 and the Nyquist frequency, in frequency units.
constexpr double X_SLACK = 0.00001;

// A visible range must stay finite and of positive width: every pixel map divides by it.
// A command that would leave such a range (zooming in until both ends round to one
// value, zooming out beyond the largest double) leaves the range as it was.
void setRange(double& vmin, double& vmax, double lo, double hi)
{
    if (!(std::isfinite(lo) && std::isfinite(hi) && lo < hi)) return;
    vmin = lo;
    vmax = hi;
}

// Y View: in dB zooming scales toward 0 dB, in magnitude toward 1.0; Up and Down move the
// range by one grid division.
void yCommand(DesignDocument& doc, int command)
{
    PlotView& v = doc.view;
    const bool db = doc.spec.magnitudeUnits == MagnitudeUnits::Decibel;
    const double step = (v.yMax - v.yMin) / std::max(v.yDivisions - 1, 1);
    switch (command) {
    case CmdYZoomIn:
        if (db) setRange(v.yMin, v.yMax, v.yMin * 0.5, v.yMax * 0.5);
        else setRange(v.yMin, v.yMax, (v.yMin + 1.0) / 2.0, (v.yMax + 1.0) / 2.0);
        break;
    case CmdYZoomOut:
        if (db) setRange(v.yMin, v.yMax, v.yMin * 2.0, v.yMax * 2.0);
        else setRange(v.yMin, v.yMax, 2.0 * v.yMin - 1.0, 2.0 * v.yMax - 1.0);
        break;
    case CmdYUp: setRange(v.yMin, v.yMax, v.yMin + step, v.yMax + step); break;
    case CmdYDown: setRange(v.yMin, v.yMax, v.yMin - step, v.yMax - step); break;
    case CmdYDefault: setRange(v.yMin, v.yMax, v.defaultYMin, v.defaultYMax); break;
    default: break;
    }
}

// The smallest step of the form {1, 2, 2.5, 5} x 10^k that is at least `least` (> 0).
double roundStep(double least)
{
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * decade >= least) return m * decade;
    return 10.0 * decade;
}

// Y View > Fit to the bands: the range that shows every band's box and the response within
// each band's edges (a stopband's peak, a passband's highest and lowest value; a dB
// stopband's nulls are left out, its box reaches down from its level), a tenth of the span
// to spare above and below, on grid lines of a round step. Nothing changes when no band
// has a finite level.
void fitToBands(DesignDocument& doc)
{
    PlotView& v = doc.view;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const auto take = [&](double level) {
        if (!std::isfinite(level)) return;
        lo = std::min(lo, level);
        hi = std::max(hi, level);
    };
    const int n = std::clamp(doc.spec.bandCount, 0, MAX_BANDS);
    const ResponseStorage& r = doc.response;
    for (int i = 0; i < n; ++i) {
        const BandSpec& band = doc.spec.bands[i];
        const BandLevels levels = bandLevels(doc, i);
        take(levels.upper);
        take(levels.lower);
        for (int k = 0; k < doc.responsePoints; ++k) {
            const double f = r.responseFrequency[k];
            if (f < band.lowEdge || f > band.highEdge) continue;
            const double m = r.responseMagnitude[k];
            if (levels.openBelow) take(std::max(m, levels.upper));
            else take(m);
        }
    }
    if (!(lo <= hi)) return;
    const double spare = std::max(0.1 * (hi - lo), 1e-6 * std::max(std::abs(lo), std::abs(hi)) + 1e-9);
    lo -= spare;
    hi += spare;
    const int divisions = std::max(v.yDivisions - 1, 1);
    // A grid from a multiple of the step below lo may end short of hi: the next round step
    // then; two or three tries find one, the bound only guards against ranges beyond the
    // doubles.
    double step = roundStep((hi - lo) / divisions);
    for (int tries = 0; tries < 8; ++tries) {
        const double bottom = std::floor(lo / step) * step;
        if (bottom + divisions * step >= hi) {
            setRange(v.yMin, v.yMax, bottom, bottom + divisions * step);
            return;
        }
        step = roundStep(step * 1.01);
    }
    setRange(v.yMin, v.yMax, lo, hi);
}

// X View, w = xMax - xMin, h = w/2, within 0 ... Nyquist: Zoom In keeps the middle half;
// Zoom Out doubles the width, anchored at 0 or at the Nyquist frequency when it reaches
// either; Left and Right move by half the width, stopping at 0 and at the Nyquist frequency.
void xCommand(DesignDocument& doc, int command)
{
    PlotView& v = doc.view;
    const double nyquist = doc.spec.frequencyMax;
    const double w = v.xMax - v.xMin;
    const double h = w / 2.0;
    double lo = v.xMin;
    double hi = v.xMax;
    switch (command) {
    case CmdXZoomIn:
        lo += w / 4.0;
        hi -= w / 4.0;
        break;
    case CmdXZoomOut:
        if (lo + X_SLACK < h) {
            hi = std::min(w + h, nyquist);
            lo = 0.0;
        } else if (hi - X_SLACK + h > nyquist) {
            lo = std::max(nyquist - w - h, 0.0);
            hi = nyquist;
        } else {
            lo -= h;
            hi += h;
        }
        // The slack lets the middle case reach a little beyond the limits.
        lo = std::max(lo, 0.0);
        hi = std::min(hi, nyquist);
        break;
    case CmdXLeft:
        if (lo - h >= -X_SLACK) {
            lo -= h;
            hi -= h;
        } else {
            lo = 0.0;
            hi = w;
        }
        // Within the slack the move may end just below 0 (always, once the width is below
        // twice the slack): the range then starts at 0.
        if (lo < 0.0) {
            lo = 0.0;
            hi = w;
        }
        break;
    case CmdXRight:
        if (hi - nyquist + h > X_SLACK) {
            lo = nyquist - w;
            hi = nyquist;
        } else {
            lo += h;
            hi += h;
        }
        if (hi > nyquist) {
            lo = nyquist - w;
            hi = nyquist;
        }
        break;
    case CmdXDefault:
        lo = 0.0;
        hi = nyquist;
        break;
    default: break;
    }
    setRange(v.xMin, v.xMax, lo, hi);
}

// Marks (left, top) ... (right, bottom) with right and bottom inclusive; the exclusive edge
// handed on stays within the 16-bit range.
void invalidateStrip(Platform& ui, int left, int top, int right, int bottom)
{
    ui.invalidateRect({pixel16(left), pixel16(top), pixel16(right + 1), pixel16(bottom + 1)});
}

}  // namespace

bool viewCommand(DesignCycle& cycle, int command)
{
    const bool fit = command == CmdYFitBands;
    if (!fit && (command < CmdYZoomIn || command > CmdXDefault)) return false;
    DesignDocument& doc = cycle.document();
    const bool y = fit || command <= CmdYDefault;
    if (fit) fitToBands(doc);
    else if (y) yCommand(doc, command);
    else xCommand(doc, command);
    for (int i = 0; i < std::clamp(doc.spec.bandCount, 0, MAX_BANDS); ++i) {
        if (y) placeBandVertically(doc, i);
        else placeBandHorizontally(doc, i);
    }
    cycle.platform().invalidate(WindowArea::Whole);
    return true;
}

void invalidateBandMove(DesignCycle& cycle, const PixelRect& o, const PixelRect& n)
{
    // Each strip lies between the old and the new position of one side, limited to the
    // extent both rectangles share along that side; the top and bottom strips span the old
    // width, the left and right strips the old height.
    Platform& ui = cycle.platform();
    // Top strip.
    int t = std::min(o.top, n.top);
    int b = std::min({std::max(o.top, n.top), o.bottom, n.bottom});
    if (t < b) invalidateStrip(ui, o.left, t, o.right, b);
    // Bottom strip.
    b = std::max(o.bottom, n.bottom);
    t = std::max({std::min(o.bottom, n.bottom), o.top, n.top});
    if (t < b) invalidateStrip(ui, o.left, t, o.right, b);
    // Left strip.
    int l = std::min(o.left, n.left);
    int r = std::min({std::max(o.left, n.left), o.right, n.right});
    if (l < r) invalidateStrip(ui, l, o.top, r, o.bottom);
    // Right strip.
    r = std::max(o.right, n.right);
    l = std::max({std::min(o.right, n.right), o.left, n.left});
    if (l < r) invalidateStrip(ui, l, o.top, r, o.bottom);
}
