/*
 * Connects the reservation bookkeeping of a deal's stock items to the inventory services, the
 * dialogs and the entry window. The constructor fills the callbacks of InventoryIssue, which then
 * calls out through them whenever it needs stock, a message or an answer from the clerk. In the
 * other direction, a button click goes into InventoryIssue, and its focus requests go to the
 * window's action list. The buttons are picked up page by page as pages are bound, and every state
 * change of the model sets their enabled state again.
 */
#include "entry/ui/InventoryIssueCommands.h"

#include "core/config/TStringLibrary.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryIssue.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/InventoryServices.h"
#include "host/workflow/dialogs/TInvCorrForm.h"
#include "host/workflow/dialogs/TfrmVerifyTag.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using F = FieldId;

namespace {

// Translates an item into the inventory's own record for the call; issueItemFromInfo is the way
// back.
TInvInfo infoOfIssueItem(const InventoryIssue::Item& item) {
    TInvInfo info;
    info.InUse = item.inUse;
    info.SeriesId = item.seriesId;
    info.Serial = item.serial;
    info.DetailId = item.detailId;
    return info;
}

// Only the serial and the detail id come back, the two values a reservation may settle. The item's
// series and in-use flag stay as the caller had them.
void issueItemFromInfo(InventoryIssue::Item& item, const TInvInfo& info) {
    item.serial = info.Serial;
    item.detailId = info.DetailId;
}

} // namespace

// A session without an InventoryIssue gets no commands at all. The new object is a child of the
// window, which deletes it, so the pointer need not be kept.
void InventoryIssueCommands::Install(RegEntryWindow& window) {
    if (auto* issue = window.session().findChild<InventoryIssue*>())
        new InventoryIssueCommands(window, *issue);
}

