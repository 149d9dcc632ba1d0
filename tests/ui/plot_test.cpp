// What the plot shows, read back from the pixels of the real window: the colours of the
// design state, the bands clipped to the plot, and curves that never leave it; and the
// polylines of a curve for points far outside the plot.

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include <QRegularExpression>
#include "app/band_editing.h"
#include "app/plot/plot_geometry.h"
#include "document/commands.h"
#include "document/number_text.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/client_area.h"
#include "ui/main_window.h"
#include "ui/plot_painter.h"
#include "ui/plot_text_layout.h"

namespace {

// Drives the real main window by its commands, grabs its client area as an image and counts the
// pixels of exact plot colours in rectangles taken from the document's view. The tests that do so
// build a Window for the program under test, send commands, then take a picture, which shows only
// the state at that moment. The last three tests open no window: they pass a PlotView made by hand
// to responseCurve and check the polylines it returns.
struct Window {
    TapsmithEngine tapsmith;
    PolesmithEngine polesmith;
    // Declared after the engines, so it is destroyed before the engine it was built on.
    std::unique_ptr<MainWindow> window;

    explicit Window(Program program)
    {
        // The cast gives the conditional a common type: the two engines are different classes, and
        // the second operand then converts to the base reference.
        DesignEngine& engine = program == Program::Tapsmith ? static_cast<DesignEngine&>(tapsmith) : polesmith;
        window = std::make_unique<MainWindow>(program, engine, QString());
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("main window not exposed");
    }
    DesignDocument& doc() { return window->document(); }
    void send(int id) { window->menuAction(id) ? window->menuAction(id)->trigger() : window->dispatch(id); }
    // RGB32 has no alpha, so each pixel reads back opaque and can equal a plot colour exactly. The
    // image's coordinates match the document's rectangles only at a device pixel ratio of 1, since
    // grab() scales by it.
    QImage picture() { return window->clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Pixels of one colour in a rectangle of the picture (right and bottom inclusive).
int count(const QImage& image, const QColor& colour, QRect area)
{
    // Keeps pixelColor() within the image; an area wholly outside it becomes empty and counts 0.
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

// The two-corner constructor includes both corners: {100, 50, 500, 350} gives 401 by 301 pixels.
QRect plotArea(const DesignDocument& doc)
{
    const PixelRect& p = doc.view.plotRect;
    return QRect(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
}

// Everything of the client area left of, right of and below the plot.
std::vector<QRect> outsideThePlot(const DesignDocument& doc, const QImage& image)
{
    const PixelRect& p = doc.view.plotRect;
    // The strip above the plot is left out because the title and the reports use the curve's red
    // too. The strips overlap in the lower corners, where a pixel is counted twice; that is
    // harmless only while the expected count is 0.
    return {QRect(QPoint(0, p.top), QPoint(p.left - 1, image.height() - 1)),
            QRect(QPoint(p.right + 1, p.top), QPoint(image.width() - 1, image.height() - 1)),
            QRect(QPoint(0, p.bottom + 1), QPoint(image.width() - 1, image.height() - 1))};
}

}  // namespace

class PlotTest : public QObject {
    Q_OBJECT

private slots:
    void theResponseIsRedWhileCurrentAndGreyOnceStale()
    {
        Window w(Program::Tapsmith);
        // One pixel less on each side keeps the border line out of the counts.
        const QRect plot = plotArea(w.doc()).adjusted(1, 1, -1, -1);
        QCOMPARE(count(w.picture(), plot_colors::current, plot), 0);  // no design yet
        w.send(CmdCompute);
        QImage image = w.picture();
        QVERIFY(count(image, plot_colors::current, plot) > 500);
        QCOMPARE(count(image, plot_colors::stale, plot), 0);
        // The band reports' worst deviations and the title are red too.
        const PixelRect& info = w.doc().view.infoRect;
        QVERIFY(count(image, plot_colors::current,
                      QRect(QPoint(info.left, info.top), QPoint(info.right, info.bottom))) > 0);
        QVERIFY(count(image, plot_colors::report, QRect(QPoint(info.left, info.top), QPoint(info.right, info.bottom))) >
                0);

        w.send(CmdEstimate);  // writing the size box makes the results stale
        QVERIFY(w.doc().resultsStale);
        image = w.picture();
        // Searches the whole picture, so the title and the reports must have lost the red as well
        // as the curve.
        QCOMPARE(count(image, plot_colors::current, QRect(0, 0, image.width(), image.height())), 0);
        QVERIFY(count(image, plot_colors::stale, plot) > 100);
    }

    // Over a band report, the tooltip tells what the measurement proved of the worst
    // deviation; before a design there is nothing to tell.
    void aBandReportsTooltipGivesTheBoundOfItsWorstDeviation()
    {
        Window w(Program::Tapsmith);
        ClientArea* area = w.window->clientArea();
        const BandReports placed = placeBandReports(w.doc(), area->font());
        QVERIFY(placed.reports.size() >= 2);
        const QPoint over = placed.reports[1][3].rect(QFontMetrics(placed.font).height()).center();
        const auto tipAt = [&](QPoint at) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
            QApplication::sendEvent(area, &help);
            return help.isAccepted() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(over), QString());
        w.send(CmdCompute);
        const QString tip = tipAt(over);
        QVERIFY2(tip.startsWith(
                     QString("Band 2: worst deviation %1 dB, at most ")
                         .arg(QString::fromStdString(formatText("%.10G", {w.doc().spec.bands[1].worstDeviation})))),
                 qPrintable(tip));
        QVERIFY2(tip.contains(" dB above the true worst (seen at "), qPrintable(tip));
        QCOMPARE(tipAt(QPoint(2, 2)), QString());  // nowhere near a report
    }

    // A rounded filter that does not work: its warning stands below the title, in a colour
    // of its own, and its worst deviations are no longer drawn as current.
    void aBrokenRoundedFilterIsMarkedOnThePlot()
    {
        Window w(Program::Polesmith);
        w.send(static_cast<int>(Precision::Fixed16));
        w.window->setSizeBoxText("12");
        w.send(CmdCompute);
        QVERIFY(!w.doc().resultsStale);
        QVERIFY(!w.doc().designed.warnings.empty());
        const QImage image = w.picture();
        const PixelRect& t = w.doc().view.titleRect;
        const PixelRect& info = w.doc().view.infoRect;
        const QRect title(QPoint(t.left, t.top), QPoint(t.right, t.bottom));
        const QRect reports(QPoint(info.left, info.top), QPoint(info.right, info.bottom));
        QVERIFY(count(image, plot_colors::warning, title) > 50);
        QVERIFY(count(image, plot_colors::current, title) > 0);  // the title itself stays red
        QCOMPARE(count(image, plot_colors::current, reports), 0);
        QVERIFY(count(image, plot_colors::stale, reports) > 0);

        // Stale, the warning goes grey with the title and the curve.
        w.send(CmdEstimate);
        QVERIFY(w.doc().resultsStale);
        QCOMPARE(count(w.picture(), plot_colors::warning, title), 0);
        w.window->setSizeBoxText("12");
        w.send(CmdCompute);

        // Designed again in double precision, the same filter works.
        w.send(static_cast<int>(Precision::Ieee64));
        w.window->setSizeBoxText("12");
        w.send(CmdCompute);
        QVERIFY(w.doc().designed.warnings.empty());
        QCOMPARE(count(w.picture(), plot_colors::warning, title), 0);
    }

    // No worst deviation and no mark before a design, and again once the bands are replaced.
    void theReportsShowNoWorstDeviationWithoutADesign()
    {
        for (const Program program : {Program::Tapsmith, Program::Polesmith}) {
            Window w(program);
            const auto worst = [&] {
                QStringList lines;
                for (const BandReport& r : placeBandReports(w.doc(), w.window->clientArea()->font()).reports)
                    lines << r[3].text;
                return lines;
            };
            const QString none = QString::fromUtf8(NO_WORST_DEVIATION);
            QCOMPARE(worst(), QStringList(2, none));
            QCOMPARE(none, QString::fromUtf8("worst dev = \u2013"));
            w.send(CmdCompute);
            for (const QString& line : worst()) QVERIFY2(line.contains(QRegularExpression("=-?\\d")), qPrintable(line));
            w.send(CmdBandPass);
            QCOMPARE(worst(), QStringList(3, none));
            if (program == Program::Tapsmith) {
                selectFilterClass(w.window->cycle(), FilterClass::Other, OtherClassChoice{5, FirstBand::Pass});
                QCOMPARE(worst(), QStringList(5, QString::fromUtf8("w=\u2013")));
            }
        }
    }

    // A band that misses is marked with a word after the long form's value and with the
    // ballot cross in place of the short form's "w=": nothing that reads as "!=".
    void theMissMarkReadsAsNoOperator()
    {
        Window w(Program::Tapsmith);
        w.send(CmdCompute);  // the start-up estimate misses its bands
        QStringList marked;
        for (const BandReport& r : placeBandReports(w.doc(), w.window->clientArea()->font()).reports)
            if (r[3].text.endsWith(" MISS")) marked << r[3].text;
        QVERIFY(!marked.isEmpty());
        selectFilterClass(w.window->cycle(), FilterClass::Other, OtherClassChoice{5, FirstBand::Pass});
        w.window->setSizeBoxText("21");
        w.send(CmdCompute);
        QStringList shortMarked;
        for (const BandReport& r : placeBandReports(w.doc(), w.window->clientArea()->font()).reports) {
            QVERIFY2(!r[3].text.contains('!'), qPrintable(r[3].text));
            if (!r[3].text.startsWith("w=")) shortMarked << r[3].text;
        }
        QVERIFY(!shortMarked.isEmpty());
        for (const QString& text : shortMarked)
            QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8("^\u2717 -?\\d"))), qPrintable(text));
    }

