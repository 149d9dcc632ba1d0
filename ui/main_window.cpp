#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "app/band_editing.h"
#include "app/file_commands.h"
#include "app/fit.h"
#include "app/plot/view_commands.h"
#include "app/settings.h"
#include "document/commands.h"
#include "document/number_text.h"
#include "document/text_parse.h"
#include "output/listing.h"
#include "ui/client_area.h"
#include "ui/coefficient_window.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"
#include "ui/program_menus.h"
#include "ui/save_file_dialog.h"
#include "ui/text_viewer.h"

namespace {

// Character metrics of the window's font: average width, height with leading, and the
// width of capitals (half as wide again in a proportional font).
CharMetrics measureFont(const QFont& font)
{
    // Positions and sizes are multiples of these metrics, so width and height are kept at 1 or
    // more. A proportional font with an average width of 7 gets a capital width of 21 / 2 = 10.
    const QFontMetrics fm(font);
    CharMetrics m;
    m.width = std::max(1, fm.averageCharWidth());
    m.height = std::max(1, fm.height() + fm.leading());
    m.capitalWidth = QFontInfo(font).fixedPitch() ? m.width : (3 * m.width) / 2;
    return m;
}

QString displayText(std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero byte.
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Right and bottom are exclusive: left 10 and right 30 give a width of 20, covering columns 10 to
// 29.
QRect pixelRect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

MainWindow::MainWindow(Program program, DesignEngine& engine, const QString& manualPath, QWidget* parent)
    : QMainWindow(parent), program_(program), manualPath_(manualPath)
{
    const ProgramTraits& traits = programTraits(program);
    programName_ = traits.name;
    setObjectName(programName_);
    setWindowTitle(programName_);

    buildMenus();
    client_ = new ClientArea(this);
    setCentralWidget(client_);
    const CharMetrics metrics = measureFont(client_->font());

    coeffs_ = new CoefficientWindow(this, programName_, metrics.width, metrics.height);
    connect(coeffs_, &CoefficientWindow::userEdited, this, [this] {
        if (!doc_) return;
        doc_->listingDirty = true;
        if (doc_->listingEdited || !cycle_) return;
        doc_->listingEdited = true;
        ::setCoefficientWindowTitle(*cycle_);
    });

    doc_ = createDocument(program, metrics);
    if (!doc_) {
        beep();
        messageBox(MessageOwner::NoWindow, "Insufficient memory", "ERROR", MessageIcon::Exclamation,
                   MessageButtons::Ok);
        return;
    }
    cycle_ = std::make_unique<DesignCycle>(*doc_, *this, engine, buildCoefficientListing);

    createChildControls(metrics);
    cycle_->send(CmdStartupReset);
    // The start-up design is the one a changed design is told from until a file is opened or saved.
    keepDesignAsSaved(*cycle_);
    ::setMainWindowTitle(*cycle_);

    // Wide enough for the design title that starts at 90 character widths. The window
    // keeps at least 640 by 480 pixels, and the width of its row of controls; the plot
    // lays the title out below the controls when it is narrower than the title needs.
    QSize size(150 * metrics.width, 44 * metrics.height);
    QSize least(std::max(640, 90 * metrics.width), 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        least = least.boundedTo(screen->availableGeometry().size());
    }
    setMinimumSize(least);
    resize(size.expandedTo(least));
    client_->attach(cycle_.get());
    // A drag's release changes the design without a command: the title's changed mark follows.
    client_->installEventFilter(this);
    syncMenuChecks();
    client_->setFocus();
}

MainWindow::~MainWindow()
{
    // The child windows report to the cycle; they go before the document does.
    closed_ = true;
    // Left to Qt, the child widgets would be deleted by the base class destructor, after the
    // members doc_ and cycle_ are gone. The filter is removed first so that focus events during
    // the teardown no longer come to this window.
    if (sizeBox_) sizeBox_->removeEventFilter(this);
    delete bandDialog_.data();
    delete coeffs_;
    coeffs_ = nullptr;
    if (client_) {
        // The client area lets go of the cycle before it is deleted. takeCentralWidget hands
        // ownership back, so the delete here is the one that frees it; the size box and the
        // buttons are its children and go with it, which is why sizeBox_ is cleared too.
        client_->attach(nullptr);
        delete takeCentralWidget();
        client_ = nullptr;
        sizeBox_ = nullptr;
    }
}

void MainWindow::buildMenus()
{
    for (const MenuPopup& popup : programMenus(program_)) {
        QMenu* menu = menuBar()->addMenu(popup.title);
        // The class, precision, prototype and structure items each carry one check mark
        // among them, and the menu draws them as the choice of one.
        QActionGroup* oneOf = nullptr;
        // The action group is created anew for each popup, so a choice in one menu does not clear
        // a mark in another.
        for (const MenuItem& item : popup.items) {
            // An id of 0 marks a separator, which gets no action and no entry in actions_.
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            action->setCheckable(item.checkable);
            if (item.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            switch (commandRole(program_, item.id)) {
            case CommandRole::StandardClass:
            case CommandRole::OtherClass:
            case CommandRole::Precision:
            case CommandRole::OtherPrecision:
            case CommandRole::Prototype:
            case CommandRole::Structure:
                // An item of these roles that carries no check mark stays out of the exclusive
                // group.
                if (!item.checkable) break;
                if (!oneOf) oneOf = new QActionGroup(menu);
                oneOf->addAction(action);
                break;
            default: break;
            }
            actions_[item.id] = action;
            const int id = item.id;
            // triggered comes from the user's choice and not from setChecked, so syncMenuChecks
            // can set the marks without dispatching commands again. The id is captured by value
            // because the connection outlives the loop.
            connect(action, &QAction::triggered, this, [this, id] { dispatch(id); });
        }
    }
}

void MainWindow::createChildControls(const CharMetrics& m)
{
    // The row is laid out in character cells without a layout manager. With cells of 8 by 16
    // pixels, y is 4, the height is 24, and COMPUTE starts at 16 and is 96 wide.
    const int cw = m.width;
    const int ch = m.height;
    const int y = ch / 4;
    const int h = ch + ch / 2;
    const ProgramTraits& traits = doc_->traits();
    struct Button {
        const char* text;
        int id;
        int x;
        const char* name;
    };
    const Button buttons[] = {
        {"COMPUTE", CmdCompute, 2, "computeButton"},
        {traits.sizeButton, CmdEstimate, 16, "sizeButton"},
        {"UNIFORM", traits.uniformCommand, 48, "uniformButton"},
        {"SPECS...", CmdSpecs, 62, "specsButton"},
        {"COEFFS...", CmdCoeffs, 76, "coeffsButton"},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.text, client_);
        button->setObjectName(b.name);
        button->setProperty("controlId", b.id);
        button->setGeometry(b.x * cw, y, 12 * cw, h);
        button->setAutoDefault(false);
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { dispatch(id); });
        controls_[b.id] = button;
    }
    sizeBox_ = new QLineEdit(client_);
    sizeBox_->setObjectName("sizeBox");
    sizeBox_->setProperty("controlId", int(CmdSizeBoxNotify));
    sizeBox_->setAlignment(Qt::AlignRight);
    sizeBox_->setMaxLength(FIELD_CHARACTERS_READ);  // no more than the design reads
    // The box takes columns 40 to 46, between the size button, which ends at 28, and UNIFORM,
    // which starts at 48.
    sizeBox_->setGeometry(40 * cw, y, 6 * cw, h);
    controls_[CmdSizeBoxNotify] = sizeBox_;
    // Every change of its text, and every focus change, is a notification to the cycle.
    connect(sizeBox_, &QLineEdit::textChanged, this, [this] { dispatch(CmdSizeBoxNotify); });
    sizeBox_->installEventFilter(this);
    // Enter in the plot area does the same as the COMPUTE button.
    connect(client_, &ClientArea::enterPressed, this, [this] { dispatch(CmdCompute); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sizeBox_ && !closed_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus moving between the main window's own controls counts; the window losing
        // or regaining activation (another window, a message box, a menu) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            dispatch(CmdSizeBoxNotify);
    }
    if (watched == client_ && !closed_ && event->type() == QEvent::MouseButtonRelease) {
        // After the client area has handled the release.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (cycle_ && !closed_) ::setMainWindowTitle(*cycle_);
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction* MainWindow::menuAction(int id) const
{
    // find is used instead of operator[], which would add a null action for an unknown id;
    // syncMenuChecks would then dereference it.
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QWidget* MainWindow::childControl(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void MainWindow::syncMenuChecks()
{
    if (!doc_) return;
    const DesignDocument& doc = *doc_;
    for (const auto& [id, action] : actions_) {
        if (!action->isCheckable()) continue;
        bool on = false;
        switch (commandRole(program_, id)) {
        case CommandRole::StandardClass:
        // The class items have consecutive ids from CmdLowPass on, in the order of FilterClass:
        // the class with value 2 checks the item CmdLowPass + 2. dispatch relies on the same order
        // in the other direction.
        case CommandRole::OtherClass: on = static_cast<int>(doc.spec.filterClass) == id - CmdLowPass; break;
        case CommandRole::Precision:
        // Values of Precision, AnalogPrototype and FilterStructure are compared with command ids
        // directly, so changing either side's numbers breaks both the marks and the casts in
        // dispatch.
        case CommandRole::OtherPrecision: on = static_cast<int>(doc.precision) == id; break;
        case CommandRole::Prototype: on = static_cast<int>(doc.prototype) == id; break;
        case CommandRole::Structure: on = static_cast<int>(doc.structure) == id; break;
        case CommandRole::AutoCompute: on = doc.autoCompute; break;
        case CommandRole::AutoEstimate: on = doc.autoEstimate; break;
        case CommandRole::LiveDesign: on = doc.liveDesign; break;
        case CommandRole::ShowPhase: on = doc.showPhase; break;
        default: break;
        }
        action->setChecked(on);
    }
}

void MainWindow::dispatch(int id)
{
    if (!cycle_ || closed_) return;
    DesignCycle& cycle = *cycle_;
    DesignDocument& doc = *doc_;
    switch (commandRole(program_, id)) {
    case CommandRole::FileNew: newListing(cycle); break;
    case CommandRole::FileSave: saveListing(cycle); break;
    case CommandRole::FileSaveAs: saveListingAs(cycle); break;
    case CommandRole::FileOpenDesign: openDesign(cycle); break;
    case CommandRole::FileSaveDesignAs: saveDesignAs(cycle); break;
    case CommandRole::FileExit: close(); return;
    case CommandRole::Compute: cycle.compute(); break;
    case CommandRole::ViewCommand: viewCommand(cycle, id); break;
    case CommandRole::XScale:
        if (const auto choice = runXAxisDialog(this, doc))
            confirmFrequencyAxis(cycle, choice->units, choice->samplingRate);
        break;
    case CommandRole::YScale:
        if (const auto units = runYAxisDialog(this, doc)) changeMagnitudeUnits(cycle, *units);
        break;
    case CommandRole::AutoCompute: cycle.setAutoCompute(!doc.autoCompute); break;
    case CommandRole::AutoEstimate: cycle.setAutoEstimate(!doc.autoEstimate); break;
    case CommandRole::LiveDesign: cycle.setLiveDesign(!doc.liveDesign); break;
    // A search ends in a design that replaces the listing: typed edits are asked about first.
    case CommandRole::FitSize:
        if (cycle.confirmListingReplaced()) fitSize(cycle);
        break;
    case CommandRole::FitWordLength:
        if (cycle.confirmListingReplaced()) fitWordLength(cycle);
        break;
    case CommandRole::UsersManual: openUsersManual(); break;
    case CommandRole::About: runAboutDialog(this, doc.traits()); break;
    case CommandRole::StandardClass:
        selectFilterClass(cycle, static_cast<FilterClass>(id - CmdLowPass), std::nullopt);
        break;
    case CommandRole::OtherClass:
        if (const auto choice = runOtherClassDialog(this, doc)) selectFilterClass(cycle, FilterClass::Other, *choice);
        break;
    case CommandRole::Specs: toggleBandDialog(); break;
    case CommandRole::CycleCommand: cycle.send(id); break;
    case CommandRole::FixedScaling:
        if (const auto scaling = runScalingDialog(this, doc)) chooseScaling(cycle, *scaling);
        break;
    case CommandRole::Estimate: cycle.estimate(); break;
    case CommandRole::ApplyBand: applyBandFields(cycle); break;
    case CommandRole::Coeffs: toggleCoefficientWindow(); break;
    case CommandRole::PlotResolution:
        if (const auto resolution = runPlotResolutionDialog(this, doc)) cycle.changePlotResolution(*resolution);
        break;
    case CommandRole::Ngrid:
        if (const auto ngrid = runNgridDialog(this, doc)) chooseNgrid(cycle, *ngrid);
        break;
    case CommandRole::ShowPhase: toggleShowPhase(cycle); break;
    case CommandRole::Precision: choosePrecision(cycle, static_cast<Precision>(id)); break;
    case CommandRole::OtherPrecision:
        if (const auto bits = runPrecisionDialog(this, doc)) chooseOtherFixedPrecision(cycle, *bits);
        break;
    case CommandRole::OutputFormat:
        if (const auto out = runOutputDialog(this, doc)) chooseOutputSymbols(cycle, *out);
        break;
    case CommandRole::Uniform: equalizeTransitions(cycle); break;
    case CommandRole::Prototype: cycle.choosePrototype(static_cast<AnalogPrototype>(id)); break;
    case CommandRole::Structure: chooseStructure(cycle, static_cast<FilterStructure>(id)); break;
    case CommandRole::Unimplemented:
        cycle.errorBox(formatText("This feature not implemented in %s", {doc.traits().version}));
        break;
    }
    if (!closed_) {
        syncMenuChecks();
        ::setMainWindowTitle(cycle);  // the design's changed mark
    }
}

void MainWindow::toggleBandDialog()
{
    if (bandDialog_) {
        // close() ends in the box's closed signal, whose handler below clears bandDialog_.
        bandDialog_->close();
        return;
    }
    auto* dialog = new BandSpecsDialog(this, *doc_);
    bandDialog_ = dialog;
    connect(dialog, &BandSpecsDialog::bandNumberEdited, this, [this] {
        // A new band number merely refills the fields, so this goes straight to the core without
        // dispatch.
        if (cycle_ && !closed_) refreshBandFields(*cycle_);
    });
    connect(dialog, &BandSpecsDialog::applyRequested, this, [this] { dispatch(CmdApplyBand); });
    connect(dialog, &BandSpecsDialog::closed, this, [this, dialog] {
        // The box deletes itself later, but the pointer is cleared at once, so the next SPECS
        // click opens a new box. The comparison keeps a late signal from an old box from clearing
        // the pointer to a newer one.
        if (bandDialog_ == dialog) bandDialog_ = nullptr;
    });
    placeBeside(dialog);
    dialog->show();
}

void MainWindow::placeBeside(QWidget* box)
{
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QRect main = frameGeometry();
    // The box has not been shown yet, so its size must be settled before it can be placed.
    box->adjustSize();
    // The box's frame is taken to be as wide as the main window's.
    const QSize size = box->size() + (main.size() - this->size());
    // QRect::right() is the last column inside, hence the + 1. With the main window at columns 100
    // to 899, a box 300 wide would take 900 to 1199. On a screen ending at 1023 that does not fit,
    // and the left side would start at -200, so the box goes over the plot at 899 - 300 + 1 = 600.
    QPoint at(main.right() + 1, main.top());
    if (at.x() + size.width() - 1 > free.right()) at.setX(main.left() - size.width());
    if (at.x() < free.left()) {
        // No room on either side: over the lower right corner of the plot, where the
        // stopbands reach down, rather than over its middle.
        at = QPoint(std::min(main.right(), free.right()) - size.width() + 1,
                    std::min(main.bottom(), free.bottom()) - size.height() + 1);
    }
    // std::clamp requires its upper bound to be no less than the lower one. The inner max ensures
    // that, and a box taller than the screen is put at the top edge.
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - size.height() + 1)));
    box->move(at);
}

void MainWindow::toggleCoefficientWindow()
{
    // The window is created once in the constructor and merely shown and hidden here, so a listing
    // can be written to it or read from it whether or not it is visible.
    if (coeffs_->isVisible()) {
        coeffs_->close();  // it hides itself
        return;
    }
    coeffs_->show();
    coeffs_->raise();
    ::setCoefficientWindowTitle(*cycle_);
    coeffs_->showNote(doc_->tooManyToShow);
}

void MainWindow::openUsersManual()
{
    QString text;
    QFile file(manualPath_);
    // If the file cannot be opened, the text stays empty and the viewer still appears.
    if (file.open(QIODevice::ReadOnly)) text = manualTextUpToBackslash(QString::fromUtf8(file.readAll()));
    // Each call opens another viewer as a child of this window; closeEvent finds them through that
    // relation.
    auto* viewer = new TextViewer(this, programName_, "Users Manual");
    // The manual's 80 columns whole, within the screen.
    QSize size = viewer->sizeFor(80, 40);
    if (const QScreen* screen = this->screen()) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    viewer->resize(size);
    viewer->show();
    viewer->showText(text);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // confirmClose can stop the closing. Once closed_ is set, a further close request passes
    // without asking again.
    if (cycle_ && !closed_ && !confirmClose(*cycle_)) {
        event->ignore();
        return;
    }
    // Set before the child windows are closed, so that signals they emit on the way no longer
    // start commands.
    closed_ = true;
    // The windows the main window owns go with it.
    if (bandDialog_) bandDialog_->close();
    coeffs_->hide();
    for (TextViewer* viewer : findChildren<TextViewer*>(Qt::FindDirectChildrenOnly)) viewer->close();
    event->accept();
}

// ---- Platform ---------------------------------------------------------------------

QWidget* MainWindow::ownerWidget(MessageOwner owner)
{
    // A null owner gives a message box without a parent. That is also the result for BandDialog
    // when the box is not open.
    switch (owner) {
    case MessageOwner::BandDialog: return bandDialog_ ? static_cast<QWidget*>(bandDialog_.data()) : nullptr;
    case MessageOwner::MainWindow: return this;
    case MessageOwner::NoWindow: break;
    }
    return nullptr;
}

MessageAnswer MainWindow::messageBox(MessageOwner owner, std::string_view text, std::string_view caption,
                                     MessageIcon icon, MessageButtons buttons)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    if (icon == MessageIcon::Exclamation) boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Question) boxIcon = QMessageBox::Question;
    QMessageBox::StandardButtons boxButtons = QMessageBox::Ok;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    if (buttons == MessageButtons::OkCancel) boxButtons = QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == MessageButtons::YesNoCancel) {
        boxButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        first = QMessageBox::Yes;
    }
    QMessageBox box(boxIcon, titleBarCaption(displayText(caption)), displayText(text), boxButtons, ownerWidget(owner));
    // Enter answers Yes in a Yes/No/Cancel box and OK in the others.
    box.setDefaultButton(first);
    if (buttons != MessageButtons::Ok) box.setEscapeButton(QMessageBox::Cancel);
    // Busy or not, the user must be able to point at the buttons.
    const bool busy = busyDepth_ > 0;
    // Override cursors form a stack: the arrow is pushed over the wait cursor for the time of the
    // box and popped afterwards, which brings the wait cursor back.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Ok: return MessageAnswer::Ok;
    default: break;
    }
    // Closed without a button: the box's cancel, or its only button.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

