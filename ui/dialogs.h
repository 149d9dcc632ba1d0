#pragma once
// The settings dialogs. Each modal dialog works on a copy of what it shows and returns
// the committed choice on OK (nothing on Cancel); the main window applies the choice to
// the document through the core. The band-specs box is modeless and lives as long as
// the user keeps it open.

#include <QDialog>
#include <optional>
#include <string>

#include "app/band_editing.h"
#include "app/platform.h"
#include "document/design_document.h"

class QFormLayout;
class QLabel;
class QLineEdit;

struct FrequencyAxisChoice {
    FrequencyUnits units;
    // Hz only: the typed rate, read through single precision, at least 1; empty with
    // normalized units (the dialog refuses any other text with Hz and stays open).
    std::optional<double> samplingRate;
};

// "Tapsmith v2.5" / "Polesmith v1.5" and OK.
void runAboutDialog(QWidget* parent, const ProgramTraits& traits);
// Units, and with Hz the typed sampling rate; a rate that is no number of at least 1 Hz is
// refused with a message and the dialog stays open.
std::optional<FrequencyAxisChoice> runXAxisDialog(QWidget* parent, const DesignDocument& doc);
std::optional<MagnitudeUnits> runYAxisDialog(QWidget* parent, const DesignDocument& doc);
// Returns a resolution only when it differs from the current one.
std::optional<PlotResolution> runPlotResolutionDialog(QWidget* parent, const DesignDocument& doc);
std::optional<int> runNgridDialog(QWidget* parent, const DesignDocument& doc);  // 16, 32 or 64
// Bits of "Other fixed", 4 to 32. Tapsmith refuses other counts with a message and stays
// open; Polesmith limits them to the range. A text that is no number is refused in both.
std::optional<int> runPrecisionDialog(QWidget* parent, const DesignDocument& doc);
std::optional<FixedScaling> runScalingDialog(QWidget* parent, const DesignDocument& doc);
// The target, number format and symbols, each symbol cut as its field cuts it. Tapsmith
// has no second pre string and hands back the document's own.
std::optional<OutputSymbols> runOutputDialog(QWidget* parent, const DesignDocument& doc);
// Tapsmith's Other class: 1 to 8 bands (others refused with a message) and the first band.
std::optional<OtherClassChoice> runOtherClassDialog(QWidget* parent, const DesignDocument& doc);

// The modeless "Band specs" box: a band-number field and the fields of that band
// (amplitude only in Tapsmith's Other class), Apply and Close. It computes nothing: the
// main window reads and writes its fields through the platform boundary. The document
// must outlive the box; the box reads the class and the band count from it whenever it
// lays out or writes its fields.
class BandSpecsDialog : public QDialog {
    Q_OBJECT
public:
    BandSpecsDialog(QWidget* parent, const DesignDocument& doc);

    // A field the box does not have reads as empty and ignores what is written to it.
    // Writing the amplitude field while it is hidden keeps the text for the moment
    // syncLayout shows it (the core refreshes the fields before it asks for the layout).
    std::string fieldText(BandField field) const;
    // Writes without emitting bandNumberEdited, and brings the band-number range of the
    // label up to the document's band count.
    void setFieldText(BandField field, const std::string& text);
    // Adds or removes the amplitude field and relabels the band-number range so that they
    // match the document's class and band count.
    void syncLayout();

    // Close, Escape and the window's close request (close()) all end here: closed is
    // emitted once and the box deletes itself later.
    void reject() override;

signals:
    void bandNumberEdited();  // every change of the band-number field's text by the user
    void applyRequested();    // Apply, or Enter in a field
    void closed();            // Close or the window's close request; the box is then deleted

private:
    QLineEdit* field(BandField which) const;

    const DesignDocument& doc_;
    QFormLayout* rows_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* amplitude_ = nullptr;  // Tapsmith only; shown for the Other class
    QLineEdit* deviation_ = nullptr;
    QLineEdit* low_ = nullptr;
    QLineEdit* high_ = nullptr;
    bool closing_ = false;
};
