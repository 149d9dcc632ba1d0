// The modal settings dialogs. Each shows a copy of the settings, refuses what it must
// refuse while it stays open, and hands the committed choice back on OK.

#include "ui/dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "document/text_parse.h"
#include "ui/dialog_parts.h"

namespace {

// The typed entries are read by the core (document/text_parse.h): the bit count, the band
// count, the sampling rate and the cut of the symbols, with the limits and the refusals.

// Widths of the fields: the widest text they are given to show, or average character
// widths.
const char* const NUMBER_FIELD = "00000000";
const char* const RATE_FIELD = "8.88888e+888";   // "%g" writes up to 12 characters: 1.23457e+006
constexpr int SYMBOL_FIELD = SYMBOL_CHARACTERS;  // shows all it keeps
constexpr int MARK_FIELD = 6;

int idOf(auto value) { return static_cast<int>(value); }

// A dialog of settings: its own rows above OK and Cancel. OK runs accept(), which a
// dialog that validates overrides.
class SettingsDialog : public QDialog {
public:
    SettingsDialog(QWidget* parent, const QString& title) : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        keepWidthForTitle(*this, *layout);
        body_ = new QVBoxLayout;
        layout->addLayout(body_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

protected:
    QVBoxLayout& body() { return *body_; }

    // A row "label field" below the rows so far. The field holds the focus, and whenever
    // the dialog itself is given the focus it passes it on to the field.
    QLineEdit* addFocusField(const QString& label, const QString& text, const char* widest = NUMBER_FIELD)
    {
        auto* row = new QFormLayout;
        QLineEdit* field = makeFieldFor(this, QString::fromLatin1(widest));
        field->setText(text);
        row->addRow(label, field);
        body_->addLayout(row);
        setFocusProxy(field);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return field;
    }

private:
    QVBoxLayout* body_ = nullptr;
};

// A group of radio buttons and nothing else.
class ChoiceDialog : public SettingsDialog {
public:
    ChoiceDialog(QWidget* parent, const QString& title, const QString& groupTitle,
                 std::initializer_list<RadioItem> items, int checkedId)
        : SettingsDialog(parent, title), group_(addRadioGroup(body(), groupTitle, items, checkedId))
    {
    }

    // The checked item's id on OK, nothing on Cancel or when no item is checked.
    std::optional<int> run()
    {
        if (exec() != QDialog::Accepted || group_->checkedId() < 0) return std::nullopt;
        return group_->checkedId();
    }

protected:
    QButtonGroup* group_;
};

std::optional<int> runChoice(QWidget* parent, const QString& title, const QString& groupTitle,
                             std::initializer_list<RadioItem> items, int checkedId)
{
    ChoiceDialog dialog(parent, title, groupTitle, items, checkedId);
    return dialog.run();
}

// X Axis: the units and the sampling rate for Hz.
class XAxisDialog : public ChoiceDialog {
public:
    XAxisDialog(QWidget* parent, const DesignDocument& doc)
        : ChoiceDialog(parent, QStringLiteral("X Axis"), QStringLiteral("&Units"),
                       {{idOf(FrequencyUnits::Normalized), "&Normalized Frequency"}, {idOf(FrequencyUnits::Hz), "&Hz"}},
                       idOf(doc.spec.frequencyUnits)),
          rate_(addFocusField(QStringLiteral("Fs ="), formattedText("%g", {doc.spec.samplingRate}), RATE_FIELD))
    {
    }

    // With Hz chosen, a rate that is no number of at least 1 Hz is refused: the message
    // names the range, and the dialog stays open with the text as typed.
    void accept() override
    {
        if (group_->checkedId() == idOf(FrequencyUnits::Hz) && !readSamplingRate(rate_->text().toStdString())) {
            refuseEntry(this, QString::fromStdString(samplingRateRefusal()), rate_);
            return;
        }
        QDialog::accept();
    }

    std::optional<FrequencyAxisChoice> result()
    {
        const std::optional<int> chosen = run();
        if (!chosen) return std::nullopt;
        const auto units = static_cast<FrequencyUnits>(*chosen);
        FrequencyAxisChoice choice{units, std::nullopt};
        if (units == FrequencyUnits::Hz) choice.samplingRate = readSamplingRate(rate_->text().toStdString());
        return choice;
    }

private:
    QLineEdit* rate_;
};

// Precision: the bit count of "Other fixed".
class PrecisionDialog : public SettingsDialog {
public:
    PrecisionDialog(QWidget* parent, const DesignDocument& doc)
        : SettingsDialog(parent, QStringLiteral("Precision")),
          limited_(doc.traits().bitsLimitedSilently),
          bitsField_(addFocusField(QStringLiteral("Number of bits ="), formattedText("%i", {doc.otherFixedBits})))
    {
    }

