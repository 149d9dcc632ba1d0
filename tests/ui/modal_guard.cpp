#include "modal_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace modal_guard {

namespace {

constexpr char CLAIMED[] = "modalGuardClaimed";

// The guard looks every POLL_MS while the event loop runs. Counted in its own looks, the
// bounds are time the loop spent waiting with the window open, not time the test spent
// computing, so a slow machine does not make them fire early.
constexpr int POLL_MS = 5;
constexpr int UNCLAIMED_LOOKS = 20;  // 100 ms: a script's answer, sent as the window opens, has come
constexpr int FAILED_LOOKS = 3;      // once the test has failed: time for a script to claim the window
constexpr int CLAIMED_LOOKS = 400;   // 2 s: a scripted step that leaves its window open has gone wrong

class Guard : public QObject {
public:
    explicit Guard(QObject* parent) : QObject(parent)
    {
        connect(&timer_, &QTimer::timeout, this, &Guard::look);
        timer_.start(POLL_MS);
    }

private:
    void look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (w != current_) {
            current_ = w;
            looks_ = 0;
        }
        if (!w) return;
        ++looks_;
        const bool claimed = w->property(CLAIMED).toBool();
        // Once the test has failed, every further window it does not script is closed at once.
        const int bound = claimed ? CLAIMED_LOOKS : QTest::currentTestFailed() ? FAILED_LOOKS : UNCLAIMED_LOOKS;
        if (looks_ < bound) return;
        looks_ = 0;
        fail(w, claimed ? QStringLiteral("the script left a modal window open")
                        : QStringLiteral("a modal window that the test did not script"));
    }

    QTimer timer_;
    QPointer<QWidget> current_;
    int looks_ = 0;
};

// Started by every application the test program makes, before its first test runs.
void startGuard() { new Guard(QCoreApplication::instance()); }
Q_COREAPP_STARTUP_FUNCTION(startGuard)

}  // namespace

void claim(QWidget* window)
{
    if (window) window->setProperty(CLAIMED, true);
}

QString describe(QWidget* window)
{
    QString shown = QString::fromLatin1(window->metaObject()->className()) + " \"" + window->windowTitle() + '"';
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        shown += ": " + box->text();
        if (!box->informativeText().isEmpty()) shown += " / " + box->informativeText();
    } else if (auto* files = qobject_cast<QFileDialog*>(window)) {
        shown += " in " + files->directory().absolutePath();
    } else {
        QStringList labels;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (!label->text().isEmpty()) labels << label->text();
        if (!labels.isEmpty()) shown += ": " + labels.join(" | ");
    }
    return shown;
}

void fail(QWidget* window, const QString& why)
{
    const QByteArray message = (why + ": " + describe(window)).toUtf8();
    if (QTest::currentTestFunction()) {
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    } else {
        std::fprintf(stderr, "FAIL!  : outside a test function, %s\n", message.constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    else window->close();
}

}  // namespace modal_guard
