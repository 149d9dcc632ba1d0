// The settings dialogs and the band-specs box, driven as a user would in the offscreen
// platform: radio buttons clicked, text typed, OK, Cancel, Enter and Escape pressed, and
// the error boxes answered.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "ui/dialogs.h"

// Test table columns carry their values in a QVariant, so each enum used as a column type has to
// be declared as a meta type. The macro specializes a template of Qt's, which is why it stands at
// global scope, ahead of the unnamed namespace.
Q_DECLARE_METATYPE(Program)
Q_DECLARE_METATYPE(FilterClass)
Q_DECLARE_METATYPE(BandField)

namespace {

// ---- Driving a modal dialog -------------------------------------------------------

// Acts on the modal dialog that the next run...Dialog call opens, as soon as it runs. A
// dialog the action leaves open is cancelled, so that a step that went wrong fails the
// test instead of hanging it.
void whenOpen(std::function<void(QDialog&)> act)
{
    // A zero timer fires as soon as an event loop runs, and the first to run is the dialog's own,
    // inside the run...Dialog call. So this has to be called before that call. The action is
    // copied into the lambda, as this function has returned by the time the timer fires; what the
    // action itself captures by reference lives on in the test, which is blocked in the run call.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Records the failure and returns from the lambda, so the action is not called without
            // a dialog.
            QFAIL("no modal dialog opened");
        }
        act(*dialog);
        // A failed QVERIFY or QCOMPARE in the action returns from the action alone, so control
        // comes back here with the dialog still open. Rejecting it ends its event loop and lets
        // the run...Dialog call return.
        if (dialog->isVisible()) dialog->reject();
    });
}

QAbstractButton* findButton(QWidget& dialog, const QString& text)
{
    // The search goes through all levels, so radio buttons inside group boxes are found as well as
    // the buttons of the button box. Texts are compared whole, with the ampersand of the mnemonic:
    // "&Hz" finds the button, "Hz" does not.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

void click(QWidget& dialog, const QString& text)
{
    QAbstractButton* button = findButton(dialog, text);
    // The macro returns from this helper only. The failure is recorded and nothing is clicked, but
    // the calling code goes on with its next step.
    QVERIFY2(button, qPrintable("no button " + text));
    button->click();
}

QString checkedButtonText(QWidget& dialog)
{
    // The texts come joined by '|', in the order findChildren gives. A dialog with two radio
    // groups gives one text for each, as in "&C/C++ Compiler|&Double float"; push buttons that are
    // not checkable are passed over.
    QStringList checked;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isCheckable() && button->isChecked()) checked << button->text();
    return checked.join('|');
}

// With the mouse, which also takes the focus to the button.
void pressOk(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box && box->button(QDialogButtonBox::Ok));
    // Because the click takes the focus away from the edit field, the focus check in confirmTyped
    // shows that a refusal has brought it back.
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void pressCancel(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box && box->button(QDialogButtonBox::Cancel));
    // Clicked by call and not with the mouse, as no caller looks at the focus after cancelling.
    box->button(QDialogButtonBox::Cancel)->click();
}

// The field a label stands beside (its buddy).
QLineEdit* fieldBeside(QWidget& dialog, const QString& label)
{
    for (QLabel* candidate : dialog.findChildren<QLabel*>())
        if (candidate->text() == label) return qobject_cast<QLineEdit*>(candidate->buddy());
    return nullptr;
}

// Replaces the field's text by typing (text beyond ASCII, which QTest cannot type, as
// if pasted).
void retype(QLineEdit* field, const QString& text)
{
    // Catches the null that fieldBeside gives for an unknown label, before any key is sent to it.
    QVERIFY(field);
    field->selectAll();
    // The old text is removed by a key of its own, because typing an empty text sends no keys:
    // without this, the rows that test an empty entry would leave the old text standing.
    QTest::keyClick(field, Qt::Key_Delete);
    bool ascii = true;
    // One character at or above 128 is enough to send the whole text by insert(). U+00E9, for
    // instance, is 233, so a text of accents goes that way, while digits are typed key by key.
    for (QChar c : text) ascii &= c.unicode() < 128;
    if (ascii) QTest::keyClicks(field, text);
    else field->insert(text);
}

// What the error box showed.
struct Message {
    // Stays false when no box came, and the other members then keep their initial values.
    bool shown = false;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only compared with the dialog's address, not used to reach the widget.
    QWidget* owner = nullptr;
};

// Answers the message box that opens next with OK and keeps what it showed.
std::shared_ptr<Message> answerNextMessage()
{
    // The record is shared between the caller and the timer's lambda. The box opens after this
    // function has returned, and if none opens the timer may fire after the caller is done with
    // the record; the lambda's own share keeps it alive until then.
    auto seen = std::make_shared<Message>();
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a message box the active modal widget is the dialog or nothing, the cast gives
        // null, and the record stays at "not shown". The look is taken once and not repeated.
        if (!box) return;
        *seen = {true, box->windowTitle(), box->text(), box->icon(), box->parentWidget()};
        // Answering ends the box's own event loop, so the press of OK that opened it returns only
        // after the record has been filled.
        box->button(QMessageBox::Ok)->click();
    });
    return seen;
}

