#pragma once
// The settings dialogs. Each modal dialog works on a copy of what it shows and returns
// the committed choice on OK (nothing on Cancel); the main window applies the choice to
// the document through the core. The band-specs box is modeless and lives as long as
// the user keeps it open.

#include <QDialog>
#include <optional>
#include <string>

#include "document/band_editing.h"
#include "document/design_document.h"
#include "document/platform.h"

class QLabel;
class QLineEdit;

struct FrequencyAxisChoice {
    FrequencyUnits units;
    std::optional<double> samplingRate;  // Hz only: the typed rate, read through single precision
};

struct OutputChoice {
    OutputFormat outputFormat;
    NumberFormat numberFormat;
    std::string preString, preString2, postString, beginComment, endComment, delimiter;
};

// "Tapsmith v2.5" / "Polesmith v1.5" and OK.
void runAboutDialog(QWidget* parent, const ProgramTraits& traits);
std::optional<FrequencyAxisChoice> runXAxisDialog(QWidget* parent, const DesignDocument& doc);
std::optional<MagnitudeUnits> runYAxisDialog(QWidget* parent, const DesignDocument& doc);
// Returns a resolution only when it differs from the current one.
std::optional<PlotResolution> runPlotResolutionDialog(QWidget* parent, const DesignDocument& doc);
std::optional<int> runNgridDialog(QWidget* parent, const DesignDocument& doc);          // 16, 32 or 64
std::optional<int> runPrecisionDialog(QWidget* parent, const DesignDocument& doc);      // bits, 4 to 32
std::optional<FixedScaling> runScalingDialog(QWidget* parent, const DesignDocument& doc);
std::optional<OutputChoice> runOutputDialog(QWidget* parent, const DesignDocument& doc);
std::optional<OtherClassChoice> runOtherClassDialog(QWidget* parent, const DesignDocument& doc);

// The modeless "Band specs" box: a band-number field and the fields of that band
// (amplitude only in Tapsmith's Other class), Apply and Close. It computes nothing: the
// main window reads and writes its fields through the platform boundary.
class BandSpecsDialog : public QDialog {
    Q_OBJECT
public:
    BandSpecsDialog(QWidget* parent, const DesignDocument& doc);

    std::string fieldText(BandField field) const;
    void setFieldText(BandField field, const std::string& text);
    // Adds or removes the amplitude field and relabels the band-number range so that they
    // match the document's class and band count.
    void syncLayout();

signals:
    void bandNumberEdited();   // every change of the band-number field's text
    void applyRequested();     // Apply
    void closed();             // Close or the window's close request; the box is then deleted

    // ... further members are the implementer's
};
