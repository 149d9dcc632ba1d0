#pragma once
// The coefficient window: a top-level window owned by the main window, filled by one
// edit control that shows the coefficient listing, lets the user edit it, and holds the
// text that Save writes. It lives as long as the main window; closing it only hides it.

#include <QWidget>
#include <string>

class LimitedTextEdit;

class CoefficientWindow : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main window; cw and ch its character metrics.
    CoefficientWindow(QWidget* owner, const QString& programName, int cw, int ch);

    // A new listing replaces the whole text; with `tooManyToShow` and the window visible
    // the NOTE box tells that the values are not shown.
    void showListing(const std::string& text, bool tooManyToShow);
    void clear();
    std::string text() const;  // CR LF line ends
    // The NOTE box, when the window is visible and the listing left the values out.
    void showNote(bool tooManyToShow);

    LimitedTextEdit* editor() const { return edit_; }

signals:
    void userEdited();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LimitedTextEdit* edit_;
};
