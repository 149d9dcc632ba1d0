#pragma once
// The user's answers to the modal windows a test makes the program open: a script of
// steps, each run on the next modal window that becomes the active one. A window past
// the end of the script fails the test at once, with what it shows, and is closed.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

#include "modal_guard.h"

// What a message box showed when it opened.
struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon;
    QWidget* owner;
    QMessageBox::StandardButtons buttons;
};

// Answers the modal windows that open, in order, each by the next scripted step.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    ModalScript()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
        timer_.start(5);
    }
    ModalScript& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    ModalScript& press(QMessageBox::StandardButton which)
    {
        return then([which](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->button(which)) box->button(which)->click();
            else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
    ModalScript& reject()
    {
        return then([](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
    // The save file dialog: chooses `path` and accepts.
    ModalScript& chooseFile(const QString& path)
    {
        return then([path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                return;
            }
            // As the user types it: selectFile leaves a focused name field alone.
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
            else dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    // Rejects everything that opens from now on, recording it.
    void rejectAll() { rejectAll_ = true; }

    std::vector<SeenBox> boxes;
    QStringList modalTypes;
    int unexpected = 0;
    bool done() const { return steps_.empty(); }
    QStringList texts() const
    {
        QStringList t;
        for (const SeenBox& b : boxes) t << b.text;
        return t;
    }

private:
    void poll()
    {
        // A modal window is answered each time it becomes the active one: when it opens,
        // and again when a box it opened on top of it has closed.
        QWidget* w = QApplication::activeModalWidget();
        if (w == active_) return;
        active_ = w;
        if (!w) return;
        modalTypes << w->metaObject()->className();
        if (auto* box = qobject_cast<QMessageBox*>(w))
            boxes.push_back(
                {box->windowTitle(), box->text(), box->icon(), box->parentWidget(), box->standardButtons()});
        modal_guard::claim(w);
        if (steps_.empty()) {
            if (rejectAll_) {
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                else w->close();
            } else {
                ++unexpected;
                modal_guard::fail(w, QStringLiteral("a modal window past the end of the test's script"));
            }
            return;
        }
        // Run from the dialog's own loop, not from inside this timer: a step may open
        // another modal window (the question before a file is replaced), which this
        // timer must be free to answer.
        const Step step = steps_.front();
        steps_.pop_front();
        QTimer::singleShot(0, w, [step, w] { step(w); });
    }

    QTimer timer_;
    std::deque<Step> steps_;
    QPointer<QWidget> active_;
    bool rejectAll_ = false;
};