// Types `typed` into `field` and presses OK. With a `refusal` text, checks that the
// dialog refused the entry: the "ERROR" box with that text and the exclamation icon,
// owned by the dialog, and then the dialog still open with the text as typed and the
// focus in the field. Without one, checks that no box came.
void confirmTyped(QDialog& dialog, QLineEdit* field, const QString& typed, const QString& refusal)
{
    QVERIFY(field);
    retype(field, typed);
    // The answer is set up before OK is pressed: a refusal's box is modal and would keep pressOk
    // from returning, with nobody there to answer it.
    const auto message = answerNextMessage();
    pressOk(dialog);
    // One comparison covers both directions: a box that should have come and one that should not.
    // After an accepted entry there is nothing further to look at here.
    QCOMPARE(message->shown, !refusal.isEmpty());
    if (refusal.isEmpty()) return;
    QCOMPARE(message->caption, QString("ERROR"));
    QCOMPARE(message->text, refusal);
    QCOMPARE(message->icon, QMessageBox::Warning);
    QCOMPARE(message->owner, &dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(field->text(), typed);
    // OK took the focus when it was clicked, so the field has it only if the refusal gave it back.
    QCOMPARE(dialog.focusWidget(), field);
}

// Optional pictures of the dialogs for looking at them: set UI_GRAB_DIR.
void grabTo(QWidget& widget, const char* name)
{
    // An unset variable reads as empty and no picture is taken. Otherwise the widget is saved as
    // NAME.png in that folder; the result of saving is not looked at, so a picture that could not
    // be written does not fail a test.
    const QByteArray dir = qgetenv("UI_GRAB_DIR");
    if (!dir.isEmpty()) widget.grab().save(QString::fromLocal8Bit(dir) + '/' + name + ".png");
}

// ---- The radio choices -----------------------------------------------------------

// One setting chosen by radio buttons: how a test sets its current value, and the dialog
// that returns the choice as the value's number.
struct ChoiceSetting {
    // Writes the number straight into the document, before the dialog opens.
    std::function<void(DesignDocument&, int)> setCurrent;
    // Takes the document as const, so a dialog can hand its choice back only as the returned
    // value. No value means cancelled or, for the plot resolution, unchanged.
    std::function<std::optional<int>(const DesignDocument&)> run;
};

// Brings the dialogs that return an enum to the common type of the table, so that one test can
// compare them all. An empty result stays empty and does not become 0, which is a valid choice for
// some settings.
template <class T>
std::optional<int> asNumber(const std::optional<T>& value)
{
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

const std::map<QString, ChoiceSetting>& choiceSettings()
{
    // Keyed by the names in the "setting" column of the test tables. The tests look up with at(),
    // which throws for a name that is not here, so a new row needs its entry first. The map is
    // built once, and the references the tests take into it stay valid.
    static const std::map<QString, ChoiceSetting> settings{
        {"frequencyUnits",
         {[](DesignDocument& d, int v) { d.spec.frequencyUnits = static_cast<FrequencyUnits>(v); },
          [](const DesignDocument& d) -> std::optional<int> {
              // The dialog also returns a sampling rate; it is dropped here and tested by
              // samplingRateReadThroughSingle.
              const auto choice = runXAxisDialog(nullptr, d);
              if (!choice) return std::nullopt;
              return static_cast<int>(choice->units);
          }}},
        {"magnitudeUnits",
         {[](DesignDocument& d, int v) { d.spec.magnitudeUnits = static_cast<MagnitudeUnits>(v); },
          [](const DesignDocument& d) { return asNumber(runYAxisDialog(nullptr, d)); }}},
        {"plotResolution",
         {[](DesignDocument& d, int v) { d.plotResolution = static_cast<PlotResolution>(v); },
          [](const DesignDocument& d) { return asNumber(runPlotResolutionDialog(nullptr, d)); }}},
        {"ngrid",
         {[](DesignDocument& d, int v) { d.ngrid = v; },
          [](const DesignDocument& d) { return runNgridDialog(nullptr, d); }}},
        {"scaling",
         {[](DesignDocument& d, int v) { d.scaling = static_cast<FixedScaling>(v); },
          [](const DesignDocument& d) { return asNumber(runScalingDialog(nullptr, d)); }}},
        {"outputFormat",
         {[](DesignDocument& d, int v) { d.symbols.outputFormat = static_cast<OutputFormat>(v); },
          [](const DesignDocument& d) -> std::optional<int> {
              const auto choice = runOutputDialog(nullptr, d);
              if (!choice) return std::nullopt;
              return static_cast<int>(choice->outputFormat);
          }}},
        {"numberFormat",
         {[](DesignDocument& d, int v) { d.symbols.numberFormat = static_cast<NumberFormat>(v); },
          [](const DesignDocument& d) -> std::optional<int> {
              // The same dialog as for the output format, read for its second radio group. Each
              // entry looks at one group only, so a row tests one choice at a time.
              const auto choice = runOutputDialog(nullptr, d);
              if (!choice) return std::nullopt;
              return static_cast<int>(choice->numberFormat);
          }}},
        {"firstBand",
         {[](DesignDocument& d, int v) { d.spec.firstBand = static_cast<FirstBand>(v); },
          [](const DesignDocument& d) -> std::optional<int> {
              const auto choice = runOtherClassDialog(nullptr, d);
              if (!choice) return std::nullopt;
              return static_cast<int>(choice->firstBand);
          }}},
    };
    return settings;
}

// Each test gets a document of its own, so no change carries over to the next. The caller owns it
// and has to keep it longer than a BandSpecsDialog built on it, which goes on reading it while it
// is open.
std::unique_ptr<DesignDocument> tapsmith() { return createDocument(Program::Tapsmith); }

// ---- The band-specs box ---------------------------------------------------------

// The labels of the box's shown fields, top to bottom; a label that does not stand left
// of its field on the field's row reads "misplaced ...".
QStringList shownRows(BandSpecsDialog& box)
{
    QList<QLabel*> labels;
    // isVisible() is true only within a shown window, so the box has to be shown before this is
    // called. Labels of hidden rows, and labels without a line edit as buddy, are left out.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->isVisible() && qobject_cast<QLineEdit*>(label->buddy())) labels << label;
    // Sorted by height because findChildren does not go by position on the screen.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList texts;
    for (QLabel* label : labels) {
        const QWidget* field = label->buddy();
        // Both rectangles are taken in the box's coordinates, as a label and its field need not
        // have the same parent. The label counts as beside when it ends left of where the field
        // begins and its middle lies within the field's height: with a field from 10 to 30, a
        // label centred at 20 is in the row and one centred at 35 is not.
        const QRect labelBox(label->mapTo(&box, QPoint(0, 0)), label->size());
        const QRect fieldBox(field->mapTo(&box, QPoint(0, 0)), field->size());
        const bool beside = labelBox.right() < fieldBox.left() && labelBox.center().y() >= fieldBox.top() &&
                            labelBox.center().y() <= fieldBox.bottom();
        texts << (beside ? label->text() : "misplaced " + label->text());
    }
    return texts;
}

QString rowLabel(BandField field)
{
    switch (field) {
    // The number's label holds the range of bands and so depends on the document; the caller
    // builds that one itself.
    case BandField::Number: return {};
    case BandField::Amplitude: return "amplitude";
    case BandField::Deviation: return "deviation";
    case BandField::Low: return "low frequency";
    case BandField::High: return "high frequency";
    }
    return {};
}

}  // namespace

// Qt Test finds the tests by their slots. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once for each row, so the two names
// have to be changed together.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void aboutShowsNameAndVersion_data();
    void aboutShowsNameAndVersion();
    void everyTitleBarShowsItsTitleWhole_data();
    void everyTitleBarShowsItsTitleWhole();

    void choiceCommitted_data();
    void choiceCommitted();
    // Runs over the same rows as choiceCommitted and fetches just the three columns it needs.
    void choiceCancelled_data() { choiceCommitted_data(); }
    void choiceCancelled();
    void unchangedPlotResolutionAsksNothing_data();
    void unchangedPlotResolutionAsksNothing();
    void aMnemonicThenEnterCommitsItsChoice_data();
    void aMnemonicThenEnterCommitsItsChoice();

    void numberFieldOpensFocused_data();
    void numberFieldOpensFocused();
    void samplingRateReadThroughSingle_data();
    void samplingRateReadThroughSingle();

    void precisionBits_data();
    void precisionBits();
    void otherClassBandCount_data();
    void otherClassBandCount();

    void outputTargetFillsPresets_data();
    void outputTargetFillsPresets();
    void outputCancelKeepsNothing();
    void outputFieldsTakeNoMoreThanIsKept_data();
    void outputFieldsTakeNoMoreThanIsKept();

    void bandSpecsRows_data();
    void bandSpecsRows();
    void bandSpecsFollowsClass();
    void bandSpecsFieldsByName_data();
    void bandSpecsFieldsByName();
    void bandNumberEditedOnlyByTyping();
    void applyAndEnterKeepBoxOpen();
    void closingEndsBoxOnce_data();
    void closingEndsBoxOnce();
};

