// The modeless "Band specs" box. Its fields hold plain text; the main window fills them
// from the document (refreshBandFields) and applies them (applyBandFields).

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/text_parse.h"
#include "ui/dialog_parts.h"
#include "ui/dialogs.h"

namespace {

// "band number (1..n)", or every number listed, "band number (1,2,3)".
QString bandNumberLabel(const DesignDocument& doc)
{
    const int n = doc.spec.bandCount;
    if (!doc.traits().listsBandNumbers) return formattedText("band number (%i..%i)", {1, n});
    QString label = QStringLiteral("band number (");
    for (int i = 1; i < n; ++i) label += formattedText("%i,", {i});
    return label + formattedText("%i)", {n});
}

// The widest value the box writes (the shortest text of a single): nine digits, a sign,
// a point and a widened exponent.
const QString WIDEST_VALUE = QStringLiteral("-1.2345678e-010");

}  // namespace

BandSpecsDialog::BandSpecsDialog(QWidget* parent, const DesignDocument& doc) : QDialog(parent), doc_(doc)
{
    setWindowTitle(QStringLiteral("Band specs"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    keepWidthForTitle(*this, *layout);
    rows_ = new QFormLayout;
    rows_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each label ends three average character widths left of its field.
    rows_->setHorizontalSpacing(fontMetrics().averageCharWidth() * 3);
    layout->addLayout(rows_);

    number_ = makeFieldFor(this, WIDEST_VALUE);
    numberLabel_ = new QLabel(bandNumberLabel(doc));
    numberLabel_->setBuddy(number_);
    rows_->addRow(numberLabel_, number_);
    if (doc.traits().hasOtherClass) {
        amplitude_ = makeFieldFor(this, WIDEST_VALUE);
        rows_->addRow(QStringLiteral("amplitude"), amplitude_);
        rows_->setRowVisible(amplitude_, isOtherClass(doc));
    }
    deviation_ = makeFieldFor(this, WIDEST_VALUE);
    rows_->addRow(QStringLiteral("deviation"), deviation_);
    low_ = makeFieldFor(this, WIDEST_VALUE);
    rows_->addRow(QStringLiteral("low frequency"), low_);
    high_ = makeFieldFor(this, WIDEST_VALUE);
    rows_->addRow(QStringLiteral("high frequency"), high_);

    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    // Enter in a field applies; only a focused Close button closes with Enter.
    apply->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);

    // textEdited reports the user's changes only, so setFieldText does not echo.
    // Each field takes no more than Apply reads of it.
    for (QLineEdit* f : {number_, amplitude_, deviation_, low_, high_})
        if (f) f->setMaxLength(FIELD_CHARACTERS_READ);
    connect(number_, &QLineEdit::textEdited, this, &BandSpecsDialog::bandNumberEdited);
    connect(apply, &QPushButton::clicked, this, &BandSpecsDialog::applyRequested);
    connect(close, &QPushButton::clicked, this, &BandSpecsDialog::reject);
    number_->setFocus(Qt::OtherFocusReason);
}

QLineEdit* BandSpecsDialog::field(BandField which) const
{
    switch (which) {
    case BandField::Number: return number_;
    case BandField::Amplitude: return amplitude_;
    case BandField::Deviation: return deviation_;
    case BandField::Low: return low_;
    case BandField::High: return high_;
    }
    return nullptr;
}

std::string BandSpecsDialog::fieldText(BandField which) const
{
    const QLineEdit* edit = field(which);
    return edit ? edit->text().toStdString() : std::string();
}

void BandSpecsDialog::setFieldText(BandField which, const std::string& text)
{
    // A value longer than its field shows its start: its sign and leading digits.
    if (QLineEdit* edit = field(which)) {
        edit->setText(QString::fromStdString(text));
        edit->setCursorPosition(0);
    }
    // The fields are rewritten after every change of the bands, also where no layout
    // change is asked for (Polesmith's classes): the range shown follows the band count.
    numberLabel_->setText(bandNumberLabel(doc_));
}

void BandSpecsDialog::syncLayout()
{
    numberLabel_->setText(bandNumberLabel(doc_));
    if (!amplitude_) return;
    const bool show = isOtherClass(doc_);
    if (show == rows_->isRowVisible(amplitude_)) return;
    // A field that goes away takes its text with it; a new one holds what the last
    // refresh wrote.
    if (!show) amplitude_->clear();
    rows_->setRowVisible(amplitude_, show);
}

void BandSpecsDialog::reject()
{
    if (closing_) return;
    closing_ = true;
    QDialog::reject();
    emit closed();
    deleteLater();
}
