/*
 * Wraps one text edit in a top-level window that it fills edge to edge. Listings go in and come
 * back out through the edit's CR LF conversions, and the class keeps no copy of its own. User
 * edits are passed on as the window's own signal.
 */
#include "ui/coefficient_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/limited_text_edit.h"

CoefficientWindow::CoefficientWindow(QWidget* owner, const QString& programName, int cw, int ch)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("Coefficients");
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new LimitedTextEdit(this, programName);
    edit_->setFont(fixedPitchFont());
    layout->addWidget(edit_);
    connect(edit_, &LimitedTextEdit::userEdited, this, &CoefficientWindow::userEdited);
    // 40 average character widths of the main window, and no less than the listing's
    // header lines take in the window's own fixed-pitch font ("13 numerator, 13
    // denominator coefficients: " has 43 characters), so that only the warnings wrap.
    const QFontMetrics metrics(edit_->font());
    // Margin and frame count on both sides, hence the doubling: a margin of 4 and a frame of 1
    // give 10 pixels.
    const int margins = 2 * (static_cast<int>(edit_->document()->documentMargin()) + edit_->frameWidth());
    const int scrollBar = edit_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit_);
    resize(std::max(40 * cw, metrics.horizontalAdvance(QString(44, u'0')) + margins + scrollBar + 1), 20 * ch);
}

void CoefficientWindow::showListing(const std::string& text, bool tooManyToShow)
{
    // The box is modal, so until it is dismissed the edit still holds the previous listing.
    showNote(tooManyToShow);
    edit_->setCrlfText(text);
}

void CoefficientWindow::clear() { edit_->setCrlfText(std::string()); }

std::string CoefficientWindow::text() const { return edit_->crlfText(); }

void CoefficientWindow::showNote(bool tooManyToShow)
{
    if (!isVisible() || !tooManyToShow) return;
    QMessageBox::warning(this, "NOTE", "Too many coeffs to display here (use another editor to view them)");
}

void CoefficientWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event makes Qt drop the close; hiding leaves the edit and its text in place.
    event->ignore();
    hide();
}
