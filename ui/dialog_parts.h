#pragma once
// Pieces the settings dialogs share: number texts in Qt strings, radio groups whose
// button ids are the values they stand for, fields sized in average character widths,
// the refusal of a typed entry, and the cutting of read-back texts.

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

#include "document/number_text.h"

class QBoxLayout;
class QButtonGroup;
class QLineEdit;
class QWidget;

// formatText as a Qt string.
QString formattedText(std::string_view format, std::initializer_list<TextArg> args);

// A window caption as its title bar is to show it. Qt writes the application's name into
// a title bar whose caption is empty; a caption of one blank leaves the bar empty.
QString titleBarCaption(const QString& caption);

// The width a window needs for the window manager to show `title` whole in its title
// bar: the title in bold, with room for the window's icon, three buttons and the
// paddings between them.
int titleBarWidth(const QWidget& window, const QString& title);

// Keeps the dialog that `layout` lays out at least `width` pixels wide, and wide enough
// for its title (titleBarWidth).
void keepWidthForTitle(QWidget& dialog, QBoxLayout& layout, int width = 0);

// One radio button of a group: the value it stands for and its text (with mnemonic).
struct RadioItem {
    int id;
    const char* text;
};

// Adds a group box titled `title` to `layout` (just the buttons when the title is empty)
// with one radio button per item, and checks the button whose id is `checkedId`.
// checkedId() of the group returned is the chosen item's id, -1 while none is checked.
QButtonGroup* addRadioGroup(QBoxLayout& layout, const QString& title, std::initializer_list<RadioItem> items,
                            int checkedId);

// A single-line field `characters` average character widths of `parent`'s font wide,
// holding `text`.
QLineEdit* makeField(QWidget* parent, int characters, const QString& text = {});
// A single-line field just wide enough to show `widest` whole in its font.
QLineEdit* makeFieldFor(QWidget* parent, const QString& widest);

// Keeps `field` to at most `characters` characters (whole code points) as the user types,
// pastes or drops text into it: what would pass the limit is cut from the end of what
// was just put in, so a full field takes no more and a long paste keeps its start.
void limitCharacters(QLineEdit* field, int characters);

// An entry the dialog refuses: the warning beep, the modal "ERROR" box with `message`
// and the exclamation icon, owned by `owner`; then the focus goes back to `field`, whose
// text stays as typed.
void refuseEntry(QWidget* owner, const QString& message, QLineEdit* field);