    // A stopband below the view is marked along the plot bottom over its columns, with no box
    // about 0 dB; Fit to the bands brings its box into the plot.
    void aBandBelowThePlotIsMarkedAtTheBottomEdge()
    {
        Window w(Program::Tapsmith);
        w.doc().spec.bands[1].deviation = -80.0;
        placeAllBands(w.doc());
        const PixelRect& p = w.doc().view.plotRect;
        const PixelRect& r = w.doc().spec.bands[1].screenRect;
        QVERIFY(r.top > p.bottom);
        const int left = std::max(r.left, p.left) + 2, right = std::min(r.right, p.right) - 2;
        QImage image = w.picture();
        QVERIFY(count(image, plot_colors::band,
                      QRect(QPoint(left, p.bottom - OUTSIDE_MARK_PIXELS), QPoint(right, p.bottom))) > 50);
        QVERIFY(count(image, Qt::black,
                      QRect(QPoint((left + right) / 2 - 2, p.bottom - 4),
                            QPoint((left + right) / 2 + 2, p.bottom - 1))) > 3);
        QCOMPARE(count(image, plot_colors::band,
                       QRect(QPoint(left, p.top), QPoint(right, p.bottom - OUTSIDE_MARK_PIXELS - 1))),
                 0);

        QAction* fit = w.window->menuAction(CmdYFitBands);
        QVERIFY(fit);
        QCOMPARE(fit->text(), QString("&Fit to the bands"));
        fit->trigger();
        QVERIFY(r.top > p.top && r.top < p.bottom - OUTSIDE_MARK_PIXELS);
        image = w.picture();
        QVERIFY(count(image, plot_colors::band, QRect(QPoint(left, r.top + 1), QPoint(right, p.bottom - 1))) > 500);
    }

