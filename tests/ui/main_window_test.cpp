// The main window of both programs, driven as a user drives it in the offscreen
// platform: buttons clicked, text typed into the size box, bands dragged with the mouse,
// menu items triggered, and every message box and file dialog answered as it opens.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "document/commands.h"
#include "document/meets.h"
#include "programs/polesmith/iir_driver.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/client_area.h"
#include "ui/coefficient_window.h"
#include "ui/limited_text_edit.h"
#include "ui/main_window.h"
#include "ui/plot_text_layout.h"
#include "ui/text_viewer.h"
#include "modal_script.h"
#include "window_layout_checks.h"

// Lets a QVariant hold a Program, which addColumn and QFETCH rely on to carry the program from a
// data row into a test. The macro specialises a Qt template, so it stands at global scope and
// ahead of the first use.
Q_DECLARE_METATYPE(Program)

namespace {

// Starts from the directory of this source file, goes up two levels and down into apps/, so the
// tests read the manuals in the source tree and need no installed copy. Moving this source to
// another depth breaks the path.
QString manualPath(Program program)
{
    const QString apps = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../apps/";
    return apps + (program == Program::Tapsmith ? "tapsmith" : "polesmith") + "/manual.txt";
}

// One program's main window with its engine, shown.
struct Session {
    // Both engines exist in every session, but the window gets a reference to just one. Members
    // are destroyed in reverse order, so the window, declared after the engines, goes first and
    // never outlives the engine it refers to.
    TapsmithEngine tapsmith;
    PolesmithEngine polesmith;
    std::unique_ptr<MainWindow> window;

    explicit Session(Program program)
    {
        // The cast gives the conditional expression its common type. The two engine classes are
        // different types, and without the cast on one arm the other could not convert to a shared
        // base reference.
        DesignEngine& engine = program == Program::Tapsmith ? static_cast<DesignEngine&>(tapsmith) : polesmith;
        window = std::make_unique<MainWindow>(program, engine, manualPath(program));
        window->show();
        // An unexposed window only logs a warning here. The test goes on, and a real problem then
        // shows up in its own checks.
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("main window not exposed");
    }
    DesignDocument& doc() { return window->document(); }
    // The cast yields null when the id belongs to no control or to a control of another kind, so
    // callers pass only ids of push buttons.
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(window->childControl(id)); }
    QLineEdit* sizeBox() { return qobject_cast<QLineEdit*>(window->childControl(CmdSizeBoxNotify)); }
    ClientArea* client() { return window->clientArea(); }
    // Sends a real press and release to the middle of the button, so the click takes the same path
    // as a user's, including handlers that run a whole design before this returns.
    void click(int id) { QTest::mouseClick(button(id), Qt::LeftButton); }
    // Triggers the menu item itself and does not go through dispatch(), so the test also covers
    // the item's connection to its command. QVERIFY2 returns from this helper only: after a
    // missing id the calling test is marked failed but still runs on.
    void trigger(int id)
    {
        QAction* action = window->menuAction(id);
        QVERIFY2(action, qPrintable(QString("no menu item %1").arg(id)));
        action->trigger();
    }
    // Reads the text from the coefficient window, not from the document's listingBuffer, so a
    // check on it also proves that the listing was handed over.
    QString listingShown() { return QString::fromStdString(window->coefficientWindow()->text()); }
};

