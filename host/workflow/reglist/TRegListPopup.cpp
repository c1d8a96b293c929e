/*
 * Builds the list's popup menu and carries out its commands. Those that work on a single deal take
 * the first marked row, read its control number from the model and, to touch the data, first move
 * the shared deal cursor to that number. A new control number ends with the window reading the
 * list again. The enabling rule is asked both when the menu is updated and when a control number
 * is about to change.
 */
#include "host/workflow/reglist/TRegListPopup.h"

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "core/data/TRegRecord.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "host/workflow/reglist/TfRegInfo.h"

TRegListPopup::TRegListPopup(QWidget& parent, Window& list, TRegListMarks& marks, const TRegListModel& model)
    : QMenu(&parent), list_(list), marks_(marks), model_(model) {
    const auto item = [this](const QString& caption, const QString& shortcut, const QString& hint,
                             auto handler) {
        QAction* a = addAction(caption);
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    itChgRegType = item("&Change registration type...", "F5", "Select between title, renewal, or duplicates",
                        [this] { list_.ChangeDealType(); });
    itSelectAll = item("Select &All", "F3", "Select all records in list", [this] { itSelectAllClick(); });
    itDeselectAll = item("&Deselect All", "F4", "Deselect all records in list", [this] { itDeselectAllClick(); });
    itSaveAsRepeat = item("&Save As Repeat", "F6", "Save as repeat record", [this] { itSaveAsRepeatClick(); });
    ShowInformationbox =
        item("Show &Information box", "F7", "Display record messages", [this] { ShowInformationboxClick(); });
    itChangeControlNumber = item("Change Control &Number", "F8", "Change record control number",
                                 [this] { itChangeControlNumberClick(); });
}

void TRegListPopup::itSelectAllClick() {
    marks_.MarkAll();
}

void TRegListPopup::itDeselectAllClick() {
    marks_.Clear();
}

// SaveRepeatData is given the table, not a deal, so the cursor must be located first; nothing is
// saved when the deal is not found.
void TRegListPopup::itSaveAsRepeatClick() {
    const QList<int> rows = marks_.Rows();
    if (!rows.isEmpty() && TRegListReader::LocateDeal(model_.rowAt(rows.first()).control()))
        SaveRepeatData(ShownDeal::Table(*RegDataModule));
}

// Without a marked deal the box still opens, with none selected beforehand.
void TRegListPopup::ShowInformationboxClick() {
    TfRegInfo box(parentWidget());
    const QList<int> rows = marks_.Rows();
    if (!rows.isEmpty()) box.SelectControl(model_.rowAt(rows.first()).control());
    box.exec();
}

void TRegListPopup::itChangeControlNumberClick() {
    const QList<int> rows = marks_.Rows();
    // F8 can start this without the menu having been opened, so the rule is asked again here
    // instead of relying on the item's enabled state.
    if (rows.isEmpty() ||
        !RegListPopupEnabling(int(rows.size()), !list_.IsReportMode(), model_.rowAt(rows.first()).status())
             .changeControl)
        return;
    // A copy, not a reference: the dialog runs its own event loop, and the model's rows may change
    // before it closes.
    const TRegListRow row = model_.rowAt(rows.first());
    TfrmControlChg dialog(parentWidget());
    dialog.OldPlateTagCode = row.plateTagCode();
    dialog.exec();
    const QString number = dialog.NewControlNumber();
    // Located by the old number, and only after the dialog, so the edit starts on this deal
    // wherever the cursor stood meanwhile. An empty number leaves everything as it was.
    if (number.isEmpty() || !TRegListReader::LocateDeal(row.control())) return;
    db::Table& t = ShownDeal::Table(*RegDataModule);
    t.edit();
    t["Control"].setAsString(number);
    t.post();
    list_.ReloadSorted();
}

// With no marks the rule gets a count of 0 and an empty status, as there is no first row to read.
// The items not set here stay as they are, whatever is marked.
void TRegListPopup::UpdatePopup() {
    const QList<int> rows = marks_.Rows();
    const TRegListPopupState s =
        RegListPopupEnabling(int(rows.size()), !list_.IsReportMode(),
                             rows.isEmpty() ? QString() : model_.rowAt(rows.first()).status());
    itChgRegType->setEnabled(s.changeType);
    itSaveAsRepeat->setEnabled(s.saveAsRepeat);
    itChangeControlNumber->setEnabled(s.changeControl);
}