    void thePhaseIsDrawnOnlyWhileShown()
    {
        Window w(Program::Polesmith);
        w.send(CmdCompute);
        const QRect plot = plotArea(w.doc()).adjusted(1, 1, -1, -1);
        QVERIFY(count(w.picture(), plot_colors::phaseCurrent, plot) > 200);
        // The phase was visible after the design, so sending this command once turns it off.
        w.send(CmdNgrid);  // Polesmith's Show phase
        QVERIFY(!w.doc().showPhase);
        QCOMPARE(count(w.picture(), plot_colors::phaseCurrent, plot), 0);
    }

    void bandsAreFilledYellowAndClippedToThePlot()
    {
        Window w(Program::Tapsmith);
        QImage image = w.picture();
        const PixelRect& stop = w.doc().spec.bands[1].screenRect;
        // A single pixel must match exactly. Nothing has been designed yet, so no curve can cross
        // it.
        QCOMPARE(image.pixelColor((stop.left + stop.right) / 2 + 3, (stop.top + stop.bottom) / 2 + 3),
                 plot_colors::band);
        // Zoomed in twice, both bands reach beyond the visible range.
        w.send(CmdXZoomIn);
        w.send(CmdXZoomIn);
        // The screen rectangles are not cut to the plot themselves. These two checks make sure the
        // bands really overshoot it, so that finding no yellow outside shows that the painting
        // clips them.
        QVERIFY(w.doc().spec.bands[0].screenRect.left < w.doc().view.plotRect.left);
        QVERIFY(w.doc().spec.bands[1].screenRect.right > w.doc().view.plotRect.right);
        image = w.picture();
        QVERIFY(count(image, plot_colors::band, plotArea(w.doc())) > 1000);
        for (const QRect& area : outsideThePlot(w.doc(), image)) QCOMPARE(count(image, plot_colors::band, area), 0);
    }

