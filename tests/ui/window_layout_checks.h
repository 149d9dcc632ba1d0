#pragma once
// What a user sees of the main window, checked for texts that the window's edge cuts or
// that another text or control covers: the texts' widths, as the window's font gives
// them, against the rectangles they stand in. Shared by the window tests at every scale.

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <functional>
#include <vector>

#include "document/commands.h"
#include "document/quantize.h"
#include "ui/client_area.h"
#include "ui/main_window.h"
#include "ui/plot_text_layout.h"

namespace layout_checks {

inline QString describe(const QRect& r)
{
    return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rectangle a text covers in `metrics`, from its top left corner.
inline QRect textRect(QPoint at, const QString& text, const QFontMetrics& metrics)
{
    return QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height()));
}

// Everything cut or covered in the main window as it is laid out now; empty when a user
// can read all of it.
inline QStringList cutOrCovered(MainWindow& window)
{
    QStringList problems;
    const DesignDocument& doc = window.document();
    ClientArea* client = window.clientArea();
    const QRect area = client->rect();
    const QFont font = client->font();
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics metrics(font), bold(boldFont);
    const int cw = doc.view.metrics.width;

    // The menu titles all stand in the menu bar, none moved into its overflow button.
    QMenuBar* bar = window.menuBar();
    for (QAction* menu : bar->actions()) {
        const QRect g = bar->actionGeometry(menu);
        if (g.isEmpty() || g.right() >= bar->width())
            problems << "menu " + menu->text() + " " + describe(g) + " beyond the menu bar";
    }

    // The controls: inside the client area, apart, each text whole inside its frame.
    std::vector<QRect> controls;
    const int uniform = doc.traits().uniformCommand;
    for (int id : {int(CmdCompute), int(CmdEstimate), int(CmdSizeBoxNotify), uniform, int(CmdSpecs), int(CmdCoeffs)}) {
        QWidget* control = window.childControl(id);
        const QRect g = control->geometry();
        if (!area.contains(g)) problems << QString("control %1 %2 beyond the window").arg(id).arg(describe(g));
        for (const QRect& other : controls)
            if (other.intersects(g)) problems << QString("control %1 covers another").arg(id);
        controls.push_back(g);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (button->fontMetrics().horizontalAdvance(button->text()) > inside.width())
                problems << "button " + button->text() + " cut";
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            QStyleOptionFrame option;
            option.initFrom(box);
            option.rect = box->rect();
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            if (box->fontMetrics().horizontalAdvance(box->text()) > inside.width() - 4)
                problems << "size box text " + box->text() + " cut";
        }
    }

    // Texts painted on the client area: whole, inside it and their own area, over no
    // control and no other text.
    struct Painted {
        QString name;
        QRect rect;
    };
    std::vector<Painted> painted;
    const auto paintedArea = [&](const QString& name, const QRect& r, const QRect& within) {
        if (!area.contains(r)) problems << name + " " + describe(r) + " beyond the window";
        if (!within.contains(r)) problems << name + " " + describe(r) + " outside its area " + describe(within);
        for (const QRect& c : controls)
            if (c.intersects(r)) problems << name + " " + describe(r) + " under a control";
        for (const Painted& other : painted)
            if (other.rect.intersects(r)) problems << name + " " + describe(r) + " over " + other.name;
        painted.push_back({name, r});
    };
    const auto paintedText = [&](const QString& name, const PlacedText& placed, const QString& whole,
                                 const QFontMetrics& m, const QRect& within) {
        if (placed.text != whole) problems << name + " cut to \"" + placed.text + "\"";
        paintedArea(name, textRect(placed.at, whole, m), within);
    };
    const auto qrect = [](const PixelRect& p) {
        return QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
    };

    // The label's visible characters keep half an average character width from the
    // controls beside it.
    const QString label = QString::fromLatin1(doc.traits().countLabel).trimmed();
    const PlacedText count = placeCountLabel(doc, metrics);
    paintedText("count label", PlacedText{label, count.at, 0}, label, metrics, area);
    for (const QRect& c : controls)
        if (c.intersects(textRect(count.at, label, metrics).adjusted(-cw / 2, 0, cw / 2, 0)))
            problems << "count label touches a control";

    if (!doc.plotTitle.empty())
        paintedText("title", placeTitle(doc, metrics), QString::fromStdString(doc.plotTitle), metrics,
                    qrect(doc.view.titleRect));
    const QString warning = QString::fromStdString(roundingWarningLine(doc.designed));
    if (!doc.plotTitle.empty() && !warning.isEmpty())
        paintedText("warning", placeWarning(doc, bold), warning, bold, qrect(doc.view.titleRect));

    // Each band's four lines, whole, as one block beside the other bands' blocks.
    const BandReports reports = placeBandReports(doc, font);
    const QFontMetrics reportMetrics(reports.font);
    for (int i = 0; i < static_cast<int>(reports.reports.size()); ++i) {
        const QString name = QString("report %1").arg(i + 1);
        QRect block;
        for (const PlacedText& line : reports.reports[i]) {
            if (line.text.endsWith(QChar(0x2026))) problems << name + " cut to \"" + line.text + "\"";
            block |= textRect(line.at, line.text, reportMetrics);
        }
        // A window that leaves room for them keeps the long forms of up to four bands.
        if (doc.spec.bandCount <= 4 && reports.reports[i][1].text.startsWith("d="))
            problems << name + " in the short form";
        paintedArea(name, block, qrect(doc.view.infoRect));
    }

    // The plot lies below everything above it.
    const QRect plot = qrect(doc.view.plotRect);
    for (const Painted& p : painted)
        if (p.rect.intersects(plot)) problems << p.name + " over the plot";
    return problems;
}

