/*
 * Builds a dialog that asks for one reason out of a list and leaves the answer in Code as a number
 * in text form. The base constructor makes the radio buttons, OK and Cancel from the texts it is
 * given; the derived constructors supply those texts, and one of them then adjusts an option. A
 * code is simply the option's place in the list, so reordering or inserting texts changes what
 * callers read.
 */
#include "inventory/windows/TfReturnReason.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TReasonDialogBase::TReasonDialogBase(const QString& caption, const QString& text, const QStringList& options,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    ReasonGroup = new QGroupBox(QStringLiteral(" Reason Code "), this);
    auto* group = new QVBoxLayout(ReasonGroup);
    ReasonText = new QLabel(text, ReasonGroup);
    ReasonText->setWordWrap(true);
    group->addWidget(ReasonText);
    for (int i = 0; i < options.size(); ++i) {
        auto* option = new QRadioButton(options.at(i), ReasonGroup);
        option->setObjectName(QStringLiteral("ReasonCode%1").arg(i + 1));
        group->addWidget(option);
        ReasonCodes << option;
        // The slot reads OkBtn when it runs, so it can be connected before the button exists, as
        // long as no option is checked during construction. Switching options toggles both
        // buttons; the one going off is ignored so it can't set its own number. Checking the third
        // option (i = 2) gives Code "3".
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;
            Code = QString::number(i + 1);
            OkBtn->setEnabled(true);
        });
    }
    layout->addWidget(ReasonGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setEnabled(false);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Code is emptied before reject() ends the dialog, so a caller sees no leftover choice.
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        Code.clear();
        reject();
    });
}

TfReturnReason::TfReturnReason(bool remoteStation, QWidget* parent)
    : TReasonDialogBase(QStringLiteral("Inventory Return Reason Code"),
                        QStringLiteral("A reason code is required when inventory is to be returned.  Select one "
                                       "of the following reasons:"),
                        {QStringLiteral("Registration requires manual processing"),
                         QStringLiteral("Buyer unable to obtain financing"), QStringLiteral("Buyer returned vehicle"),
                         QStringLiteral("Tag change requested"),
                         QStringLiteral("Return available inventory to Title Clerk")},
                        parent) {
    // Relies on the title clerk option being last in the list. It is greyed rather than left out
    // when remoteStation is false.
    ReasonCodes.last()->setEnabled(remoteStation);
}

TInvReturnedForm::TInvReturnedForm(const QString& serial, QWidget* parent)
    : TReasonDialogBase(QStringLiteral("Returned Inventory"),
                        QStringLiteral("All returned inventory requires a reason code. Please select one of the "
                                       "following for the inventory [") +
                            serial + QStringLiteral("]."),
                        {QStringLiteral("Registration required manual processing"),
                         QStringLiteral("Buyer unable to obtain financing"), QStringLiteral("Buyer returned vehicle"),
                         QStringLiteral("Tag change requested")},
                        parent) {}
