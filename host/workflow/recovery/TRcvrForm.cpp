/*
 * Collects the control numbers to recover and runs one recovery over them. Numbers are typed in
 * one at a time or handed over by the Recover command target, and a row added here starts as
 * "Unsent". Sending turns the rows into requests in RegtComm, opens the host session, lends both
 * tables to TRecovery for the run, then copies each request's Msg10 back into the Status column.
 * New, Delete and Send run through one wrapper that shows database errors and refreshes the
 * buttons.
 */
#include "host/workflow/recovery/TRcvrForm.h"

#include "core/CommandTargets.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBar.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/recovery/TRecovery.h"
#include "host/workflow/recovery/TRlstForm.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

TRcvrForm::TRcvrForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RcvrForm"));
    setWindowTitle(QStringLiteral("Recover Registration Record"));
    auto* layout = new QVBoxLayout(this);
    tbRecover = new TQELToolBar(this);
    const auto button = [this](const QString& caption, const QString& hint, void (TRcvrForm::*handler)()) {
        QAction* a = tbRecover->addAction(caption);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    btnNew = button("&New", "Enter a new control number in the recovery list", &TRcvrForm::NewClick);
    btnDelete =
        button("&Delete", "Delete selected control numbers from recovery list", &TRcvrForm::DeleteClick);
    btnSend = button("&Send", "Recover all transactions in list by control number", &TRcvrForm::SendClick);
    btnExit = tbRecover->addAction(QStringLiteral("E&xit"));
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
    layout->addWidget(tbRecover);
    lvRecover = new TQELListView(this);
    lvRecover->setObjectName(QStringLiteral("lvRecover"));
    lvRecover->setHeaderSorting(false);
    lvRecover->rows()->setHeaderLabels({QStringLiteral("Control"), QStringLiteral("Status")});
    lvRecover->header()->setStretchLastSection(true);
    layout->addWidget(lvRecover, 1);
    connect(lvRecover, &TQELListView::selectedRowsChanged, this, &TRcvrForm::UpdateButtons);
    resize(420, 360);
    UpdateButtons();
}

// Only db::Error is handled here; other exceptions pass through. The buttons are refreshed after a
// failure too, since the handler may already have changed the list.
void TRcvrForm::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        lvRecover->setFocus();
    }
    UpdateButtons();
}

void TRcvrForm::AddControl(const QString& control) {
    const QString number = control.trimmed();
    if (number.isEmpty()) return;
    // Duplicates are not filtered: a number added twice gets two rows, and SendClick makes a
    // request of each.
    lvRecover->rows()->addRow({number, QStringLiteral("Unsent")});
    UpdateButtons();
}

void TRcvrForm::AddControls(const QStringList& controls) {
    for (const QString& c : controls)
        AddControl(c);
}

void TRcvrForm::UpdateButtons() {
    btnDelete->setEnabled(!lvRecover->selectedRowNumbers().isEmpty());
    btnSend->setEnabled(lvRecover->rows()->rowCount() > 0);
}

void TRcvrForm::NewClick() {
    TInqNewForm prompt(this);
    prompt.setWindowTitle(QStringLiteral("Recovery Control Number"));
    if (prompt.exec() == QDialog::Accepted) AddControl(prompt.ControlNumber());
}

void TRcvrForm::DeleteClick() {
    const QList<int> selected = lvRecover->selectedRowNumbers();
    if (selected.isEmpty()) return;
    if (plat::ui().ask(QStringLiteral("Delete selected transaction?"), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return;
    // Removed from the last row up, so the numbers still to come stay valid: with rows 1 and 3
    // selected, removing 1 first would turn row 3 into row 2. This needs the selection in
    // ascending order.
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        lvRecover->rows()->removeRowAt(*row);
}

void TRcvrForm::SendClick() {
    db::Table requests(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("RegtComm"));
    // Held until the method returns. When the lock is not obtained, the method ends before any
    // request row is touched.
    const TransmitRunLock runLock(requests.database().path());
    if (!runLock.ownsOrTellBusy()) return;
    tbRecover->setEnabled(false);
    db::Table deals(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("Regt"));
    // Declared after the lock and both tables, so it is destroyed first: the tables close while
    // the lock is still held, and the toolbar comes back also when an exception leaves for
    // guarded().
    struct Restore {
        TRcvrForm* f;
        db::Table& a;
        db::Table& b;
        ~Restore() {
            a.close();
            b.close();
            f->tbRecover->setEnabled(true);
        }
    } restore{this, requests, deals};
    requests.open();
    try {
        for (requests.first(); !requests.isEmpty();)
            requests.deleteRecord();
    } catch (const db::Error&) {
        // rows another station holds stay; only this window's RCVR rows are sent
    }
    const TQELListRows* rows = lvRecover->rows();
    // The shown status goes along as Msg10, so a request the run never reaches gives its row the
    // same text back.
    for (int i = 0; i < rows->rowCount(); ++i)
        TRecovery::AppendRequestRow(requests, rows->text(i, 0), rows->text(i, 1));
    {
        // Closes the session on every way out of this block, also when HostOpen did not return 0.
        struct Session {
            ~Session() { HostClose(); }
        } session;
        if (HostOpen(ActiveCompany ? ActiveCompany->QELCode : QString(), 0) == 0) {
            deals.open();
            TRecovery::SetRecoveryTables(&requests, &deals);
            // TRecovery keeps bare pointers to these two local tables, so they are taken back
            // before the tables go out of scope, even after an exception.
            struct Unset {
                ~Unset() { TRecovery::SetRecoveryTables(nullptr, nullptr); }
            } unset;
            // True means the run broke off, not that it succeeded.
            if (TRecovery::SendRecoveryRequests(nullptr))
                plat::ui().showMessage(QStringLiteral("Problem during recovery processing"),
                                       plat::MsgIcon::Warning);
        }
        // Done after a failed run as well, so deals recovered before the failure show their
        // outcome. A number without a request row keeps its text.
        TQELListRows* shown = lvRecover->rows();
        for (int i = 0; i < shown->rowCount(); ++i)
            if (requests.locate(QStringLiteral("Control"), shown->text(i, 0)))
                shown->setText(i, 1, requests["Msg10"].asString());
    }
}

void InstallRecoveryWindows() {
    CommandTarget list;
    // Leaving the dialog in any way other than RecoverResult gives an empty list.
    list.pickList = [](QWidget* owner) -> QStringList {
        TRlstForm form(owner);
        return form.exec() == TRlstForm::RecoverResult ? form.SelectedControls() : QStringList();
    };
    RegisterCommandTarget(QLatin1String(command_target::TransactionList), list);
    CommandTarget recover;
    recover.runWithList = [](QWidget* owner, const QStringList& controls) {
        TRcvrForm form(owner);
        form.AddControls(controls);
        form.exec();
    };
    RegisterCommandTarget(QLatin1String(command_target::Recover), recover);
}

void UninstallRecoveryWindows() {
    RegisterCommandTarget(QLatin1String(command_target::TransactionList), {});
    RegisterCommandTarget(QLatin1String(command_target::Recover), {});
}
