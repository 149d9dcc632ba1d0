// The coefficient window's edit control, on its own in the offscreen platform: text pasted
// near its limit of 32000 characters, counted as the saved file counts them.

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "ui/coefficient_window.h"
#include "ui/limited_text_edit.h"

namespace {

// Closes every message box that opens, keeping its text, so that a refused paste cannot
// leave the test waiting on a modal box.
class BoxCloser : public QObject {
public:
    BoxCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == seen_) return;
            seen_ = box;
            texts << box->windowTitle() + ": " + box->text();
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QTimer timer_;
    QPointer<QMessageBox> seen_;
};

}  // namespace

class CoefficientWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Each line break of pasted text takes two characters, CR LF as a pair or a lone LF,
    // as in the saved file: a paste that reaches the limit exactly is taken, one
    // character more is refused with the text left as it was.
    void pastedLineBreaksCountTwoCharactersEach_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("before");  // characters in the window before the paste
        QTest::addColumn<bool>("taken");
        const QString crlf = QStringLiteral("ab\r\ncd\r\nef\r\n");  // 6 characters and 3 line breaks: 12
        const QString lf = QStringLiteral("ab\ncd\nef\n");
        QTest::newRow("CR LF up to the limit") << crlf << 32000 - 12 << true;
        QTest::newRow("CR LF one past the limit") << crlf << 32000 - 11 << false;
        QTest::newRow("LF up to the limit") << lf << 32000 - 12 << true;
        QTest::newRow("LF one past the limit") << lf << 32000 - 11 << false;
    }
    void pastedLineBreaksCountTwoCharactersEach()
    {
        QFETCH(QString, pasted);
        QFETCH(int, before);
        QFETCH(bool, taken);
        CoefficientWindow window(nullptr, "Tapsmith", 8, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LimitedTextEdit* editor = window.editor();
        const std::string start(static_cast<std::size_t>(before), 'x');
        editor->setCrlfText(start);
        QCOMPARE(editor->textLength(), before);
        editor->moveCursor(QTextCursor::End);

        BoxCloser boxes;
        QApplication::clipboard()->setText(pasted);
        editor->paste();
        if (taken) {
            QCOMPARE(boxes.texts, QStringList());
            QCOMPARE(editor->textLength(), LimitedTextEdit::TEXT_LIMIT);
            const std::string saved = window.text();
            QCOMPARE(saved.size(), std::size_t(LimitedTextEdit::TEXT_LIMIT));
            QCOMPARE(saved, start + "ab\r\ncd\r\nef\r\n");
        } else {
            QCOMPARE(boxes.texts, QStringList{"Tapsmith: Edit control out of space."});
            QCOMPARE(editor->textLength(), before);
            QCOMPARE(window.text(), start);
        }
    }
};

QTEST_MAIN(CoefficientWindowTest)
#include "coefficient_window_test.moc"
