#pragma once
// The one mapping between values and plot pixels, and the placement of each band's
// rectangle on the plot. Pure arithmetic on the document: the window paints what these
// compute and hit-tests the rectangles they place.

#include <algorithm>
#include <cstdint>

struct DesignDocument;

// Drawing coordinates are 16-bit: every pixel the core computes lies within
// -PIXEL_LIMIT ... PIXEL_LIMIT, so that a deep zoom never overflows them.
inline constexpr int PIXEL_LIMIT = 32767;

// A pixel coordinate limited to that range.
inline int16_t pixel16(long v) { return static_cast<int16_t>(std::clamp(v, -long{PIXEL_LIMIT}, long{PIXEL_LIMIT})); }

// The narrowest a band's rectangle is drawn, across and up; a drag also keeps every gap
// between bands this wide.
inline constexpr int MIN_BAND_PIXELS = 8;

// p = v*s - vmin*s + pmin with s = (pmax - pmin) / (vmax - vmin), truncated toward zero
// and limited to the 16-bit range. A value that is not a number maps to pmin.
int16_t valueToPixel(double v, double vmin, double vmax, int pmin, int pmax);

// The inverse: p*s - pmin*s + vmin with s = (vmax - vmin) / (pmax - pmin).
double pixelToValue(int p, int pmin, int pmax, double vmin, double vmax);

// Band i's horizontal extent from its edges: never narrower than MIN_BAND_PIXELS
// (centred on its middle) and never beyond the full frequency range.
void placeBandHorizontally(DesignDocument& doc, int i);

// The magnitudes band i's box spans, in the current magnitude units: a stopband from 0
// (linear) or from the plot bottom (dB: openBelow, `lower` then is the level too) up to its
// level; a Tapsmith pass or intermediate band a - d ... a + d, in dB from the mirrored level
// up to the deviation; a Polesmith passband from a - d up to its amplitude. `lower` is not
// finite where a dB band's upper level lies 6.02 dB or more above its amplitude.
struct BandLevels {
    double lower = 0.0, upper = 0.0;
    bool openBelow = false;
};
BandLevels bandLevels(const DesignDocument& doc, int i);

// Band i's vertical extent from its levels (bandLevels), at least MIN_BAND_PIXELS high: a
// box narrower than that is widened about its amplitude (a Polesmith passband downward
// from it), a dB stopband downward from its level. A box may lie partly or wholly outside
// the plot; the painter shows where.
void placeBandVertically(DesignDocument& doc, int i);

// Both extents of every band in use.
void placeAllBands(DesignDocument& doc);

// The window's client area became cx by cy pixels: the plot area inside the margins,
// the band-label strip and the title area, and every band placed again. `titleWidth` is
// the width in pixels that the design title and the warning line below it need (0 while
// there is no title). The title area starts right of the child controls, at 90 average
// character widths, where that leaves room for them; in a narrower window it takes two
// rows of its own below the controls, and the band reports and the plot move down by
// those rows.
void layoutPlot(DesignDocument& doc, int cx, int cy, int titleWidth = 0);
