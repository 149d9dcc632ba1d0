// A Polesmith passband's band report shows both excursions from its level where they are
// allowed differently (Butterworth: 3.0103 dB below, the typed deviation above) or where the
// rounded filter rises above the level: "worst dev =-0.5007 +0.7967", each a proven bound
// rounded up. Elsewhere the one worst deviation, as before.

#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "app/plot/plot_geometry.h"
#include "document/commands.h"
#include "programs/polesmith/iir_driver.h"
#include "ui/client_area.h"
#include "ui/main_window.h"
#include "ui/plot_text_layout.h"

namespace {

struct Window {
    PolesmithEngine engine;
    std::unique_ptr<MainWindow> window;

    Window()
    {
        window = std::make_unique<MainWindow>(Program::Polesmith, engine, QString());
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("main window not exposed");
    }
    DesignDocument& doc() { return window->document(); }
    // A low pass, pass 0 to `passEdge` at `passDeviation` dB, stop from `stopEdge`.
    void design(int prototype, int structure, int precision, const char* order, double passEdge, double passDeviation,
                double stopEdge)
    {
        window->dispatch(prototype);
        window->dispatch(structure);
        window->dispatch(precision);
        doc().spec.bands[0].highEdge = passEdge;
        doc().spec.bands[0].deviation = passDeviation;
        doc().spec.bands[1].lowEdge = stopEdge;
        placeAllBands(doc());
        qobject_cast<QLineEdit*>(window->childControl(CmdSizeBoxNotify))->setText(order);
        window->dispatch(CmdCompute);
    }
    QString worstLine(int band)
    {
        return placeBandReports(doc(), window->clientArea()->font()).reports.at(band)[3].text;
    }
};

}  // namespace

class PassbandExcursionsTest : public QObject {
    Q_OBJECT

private slots:
    void aPassbandShowsBothExcursionsWhereTheyMatter()
    {
        Window w;
        // The elliptic low pass of order 16 in 16-bit sections runs from -0.50070 to +0.79670 dB
        // (between_cases.txt): it misses its 0.5 dB by its rise.
        w.design(CmdElliptic, CmdSecondOrderSections, CmdPrecisionFixed16, "16", 0.48, 0.5, 0.49);
        QVERIFY(w.doc().designValid);
        QCOMPARE(w.worstLine(0), QString("worst dev =-0.5007 +0.7967") + BAND_MISS_MARK);

        // A Butterworth passband 3.0103 dB down at its edge (3.01029996 dB), rising by less than
        // its bound's rounding.
        w.design(CmdButterworth, CmdDirectForm, CmdPrecisionIeee64, "6", 0.2, 0.1, 0.3);
        QVERIFY(w.doc().designValid);
        QCOMPARE(w.worstLine(0), QString("worst dev =-3.0103 +0.0001"));

        // An elliptic passband in IEEE 64 never rises: its worst deviation alone, as before.
        w.design(CmdElliptic, CmdDirectForm, CmdPrecisionIeee64, "8", 0.2, 0.4455278942, 0.25);
        QVERIFY(w.doc().designValid);
        QVERIFY(w.worstLine(0).startsWith("worst dev =0.44552"));
    }
};

QTEST_MAIN(PassbandExcursionsTest)
#include "passband_excursions_test.moc"
