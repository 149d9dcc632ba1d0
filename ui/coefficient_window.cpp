#include "ui/coefficient_window.h"

#include <QCloseEvent>
#include <QMessageBox>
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
    resize(40 * cw, 20 * ch);
}

void CoefficientWindow::showListing(const std::string& text, bool tooManyToShow)
{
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
    event->ignore();
    hide();
}
