#include "host/workflow/reglist/TRegListActions.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TQELListView.h"
#include "host/DealImportServices.h"
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TRegListTypeChange.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QMap>

void TRegListActions::actNewExecute() {
    if (!entryFormServices().HasNew()) return;
    // A new deal comes alone: the marks go, and the entry form is handed none.
    list_.lvRegListGrid->clearSelection();
    if (HandOverMarked(0)) entryFormServices().actNewExecute();
}

void TRegListActions::actOpenExecute() {
    const QList<int> rows = list_.SelectedRows();
    if (list_.IsReportMode()) return;
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    const TRegListRow first = list_.model->rowAt(rows.first());
    QString control = first.control();
    if (first.status().startsWith(u'T') && first.plateTagCode() == QLatin1String("X") &&
        (!Settings || Settings->Role != QLatin1String("YN"))) {
        // A completed 60-day temporary tag: converted into a title and
        // registration deal, or corrected.
        const bool convert =
            plat::ui().ask(QStringLiteral("Do you want to convert this 60 Day Temp Tag transaction into a Title\n"
                                          "and Registration transaction or Correct the 60 Day Temp Tag "
                                          "Transaction?\n\n(Select Yes if you want to convert or \"No\" if you "
                                          "want to correct it)"),
                           plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes;
        if (convert) control.clear();
        list_.typeChange->ConvertToMetalTag(control);
        // Refused or cancelled: the list stays as it is and nothing opens.
        if (control.isEmpty()) return;
        list_.ReloadSorted();
        list_.lvRegListGrid->clearSelection();
        list_.SelectControls({control});
    }
    OpenSelection();
}

bool TRegListActions::OpenSelection() {
    if ((MainWindow().OpenChildForms() & (1u << int(ChildKind::InventoryList))) &&
        inventoryServices().InventoryEditing()) {
        plat::ui().showMessage(QStringLiteral("Editing is blocked due to inventory editing"),
                               plat::MsgIcon::Information);
        return false;
    }
    if (list_.SelectedCount() == 0) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return false;
    }
    // Deals another station deleted since the list was read open nowhere:
    // the list is read again and the clerk told which.
    QStringList gone;
    for (const QString& control : list_.SelectedControls())
        if (!list_.LocateControl(control)) gone << control;
    if (!gone.isEmpty()) {
        list_.cbxFilter->isChecked() ? list_.RefreshFiltered() : list_.ReloadSorted();
        plat::ui().showMessage(RegListDealsGoneText(gone), plat::MsgIcon::Information);
        return false;
    }
    return HandOverMarked(1);
}

bool TRegListActions::HandOverMarked(int flag) {
    QMap<QString, QChar> marked;
    list_.CollectSelected(marked);
    handedOver_ = marked.keys();
    if (RegDataModule) {
        RegDataModule->EditList = marked;
        RegDataModule->EditListReady = true;
    }
    if (!MainWindow().ShowRegEntryForm(flag)) return false;
    // Taken now, whenever the form's activation comes.
    entryFormServices().TakeHandOver();
    return true;
}

void TRegListActions::actDeleteExecute() {
    const QList<int> rows = list_.SelectedRows();
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    if (plat::ui().ask(QStringLiteral("Delete selected registrations?"), plat::MsgIcon::Confirmation,
                       plat::BtnOk | plat::BtnCancel, plat::BtnOk) != plat::BtnOk)
        return;
    TRegListModel& model = *list_.model;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const TRegListRow row = model.rowAt(*it);
        if (!RegListDeletable(row.status(), row.plateTagCode())) {
            plat::ui().showMessage(RegListKeptMessage(row.status()), plat::MsgIcon::Information);
            continue;
        }
        if (!list_.LocateControl(row.control())) {
            plat::ui().showMessage(QStringLiteral("Control number not found in database!"),
                                   plat::MsgIcon::Information);
            continue;
        }
        db::DataSet& deal = RegDataModule->RegTbl;
        // The deal as stored now: another station may have moved it on since
        // the list was read.
        const QString status = deal["TransactionStatus"].asString();
        if (!RegListDeletable(status, deal["PlateTagCode"].asString())) {
            plat::ui().showMessage(RegListKeptMessage(status), plat::MsgIcon::Information);
            continue;
        }
        try {
            // The deal's stock goes back with it, exactly as the entry form's
            // Delete gives it back, in the deletion's transaction.
            db::Transaction tx(deal.database());
            inventoryServices().GiveBackDeal(
                DealRowItems(deal["PlateId"].asString(), deal["StickerId"].asString(),
                             deal["UnstickerId"].asString(), deal["PlateTagCode"].asString(),
                             deal["TradeTitle"].asString()),
                row.control());
            deal.deleteRecord();
            tx.commit();
        } catch (const db::Abort&) {
            break; // the data module has said why; the deletion ends here
        }
        model.removeRowAt(*it);
    }
    list_.lvRegListGrid->clearSelection();
}

void TRegListActions::actTransmitExecute() {
    if (!entryFormServices().HasTransmit()) return;
    if (OpenSelection()) entryFormServices().actTransmitExecute();
}

void TRegListActions::actGetDealsExecute() {
    DealImportServices* import = dealImportServices();
    if (!import || !Settings) return;
    if (const QString off = RegListGetDealsOffText(Settings->FnIImport(), Settings->ImportType()); !off.isEmpty()) {
        plat::ui().showMessage(off, plat::MsgIcon::Information);
        return;
    }
    list_.actGetDeals->setEnabled(false);
    plat::ui().setBusy(true);
    struct Restore {
        TfrmReglist& w;
        ~Restore() {
            plat::ui().setBusy(false);
            w.actGetDeals->setEnabled(true);
        }
    } restore{list_};
    QStringList imported;
    import->Execute(&list_, imported);
    if (!imported.isEmpty()) {
        list_.ReloadSorted();
        list_.lvRegListGrid->clearSelection();
        list_.SelectControls(imported);
        OpenSelection();
    }
}

void TRegListActions::actDMVFormPrintExecute() {
    if (!reportServices().StateFormsInstalled()) return;
    // The control numbers are taken first: the list may refresh while a
    // deal's print dialog is open. The forms read the deals the list shows:
    // the archived ones while "&Archive" is pressed.
    const QStringList controls = list_.SelectedControls();
    const QString table = list_.pnlReport->IsArchive() ? QStringLiteral("RegtPurge.db") : QStringLiteral("Regt.db");
    int remaining = int(controls.size());
    const StateFormRun run;
    for (const QString& control : controls) {
        reportServices().PrintForms(QStringLiteral("Company.db"), table, remaining--, control);
        if (run.ended()) break;
    }
}
