/*
 * Builds the dialog that asks for the side of the renewal notice and hands the choice back as a
 * number. The caller may preset it with setPrintOption, runs the dialog and reads PrintOption
 * after it was accepted.
 */
#include "printing/hub/TVR1BPrintForm.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TVR1BPrintForm::TVR1BPrintForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("VR1BPrintForm"));
    setWindowTitle(QStringLiteral("Renewal Notice VR-1B"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Print Options"), this);
    box->setObjectName(QStringLiteral("grpPrint"));
    auto* boxLayout = new QVBoxLayout(box);
    grpPrint_ = new QButtonGroup(this);
    const QStringList items = {QStringLiteral("Front"), QStringLiteral("Back"), QStringLiteral("Both")};
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        // The button's id is its place in the list, so PrintOption gives 0, 1 or 2, the same
        // numbers the hub's RenewalSides uses. Reordering the items would change their meaning.
        grpPrint_->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    // With one button checked from the start, PrintOption does not give the -1 of an empty group.
    grpPrint_->button(0)->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int TVR1BPrintForm::PrintOption() const { return grpPrint_->checkedId(); }

void TVR1BPrintForm::setPrintOption(int option) {
    // A number without a button leaves the choice as it was.
    if (QAbstractButton* b = grpPrint_->button(option))
        b->setChecked(true);
}
