#include "app/plot/band_drag.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/design_cycle.h"
#include "app/plot/plot_geometry.h"
#include "app/plot/view_commands.h"
#include "document/band_rules.h"

namespace {

constexpr int EDGE_REACH = 6;         // an edge is grabbed within this many pixels
constexpr double DB_TOP_LIMIT = 5.9;  // Tapsmith: highest top level above the amplitude, dB

// The plot's pixel maps on P = plotRect:
//   vx(p) = xMin + (p - P.left) (xMax - xMin) / (P.right - P.left)   pixel column to frequency
//   vy(p) = yMin + (p - P.bottom) (yMax - yMin) / (P.top - P.bottom) pixel row to magnitude
//   py(v) = the row of magnitude v, truncated toward zero, within the 16-bit range
// Only used on a plot with area, so neither division is by zero.
struct PlotMap {
    const PlotView& v;
    double vx(int p) const { return pixelToValue(p, v.plotRect.left, v.plotRect.right, v.xMin, v.xMax); }
    double vy(int p) const { return pixelToValue(p, v.plotRect.bottom, v.plotRect.top, v.yMin, v.yMax); }
    int py(double m) const { return valueToPixel(m, v.yMin, v.yMax, v.plotRect.bottom, v.plotRect.top); }
};

bool hasArea(const PixelRect& p) { return p.right > p.left && p.bottom > p.top; }

int bandsInUse(const DesignDocument& doc) { return std::clamp(doc.spec.bandCount, 0, MAX_BANDS); }

bool isDecibel(const DesignDocument& doc) { return doc.spec.magnitudeUnits == MagnitudeUnits::Decibel; }

// The middle zones of a rectangle, where a press takes the whole band rather than an edge.
// Narrow rectangles keep a zone of a few pixels around their centre.
bool inHorizontalMiddle(const PixelRect& r, int x)
{
    const int lo = std::min((r.left + r.right - 4) / 2, r.left + EDGE_REACH);
    const int hi = std::max((r.left + r.right + 4) / 2, r.right - EDGE_REACH);
    return lo < x && x < hi;
}

bool inVerticalMiddle(const PixelRect& r, int y)
{
    const int lo = std::min((r.top + r.bottom - 4) / 2, r.top + EDGE_REACH);
    const int hi = std::max((r.top + r.bottom + 4) / 2, r.bottom - EDGE_REACH);
    return lo < y && y < hi;
}

// What a band makes of a press: nothing (the next band is asked), or it settles the press,
// with a mode or with none.
struct Hit {
    bool settled = false;
    std::optional<DragMode> mode;
};
constexpr Hit PASS_ON{};
constexpr Hit NO_DRAG{true, std::nullopt};
Hit start(DragMode mode) { return {true, mode}; }

// An edge is a handle only where the plot shows it: a box edge beyond the plot's border
// (a band cut off by the view, or lying wholly outside it) cannot be grabbed from inside.
bool shownColumn(const PixelRect& p, int x) { return p.left <= x && x <= p.right; }
bool shownRow(const PixelRect& p, int y) { return p.top <= y && y <= p.bottom; }

// A side edge: the first band's left edge and the last band's right edge are the
// frequency limits and cannot be grabbed.
Hit sideEdge(const PixelRect& p, const PixelRect& r, int b, int n, int x)
{
    if (std::abs(x - r.left) <= EDGE_REACH && b > 0 && shownColumn(p, r.left)) return start(DragMode::LeftEdge);
    if (std::abs(x - r.right) <= EDGE_REACH && b < n - 1 && shownColumn(p, r.right)) return start(DragMode::RightEdge);
    return PASS_ON;
}

Hit hitTapsmithLeft(const PixelRect& p, const PixelRect& r, int b, int n, int x, int y)
{
    if (!(r.top < y && y < r.bottom)) return PASS_ON;
    if (inHorizontalMiddle(r, x)) return start(DragMode::MoveHorizontal);
    return sideEdge(p, r, b, n, x);
}

Hit hitPolesmithLeft(const PixelRect& p, const PixelRect& r, int b, int n, int x, int y)
{
    if (r.left + EDGE_REACH < x && x < r.right - EDGE_REACH)
        return inVerticalMiddle(r, y) ? start(DragMode::MoveHorizontal) : NO_DRAG;
    if (r.top < y && y < r.bottom) return sideEdge(p, r, b, n, x);
    return PASS_ON;
}

Hit hitTapsmithRight(const DesignDocument& doc, const BandSpec& band, int x, int y)
{
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    if (!(r.left < x && x < r.right)) return PASS_ON;
    if (isOtherClass(doc) && inVerticalMiddle(r, y)) return start(DragMode::MoveVertical);
    if (std::abs(y - r.top) <= EDGE_REACH && shownRow(p, r.top)) return start(DragMode::TopEdge);
    if (std::abs(y - r.bottom) <= EDGE_REACH && shownRow(p, r.bottom)) return start(DragMode::BottomEdge);
    return PASS_ON;
}

// Polesmith's magnitude handles: a stopband's top and a passband's bottom, nothing else.
Hit hitPolesmithRight(const DesignDocument& doc, const BandSpec& band, int x, int y)
{
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    if (!(r.left + EDGE_REACH < x && x < r.right - EDGE_REACH)) return PASS_ON;
    const bool stop = band.kind == BandKind::Stop;
    if (std::abs(y - r.top) <= EDGE_REACH && stop && shownRow(p, r.top)) return start(DragMode::TopEdge);
    if (std::abs(y - r.bottom) <= EDGE_REACH && !stop && shownRow(p, r.bottom)) return start(DragMode::BottomEdge);
    return NO_DRAG;
}

// The allowed range of one movement, built from its limits. When the limits leave no
// room (a band or gap already narrower than they ask for on both sides), the edge stays
// where it is instead of jumping past its neighbour.
struct Limits {
    int lo = INT_MIN, hi = INT_MAX;
    void atLeast(int v) { lo = std::max(lo, v); }
    void atMost(int v) { hi = std::min(hi, v); }
    int apply(int d) const { return lo > hi ? 0 : std::clamp(d, lo, hi); }
};

// Frequency modes: moves the band's left and/or right edge by dx within the limits that
// keep every band and every gap at least MIN_BAND_PIXELS wide; with Shift the adjacent
// band's facing edge moves along (keeping the gap), and then that band keeps MIN_BAND_PIXELS.
// The first band's low edge and the last band's high edge never move. Returns the dx
// applied.
int stepFrequency(DesignDocument& doc, DragMode mode, int b, int dx, bool shift)
{
    const int n = bandsInUse(doc);
    auto& bands = doc.spec.bands;
    const bool hasPrev = b > 0;
    const bool hasNext = b < n - 1;
    const bool moveLeft = (mode == DragMode::LeftEdge || mode == DragMode::MoveHorizontal) && hasPrev;
    const bool moveRight = (mode == DragMode::RightEdge || mode == DragMode::MoveHorizontal) && hasNext;
    if (!moveLeft && !moveRight) return 0;

    PixelRect& r = bands[b].screenRect;
    Limits lim;
    if (moveLeft) {
        const PixelRect& prev = bands[b - 1].screenRect;
        lim.atLeast(shift ? prev.left - prev.right + MIN_BAND_PIXELS : prev.right - r.left + MIN_BAND_PIXELS);
    }
    if (moveRight) {
        const PixelRect& next = bands[b + 1].screenRect;
        lim.atMost(shift ? next.right - next.left - MIN_BAND_PIXELS : next.left - r.right - MIN_BAND_PIXELS);
    }
    // The edge that stays keeps the band MIN_BAND_PIXELS wide.
    if (!moveLeft) lim.atLeast(r.left - r.right + MIN_BAND_PIXELS);
    if (!moveRight) lim.atMost(r.right - r.left - MIN_BAND_PIXELS);
    dx = lim.apply(dx);
    if (dx == 0) return 0;

    const PlotMap m{doc.view};
    if (moveLeft) {
        r.left = pixel16(r.left + dx);
        bands[b].lowEdge = m.vx(r.left);
        if (shift) {
            PixelRect& prev = bands[b - 1].screenRect;
            prev.right = pixel16(prev.right + dx);
            bands[b - 1].highEdge = m.vx(prev.right);
        }
    }
    if (moveRight) {
        r.right = pixel16(r.right + dx);
        bands[b].highEdge = m.vx(r.right);
        if (shift) {
            PixelRect& next = bands[b + 1].screenRect;
            next.left = pixel16(next.left + dx);
            bands[b + 1].lowEdge = m.vx(next.left);
        }
    }
    return dx;
}

// The mirrored level of a Tapsmith dB band (mirroredLevel), where it is defined: while
// the other level stays below a + 6.02 dB.
std::optional<double> mirrorLevel(double a, double level)
{
    const double mirrored = mirroredLevel(a, level);
    if (!std::isfinite(mirrored)) return std::nullopt;
    return mirrored;
}

// New top and bottom rows and deviation of the dragged band; with lockStep every band of
// the same index parity takes them too.
void setMagnitudeRows(DesignDocument& doc, int b, int top, int bottom, double deviation)
{
    const int n = bandsInUse(doc);
    for (int j = 0; j < n; ++j) {
        if (!movesWith(doc.spec, j, b)) continue;
        BandSpec& band = doc.spec.bands[j];
        band.screenRect.top = pixel16(top);
        band.screenRect.bottom = pixel16(bottom);
        band.deviation = deviation;
    }
}

// Tapsmith, top edge: the top stays 4 pixels above the amplitude (a dB stopband: above the
// plot bottom), inside the plot and 8 pixels above the plot bottom; in dB at most 5.9 dB
// above the amplitude. A pass or intermediate band's bottom mirrors the top (in dB
// symmetric in linear terms); a stopband keeps its bottom. Returns the dy applied.
int tapsmithTopEdge(DesignDocument& doc, int b, int dy)
{
    const BandSpec& band = doc.spec.bands[b];
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    const PlotMap m{doc.view};
    const bool db = isDecibel(doc);
    const bool stop = band.kind == BandKind::Stop;
    const double a = band.amplitude;

    Limits lim;
    lim.atMost(db && stop ? p.bottom - r.top - 4 : m.py(a) - r.top - 4);
    lim.atLeast(p.top - r.top);
    lim.atMost(p.bottom - r.top - MIN_BAND_PIXELS);
    dy = lim.apply(dy);
    if (dy == 0) return 0;

    int top = r.top + dy;
    int bottom = r.bottom;
    double level = m.vy(top);
    if (db) {
        if (level - a > DB_TOP_LIMIT) {
            top = m.py(a + DB_TOP_LIMIT);
            // The limit's row is truncated toward zero and may lie up to a pixel above the
            // limit; the level it stands for is the limit itself.
            level = std::min(m.vy(top), a + DB_TOP_LIMIT);
        }
        if (!stop) {
            const std::optional<double> lower = mirrorLevel(a, level);
            if (!lower) return 0;
            bottom = m.py(*lower);
        }
    } else if (!stop) {
        bottom = r.bottom - dy;
    }
    setMagnitudeRows(doc, b, top, bottom, db ? level : level - a);
    return dy;
}

// Tapsmith, bottom edge of a pass or intermediate band (a stopband's bottom is fixed): the
// bottom stays 4 pixels below the amplitude and inside the plot; the top mirrors it, in dB
// at most 5.9 dB above the amplitude, where the bottom is the mirror of that limit.
int tapsmithBottomEdge(DesignDocument& doc, int b, int dy)
{
    const BandSpec& band = doc.spec.bands[b];
    if (band.kind == BandKind::Stop) return 0;
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    const PlotMap m{doc.view};
    const bool db = isDecibel(doc);
    const double a = band.amplitude;

    Limits lim;
    lim.atLeast(m.py(a) - r.bottom + 4);
    lim.atLeast(p.top - r.bottom);
    lim.atMost(p.bottom - r.bottom);
    dy = lim.apply(dy);
    if (dy == 0) return 0;

    int bottom = r.bottom + dy;
    int top = 0;
    double deviation = 0.0;
    if (db) {
        const std::optional<double> upper = mirrorLevel(a, m.vy(bottom));
        if (!upper) return 0;
        top = m.py(*upper);
        if (*upper - a > DB_TOP_LIMIT) {
            top = m.py(a + DB_TOP_LIMIT);
            const std::optional<double> lower = mirrorLevel(a, a + DB_TOP_LIMIT);
            if (!lower) return 0;
            bottom = m.py(*lower);
        }
        // As for the top edge: the stored level never exceeds the limit.
        deviation = std::min(m.vy(top), a + DB_TOP_LIMIT);
    } else {
        top = r.top - dy;
        deviation = m.vy(top) - a;
    }
    setMagnitudeRows(doc, b, top, bottom, deviation);
    return dy;
}

// Tapsmith, Other class: the whole band up or down. A stopband moved up and a passband
// moved down become intermediate bands; an intermediate band reaching the ceiling (where
// it would be a passband of amplitude 1, 0 dB, with its deviation) becomes a passband,
// one reaching the plot bottom a stopband. The pixel height stays.
int tapsmithMoveVertical(DesignDocument& doc, int b, int dy)
{
    if (!isOtherClass(doc) || dy == 0) return 0;
    BandSpec& band = doc.spec.bands[b];
    PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    const PlotMap m{doc.view};
    const bool db = isDecibel(doc);

    // In dB: upper to lower level as a plain ratio q, and the upper level of a 0 dB band of
    // that shape, 20 log10(1 + (q - 1)/(q + 1)).
    double unitTop = 0.0;
    if (db) {
        const double q = std::pow(10.0, (m.vy(r.top) - m.vy(r.bottom)) / 20.0);
        unitTop = 20.0 * std::log10(1.0 + (q - 1.0) / (q + 1.0));
        if (!std::isfinite(unitTop)) return 0;
    }

    BandKind kind = band.kind;
    double a = band.amplitude;
    double d = band.deviation;
    if (kind == BandKind::Stop && dy < 0) {
        kind = BandKind::Intermediate;
        if (db) {
            a = 0.0;
            d = unitTop;
        } else {
            d = d * 0.5;
            a = d * 0.5;
        }
    }
    if (kind == BandKind::Pass && dy > 0) kind = BandKind::Intermediate;
    if (kind != BandKind::Intermediate) return 0;

    const int ceiling = db ? m.py(unitTop) : m.py(1.0 + d);
    if (ceiling >= r.top + dy) {
        kind = BandKind::Pass;
        dy = ceiling - r.top;
    } else if (r.bottom + dy > p.bottom) {
        kind = BandKind::Stop;
        dy = p.bottom - r.bottom;
    }
    const int top = r.top + dy;
    const int bottom = r.bottom + dy;
    const double upper = m.vy(top);
    const double lower = m.vy(bottom);
    if (kind == BandKind::Stop) {
        a = 0.0;
        d = db ? upper : 2.0 * d;
    } else if (db) {
        // At the ceiling the top row stands for the upper level of the 0 dB passband; the
        // truncated row may lie up to a pixel above it, and close to 6 dB such a level
        // would leave the passband without a lower level.
        d = kind == BandKind::Pass ? std::min(upper, unitTop) : upper;
        a = kind == BandKind::Pass
                ? 0.0
                : 20.0 * std::log10((std::pow(10.0, upper / 20.0) + std::pow(10.0, lower / 20.0)) * 0.5);
    } else {
        a = kind == BandKind::Pass ? 1.0 : (upper + lower) * 0.5;
    }
    if (!std::isfinite(a) || !std::isfinite(d)) return 0;
    band.kind = kind;
    band.amplitude = a;
    band.deviation = d;
    r.top = pixel16(top);
    r.bottom = pixel16(bottom);
    return dy;
}

// Polesmith, a stopband's top: stays 2 pixels above the amplitude line (in dB above the
// plot bottom) and inside the plot; deviation = level of the top - amplitude.
int polesmithTopEdge(DesignDocument& doc, int b, int dy)
{
    const BandSpec& band = doc.spec.bands[b];
    if (band.kind != BandKind::Stop) return 0;
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    const PlotMap m{doc.view};
    const double a = band.amplitude;

    Limits lim;
    lim.atMost(isDecibel(doc) ? p.bottom - r.top - 2 : m.py(a) - r.top - 2);
    lim.atLeast(p.top - r.top);
    lim.atMost(p.bottom - r.top);
    dy = lim.apply(dy);
    if (dy == 0) return 0;
    const int top = r.top + dy;
    setMagnitudeRows(doc, b, top, r.bottom, m.vy(top) - a);
    return dy;
}

// Polesmith, a passband's bottom (the box hangs down from the amplitude): stays 4 pixels
// below the amplitude and above the plot bottom; deviation = amplitude - level of the bottom.
int polesmithBottomEdge(DesignDocument& doc, int b, int dy)
{
    const BandSpec& band = doc.spec.bands[b];
    if (band.kind == BandKind::Stop) return 0;
    const PixelRect& r = band.screenRect;
    const PixelRect& p = doc.view.plotRect;
    const PlotMap m{doc.view};
    const double a = band.amplitude;

    Limits lim;
    lim.atLeast(m.py(a) - r.bottom + 4);
    lim.atMost(p.bottom - r.bottom);
    dy = lim.apply(dy);
    if (dy == 0) return 0;
    const int bottom = r.bottom + dy;
    setMagnitudeRows(doc, b, r.top, bottom, a - m.vy(bottom));
    return dy;
}

// Polesmith has no vertical move of a whole band.
int noVerticalMove(DesignDocument&, int, int) { return 0; }

bool isFrequencyMode(DragMode mode)
{
    return mode == DragMode::LeftEdge || mode == DragMode::RightEdge || mode == DragMode::MoveHorizontal;
}

bool sameRect(const PixelRect& a, const PixelRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool sameBand(const BandSpec& a, const BandSpec& b)
{
    return a.kind == b.kind && a.lowEdge == b.lowEdge && a.highEdge == b.highEdge && a.amplitude == b.amplitude &&
           a.deviation == b.deviation && sameRect(a.screenRect, b.screenRect);
}

bool finiteValues(const BandSpec& b)
{
    return std::isfinite(b.lowEdge) && std::isfinite(b.highEdge) && std::isfinite(b.amplitude) &&
           std::isfinite(b.deviation);
}

// Every band's low edge below its high edge, and every band's high edge below the next
// band's low edge.
bool edgesOrdered(const DesignDocument& doc)
{
    const int n = bandsInUse(doc);
    for (int j = 0; j < n; ++j) {
        const BandSpec& band = doc.spec.bands[j];
        if (!(band.lowEdge < band.highEdge)) return false;
        if (j + 1 < n && !(band.highEdge < doc.spec.bands[j + 1].lowEdge)) return false;
    }
    return true;
}

// Whether the step from `before` made a band break a rule of document/band_rules.h that it
// kept before: the drag leaves no band in a state that Apply would refuse or that a design
// file could not keep. A band that broke a rule already (a unit conversion can carry one
// there) may still be moved.
bool breaksBandRules(const DesignDocument& doc, const FilterSpec& before)
{
    const ProgramTraits& traits = doc.traits();
    for (int j = 0; j < bandsInUse(doc); ++j)
        if (brokenBandRule(traits, before, j) == BandRule::Kept &&
            brokenBandRule(traits, doc.spec, j) != BandRule::Kept)
            return true;
    return false;
}

// Each program's way of shaping its bands: which part of a band a press grabs and how
// each magnitude edge moves; ProgramTraits::dragRules names the program's.
struct DragRules {
    // A press with the left button (the frequency handles) and with the right button or
    // Ctrl (the magnitude handles) on band b of n.
    Hit (*frequencyPress)(const PixelRect& plot, const PixelRect& r, int b, int n, int x, int y);
    Hit (*magnitudePress)(const DesignDocument& doc, const BandSpec& band, int x, int y);
    // One step of the magnitude modes; each returns the dy applied.
    int (*topEdge)(DesignDocument& doc, int b, int dy);
    int (*bottomEdge)(DesignDocument& doc, int b, int dy);
    int (*moveVertical)(DesignDocument& doc, int b, int dy);
    // The repaint of a magnitude step takes the lock-stepped bands to have stood where
    // the dragged band stood.
    bool partnersRepaintFromDragged;
};

const DragRules TAPSMITH_DRAG_RULES{
    .frequencyPress = hitTapsmithLeft,
    .magnitudePress = hitTapsmithRight,
    .topEdge = tapsmithTopEdge,
    .bottomEdge = tapsmithBottomEdge,
    .moveVertical = tapsmithMoveVertical,
    .partnersRepaintFromDragged = false,
};

const DragRules POLESMITH_DRAG_RULES{
    .frequencyPress = hitPolesmithLeft,
    .magnitudePress = hitPolesmithRight,
    .topEdge = polesmithTopEdge,
    .bottomEdge = polesmithBottomEdge,
    .moveVertical = noVerticalMove,
    .partnersRepaintFromDragged = true,
};

const DragRules& rulesOf(const DesignDocument& doc)
{
    return doc.traits().dragRules == DragRuleSet::Polesmith ? POLESMITH_DRAG_RULES : TAPSMITH_DRAG_RULES;
}

}  // namespace

void pressOnPlot(DesignCycle& cycle, int x, int y, MouseButton button, bool ctrl)
{
    DesignDocument& doc = cycle.document();
    DragState& drag = doc.drag;
    drag.anchorX = pixel16(x);
    drag.anchorY = pixel16(y);

    const PixelRect& p = doc.view.plotRect;
    if (x < p.left || x > p.right || y < p.top || y > p.bottom) return;
    // A plot without width or height (a tiny window) has no pixels to map back to values.
    if (!hasArea(p)) return;

    const bool magnitude = button == MouseButton::Right || ctrl;
    const DragRules& rules = rulesOf(doc);
    const int n = bandsInUse(doc);
    for (int b = 0; b < n; ++b) {
        const BandSpec& band = doc.spec.bands[b];
        const Hit hit = magnitude ? rules.magnitudePress(doc, band, x, y)
                                  : rules.frequencyPress(p, band.screenRect, b, n, x, y);
        if (!hit.settled) continue;
        if (!hit.mode) return;
        drag.dragActive = true;
        drag.dragMode = *hit.mode;
        drag.dragBand = b;
        cycle.dragStarted();
        return;
    }
}

void moveOnPlot(DesignCycle& cycle, int x, int y, bool shift)
{
    DesignDocument& doc = cycle.document();
    DragState& drag = doc.drag;
    if (!drag.dragActive) return;
    const int b = drag.dragBand;
    // The band list may have been replaced while the button was held.
    if (b < 0 || b >= bandsInUse(doc) || !hasArea(doc.view.plotRect)) return;

    const FilterSpec beforeSpec = doc.spec;
    const auto& before = beforeSpec.bands;
    const DragMode mode = drag.dragMode;
    const DragRules& rules = rulesOf(doc);
    const bool frequency = isFrequencyMode(mode);
    // One step of the mode by d pixels from the bands as they were; returns the d applied.
    const auto step = [&](int d) {
        doc.spec.bands = before;
        switch (mode) {
        case DragMode::LeftEdge:
        case DragMode::RightEdge:
        case DragMode::MoveHorizontal: return stepFrequency(doc, mode, b, d, shift);
        case DragMode::TopEdge: return rules.topEdge(doc, b, d);
        case DragMode::BottomEdge: return rules.bottomEdge(doc, b, d);
        case DragMode::MoveVertical: return rules.moveVertical(doc, b, d);
        }
        return 0;
    };
    int wanted = frequency ? x - drag.anchorX : y - drag.anchorY;
    int applied = step(wanted);
    // A step stops where a band would leave what Apply and the design files take of it (a
    // stop level above 0 dB, a passband's attenuation beyond 6 dB): the last pixel before
    // that limit, found going back toward the anchor one pixel at a time.
    if (breaksBandRules(doc, beforeSpec)) {
        const int back = wanted > 0 ? -1 : 1;
        applied = 0;
        for (wanted += back; wanted != 0; wanted += back) {
            applied = step(wanted);
            if (!breaksBandRules(doc, beforeSpec)) break;
            applied = 0;
        }
        if (applied == 0) doc.spec.bands = before;
    }
    // The anchor follows the pointer along the axis the mode does not use.
    int dx = frequency ? applied : x - drag.anchorX;
    int dy = frequency ? y - drag.anchorY : applied;

    const int n = bandsInUse(doc);
    bool changed = false;
    bool finite = true;
    for (int j = 0; j < n; ++j) {
        changed = changed || !sameBand(before[j], doc.spec.bands[j]);
        finite = finite && finiteValues(doc.spec.bands[j]);
    }
    // A view range beyond the doubles' range: keep the bands rather than store values that
    // are not numbers. And where rectangles were widened to their smallest width (narrow bands
    // and gaps in a small window) the pixels of two facing edges can lie the wrong way round,
    // so that a step within the pixel limits would carry one edge past the other: that step
    // is not taken either, and the edge waits as it does at a limit.
    if (!finite || (changed && !edgesOrdered(doc))) {
        doc.spec.bands = before;
        changed = false;
        (isFrequencyMode(mode) ? dx : dy) = 0;
    }

    if (changed) {
        const bool fromDragged = rules.partnersRepaintFromDragged && !isFrequencyMode(mode);
        const PixelRect& dragged = before[b].screenRect;
        for (int j = 0; j < n; ++j) {
            PixelRect old = before[j].screenRect;
            if (fromDragged && movesWith(doc.spec, j, b)) {
                old.top = dragged.top;
                old.bottom = dragged.bottom;
            }
            const PixelRect& now = doc.spec.bands[j].screenRect;
            if (!sameRect(old, now)) invalidateBandMove(cycle, old, now);
        }
        cycle.dragStepped();
    }
    // The anchor moves only as far as the band did, so that beyond a limit the edge waits
    // until the pointer comes back to it.
    drag.anchorX = pixel16(drag.anchorX + dx);
    drag.anchorY = pixel16(drag.anchorY + dy);
}

void releaseOnPlot(DesignCycle& cycle)
{
    DragState& drag = cycle.document().drag;
    if (!drag.dragActive) return;
    drag.dragActive = false;
    cycle.dragEnded();
}
