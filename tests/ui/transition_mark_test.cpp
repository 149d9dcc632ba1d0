// The plot marks the peak of a transition band that rises above the bands beside it: a ring
// in the miss mark's colour at the peak's frequency, on the plot's top border when the peak
// lies above the view.

#include <QImage>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "app/plot/plot_geometry.h"
#include "document/commands.h"
#include "document/meets.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/client_area.h"
#include "ui/main_window.h"
#include "ui/plot_painter.h"

namespace {

struct Window {
    TapsmithEngine engine;
    std::unique_ptr<MainWindow> window;

    Window()
    {
        window = std::make_unique<MainWindow>(Program::Tapsmith, engine, QString());
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("main window not exposed");
    }
    DesignDocument& doc() { return window->document(); }
    // The band pass of 196 taps, stop 0 to 0.29 and 0.402 to 0.5 at -40 dB, pass 0.301 to
    // 0.36 at 0.0869 dB, with its upper stopband from `upperStop`.
    void design(double upperStop)
    {
        window->dispatch(CmdBandPass);
        const double edges[] = {0.0, 0.29, 0.301, 0.36, upperStop, 0.5};
        const double deviations[] = {-40.0, 0.0869, -40.0};
        for (int i = 0; i < 3; ++i) {
            doc().spec.bands[i].lowEdge = edges[2 * i];
            doc().spec.bands[i].highEdge = edges[2 * i + 1];
            doc().spec.bands[i].deviation = deviations[i];
        }
        placeAllBands(doc());
        qobject_cast<QLineEdit*>(window->childControl(CmdSizeBoxNotify))->setText("196");
        window->dispatch(CmdCompute);
    }
    QImage picture() { return window->clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

int count(const QImage& image, const QColor& colour, QRect area)
{
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

}  // namespace

class TransitionMarkTest : public QObject {
    Q_OBJECT

private slots:
    void aPeakBetweenTheBandsIsMarked()
    {
        Window w;
        w.design(0.402);
        QVERIFY(w.doc().designValid);
        const std::vector<QPoint> marks = transitionPeakMarks(w.doc());
        QCOMPARE(marks.size(), std::size_t(1));
        // +46.7 dB at 0.3846, above the view's 10 dB: on the top border.
        const PlotView& v = w.doc().view;
        const PixelRect& P = v.plotRect;
        QCOMPARE(marks[0].y(), int(P.top));
        const int x = valueToPixel(0.3846, v.xMin, v.xMax, P.left, P.right);
        QVERIFY(std::abs(marks[0].x() - x) <= 1);
        // The ring shows below the border, where the meeting design has nothing black.
        const QRect ring(marks[0].x() - 5, P.top + 2, 11, 8);
        QVERIFY(count(w.picture(), plot_colors::miss, ring) > 4);

        w.design(0.371);  // equal transition bands: the peak stays below the passband's limit
        QVERIFY(w.doc().designValid);
        QVERIFY(checkMeets(w.doc()).meets);
        QVERIFY(transitionPeakMarks(w.doc()).empty());
        QCOMPARE(count(w.picture(), plot_colors::miss, ring), 0);
    }
};

QTEST_MAIN(TransitionMarkTest)
#include "transition_mark_test.moc"
