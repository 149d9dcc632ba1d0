// The programs under a locale with a decimal comma. The application object takes the C
// library's locale from the environment as it is made, and a number written through
// that locale read "0...0,225" in the listing, which a C compiler takes for two values.
// This program starts as Tapsmith starts, through createApplication, with LC_ALL set
// to de_DE.UTF-8, and checks that every number written or read keeps the point.

#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>

#include "document/commands.h"
#include "document/design_file.h"
#include "document/number_text.h"
#include "document/text_parse.h"
#include "programs/tapsmith/fir_driver.h"
#include "ui/coefficient_window.h"
#include "ui/main_window.h"
#include "ui/program_main.h"

namespace {

constexpr const char* COMMA_LOCALE = "de_DE.UTF-8";

bool commaLocaleInstalled()
{
    const locale_t comma = newlocale(LC_ALL_MASK, COMMA_LOCALE, static_cast<locale_t>(0));
    if (!comma) return false;
    freelocale(comma);
    return true;
}

QString manualPath() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../apps/tapsmith/manual.txt"; }

// Closes every modal window that opens and keeps its text: a refused field must fail the
// test, not wait for a click.
class ModalWatch : public QObject {
public:
    ModalWatch()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) texts << box->text();
            else texts << w->metaObject()->className();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// Puts LC_NUMERIC of the process back to the comma for one test row, as a library that
// sets the locale again after the start would; the row's end restores what was there.
class LaterCommaNumbers {
public:
    explicit LaterCommaNumbers(bool on) : on_(on)
    {
        if (!on_) return;
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        set_ = std::setlocale(LC_NUMERIC, COMMA_LOCALE) != nullptr;
    }
    ~LaterCommaNumbers()
    {
        if (set_) std::setlocale(LC_NUMERIC, previous_.c_str());
    }
    bool ok() const { return !on_ || set_; }

private:
    bool on_;
    std::string previous_;
    bool set_ = false;
};

}  // namespace

class LocaleTest : public QObject {
    Q_OBJECT

public:
    explicit LocaleTest(bool commaLocale) : commaLocale_(commaLocale) {}

private slots:
    void initTestCase()
    {
        if (!commaLocale_)
            QSKIP("the locale de_DE.UTF-8 is not installed, so no comma locale can be set; scripts/setup generates it");
    }

    // Without this the other checks prove nothing: the start did take the environment's
    // locale, and that locale writes the comma.
    void theStartTookTheCommaLocaleOfTheEnvironment()
    {
        QCOMPARE(QString(std::setlocale(LC_CTYPE, nullptr)), QString(COMMA_LOCALE));
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        const locale_t comma = newlocale(LC_ALL_MASK, COMMA_LOCALE, static_cast<locale_t>(0));
        QVERIFY(comma);
        const locale_t previous = uselocale(comma);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", 0.225);
        uselocale(previous);
        freelocale(comma);
        QCOMPARE(QString(text), QStringLiteral("0,225"));
    }

    void theStartPutsNumbersBackToThePoint()
    {
        QCOMPARE(QString(std::localeconv()->decimal_point), QStringLiteral("."));
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", 0.225);
        QCOMPARE(QString(text), QStringLiteral("0.225"));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
        QCOMPARE(QLocale().toString(0.225), QStringLiteral("0.225"));
        bool ok = false;
        QCOMPARE(QLocale().toDouble(QStringLiteral("0.5"), &ok), 0.5);
        QVERIFY(ok);
        QDoubleValidator validator(0.0, 1.0, 6);
        QString typed = QStringLiteral("0.5");
        int at = 0;
        QCOMPARE(validator.validate(typed, at), QValidator::Acceptable);
    }

    void coreTextsUseThePoint_data()
    {
        QTest::addColumn<bool>("laterComma");
        QTest::newRow("as started") << false;
        QTest::newRow("comma numbers set again later") << true;
    }
    void coreTextsUseThePoint()
    {
        QFETCH(bool, laterComma);
        const LaterCommaNumbers later(laterComma);
        QVERIFY(later.ok());
        QCOMPARE(formatText("%f", {0.225}), std::string("0.225000"));
        QCOMPARE(formatText("%.15E,", {3.0517578125e-05}), std::string("3.051757812500000E-005,"));
        QCOMPARE(formatText("%s %.10G...%.10G %s", {"", 0.0, 0.225, ""}), std::string(" 0...0.225 "));
        QCOMPARE(formatText("% -8g|%-.3f", {0.5, 0.1}), std::string(" 0.5    |0.100"));
        QCOMPARE(parseSingle("0.5"), std::optional<double>(0.5));
        QCOMPARE(parseSingle("0.3"), std::optional<double>(0.30000001192092896));
        QCOMPARE(parseSingle("1,5"), std::optional<double>());
    }

