// Design files in the real windows: the File menu's two items below Save As, their
// dialogs, and the listing the window saves after opening a design, which is the one the
// command line writes for the same file.

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/batch_design.h"
#include "document/commands.h"
#include "document/design_file.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/main_window.h"
#include "modal_script.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList fileMenuItems(MainWindow& w)
{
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
            QCOMPARE(script.texts(), QStringList{"Save current changes in (untitled)?"});
        }
        QVERIFY(w.document().spec == designed);
        QVERIFY(w.document().designValid);
        QVERIFY(w.windowTitle().endsWith("(untitled)"));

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