    void accept() override
    {
        const CountEntry typed = readFixedBits(bitsField_->text().toStdString(), limited_);
        if (!typed.value) {
            refuseEntry(this, QString::fromStdString(typed.refusal), bitsField_);
            return;
        }
        bits_ = *typed.value;
        QDialog::accept();
    }

    int bits() const { return bits_; }

private:
    bool limited_;
    QLineEdit* bitsField_;
    int bits_ = 0;
};

// Output preferences: target, symbols and number format of the listing.
class OutputDialog : public SettingsDialog {
public:
    OutputDialog(QWidget* parent, const DesignDocument& doc)
        : SettingsDialog(parent, QStringLiteral("Output preferences")), doc_(doc), traits_(doc.traits())
    {
        target_ = addRadioGroup(body(), QStringLiteral("&S/W target"),
                                {{idOf(OutputFormat::CCompiler), "&C/C++ Compiler"},
                                 {idOf(OutputFormat::Matlab), "&MATLAB"},
                                 {idOf(OutputFormat::OtherFormat), "&Other"}},
                                idOf(doc.symbols.outputFormat));

        auto* symbols = new QGroupBox(QStringLiteral("&Symbols"));
        auto* rows = new QFormLayout(symbols);
        rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each field takes no more than is read back from it.
        auto addSymbol = [&](const char* label, int width, int characters, const std::string& text) {
            QLineEdit* field = makeField(symbols, width);
            limitCharacters(field, characters);
            field->setText(QString::fromStdString(text));
            rows->addRow(QString::fromUtf8(label), field);
            return field;
        };
        if (traits_.twoCoefficientArrays) {
            pre_ = addSymbol("   Pre string1 =", SYMBOL_FIELD, SYMBOL_CHARACTERS, doc.symbols.preString);
            pre2_ = addSymbol("   Pre string2 =", SYMBOL_FIELD, SYMBOL_CHARACTERS, doc.symbols.preString2);
        } else {
            pre_ = addSymbol("   Pre string =", SYMBOL_FIELD, SYMBOL_CHARACTERS, doc.symbols.preString);
        }
        post_ = addSymbol("  Post string =", SYMBOL_FIELD, SYMBOL_CHARACTERS, doc.symbols.postString);
        begin_ = addSymbol("Begin comment =", MARK_FIELD, MARK_CHARACTERS, doc.symbols.beginComment);
        end_ = addSymbol("  End comment =", MARK_FIELD, MARK_CHARACTERS, doc.symbols.endComment);
        delimiter_ = addSymbol("    Delimiter =", MARK_FIELD, MARK_CHARACTERS, doc.symbols.delimiter);
        body().addWidget(symbols);

        format_ = addRadioGroup(body(), QStringLiteral("&Format"),
                                {{idOf(NumberFormat::Double), "&Double float"},
                                 {idOf(NumberFormat::Single), "&Single float"}},
                                idOf(doc.symbols.numberFormat));

        // Choosing a target (again) overwrites the symbols with its presets at once.
        connect(target_, &QButtonGroup::idClicked, this, [this](int target) { fillPresets(target); });
    }

    std::optional<OutputSymbols> result()
    {
        if (exec() != QDialog::Accepted || target_->checkedId() < 0 || format_->checkedId() < 0) return std::nullopt;
        OutputSymbols choice{static_cast<OutputFormat>(target_->checkedId()),
                             static_cast<NumberFormat>(format_->checkedId()),
                             symbol(pre_, SYMBOL_CHARACTERS),
                             pre2_ ? symbol(pre2_, SYMBOL_CHARACTERS) : doc_.symbols.preString2,
                             symbol(post_, SYMBOL_CHARACTERS),
                             symbol(begin_, MARK_CHARACTERS),
                             symbol(end_, MARK_CHARACTERS),
                             symbol(delimiter_, MARK_CHARACTERS)};
        return choice;
    }

private:
    // What the core keeps of a symbol field's text.
    static std::string symbol(const QLineEdit* field, int characters)
    {
        return leadingCharacters(field->text().toStdString(), characters);
    }

    void fillPresets(int target)
    {
        const OutputPreset& preset = traits_.outputPresets[static_cast<size_t>(target - idOf(OutputFormat::CCompiler))];
        pre_->setText(QString::fromUtf8(preset.preString));
        if (pre2_) pre2_->setText(QString::fromUtf8(preset.preString2));
        post_->setText(QString::fromUtf8(preset.postString));
        begin_->setText(QString::fromUtf8(preset.beginComment));
        end_->setText(QString::fromUtf8(preset.endComment));
        delimiter_->setText(QString::fromUtf8(preset.delimiter));
    }

