#include "inventory/windows/TfrmPrintPoDlg.h"

#include "core/forms/controls/SlotGuard.h"
#include "inventory/orders/PoViewModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TfrmPrintPoDlg::TfrmPrintPoDlg(const QString& poNumber, QWidget* parent) : QDialog(parent), poNumber_(poNumber) {
    setObjectName("frmPrintPoDlg");
    setWindowTitle("Print Purchase Order");
    PONumberCreated = new QLineEdit(PoViewModel::DmvPoNumber(poNumber), this);
    PONumberCreated->setObjectName("PONumberCreated");
    PONumberCreated->setReadOnly(true);
    auto* text = new QLabel("The purchase order was successfully transmitted to the Qel host.  The purchase order "
                            "is now available in the View and Receive purchase order functions.",
                            this);
    text->setWordWrap(true);
    PrintBtn = new QPushButton("&Print", this);
    CopiesBox = new QSpinBox(this);
    CopiesBox->setObjectName("CopiesBox");
    CopiesBox->setRange(1, 5);
    CopiesBox->setValue(1);
    DisplayBtn = new QPushButton("&Display", this);
    ExitBtn = new QPushButton("E&xit", this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Purchase Order Number ", this), 0, 0);
    grid->addWidget(PONumberCreated, 0, 1);
    grid->addWidget(text, 1, 0, 1, 3);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel("Copies:", this));
    copies->addWidget(CopiesBox);
    copies->addStretch();
    grid->addLayout(copies, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(DisplayBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(ExitBtn);
    grid->addLayout(buttons, 3, 0, 1, 3);
    setMinimumWidth(460);
    connect(DisplayBtn, &QPushButton::clicked, this, [this] { SlotGuard::run([this] { DisplayBtnClick(); }); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { SlotGuard::run([this] { PrintBtnClick(); }); });
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmPrintPoDlg::DisplayBtnClick() { PoViewModel::PrintOrder(poNumber_, 0); }

int TfrmPrintPoDlg::PrintBtnClick() {
    int printed = 0;
    for (int copy = 0; copy < CopiesBox->value(); ++copy)
        if (PoViewModel::PrintOrder(poNumber_, 1)) ++printed;
    return printed;
}