namespace {
// The handler that was in place before this one, to which the messages that are kept are passed
// on. It is set by initTestCase.
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot fix a window's size and says so for every fixed-size
// dialog; that note is dropped, every other message passes.
void dropSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains("does not support propagateSizeHints")) defaultHandler(type, context, message);
}
}  // namespace

// Qt Test calls this once before the first test. Installing a handler returns the one it replaces,
// which dropSizeHintNotes needs for passing messages on.
void DialogsTest::initTestCase() { defaultHandler = qInstallMessageHandler(dropSizeHintNotes); }

void DialogsTest::aboutShowsNameAndVersion_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("line");
    QTest::newRow("Tapsmith") << Program::Tapsmith << "Tapsmith v2.5";
    QTest::newRow("Polesmith") << Program::Polesmith << "Polesmith v1.5";
}

void DialogsTest::aboutShowsNameAndVersion()
{
    QFETCH(Program, program);
    QFETCH(QString, line);
    // Both flags are set from within the dialog and checked after it has closed. If a check in the
    // action fails first, they stay false and the test fails outside as well.
    bool lineShown = false, closedByOk = false;
    whenOpen([&](QDialog& dialog) {
        // No caption: a blank, which Qt does not replace by the program's name.
        QCOMPARE(dialog.windowTitle(), QString(" "));
        for (QLabel* label : dialog.findChildren<QLabel*>()) lineShown |= label->text() == line;
        pressOk(dialog);
        // Read before whenOpen can cancel a dialog left open, so that it tells closing by OK from
        // that rescue.
        closedByOk = !dialog.isVisible();
    });
    runAboutDialog(nullptr, programTraits(program));
    QVERIFY(lineShown);
    QVERIFY(closedByOk);
}

void DialogsTest::everyTitleBarShowsItsTitleWhole_data()
{
    QTest::addColumn<QString>("title");
    // The title serves as row name too, so a failure names the dialog that is too narrow.
    for (const char* title : {"X Axis", "Y Axis", "Plot Resolution", "Ngrid", "Precision", "Fixed point scaling",
                              "Output preferences", "Specify Filter Class", "Band specs"})
        QTest::newRow(title) << title;
}

// The window manager's title bar shows the whole title of every dialog: in bold, beside
// an icon, three buttons and their paddings, which a common title bar draws in a little
// more than seven line heights.
void DialogsTest::everyTitleBarShowsItsTitleWhole()
{
    QFETCH(QString, title);
    auto doc = tapsmith();
    int width = 0;
    QFont font;
    // Copies the width and the font out, because the dialogs opened by a run call are gone by the
    // time the needed width is worked out.
    const auto measure = [&](QWidget& dialog) {
        QCOMPARE(dialog.windowTitle(), title);
        width = dialog.width();
        font = dialog.font();
    };
    // The band-specs box is not modal and would not be found by whenOpen, so it is shown and
    // measured directly.
    if (title == "Band specs") {
        BandSpecsDialog box(nullptr, *doc);
        box.show();
        measure(box);
    } else {
        whenOpen([&](QDialog& dialog) { measure(dialog); });
        // Held as functions, so that building the map opens nothing and only the dialog looked up
        // by its title runs.
        const std::map<QString, std::function<void()>> open{
            {"X Axis", [&] { runXAxisDialog(nullptr, *doc); }},
            {"Y Axis", [&] { runYAxisDialog(nullptr, *doc); }},
            {"Plot Resolution", [&] { runPlotResolutionDialog(nullptr, *doc); }},
            {"Ngrid", [&] { runNgridDialog(nullptr, *doc); }},
            {"Precision", [&] { runPrecisionDialog(nullptr, *doc); }},
            {"Fixed point scaling", [&] { runScalingDialog(nullptr, *doc); }},
            {"Output preferences", [&] { runOutputDialog(nullptr, *doc); }},
            {"Specify Filter Class", [&] { runOtherClassDialog(nullptr, *doc); }}};
        open.at(title)();
    }
    font.setBold(true);
    const QFontMetrics bold(font);
    // The width of the bold title plus seven and a half line heights. With a bold line height of
    // 16 the extra is 15 * 16 / 2 = 120 pixels, so a title 100 pixels wide asks for a dialog of at
    // least 220.
    const int needed = bold.horizontalAdvance(title) + (15 * bold.height()) / 2;
    QVERIFY2(width >= needed, qPrintable(QString("%1 pixels wide, its title bar needs %2").arg(width).arg(needed)));
}

void DialogsTest::choiceCommitted_data()
{
    // In each row the committed value differs from the current one, so a dialog that merely
    // returned what the document held would fail.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("checkedAtStart");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<int>("committed");
    const QString scaleNormalize = "&Normalize to full scale (1-1E(nbits-1))";
    // clang-format off
    QTest::newRow("x: to Hz") << "frequencyUnits" << 0 << "X Axis" << "&Units" << "&Normalized Frequency" << "&Hz" << 1;
    QTest::newRow("x: to normalized") << "frequencyUnits" << 1 << "X Axis" << "&Units" << "&Hz" << "&Normalized Frequency" << 0;
    QTest::newRow("y: to magnitude") << "magnitudeUnits" << 0 << "Y Axis" << "&Units" << "&dB" << "&Magnitude" << 1;
    QTest::newRow("y: to dB") << "magnitudeUnits" << 1 << "Y Axis" << "&Units" << "&Magnitude" << "&dB" << 0;
    QTest::newRow("resolution: high") << "plotResolution" << 0 << "Plot Resolution" << "&Plot Resolution" << "&Fast Computation" << "&High Resolution" << 1;
    QTest::newRow("resolution: fast") << "plotResolution" << 1 << "Plot Resolution" << "&Plot Resolution" << "&High Resolution" << "&Fast Computation" << 0;
    QTest::newRow("ngrid: 64") << "ngrid" << 16 << "Ngrid" << "&Ngrid" << "&16" << "&64" << 64;
    QTest::newRow("ngrid: 32") << "ngrid" << 64 << "Ngrid" << "&Ngrid" << "&64" << "&32" << 32;
    QTest::newRow("ngrid: 16") << "ngrid" << 32 << "Ngrid" << "&Ngrid" << "&32" << "&16" << 16;
    QTest::newRow("scaling: full scale") << "scaling" << 105 << "Fixed point scaling" << "&Fixed point scaling" << "&Unity filter gain" << scaleNormalize << 106;
    QTest::newRow("scaling: unity") << "scaling" << 106 << "Fixed point scaling" << "&Fixed point scaling" << scaleNormalize << "&Unity filter gain" << 105;
    // The output dialog has two radio groups, and checkedAtStart lists both. The one the row does
    // not set shows the default of a new document: double float in the target rows, the C/C++
    // compiler in the format rows.
    QTest::newRow("target: MATLAB") << "outputFormat" << 100 << "Output preferences" << "&S/W target" << "&C/C++ Compiler|&Double float" << "&MATLAB" << 101;
    QTest::newRow("target: Other") << "outputFormat" << 101 << "Output preferences" << "&S/W target" << "&MATLAB|&Double float" << "&Other" << 102;
    QTest::newRow("target: C") << "outputFormat" << 102 << "Output preferences" << "&S/W target" << "&Other|&Double float" << "&C/C++ Compiler" << 100;
    QTest::newRow("format: single") << "numberFormat" << 107 << "Output preferences" << "&Format" << "&C/C++ Compiler|&Double float" << "&Single float" << 108;
    QTest::newRow("format: double") << "numberFormat" << 108 << "Output preferences" << "&Format" << "&C/C++ Compiler|&Single float" << "&Double float" << 107;
    // The group is empty here because these two buttons do not stand in a group box.
    QTest::newRow("first band: stop") << "firstBand" << 110 << "Specify Filter Class" << "" << "&First band is pass" << "&First band is stop" << 111;
    QTest::newRow("first band: pass") << "firstBand" << 111 << "Specify Filter Class" << "" << "&First band is stop" << "&First band is pass" << 110;
    // clang-format on
}

