// The main window at twice the scale, on a screen of 2560 by 2048 pixels (1280 by 1024
// at that scale): nothing it shows is cut or covered at the size it opens with and at
// its smallest size, whatever it shows.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "programs/tapsmith/fir_driver.h"
#include "programs/polesmith/iir_driver.h"
#include "ui/main_window.h"
#include "modal_guard.h"
#include "window_layout_checks.h"

Q_DECLARE_METATYPE(Program)

namespace {

// Fills and accepts each modal dialog that opens, in order; one that nobody expected
// fails the test and is closed.
class Answers : public QObject {
public:
    Answers()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == seen_) return;
            seen_ = w;
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog) return;
            if (fills_.empty()) {
                ++unexpected;
                modal_guard::fail(dialog, QStringLiteral("a dialog the test did not fill"));
                return;
            }
            const auto fill = fills_.front();
            fills_.erase(fills_.begin());
            QTimer::singleShot(0, dialog, [fill, dialog] {
                fill(dialog);
                dialog->accept();
            });
        });
        timer_.start(5);
    }
    void add(std::function<void(QWidget*)> fill) { fills_.push_back(std::move(fill)); }
    int unexpected = 0;

private:
    QTimer timer_;
    QPointer<QWidget> seen_;
    std::vector<std::function<void(QWidget*)>> fills_;
};

}  // namespace

class ScaledWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theScaleIsTwo() { QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0); }

    // The modeless band-specs box opens beside the main window, where the screen leaves
    // room for it, and covers none of the plot; without room it keeps to the plot's
    // lower right corner, inside the screen.
    void theBandBoxOpensBesideTheWindow_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("side");
        QTest::newRow("room on the right") << QPoint(0, 0) << "right";
        QTest::newRow("room on the left") << QPoint(600, 100) << "left";
        QTest::newRow("no room") << QPoint(200, 100) << "corner";
    }
    void theBandBoxOpensBesideTheWindow()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, side);
        TapsmithEngine engine;
        MainWindow window(Program::Tapsmith, engine, QString());
        window.resize(side == "corner" ? QSize(900, 600) : QSize(640, 480));
        window.move(at);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.dispatch(CmdSpecs);
        QWidget* box = window.bandDialog();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QRect main = window.frameGeometry();
        const QRect placed = box->frameGeometry();
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(placed));
        if (side == "right") QVERIFY(placed.left() > main.right());
        if (side == "left") QVERIFY(placed.right() < main.left());
        if (side == "corner") {
            QCOMPARE(placed.right(), main.right());
            QCOMPARE(placed.bottom(), main.bottom());
        }
        window.dispatch(CmdSpecs);
    }

    void nothingIsCutOrCovered_data() { layout_checks::addLayoutRows(); }
    void nothingIsCutOrCovered()
    {
        QFETCH(Program, program);
        QFETCH(QString, state);
        QFETCH(bool, smallest);
        TapsmithEngine tapsmith;
        PolesmithEngine polesmith;
        DesignEngine& engine = program == Program::Tapsmith ? static_cast<DesignEngine&>(tapsmith) : polesmith;
        MainWindow window(program, engine, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.minimumSize(), QSize(640, 480));
        // The screen holds the window at the size it asks for.
        const CharMetrics& m = window.document().view.metrics;
        QCOMPARE(window.size(), QSize(150 * m.width, 44 * m.height));
        if (smallest) {
            window.resize(320, 240);
            QTRY_COMPARE(window.size(), QSize(640, 480));
        }
        Answers answers;
        layout_checks::driveTo(window, state, [&](std::function<void(QWidget*)> fill) { answers.add(fill); });
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(state == "start" || window.document().designValid);
        const QStringList problems = layout_checks::cutOrCovered(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

int main(int argc, char** argv)
{
    // A screen of its own, at twice the scale, in the offscreen platform.
    const QString config =
        QDir::temp().filePath(QString("scaled_window_test_%1.json").arg(QCoreApplication::applicationPid()));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(
            R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2560, "height": 2048, "logicalDpi": 96}]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScaledWindowTest test;
    const int result = QTest::qExec(&test, argc, argv);
    QFile::remove(config);
    return result;
}

#include "scaled_window_test.moc"