    void designFilesUseThePoint_data() { coreTextsUseThePoint_data(); }
    void designFilesUseThePoint()
    {
        QFETCH(bool, laterComma);
        const LaterCommaNumbers later(laterComma);
        QVERIFY(later.ok());
        QCOMPARE(exactNumberText(0.225), std::string("0.225"));
        QCOMPARE(exactNumberText(-26.020599913279625), std::string("-26.020599913279625"));
        QCOMPARE(parseExactNumber("0.225"), std::optional<double>(0.225));
        QCOMPARE(parseExactNumber("0,225"), std::optional<double>());
        const std::unique_ptr<DesignDocument> doc = createDocument(Program::Tapsmith);
        const DesignSettings settings = designSettingsOf(*doc, "21");
        const std::string text = designFileText(settings);
        QVERIFY2(text.find("\nband1.high = 0.225\n") != std::string::npos, text.c_str());
        QVERIFY(readDesignFileText(text, "lowpass.tapsmith", Program::Tapsmith).settings == settings);
    }

    void theWindowWritesAndReadsThePoint_data() { coreTextsUseThePoint_data(); }
    void theWindowWritesAndReadsThePoint()
    {
        QFETCH(bool, laterComma);
        TapsmithEngine engine;
        MainWindow window(Program::Tapsmith, engine, manualPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const LaterCommaNumbers later(laterComma);
        QVERIFY(later.ok());
        ModalWatch modals;

        auto* sizeBox = qobject_cast<QLineEdit*>(window.childControl(CmdSizeBoxNotify));
        QVERIFY(sizeBox);
        QCOMPARE(sizeBox->text(), QStringLiteral("21"));
        QTest::mouseClick(qobject_cast<QPushButton*>(window.childControl(CmdCompute)), Qt::LeftButton);
        QVERIFY(window.document().designValid);

        // The listing: band edges and deviations in the header, one value a line.
        const QString listing = QString::fromStdString(window.coefficientWindow()->text());
        QVERIFY2(listing.contains(" 0...0.225 \r\n"), qPrintable(listing));
        QVERIFY2(!listing.contains(QRegularExpression("\\d,\\d")), qPrintable(listing));
        const QRegularExpression value("^-?\\d\\.\\d{15}E[-+]\\d{3},?\r$", QRegularExpression::MultilineOption);
        QCOMPARE(listing.count(value), 21);

        // The band-specs box: the fields are written with the point and typed ones read.
        QTest::mouseClick(qobject_cast<QPushButton*>(window.childControl(CmdSpecs)), Qt::LeftButton);
        BandSpecsDialog* box = window.bandDialog();
        QVERIFY(box);
        box->setFieldText(BandField::Number, "1");
        window.dispatch(CmdRefreshBandDialog);
        QCOMPARE(box->fieldText(BandField::Low), std::string("0"));
        QCOMPARE(box->fieldText(BandField::High), std::string("0.225"));
        QVERIFY(box->fieldText(BandField::Deviation).find(',') == std::string::npos);
        QPushButton* apply = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == "Apply") apply = b;
        QVERIFY(apply);
        box->setFieldText(BandField::High, "0.2");
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(modals.texts, QStringList());
        QCOMPARE(window.document().spec.bands[0].highEdge, static_cast<double>(0.2f));
        QCOMPARE(box->fieldText(BandField::High), std::string("0.2"));
    }

private:
    bool commaLocale_;
};

int main(int argc, char** argv)
{
    // The environment names the comma locale before the application is made, as a user's
    // session would; the application then takes it over as the programs' start does.
    const bool commaLocale = commaLocaleInstalled();
    if (commaLocale) setenv("LC_ALL", COMMA_LOCALE, 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = createApplication(argc, argv, Program::Tapsmith);
    LocaleTest test(commaLocale);
    return QTest::qExec(&test, argc, argv);
}

#include "locale_test.moc"