void DialogsTest::choiceCommitted()
{
    QFETCH(QString, setting);
    QFETCH(int, current);
    QFETCH(QString, title);
    QFETCH(QString, group);
    QFETCH(QString, checkedAtStart);
    QFETCH(QString, choose);
    QFETCH(int, committed);
    auto doc = tapsmith();
    const ChoiceSetting& s = choiceSettings().at(setting);
    s.setCurrent(*doc, current);
    whenOpen([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(checkedButtonText(dialog), checkedAtStart);
        QAbstractButton* button = findButton(dialog, choose);
        QVERIFY(button);
        // The cast gives null when the button's parent is no group box, and the title then
        // compares as empty, as the first-band rows expect.
        auto* box = qobject_cast<QGroupBox*>(button->parentWidget());
        QCOMPARE(box ? box->title() : QString(), group);
        button->click();
        pressOk(dialog);
    });
    // The run call blocks until the action has pressed OK, so the checks inside the dialog are
    // done before the result is compared.
    QCOMPARE(s.run(*doc), std::optional<int>(committed));
}

void DialogsTest::choiceCancelled()
{
    QFETCH(QString, setting);
    QFETCH(int, current);
    QFETCH(QString, choose);
    auto doc = tapsmith();
    const ChoiceSetting& s = choiceSettings().at(setting);
    s.setCurrent(*doc, current);
    whenOpen([&](QDialog& dialog) {
        // The button is really switched before Cancel, so an empty result shows that a choice
        // already made is given up.
        click(dialog, choose);
        pressCancel(dialog);
    });
    QCOMPARE(s.run(*doc), std::nullopt);
}

void DialogsTest::aMnemonicThenEnterCommitsItsChoice_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("current");
    // A row's string may hold several letters, typed one after the other. Digits are mnemonics
    // too: "6" reaches "&64".
    QTest::addColumn<QString>("letters");  // each typed with Alt
    QTest::addColumn<int>("committed");
    QTest::newRow("x: Hz") << "frequencyUnits" << 0 << "h" << 1;
    QTest::newRow("x: normalized") << "frequencyUnits" << 1 << "n" << 0;
    QTest::newRow("y: magnitude") << "magnitudeUnits" << 0 << "m" << 1;
    QTest::newRow("resolution: high") << "plotResolution" << 0 << "h" << 1;
    QTest::newRow("ngrid: 64") << "ngrid" << 16 << "6" << 64;
    QTest::newRow("scaling: full scale") << "scaling" << 105 << "n" << 106;
    QTest::newRow("target: MATLAB") << "outputFormat" << 100 << "m" << 101;
    QTest::newRow("format: double") << "numberFormat" << 108 << "d" << 107;
    // Both first-band buttons carry F: the second Alt+F reaches the second button.
    QTest::newRow("first band: stop") << "firstBand" << 110 << "ff" << 111;
    // A single Alt+F is enough here: it goes to the first of the two buttons, which is the one for
    // pass.
    QTest::newRow("first band: pass") << "firstBand" << 111 << "f" << 110;
}

