/*
 * Changes the type of the marked deals and turns temporary tags into new deals. ChangeDealType
 * runs the dialog, and ApplyDealType writes the chosen type to the table and patches the same rows
 * in the model. When that reports a completed temporary tag, MoveTempTagDeal gives the deal a new
 * number and passes it to the entry form. ConvertToMetalTag is a separate path that handles its
 * own dialog and the automatic number counter. The marks supply row numbers, which hold only until
 * the model is sorted or refreshed.
 */
#include "host/workflow/reglist/TRegListTypeChange.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/recovery/TTempTagConversion.h"
#include "host/workflow/reglist/DealTypeRules.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <QLineEdit>

void TRegListTypeChange::actDealTypeExecute() {
    if (Settings && Settings->Role == QLatin1String("YN")) {
        plat::ui().showMessage(QStringLiteral("Temp Tag only stations cannot change deal type"),
                               plat::MsgIcon::Error);
        return;
    }
    ChangeDealType();
}

void TRegListTypeChange::ChangeDealType() {
    if (marks_.Rows().isEmpty()) return;
    TRegTypeForm dialog(&parent_);
    dialog.SetSelectedType(CurrentDealType());
    if (dialog.exec() != QDialog::Accepted) return;
    const int number = dialog.SelectedType();
    dialog.close();
    if (ApplyDealType(number)) MoveTempTagDeal(number);
}

int TRegListTypeChange::CurrentDealType() {
    const QList<int> rows = marks_.Rows();
    if (rows.isEmpty() || !RegDataModule) return 1;
    const TRegListRow& row = model_.rowAt(rows.first());
    // Looked up without moving the table.
    db::Table& t = ShownDeal::Table(*RegDataModule);
    if (!t.active()) t.open();
    const QVariant values =
        t.lookup(QStringLiteral("Control"), row.control(), QStringLiteral("PlateEmissionCode;EmisTestType;TransType"));
    // value() yields an empty variant past the end of the list, so a lookup without a result gives
    // empty codes rather than an error; the plate tag code comes from the list row instead.
    const QVariantList list = values.toList();
    return CurrentDealTypeOf(list.value(0).toString(), list.value(1).toString(), row.plateTagCode(),
                             list.value(2).toString(), Settings ? Settings->StationType() : 0);
}

bool TRegListTypeChange::ApplyDealType(int number) {
    const std::optional<TDealTypeCodes> codes = DealTypeCodesOf(number);
    if (!codes || !RegDataModule) return false;
    const QString statusText = TRegDataModule::StatusText(codes->transactionStatus);
    bool completedTempTag = false;
    db::Table& t = ShownDeal::Table(*RegDataModule);
    TRegListModel& model = model_;
    // Rows are replaced in place, so the marked row numbers stay right through the loop; sorting
    // has to wait until it ends.
    for (int r : marks_.Rows()) {
        const TRegListRow row = model.rowAt(r);
        const QChar status = row.status().isEmpty() ? QChar() : row.status().at(0);
        if (!DealTypeRowQualifies(status, row.plateTagCode())) continue;
        completedTempTag = IsCompletedTempTag(status, row.plateTagCode());
        if (completedTempTag) continue;
        // Puts the deal table on this deal. WriteDealType and the Plate read below both work on
        // the table's current record, so neither may run before it.
        if (!TRegListReader::LocateDeal(row.control())) continue; // e.g. an archived deal of the temporary-tag filter
        WriteDealType(t, number);
        TRegListRow changed = row;
        changed.setCaption(statusText);
        // Column constants are one higher than the positions setSub takes, because the first
        // column is the caption.
        changed.setSub(rcTag - 1, t[QStringLiteral("Plate")].asString()); // a tag the owner held may have gone
        changed.setSub(rcType - 1, RegDataModule->PlateTagCodeText(codes->plateTagCode)); // of the codes just written
        changed.setSub(SubStatus, codes->transactionStatus);
        changed.setSub(SubTransType, codes->transType);
        changed.setSub(SubPlateTagCode, codes->plateTagCode);
        changed.openTempTag = false;
        model.replaceRowAt(r, changed);
    }
    // The selection moves with its deals (the model keeps it by row).
    model.sortRows(list_.sortColumn(), list_.sortDirection());
    list_.FitColumns();
    return completedTempTag;
}

void TRegListTypeChange::MoveTempTagDeal(int number) {
    const int r = marks_.FocusedOrFirst();
    if (r < 0 || !RegDataModule) return;
    QString control = model_.rowAt(r).control();
    // The control variable goes in with the old number and holds the new one afterwards; on
    // failure the list and the marks stay as they were.
    if (!RegDataModule->ChangeTempTagControl(control, QStringLiteral("Regt"), number)) return;
    // The deal under its new number is the one marked, and so the one the
    // entry form receives, alone.
    list_.RefreshList();
    model_.sortRows(list_.sortColumn(), list_.sortDirection());
    // Marking comes after the refresh and sort, by control number, as row numbers may have
    // changed, and before HandOver so that no other deal goes along.
    marks_.MarkOnly({control});
    marks_.HandOver(1);
}

void TRegListTypeChange::ConvertToMetalTag(QString& control) {
    const QList<int> rows = marks_.Rows();
    if (rows.isEmpty()) return;
    const QString old = model_.rowAt(rows.first()).control();
    bool confirmed = true;
    QString offered;
    // Reached unless the caller passed the deal's own number; a correction skips the dialog and
    // keeps confirmed true.
    if (control != old) {
        // Converting: the dialog offers the next free number.
        control.clear();
        // The number leaves the counter before the dialog opens so that it can be shown there;
        // without automatic numbering the box starts empty.
        if (ActiveCompany && ActiveCompany->UseAutoControl) offered = control = ActiveCompany->TakeControlNumber();
        TInqNewForm dialog(&parent_);
        dialog.setWindowTitle(QStringLiteral("Convert to Metal Tag"));
        dialog.ControlBox->setText(control);
        confirmed = dialog.exec() == QDialog::Accepted;
        control = dialog.ControlNumber();
    }
    // A refused or cancelled conversion opens nothing.
    QString result;
    // Run is called even after a cancel, with confirmed false. If it throws a database error,
    // result stays empty and the caller opens nothing.
    try {
        result = TTempTagConversion::Run(old, control, confirmed);
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
    // An offered number that made no deal goes back to the counter.
    if (!offered.isEmpty() && result != offered && ActiveCompany) ActiveCompany->GiveBackControlNumber(offered);
    control = result;
}
