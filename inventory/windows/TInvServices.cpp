/*
 * Answers inventory requests by passing them to the global InvDM and adapting types on the way: a
 * status character becomes a string, a date-time loses its time, and item lists are cut down to
 * serials or serial and id pairs. The methods that reach InvDM use the pointer without testing it,
 * so it must be set when they are called. InventoryEditing reads the inventory window instead, and
 * QueryInventoryStatus uses a messenger that lives only for the call.
 */
#include "inventory/windows/TInvServices.h"

#include "inventory/stock/TInvDM.h"
#include "inventory/orders/TInvPoComm.h"
#include "inventory/windows/TInvListForm.h"
#include "core/forms/controls/TQELToolBtn.h"

// The ids written back end with the local copy, so the caller does not see them; ReserveRec, by
// contrast, passes the caller's own record through.
bool TInvServices::SetRecStatus(QChar newStat, const TInvRec& rec, const QString& controlId) {
    TInvRec items = rec; // the module writes back the ids it found
    return InvDM->SetRecStatus(QString(newStat), items, controlId);
}

// Only the calendar day is passed on: 00:10 and 23:50 of one day give the same call. detailId goes
// through by reference, so the module can change the caller's value.
bool TInvServices::SetItemStatus(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                                 const QString& reasonCode, const QString& controlId, const QDateTime& when) {
    return InvDM->SetItemStatus(QString(newStat), detailId, serial, tagCode, reasonCode, controlId, when.date());
}

bool TInvServices::SetItemStatusQuiet(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                                      const QString& reasonCode, const QString& controlId, const QDateTime& when) {
    return InvDM->SetItemStatusQuiet(QString(newStat), detailId, serial, tagCode, reasonCode, controlId,
                                     when.date());
}

int TInvServices::DetailIdBySerial(const QString& serial, const QString& tagCode) {
    return InvDM->DetailIdBySerial(serial, tagCode);
}

// The inventory is being edited while its window offers New Batch (Root Mode,
// until a company switch locks the window again).
bool TInvServices::InventoryEditing() {
    const TInvListForm* form = TInvListForm::Instance();
    // No window means not editing. isEnabled is also false while a parent widget of the button is
    // disabled.
    return form && form->NewBtn->isEnabled();
}

bool TInvServices::QueryInventoryStatus(QStringList& lines, QString& transStat) {
    TInvPoComm messenger;
    return messenger.QueryInventoryStatus(lines, transStat);
}

// Ids of 0 or below are answered with 0, without asking InvDM.
int TInvServices::MasterIdOfDetail(int detailId) {
    return detailId > 0 ? InvDM->MasterIdOfDetail(detailId) : 0;
}

int TInvServices::SalvageCertSeries(int heldBatchId) {
    return InvDM->SalvageCertSeries(heldBatchId);
}

int TInvServices::ReservePermit(const QString& serial, const QString& controlId) {
    return InvDM->ReserveSerial(serial, controlId);
}

// ItemHoldOf fills status and controlId in place and its result becomes exists, so test exists
// before reading the other two.
InventoryServices::ItemHold TInvServices::HoldOf(int detailId) {
    ItemHold hold;
    hold.exists = InvDM->ItemHoldOf(detailId, hold.status, hold.controlId);
    return hold;
}

QList<int> TInvServices::ItemsReservedFor(const QString& controlId) {
    return InvDM->ItemsReservedFor(controlId);
}

QStringList TInvServices::AvailablePermits() {
    TInvItemList items;
    InvDM->FillPermitList(items);
    QStringList serials;
    for (const TInvListEntry& e : items)
        serials << e.Serial;
    return serials;
}

bool TInvServices::ReserveRec(TInvRec& rec, const QString& controlId, int& failedText) {
    return InvDM->ReserveRec(rec, controlId, failedText);
}

bool TInvServices::ReserveInfo(TInvInfo& info, bool useChosen, const QString& controlId) {
    return InvDM->ReserveInfo(info, useChosen, controlId);
}

QList<QPair<QString, int>> TInvServices::ListAvailableSerials(int seriesId) {
    TInvItemList items;
    InvDM->ListAvailableSerials(items, seriesId);
    QList<QPair<QString, int>> list;
    for (const TInvListEntry& e : items)
        list.append({e.Serial, e.DetailId});
    return list;
}

// The kind is matched exactly, case included. Anything but Y, X or SA, an empty kind too, falls
// through to the plate series.
int TInvServices::SeriesId(const QString& kind, const QString& tagCode) {
    if (kind == QLatin1String("Y"))
        return InvDM->StickerSeriesId(tagCode);
    if (kind == QLatin1String("X"))
        return InvDM->UnstickerSeriesId(tagCode);
    if (kind == QLatin1String("SA"))
        return InvDM->SalvageSeriesId(tagCode);
    return InvDM->PlateSeriesId(tagCode);
}
