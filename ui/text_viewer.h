#pragma once
// A top-level window that shows a text in an edit control, opened anew for every
// request; it is destroyed when the user closes it. What the user types into it is not
// kept anywhere.

#include <QString>
#include <QWidget>

class LimitedTextEdit;

class TextViewer : public QWidget {
    Q_OBJECT
public:
    // The text is shown in the fixed-pitch font, each line as it stands: a manual laid out
    // in columns keeps its tables, and a line longer than the window scrolls sideways.
    TextViewer(QWidget* owner, const QString& programName, const QString& caption);
    void showText(const QString& text);
    // The window size that shows `columns` characters of `lines` lines without scrolling.
    QSize sizeFor(int columns, int lines) const;
    LimitedTextEdit* editor() const { return edit_; }

private:
    LimitedTextEdit* edit_;
};

// The text of a manual as it is shown: everything before the first backslash, or the
// whole text when it has none.
QString manualTextUpToBackslash(const QString& text);
