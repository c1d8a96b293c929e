#include "host/workflow/reglist/TRegListPopup.h"

#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "core/forms/controls/TQELListView.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListTypeChange.h"
#include "host/workflow/reglist/TfRegInfo.h"
#include "host/workflow/reglist/TfrmReglist.h"

TRegListPopup::TRegListPopup(TfrmReglist& list) : QMenu(&list), list_(list) {
    const auto item = [this](const QString& caption, const QString& shortcut, const QString& hint,
                             auto handler) {
        QAction* a = addAction(caption);
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, handler);
        list_.addAction(a);
        return a;
    };
    itChgRegType = item("&Change registration type...", "F5", "Select between title, renewal, or duplicates",
                        [this] { list_.typeChange->ChangeDealType(); });
    itSelectAll = item("Select &All", "F3", "Select all records in list", [this] { itSelectAllClick(); });
    itDeselectAll = item("&Deselect All", "F4", "Deselect all records in list", [this] { itDeselectAllClick(); });
    itSaveAsRepeat = item("&Save As Repeat", "F6", "Save as repeat record", [this] { itSaveAsRepeatClick(); });
    ShowInformationbox =
        item("Show &Information box", "F7", "Display record messages", [this] { ShowInformationboxClick(); });
    itChangeControlNumber = item("Change Control &Number", "F8", "Change record control number",
                                 [this] { itChangeControlNumberClick(); });
}

void TRegListPopup::itSelectAllClick() {
    list_.lvRegListGrid->selectAll();
}

void TRegListPopup::itDeselectAllClick() {
    list_.lvRegListGrid->clearSelection();
}

void TRegListPopup::itSaveAsRepeatClick() {
    const QList<int> rows = list_.SelectedRows();
    if (!rows.isEmpty() && list_.LocateControl(list_.model->rowAt(rows.first()).control())) SaveRepeatData();
}

void TRegListPopup::ShowInformationboxClick() {
    TfRegInfo box(&list_);
    const QList<int> rows = list_.SelectedRows();
    if (!rows.isEmpty()) box.SelectControl(list_.model->rowAt(rows.first()).control());
    box.exec();
}

void TRegListPopup::itChangeControlNumberClick() {
    const QList<int> rows = list_.SelectedRows();
    if (rows.isEmpty() ||
        !RegListPopupEnabling(int(rows.size()), !list_.IsReportMode(), list_.model->rowAt(rows.first()).status())
             .changeControl)
        return;
    const TRegListRow row = list_.model->rowAt(rows.first());
    TfrmControlChg dialog(&list_);
    dialog.OldPlateTagCode = row.plateTagCode();
    dialog.exec();
    const QString number = dialog.NewControlNumber();
    if (number.isEmpty() || !list_.LocateControl(row.control())) return;
    db::Table& t = RegDataModule->RegTbl;
    t.edit();
    t["Control"].setAsString(number);
    t.post();
    list_.ReloadSorted();
}

void TRegListPopup::UpdatePopup() {
    const QList<int> rows = list_.SelectedRows();
    const TRegListPopupState s =
        RegListPopupEnabling(int(rows.size()), !list_.IsReportMode(),
                             rows.isEmpty() ? QString() : list_.model->rowAt(rows.first()).status());
    itChgRegType->setEnabled(s.changeType);
    itSaveAsRepeat->setEnabled(s.saveAsRepeat);
    itChangeControlNumber->setEnabled(s.changeControl);
}
