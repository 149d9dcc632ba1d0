// The save file dialog where the last choice left a path it must not open in: the folder
// it opens in, and that it lists and closes at once even in the kernel's pseudo file
// systems, whose files it must not read.

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <memory>

#include "document/commands.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/main_window.h"
#include "ui/save_file_dialog.h"
#include "modal_script.h"
#include "watchdog.h"

namespace {

// The home folder moved into a temporary one for a test, so that where the dialog falls
// back to is known and the user's own is left alone.
class TemporaryHome {
public:
    TemporaryHome() : saved_(qgetenv("HOME")), home_(dir_.filePath("home"))
    {
        QDir().mkpath(home_);
        qputenv("HOME", QFile::encodeName(home_));
    }
    ~TemporaryHome() { qputenv("HOME", saved_); }
    QString home() const { return home_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    QString home_;
};

}  // namespace

class SaveFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Where the dialog opens for the path the last choice left: <t> stands for a
    // temporary folder (which holds the file "plain" and the folder "home", the home
    // folder of the test), <home> for that home folder; <t> is the working folder too.
    void opensInTheNearestFolderItMayWrite_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("folder");
        // clang-format off
        QTest::newRow("its own folder") << "<t>/design.txt" << "<t>";
        QTest::newRow("below folders since removed") << "<t>/gone/deeper/design.txt" << "<t>";
        QTest::newRow("below a file") << "<t>/plain/design.txt" << "<t>";
        QTest::newRow("a folder under /proc that does not exist") << "/proc/nonexist/x.txt" << "<home>";
        QTest::newRow("a folder under /proc") << "/proc/self/x.txt" << "<home>";
        QTest::newRow("/proc itself") << "/proc/x.txt" << "<home>";
        QTest::newRow("/sys") << "/sys/kernel/x.txt" << "<home>";
        QTest::newRow("/dev") << "/dev/x.txt" << "<home>";
        QTest::newRow("a tmpfs under /dev") << "/dev/shm/x.txt" << "<home>";
        QTest::newRow("no name yet") << "" << "<t>";
        QTest::newRow("a name without a folder") << "x.txt" << "<t>";
        // clang-format on
    }
    void opensInTheNearestFolderItMayWrite()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, folder);
        TemporaryHome t;
        {
            QFile plain(t.path("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(t.root()));
        const QString expected = QString(folder).replace("<t>", t.root()).replace("<home>", t.home());
        const QString opened = saveDialogFolder(QString(remembered).replace("<t>", t.root()));
        QDir::setCurrent(cwd);
        QCOMPARE(QFileInfo(opened).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    }

    // After a Save As into a folder under /proc that does not exist, which fails and keeps
    // the listing untitled, the next Save As opens in the home folder, lists it,
    // goes into /proc when the user goes there and lists that too, and comes back when
    // cancelled. Qt's own dialog read /proc/kmsg there to tell its type, a read that waits
    // for the kernel's next message, and the program froze.
    void theNextSaveAsAnswersAfterOneIntoProcFailed()
    {
        TemporaryHome t;
        {
            QFile older(t.home() + "/older.txt");
            QVERIFY(older.open(QIODevice::WriteOnly));
        }
        TapsmithEngine engine;
        MainWindow window(Program::Tapsmith, engine, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.dispatch(CmdCompute);
        ModalScript script;
        script.chooseFile("/proc/nonexist/x.txt").press(QMessageBox::Ok);
        window.dispatch(CmdFileSaveAs);
        QCOMPARE(script.texts(), QStringList{"Could not write file /proc/nonexist/x.txt: No such file or directory"});
        QVERIFY(window.document().filePath.empty());

        QString opened, name;
        int listed = 0;
        bool procListed = false;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) return;
            opened = dialog->directory().absolutePath();
            if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) name = field->text();
            auto* view = dialog->findChild<QAbstractItemView*>("listView");
            auto* model = dialog->findChild<QFileSystemModel*>();
            if (view && model) {
                QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) > 0, 1500);
                listed = view->model()->rowCount(view->rootIndex());
                QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
                dialog->setDirectory("/proc");
                QTRY_VERIFY_WITH_TIMEOUT(loaded.contains(QVariantList{"/proc"}), 1500);
                procListed = true;
            }
            dialog->reject();
        });
        {
            // Closing the dialog waits for its listing: a read that never ends stops the
            // program here, where no timer of the test can run.
            const Watchdog bound(std::chrono::seconds(10), "the Save As dialog after a failed save into /proc");
            window.dispatch(CmdFileSaveAs);
        }
        QVERIFY(script.done());
        QCOMPARE(opened, t.home());
        QCOMPARE(name, "");
        QCOMPARE(listed, 1);
        QVERIFY(procListed);
        QVERIFY(window.document().listingDirty);
        QVERIFY(window.document().filePath.empty());
    }

    // The dialog tells a file's type from its name: a file without an extension that holds
    // a picture's signature is a "File", not the picture its contents would show.
    void theDialogTellsTypesFromNamesNotContents()
    {
        TemporaryHome t;
        {
            QFile picture(t.home() + "/picture");
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
        }
        TapsmithEngine engine;
        MainWindow window(Program::Tapsmith, engine, QString());
        window.dispatch(CmdCompute);  // a listing to save
        window.document().filePath = (t.home() + "/design.txt").toStdString();
        QString picture, folder;
        ModalScript script;
        script.then([&](QWidget* w) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                picture = dialog->iconProvider()->type(QFileInfo(t.home() + "/picture"));
                folder = dialog->iconProvider()->type(QFileInfo(t.home()));
            }
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        window.dispatch(CmdFileSaveAs);
        QVERIFY(script.done());
        QCOMPARE(picture, "File");
        QCOMPARE(folder, "Folder");
    }
};

QTEST_MAIN(SaveFileDialogTest)
#include "save_file_dialog_test.moc"