// A mouse move with buttons and keyboard modifiers held: QTest's moves carry the buttons
// of the last press but no modifiers.
void dragTo(QWidget* widget, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
{
    // A move reports NoButton as its cause and the held buttons separately. sendEvent delivers it
    // before returning, so the document can be checked on the next line without waiting.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(widget, &move);
}

// Opens without the Text flag, so CR LF arrives as two bytes and can be compared exactly. A file
// that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Whether a field's text fits between its frame and Qt's inner margin of 2 pixels a side.
bool showsWhole(const QLineEdit* field)
{
    // The style is asked for the contents rectangle with an option filled by hand, as the field
    // would do when it paints itself. A field without a frame must pass a line width of 0, or the
    // room would come out too small.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field)
                                         : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins text = field->textMargins();
    // The 4 is the inner margin of both sides together. With contents 100 pixels wide and no text
    // margins, a text of 96 pixels still counts as whole and one of 97 does not.
    return field->fontMetrics().horizontalAdvance(field->text()) <= contents.width() - 4 - text.left() - text.right();
}

// The band-specs box's fields by the label beside them, the band number first.
std::vector<QLineEdit*> bandFields(BandSpecsDialog* box)
{
    std::vector<QLineEdit*> fields;
    // A label without a buddy, or with one that is no line edit, gives a null cast and is skipped,
    // as are hidden fields. The number field goes to the front wherever its label is found, while
    // the others keep the order of their labels, so callers can rely on index 0.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (auto* field = qobject_cast<QLineEdit*>(label->buddy()); field && field->isVisible())
            label->text().startsWith("band number") ? void(fields.insert(fields.begin(), field))
                                                    : fields.push_back(field);
    return fields;
}

// Types the inner edges of a two-band filter into the band-specs box and applies them.
void setTransition(Session& s, double high0, double low1)
{
    // The same button opens the box here and closes it at the end, so this helper needs the box
    // closed when it starts.
    s.click(CmdSpecs);
    BandSpecsDialog* box = s.window->bandDialog();
    QVERIFY(box);
    // The Apply button is found by its caption. If several buttons carried it, the last one found
    // would be used.
    QPushButton* apply = nullptr;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == "Apply") apply = b;
    QVERIFY(apply);
    // For each band the order is number, refresh, edge, Apply. The refresh follows the number so
    // that the fields belong to that band, and it comes before the edge is written so that it does
    // not put the old value back. The box counts bands from 1, the document's array from 0.
    box->setFieldText(BandField::Number, "1");
    s.window->dispatch(CmdRefreshBandDialog);
    // QString::number keeps six significant digits by default, enough for edges such as 0.2495. An
    // edge with more digits would reach the box rounded.
    box->setFieldText(BandField::High, QString::number(high0).toStdString());
    QTest::mouseClick(apply, Qt::LeftButton);
    box->setFieldText(BandField::Number, "2");
    s.window->dispatch(CmdRefreshBandDialog);
    box->setFieldText(BandField::Low, QString::number(low1).toStdString());
    QTest::mouseClick(apply, Qt::LeftButton);
    s.click(CmdSpecs);
    QVERIFY(!s.window->bandDialog());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Shared rows, one per program. The suffix keeps Qt Test from running this slot as a test, and
    // other data slots call it because data is found by name only. Tests fetch just the columns
    // they use, so a new column here does not disturb them.
    void bothPrograms_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("caption");
        // clang-format off
        QTest::newRow("Tapsmith") << Program::Tapsmith << "21" << "Tapsmith - (untitled)";
        QTest::newRow("Polesmith") << Program::Polesmith << "4" << "Polesmith - (untitled)";
        // clang-format on
    }

    void startUpShowsTheEstimateTheCaptionAndTheCheckMarks_data() { bothPrograms_data(); }
    // Pins down the state before any input: the size is already estimated, yet no design exists
    // and the results count as stale. The other tests build on these defaults, such as
    // auto-estimate on and auto-compute off.
    void startUpShowsTheEstimateTheCaptionAndTheCheckMarks()
    {
        QFETCH(Program, program);
        QFETCH(QString, size);
        QFETCH(QString, caption);
        Session s(program);
        QCOMPARE(s.sizeBox()->text(), size);
        // The mask removes the vertical alignment bits, so a field that is also centred vertically
        // still passes.
        QVERIFY((s.sizeBox()->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight);
        QCOMPARE(s.window->windowTitle(), caption);
        QVERIFY(!s.window->coefficientWindow()->isVisible());
        QVERIFY(s.doc().resultsStale);
        QVERIFY(!s.doc().designValid);
        QVERIFY(s.window->menuAction(CmdLowPass)->isChecked());
        QVERIFY(!s.window->menuAction(CmdHighPass)->isChecked());
        QVERIFY(s.window->menuAction(CmdPrecisionIeee64)->isChecked());
        QVERIFY(s.window->menuAction(CmdAutoEstimate)->isChecked());
        QVERIFY(!s.window->menuAction(CmdAutoCompute)->isChecked());
        // The programs use different ids for the phase item. CmdNgrid is a check item in Polesmith
        // but a plain one in Tapsmith, where CmdShowPhase is the toggle instead. A null
        // menuAction() means the program has no such item.
        if (program == Program::Polesmith) {
            QVERIFY(s.window->menuAction(CmdNgrid)->isChecked());  // Show phase, on at start
            QVERIFY(s.window->menuAction(CmdElliptic)->isChecked());
            QVERIFY(!s.window->menuAction(CmdShowPhase));
        } else {
            QVERIFY(!s.window->menuAction(CmdShowPhase)->isChecked());
            QVERIFY(!s.window->menuAction(CmdNgrid)->isCheckable());
            QVERIFY(!s.window->menuAction(CmdElliptic));
        }
        // The buttons sit in one row from left to right, the size box between the size
        // button and UNIFORM, none overlapping.
        const int uniform = s.doc().traits().uniformCommand;
        // Carries the right edge of the control checked last, so the order of the ids in the list
        // is the order expected on screen. A control moved within the row must move in this list
        // as well.
        int right = 0;
        for (int id :
             {int(CmdCompute), int(CmdEstimate), int(CmdSizeBoxNotify), uniform, int(CmdSpecs), int(CmdCoeffs)}) {
            const QRect g = s.window->childControl(id)->geometry();
            QVERIFY2(g.left() >= right, qPrintable(QString("control %1 overlaps its left neighbour").arg(id)));
            right = g.right();
        }
        QCOMPARE(s.button(CmdEstimate)->text(), program == Program::Tapsmith ? "NCOEFF" : "ORDER");
    }

    // Nothing the window shows is cut or covered, at the size it opens with (on a screen
    // large enough for it) and at its smallest size, 640 by 480, whatever it shows.
    void nothingIsCutOrCovered_data() { layout_checks::addLayoutRows(); }
    // Each row names a program, a state to drive the window into, and which of the two window
    // sizes to use. The window is sized before it is driven, so whatever the state puts on screen
    // is laid out at that size.
    void nothingIsCutOrCovered()
    {
        QFETCH(Program, program);
        QFETCH(QString, state);
        QFETCH(bool, smallest);
        Session s(program);
        QCOMPARE(s.window->minimumSize(), QSize(640, 480));
        // The large size is given in character cells, 150 wide and 44 high, so it follows the font
        // of the machine the test runs on. The smallest size is in fixed pixels.
        const CharMetrics& m = s.doc().view.metrics;
        s.window->resize(smallest ? QSize(640, 480) : QSize(150 * m.width, 44 * m.height));
        // A resize may take effect only after events have been handled, so the size is polled
        // until it arrives.
        QTRY_COMPARE(s.window->size(), smallest ? QSize(640, 480) : QSize(150 * m.width, 44 * m.height));
        ModalScript script;
        // driveTo calls this once for each dialog it is about to open. The step is queued and runs
        // later, when the dialog is up, so fill is captured by value: a reference to the parameter
        // would be dangling by then.
        layout_checks::driveTo(*s.window, state, [&](std::function<void(QWidget*)> fill) {
            script.then([fill](QWidget* w) {
                fill(w);
                // Calling accept by name works on a plain QWidget pointer, so the script needs no
                // knowledge of the dialog's class.
                QMetaObject::invokeMethod(w, "accept");
            });
        });
        // Checked before the layout, so a message box nobody asked for is reported with its text
        // and not as a puzzling layout problem.
        QVERIFY2(script.unexpected == 0, qPrintable(script.texts().join('\n')));
        QVERIFY(state == "start" || s.doc().designValid);
        const QStringList problems = layout_checks::cutOrCovered(*s.window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void computeButtonDesignsAndHandsTheListingToTheCoefficientWindow_data() { bothPrograms_data(); }
    // One click must leave the document, the plot data and the coefficient window in step. A fresh
    // listing counts as unsaved at once, which is what later makes exit and New ask about saving.
    void computeButtonDesignsAndHandsTheListingToTheCoefficientWindow()
    {
        QFETCH(Program, program);
        Session s(program);
        s.click(CmdCompute);
        QVERIFY(s.doc().designValid);
        QVERIFY(!s.doc().resultsStale);
        QVERIFY(s.doc().listingDirty);
        QVERIFY(s.doc().responsePoints > 0);
        QVERIFY(!s.doc().plotTitle.empty());
        QVERIFY(!s.doc().listingBuffer.empty());
        QCOMPARE(s.window->coefficientWindow()->text(), s.doc().listingBuffer);
        // A design does not show the hidden coefficient window by itself.
        QVERIFY(!s.window->coefficientWindow()->isVisible());
    }

    // The typed digit lands behind the estimate, so 21 becomes 213. An edit drops the design as
    // well as marking it stale.
    void typingIntoTheSizeBoxTurnsTheResultsStale()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        QVERIFY(!s.doc().resultsStale);
        QTest::keyClicks(s.sizeBox(), "3");
        QVERIFY(s.doc().resultsStale);
        QVERIFY(!s.doc().designValid);
        QCOMPARE(s.sizeBox()->text(), "213");
    }

    // Taking the focus by a click is enough to turn the results stale, without a key pressed. The
    // focus that returns when the window is activated again is treated differently, as a later
    // test with a message box shows.
    void clickingIntoTheSizeBoxAloneTurnsTheResultsStale()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        QVERIFY(!s.doc().resultsStale);
        QTest::mouseClick(s.sizeBox(), Qt::LeftButton);
        QVERIFY(s.sizeBox()->hasFocus());
        QVERIFY(s.doc().resultsStale);
    }

    // The size box must report a write even when the text stays the same. A comparison of old and
    // new text would miss it and leave the results marked current after an estimate.
    void theEstimateWritingTheSameSizeStillCountsAsAChange()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        // Puts the focus on the plot first, so that the staleness found after the click on the
        // estimate button cannot come from a focus already sitting in the size box. The check
        // below shows that this move of the focus itself changes nothing.
        s.client()->setFocus();
        QVERIFY(!s.doc().resultsStale);
        s.click(CmdEstimate);  // writes 21 again
        QCOMPARE(s.sizeBox()->text(), "21");
        QVERIFY(s.doc().resultsStale);
    }

    // The plot must take Return itself. The design is checked as invalid just before the key, so
    // it can only come from that key and not from the click.
    void enterOnThePlotComputes()
    {
        Session s(Program::Tapsmith);
        // A press on the plot's margin starts no drag but takes the focus.
        QTest::mouseClick(s.client(), Qt::LeftButton, {}, QPoint(2, s.client()->height() - 2));
        QVERIFY(s.client()->hasFocus());
        QVERIFY(!s.doc().designValid);
        QTest::keyClick(s.client(), Qt::Key_Return);
        QVERIFY(s.doc().designValid);
        QVERIFY(!s.doc().resultsStale);
    }

    void enterAfterTypingASizeDesignsThatSize()
    {
        Session s(Program::Tapsmith);
        s.sizeBox()->setFocus();
        // Selecting everything makes the digits replace the estimate; typed at the end they would
        // make 2127. Key_Enter is the key on the number pad, while the plot test presses
        // Key_Return, so both keys are covered.
        s.sizeBox()->selectAll();
        QTest::keyClicks(s.sizeBox(), "27");
        QTest::keyClick(s.sizeBox(), Qt::Key_Enter);
        QVERIFY(s.doc().designValid);
        QCOMPARE(s.doc().requestedSize, 27);
        QVERIFY(s.listingShown().contains("27 coefficients: "));
    }

    // The question opens while the size box has the focus and so takes the focus away and gives it
    // back. If that return counted as an edit, each long design started from the box would be
    // stale the moment it was finished.
    void aQuestionWhileTheSizeBoxHasTheFocusLeavesTheNewDesignCurrent()
    {
        Session s(Program::Tapsmith);
        setTransition(s, 0.249, 0.251);  // asks for about 530 coefficients
        s.sizeBox()->setFocus();
        s.sizeBox()->selectAll();
        QTest::keyClicks(s.sizeBox(), "501");
        ModalScript script;
        // Answers are queued before the key is sent, because the message box opens inside that
        // call and blocks it until it is answered. The same order holds wherever a script is used
        // here.
        script.press(QMessageBox::Ok);
        QTest::keyClick(s.sizeBox(), Qt::Key_Return);
        QCOMPARE(script.texts(), QStringList{"Are you sure?\n  501 coefficients may take awhile!"});
        QVERIFY(s.doc().designValid);
        // The focus coming back to the size box when the window is activated again after
        // the question is no edit of it.
        s.window->activateWindow();
        // Activation reaches the window through events, so the focus is polled before the results
        // are checked. Checking at once could pass before the focus had come back.
        QTRY_VERIFY(s.sizeBox()->hasFocus());
        QVERIFY(!s.doc().resultsStale);
    }

    // A box shown while the program is busy (a search of Fit asking or telling something)
    // shows the arrow, so that the user can point at its buttons; the wait cursor comes back
    // after it.
    void aMessageBoxWhileBusyShowsTheArrow()
    {
        Session s(Program::Tapsmith);
        Platform& platform = *s.window;
        platform.setBusyCursor(true);
        Qt::CursorShape inTheBox = Qt::BlankCursor;
        ModalScript script;
        script.then([&](QWidget* w) {
            if (QApplication::overrideCursor()) inTheBox = QApplication::overrideCursor()->shape();
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
        });
        platform.messageBox(MessageOwner::MainWindow, "NOTE text", "NOTE", MessageIcon::Exclamation,
                            MessageButtons::Ok);
        QCOMPARE(inTheBox, Qt::ArrowCursor);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        platform.setBusyCursor(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    void aSizeTheDesignRefusesShowsItsErrorBoxOwnedByNoWindow()
    {
        Session s(Program::Tapsmith);
        // Two is one below the smallest size the design accepts. Unlike the band-specs errors,
        // this box has no owner window, and the test holds it to that.
        s.sizeBox()->setText("2");
        ModalScript script;
        script.press(QMessageBox::Ok);
        s.click(CmdCompute);
        QCOMPARE(script.boxes.size(), size_t(1));
        QCOMPARE(script.boxes[0].text, "At least 3 coefficients are required");
        QCOMPARE(script.boxes[0].caption, "ERROR");
        QCOMPARE(script.boxes[0].icon, QMessageBox::Warning);
        QVERIFY(script.boxes[0].owner == nullptr);
        QVERIFY(!s.doc().designValid);
    }

    // A size beyond 32 bits is beyond the limit: it is not read as the largest 32-bit
    // number (odd, so that a band class would ask for an even order instead).
    void aSizeBeyond32BitsGetsTheLimitMessage_data()
    {
        // The values sit around 2^32 = 4294967296. Cut to 32 bits, 4294967300 would become 4, a
        // usable size, 4294967296 would become 0 and 4294967297 would become 1. Nineteen nines
        // exceed even a signed 64-bit number.
        QTest::addColumn<Program>("program");
        QTest::addColumn<int>("filterClass");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString order = "Order no higher than 24 allowed in v1.5";
        const QString ncoeff = "No more than 8190 coefficients allowed in v2.5";
        QTest::newRow("band stop 4294967300") << Program::Polesmith << int(CmdBandStop) << "4294967300" << order;
        QTest::newRow("band pass 4294967296") << Program::Polesmith << int(CmdBandPass) << "4294967296" << order;
        QTest::newRow("band stop 19 nines") << Program::Polesmith << int(CmdBandStop) << "9999999999999999999" << order;
        // This is the largest unsigned 32-bit value, so it is read exactly and its odd parity is
        // reported ahead of the limit. The nineteen nines above are odd too but do not fit, and
        // they get the limit message.
        QTest::newRow("band stop 4294967295 is odd") << Program::Polesmith << int(CmdBandStop) << "4294967295"
                                                     << "Use an even order for this filter\n";
        QTest::newRow("low pass 4294967297") << Program::Polesmith << int(CmdLowPass) << "4294967297" << order;
        QTest::newRow("Tapsmith high pass 4294967300")
            << Program::Tapsmith << int(CmdHighPass) << "4294967300" << ncoeff;
        QTest::newRow("Tapsmith band stop 4294967296")
            << Program::Tapsmith << int(CmdBandStop) << "4294967296" << ncoeff;
    }
    void aSizeBeyond32BitsGetsTheLimitMessage()
    {
        QFETCH(Program, program);
        QFETCH(int, filterClass);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Session s(program);
        // The filter class is chosen before the size is typed, because auto-estimate is on at
        // start and a menu choice can write a new size into the box.
        s.trigger(filterClass);
        s.sizeBox()->setFocus();
        s.sizeBox()->selectAll();
        QTest::keyClicks(s.sizeBox(), typed);
        ModalScript script;
        script.press(QMessageBox::Ok);
        s.click(CmdCompute);
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(script.unexpected, 0);
        QVERIFY(!s.doc().designValid);
    }

    // Every value the band-specs box shows stands whole in its field, read from its start:
    // the sign of a stopband level, and band edges in Hz up to a 1 GHz sampling rate.
    void theBandFieldsShowTheirValuesWhole_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<double>("rate");  // 0: normalized frequency
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("stopband level") << Program::Tapsmith << 0.0 << "2" << QStringList{"-26.0206", "0.275", "0.5"};
        QTest::newRow("10 kHz") << Program::Tapsmith << 10000.0 << "1" << QStringList{"0.42378598", "0", "2250"};
        QTest::newRow("1 GHz") << Program::Tapsmith << 1e9 << "2" << QStringList{"-26.0206", "2.75e+008", "5e+008"};
        QTest::newRow("Polesmith 1 GHz") << Program::Polesmith << 1e9 << "2"
                                         << QStringList{"-26.0206", "2.75e+008", "5e+008"};
    }
    void theBandFieldsShowTheirValuesWhole()
    {
        QFETCH(Program, program);
        QFETCH(double, rate);
        QFETCH(QString, band);
        QFETCH(QStringList, shown);
        Session s(program);
        if (rate > 0) {
            ModalScript script;
            script.then([rate](QWidget* w) {
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                    if (b->text() == "&Hz") b->click();
                w->findChild<QLineEdit*>()->setText(QString::number(rate, 'f', 0));
                QMetaObject::invokeMethod(w, "accept");
            });
            s.trigger(CmdXScale);
            QCOMPARE(script.unexpected, 0);
            QCOMPARE(s.doc().spec.samplingRate, rate);
        }
        s.click(CmdSpecs);
        const std::vector<QLineEdit*> fields = bandFields(s.window->bandDialog());
        QCOMPARE(fields.size(), size_t(4));
        QTest::keyClicks(fields[0], band);
        QStringList texts;
        for (size_t i = 1; i < fields.size(); ++i) {
            texts << fields[i]->text();
            QVERIFY2(showsWhole(fields[i]), qPrintable(fields[i]->text() + " does not fit its field"));
            QCOMPARE(fields[i]->cursorPosition(), 0);
        }
        QCOMPARE(texts, shown);
    }

    // The size box and the band-specs fields take the 19 characters that are read of them.
    void theSizeBoxAndTheBandFieldsTakeWhatIsRead()
    {
        Session s(Program::Tapsmith);
        s.sizeBox()->setFocus();
        s.sizeBox()->selectAll();
        // Types 25 digits so that the box has to cut them off itself. Keys go through the field's
        // length limit as a user's input does.
        QTest::keyClicks(s.sizeBox(), QString(25, u'1'));
        QCOMPARE(s.sizeBox()->text(), QString(19, u'1'));
        s.click(CmdSpecs);
        for (QLineEdit* field : bandFields(s.window->bandDialog())) {
            // The number field comes first and may change the others while it is typed into, so
            // each field is emptied by selecting its text just before its own turn.
            field->selectAll();
            QTest::keyClicks(field, QString(25, u'2'));
            QCOMPARE(field->text(), QString(19, u'2'));
        }
    }

    void draggingABandEdgeMovesItAndTurnsTheResultsStale()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        // A copy, because the document's rectangle moves with the drag and the checks below need
        // the place where it started.
        const PixelRect r = s.doc().spec.bands[0].screenRect;
        const double before = s.doc().spec.bands[0].highEdge;
        // Half way down the band's right side, away from its top and bottom, so that the press
        // takes hold of the edge and not of the level.
        const QPoint grab(r.right, (r.top + r.bottom) / 2);
        QTest::mousePress(s.client(), Qt::LeftButton, {}, grab);
        QVERIFY(s.doc().resultsStale);
        QVERIFY(s.client()->hasFocus());
        // The move comes in two steps to pass through the handler more than once. The edge must
        // end 30 pixels from its start, not 45, so each step has to count from the grab point or
        // from the last position.
        QTest::mouseMove(s.client(), grab + QPoint(15, 0));
        QTest::mouseMove(s.client(), grab + QPoint(30, 0));
        QTest::mouseRelease(s.client(), Qt::LeftButton, {}, grab + QPoint(30, 0));
        QVERIFY(s.doc().spec.bands[0].highEdge > before + 0.01);
        QCOMPARE(int(s.doc().spec.bands[0].screenRect.right), r.right + 30);
        QVERIFY(!s.doc().drag.dragActive);
        QVERIFY(s.doc().resultsStale);                                          // auto-compute is off
        QCOMPARE(s.sizeBox()->text(), QString::number(s.doc().requestedSize));  // estimated at each step
    }

    // The left edge of the stopband moves 40 pixels to the right, which widens the transition, so
    // the new listing has to differ from the first. During the drag the results stay stale; the
    // single design comes at the release.
    void aDragWithAutoComputeDesignsAtTheRelease()
    {
        Session s(Program::Tapsmith);
        s.trigger(CmdAutoCompute);  // designs at once
        QVERIFY(s.window->menuAction(CmdAutoCompute)->isChecked());
        QVERIFY(s.doc().designValid);
        const std::string first = s.doc().listingBuffer;
        const PixelRect r = s.doc().spec.bands[1].screenRect;
        const QPoint grab(r.left, (r.top + r.bottom) / 2);
        QTest::mousePress(s.client(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(s.client(), grab + QPoint(40, 0));
        QVERIFY(s.doc().resultsStale);
        QTest::mouseRelease(s.client(), Qt::LeftButton, {}, grab + QPoint(40, 0));
        QVERIFY(!s.doc().resultsStale);
        QVERIFY(s.doc().designValid);
        QVERIFY(s.doc().listingBuffer != first);
        QCOMPARE(s.window->coefficientWindow()->text(), s.doc().listingBuffer);
    }

    void liveDesignDesignsWhileDraggingAndListsAtTheRelease_data() { bothPrograms_data(); }
    // With live design on, the response follows each move, but the listing and the unsaved mark
    // wait for the release. The test separates the two by checking the same fields before and
    // after the button goes up.
    void liveDesignDesignsWhileDraggingAndListsAtTheRelease()
    {
        QFETCH(Program, program);
        Session s(program);
        // In Preferences after the Output format item and a separator, off at start.
        QAction* live = s.window->menuAction(CmdLiveDesign);
        QVERIFY(live);
        QCOMPARE(live->text(), QString("&Live design"));
        QVERIFY(live->isCheckable());
        QVERIFY(!live->isChecked());
        // The item's parent is the menu that holds it, so its list of actions gives the order on
        // screen. The check that the index is at least 2 guards the two look-ups before it.
        const QList<QAction*> items = qobject_cast<QWidget*>(live->parent())->actions();
        const qsizetype at = items.indexOf(live);
        QVERIFY(at >= 2);
        QVERIFY(items[at - 1]->isSeparator());
        QCOMPARE(items[at - 2], s.window->menuAction(CmdOutputFormat));

        // A clock that stands still makes each pass appear to take no time, so the outcome does
        // not depend on the speed of the machine.
        s.window->cycle().setPassClock([] { return std::chrono::nanoseconds{}; });  // every pass in time
        s.trigger(CmdLiveDesign);                                                   // designs at once
        QVERIFY(live->isChecked());
        QVERIFY(!s.doc().resultsStale);
        const std::string first = s.doc().listingBuffer;
        // Cleared by hand after the design that the menu item started. From here on the flag tells
        // whether the drag or the release set it.
        s.doc().listingDirty = false;
        const PixelRect r = s.doc().spec.bands[1].screenRect;
        const QPoint grab(r.left, (r.top + r.bottom) / 2);
        QTest::mousePress(s.client(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(s.client(), grab + QPoint(40, 0));
        QVERIFY(!s.doc().resultsStale);  // designed, drawn current
        QVERIFY(s.doc().designValid);
        QCOMPARE(s.doc().listingBuffer, first);  // no listing yet
        QVERIFY(!s.doc().listingDirty);
        QTest::mouseRelease(s.client(), Qt::LeftButton, {}, grab + QPoint(40, 0));
        QVERIFY(s.doc().listingBuffer != first);
        QCOMPARE(s.window->coefficientWindow()->text(), s.doc().listingBuffer);
        QVERIFY(s.doc().listingDirty);

        s.trigger(CmdLiveDesign);
        QVERIFY(!live->isChecked());
        QVERIFY(!s.doc().liveDesign);
    }

    // Both edges of the transition must shift together, so the gap in pixels stays the same while
    // the first band's edge follows the mouse by the full 50 pixels.
    void shiftDragsTheNeighbouringEdgeAlong()
    {
        Session s(Program::Tapsmith);
        const PixelRect r = s.doc().spec.bands[0].screenRect;
        const int gap = s.doc().spec.bands[1].screenRect.left - r.right;
        const QPoint grab(r.right, (r.top + r.bottom) / 2);
        QTest::mousePress(s.client(), Qt::LeftButton, Qt::ShiftModifier, grab);
        dragTo(s.client(), grab + QPoint(50, 0), Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseRelease(s.client(), Qt::LeftButton, Qt::ShiftModifier, grab + QPoint(50, 0));
        QCOMPARE(s.doc().spec.bands[1].screenRect.left - s.doc().spec.bands[0].screenRect.right, gap);
        QCOMPARE(int(s.doc().spec.bands[0].screenRect.right), r.right + 50);
    }

    void theRightButtonAndCtrlWithTheLeftMoveAStopbandTop_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
        QTest::newRow("ctrl+left") << int(Qt::LeftButton) << int(Qt::ControlModifier);
    }
    void theRightButtonAndCtrlWithTheLeftMoveAStopbandTop()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        Session s(Program::Tapsmith);
        // A reference, so the deviation read after the drag is the new one, while before holds a
        // copy of the old value.
        const BandSpec& stop = s.doc().spec.bands[1];
        const double before = stop.deviation;
        // The middle of the top side, far from the left and right edges, so the drag can only take
        // hold of the level.
        const QPoint grab((stop.screenRect.left + stop.screenRect.right) / 2, stop.screenRect.top);
        const auto b = Qt::MouseButton(button);
        const auto m = Qt::KeyboardModifiers(modifiers);
        QTest::mousePress(s.client(), b, m, grab);
        QTest::mouseMove(s.client(), grab + QPoint(0, 40));
        QTest::mouseRelease(s.client(), b, m, grab + QPoint(0, 40));
        // Pixels count downwards, so a move of +40 lowers the stopband top. The test asks for a
        // drop of more than 1 instead of an exact value, which would depend on the height of the
        // plot.
        QVERIFY2(stop.deviation < before - 1.0, qPrintable(QString("deviation %1").arg(stop.deviation)));
        QCOMPARE(s.doc().spec.bands[0].highEdge, 0.225);  // the frequencies stay
    }

    // A press and release on the edge without a move must end the drag completely. If any of it
    // were left over, the later move with no button held would pull the edge along.
    void movesWithoutAButtonHeldDoNothing()
    {
        Session s(Program::Tapsmith);
        const PixelRect r = s.doc().spec.bands[0].screenRect;
        const QPoint grab(r.right, (r.top + r.bottom) / 2);
        QTest::mousePress(s.client(), Qt::LeftButton, {}, grab);
        QTest::mouseRelease(s.client(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(s.client(), grab + QPoint(30, 0));
        QCOMPARE(s.doc().spec.bands[0].screenRect.right, r.right);
    }

    void resizingLaysThePlotOutAgain()
    {
        Session s(Program::Tapsmith);
        const int before = s.doc().spec.bands[1].screenRect.right;
        s.window->resize(s.window->width() - 100, s.window->height() - 50);
        // The layout follows the resize through events, so the right edge is polled. Once it has
        // settled, the rest of the layout is expected to be in place and is compared directly. The
        // last band reaches the right side of the plot, so its rectangle must have followed.
        QTRY_COMPARE(int(s.doc().view.plotRect.right), s.client()->width() - s.doc().view.marginRight);
        QCOMPARE(int(s.doc().view.plotRect.bottom), s.client()->height() - s.doc().view.marginBottom);
        QCOMPARE(int(s.doc().spec.bands[1].screenRect.right), int(s.doc().view.plotRect.right));
        QVERIFY(s.doc().spec.bands[1].screenRect.right < before);
    }

    // Covers the three ways out in turn: cancel at the first question, cancel at the save prompt,
    // and leave without saving. Each block has its own script, which ends with the block, so
    // answers and recorded boxes do not mix.
    void exitAsksFirstThenOffersToSave()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        // The save prompt appears only for an unsaved listing, so this precondition is what makes
        // the second question come up below.
        QVERIFY(s.doc().listingDirty);
        {
            ModalScript script;
            script.press(QMessageBox::Cancel);
            s.trigger(CmdFileExit);
            QVERIFY(s.window->isVisible());
            QCOMPARE(script.texts(), QStringList{"Are you sure you want to exit?"});
            // No caption: a blank, which Qt does not replace by the program's name.
            QCOMPARE(script.boxes[0].caption, " ");
            QCOMPARE(script.boxes[0].icon, QMessageBox::Question);
            QCOMPARE(script.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
            QCOMPARE(script.boxes[0].owner, s.window.get());
        }
        {
            ModalScript script;
            script.press(QMessageBox::Ok).press(QMessageBox::Cancel);
            // close() returns false when the window refuses, here because the second question was
            // cancelled. Agreeing to the first question alone must not end the program.
            QVERIFY(!s.window->close());
            QVERIFY(s.window->isVisible());
            QCOMPARE(script.texts(),
                     (QStringList{"Are you sure you want to exit?", "Save current changes in (untitled)?"}));
            QCOMPARE(script.boxes[1].caption, "Tapsmith");
            QCOMPARE(script.boxes[1].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(script.boxes[1].icon, QMessageBox::Question);
        }
        {
            ModalScript script;
            script.press(QMessageBox::Ok).press(QMessageBox::No);
            QVERIFY(s.window->close());
            QVERIFY(!s.window->isVisible());
            QCOMPARE(script.unexpected, 0);
        }
    }

    // No design was made, so there is nothing unsaved and the second question must stay away. It
    // would count as unexpected here.
    void exitWithoutChangesAsksOnlyWhetherYouAreSure()
    {
        Session s(Program::Polesmith);
        ModalScript script;
        script.press(QMessageBox::Ok);
        QVERIFY(s.window->close());
        QCOMPARE(script.texts(), QStringList{"Are you sure you want to exit?"});
        QCOMPARE(script.unexpected, 0);
    }

    void yesAtTheSavePromptSavesBeforeTheProgramEnds()
    {
        QTemporaryDir dir;
        Session s(Program::Polesmith);
        s.click(CmdCompute);
        const QString path = dir.filePath("iir.txt");
        ModalScript script;
        // The answers stand in the order in which the dialogs open: the exit question, the save
        // prompt, then the file dialog, which comes up because the document has no name yet. The
        // session still owns the closed window, so its document can be read afterwards.
        script.press(QMessageBox::Ok).press(QMessageBox::Yes).chooseFile(path);
        QVERIFY(s.window->close());
        QCOMPARE(script.unexpected, 0);
        QCOMPARE(fileBytes(path), QByteArray::fromStdString(s.doc().listingBuffer));
    }

    void saveAsWritesTheListingWithCrLfByteForByte_data() { bothPrograms_data(); }
    void saveAsWritesTheListingWithCrLfByteForByte()
    {
        QFETCH(Program, program);
        QTemporaryDir dir;
        Session s(program);
        s.click(CmdCompute);
        const QByteArray listing = QByteArray::fromStdString(s.doc().listingBuffer);
        // Makes sure the listing holds CR LF at all, so that the comparison of bytes further down
        // really tests the line ends.
        QVERIFY(listing.contains("\r\n"));
        // A name without an extension gets .txt.
        ModalScript script;
        script.chooseFile(dir.filePath("design"));
        s.trigger(CmdFileSaveAs);
        QCOMPARE(script.unexpected, 0);
        // Exactly one dialog: a new name must bring up no question about replacing a file.
        QCOMPARE(script.modalTypes, QStringList{"QFileDialog"});
        const QString path = dir.filePath("design.txt");
        QCOMPARE(fileBytes(path), listing);
        QVERIFY(!s.doc().listingDirty);
        QCOMPARE(QString::fromStdString(s.doc().fileTitle), "design.txt");
        // Both sides are resolved to the canonical path, since a temporary directory can be
        // reached through a symbolic link and then has two spellings. That function returns an
        // empty string for a missing file, but the file's contents have been compared above.
        QCOMPARE(QFileInfo(QString::fromStdString(s.doc().filePath)).canonicalFilePath(),
                 QFileInfo(path).canonicalFilePath());
        QCOMPARE(s.window->windowTitle(), QString(s.doc().traits().name) + " - design.txt");
        QCOMPARE(s.window->coefficientWindow()->windowTitle(), "design.txt");
    }

    // The first save gives the document a name, so the second goes straight to the file. What is
    // written is the text in the editor, not the listing buffer, and the Return typed by the user
    // is stored as CR LF like the other line ends.
    void saveWritesTheTextAsTheUserEditedIt()
    {
        QTemporaryDir dir;
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        ModalScript script;
        script.chooseFile(dir.filePath("edited.txt"));
        s.trigger(CmdFileSave);  // untitled: asks for a name
        QVERIFY(!s.doc().listingDirty);

        LimitedTextEdit* editor = s.window->coefficientWindow()->editor();
        s.click(CmdCoeffs);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, "// checked");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "end");
        QVERIFY(s.doc().listingDirty);
        s.trigger(CmdFileSave);  // titled now: no dialog
        QCOMPARE(script.unexpected, 0);
        QVERIFY(!s.doc().listingDirty);
        QCOMPARE(fileBytes(dir.filePath("edited.txt")),
                 QByteArray::fromStdString(s.doc().listingBuffer) + "// checked\r\nend");
    }

    void saveAsAsksBeforeReplacingAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.txt");
        {
            // The inner block closes the file before the dialog sees it, which also writes out the
            // buffered text.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("older listing");
        }
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        ModalScript script;
        // No keeps the file and the dialog open; the dialog is then cancelled.
        script.chooseFile(path).press(QMessageBox::No).reject();
        s.trigger(CmdFileSaveAs);
        // The file dialog is recorded twice because it becomes the active dialog again once the
        // question is answered with No. The old bytes, the unsaved mark and the empty path show
        // that nothing was taken over from the refused name.
        QCOMPARE(script.modalTypes, (QStringList{"QFileDialog", "QMessageBox", "QFileDialog"}));
        QVERIFY(script.boxes[0].text.contains("already exists"));
        QCOMPARE(fileBytes(path), QByteArray("older listing"));
        QVERIFY(s.doc().listingDirty);
        QVERIFY(s.doc().filePath.empty());

        // After Yes the file dialog may show as active once more while it closes.
        script.chooseFile(path).press(QMessageBox::Yes).then([](QWidget*) {});
        s.trigger(CmdFileSaveAs);
        QCOMPARE(script.unexpected, 0);
        QCOMPARE(fileBytes(path), QByteArray::fromStdString(s.doc().listingBuffer));
        QVERIFY(!s.doc().listingDirty);
    }

    // Each filter shows its pattern once, and the text filter lists .txt files in either case.
    void theSaveDialogNamesEachFilterOnce()
    {
        QTemporaryDir dir;
        for (const char* name : {"lower.txt", "UPPER.TXT", "values.asc"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        // Set directly, with no save, so that the dialog opens in the temporary directory among
        // the three files made above. The named file itself does not exist.
        s.doc().filePath = dir.filePath("design.txt").toStdString();
        QStringList filters, shown, listed;
        ModalScript script;
        // Capturing by reference works here because the step runs inside the trigger call below,
        // while these locals are still alive.
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) return;
            filters = dialog->nameFilters();
            // fileTypeCombo and listView are the object names inside Qt's own widget dialog. A
            // native dialog has no such children; the lists would then stay empty and the
            // comparisons below would fail.
            if (auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo"))
                for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            if (auto* view = dialog->findChild<QAbstractItemView*>("listView")) {
                // The file model reads the directory in the background, so the rows may arrive
                // after the dialog has opened. Two are expected, because the text filter hides
                // values.asc.
                QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 2);
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
            }
            dialog->reject();
        });
        s.trigger(CmdFileSaveAs);
        const QStringList expected{"Text Files (*.TXT)", "ASCII Files (*.ASC)", "All Files (*.*)"};
        QCOMPARE(filters, expected);
        QCOMPARE(shown, expected);
        // The order in the view is not part of the check. This sort is case-sensitive, so the
        // upper-case name comes first.
        listed.sort();
        QCOMPARE(listed, (QStringList{"UPPER.TXT", "lower.txt"}));
    }

    void cancellingTheSaveDialogLeavesTheDocumentUntitledAndChanged()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        ModalScript script;
        script.reject();
        s.trigger(CmdFileSave);
        QVERIFY(s.doc().listingDirty);
        QVERIFY(s.doc().filePath.empty());
        QCOMPARE(s.window->windowTitle(), "Tapsmith - (untitled)");
    }

    // New clears the listing and its unsaved mark but leaves the design and its plot alone, so the
    // user can go on from the same specification.
    void newEmptiesTheCoefficientWindowAfterThePrompt()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        ModalScript script;
        script.press(QMessageBox::No);
        s.trigger(CmdFileNew);
        QCOMPARE(script.texts(), QStringList{"Save current changes in (untitled)?"});
        QCOMPARE(s.window->coefficientWindow()->text(), "");
        QVERIFY(!s.doc().listingDirty);
        QVERIFY(s.doc().designValid);  // the design stays
    }

    // Closing must hide the window and keep the object, since the document's listing, with any
    // hand edits, lives in its editor. Comparing the pointer and the text before and after shows
    // that no new window was made.
    void theCoefficientWindowHidesOnCloseAndCoeffsShowsItAgain()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        CoefficientWindow* coeffs = s.window->coefficientWindow();
        s.click(CmdCoeffs);
        QVERIFY(coeffs->isVisible());
        QCOMPARE(coeffs->windowTitle(), "(untitled)");
        QVERIFY(coeffs->isWindow());
        // A caption, a system menu and a close button, but no minimize or maximize button
        // (what the window manager makes of that is its own affair).
        const Qt::WindowFlags flags = coeffs->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(coeffs->parentWidget(), s.window.get());
        // 20 lines high; 40 average character widths wide at least, and wide enough that
        // the listing's header lines do not wrap in its fixed-pitch font.
        const CharMetrics& m = s.doc().view.metrics;
        QCOMPARE(coeffs->height(), 20 * m.height);
        QVERIFY(coeffs->width() >= 40 * m.width);
        QPlainTextEdit* edit = coeffs->editor();
        // The room for text is the viewport less the document margin on both sides. The longest
        // header line has to fit in that, not in the width of the window.
        const int room = edit->viewport()->width() - 2 * int(edit->document()->documentMargin());
        QVERIFY(edit->fontMetrics().horizontalAdvance("13 numerator, 13 denominator coefficients: ") <= room);
        const std::string text = coeffs->text();
        QCOMPARE(text, s.doc().listingBuffer);

        // A window that ignores its close event makes close() return false, even though it has
        // hidden itself.
        QVERIFY(!coeffs->close());  // refused: it only hides
        QVERIFY(!coeffs->isVisible());
        QCOMPARE(s.window->coefficientWindow(), coeffs);
        s.click(CmdCoeffs);
        QVERIFY(coeffs->isVisible());
        QCOMPARE(coeffs->text(), text);
        s.click(CmdCoeffs);
        QVERIFY(!coeffs->isVisible());
    }

    // Typed edits are work: the coefficient window's title marks them, and a design that
    // would replace them asks first, as New does (COMPUTE here; Auto-compute, a Live
    // release and Fit run the same pass or ask the same question).
    void aNewDesignAsksBeforeItReplacesHandEdits()
    {
        Session s(Program::Polesmith);
        s.click(CmdCompute);
        s.click(CmdCoeffs);
        CoefficientWindow* coeffs = s.window->coefficientWindow();
        QCOMPARE(coeffs->windowTitle(), "(untitled)");
        LimitedTextEdit* editor = coeffs->editor();
        editor->selectAll();
        QTest::keyClicks(editor, "scratch");
        QCOMPARE(coeffs->text(), "scratch");
        QCOMPARE(coeffs->windowTitle(), "(untitled)*");

        ModalScript script;
        script.press(QMessageBox::Cancel).press(QMessageBox::No).press(QMessageBox::Cancel);
        s.click(CmdCompute);  // Cancel: no design, the edits stay
        QCOMPARE(coeffs->text(), "scratch");
        QCOMPARE(coeffs->windowTitle(), "(untitled)*");
        s.click(CmdCompute);  // No: designed, the edits are replaced
        QCOMPARE(coeffs->text(), s.doc().listingBuffer);
        QCOMPARE(coeffs->windowTitle(), "(untitled)");
        QTest::keyClicks(editor, "x");
        s.trigger(CmdFitSize);  // Fit asks too; Cancel searches nothing
        QCOMPARE(script.texts(), QStringList(3, "Save current changes in (untitled)?"));
        QVERIFY(script.done());
        QCOMPARE(script.unexpected, 0);
        QVERIFY(coeffs->text() != s.doc().listingBuffer);
        QVERIFY(s.doc().listingEdited);
    }

    void aDesignTooLargeToShowGivesTheNoteAndSaveAppendsTheValues()
    {
        QTemporaryDir dir;
        Session s(Program::Tapsmith);
        // A transition band of 0.001 asks for about 1070 coefficients, more than the
        // coefficient window shows.
        setTransition(s, 0.2495, 0.2505);
        const int n = s.doc().requestedSize;
        // The exact estimate is left open. The bounds only make sure that the size is large enough
        // to raise the question and the note below.
        QVERIFY2(n > 1000 && n < 1200, qPrintable(QString::number(n)));
        QCOMPARE(s.sizeBox()->text(), QString::number(n));

        s.click(CmdCoeffs);
        ModalScript script;
        // One click raises both boxes in turn: the question before the design, owned by the main
        // window's command, and the note after it, which the coefficient window owns.
        script.press(QMessageBox::Ok).press(QMessageBox::Ok);
        s.click(CmdCompute);
        QCOMPARE(script.texts(), (QStringList{QString("Are you sure?\n  %1 coefficients may take awhile!").arg(n),
                                              "Too many coeffs to display here (use another editor to view them)"}));
        QVERIFY(s.doc().designValid);
        QVERIFY(s.doc().tooManyToShow);
        QCOMPARE(script.boxes[1].caption, "NOTE");
        QCOMPARE(script.boxes[1].icon, QMessageBox::Warning);
        QCOMPARE(script.boxes[1].owner, s.window->coefficientWindow());

        // Hidden and shown again, the window repeats the note.
        s.click(CmdCoeffs);
        // The same script goes on, so its record of boxes keeps growing: the question, the note,
        // and now the note once more make three.
        script.press(QMessageBox::Ok);
        s.click(CmdCoeffs);
        QCOMPARE(script.boxes.size(), size_t(3));

        // The window holds just the header, which stops at the opening brace of the array. The
        // saved file must begin with these same bytes and carry on with the values.
        const QByteArray header = QByteArray::fromStdString(s.window->coefficientWindow()->text());
        QVERIFY(header.endsWith("coeff_t coeff[ ] = {\r\n"));
        script.chooseFile(dir.filePath("long.txt"));
        s.trigger(CmdFileSaveAs);
        QCOMPARE(script.unexpected, 0);
        const QByteArray saved = fileBytes(dir.filePath("long.txt"));
        QVERIFY(saved.startsWith(header));
        // For n = 1070 that makes 1069 delimiters at line ends, which shows that each value was
        // written although none was on display.
        QCOMPARE(saved.count(",\r\n"), qsizetype(n - 1));  // a delimiter after every value but the last
        QVERIFY(saved.endsWith("};\r\n"));
    }

    void theEditControlRefusesTextBeyond32000Characters()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCoeffs);
        LimitedTextEdit* editor = s.window->coefficientWindow()->editor();
        // Two lines: 31987 characters and CR LF, then 1; with CR LF that is 31990.
        editor->setCrlfText(std::string(31987, 'x') + "\r\ny");
        QCOMPARE(editor->textLength(), 31990);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        ModalScript script;
        // Three refusals are expected: the eleventh character, the line break and the paste. Each
        // must leave the text as it was and not squeeze in a part of the input.
        script.press(QMessageBox::Ok).press(QMessageBox::Ok).press(QMessageBox::Ok);
        QTest::keyClicks(editor, "0123456789A");  // the eleventh does not fit
        QCOMPARE(editor->textLength(), 32000);
        QVERIFY(s.doc().listingDirty);
        QTest::keyClick(editor, Qt::Key_Return);  // a line break takes two
        QApplication::clipboard()->setText("zz");
        editor->paste();
        QCOMPARE(editor->textLength(), 32000);
        QCOMPARE(script.texts(), (QStringList{"Edit control out of space.", "Edit control out of space.",
                                              "Edit control out of space."}));
        QCOMPARE(script.boxes[0].caption, "Tapsmith");
        QCOMPARE(script.boxes[0].icon, QMessageBox::Critical);
        // Removing text makes room again.
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Two backspaces take off the 9 and the 8, which leaves 31998, so the two pasted letters
        // just fit and bring the length back to 32000.
        QTest::keyClick(editor, Qt::Key_Backspace);
        editor->paste();
        QCOMPARE(editor->textLength(), 32000);
        QVERIFY(editor->toPlainText().endsWith("y01234567zz"));
        QCOMPARE(script.unexpected, 0);
    }

    void aListingLongerThanTheWindowHoldsIsReportedAndKeptWhole()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCoeffs);
        ModalScript script;
        script.press(QMessageBox::Ok);
        // The text has 32003 characters with its line end, so the editor cannot take it all.
        // coefficientWindowText() must still return the whole of it, so that nothing is lost when
        // the listing is used elsewhere.
        const std::string longText = std::string(32001, 'v') + "\r\n";
        s.window->showListing(longText);
        QCOMPARE(script.texts(), QStringList{"Edit control out of space."});
        QCOMPARE(s.window->coefficientWindowText(), longText);
    }

    void theUsersManualOpensANewViewerEachTime_data() { bothPrograms_data(); }
    // The viewers are children of the main window, which is how they are counted here. Each call
    // makes a new one, and they are independent of each other.
    void theUsersManualOpensANewViewerEachTime()
    {
        QFETCH(Program, program);
        Session s(program);
        s.trigger(CmdUsersManual);
        s.trigger(CmdUsersManual);
        const QList<TextViewer*> viewers = s.window->findChildren<TextViewer*>();
        QCOMPARE(viewers.size(), qsizetype(2));
        QFile file(manualPath(program));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString manual = QString::fromUtf8(file.readAll());
        // Ensures that the mark is there. Without one indexOf returns -1, and left(-1) gives the
        // whole text, so the cut below would go untested.
        QVERIFY(manual.contains('\\'));
        const QString shown = manual.left(manual.indexOf('\\'));
        QVERIFY(shown.size() > 2000);
        for (TextViewer* viewer : viewers) {
            QVERIFY(viewer->isVisible());
            QCOMPARE(viewer->windowTitle(), "Users Manual");
            QCOMPARE(viewer->editor()->toPlainText(), shown);
            QVERIFY(viewer->editor()->textLength() <= LimitedTextEdit::TEXT_LIMIT);
        }
        QVERIFY(shown.startsWith(QString(s.doc().traits().name).toUpper()));
        // Closing a viewer destroys it; the other stays.
        QPointer<TextViewer> first = viewers[0];
        first->close();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(s.window->findChildren<TextViewer*>().size(), qsizetype(1));
    }

    // The manual is laid out in 80 columns: the viewer shows it in a fixed-pitch font, as
    // wide as its longest line, and wraps no line.
    void theManualKeepsItsColumns_data() { bothPrograms_data(); }
    void theManualKeepsItsColumns()
    {
        QFETCH(Program, program);
        Session s(program);
        s.trigger(CmdUsersManual);
        TextViewer* viewer = s.window->findChild<TextViewer*>();
        QVERIFY(viewer);
        QPlainTextEdit* edit = viewer->editor();
        const QFontMetrics metrics(edit->font());
        // Ten narrow letters as wide as ten broad ones prove that the font has a fixed pitch. It
        // also means that 80 times one letter gives the width of any line of 80 columns.
        QCOMPARE(metrics.horizontalAdvance("iiiiiiiiii"), metrics.horizontalAdvance("MMMMMMMMMM"));
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        const QStringList lines = edit->toPlainText().split('\n');
        for (const QString& line : lines) QVERIFY2(line.size() <= 80, qPrintable("longer than 80 columns: " + line));
        const int room = edit->viewport()->width() - 2 * int(edit->document()->documentMargin());
        QVERIFY2(metrics.horizontalAdvance(QString(80, u'M')) <= room,
                 qPrintable(QString("80 columns need %1 pixels, the viewer has %2")
                                .arg(metrics.horizontalAdvance(QString(80, u'M')))
                                .arg(room)));
    }

    // The end mark is optional: with none in the file the viewer shows all of it. The window is
    // built by hand because Session always uses the program's own manual, and the engine is
    // declared first so that it outlives the window.
    void aManualWithoutABackslashIsShownWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("manual.txt");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("A manual\r\nwith no end mark\r\n");
        }
        TapsmithEngine engine;
        MainWindow window(Program::Tapsmith, engine, path);
        window.show();
        window.menuAction(CmdUsersManual)->trigger();
        const QList<TextViewer*> viewers = window.findChildren<TextViewer*>();
        QCOMPARE(viewers.size(), qsizetype(1));
        QCOMPARE(viewers[0]->editor()->toPlainText(), "A manual\nwith no end mark\n");
    }

    void otherFromItsDialogBuildsTheBandsAndTakesTheCheckMark()
    {
        Session s(Program::Tapsmith);
        ModalScript script;
        script.then([](QWidget* w) {
            const QList<QLineEdit*> fields = w->findChildren<QLineEdit*>();
            // Only a dialog with exactly one field gets the number. With any other layout the box
            // is accepted unchanged, and the comparison of the band count reports it.
            if (fields.size() == 1) fields[0]->setText("5");
            QMetaObject::invokeMethod(w, "accept");
        });
        s.trigger(CmdOtherClass);
        QCOMPARE(script.unexpected, 0);
        QVERIFY(s.doc().spec.filterClass == FilterClass::Other);
        QCOMPARE(s.doc().spec.bandCount, 5);
        QVERIFY(s.window->menuAction(CmdOtherClass)->isChecked());
        QVERIFY(!s.window->menuAction(CmdLowPass)->isChecked());
        // The class box cancelled: nothing changes, the check mark stays.
        script.reject();
        s.trigger(CmdOtherClass);
        QVERIFY(s.window->menuAction(CmdOtherClass)->isChecked());
        s.trigger(CmdBandStop);
        QVERIFY(!s.window->menuAction(CmdOtherClass)->isChecked());
        QVERIFY(s.window->menuAction(CmdBandStop)->isChecked());
        QCOMPARE(s.doc().spec.bandCount, 3);
    }

    void unimplementedCommandsSayTheirVersion_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("Tapsmith tutorial")
            << Program::Tapsmith << int(CmdTutorial) << "This feature not implemented in v2.5";
        QTest::newRow("Polesmith tutorial")
            << Program::Polesmith << int(CmdTutorial) << "This feature not implemented in v1.5";
        QTest::newRow("Polesmith Other...")
            << Program::Polesmith << int(CmdOtherClass) << "This feature not implemented in v1.5";
    }
    // Such a command must change nothing besides showing its message, so the check marks of the
    // filter classes are tested as well. That matters for Other... in Polesmith, which sits among
    // items that do move the mark.
    void unimplementedCommandsSayTheirVersion()
    {
        QFETCH(Program, program);
        QFETCH(int, id);
        QFETCH(QString, message);
        Session s(program);
        ModalScript script;
        script.press(QMessageBox::Ok);
        s.trigger(id);
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(script.boxes[0].caption, "ERROR");
        QCOMPARE(script.boxes[0].icon, QMessageBox::Warning);
        QVERIFY(s.window->menuAction(CmdLowPass)->isChecked());
        QVERIFY(!s.window->menuAction(CmdOtherClass)->isChecked());
        // Ids no menu carries answer the same way.
        script.press(QMessageBox::Ok);
        // Each program is sent the uniform command of the other one. dispatch() is called directly
        // because there is no item to trigger, and the answer must be the same message.
        s.window->dispatch(program == Program::Tapsmith ? int(CmdUniformPolesmith) : int(CmdUniformTapsmith));
        QCOMPARE(script.texts().last(), message);
    }

    // Every menu item other than the tutorial does what it names: none of them answers
    // with the unimplemented message, and the items of a group keep one check mark.
    void everyMenuItemIsWired_data()
    {
        QTest::addColumn<Program>("program");
        QTest::newRow("Tapsmith") << Program::Tapsmith;
        QTest::newRow("Polesmith") << Program::Polesmith;
    }
    void everyMenuItemIsWired()
    {
        QFETCH(Program, program);
        Session s(program);
        ModalScript script;
        // Each dialog is dismissed, whichever item opens it. Exit is refused in this way too, so
        // the window has to be visible after each item.
        script.rejectAll();
        const QString unimplemented = QString("This feature not implemented in ") + s.doc().traits().version;
        // Command ids of items that share one check mark. An id added to one of these menus needs
        // an entry here, or its neighbours are not checked against it.
        const QList<QList<int>> groups{{26, 27, 28, 29, 30}, {85, 86, 87, 88, 89, 90}, {115, 116, 117}};
        for (QMenu* menu : s.window->menuBar()->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                const int id = action->data().toInt();
                // Boxes are recorded for the whole run. Remembering the count before the trigger
                // limits the search for the message to those this item brought up.
                const size_t before = script.boxes.size();
                action->trigger();
                QVERIFY2(s.window->isVisible(), qPrintable(action->text()));
                bool said = false;
                for (size_t i = before; i < script.boxes.size(); ++i) said |= script.boxes[i].text == unimplemented;
                const bool expected = id == CmdTutorial || (program == Program::Polesmith && id == CmdOtherClass);
                QVERIFY2(said == expected, qPrintable(action->text()));
                // Ids 30 and 90 belong to groups but are not required to take the mark when
                // triggered. They must still be unchecked once another item of their group is
                // chosen. The group 115 to 117 counts in Polesmith only.
                if ((id >= 26 && id <= 29) || (id >= 85 && id <= 89) ||
                    (program == Program::Polesmith && id >= 115 && id <= 117)) {
                    QVERIFY2(action->isChecked(), qPrintable(action->text()));
                    for (const QList<int>& group : groups)
                        if (group.contains(id))
                            for (int other : group)
                                if (other != id && s.window->menuAction(other))
                                    QVERIFY2(!s.window->menuAction(other)->isChecked(), qPrintable(action->text()));
                }
            }
        }
    }

    // The precision takes part in the next design only. Until then the plot keeps its title and
    // stays current, since the results on screen were made with the old setting.
    void aPrecisionItemOnlyMovesTheCheckMark()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        const std::string title = s.doc().plotTitle;
        s.trigger(CmdPrecisionFixed16);
        QVERIFY(s.window->menuAction(CmdPrecisionFixed16)->isChecked());
        QVERIFY(!s.window->menuAction(CmdPrecisionIeee64)->isChecked());
        QVERIFY(s.doc().precision == Precision::Fixed16);
        QVERIFY(!s.doc().resultsStale);
        QCOMPARE(s.doc().plotTitle, title);
        s.click(CmdCompute);
        QCOMPARE(s.doc().plotTitle, std::string("Low pass filter, fixed point 16 bits, unnormalized"));
    }

    // The estimate moves the order from 4 to 8 when the prototype changes. That write to the size
    // box is a change like any other, so the elliptic design is dropped.
    void aPrototypeMovesItsCheckMarkAndEstimatesAgain()
    {
        Session s(Program::Polesmith);
        s.click(CmdCompute);
        s.trigger(CmdButterworth);
        QVERIFY(s.window->menuAction(CmdButterworth)->isChecked());
        QVERIFY(!s.window->menuAction(CmdElliptic)->isChecked());
        QCOMPARE(s.sizeBox()->text(), "8");
        QVERIFY(s.doc().resultsStale);
        QVERIFY(!s.doc().designValid);
    }

    // Polesmith's structure: last in Preferences after Live design and a separator, one
    // check mark between its two items, Direct form at start; the next design follows it.
    void theStructureChoiceMovesItsCheckMarkAndTheListingFollows()
    {
        Session s(Program::Polesmith);
        QAction* direct = s.window->menuAction(CmdDirectForm);
        QAction* sections = s.window->menuAction(CmdSecondOrderSections);
        QVERIFY(direct && sections);
        QCOMPARE(direct->text(), QString("&Direct form"));
        QCOMPARE(sections->text(), QString("Se&cond-order sections"));
        // Taken from the menu that holds the item, like the check on Live design, and guarded in
        // the same way before the neighbours are read.
        const QList<QAction*> items = qobject_cast<QWidget*>(direct->parent())->actions();
        const qsizetype at = items.indexOf(direct);
        QVERIFY(at >= 2);
        QCOMPARE(items.last(), sections);
        QCOMPARE(items[at + 1], sections);
        QVERIFY(items[at - 1]->isSeparator());
        QCOMPARE(items[at - 2], s.window->menuAction(CmdLiveDesign));
        QVERIFY(direct->isChecked());
        QVERIFY(!sections->isChecked());

        s.trigger(CmdSecondOrderSections);
        QVERIFY(sections->isChecked());
        QVERIFY(!direct->isChecked());
        s.click(CmdCompute);
        // The start-up order is 4, which makes two sections of order 2 with five values each. In
        // direct form the same filter has 4 + 1 = 5 numerator and 5 denominator coefficients.
        QVERIFY(s.listingShown().contains("2 second-order sections, applied first to last"));
        QVERIFY(s.listingShown().contains("coeff_t sos[ ][5] = {"));

        s.trigger(CmdDirectForm);
        QVERIFY(direct->isChecked());
        QVERIFY(!sections->isChecked());
        s.click(CmdCompute);
        QVERIFY(s.listingShown().contains("5 numerator, 5 denominator coefficients"));

        Session t(Program::Tapsmith);
        QVERIFY(!t.window->menuAction(CmdDirectForm));
        QVERIFY(!t.window->menuAction(CmdSecondOrderSections));
    }

    void showPhaseTogglesWithItsCheckMark()
    {
        Session s(Program::Tapsmith);
        s.trigger(CmdShowPhase);
        QVERIFY(s.doc().showPhase);
        QVERIFY(s.window->menuAction(CmdShowPhase)->isChecked());
        s.trigger(CmdShowPhase);
        QVERIFY(!s.doc().showPhase);
        QVERIFY(!s.window->menuAction(CmdShowPhase)->isChecked());
    }

    void specsOpensAndClosesTheBandBoxWhichOwnsTheErrorBoxes()
    {
        Session s(Program::Tapsmith);
        s.click(CmdSpecs);
        QPointer<BandSpecsDialog> box = s.window->bandDialog();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());

        // The band number typed fills the other fields; a drag refreshes them.
        QLineEdit* number = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith("band number")) number = qobject_cast<QLineEdit*>(label->buddy());
        QVERIFY(number);
        QTest::keyClicks(number, "1");
        QCOMPARE(box->fieldText(BandField::High), std::string("0.225"));

        box->setFieldText(BandField::Number, "9");
        ModalScript script;
        script.press(QMessageBox::Ok);
        s.window->dispatch(CmdApplyBand);
        QCOMPARE(script.texts(), QStringList{"Invalid Band Number"});
        QCOMPARE(script.boxes[0].owner, box.data());

        s.click(CmdSpecs);
        QVERIFY(!s.window->bandDialog());
        QTRY_VERIFY(box.isNull());
        s.click(CmdSpecs);
        QVERIFY(s.window->bandDialog());
    }

    // Dragging the lower edge of the passband up widens the first of the two transitions. The
    // button must make both equal again, and the tolerance leaves room only for rounding.
    void uniformNarrowsAWidenedTransition()
    {
        Session s(Program::Tapsmith);
        s.trigger(CmdBandPass);
        const double low1 = s.doc().spec.bands[1].lowEdge;
        const PixelRect r = s.doc().spec.bands[1].screenRect;
        QTest::mousePress(s.client(), Qt::LeftButton, {}, QPoint(r.left, (r.top + r.bottom) / 2));
        QTest::mouseMove(s.client(), QPoint(r.left + 20, (r.top + r.bottom) / 2));
        QTest::mouseRelease(s.client(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
        QVERIFY(s.doc().spec.bands[1].lowEdge > low1);
        s.click(s.doc().traits().uniformCommand);
        const double t1 = s.doc().spec.bands[1].lowEdge - s.doc().spec.bands[0].highEdge;
        const double t2 = s.doc().spec.bands[2].lowEdge - s.doc().spec.bands[1].highEdge;
        QVERIFY(std::abs(t1 - t2) < 1e-12);
    }

    // The Fit menu stands between Preferences and Help; Ctrl+F fits the size, after which
    // the band that missed loses its mark.
    void fitMenuAndItsKeysFitTheSizeAndTheMarksFollow_data()
    {
        QTest::addColumn<Program>("program");
        QTest::newRow("Tapsmith") << Program::Tapsmith;
        QTest::newRow("Polesmith") << Program::Polesmith;
    }
    void fitMenuAndItsKeysFitTheSizeAndTheMarksFollow()
    {
        QFETCH(Program, program);
        Session s(program);
        QStringList titles;
        for (QAction* menu : s.window->menuBar()->actions()) titles << menu->text();
        const qsizetype fit = titles.indexOf("F&it");
        // Covers both a missing menu, which gives -1, and one at the very left, so the look-up of
        // the title before it stays in range.
        QVERIFY(fit > 0);
        QCOMPARE(titles[fit - 1], "P&references");
        QCOMPARE(titles[fit + 1], "&Help");
        QCOMPARE(s.window->menuAction(CmdFitSize)->text(), "&Size");
        QCOMPARE(s.window->menuAction(CmdFitSize)->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(s.window->menuAction(CmdFitWordLength)->text(), "&Word length");

        // Tapsmith's start-up low pass at its estimate misses its bands, and Polesmith's
        // at order 2 its passband.
        if (program == Program::Polesmith) s.sizeBox()->setText("2");
        s.click(CmdCompute);
        QVERIFY(!checkMeets(s.doc()).meets);
        // Lays out the reports afresh on each call, so the same lambda serves before and after the
        // fit. The mark is looked for at the end of the fourth text of a band's report.
        const auto marks = [&] {
            QStringList marked;
            const BandReports placed = placeBandReports(s.doc(), s.client()->font());
            for (const BandReport& report : placed.reports)
                if (report[3].text.endsWith(BAND_MISS_MARK)) marked << report[3].text;
            return marked;
        };
        QVERIFY(!marks().isEmpty());
        // The key goes to the main window, so the item is reached through its shortcut. The fit
        // runs inside this call, and everything below can be checked straight away.
        QTest::keyClick(s.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(checkMeets(s.doc()).meets);
        QVERIFY(!s.doc().resultsStale);
        QCOMPARE(s.sizeBox()->text().toInt(), s.doc().requestedSize);
        QVERIFY(marks().isEmpty());
        // A search shows its progress and changes the cursor while it runs. Both must be put back
        // when it ends, or the window would go on looking busy.
        QVERIFY(s.doc().progressText.empty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Esc pressed while a search runs reaches it between two designs: nothing changes, and
    // the input the search held back did not reach the window either.
    void escCancelsAFitAndChangesNothing()
    {
        Session s(Program::Tapsmith);
        s.click(CmdCompute);
        const QString listing = s.listingShown();
        const std::vector<double> values = s.doc().designed.numerator;
        for (int id : {int(CmdFitSize), int(CmdFitWordLength)}) {
            // Posted, not sent: the events wait in the queue until the search itself looks at its
            // input, whereas sent ones would be handled before it starts. The queue takes
            // ownership of the events, so they are made with new.
            QCoreApplication::postEvent(s.window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
            // A digit that would turn 21 into something else if it reached the size box. The
            // unchanged text below shows that it was dropped and not delivered after the search.
            QCoreApplication::postEvent(s.sizeBox(), new QKeyEvent(QEvent::KeyPress, Qt::Key_9, {}, "9"));
            s.trigger(id);
            QCOMPARE(s.sizeBox()->text(), "21");
            QCOMPARE(s.listingShown(), listing);
            QVERIFY(s.doc().designed.numerator == values);
            QVERIFY(s.doc().designValid);
            QCOMPARE(s.doc().precision, Precision::Ieee64);
            QVERIFY(s.doc().progressText.empty());
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
    }

    // Not a check: pictures of both windows after a design, for a person to look at, in
    // window_pictures/ beside the test program, in its own build tree.
    void picturesOfBothWindows_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("Tapsmith") << Program::Tapsmith << "tapsmith";
        QTest::newRow("Polesmith") << Program::Polesmith << "polesmith";
    }
    void picturesOfBothWindows()
    {
        QFETCH(Program, program);
        QFETCH(QString, name);
        const QDir pictures(QCoreApplication::applicationDirPath() + "/window_pictures");
        // Succeeds as well when the directory exists already, so pictures from an earlier run are
        // simply written over.
        QVERIFY(pictures.mkpath("."));
        Session s(program);
        s.click(CmdCompute);
        // grab() renders the widget itself and needs no real screen. Only the writing of the file
        // is checked, not what the picture shows.
        QVERIFY(s.window->grab().save(pictures.filePath(name + ".png")));
        s.click(CmdCoeffs);
        QVERIFY(s.window->coefficientWindow()->grab().save(pictures.filePath(name + "_coeffs.png")));
    }
};

// Supplies main() with a QApplication and runs the slots of the class. The class is defined in
// this source and uses Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
