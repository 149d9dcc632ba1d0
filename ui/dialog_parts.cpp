#include "ui/dialog_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QValidator>

QString formattedText(std::string_view format, std::initializer_list<TextArg> args)
{
    return QString::fromStdString(formatText(format, args));
}

QString titleBarCaption(const QString& caption) { return caption.isEmpty() ? QStringLiteral(" ") : caption; }

int titleBarWidth(const QWidget& window, const QString& title)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Measured on a common title bar: the icon, three buttons and the paddings take a
    // little more than seven line heights.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

void keepWidthForTitle(QWidget& dialog, QBoxLayout& layout, int width)
{
    const QMargins margins = layout.contentsMargins();
    const int needed = std::max(width, titleBarWidth(dialog, dialog.windowTitle()));
    layout.addStrut(needed - margins.left() - margins.right());
}

namespace {

// A radio button whose mnemonic chooses it at once. Qt's own buttons answer a mnemonic
// with an animated click that lands a tenth of a second later, so an Enter typed right
// after it closed the dialog with the old choice. A mnemonic that several buttons share
// moves the focus on to the next of them, and chooses that one.
class RadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && isEnabled() &&
            static_cast<QShortcutEvent*>(event)->key() == shortcut()) {
            setFocus(Qt::ShortcutFocusReason);
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            click();
            return true;
        }
        return QRadioButton::event(event);
    }
};

}  // namespace

QButtonGroup* addRadioGroup(QBoxLayout& layout, const QString& title, std::initializer_list<RadioItem> items,
                            int checkedId)
{
    QWidget* holder = nullptr;
    QBoxLayout* buttons = nullptr;
    if (title.isEmpty()) {
        holder = layout.parentWidget();
        buttons = new QVBoxLayout;
        layout.addLayout(buttons);
    } else {
        auto* box = new QGroupBox(title);
        buttons = new QVBoxLayout(box);
        layout.addWidget(box);
        holder = box;
    }
    auto* group = new QButtonGroup(holder);
    for (const RadioItem& item : items) {
        auto* button = new RadioButton(QString::fromUtf8(item.text));
        group->addButton(button, item.id);
        buttons->addWidget(button);
        if (item.id == checkedId) button->setChecked(true);
    }
    return group;
}

namespace {

// Frame and text margins come on top of the text: Qt's own size hint is 17 widths of "x"
// plus those.
void fitWidth(QLineEdit* field, int textWidth)
{
    const QFontMetrics metrics = field->fontMetrics();
    const int margins = field->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
    field->setFixedWidth(textWidth + std::max(margins, 4));
}

}  // namespace

QLineEdit* makeField(QWidget* parent, int characters, const QString& text)
{
    auto* field = new QLineEdit(text, parent);
    fitWidth(field, field->fontMetrics().averageCharWidth() * characters);
    return field;
}

QLineEdit* makeFieldFor(QWidget* parent, const QString& widest)
{
    auto* field = new QLineEdit(parent);
    // One pixel more for the cursor standing after the last character.
    fitWidth(field, field->fontMetrics().horizontalAdvance(widest) + 1);
    return field;
}

namespace {

int codePoints(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return count;
}

// UTF-16 units of the code point that ends just before `end`.
int unitsBefore(const QString& text, qsizetype end)
{
    return end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate() ? 2 : 1;
}

class CharacterLimit : public QValidator {
public:
    CharacterLimit(int characters, QObject* parent) : QValidator(parent), limit_(characters) {}

    State validate(QString& input, int& pos) const override
    {
        // The cursor stands just after what the edit put in: the excess goes from there
        // backwards, and from the end should the cursor stand at the start.
        for (int excess = codePoints(input) - limit_; excess > 0; --excess) {
            if (pos > 0) {
                const int units = unitsBefore(input, pos);
                input.remove(pos - units, units);
                pos -= units;
            } else {
                input.chop(unitsBefore(input, input.size()));
            }
        }
        return Acceptable;
    }

private:
    int limit_;
};

}  // namespace

void limitCharacters(QLineEdit* field, int characters) { field->setValidator(new CharacterLimit(characters, field)); }

void refuseEntry(QWidget* owner, const QString& message, QLineEdit* field)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ERROR"), message, QMessageBox::Ok, owner);
    box.exec();
    if (field) field->setFocus(Qt::OtherFocusReason);
}
