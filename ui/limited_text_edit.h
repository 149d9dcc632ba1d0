#pragma once
// The multi-line edit control of the coefficient window and of the text viewer: it holds
// at most a fixed number of characters, counted as the saved file counts them (a line
// break is CR LF, two characters). Typing, pasting or dropping text that would pass the
// limit is refused with "Edit control out of space.".

#include <QPlainTextEdit>
#include <QString>

// The system's fixed-pitch font, or, where the platform names none whose glyphs are all
// as wide, the font that "monospace" stands for.
QFont fixedPitchFont();

class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int TEXT_LIMIT = 32000;

    // `programName` is the caption of the out-of-space box.
    LimitedTextEdit(QWidget* parent, const QString& programName);

    // The characters the text takes with CR LF line ends.
    int textLength() const;
    // The whole text with CR LF line ends, as it is saved.
    std::string crlfText() const;
    // Replaces the whole text, taking CR LF or LF line ends. A text beyond the limit is
    // kept whole, after the out-of-space box.
    void setCrlfText(const std::string& text);

signals:
    // The user changed the text (not emitted for setCrlfText).
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing the selection by `inserted` keeps the text within the limit;
    // otherwise shows the box.
    bool roomFor(const QString& inserted);
    void reportOutOfSpace();

    QString programName_;
    bool settingText_ = false;
};
