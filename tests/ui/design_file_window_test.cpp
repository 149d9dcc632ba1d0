// Design files in the real windows: the File menu's two items below Save As, their
// dialogs, and the listing the window saves after opening a design, which is the one the
// command line writes for the same file.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/batch_design.h"
#include "app/file_commands.h"
#include "document/commands.h"
#include "document/design_file.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/client_area.h"
#include "ui/main_window.h"
#include "modal_script.h"

namespace {

// A file that cannot be opened gives the text "(missing)" instead of empty bytes, so a failed
// comparison tells an absent file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList fileMenuItems(MainWindow& w)
{
    // A separator is written as "-", so the expected list also fixes where the dividing line
    // stands. The ampersands stay in the texts, which fixes the mnemonics as well.
    QStringList items;
    for (QAction* menu : w.menuBar()->actions()) {
        if (menu->text() != "&File") continue;
        for (QAction* item : menu->menu()->actions()) items << (item->isSeparator() ? QString("-") : item->text());
    }
    return items;
}

}  // namespace

class DesignFileWindowTest : public QObject {
    Q_OBJECT

private slots:
    void fileMenuHoldsTheDesignItemsBelowSaveAs()
    {
        TapsmithEngine fir;
        PolesmithEngine iir;
        MainWindow tapsmith(Program::Tapsmith, fir, QString());
        MainWindow polesmith(Program::Polesmith, iir, QString());
        const QStringList expected{"&New", "&Save", "Save &As...", "Open &design...", "Save desi&gn as...",
                                   "-",    "E&xit"};
        QCOMPARE(fileMenuItems(tapsmith), expected);
        QCOMPARE(fileMenuItems(polesmith), expected);
    }

