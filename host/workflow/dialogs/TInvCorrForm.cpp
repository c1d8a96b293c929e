/*
 * Builds a dialog with a serial number, four status buttons and a list of replacements, and ties
 * the list to the status. statusChosen does the tying: it runs at the end of construction, on a
 * click and on showing, and empties and disables the list while the first status is chosen. The
 * caller fills the list through the public member and reads StatusIndex and the list afterwards.
 */
#include "host/workflow/dialogs/TInvCorrForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TInvCorrForm::TInvCorrForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Inventory Correction"));
    auto* layout = new QVBoxLayout(this);
    edSerialNumber = new QLineEdit(this);
    edSerialNumber->setReadOnly(true);
    edSerialNumber->setFocusPolicy(Qt::NoFocus);
    // Only the background colour is replaced, so the read-only box looks like part of the dialog
    // while its text stays readable.
    QPalette grey = edSerialNumber->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Button));
    edSerialNumber->setPalette(grey);
    layout->addWidget(edSerialNumber);
    rgbStatusCorrection = new QGroupBox(this);
    rgbStatusCorrection->setToolTip(QStringLiteral("Indicate inventory status"));
    auto* statusLayout = new QHBoxLayout(rgbStatusCorrection);
    statusButtons = new QButtonGroup(this);
    const char* items[] = {"Accept", "Missing", "Damaged", "Available"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QLatin1String(items[i]), rgbStatusCorrection);
        // The id is the item's position, and StatusIndex returns it as it is; reordering the items
        // changes what callers read.
        statusButtons->addButton(b, i);
        statusLayout->addWidget(b);
    }
    statusButtons->button(0)->setChecked(true);
    layout->addWidget(rgbStatusCorrection);
    auto* select = new QGroupBox(QStringLiteral("Select Specific"), this);
    auto* selectLayout = new QVBoxLayout(select);
    CbInvAvaiable = new QComboBox(select);
    selectLayout->addWidget(CbInvAvaiable);
    layout->addWidget(select);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setToolTip(QStringLiteral("Accept inventory changes"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setToolTip(QStringLiteral("Cancel inventory changes"));
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(statusButtons, &QButtonGroup::idClicked, this, [this] { statusChosen(); });
    // idClicked comes from user clicks only, not from the setChecked above, so the list is set for
    // Accept here.
    statusChosen();
}

void TInvCorrForm::SetSerialNumber(const QString& value) { edSerialNumber->setText(value); }

void TInvCorrForm::SetItemKind(int kind) {
    static const char* captions[] = {"Tag", "Multi-Use Plate", "Unsticker", "Sticker", "Salvage Certificate"};
    if (kind >= 0 && kind <= 4) rgbStatusCorrection->setTitle(QLatin1String(captions[kind]));
}

int TInvCorrForm::StatusIndex() const { return statusButtons->checkedId(); }

void TInvCorrForm::showEvent(QShowEvent* event) {
    // Filling an empty combo box makes Qt select its first entry. Running the rule again on
    // showing takes that selection back while Accept is chosen.
    statusChosen();
    QDialog::showEvent(event);
}

void TInvCorrForm::statusChosen() {
    // No checked button gives -1, which counts like Accept: no replacement.
    const bool replace = StatusIndex() > 0;
    if (!replace) CbInvAvaiable->setCurrentIndex(-1);
    CbInvAvaiable->setEnabled(replace);
}
