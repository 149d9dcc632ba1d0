#pragma once
// The main window's client area: the plot painted over a light grey background, the
// mouse that shapes the bands, the Enter key, and the layout of the plot on resize. The
// six child controls sit on it at fixed positions (the main window places them).

#include <QWidget>

struct DesignDocument;
class DesignCycle;

class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(QWidget* parent);

    // The cycle whose document is painted and edited; none until the document exists.
    void attach(DesignCycle* cycle);

    // Lays the plot out again for the design title as it is now, which may want the rows
    // below the controls or no longer need them; repaints everything when the layout
    // changed. True when it did.
    bool followTitle();

signals:
    void enterPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A tooltip over a band report tells what the measurement proved of its worst deviation.
    bool event(QEvent* event) override;

private:
    void layout();

    DesignCycle* cycle_ = nullptr;
};
