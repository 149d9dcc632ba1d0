/*
 * Keeps a plain-text editor within a character limit in which a line break counts as two. Key
 * presses and pasted or dropped data ask roomFor before the base class inserts anything;
 * setCrlfText skips that check and reports an excess after the text is in place. settingText_ is
 * raised around setPlainText so that contentsChanged does not report a program write as
 * userEdited.
 */
#include "ui/limited_text_edit.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>

#include <QTextDocument>

namespace {

// Characters of a text with CR LF line ends: a lone CR, LF or CR LF is one line break
// of two characters.
int crlfLength(const QString& text)
{
    // "a", CR LF, "b" counts 1 + 2 + 1 = 4, and so does "a", LF, "b".
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            length += 2;
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            length += 2;
        } else {
            ++length;
        }
    }
    return length;
}

}  // namespace

QFont fixedPitchFont()
{
    // Judged by the widths of its glyphs: some monospaced fonts do not declare
    // themselves fixed-pitch.
    const auto fixed = [](const QFont& f) {
        const QFontMetrics metrics(f);
        return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('M'));
    };
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (fixed(font)) return font;
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

LimitedTextEdit::LimitedTextEdit(QWidget* parent, const QString& programName)
    : QPlainTextEdit(parent), programName_(programName)
{
    setObjectName("edit70");
    setProperty("controlId", 70);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!settingText_) emit userEdited();
    });
}

int LimitedTextEdit::textLength() const
{
    // For "ab", "c" and an empty last line, characterCount is 6 and blockCount 3, giving 5 + 2 =
    // 7.
    const QTextDocument* d = document();
    // characterCount counts one separator per block, the last one included.
    return (d->characterCount() - 1) + (d->blockCount() - 1);
}

std::string LimitedTextEdit::crlfText() const
{
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text.toStdString();
}

void LimitedTextEdit::setCrlfText(const std::string& text)
{
    QString plain = QString::fromStdString(text);
    // Pairs go first: replacing lone CRs before them would turn one CR LF into two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    settingText_ = true;
    setPlainText(plain);
    settingText_ = false;
    if (textLength() > TEXT_LIMIT) reportOutOfSpace();
}

void LimitedTextEdit::reportOutOfSpace()
{
    QMessageBox::critical(window(), programName_, "Edit control out of space.");
}

bool LimitedTextEdit::roomFor(const QString& inserted)
{
    const int added = crlfLength(inserted);
    // Cursor keys and deletions add nothing and must pass even when setCrlfText has left the text
    // over the limit.
    if (added == 0) return true;
    const int removed = crlfLength(textCursor().selectedText());
    if (textLength() - removed + added <= TEXT_LIMIT) return true;
    reportOutOfSpace();
    return false;
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Paste is left to insertFromMimeData, which has the text to be inserted.
    if (!isReadOnly() && !event->matches(QKeySequence::Paste)) {
        QString inserted = event->text();
        // The key's own text is a carriage return, which the filter below would drop.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) inserted = "\n";
        // Control characters other than line breaks and tabs insert nothing.
        inserted.removeIf([](QChar c) { return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t'; });
        if (!roomFor(inserted)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && !roomFor(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}
