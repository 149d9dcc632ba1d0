#pragma once
// The main window of either program: it owns the design document and its compute
// cycle, shows the plot with the six child controls, carries the program's menus, sends
// every command to the core, and is the core's window system (Platform).

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

#include "ui/dialogs.h"

#include "app/design_cycle.h"
#include "app/platform.h"

class ClientArea;
class CoefficientWindow;
class QAction;
class QLineEdit;
class QPushButton;

class MainWindow : public QMainWindow, public Platform {
    Q_OBJECT
public:
    // `engine` designs and estimates for `program` and must outlive the window;
    // `manualPath` names the manual text (a resource of the program).
    MainWindow(Program program, DesignEngine& engine, const QString& manualPath, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when the document could not be created: the window has shown
    // "Insufficient memory" and the program should end.
    bool isReady() const { return cycle_ != nullptr; }

    // Runs a command identifier as the menu, a child control or the core sends it.
    void dispatch(int id);

    DesignDocument& document() { return *doc_; }
    DesignCycle& cycle() { return *cycle_; }
    ClientArea* clientArea() const { return client_; }
    CoefficientWindow* coefficientWindow() const { return coeffs_; }
    BandSpecsDialog* bandDialog() const { return bandDialog_; }
    QAction* menuAction(int id) const;
    QWidget* childControl(int id) const;

    // Platform
    MessageAnswer messageBox(MessageOwner owner, std::string_view text, std::string_view caption, MessageIcon icon,
                             MessageButtons buttons) override;
    void beep() override;
    void setBusyCursor(bool busy) override;
    std::string sizeBoxText() override;
    void setSizeBoxText(std::string_view text) override;
    bool bandDialogOpen() override;
    std::string bandFieldText(BandField field) override;
    void setBandFieldText(BandField field, std::string_view text) override;
    void bandDialogLayoutChanged() override;
    void invalidate(WindowArea area) override;
    void invalidateRect(PixelRect rect) override;
    void repaintNow() override;
    void showListing(std::string_view text) override;
    void clearCoefficientWindow() override;
    std::string coefficientWindowText() override;
    void setMainWindowTitle(std::string_view title) override;
    void setCoefficientWindowTitle(std::string_view title) override;
    bool saveFileDialog(std::string& path, std::string& title) override;
    bool openDesignFileDialog(std::string& path) override;
    bool saveDesignFileDialog(std::string& path) override;
    bool cancelRequested() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void createChildControls(const CharMetrics& m);
    void syncMenuChecks();
    void toggleBandDialog();
    // Moves the band-specs box beside the window, where the screen leaves room for it.
    void placeBeside(QWidget* box);
    void toggleCoefficientWindow();
    void openUsersManual();
    QWidget* ownerWidget(MessageOwner owner);

    std::unique_ptr<DesignDocument> doc_;
    std::unique_ptr<DesignCycle> cycle_;
    Program program_;
    QString programName_;
    QString manualPath_;
    ClientArea* client_ = nullptr;
    CoefficientWindow* coeffs_ = nullptr;
    QPointer<BandSpecsDialog> bandDialog_;
    QLineEdit* sizeBox_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, QAction*> actions_;
    int busyDepth_ = 0;
    bool closed_ = false;
};
