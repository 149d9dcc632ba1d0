#include "ui/plot_painter.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "document/number_text.h"
#include "document/plot_geometry.h"
#include "document/quantize.h"

namespace {

// Text with its top left corner at (x, y), as the window system's text output places it.
void textOut(QPainter& p, int x, int y, const std::string& text)
{
    p.drawText(x, y + p.fontMetrics().ascent(), QString::fromStdString(text));
}

// A caption written one character per line, down from the top of its column.
void captionColumn(QPainter& p, const std::string& caption, int left, int plotTop, int plotBottom, int ch)
{
    const int length = static_cast<int>(caption.size());  // newline characters count too
    int y = (plotTop + plotBottom - (length * ch) / 2) / 2;
    std::string line;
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

void paintBands(QPainter& p, const DesignDocument& doc)
{
    const PixelRect& P = doc.view.plotRect;
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(plot_colors::band);
    for (int i = 0; i < doc.spec.bandCount; ++i) {
        const PixelRect& r = doc.spec.bands[i].screenRect;
        if (!(r.right > P.left && r.left < P.right && r.top < P.bottom && r.bottom > P.top)) continue;
        const int left = std::max(r.left, P.left);
        const int right = std::min(r.right, P.right);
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
    const double dxp = double(P.right - P.left) / (v.xDivisions - 1);
    const double dyp = double(P.top - P.bottom) / (v.yDivisions - 1);
    const double dxv = (v.xMax - v.xMin) / (v.xDivisions - 1);
    const double dyv = (v.yMax - v.yMin) / (v.yDivisions - 1);

    p.setPen(QPen(Qt::black, 0));
    p.drawLine(P.left, P.top, P.left, P.bottom);
    p.drawLine(P.left, P.bottom, P.right, P.bottom);

    for (int i = 0; i < v.xDivisions; ++i) {
        const int x = P.left + static_cast<int>(i * dxp);
        textOut(p, x - 2 * cw, P.bottom + ch, formatText("% -8g", {v.xMin + i * dxv}));
        p.drawLine(x, P.bottom + 2, x, P.top);
    }
    if (doc.showPhase) {
        const int x = P.right + cw;
        textOut(p, x, P.bottom - ch / 2, "-PI");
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
    const PlotView& v = doc.view;
    const PixelRect& P = v.plotRect;
    const int cw = v.metrics.width;
    const int ch = v.metrics.height;
    const int n = doc.spec.bandCount;
    if (n <= 0) return;
    const bool shortForms = n > 4;
    const bool hzEdges = doc.spec.frequencyUnits == FrequencyUnits::Hz && doc.spec.samplingRate >= 1000.0;
    const int W = (P.right - P.left) / n;
    // The worst deviations of a rounded filter that does not work describe no filter.
    const bool broken = !doc.designed.warnings.empty();
    const QColor worst = doc.resultsStale || broken ? plot_colors::stale : plot_colors::current;
    for (int i = 0; i < n; ++i) {
        const BandSpec& b = doc.spec.bands[i];
        std::string kind = b.kind == BandKind::Stop ? "stopband" : "passband";
        if (b.kind == BandKind::Intermediate && doc.traits().hasIntermediateBands)
            kind = formatText("amp = %-.6f", {b.amplitude});
        const std::string deviation =
            shortForms ? formatText("d=%-.6f", {b.deviation}) : formatText("dev = %-6g", {b.deviation});
        const std::string edges = !shortForms ? formatText(" %-6g to %-6g", {b.lowEdge, b.highEdge})
                                  : hzEdges   ? formatText("%-.1f-%-.1f", {b.lowEdge, b.highEdge})
                                              : formatText("%-.3f-%-.3f", {b.lowEdge, b.highEdge});
        const std::string worstText = shortForms ? formatText("w=%-.6f", {b.worstDeviation})
                                                 : formatText("worst dev =%-6g", {b.worstDeviation});
        const int x = P.left + i * W + W / 2 - (static_cast<int>(kind.size()) * cw) / 2;
        const int y = v.infoRect.top;
        p.setPen(plot_colors::report);
        textOut(p, x, y, kind);
        textOut(p, x, y + ch, deviation);
        textOut(p, x, y + 2 * ch, edges);
        p.setPen(worst);
        textOut(p, x, y + 3 * ch, worstText);
    }
}

}  // namespace

int responseStep(const DesignDocument& doc)
{
    if (!doc.resultsStale) return 1;
    return std::max(1, (2 * doc.responsePoints) / 512);
}

std::vector<QPolygon> responseCurve(const PlotView& view, const double* x, const double* y, int n, int step,
                                    bool isPhase)
{
    std::vector<QPolygon> pieces;
    if (n <= 0) return pieces;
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
        if (piece.size() >= 2) pieces.push_back(piece);
        piece.clear();
        piece << q;
    };
    // The first point is clamped too: a curve that starts outside the plot must not
    // draw its first segment from beyond the border.
    moveTo(clamp(pixel(0)));
    bool previousOutside = true;
    for (int k = 1; k < n; k += step) {
        const QPoint q = pixel(k);
        const bool outside = q.y() < P.top || q.y() > P.bottom || q.x() < P.left || q.x() > P.right;
        if (!outside) piece << q;
        else if (previousOutside) moveTo(clamp(q));
        else piece << clamp(q);
        previousOutside = outside;
    }
    moveTo(QPoint());
    return pieces;
}

void paintPlot(QPainter& p, const DesignDocument& doc)
{
    const PlotView& v = doc.view;
    const int cw = v.metrics.width;
    const int ch = v.metrics.height;
    p.setBackgroundMode(Qt::TransparentMode);
    p.setRenderHint(QPainter::Antialiasing, false);

    paintBands(p, doc);
    paintGrid(p, doc);
    paintBandReports(p, doc);

    p.setPen(Qt::black);
    textOut(p, 30 * cw, ch / 2, doc.traits().countLabel);
    p.setPen(doc.resultsStale ? plot_colors::stale : plot_colors::current);
    textOut(p, 90 * cw, ch / 2, doc.plotTitle);
    if (!doc.plotTitle.empty()) {
        if (const std::string warning = roundingWarningLine(doc.designed); !warning.empty()) {
            QFont bold = p.font();
            bold.setBold(true);
            p.save();
            p.setFont(bold);
            p.setPen(plot_colors::warning);
            textOut(p, 90 * cw, ch / 2 + ch, warning);
            p.restore();
        }
    }
    p.setPen(Qt::black);

    const int n = doc.responsePoints;
    if (n <= 0) return;
    const ResponseStorage& r = doc.response;
    const int step = responseStep(doc);
    p.setPen(QPen(doc.resultsStale ? plot_colors::stale : plot_colors::current, 0));
    for (const QPolygon& piece : responseCurve(v, r.responseFrequency.data(), r.responseMagnitude.data(), n, step, false))
        p.drawPolyline(piece);
    if (doc.showPhase) {
        p.setPen(QPen(doc.resultsStale ? plot_colors::phaseStale : plot_colors::phaseCurrent, 0));
        for (const QPolygon& piece : responseCurve(v, r.responseFrequency.data(), r.responsePhase.data(), n, step, true))
            p.drawPolyline(piece);
    }
    p.setPen(Qt::black);
}
