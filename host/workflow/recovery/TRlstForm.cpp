/*
 * Lets the clerk ask the host for control numbers by type and date range and pick some of them for
 * recovery. Send fills the list within one host session; Recover ends the dialog with a result
 * code of its own, and the selection can still be read from the list widget afterwards. The dialog
 * writes no deals itself, and it reads the type and dates only at the moment of sending.
 */
#include "host/workflow/recovery/TRlstForm.h"

#include "core/data/TCompany.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/recovery/TRecovery.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

TRlstForm::TRlstForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RlstForm"));
    setWindowTitle(QStringLiteral("Retrieve Recovery List"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeBox = new QVBoxLayout(type);
    rbInitial = new QRadioButton(QStringLiteral("Initial"), type);
    rbTransmitted = new QRadioButton(QStringLiteral("Transmitted"), type);
    rbAll = new QRadioButton(QStringLiteral("All"), type);
    // The shared parent group box makes the three buttons exclusive, so checking one clears the
    // others.
    for (QRadioButton* b : {rbInitial, rbTransmitted, rbAll})
        typeBox->addWidget(b);
    rbAll->setChecked(true);
    left->addWidget(type);
    deFrom = new TDateMaskEdit(this);
    deTo = new TDateMaskEdit(this);
    const QDate today = plat::clock().today();
    deFrom->SetDate(today.addDays(-1));
    deTo->SetDate(today);
    for (const auto& [caption, box] : {std::pair{"From:", deFrom}, std::pair{"To:", deTo}}) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(box);
        left->addWidget(label);
        left->addWidget(box);
    }
    left->addStretch();
    layout->addLayout(left);
    lbControls = new QListWidget(this);
    lbControls->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lbControls, 1);
    auto* buttons = new QVBoxLayout;
    btnSend = new QPushButton(QStringLiteral("&Send"), this);
    btnSend->setToolTip(QStringLiteral("Retrieve registration list from the host"));
    btnRecover = new QPushButton(QStringLiteral("&Recover"), this);
    btnRecover->setToolTip(QStringLiteral("Transfer to recovery window"));
    btnRecover->setEnabled(false);
    btnExit = new QPushButton(QStringLiteral("E&xit"), this);
    for (QPushButton* b : {btnSend, btnRecover, btnExit}) {
        // In a Qt dialog, Enter in a date field would otherwise press an auto-default button and
        // could start a host request.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btnSend, &QPushButton::clicked, this, &TRlstForm::SendClick);
    connect(btnRecover, &QPushButton::clicked, this, &TRlstForm::RecoverClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

QString TRlstForm::RequestType() const {
    if (rbInitial->isChecked()) return QStringLiteral("P");
    if (rbTransmitted->isChecked()) return QStringLiteral("R");
    return QStringLiteral("A");
}

QStringList TRlstForm::SelectedControls() const {
    QStringList out;
    // Walks by index because selectedItems() promises no list order.
    for (int i = 0; i < lbControls->count(); ++i)
        if (lbControls->item(i)->isSelected()) out << lbControls->item(i)->text();
    return out;
}

void TRlstForm::SendClick() {
    for (QPushButton* b : {btnSend, btnRecover, btnExit})
        b->setEnabled(false);
    // Declared outside the try block, so the buttons come back on every way out, after the session
    // has closed and any error was shown. Recover is enabled for an empty list too; RecoverClick
    // catches that case.
    struct Enable {
        TRlstForm* f;
        ~Enable() {
            for (QPushButton* b : {f->btnSend, f->btnRecover, f->btnExit})
                b->setEnabled(true);
        }
    } enable{this};
    QStringList controls;
    try {
        // Exists before HostOpen is called, so HostClose also runs after a failed open or an
        // exception, and before the catch block shows its message.
        struct Session {
            ~Session() { HostClose(); }
        } session;
        if (HostOpen(ActiveCompany ? ActiveCompany->QELCode : QString(), 0) == 0)
            TRecovery::RequestRecoveryList(RequestType(), controls, true, deFrom->GetDate(), deTo->GetDate());
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
    // The old rows go even when the open failed, so numbers from an earlier request are not taken
    // for the answer to this one.
    lbControls->clear();
    lbControls->addItems(controls);
}

void TRlstForm::RecoverClick() {
    if (SelectedControls().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No items selected"), plat::MsgIcon::Information);
        return;
    }
    done(RecoverResult);
}
