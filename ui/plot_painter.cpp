#include "ui/plot_painter.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/plot/plot_geometry.h"
#include "document/meets.h"
#include "document/number_text.h"
#include "ui/plot_text_layout.h"

namespace {

// Text with its top left corner at (x, y), as the window system's text output places it.
void textOut(QPainter& p, int x, int y, const std::string& text)
{
    // drawText expects the baseline, so the ascent of the painter's current font is added to the
    // top edge; the font must be set before the call.
    p.drawText(x, y + p.fontMetrics().ascent(), QString::fromStdString(text));
}

// A text where the layout of the client area's texts placed it.
void textOut(QPainter& p, const PlacedText& t)
{
    if (!t.empty()) p.drawText(t.at.x(), t.at.y() + p.fontMetrics().ascent(), t.text);
}

// A caption written one character per line, down from the top of its column.
void captionColumn(QPainter& p, const std::string& caption, int left, int plotTop, int plotBottom, int ch)
{
    const int length = static_cast<int>(caption.size());  // newline characters count too
    // Starts a quarter of length * ch above the middle. The phase caption has 5 letters and 8
    // line-end characters, so with ch = 16 it starts 13 * 16 / 4 = 52 pixels above.
    int y = (plotTop + plotBottom - (length * ch) / 2) / 2;
    std::string line;
    // The added newline flushes the last character, which would otherwise stay in line undrawn.
    for (char c : caption + '\n') {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        textOut(p, left, y, line);
        line.clear();
        y += ch;
    }
}

// The mark of a band whose box lies wholly above or below the plot: a strip of the band's
// colour along the edge it leaves by, over the columns it covers, with an arrow pointing out
// of the plot toward where the box lies. Nothing in the plot can be grabbed there.
void paintOutsideMark(QPainter& p, const PixelRect& P, int left, int right, bool below)
{
    const int edge = below ? P.bottom : P.top;
    p.drawRect(QRect(left, below ? edge - OUTSIDE_MARK_PIXELS : edge, right - left, OUTSIDE_MARK_PIXELS));
    const int mid = (left + right) / 2;
    const int half = std::min(OUTSIDE_MARK_PIXELS - 1, std::max(1, (right - left) / 2 - 1));
    const int tip = below ? edge - 1 : edge + 1;
    const int base = below ? tip - half : tip + half;
    p.save();
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(mid - half, base), QPoint(mid + half, base), QPoint(mid, tip)}));
    p.restore();
}

void paintBands(QPainter& p, const DesignDocument& doc)
{
    const PixelRect& P = doc.view.plotRect;
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(plot_colors::band);
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const PixelRect& r = doc.spec.bands[i].screenRect;
        // A band outside the frequencies shown is not drawn: the axis labels tell the range.
        if (!(r.right > P.left && r.left < P.right)) continue;
        const int left = std::max(r.left, P.left);
        const int right = std::min(r.right, P.right);
        if (r.top >= P.bottom || r.bottom <= P.top) {
            paintOutsideMark(p, P, left, right, r.top >= P.bottom);
            continue;
        }
        const int top = std::max(r.top, P.top);
        const int bottom = std::min(r.bottom, P.bottom);
        // Outline on the first and last pixel of each side, both inclusive.
        p.drawRect(QRect(left, top, right - left, bottom - top));
    }
    p.setBrush(Qt::NoBrush);
}

