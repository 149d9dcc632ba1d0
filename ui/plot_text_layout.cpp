#include "ui/plot_text_layout.h"

#include <algorithm>
#include <optional>
#include <string>

#include "document/meets.h"
#include "document/number_text.h"

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// `text` at (x, y), cut with an ellipsis to `room` pixels when it is wider.
PlacedText place(const QFontMetrics& metrics, const QString& text, int x, int y, int room)
{
    PlacedText t;
    t.text = metrics.horizontalAdvance(text) <= room ? text
                                                     : metrics.elidedText(text, Qt::ElideRight, std::max(room, 0));
    t.at = QPoint(x, y);
    t.width = metrics.horizontalAdvance(t.text);
    return t;
}

// The room right of `x` up to half an average character width before the window's edge.
int roomRightOf(const DesignDocument& doc, int x) { return doc.view.titleRect.right - x - doc.view.metrics.width / 2; }

// The four texts of band i's report, in the long forms or the short forms of more than
// four bands.
std::array<QString, 4> reportTexts(const DesignDocument& doc, int i, bool shortForms, const QFontMetrics& metrics)
{
    const BandSpec& b = doc.spec.bands[i];
    const bool hzEdges = doc.spec.frequencyUnits == FrequencyUnits::Hz && doc.spec.samplingRate >= 1000.0;
    std::string kind = b.kind == BandKind::Stop ? "stopband" : "passband";
    if (b.kind == BandKind::Intermediate && doc.traits().hasIntermediateBands)
        kind = formatText("amp = %-.6f", {b.amplitude});
    const std::string deviation = shortForms ? formatText("d=%-.6f", {b.deviation})
                                             : formatText("dev = %-6g", {b.deviation});
    const std::string edges = !shortForms ? formatText(" %-6g to %-6g", {b.lowEdge, b.highEdge})
                              : hzEdges   ? formatText("%-.1f-%-.1f", {b.lowEdge, b.highEdge})
                                          : formatText("%-.3f-%-.3f", {b.lowEdge, b.highEdge});
    // Before a measurement there is no worst deviation to show; a band that misses is marked
    // after its value.
    std::string worst;
    const bool misses = bandMisses(doc, i);
    if (!deviationsMeasured(doc)) worst = shortForms ? NO_WORST_DEVIATION_SHORT : NO_WORST_DEVIATION;
    else if (shortForms) worst = formatText("%s%-.6f", {misses ? shortMissMark(metrics) : "w=", b.worstDeviation});
    else worst = formatText("worst dev =%-6g%s", {b.worstDeviation, misses ? BAND_MISS_MARK : ""});
    // A passband allowed more below its level than above, or that rises above it: both
    // excursions.
    if (deviationsMeasured(doc) && showsBothExcursions(doc, i))
        worst = shortForms ? formatText("%s%s", {misses ? shortMissMark(metrics) : "w=", excursionsText(doc, i)})
                           : formatText("worst dev =%s%s", {excursionsText(doc, i), misses ? BAND_MISS_MARK : ""});
    return {qtext(kind), qtext(deviation), qtext(edges), qtext(worst)};
}

// Left edges for blocks of widths w wanted at x, kept `gap` apart and inside left ...
// right: each block moves right of its left neighbour where it would overlap it, then
// left of its right neighbour and of the right edge. Nothing when they cannot all fit.
std::optional<std::vector<int>> keepApart(std::vector<int> x, const std::vector<int>& w, int gap, int left, int right)
{
    const size_t n = x.size();
    x[0] = std::max(x[0], left);
    for (size_t i = 1; i < n; ++i) x[i] = std::max(x[i], x[i - 1] + w[i - 1] + gap);
    x[n - 1] = std::min(x[n - 1], right - w[n - 1]);
    for (size_t i = n - 1; i-- > 0;) x[i] = std::min(x[i], x[i + 1] - gap - w[i]);
    if (x[0] < left) return std::nullopt;
    return x;
}

}  // namespace

PlacedText placeCountLabel(const DesignDocument& doc, const QFontMetrics& metrics)
{
    const int cw = doc.view.metrics.width;
    const QString label = QString::fromLatin1(doc.traits().countLabel);
    // The label's own blank stands between it and the box only as far as the font's
    // blank is wide; the gap is measured from its last visible character.
    const int visible = metrics.horizontalAdvance(label.trimmed());
    const int x = std::max(28 * cw + cw / 2, std::min(30 * cw, 40 * cw - cw - visible));
    PlacedText t;
    t.text = label;
    t.at = QPoint(x, doc.view.metrics.height / 2);
    t.width = metrics.horizontalAdvance(label);
    return t;
}

