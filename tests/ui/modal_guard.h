#pragma once
// Every Qt test program of the windows runs with a guard on modal windows (compiled into
// each of them, started with the application): a message box or dialog that the test's
// script does not answer fails the running test at once, with what the window shows in
// the failure, and is closed, so that a test that went wrong ends instead of waiting for
// a click that never comes.
//
// A script answers a window by acting on it from the window's own event loop (a timer of
// the test); the guard gives such an answer a moment to arrive. A script that has taken
// a window claims it, and the guard then waits longer before it calls the window left open.

#include <QString>

class QWidget;

namespace modal_guard {

// Marks `window` as taken by the test's script.
void claim(QWidget* window);

// What a modal window shows: its class, its caption and its text (a message box's text,
// a file dialog's folder, a dialog's labels).
QString describe(QWidget* window);

// Fails the running test with `why` and what `window` shows, then closes the window.
// Outside any test function the program ends with the failure.
void fail(QWidget* window, const QString& why);

}  // namespace modal_guard