// Alt+letter and Enter at once, faster than any animation of the button: the choice
// the mnemonic made is the one committed.
void DialogsTest::aMnemonicThenEnterCommitsItsChoice()
{
    QFETCH(QString, setting);
    QFETCH(int, current);
    QFETCH(QString, letters);
    QFETCH(int, committed);
    auto doc = tapsmith();
    const ChoiceSetting& s = choiceSettings().at(setting);
    s.setCurrent(*doc, current);
    whenOpen([&](QDialog& dialog) {
        // Mnemonics reach the active window only.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Asked again for every key, since a mnemonic may move the focus to the button it reaches.
        // Without a focused widget the key goes to the dialog itself.
        const auto focused = [&dialog]() -> QWidget* { return dialog.focusWidget() ? dialog.focusWidget() : &dialog; };
        for (QChar letter : letters) QTest::keyClick(focused(), letter.toLatin1(), Qt::AltModifier);
        // OK is not pressed by the test. If Enter did not close the dialog, whenOpen would cancel
        // it, and the empty result would fail the comparison below.
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    QCOMPARE(s.run(*doc), std::optional<int>(committed));
}

void DialogsTest::unchangedPlotResolutionAsksNothing_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("choose");
    // The button chosen is the one already checked: 0 is the fast computation and 1 the high
    // resolution.
    QTest::newRow("fast") << 0 << "&Fast Computation";
    QTest::newRow("high") << 1 << "&High Resolution";
}

void DialogsTest::unchangedPlotResolutionAsksNothing()
{
    QFETCH(int, current);
    QFETCH(QString, choose);
    auto doc = tapsmith();
    doc->plotResolution = static_cast<PlotResolution>(current);
    bool closedByOk = false;
    whenOpen([&](QDialog& dialog) {
        click(dialog, choose);
        pressOk(dialog);
        // An unchanged resolution returns nothing, just as Cancel does. This flag is what shows
        // that the dialog was left through OK and not cancelled by whenOpen.
        closedByOk = !dialog.isVisible();
    });
    QCOMPARE(runPlotResolutionDialog(nullptr, *doc), std::nullopt);
    QVERIFY(closedByOk);
}

void DialogsTest::numberFieldOpensFocused_data()
{
    // A short name that picks the dialog to run; it is also the file name when a picture is taken.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("rate 10000") << "x" << 10000.0 << "Fs =" << "10000";
    QTest::newRow("rate 44100") << "x" << 44100.0 << "Fs =" << "44100";
    QTest::newRow("rate 1.5") << "x" << 1.5 << "Fs =" << "1.5";
    // The rate is shown with six significant digits and an exponent of three: 1234567 rounds to
    // 1.23457 times ten to the sixth.
    QTest::newRow("rate with exponent") << "x" << 1234567.0 << "Fs =" << "1.23457e+006";
    QTest::newRow("bits") << "precision" << 12.0 << "Number of bits =" << "12";
    QTest::newRow("bands") << "otherClass" << 5.0 << "Number of bands =" << "5";
    // clang-format on
}

void DialogsTest::numberFieldOpensFocused()
{
    QFETCH(QString, dialog);
    QFETCH(double, value);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    auto doc = tapsmith();
    // Each dialog shows one of these.
    doc->spec.samplingRate = value;
    // The value goes into all three members, but only the one the opened dialog shows matters. For
    // the rate 1.5 the two whole numbers become 1, which the X axis dialog does not show.
    doc->otherFixedBits = static_cast<int>(value);
    doc->spec.bandCount = static_cast<int>(value);
    whenOpen([&](QDialog& open) {
        QLineEdit* field = fieldBeside(open, label);
        QVERIFY(field);
        QCOMPARE(field->text(), shown);
        // Nothing has been clicked or typed yet, so this is the focus the dialog opens with.
        QCOMPARE(open.focusWidget(), field);
        grabTo(open, qPrintable(dialog));
        // Focus given to the dialog itself goes on to the field.
        open.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->setFocus();
        // Cancel held the focus just before, so the field can only have got it back by the dialog
        // handing it on.
        open.setFocus();
        QCOMPARE(open.focusWidget(), field);
    });
    // The result is not used: the action leaves the dialog open and whenOpen cancels it.
    if (dialog == "x") runXAxisDialog(nullptr, *doc);
    if (dialog == "precision") runPrecisionDialog(nullptr, *doc);
    if (dialog == "otherClass") runOtherClassDialog(nullptr, *doc);
}

void DialogsTest::samplingRateReadThroughSingle_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate");  // NaN: no rate; 2500 after a refused entry
    QTest::addColumn<bool>("refused");
    const double none = std::nan("");
    // clang-format off
    QTest::newRow("44100.3") << "&Hz" << "44100.3" << double(44100.3f) << false;
    QTest::newRow("1") << "&Hz" << "1" << 1.0 << false;
    QTest::newRow("blanks around") << "&Hz" << "  2500  " << 2500.0 << false;
    QTest::newRow("exponent") << "&Hz" << "2.5E+004" << 25000.0 << false;
    QTest::newRow("first 19 characters") << "&Hz" << "1234567890123456789999" << double(1234567890123456789.0f)
                                         << false;
    QTest::newRow("normalized ignores the field") << "&Normalized Frequency" << "20000" << none << false;
    QTest::newRow("normalized ignores a bad field") << "&Normalized Frequency" << "48k" << none << false;
    // Refused with a message, the dialog staying open, rather than kept or raised to 1 Hz.
    QTest::newRow("0.1") << "&Hz" << "0.1" << 2500.0 << true;
    QTest::newRow("below 1") << "&Hz" << "0.5" << 2500.0 << true;
    QTest::newRow("0") << "&Hz" << "0" << 2500.0 << true;
    QTest::newRow("negative") << "&Hz" << "-48000" << 2500.0 << true;
    QTest::newRow("beyond single precision") << "&Hz" << "1e40" << 2500.0 << true;
    QTest::newRow("not a number") << "&Hz" << "abc" << 2500.0 << true;
    QTest::newRow("number and text") << "&Hz" << "48k" << 2500.0 << true;
    QTest::newRow("empty") << "&Hz" << "" << 2500.0 << true;
    // clang-format on
}

void DialogsTest::samplingRateReadThroughSingle()
{
    QFETCH(QString, units);
    QFETCH(QString, typed);
    QFETCH(double, rate);
    QFETCH(bool, refused);
    auto doc = tapsmith();
    whenOpen([&](QDialog& dialog) {
        click(dialog, units);
        QLineEdit* field = fieldBeside(dialog, "Fs =");
        confirmTyped(dialog, field, typed,
                     refused ? "Fs must be a number of Hz from 1 to 3.40282e+038, such as 48000" : "");
        if (refused) {
            retype(field, "2500");
            pressOk(dialog);
        }
    });
    const std::optional<FrequencyAxisChoice> choice = runXAxisDialog(nullptr, *doc);
    QVERIFY(choice);
    QCOMPARE(choice->units, units == "&Hz" ? FrequencyUnits::Hz : FrequencyUnits::Normalized);
    if (std::isnan(rate)) {
        QCOMPARE(choice->samplingRate, std::nullopt);
    } else {
        QVERIFY(choice->samplingRate);
        QCOMPARE(*choice->samplingRate, rate);  // exactly: the value of a float
    }
}

void DialogsTest::precisionBits_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("bits");  // refused entries are followed by a typed 16
    // The two programs treat the range 4 to 32 differently. Tapsmith refuses a number outside it,
    // while Polesmith moves it to the nearer end without a message: 3 and -8 become 4, 33 becomes
    // 32.
    QTest::newRow("Tapsmith 3") << Program::Tapsmith << "3" << true << 16;
    QTest::newRow("Tapsmith 33") << Program::Tapsmith << "33" << true << 16;
    QTest::newRow("Tapsmith -8") << Program::Tapsmith << "-8" << true << 16;
    QTest::newRow("Tapsmith abc") << Program::Tapsmith << "abc" << true << 16;
    QTest::newRow("Tapsmith empty") << Program::Tapsmith << "" << true << 16;
    QTest::newRow("Tapsmith 4") << Program::Tapsmith << "4" << false << 4;
    QTest::newRow("Tapsmith 32") << Program::Tapsmith << "32" << false << 32;
    QTest::newRow("Tapsmith blanks") << Program::Tapsmith << " 12 " << false << 12;
    QTest::newRow("Polesmith 3") << Program::Polesmith << "3" << false << 4;
    QTest::newRow("Polesmith 33") << Program::Polesmith << "33" << false << 32;
    QTest::newRow("Polesmith -8") << Program::Polesmith << "-8" << false << 4;
    // Larger than a 32-bit int can hold, and it still ends at the upper limit instead of wrapping
    // round to some other number.
    QTest::newRow("Polesmith huge") << Program::Polesmith << "99999999999" << false << 32;
    QTest::newRow("Polesmith 12") << Program::Polesmith << "12" << false << 12;
    // Polesmith corrects numbers only; text that is no number is refused there as well.
    QTest::newRow("Polesmith abc") << Program::Polesmith << "abc" << true << 16;
}

void DialogsTest::precisionBits()
{
    QFETCH(Program, program);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(int, bits);
    auto doc = createDocument(program);
    whenOpen([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QString("Precision"));
        QLineEdit* field = fieldBeside(dialog, "Number of bits =");
        // The wording of the refusal is compared letter for letter, so the text here has to follow
        // the dialog's own.
        confirmTyped(dialog, field, typed, refused ? "Number of bit must be in the range 4 to 32" : "");
        // After a refusal the dialog is still open. A valid 16 is typed to close it, and the
        // result then shows that the refused entry left nothing behind. An accepted entry has
        // already closed the dialog within confirmTyped.
        if (refused) {
            retype(field, "16");
            pressOk(dialog);
        }
    });
    QCOMPARE(runPrecisionDialog(nullptr, *doc), std::optional<int>(bits));
}

