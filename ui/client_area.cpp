#include "ui/client_area.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/design_cycle.h"
#include "app/plot/band_drag.h"
#include "app/plot/plot_geometry.h"
#include "document/meets.h"
#include "ui/plot_painter.h"
#include "ui/plot_text_layout.h"

ClientArea::ClientArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("clientArea");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, plot_colors::background);
    setPalette(palette);
    // A press on the plot gives the window the focus (so that Enter computes); the
    // mouse reports moves only while a button is held.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
}

void ClientArea::attach(DesignCycle* cycle)
{
    cycle_ = cycle;
    if (cycle_) layout();
    update();
}

void ClientArea::layout()
{
    DesignDocument& doc = cycle_->document();
    // The painter draws the warning line in the bold of the window's font.
    QFont bold = font();
    bold.setBold(true);
    layoutPlot(doc, width(), height(), titleRowWidth(doc, fontMetrics(), QFontMetrics(bold)));
}

bool ClientArea::followTitle()
{
    if (!cycle_) return false;
    const PlotView& v = cycle_->document().view;
    const PixelRect plot = v.plotRect, title = v.titleRect;
    layout();
    if (plot == v.plotRect && title == v.titleRect) return false;
    update();
    return true;
}

bool ClientArea::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !cycle_) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const DesignDocument& doc = cycle_->document();
    const BandReports placed = placeBandReports(doc, font());
    const int height = QFontMetrics(placed.font).height();
    for (std::size_t i = 0; i < placed.reports.size(); ++i) {
        QRect area;
        for (const PlacedText& line : placed.reports[i]) area = area.united(line.rect(height));
        if (!area.contains(help->pos())) continue;
        const std::string tip = worstDeviationToolTip(doc, static_cast<int>(i));
        if (tip.empty()) break;
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this, area);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void ClientArea::paintEvent(QPaintEvent*)
{
    if (!cycle_) return;
    // A title that changed while only other areas were repainted gets its room too: this
    // paint already uses the new layout, and the whole area is painted again after it.
    followTitle();
    QPainter painter(this);
    paintPlot(painter, cycle_->document());
}

void ClientArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!cycle_) return;
    layout();
    update();
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (!cycle_) return;
    const QPoint at = event->position().toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    pressOnPlot(*cycle_, at.x(), at.y(), event->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right,
                ctrl);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!cycle_ || !(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return;
    const QPoint at = event->position().toPoint();
    moveOnPlot(*cycle_, at.x(), at.y(), event->modifiers() & Qt::ShiftModifier);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!cycle_ || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) return;
    releaseOnPlot(*cycle_);
}

void ClientArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}
