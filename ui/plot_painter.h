#pragma once
// Everything the main window's client area shows besides its child controls: the bands,
// the axes and grid with their labels, the axis captions, the band reports, the count
// label, the design title, and the response and phase curves. Painting reads the
// document and changes nothing.

#include <QColor>
#include <QPolygon>
#include <vector>

#include "document/design_document.h"

class QPainter;

namespace plot_colors {
inline const QColor background{192, 192, 192};
inline const QColor band{255, 255, 0};
inline const QColor report{32, 0, 255};
inline const QColor current{255, 0, 0};
inline const QColor stale{128, 128, 128};
inline const QColor phaseCurrent{64, 255, 128};
inline const QColor phaseStale{64, 64, 64};
// The warnings of a broken rounded filter: apart from both the red and the grey state.
inline const QColor warning{128, 0, 160};
// The mark of a band that misses its specification, legible beside red and grey alike.
inline const QColor miss{0, 0, 0};
}  // namespace plot_colors

// Height of the strip that marks a band lying wholly above or below the plot.
inline constexpr int OUTSIDE_MARK_PIXELS = 6;

// Paints the whole client area of the document's main window (the painter's clip decides
// what actually reaches the screen). Text uses the painter's font, positions use the
// character metrics stored in the view; the texts above the plot are placed by
// plot_text_layout, which keeps them whole in a narrow window.
void paintPlot(QPainter& painter, const DesignDocument& doc);

// The polylines of one curve of n points (x in frequency units, y in magnitude units or
// radians), taking every step-th point after the first. A point outside the plot area is
// moved onto its border; a piece that stays outside is not drawn, so nothing reaches
// beyond the plot. The phase always spans -pi at the plot bottom to +pi at its top.
std::vector<QPolygon> responseCurve(const PlotView& view, const double* x, const double* y, int n, int step,
                                    bool isPhase);

// Every step-th point of the response while it is stale, all of them while it is current.
int responseStep(const DesignDocument& doc);

// Where the plot marks the peak of each transition band that rises above the bands beside
// it: the pixel of its frequency and level, moved onto the plot's border where it lies
// beyond; none before a design or while no transition band misses.
std::vector<QPoint> transitionPeakMarks(const DesignDocument& doc);
