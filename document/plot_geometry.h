#pragma once
// The one mapping between values and plot pixels, and the placement of each band's
// rectangle on the plot. Pure arithmetic on the document: the window paints what these
// compute and hit-tests the rectangles they place.

#include <cstdint>

struct DesignDocument;

// p = v*s - vmin*s + pmin with s = (pmax - pmin) / (vmax - vmin), truncated toward zero
// and limited to -32767 ... 32767, so that a deep zoom never overflows 16-bit drawing
// coordinates. A value that is not a number maps to pmin.
int16_t valueToPixel(double v, double vmin, double vmax, int pmin, int pmax);

// The inverse: p*s - pmin*s + vmin with s = (vmax - vmin) / (pmax - pmin).
double pixelToValue(int p, int pmin, int pmax, double vmin, double vmax);

// Band i's horizontal extent from its edges: never narrower than 8 pixels (centred on
// its middle) and never beyond the full frequency range.
void placeBandHorizontally(DesignDocument& doc, int i);

// Band i's vertical extent from its amplitude and deviation, by program and kind.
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