void MainWindow::beep() { QApplication::beep(); }

namespace {

// Held over the events a long search lets through: paints and the window system's own
// events pass, the user's input does not (it would reach the document mid-search), and Esc
// is remembered as the request to cancel.
class SearchInputHold : public QObject {
public:
    bool escape = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true keeps an event from its receiver. Close is held as well, so the window
        // cannot be closed in the middle of a search.
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::InputMethod: return true;
        default: return false;
        }
    }
};

}  // namespace

bool MainWindow::cancelRequested()
{
    // The hold lives for one call, so an Esc is reported to the call that saw it and is not
    // remembered for the next. A caller has to act on true at once.
    SearchInputHold hold;
    // Installed on the application, the filter sees the events of all widgets, the modeless boxes
    // included.
    qApp->installEventFilter(&hold);
    // Input events are processed too, not left queued: the filter must see Esc, and held clicks
    // would otherwise take effect after the search.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&hold);
    return hold.escape;
}

void MainWindow::setBusyCursor(bool busy)
{
    if (busy) {
        // Busy sections may nest. The depth also tells messageBox whether a wait cursor is up, and
        // a surplus call with false is ignored so that it does not pop an override cursor set
        // elsewhere.
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

std::string MainWindow::sizeBoxText() { return sizeBox_ ? sizeBox_->text().toStdString() : std::string(); }

// The cycle gets its notification before this returns, whichever branch runs: QLineEdit emits
// textChanged only for a real change, so writing "32" over "32" dispatches directly, while "33"
// goes through the signal. The cycle must therefore expect to be called again from within its own
// write.
void MainWindow::setSizeBoxText(std::string_view text)
{
    if (!sizeBox_) return;
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Writing the box is a change of its text even when the text stays the same.
    if (sizeBox_->text() == value) dispatch(CmdSizeBoxNotify);
    else sizeBox_->setText(value);
}

bool MainWindow::bandDialogOpen() { return bandDialog_ != nullptr; }

// Reads as empty when the box is closed, so callers that must tell this from an empty field ask
// bandDialogOpen first.
std::string MainWindow::bandFieldText(BandField field)
{
    return bandDialog_ ? bandDialog_->fieldText(field) : std::string();
}

void MainWindow::setBandFieldText(BandField field, std::string_view text)
{
    if (bandDialog_) bandDialog_->setFieldText(field, std::string(text));
}

void MainWindow::bandDialogLayoutChanged()
{
    if (bandDialog_) bandDialog_->syncLayout();
}

void MainWindow::invalidate(WindowArea area)
{
    // The update calls below only schedule painting; Qt joins the areas and paints them when
    // events are next processed.
    if (!client_ || !doc_) return;
    const PlotView& v = doc_->view;
    switch (area) {
    case WindowArea::Plot:
        // The border rows and columns belong to the plot: curves are drawn along them.
        client_->update(pixelRect(v.plotRect.left, v.plotRect.top, v.plotRect.right + 1, v.plotRect.bottom + 1));
        break;
    case WindowArea::Info:
        client_->update(pixelRect(v.infoRect.left, v.infoRect.top, v.infoRect.right, v.infoRect.bottom));
        break;
    case WindowArea::Title:
        // A new title may need the rows below the controls, or no longer need them.
        if (!client_->followTitle())
            client_->update(pixelRect(v.titleRect.left, v.titleRect.top, v.titleRect.right, v.titleRect.bottom));
        break;
    case WindowArea::Whole: client_->update(); break;
    }
}

void MainWindow::invalidateRect(PixelRect r)
{
    // The right and bottom edges are exclusive here, unlike those of the plot rectangle in
    // invalidate.
    if (client_) client_->update(pixelRect(r.left, r.top, r.right, r.bottom));
}

void MainWindow::repaintNow()
{
    // repaint paints before it returns, so the display is current even while a long computation
    // keeps the event loop from running.
    if (client_) client_->repaint();
}

void MainWindow::showListing(std::string_view text)
{
    // A listing produced by the program counts as unsaved, just like an edit by the user.
    if (doc_) doc_->listingDirty = true;
    coeffs_->showListing(std::string(text), doc_ && doc_->tooManyToShow);
}

void MainWindow::clearCoefficientWindow() { coeffs_->clear(); }

std::string MainWindow::coefficientWindowText() { return coeffs_->text(); }

void MainWindow::setMainWindowTitle(std::string_view title)
{
    const QString text = displayText(title);
    if (windowTitle() != text) setWindowTitle(text);
}

void MainWindow::setCoefficientWindowTitle(std::string_view title) { coeffs_->setWindowTitle(displayText(title)); }

bool MainWindow::saveFileDialog(std::string& path, std::string& title) { return runSaveFileDialog(this, path, title); }

bool MainWindow::openDesignFileDialog(std::string& path)
{
    // The flag selects between the two uses of the shared dialog: false to open a design, true to
    // save one.
    return runDesignFileDialog(this, doc_->traits(), false, path);
}

bool MainWindow::saveDesignFileDialog(std::string& path)
{
    return runDesignFileDialog(this, doc_->traits(), true, path);
}