InventoryIssueCommands::InventoryIssueCommands(RegEntryWindow& window, InventoryIssue& issue)
    : QObject(&window), model_(window.session().model()) {
    InventoryIssue::Stock stock;
    // The three items are written back whether or not the reservation succeeded, so the caller
    // must go by the returned flag, not by a changed serial.
    stock.reserve = [](InventoryIssue::Item& plate, InventoryIssue::Item& sticker, InventoryIssue::Item& unsticker,
                       const QString& control, int& failedText) {
        TInvRec rec;
        rec.PlateItem = infoOfIssueItem(plate);
        rec.StickerItem = infoOfIssueItem(sticker);
        rec.UnstickerItem = infoOfIssueItem(unsticker);
        const bool ok = inventoryServices().ReserveRec(rec, control, failedText);
        issueItemFromInfo(plate, rec.PlateItem);
        issueItemFromInfo(sticker, rec.StickerItem);
        issueItemFromInfo(unsticker, rec.UnstickerItem);
        return ok;
    };
    stock.reserveOne = [](InventoryIssue::Item& item, bool useChosen, const QString& control) {
        TInvInfo info = infoOfIssueItem(item);
        const bool ok = inventoryServices().ReserveInfo(info, useChosen, control);
        issueItemFromInfo(item, info);
        return ok;
    };
    stock.available = [](int seriesId) { return inventoryServices().ListAvailableSerials(seriesId); };
    stock.seriesId = [](const QString& kind, const QString& tagCode) {
        return inventoryServices().SeriesId(kind, tagCode);
    };
    // The parameters do not follow the order of the release callback below: here the fourth item
    // comes straight after the control number and the sticker last. All are plain ints, so a
    // swapped pair would still compile. An id of zero or less means no such item: plate 12,
    // sticker 0, unsticker 0 and other 7 set the status of 12, then 7.
    stock.setStatus = [](QChar status, int plateId, const QString& control, int otherId, int unstickerId,
                         int stickerId) {
        // Item by item in the order plate, sticker, unsticker, fourth item,
        // as the inventory applies a record.
        for (int id : {plateId, stickerId, unstickerId, otherId})
            if (id > 0) {
                // SetItemStatus takes the id by reference; anything it writes there is dropped
                // with this copy.
                int item = id;
                inventoryServices().SetItemStatus(status, item, QString(), QString(), QString(), control,
                                                  plat::clock().now());
            }
    };
    stock.release = [](int plateId, int stickerId, int unstickerId, int otherId, const QString& control) {
        inventoryServices().ReleaseDealItems(DealItemsOf(plateId, stickerId, unstickerId, otherId), control);
    };
    issue.UseStock(std::move(stock));
    // A text id that loads as an empty string shows no message box.
    issue.tell = [](int textId) {
        QString text;
        LibLoadString(StringLib, textId, text, 255);
        if (!text.isEmpty())
            plat::ui().showMessage(text, plat::MsgIcon::Error);
    };
    // The flag is read from the actions at each call, so a value set after this wiring is still
    // seen.
    issue.preloadFailed = [target = &window] { return target->actionList().actions().PreloadFailed; };

    QWidget* owner = &window;
    issue.askChange = [owner](const QString& serial, int kind, const QList<QPair<QString, int>>& available) {
        TInvCorrForm dialog(owner);
        dialog.SetSerialNumber(serial);
        dialog.SetItemKind(kind);
        for (const auto& [text, id] : available)
            dialog.CbInvAvaiable->addItem(text, id);
        // Qt selects the first item added to an empty combo box. Clearing that keeps "nothing
        // picked" apart from "the first serial picked".
        dialog.CbInvAvaiable->setCurrentIndex(-1);
        InventoryIssue::ChangeChoice choice;
        choice.ok = dialog.exec() == QDialog::Accepted;
        // The status is read even after a cancel, so the flag in ok decides whether it counts.
        // Serial and detail id keep their defaults unless a list entry is selected.
        choice.status = dialog.StatusIndex();
        if (const int index = dialog.CbInvAvaiable->currentIndex(); index >= 0) {
            choice.serial = dialog.CbInvAvaiable->itemText(index);
            choice.detailId = dialog.CbInvAvaiable->itemData(index).toInt();
        }
        return choice;
    };
    issue.askReturnTag = [owner](QString& typed) {
        TfrmVerifyTag dialog(owner);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // The typed number is handed back after a cancel too; only the return value tells whether
        // it was confirmed.
        typed = dialog.ReturnTagNumber();
        return ok;
    };

    for (F id : {F::sbtnPlate, F::sbtnTagStickerSticker, F::sbtnTagStickerUnsticker, F::sbtnRenTagNumber,
                 F::sbtnRenSticker, F::sbtnRenUnsticker, F::sbtnChgSalvageNum}) {
        // Each button is made with its page, when the page first shows.
        window.binder().whenPageBound(ControlRegistry::def(id).page, this, [this, &window, &issue, id] {
            auto* button = window.findChild<QPushButton*>(ControlRegistry::nameOf(id));
            if (!button)
                return;
            buttons_.insert(button, int(id));
            InventoryIssue* target = &issue;
            connect(button, &QPushButton::clicked, this, [target, id] { target->ChangeButtonClick(id); });
            // A button made late has missed the state changes before it, so it takes the model's
            // present state at once.
            syncButtons();
        });
    }
    RegEntryWindow* target = &window;
    connect(&issue, &InventoryIssue::focusRequested, this, [this, target](FieldId id) {
        // The zero timer moves the focus only after control returns to the event loop, so the
        // handler that asked for it finishes first. With this object as context, a pending move is
        // dropped if the object goes.
        QTimer::singleShot(0, this, [target, id] { target->actionList().applyFocus(id); });
    });
    connect(&model_, &FieldModel::stateChanged, this, [this] { syncButtons(); });
    syncButtons();
}

void InventoryIssueCommands::syncButtons() {
    // Buttons of pages not bound yet are not in the table and are simply passed over.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.key()->setEnabled(model_.effectivelyEnabled(F(it.value())));
}