void paintGrid(QPainter& p, const DesignDocument& doc)
{
    const PlotView& v = doc.view;
    const PixelRect& P = v.plotRect;
    const int cw = v.metrics.width;
    const int ch = v.metrics.height;
    // The divisions count grid lines, not the gaps between them, so both must be at least 2. With
    // 11 lines over 500 pixels, dxp is 50.
    const double dxp = double(P.right - P.left) / (v.xDivisions - 1);
    const double dyp = double(P.top - P.bottom) / (v.yDivisions - 1);
    const double dxv = (v.xMax - v.xMin) / (v.xDivisions - 1);
    const double dyv = (v.yMax - v.yMin) / (v.yDivisions - 1);

    p.setPen(QPen(Qt::black, 0));
    p.drawLine(P.left, P.top, P.left, P.bottom);
    p.drawLine(P.left, P.bottom, P.right, P.bottom);

    for (int i = 0; i < v.xDivisions; ++i) {
        const int x = P.left + static_cast<int>(i * dxp);
        // A long number under the last line ends inside the window all the same.
        const std::string label = formatText("% -8g", {v.xMin + i * dxv});
        // Measures the leading blank and the digits but not the padding on the right, which would
        // push the label further left than its visible part needs.
        const int labelWidth = p.fontMetrics().horizontalAdvance(QString::fromStdString(label).trimmed()) +
                               (label.front() == ' ' ? p.fontMetrics().horizontalAdvance(QLatin1Char(' ')) : 0);
        // With cw = 8, a right edge of 640 and a label 40 pixels wide, the limit is 596: a line at
        // x = 620 wants its label at 604 and gets 596.
        textOut(p, std::min(x - 2 * cw, v.infoRect.right - cw / 2 - labelWidth), P.bottom + ch, label);
        p.drawLine(x, P.bottom + 2, x, P.top);
    }
    if (doc.showPhase) {
        const int x = P.right + cw;
        textOut(p, x, P.bottom - ch / 2, "-PI");
        // (yDivisions - 1) * dyp is the full plot height, so the three phase labels sit at bottom,
        // middle and top whatever the magnitude divisions are, matching the fixed range in
        // responseCurve.
        textOut(p, x, static_cast<int>(P.bottom + (v.yDivisions - 1) * dyp / 2) - ch / 2, "0");
        textOut(p, x, static_cast<int>(P.bottom + (v.yDivisions - 1) * dyp) - ch / 2, "PI");
    }
    for (int i = 0; i < v.yDivisions; ++i) {
        const int y = static_cast<int>(P.bottom + i * dyp);
        textOut(p, 3 * cw, y - ch / 2, formatText(" % -8g", {v.yMin + i * dyv}));
        p.drawLine(P.left - 2, y, P.right, y);
    }

    textOut(p, (P.left + P.right - static_cast<int>(v.xCaption.size()) * cw) / 2, P.bottom + 2 * ch, v.xCaption);
    captionColumn(p, v.yCaption, cw, P.top, P.bottom, ch);
    if (doc.showPhase) captionColumn(p, "P\r\nh\r\na\r\ns\r\ne", P.right + 4 * cw, P.top, P.bottom, ch);
}

void paintBandReports(QPainter& p, const DesignDocument& doc)
{
    // The worst deviations of a rounded filter that does not work describe no filter.
    const bool broken = !doc.designed.warnings.empty();
    const QColor worst = doc.resultsStale || broken ? plot_colors::stale : plot_colors::current;
    const BandReports placed = placeBandReports(doc, p.font());
    p.save();
    p.setFont(placed.font);
    const QString longMark = QString::fromUtf8(BAND_MISS_MARK);
    const QString shortMarks[] = {QString::fromUtf8(BAND_MISS_MARK_SHORT), QString::fromUtf8(BAND_MISS_WORD_SHORT)};
    for (const BandReport& report : placed.reports) {
        p.setPen(plot_colors::report);
        for (int k = 0; k < 3; ++k) textOut(p, report[k]);
        // The mark of a band that misses keeps its own colour in either state.
        PlacedText value = report[3];
        PlacedText mark;
        if (value.text.endsWith(longMark)) {
            value.text.chop(longMark.size());
            mark = {longMark, value.at + QPoint(p.fontMetrics().horizontalAdvance(value.text), 0), 0};
        }
        for (const QString& shortMark : shortMarks) {
            if (!value.text.startsWith(shortMark)) continue;
            mark = {shortMark, value.at, 0};
            value.text.remove(0, shortMark.size());
            value.at += QPoint(p.fontMetrics().horizontalAdvance(shortMark), 0);
            break;
        }
        p.setPen(worst);
        textOut(p, value);
        p.setPen(plot_colors::miss);
        textOut(p, mark);
    }
    p.restore();
}

}  // namespace

std::vector<QPoint> transitionPeakMarks(const DesignDocument& doc)
{
    std::vector<QPoint> marks;
    if (doc.designed.count == 0 || doc.responsePoints <= 0) return marks;
    const PlotView& v = doc.view;
    const PixelRect& P = v.plotRect;
    for (const TransitionMeets& t : checkMeets(doc).transitions) {
        if (t.meets) continue;
        const int x = valueToPixel(t.frequency, v.xMin, v.xMax, P.left, P.right);
        const int y = valueToPixel(t.peak, v.yMin, v.yMax, P.bottom, P.top);
        marks.emplace_back(std::clamp<int>(x, P.left, P.right), std::clamp<int>(y, P.top, P.bottom));
    }
    return marks;
}