PlacedText placeTitle(const DesignDocument& doc, const QFontMetrics& metrics)
{
    const PixelRect& r = doc.view.titleRect;
    return place(metrics, qtext(doc.plotTitle), r.left, r.top + doc.view.metrics.height / 2, roomRightOf(doc, r.left));
}

bool bandMisses(const DesignDocument& doc, int band)
{
    if (!deviationsMeasured(doc) || band < 0 || band >= doc.spec.bandCount) return false;
    return !checkMeets(doc).bands[band].meets;
}

const char* shortMissMark(const QFontMetrics& metrics)
{
    return metrics.inFontUcs4(BAND_MISS_GLYPH) ? BAND_MISS_MARK_SHORT : BAND_MISS_WORD_SHORT;
}

PlacedText placeWarning(const DesignDocument& doc, const QFontMetrics& bold)
{
    if (doc.plotTitle.empty() && doc.progressText.empty()) return {};
    const QString warning = qtext(titleNoteLine(doc));
    if (warning.isEmpty()) return {};
    const PixelRect& r = doc.view.titleRect;
    const int ch = doc.view.metrics.height;
    return place(bold, warning, r.left, r.top + ch / 2 + ch, roomRightOf(doc, r.left));
}

int titleRowWidth(const DesignDocument& doc, const QFontMetrics& metrics, const QFontMetrics& bold)
{
    // The line below the title shows with a title or a search's progress (see placeWarning).
    const bool noteShown = !doc.plotTitle.empty() || !doc.progressText.empty();
    const int note = noteShown ? bold.horizontalAdvance(qtext(titleNoteLine(doc))) : 0;
    if (doc.plotTitle.empty()) return note;
    return std::max(metrics.horizontalAdvance(qtext(doc.plotTitle)), note);
}

BandReports placeBandReports(const DesignDocument& doc, const QFont& font)
{
    const PlotView& v = doc.view;
    const PixelRect& P = v.plotRect;
    const int n = doc.spec.bandCount;
    if (n <= 0) return {font, {}};
    const int cw = v.metrics.width;
    const int ch = v.metrics.height;
    const int W = (P.right - P.left) / n;
    const int windowRight = v.infoRect.right;

    std::vector<std::array<QString, 4>> texts(n);
    std::vector<int> widths(n), wanted(n);
    const auto measure = [&](bool shortForms, const QFontMetrics& metrics) {
        for (int i = 0; i < n; ++i) {
            texts[i] = reportTexts(doc, i, shortForms, metrics);
            widths[i] = 0;
            for (const QString& line : texts[i]) widths[i] = std::max(widths[i], metrics.horizontalAdvance(line));
            // All four lines start where the first, centred by its length in average
            // character widths, does.
            wanted[i] = P.left + i * W + W / 2 - (static_cast<int>(texts[i][0].size()) * cw) / 2;
        }
    };
    const auto placed = [&](const QFont& f, const std::vector<int>& x, int room) {
        const QFontMetrics metrics(f);
        BandReports result{f, std::vector<BandReport>(n)};
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                result.reports[i][k] = place(metrics, texts[i][k], x[i], v.infoRect.top + k * ch, room);
        return result;
    };

    // The forms of this band count in the window's font, then the short forms in sizes
    // down to four fifths of it; neighbouring reports stay a blank of their font apart.
    const bool shortForms = n > 4;
    const QFontMetrics metrics(font);
    measure(shortForms, metrics);
    if (auto x = keepApart(wanted, widths, metrics.horizontalAdvance(QLatin1Char(' ')), 0, windowRight))
        return placed(font, *x, windowRight);
    QFont smaller = font;
    for (const double scale : {1.0, 0.9, 0.8}) {
        if (font.pointSizeF() > 0) smaller.setPointSizeF(font.pointSizeF() * scale);
        else smaller.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
        const QFontMetrics smallerMetrics(smaller);
        measure(true, smallerMetrics);
        if (auto x = keepApart(wanted, widths, smallerMetrics.horizontalAdvance(QLatin1Char(' ')), 0, windowRight))
            return placed(smaller, *x, windowRight);
    }

    // Equal shares of the width, each report cut to its share.
    const int share = std::max(windowRight / n, 1);
    std::vector<int> left(n);
    for (int i = 0; i < n; ++i) left[i] = i * share;
    return placed(smaller, left, share - cw / 2);
}
