/*
 * Shows a text in a window of its own around a single edit control, computes the window size for a
 * given number of columns and lines, and cuts a manual's text at its first backslash.
 */
#include "ui/text_viewer.h"

#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/limited_text_edit.h"

TextViewer::TextViewer(QWidget* owner, const QString& programName, const QString& caption)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("readtext");
    // Closing deletes the object, so it must be made with new, and pointers to it are dead
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new LimitedTextEdit(this, programName);
    edit_->setFont(fixedPitchFont());
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(edit_);
}

QSize TextViewer::sizeFor(int columns, int lines) const
{
    const QFontMetrics metrics(edit_->font());
    // The text's own margin and the frame on both sides, and the scroll bars.
    const int margins = 2 * (static_cast<int>(edit_->document()->documentMargin()) + edit_->frameWidth());
    const int scrollBar = edit_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit_);
    // With an M 8 pixels wide, margins of 10 and a scroll bar of 16, 80 columns give 640 + 10 + 16
    // + 1 = 667 pixels.
    return QSize(metrics.horizontalAdvance(QString(columns, u'M')) + margins + scrollBar + 1,
                 metrics.lineSpacing() * lines + margins + scrollBar);
}

void TextViewer::showText(const QString& text) { edit_->setCrlfText(text.toStdString()); }

QString manualTextUpToBackslash(const QString& text)
{
    // A text that starts with a backslash gives an empty result.
    const qsizetype end = text.indexOf(u'\\');
    return end < 0 ? text : text.left(end);
}
