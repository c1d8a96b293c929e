#include "host/workflow/reglist/TRegListActions.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "host/DealImportServices.h"
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "host/workflow/reglist/TRegListTypeChange.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <QStringList>

void TRegListActions::actNewExecute() {
    if (!entryFormServices().HasNew()) return;
    // A new deal comes alone: the marks go, and the entry form is handed none.
    marks_.Clear();
    if (marks_.HandOver(0)) entryFormServices().actNewExecute();
}

void TRegListActions::actOpenExecute() {
    const QList<int> rows = marks_.Rows();
    if (list_.IsReportMode()) return;
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    const TRegListRow first = model_.rowAt(rows.first());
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
        typeChange_.ConvertToMetalTag(control);
        // Refused or cancelled: the list stays as it is and nothing opens.
        if (control.isEmpty()) return;
        list_.ReloadSorted();
        marks_.MarkOnly({control});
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
    if (marks_.Count() == 0) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return false;
    }
    // Deals another station deleted since the list was read open nowhere:
    // the list is read again and the clerk told which.
    QStringList gone;
    for (const QString& control : marks_.Controls())
        if (!TRegListReader::LocateDeal(control)) gone << control;
    if (!gone.isEmpty()) {
        list_.ReadAgain();
        plat::ui().showMessage(RegListDealsGoneText(gone), plat::MsgIcon::Information);
        return false;
    }
    return marks_.HandOver(1);
}

void TRegListActions::actDeleteExecute() {
    const QList<int> rows = marks_.Rows();
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    if (plat::ui().ask(QStringLiteral("Delete selected registrations?"), plat::MsgIcon::Confirmation,
                       plat::BtnOk | plat::BtnCancel, plat::BtnOk) != plat::BtnOk)
        return;
    TRegListModel& model = model_;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const TRegListRow row = model.rowAt(*it);
        if (!RegListDeletable(row.status(), row.plateTagCode())) {
            plat::ui().showMessage(RegListKeptMessage(row.status()), plat::MsgIcon::Information);
            continue;
        }
        db::DataSet& deal = ShownDeal::Table(*RegDataModule);
        // The deal is found and judged once the write lock is held: while
        // this station waited for it, another one may have moved the deal
        // on, deleted it or restored the company's tables, and a row read
        // before the wait may be another deal by then. What refuses it is
        // told after the transaction.
        QString kept;
        QString refused; // ends the whole deletion
        try {
            db::Transaction tx(deal.database());
            if (!TRegListReader::LocateDeal(row.control())) {
                kept = QStringLiteral("Control number not found in database!");
            } else if (const QString status = deal["TransactionStatus"].asString();
                       !RegListDeletable(status, deal["PlateTagCode"].asString())) {
                kept = RegListKeptMessage(status);
            } else if (refused = RegDataModule->AdminFlagsKeepDeal(deal["Lease1Character"].asString());
                       !refused.isEmpty()) {
                // Told once the transaction has let the write lock go.
            } else {
                // The deal's stock goes back with it, exactly as the entry
                // form's Delete gives it back, in the deletion's transaction.
                inventoryServices().GiveBackDeal(
                    DealRowItems(deal["PlateId"].asString(), deal["StickerId"].asString(),
                                 deal["UnstickerId"].asString(), deal["PlateTagCode"].asString(),
                                 deal["TradeTitle"].asString()),
                    row.control());
                deal.deleteRecord();
                tx.commit();
            }
        } catch (const db::Abort&) {
            break; // the data module has said why; the deletion ends here
        }
        if (!refused.isEmpty()) {
            plat::ui().showMessage(refused, plat::MsgIcon::Error);
            break;
        }
        if (!kept.isEmpty()) {
            plat::ui().showMessage(kept, plat::MsgIcon::Information);
            continue;
        }
        model.removeRowAt(*it);
    }
    marks_.Clear();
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
    list_.SetGetDealsEnabled(false);
    plat::ui().setBusy(true);
    struct Restore {
        Window& w;
        ~Restore() {
            plat::ui().setBusy(false);
            w.SetGetDealsEnabled(true);
        }
    } restore{list_};
    QStringList imported;
    import->Execute(&parent_, imported);
    if (!imported.isEmpty()) {
        list_.ReloadSorted();
        marks_.MarkOnly(imported);
        OpenSelection();
    }
}

void TRegListActions::actDMVFormPrintExecute() {
    if (!reportServices().StateFormsInstalled()) return;
    // The control numbers are taken first: the list may refresh while a
    // deal's print dialog is open. The forms read the deals the list shows:
    // the archived ones while "&Archive" is pressed.
    const QStringList controls = marks_.Controls();
    const QString table = list_.IsArchive() ? QStringLiteral("RegtPurge.db") : QStringLiteral("Regt.db");
    int remaining = int(controls.size());
    const StateFormRun run;
    for (const QString& control : controls) {
        reportServices().PrintForms(QStringLiteral("Company.db"), table, remaining--, control);
        if (run.ended()) break;
    }
}
