/*
 * Asks what to do with the inventory item and turns the answer into a disposition number. The
 * button group is the only state: a click on a choice enables OK, and clearChoice() resets both on
 * each showing and on Cancel, so InventoryDisposition() never reports a choice left from an
 * earlier use.
 */
#include "host/workflow/dialogs/TfrmSalvCertBackOut.h"

#include "core/MainWindowServices.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSalvCertBackOut::TfrmSalvCertBackOut(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Salvage Certificate Backout"));
    auto* layout = new QVBoxLayout(this);
    rgInventoryDisposition = new QGroupBox(QStringLiteral(" Inventory Disposition "), this);
    rgInventoryDisposition->setToolTip(QStringLiteral("Indicate how inventory should be handled"));
    auto* groupLayout = new QVBoxLayout(rgInventoryDisposition);
    choices = new QButtonGroup(this);
    auto* returnToDmv = new QRadioButton(QStringLiteral("Return to DMV"), rgInventoryDisposition);
    // The id 0 is what InventoryDisposition() tests for.
    choices->addButton(returnToDmv, 0);
    groupLayout->addWidget(returnToDmv);
    layout->addWidget(rgInventoryDisposition);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(choices, &QButtonGroup::idClicked, this, [this] { btnOK->setEnabled(choices->checkedId() >= 0); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Clearing first makes InventoryDisposition() give the caller's default after Cancel.
        clearChoice();
        reject();
    });
}

// checkedId() is -1 while nothing is chosen, so a default of 5 comes back as 5; with id 0 checked
// the result is 2.
int TfrmSalvCertBackOut::InventoryDisposition(int defaultValue) const {
    return choices->checkedId() == 0 ? 2 : defaultValue;
}

void TfrmSalvCertBackOut::showEvent(QShowEvent* event) {
    MainWindow().PlaceForm(this, 0, 0);
    clearChoice();
    QDialog::showEvent(event);
}

void TfrmSalvCertBackOut::clearChoice() {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop. setChecked() does not raise idClicked, so OK has to be disabled by hand.
    choices->setExclusive(false);
    for (QAbstractButton* b : choices->buttons())
        b->setChecked(false);
    choices->setExclusive(true);
    btnOK->setEnabled(false);
}