    void theCurveStaysInsideThePlotWhateverTheZoom_data()
    {
        QTest::addColumn<QList<int>>("commands");
        QTest::newRow("y zoomed in") << QList<int>{CmdYZoomIn, CmdYZoomIn, CmdYZoomIn};
        QTest::newRow("y moved down") << QList<int>{CmdYDown, CmdYDown, CmdYDown, CmdYDown};
        QTest::newRow("x zoomed in and right") << QList<int>{CmdXZoomIn, CmdXZoomIn, CmdXRight, CmdYZoomIn};
    }
    void theCurveStaysInsideThePlotWhateverTheZoom()
    {
        QFETCH(QList<int>, commands);
        for (Program program : {Program::Tapsmith, Program::Polesmith}) {
            Window w(program);
            w.send(CmdCompute);
            for (int id : commands) w.send(id);
            const QImage image = w.picture();
            for (const QRect& area : outsideThePlot(w.doc(), image)) {
                QCOMPARE(count(image, plot_colors::current, area), 0);
                QCOMPARE(count(image, plot_colors::phaseCurrent, area), 0);
            }
        }
    }

    void aCurveFarOutsideIsDrawnAlongTheBorderOnly()
    {
        PlotView view;
        view.plotRect = {100, 50, 500, 350};
        view.xMin = 0.1;
        view.xMax = 0.4;
        view.yMin = -50;
        view.yMax = 10;
        const int n = 200;
        std::vector<double> x(n), y(n);
        for (int k = 0; k < n; ++k) {
            x[k] = 0.5 * k / (n - 1);
            // The visible range of 60 units covers 300 pixels, 5 per unit, so 1e9 lies about 5e9
            // pixels away, more than a 32-bit int holds. The sine swings by 200 and crosses both
            // the upper and the lower limit many times.
            y[k] = 200.0 * std::sin(k * 0.2) + (k == 0 ? 1e9 : 0.0);  // the first point is far away
        }
        const QRect plot(QPoint(100, 50), QPoint(500, 350));
        bool inside = false;
        for (int step : {1, 2, 16}) {
            const std::vector<QPolygon> pieces = responseCurve(view, x.data(), y.data(), n, step, false);
            for (const QPolygon& piece : pieces) {
                QVERIFY(piece.size() >= 2);
                for (const QPoint& p : piece) {
                    QVERIFY2(plot.contains(p), qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
                    // Points on the border alone would pass the containment check, and so would an
                    // empty result. The flag asks for at least one point strictly between the top
                    // and bottom edges.
                    inside |= p.y() > 50 && p.y() < 350;
                }
            }
        }
        QVERIFY(inside);
    }

    void aCurveStartingFarOutsideStartsOnTheBorder()
    {
        PlotView view;
        view.plotRect = {0, 0, 100, 60};
        view.xMin = 0.0;
        view.xMax = 0.5;
        view.yMin = -50;
        view.yMax = 10;
        const double x[] = {0.0, 0.25, 0.5};
        const double y[] = {1e9, -20.0, -20.0};
        const std::vector<QPolygon> pieces = responseCurve(view, x, y, 3, 1, false);
        QCOMPARE(pieces.size(), size_t(1));
        // One unit is one pixel here, so -20 lies 30 below the top value of 10, at y = 30. The far
        // point keeps its own x and moves to the top edge, (0, 0); cutting the line where it
        // crosses the edge would put the start close to x = 50.
        QCOMPARE(pieces[0], QPolygon({QPoint(0, 0), QPoint(50, 30), QPoint(100, 30)}));
    }

    void thePhaseSpansThePlotWhateverTheMagnitudeRange()
    {
        PlotView view;
        view.plotRect = {0, 0, 100, 100};
        view.yMin = 1000;  // no magnitude of the curve lies in this range
        view.yMax = 2000;
        const double x[] = {0.0, 0.25, 0.5};
        const double phase[] = {-std::numbers::pi, 0.0, std::numbers::pi};
        const std::vector<QPolygon> pieces = responseCurve(view, x, phase, 3, 1, true);
        QCOMPARE(pieces.size(), size_t(1));
        // The phase has a fixed scale from -pi at the bottom to pi at the top, so 0 falls at 50
        // whatever yMin and yMax say. The x values rely on PlotView's default range being 0 to
        // 0.5.
        QCOMPARE(pieces[0], QPolygon({QPoint(0, 100), QPoint(50, 50), QPoint(100, 0)}));
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a source file,
// and it must follow the class.
QTEST_MAIN(PlotTest)
#include "plot_test.moc"