void DialogsTest::otherClassBandCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("bands");  // refused entries are followed by a typed 5
    QTest::newRow("0") << "0" << true << 5;
    QTest::newRow("9") << "9" << true << 5;
    QTest::newRow("-1") << "-1" << true << 5;
    QTest::newRow("x") << "x" << true << 5;
    QTest::newRow("empty") << "" << true << 5;
    QTest::newRow("1") << "1" << false << 1;
    QTest::newRow("8") << "8" << false << 8;
    // Seventeen zeros and a 7: the last character read is the 7, so the count is 7.
    QTest::newRow("18 characters read") << "000000000000000007" << false << 7;
    // One zero more pushes the 7 to the nineteenth place. The 18 characters read are all zeros,
    // the count is 0, and that is outside 1 to 8.
    QTest::newRow("19th character not read") << "0000000000000000007" << true << 5;
}

void DialogsTest::otherClassBandCount()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(int, bands);
    auto doc = tapsmith();
    whenOpen([&](QDialog& dialog) {
        // Chosen before the count is typed, so that the check at the end also shows the choice
        // surviving a refused count.
        click(dialog, "&First band is stop");
        QLineEdit* field = fieldBeside(dialog, "Number of bands =");
        confirmTyped(dialog, field, typed, refused ? "Number of bands must be in the range 1 to 8" : "");
        if (refused) {
            retype(field, "5");
            pressOk(dialog);
        }
    });
    const std::optional<OtherClassChoice> choice = runOtherClassDialog(nullptr, *doc);
    QVERIFY(choice);
    QCOMPARE(choice->bandCount, bands);
    QVERIFY(choice->firstBand == FirstBand::Stop);
}

void DialogsTest::outputTargetFillsPresets_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("presets");
    // The leading blanks belong to the label texts, and fieldBeside compares them too. The order
    // is that of the presets in the rows below and of the list built from the committed symbols.
    const QStringList tapsmithLabels{"   Pre string =", "  Post string =", "Begin comment =", "  End comment =",
                                     "    Delimiter ="};
    const QStringList polesmithLabels{"   Pre string1 =", "   Pre string2 =", "  Post string =",
                                      "Begin comment =",  "  End comment =",  "    Delimiter ="};
    // clang-format off
    QTest::newRow("Tapsmith C") << Program::Tapsmith << "&C/C++ Compiler" << tapsmithLabels
                                << QStringList{"coeff_t coeff[ ] = {", "};", "/*", "*/", ","};
    QTest::newRow("Tapsmith MATLAB") << Program::Tapsmith << "&MATLAB" << tapsmithLabels
                                     << QStringList{"coeff = [", "];", "% ", "", ""};
    // This target has no presets of its own: choosing it empties the fields, the user's symbols
    // included.
    QTest::newRow("Tapsmith Other") << Program::Tapsmith << "&Other" << tapsmithLabels
                                    << QStringList{"", "", "", "", ""};
    QTest::newRow("Polesmith C") << Program::Polesmith << "&C/C++ Compiler" << polesmithLabels
                                 << QStringList{"coeff_t num[ ] = {", "coeff_t den[ ] = {", "};", "/*", "*/", ","};
    QTest::newRow("Polesmith MATLAB") << Program::Polesmith << "&MATLAB" << polesmithLabels
                                      << QStringList{"num = [", "den = [", "];", "% ", "", ""};
    QTest::newRow("Polesmith Other") << Program::Polesmith << "&Other" << polesmithLabels
                                     << QStringList{"", "", "", "", "", ""};
    // clang-format on
}

void DialogsTest::outputTargetFillsPresets()
{
    QFETCH(Program, program);
    QFETCH(QString, target);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, presets);
    auto doc = createDocument(program);
    // Symbols of the user's own, so that the presets visibly replace them.
    QStringList own;
    // The six symbols become "ow0" to "ow5", all different, so a field showing the wrong symbol is
    // noticed as well as one showing none.
    OutputSymbols& symbols = doc->symbols;
    for (std::string* symbol : {&symbols.preString, &symbols.preString2, &symbols.postString, &symbols.beginComment,
                                &symbols.endComment, &symbols.delimiter}) {
        *symbol = "ow" + std::to_string(own.size());  // within the 3 characters of a comment mark
        own << QString::fromStdString(*symbol);
    }
    // Leaves out "ow1", which went into preString2. The Tapsmith dialog has no field for it, and
    // the list has to match the five labels one by one.
    if (program == Program::Tapsmith) own.removeAt(1);  // no second pre string
    whenOpen([&](QDialog& dialog) {
        QStringList shown;
        for (const QString& label : labels) {
            QLineEdit* field = fieldBeside(dialog, label);
            QVERIFY2(field, qPrintable("no field " + label));
            shown << field->text();
        }
        // Checked before a target is clicked: opening the dialog shows the document's symbols and
        // does not fill in presets by itself.
        QCOMPARE(shown, own);
        click(dialog, target);
        shown.clear();
        // Used without a null check, as the loop above has found every one of these fields.
        for (const QString& label : labels) shown << fieldBeside(dialog, label)->text();
        QCOMPARE(shown, presets);
        grabTo(dialog, program == Program::Tapsmith ? "output_tapsmith" : "output_polesmith");
        pressOk(dialog);
    });
    const std::optional<OutputSymbols> choice = runOutputDialog(nullptr, *doc);
    QVERIFY(choice);
    // Put together in the order of the labels, with the second pre string only for the program
    // that has it.
    QStringList committed{QString::fromStdString(choice->preString)};
    if (program == Program::Polesmith) committed << QString::fromStdString(choice->preString2);
    committed << QString::fromStdString(choice->postString) << QString::fromStdString(choice->beginComment)
              << QString::fromStdString(choice->endComment) << QString::fromStdString(choice->delimiter);
    QCOMPARE(committed, presets);
    // Tapsmith's dialog hands the second pre string back as the document held it, here "ow1",
    // though it does not show it.
    if (program == Program::Tapsmith) QCOMPARE(choice->preString2, doc->symbols.preString2);
}

void DialogsTest::outputCancelKeepsNothing()
{
    auto doc = tapsmith();
    whenOpen([&](QDialog& dialog) {
        // Three kinds of change are made before Cancel: presets filled in by a target, a text
        // typed over one of them, and a choice in the other radio group.
        click(dialog, "&MATLAB");
        retype(fieldBeside(dialog, "  Post string ="), "changed");
        click(dialog, "&Single float");
        pressCancel(dialog);
    });
    QCOMPARE(runOutputDialog(nullptr, *doc).has_value(), false);
    // And the next opening shows the document's symbols again, not the abandoned ones.
    whenOpen([&](QDialog& dialog) {
        QCOMPARE(fieldBeside(dialog, "   Pre string =")->text(), QString("coeff_t coeff[ ] = {"));
        QCOMPARE(fieldBeside(dialog, "  Post string =")->text(), QString("};"));
        QCOMPARE(checkedButtonText(dialog), QString("&C/C++ Compiler|&Double float"));
    });
    // Run for the checks in the action; the dialog is left open there and then cancelled by
    // whenOpen.
    runOutputDialog(nullptr, *doc);
}