int responseStep(const DesignDocument& doc)
{
    if (!doc.resultsStale) return 1;
    // 2048 stale points give a step of 8, about 256 drawn points; 200 points give 0, which is
    // raised to 1.
    return std::max(1, (2 * doc.responsePoints) / 512);
}

std::vector<QPolygon> responseCurve(const PlotView& view, const double* x, const double* y, int n, int step,
                                    bool isPhase)
{
    std::vector<QPolygon> pieces;
    if (n <= 0) return pieces;
    // A step of zero would keep the loop below from ending.
    step = std::max(step, 1);
    const PixelRect& P = view.plotRect;
    const double lo = isPhase ? -std::numbers::pi : view.yMin;
    const double hi = isPhase ? std::numbers::pi : view.yMax;
    const auto pixel = [&](int k) {
        return QPoint(valueToPixel(x[k], view.xMin, view.xMax, P.left, P.right),
                      valueToPixel(y[k], lo, hi, P.bottom, P.top));
    };
    const auto clamp = [&](QPoint q) {
        return QPoint(std::clamp<int>(q.x(), P.left, P.right), std::clamp<int>(q.y(), P.top, P.bottom));
    };
    QPolygon piece;
    const auto moveTo = [&](QPoint q) {
        // A single point makes no line, so only pieces of two or more points are kept.
        if (piece.size() >= 2) pieces.push_back(piece);
        piece.clear();
        piece << q;
    };
    // The first point is clamped too: a curve that starts outside the plot must not
    // draw its first segment from beyond the border.
    moveTo(clamp(pixel(0)));
    bool previousOutside = true;
    // With n = 12 and step 4 this visits points 1, 5 and 9, after point 0 above.
    for (int k = 1; k < n; k += step) {
        const QPoint q = pixel(k);
        const bool outside = q.y() < P.top || q.y() > P.bottom || q.x() < P.left || q.x() > P.right;
        // For later points A inside, B and C outside and D inside, A joins B's border point, C
        // restarts the piece at its own border point, and D continues from there. The stretch from
        // B to C is left out.
        if (!outside) piece << q;
        else if (previousOutside) moveTo(clamp(q));
        else piece << clamp(q);
        previousOutside = outside;
    }
    // Flushes the last piece; the point passed is only a placeholder and is never drawn.
    moveTo(QPoint());
    return pieces;
}

void paintPlot(QPainter& p, const DesignDocument& doc)
{
    const PlotView& v = doc.view;
    p.setBackgroundMode(Qt::TransparentMode);
    p.setRenderHint(QPainter::Antialiasing, false);

    paintBands(p, doc);
    paintGrid(p, doc);
    paintBandReports(p, doc);

    p.setPen(Qt::black);
    textOut(p, placeCountLabel(doc, p.fontMetrics()));
    p.setPen(doc.resultsStale ? plot_colors::stale : plot_colors::current);
    textOut(p, placeTitle(doc, p.fontMetrics()));
    {
        QFont bold = p.font();
        bold.setBold(true);
        if (const PlacedText warning = placeWarning(doc, QFontMetrics(bold)); !warning.empty()) {
            p.save();
            p.setFont(bold);
            // The warnings belong to the results: grey with them once they are stale. A
            // running search's progress keeps its colour.
            p.setPen(doc.resultsStale && doc.progressText.empty() ? plot_colors::stale : plot_colors::warning);
            textOut(p, warning);
            p.restore();
        }
    }
    p.setPen(Qt::black);

    const int n = doc.responsePoints;
    if (n <= 0) return;
    const ResponseStorage& r = doc.response;
    const int step = responseStep(doc);
    p.setPen(QPen(doc.resultsStale ? plot_colors::stale : plot_colors::current, 0));
    for (const QPolygon& piece :
         responseCurve(v, r.responseFrequency.data(), r.responseMagnitude.data(), n, step, false))
        p.drawPolyline(piece);
    if (doc.showPhase) {
        p.setPen(QPen(doc.resultsStale ? plot_colors::phaseStale : plot_colors::phaseCurrent, 0));
        for (const QPolygon& piece :
             responseCurve(v, r.responseFrequency.data(), r.responsePhase.data(), n, step, true))
            p.drawPolyline(piece);
    }
    // A ring about each transition band's peak that rises above its bands, in the miss
    // mark's colour; on the border where the peak lies beyond the view.
    p.setPen(QPen(plot_colors::miss, 2));
    const int radius = std::max(4, v.metrics.width * 3 / 4);
    for (const QPoint& at : transitionPeakMarks(doc)) p.drawEllipse(at, radius, radius);
    p.setPen(Qt::black);
}
