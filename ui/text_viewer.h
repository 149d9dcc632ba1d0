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
    TextViewer(QWidget* owner, const QString& programName, const QString& caption);
    void showText(const QString& text);
    LimitedTextEdit* editor() const { return edit_; }

private:
    LimitedTextEdit* edit_;
};

// The text of a manual as it is shown: everything before the first backslash, or the
// whole text when it has none.
QString manualTextUpToBackslash(const QString& text);