    // Save design as adds the program's extension; Open design asks about the unsaved
    // listing and takes the file back; the listing the window then saves is the command
    // line's.
    void savedDesignOpensAgainAndSavesTheCommandLinesListing_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("Tapsmith") << int(Program::Tapsmith);
        QTest::newRow("Polesmith") << int(Program::Polesmith);
    }
    void savedDesignOpensAgainAndSavesTheCommandLinesListing()
    {
        QFETCH(int, program);
        const auto p = static_cast<Program>(program);
        TapsmithEngine fir;
        PolesmithEngine iir;
        DesignEngine& engine = p == Program::Tapsmith ? static_cast<DesignEngine&>(fir) : iir;
        MainWindow w(p, engine, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QTemporaryDir dir;
        const QString suffix = QString(programTraits(p).name).toLower();

        w.dispatch(CmdCompute);
        QVERIFY(w.document().designValid);
        const FilterSpec designed = w.document().spec;
        {
            ModalScript script;
            script.chooseFile(dir.filePath("low"));
            w.menuAction(CmdSaveDesignAs)->trigger();
            QVERIFY(script.done());
        }
        const QString path = dir.filePath("low." + suffix);
        QVERIFY(QFile::exists(path));

        w.dispatch(CmdBandPass);
        {
            ModalScript script;
            script.chooseFile(path).press(QMessageBox::No);
            w.menuAction(CmdOpenDesign)->trigger();
            QVERIFY(script.done());
            // The band pass chosen since the design was saved would be lost too.
            QCOMPARE(script.texts(),
                     QStringList{"Save current changes in (untitled) and in the design low." + suffix + "?"});
        }
        QVERIFY(w.document().spec == designed);
        QVERIFY(w.document().designValid);
        QCOMPARE(w.windowTitle(), QString(programTraits(p).name) + " - low." + suffix);

        {
            ModalScript script;
            script.chooseFile(dir.filePath("window.txt"));
            w.menuAction(CmdFileSaveAs)->trigger();
            QVERIFY(script.done());
        }
        BatchRequest request;
        request.designPath = QFile::encodeName(path).toStdString();
        request.listingPath = QFile::encodeName(dir.filePath("command.txt")).toStdString();
        request.allowMiss = true;
        QCOMPARE(runBatchDesign(p, engine, request).exitCode, 0);
        QCOMPARE(fileBytes(dir.filePath("window.txt")), fileBytes(dir.filePath("command.txt")));
    }

    // The design is a document of the window: its file names the window, a change marks it,
    // a drag's release too, and Exit asks once about the listing and the design together.
    void theWindowTracksTheDesignAsADocument()
    {
        TapsmithEngine fir;
        MainWindow w(Program::Tapsmith, fir, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QTemporaryDir dir;
        QCOMPARE(w.windowTitle(), QString("Tapsmith - (untitled)"));
        {
            ModalScript script;
            script.chooseFile(dir.filePath("low"));
            w.menuAction(CmdSaveDesignAs)->trigger();
            QVERIFY(script.done());
        }
        QCOMPARE(w.windowTitle(), QString("Tapsmith - low.tapsmith"));

        auto* sizeBox = qobject_cast<QLineEdit*>(w.childControl(CmdSizeBoxNotify));
        QVERIFY(sizeBox);
        const QString size = sizeBox->text();
        sizeBox->setText("35");
        QCOMPARE(w.windowTitle(), QString("Tapsmith - low.tapsmith*"));
        sizeBox->setText(size);
        QCOMPARE(w.windowTitle(), QString("Tapsmith - low.tapsmith"));

        // A drag on the plot changes the design with no command (without Auto-ncoeff it
        // writes no size either): the release marks it.
        w.dispatch(CmdAutoEstimate);
        QVERIFY(!w.document().autoEstimate);
        QCOMPARE(w.windowTitle(), QString("Tapsmith - low.tapsmith"));
        ClientArea* plot = w.clientArea();
        const PixelRect band = w.document().spec.bands[0].screenRect;
        const QPoint edge(band.right, (band.top + band.bottom) / 2);
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, edge);
        QTest::mouseMove(plot, edge - QPoint(30, 0));
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, edge - QPoint(30, 0));
        QTRY_COMPARE(w.windowTitle(), QString("Tapsmith - low.tapsmith*"));

        w.dispatch(CmdCompute);
        {
            ModalScript script;
            script.press(QMessageBox::Ok).press(QMessageBox::Cancel);
            QVERIFY(!w.close());
            QVERIFY(script.done());
            QCOMPARE(script.texts(),
                     (QStringList{"Are you sure you want to exit?",
                                  "Save current changes in (untitled) and in the design low.tapsmith?"}));
        }
        {
            // Yes: the listing through Save As, the design into its own file; then it ends.
            ModalScript script;
            script.press(QMessageBox::Ok).press(QMessageBox::Yes).chooseFile(dir.filePath("low.txt"));
            QVERIFY(w.close());
            QVERIFY(script.done());
        }
        QCOMPARE(fileBytes(dir.filePath("low.txt")), QByteArray::fromStdString(w.coefficientWindowText()));
        QCOMPARE(fileBytes(dir.filePath("low.tapsmith")), QByteArray::fromStdString(currentDesignText(w.cycle())));
    }

    // The listing's dialog opens in the folder a listing was last saved in, also after New.
    void theListingDialogOpensInTheFolderLastUsed()
    {
        TapsmithEngine fir;
        MainWindow w(Program::Tapsmith, fir, QString());
        const QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("listings"));
        const QString folder = dir.filePath("listings");
        w.dispatch(CmdCompute);
        {
            ModalScript script;
            script.chooseFile(folder + "/a.txt");
            w.dispatch(CmdFileSaveAs);
            QVERIFY(script.done());
        }
        w.dispatch(CmdFileNew);
        w.dispatch(CmdCompute);
        QString opened;
        {
            ModalScript script;
            script.then([&](QWidget* widget) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget)) opened = dialog->directory().absolutePath();
                if (auto* d = qobject_cast<QDialog*>(widget)) d->reject();
            });
            w.dispatch(CmdFileSaveAs);
            QVERIFY(script.done());
        }
        QCOMPARE(QFileInfo(opened).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    }

    void aRefusedFileIsNamedAndChangesNothing()
    {
        TapsmithEngine fir;
        MainWindow w(Program::Tapsmith, fir, QString());
        const QTemporaryDir dir;
        const QString path = dir.filePath("bad.tapsmith");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("format = 3\nprogram = Tapsmith\n");
        file.close();
        const FilterSpec before = w.document().spec;
        ModalScript script;
        script.chooseFile(path).press(QMessageBox::Ok);
        w.menuAction(CmdOpenDesign)->trigger();
        QVERIFY(script.done());
        QCOMPARE(script.boxes.size(), std::size_t{1});
        QCOMPARE(script.boxes[0].caption, QString("ERROR"));
        QCOMPARE(script.boxes[0].text,
                 path + ", line 1: format 3 is of a later version of Tapsmith; this one reads format 2 and earlier");
        QVERIFY(w.document().spec == before);
    }
};

QTEST_MAIN(DesignFileWindowTest)
#include "design_file_window_test.moc"
