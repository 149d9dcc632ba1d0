#include "ui/text_viewer.h"

#include <QVBoxLayout>

#include "ui/limited_text_edit.h"

TextViewer::TextViewer(QWidget* owner, const QString& programName, const QString& caption)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("readtext");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new LimitedTextEdit(this, programName);
    layout->addWidget(edit_);
}

void TextViewer::showText(const QString& text) { edit_->setCrlfText(text.toStdString()); }

QString manualTextUpToBackslash(const QString& text)
{
    const qsizetype end = text.indexOf(u'\\');
    return end < 0 ? text : text.left(end);
}
