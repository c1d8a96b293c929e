/*
 * Lets the clerk pick one transaction type by radio button and translates between buttons and type
 * numbers. The buttons, RegTypeNumbers and the enabling array share one index, so all three must
 * keep the same order and length. A caller sets the type before exec and reads it after
 * acceptance.
 */
#include "host/workflow/reglist/TRegTypeForm.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "host/workflow/dialogs/ControlNumberRules.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TRegTypeForm::TRegTypeForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose Transaction Type"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Transaction Type "), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* exclusive = new QButtonGroup(this);
    // Missing settings or company count as station type 0, an empty role and company type 0, so
    // the dialog can still be built.
    const std::array<bool, 14> enabled =
        RegTypeEnabling(Settings ? Settings->StationType() : 0, Settings ? Settings->Role : QString(),
                        ActiveCompany ? int(ActiveCompany->CompType) : 0);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = new QRadioButton(RegTypeCaption(RegTypeNumbers[i]), group);
        buttons[i]->setEnabled(enabled[i]);
        exclusive->addButton(buttons[i]);
        groupLayout->addWidget(buttons[i]);
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    ok->setToolTip(QStringLiteral("Change transaction type to selection"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setToolTip(QStringLiteral("Retain old transaction type"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checking works on a disabled button too, so a deal's present type shows even where this station
// could not choose it, and SelectedType returns it if OK is pressed unchanged.
void TRegTypeForm::SetSelectedType(int number) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (RegTypeNumbers[i] == number) buttons[i]->setChecked(true);
}

int TRegTypeForm::SelectedType() const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return RegTypeNumbers[i];
    return 1;
}