void DialogsTest::outputFieldsTakeNoMoreThanIsKept_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString forty = "0123456789012345678901234567890123456789";
    // An accented letter is one character but two bytes in UTF-8, so the 38 letters kept take 76
    // bytes.
    const QString accents = QString(40, QChar(0x00E9));
    QString clefs;  // characters beyond 16 bits, two UTF-16 units each
    // Each clef is one character made of two UTF-16 units, so the text has 40 characters and 80
    // units. left() counts units, which is why the row expects left(76) for 38 characters.
    for (int i = 0; i < 40; ++i) clefs += QString::fromUcs4(U"\U0001D11E");
    // clang-format off
    QTest::newRow("pre string") << Program::Tapsmith << "   Pre string =" << forty << forty.left(38);
    QTest::newRow("pre string1") << Program::Polesmith << "   Pre string1 =" << forty << forty.left(38);
    QTest::newRow("pre string2") << Program::Polesmith << "   Pre string2 =" << forty << forty.left(38);
    QTest::newRow("post string") << Program::Tapsmith << "  Post string =" << forty << forty.left(38);
    QTest::newRow("38 kept whole") << Program::Tapsmith << "  Post string =" << forty.left(38) << forty.left(38);
    QTest::newRow("characters, not bytes") << Program::Tapsmith << "   Pre string =" << accents << accents.left(38);
    QTest::newRow("characters, not UTF-16 units") << Program::Tapsmith << "   Pre string =" << clefs << clefs.left(76);
    // The comment marks and the delimiter hold three characters, blanks included, against 38 for
    // the pre and post strings.
    QTest::newRow("begin comment") << Program::Tapsmith << "Begin comment =" << "/***" << "/**";
    QTest::newRow("end comment") << Program::Polesmith << "  End comment =" << "**/ " << "**/";
    QTest::newRow("delimiter") << Program::Tapsmith << "    Delimiter =" << ", ;x" << ", ;";
    QTest::newRow("short kept") << Program::Tapsmith << "    Delimiter =" << ";" << ";";
    // clang-format on
}

void DialogsTest::outputFieldsTakeNoMoreThanIsKept()
{
    QFETCH(Program, program);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto doc = createDocument(program);
    whenOpen([&](QDialog& dialog) {
        QLineEdit* field = fieldBeside(dialog, label);
        retype(field, typed);
        // The field itself takes no more than is kept, typed or pasted; once full, a
        // character typed at its start changes nothing.
        QCOMPARE(field->text(), kept);
        // The limit follows from the label: the pre and post strings have "string" in theirs, the
        // other fields do not.
        const int room = label.contains("string") ? 38 : 3;
        // Counted in whole characters, so the 76 units of the clefs make 38 and the field counts
        // as full. A short text such as ";" leaves room, and the extra key is not tried on it.
        if (kept.toUcs4().size() == room) {
            // Moves the cursor to the start without selecting anything; a selection would be
            // replaced by the typed letter, and there would be room for it.
            field->home(false);
            QTest::keyClick(field, Qt::Key_Z);
            QCOMPARE(field->text(), kept);
        }
        pressOk(dialog);
    });
    const std::optional<OutputSymbols> choice = runOutputDialog(nullptr, *doc);
    QVERIFY(choice);
    // The field named "Pre string" in one program and "Pre string1" in the other is kept in the
    // same member, preString.
    const std::map<QString, const std::string*> symbols{
        {"   Pre string =", &choice->preString},    {"   Pre string1 =", &choice->preString},
        {"   Pre string2 =", &choice->preString2},  {"  Post string =", &choice->postString},
        {"Begin comment =", &choice->beginComment}, {"  End comment =", &choice->endComment},
        {"    Delimiter =", &choice->delimiter}};
    QCOMPARE(QString::fromStdString(*symbols.at(label)), kept);
}

void DialogsTest::bandSpecsRows_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<FilterClass>("filterClass");
    QTest::addColumn<int>("bandCount");
    QTest::addColumn<QStringList>("rows");
    // The three rows that every class shows. The amplitude row stands above them only for
    // Tapsmith's class Other.
    const QStringList below{"deviation", "low frequency", "high frequency"};
    QTest::newRow("Tapsmith low pass") << Program::Tapsmith << FilterClass::LowPass << 2
                                       << QStringList{"band number (1..2)"} + below;
    QTest::newRow("Tapsmith band stop") << Program::Tapsmith << FilterClass::BandStop << 3
                                        << QStringList{"band number (1..3)"} + below;
    QTest::newRow("Tapsmith Other 5") << Program::Tapsmith << FilterClass::Other << 5
                                      << QStringList{"band number (1..5)", "amplitude"} + below;
    QTest::newRow("Tapsmith Other 1") << Program::Tapsmith << FilterClass::Other << 1
                                      << QStringList{"band number (1..1)", "amplitude"} + below;
    // Polesmith lists its bands one by one where Tapsmith gives a range: "1,2" against "1..2".
    QTest::newRow("Polesmith high pass") << Program::Polesmith << FilterClass::HighPass << 2
                                         << QStringList{"band number (1,2)"} + below;
    QTest::newRow("Polesmith band pass") << Program::Polesmith << FilterClass::BandPass << 3
                                         << QStringList{"band number (1,2,3)"} + below;
}

void DialogsTest::bandSpecsRows()
{
    QFETCH(Program, program);
    QFETCH(FilterClass, filterClass);
    QFETCH(int, bandCount);
    QFETCH(QStringList, rows);
    auto doc = createDocument(program);
    doc->spec.filterClass = filterClass;
    doc->spec.bandCount = bandCount;
    BandSpecsDialog box(nullptr, *doc);
    box.show();
    QCOMPARE(box.windowTitle(), QString("Band specs"));
    // Since the box does not block, the tests work on it directly, without whenOpen.
    QVERIFY(!box.isModal());
    QCOMPARE(shownRows(box), rows);
    // All fields start empty. The amplitude is asked for even where its row is not shown, and then
    // reads as empty too.
    for (BandField f : {BandField::Number, BandField::Amplitude, BandField::Deviation, BandField::Low, BandField::High})
        QCOMPARE(box.fieldText(f), std::string());
    QVERIFY(findButton(box, "Apply") && findButton(box, "Close"));
    if (program == Program::Tapsmith && filterClass == FilterClass::Other) grabTo(box, "band_specs_other");
}