// The states of the window the checks look at, by name, for `program`.
inline QStringList states(Program program)
{
    QStringList names{"start", "designed"};
    if (program == Program::Tapsmith)
        names << "high pass designed"
              << "Hz high pass designed"
              << "Other 8 designed"
              << "Hz Other 8 designed";
    else
        names << "band pass designed"
              << "Hz band stop designed"
              << "fixed point, unstable"
              << "band stop fixed point";
    return names;
}

// Brings a freshly opened window into the state `name`. `answer` accepts the modal
// dialog that opens next, after `fill` has filled it in: the test's own way of
// answering dialogs.
using Answer = std::function<void(std::function<void(QWidget*)> fill)>;
inline void driveTo(MainWindow& window, const QString& name, const Answer& answer)
{
    const auto trigger = [&](int id) { window.menuAction(id)->trigger(); };
    if (name.startsWith("Hz")) {
        answer([](QWidget* w) {
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->text() == "&Hz") b->click();
            w->findChild<QLineEdit*>()->setText("10000");
        });
        trigger(CmdXScale);
    }
    if (name.contains("high pass")) trigger(CmdHighPass);
    if (name.contains("band pass")) trigger(CmdBandPass);
    if (name.contains("band stop")) trigger(CmdBandStop);
    if (name.contains("Other 8")) {
        answer([](QWidget* w) { w->findChild<QLineEdit*>()->setText("8"); });
        trigger(CmdOtherClass);
    }
    if (name.contains("fixed point")) trigger(CmdPrecisionFixed16);
    if (name.contains("unstable")) window.setSizeBoxText("12");
    if (name != "start") window.dispatch(CmdCompute);
}

// The table of a window-layout test: each program, each of its states, at the start-up
// size and at the smallest size.
inline void addLayoutRows()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("smallest");
    for (Program program : {Program::Tapsmith, Program::Polesmith})
        for (const QString& state : states(program))
            for (bool smallest : {false, true})
                QTest::addRow("%s, %s, %s", programTraits(program).name, qPrintable(state),
                              smallest ? "640x480" : "start-up size")
                    << program << state << smallest;
}

}  // namespace layout_checks