    const DesignDocument& doc_;
    const ProgramTraits& traits_;
    QButtonGroup* target_ = nullptr;
    QButtonGroup* format_ = nullptr;
    QLineEdit* pre_ = nullptr;
    QLineEdit* pre2_ = nullptr;  // Polesmith only
    QLineEdit* post_ = nullptr;
    QLineEdit* begin_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* delimiter_ = nullptr;
};

// Specify Filter Class: the band count and first band of the Other class.
class OtherClassDialog : public SettingsDialog {
public:
    OtherClassDialog(QWidget* parent, const DesignDocument& doc)
        : SettingsDialog(parent, QStringLiteral("Specify Filter Class")),
          firstBand_(addRadioGroup(body(), QString(),
                                   {{idOf(FirstBand::Pass), "&First band is pass"},
                                    {idOf(FirstBand::Stop), "&First band is stop"}},
                                   idOf(doc.spec.firstBand))),
          countField_(addFocusField(QStringLiteral("Number of bands ="), formattedText("%i", {doc.spec.bandCount})))
    {
    }

    void accept() override
    {
        const CountEntry typed = readOtherBandCount(countField_->text().toStdString());
        if (!typed.value) {
            refuseEntry(this, QString::fromStdString(typed.refusal), countField_);
            return;
        }
        bandCount_ = *typed.value;
        QDialog::accept();
    }

    std::optional<OtherClassChoice> result()
    {
        if (exec() != QDialog::Accepted || firstBand_->checkedId() < 0) return std::nullopt;
        return OtherClassChoice{bandCount_, static_cast<FirstBand>(firstBand_->checkedId())};
    }

private:
    QButtonGroup* firstBand_;
    QLineEdit* countField_;
    int bandCount_ = 0;
};

}  // namespace

void runAboutDialog(QWidget* parent, const ProgramTraits& traits)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(titleBarCaption(QString()));  // no caption
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // As wide as its template of 160 dialog units, 40 average character widths.
    keepWidthForTitle(dialog, *layout, 40 * dialog.fontMetrics().averageCharWidth());
    auto* line = new QLabel(formattedText("%s %s", {traits.name, traits.version}));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setCenterButtons(true);
    // OK and Escape alike close it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

std::optional<FrequencyAxisChoice> runXAxisDialog(QWidget* parent, const DesignDocument& doc)
{
    XAxisDialog dialog(parent, doc);
    return dialog.result();
}

std::optional<MagnitudeUnits> runYAxisDialog(QWidget* parent, const DesignDocument& doc)
{
    const std::optional<int> chosen =
        runChoice(parent, QStringLiteral("Y Axis"), QStringLiteral("&Units"),
                  {{idOf(MagnitudeUnits::Decibel), "&dB"}, {idOf(MagnitudeUnits::Linear), "&Magnitude"}},
                  idOf(doc.spec.magnitudeUnits));
    if (!chosen) return std::nullopt;
    return static_cast<MagnitudeUnits>(*chosen);
}

std::optional<PlotResolution> runPlotResolutionDialog(QWidget* parent, const DesignDocument& doc)
{
    const std::optional<int> chosen =
        runChoice(parent, QStringLiteral("Plot Resolution"), QStringLiteral("&Plot Resolution"),
                  {{idOf(PlotResolution::Fast), "&Fast Computation"}, {idOf(PlotResolution::High), "&High Resolution"}},
                  idOf(doc.plotResolution));
    // An unchanged choice asks for no recomputation.
    if (!chosen || *chosen == idOf(doc.plotResolution)) return std::nullopt;
    return static_cast<PlotResolution>(*chosen);
}

std::optional<int> runNgridDialog(QWidget* parent, const DesignDocument& doc)
{
    return runChoice(parent, QStringLiteral("Ngrid"), QStringLiteral("&Ngrid"), {{16, "&16"}, {32, "&32"}, {64, "&64"}},
                     doc.ngrid);
}

std::optional<int> runPrecisionDialog(QWidget* parent, const DesignDocument& doc)
{
    PrecisionDialog dialog(parent, doc);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.bits();
}

std::optional<FixedScaling> runScalingDialog(QWidget* parent, const DesignDocument& doc)
{
    const std::optional<int> chosen =
        runChoice(parent, QStringLiteral("Fixed point scaling"), QStringLiteral("&Fixed point scaling"),
                  {{idOf(FixedScaling::UnityGain), "&Unity filter gain"},
                   {idOf(FixedScaling::FullScale), "&Normalize to full scale (1-1E(nbits-1))"}},
                  idOf(doc.scaling));
    if (!chosen) return std::nullopt;
    return static_cast<FixedScaling>(*chosen);
}

std::optional<OutputSymbols> runOutputDialog(QWidget* parent, const DesignDocument& doc)
{
    OutputDialog dialog(parent, doc);
    return dialog.result();
}

std::optional<OtherClassChoice> runOtherClassDialog(QWidget* parent, const DesignDocument& doc)
{
    OtherClassDialog dialog(parent, doc);
    return dialog.result();
}