void DialogsTest::bandSpecsFollowsClass()
{
    auto doc = tapsmith();
    BandSpecsDialog box(nullptr, *doc);
    box.show();
    const QStringList below{"deviation", "low frequency", "high frequency"};
    QCOMPARE(shownRows(box), QStringList{"band number (1..2)"} + below);

    // The core writes the fields of the new class first, then asks for the layout.
    doc->spec.filterClass = FilterClass::Other;
    doc->spec.bandCount = 4;
    // The amplitude is written while its row is still hidden. The text has to survive the layout
    // change that brings the row up.
    box.setFieldText(BandField::Amplitude, "1.000000");
    box.syncLayout();
    // The parentheses around the expected list keep the macro from taking the comma inside the
    // braces as a separator between its arguments.
    QCOMPARE(shownRows(box), (QStringList{"band number (1..4)", "amplitude"} + below));
    QCOMPARE(box.fieldText(BandField::Amplitude), std::string("1.000000"));

    // Same class with another count: the range in the label follows and the amplitude stays as it
    // was.
    doc->spec.bandCount = 6;
    box.syncLayout();
    QCOMPARE(shownRows(box), (QStringList{"band number (1..6)", "amplitude"} + below));
    QCOMPARE(box.fieldText(BandField::Amplitude), std::string("1.000000"));

    doc->spec.filterClass = FilterClass::BandPass;
    doc->spec.bandCount = 3;
    box.syncLayout();
    QCOMPARE(shownRows(box), QStringList{"band number (1..3)"} + below);
    // Once the class has no amplitude, its field reads as empty, although nothing has written to
    // it.
    QCOMPARE(box.fieldText(BandField::Amplitude), std::string());

    auto iir = createDocument(Program::Polesmith);
    BandSpecsDialog poleBox(nullptr, *iir);
    poleBox.show();
    iir->spec.filterClass = FilterClass::BandStop;
    iir->spec.bandCount = 3;
    poleBox.syncLayout();
    QCOMPARE(shownRows(poleBox), QStringList{"band number (1,2,3)"} + below);
    // Polesmith's class changes only rewrite the fields; the range follows all the same.
    iir->spec.filterClass = FilterClass::LowPass;
    iir->spec.bandCount = 2;
    // syncLayout is not called this time. Writing any field is enough to bring the label from
    // "1,2,3" to "1,2".
    poleBox.setFieldText(BandField::Deviation, " ");
    QCOMPARE(shownRows(poleBox), QStringList{"band number (1,2)"} + below);
}

void DialogsTest::bandSpecsFieldsByName_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<BandField>("field");
    QTest::addColumn<bool>("present");
    QTest::newRow("number") << Program::Tapsmith << BandField::Number << true;
    QTest::newRow("amplitude") << Program::Tapsmith << BandField::Amplitude << true;
    QTest::newRow("deviation") << Program::Tapsmith << BandField::Deviation << true;
    QTest::newRow("low") << Program::Tapsmith << BandField::Low << true;
    QTest::newRow("high") << Program::Tapsmith << BandField::High << true;
    QTest::newRow("Polesmith amplitude") << Program::Polesmith << BandField::Amplitude << false;
    QTest::newRow("Polesmith high") << Program::Polesmith << BandField::High << true;
}

void DialogsTest::bandSpecsFieldsByName()
{
    QFETCH(Program, program);
    QFETCH(BandField, field);
    QFETCH(bool, present);
    auto doc = createDocument(program);
    // Tapsmith takes the class Other because only there is an amplitude row. The band count stays
    // at a new document's 2, which the label looked up further down relies on.
    doc->spec.filterClass = program == Program::Tapsmith ? FilterClass::Other : FilterClass::LowPass;
    BandSpecsDialog box(nullptr, *doc);
    // For Polesmith's amplitude, which has no field, the text is simply dropped; the loop below
    // then finds every field empty.
    box.setFieldText(field, "0.250000");
    const std::array all{BandField::Number, BandField::Amplitude, BandField::Deviation, BandField::Low,
                         BandField::High};
    // The other fields are checked as well, so that a text landing in the wrong one is caught.
    for (BandField other : all)
        QCOMPARE(box.fieldText(other), std::string(other == field && present ? "0.250000" : ""));
    if (!present) return;
    // The text stands in the field beside the field's own label.
    const QString label = field == BandField::Number ? "band number (1..2)" : rowLabel(field);
    // The box is not shown in this test; fieldBeside goes by the buddy alone and does not need it
    // to be.
    QLineEdit* shown = fieldBeside(box, label);
    QVERIFY(shown);
    QCOMPARE(shown->text(), QString("0.250000"));
}

void DialogsTest::bandNumberEditedOnlyByTyping()
{
    auto doc = tapsmith();
    BandSpecsDialog box(nullptr, *doc);
    box.show();
    QSignalSpy edited(&box, &BandSpecsDialog::bandNumberEdited);
    QLineEdit* number = fieldBeside(box, "band number (1..2)");
    QVERIFY(number);
    QTest::keyClicks(number, "12");
    // One signal for each change by key: two for the digits, and a third for the backspace, which
    // leaves "1".
    QCOMPARE(edited.count(), 2);
    QTest::keyClick(number, Qt::Key_Backspace);
    QCOMPARE(edited.count(), 3);
    QCOMPARE(box.fieldText(BandField::Number), std::string("1"));

    box.setFieldText(BandField::Number, "2");
    box.setFieldText(BandField::Deviation, "0.050000");
    QTest::keyClicks(fieldBeside(box, "low frequency"), "0.3");
    // Still 3: neither the two texts set by the program, one of them in the number field itself,
    // nor typing in another field counts as an edit of the band number.
    QCOMPARE(edited.count(), 3);
}

void DialogsTest::applyAndEnterKeepBoxOpen()
{
    auto doc = tapsmith();
    BandSpecsDialog box(nullptr, *doc);
    box.show();
    QSignalSpy applied(&box, &BandSpecsDialog::applyRequested);
    QSignalSpy closed(&box, &BandSpecsDialog::closed);
    click(box, "Apply");
    QCOMPARE(applied.count(), 1);
    for (const char* label : {"band number (1..2)", "deviation", "high frequency"}) {
        QLineEdit* field = fieldBeside(box, label);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    // One from the Apply button and one from Enter in each of the three fields.
    QCOMPARE(applied.count(), 4);
    QCOMPARE(closed.count(), 0);
    QVERIFY(box.isVisible());
}

void DialogsTest::closingEndsBoxOnce_data()
{
    // The text is also the script: its beginning and its end are tested separately below, so
    // "button then close" clicks Close and then asks the box to close as well.
    QTest::addColumn<QString>("how");
    QTest::newRow("Close button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close request") << "close";
    QTest::newRow("close request after Close") << "button then close";
    QTest::newRow("Close twice") << "button then reject";
}

void DialogsTest::closingEndsBoxOnce()
{
    QFETCH(QString, how);
    auto doc = tapsmith();
    // Made with new because the box deletes itself once closed. The QPointer turns null when that
    // happens, which the last check waits for.
    QPointer<BandSpecsDialog> box = new BandSpecsDialog(nullptr, *doc);
    box->show();
    QSignalSpy closed(box.data(), &BandSpecsDialog::closed);
    QSignalSpy applied(box.data(), &BandSpecsDialog::applyRequested);
    if (how.startsWith("button")) click(*box, "Close");
    if (how == "escape") QTest::keyClick(fieldBeside(*box, "deviation"), Qt::Key_Escape);
    if (how.endsWith("close")) box->close();
    if (how.endsWith("reject")) box->reject();
    // One signal even in the rows that close the box twice.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(applied.count(), 0);
    QVERIFY(!box->isVisible());
    // The deletion comes with the event loop and not at once, so it is waited for; until then the
    // box can still be asked whether it is visible.
    QTRY_VERIFY(box.isNull());
}

// Makes the application object and runs the tests. The class with Q_OBJECT is defined in this
// source file, so its moc output has to be included here, after the class.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
