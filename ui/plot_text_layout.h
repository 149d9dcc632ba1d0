#pragma once
// Where the texts of the client area stand: the count label beside the size box, the
// design title with the warning of a broken rounded filter, and the four lines of every
// band report. The places follow the character metrics of the view as long as the texts
// fit there; in a window too narrow for that they are laid out from the widths the font
// gives each text, so that none runs past the window's edge or over another.

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <vector>

#include "document/design_document.h"

struct PlacedText {
    QString text;   // as drawn: whole, or its start and an ellipsis where no width is left for it
    QPoint at;      // top left corner
    int width = 0;  // the advance of `text` in the font it is drawn in

    // The rectangle the text covers in a font of `height` pixels per line.
    QRect rect(int height) const { return QRect(at.x(), at.y(), width, height); }
    bool empty() const { return text.isEmpty(); }
};

// "NCOEFF = " ("ORDER = ") at 30 average character widths, moved to the left so far that
// it ends an average character width before the size box at 40 where the font's
// capitals are wide, but never onto the size button, which ends at 28.
PlacedText placeCountLabel(const DesignDocument& doc, const QFontMetrics& metrics);

// The design title at the top left of the view's title area, half a line down.
PlacedText placeTitle(const DesignDocument& doc, const QFontMetrics& metrics);

// The line below the title, in `bold`: a running search's progress, or the warnings of a
// broken rounded filter and the note of a design stopped at the iteration limit (see
// titleNoteLine); nothing when there is none of these.
PlacedText placeWarning(const DesignDocument& doc, const QFontMetrics& bold);

// The width that the title and the line below it need side by side with nothing: the
// larger of the two (0 when neither is shown). The plot layout places the title area from it.
int titleRowWidth(const DesignDocument& doc, const QFontMetrics& metrics, const QFontMetrics& bold);

// The mark of a band whose worst deviation misses its specification (see document/meets.h):
// in the long form a word after the value; in the short form of more than four bands, as
// narrow as the "w=" it replaces so that eight reports still fit a small window, the
// ballot cross and a blank before the value ("MISS " where the font has no cross). Neither
// reads as part of the number or as an operator. bandMisses tells whether band i carries
// it: only where its deviation was measured.
inline constexpr const char* BAND_MISS_MARK = " MISS";
inline constexpr char32_t BAND_MISS_GLYPH = U'\u2717';
inline constexpr const char* BAND_MISS_MARK_SHORT = "\u2717 ";
inline constexpr const char* BAND_MISS_WORD_SHORT = "MISS ";
const char* shortMissMark(const QFontMetrics& metrics);
bool bandMisses(const DesignDocument& doc, int band);

// The worst-deviation line of a band with no measured deviation (no design yet, or the bands
// replaced since): a dash, no number and no mark.
inline constexpr const char* NO_WORST_DEVIATION = "worst dev = \u2013";
inline constexpr const char* NO_WORST_DEVIATION_SHORT = "w=\u2013";

// The four lines of a band report: kind, deviation, edges and worst deviation (with the mark).
using BandReport = std::array<PlacedText, 4>;

struct BandReports {
    QFont font;  // the window's font, or a smaller size of it where the window is narrow
    std::vector<BandReport> reports;
};

// The reports of every band in the view's report strip, in `font` (the window's). They
// stand where the character metrics put them, centred over the band's column, as long
// as no two of them overlap and all lie inside the window; otherwise each moves as
// little as needed. Where even that leaves too little room, the shorter forms of more
// than four bands are used, then a font down to four fifths of the size; only when that
// does not fit side by side either is each report cut to an equal share of the width.
BandReports placeBandReports(const DesignDocument& doc, const QFont& font);
