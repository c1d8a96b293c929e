/*
 * Fetches lists of control numbers from the host and brings deals back from it into the station's
 * registration table. A list is asked for in batches, the continuation value of one reply going
 * out with the next request. A recovery run walks the RCVR rows of the request table: each row is
 * sent, receives the reply itself, and, if a deal came back and the station filter admits it, is
 * normalised, merged with what the station holds and written. Both tables are borrowed:
 * SetRecoveryTables must lend them before SendRecoveryRequests and take them back before they are
 * destroyed.
 */
#include "host/workflow/recovery/TRecovery.h"

#include "core/data/DealColumns.h"
#include "core/data/SalvageCertificateMark.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/TempTagSlots.h"
#include "host/InventoryServices.h"
#include "host/workflow/recovery/RecoveryRules.h"
#include "host/exchange/TParse.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Borrowed, not owned. While either is null, SendRecoveryRequests returns false at once and sends
// nothing.
db::DataSet* requestTable = nullptr;
db::DataSet* registrationTable = nullptr;

QString companyCode() {
    return ActiveCompany ? ActiveCompany->QELCode : QString();
}

QString programVersion() {
    return Settings ? Settings->ProgramVersion() : QString();
}

} // namespace

// True only when the last batch asked for succeeded. After false, `controls` can still hold the
// numbers of earlier batches, so a caller must go by the return value and not by the list being
// empty.
bool TRecovery::RequestRecoveryList(const QString& reqTransType, QStringList& controls, bool interactive,
                                    const QDate& fromDate, const QDate& toDate) {
    controls.clear();
    bool result = false;
    db::Table rlst(AppPaths ? AppPaths->DataDir : QString(), QStringLiteral("Rlst"));
    QString continuation;
    int batch = 0;
    try {
        rlst.open();
        do {
            ++batch;
            // Reset for each batch, so that a send failure or an exception in a later batch does
            // not leave the success of the one before.
            result = false;
            rlst.first();
            // Rlst holds one record at a time, which is both request and reply; the previous
            // batch's reply is cleared before the next request is built.
            while (!rlst.isEmpty())
                rlst.deleteRecord();
            rlst.append();
            rlst["StateCode"].setAsString(QStringLiteral("MD04"));
            rlst["TransType"].setAsString(QStringLiteral("RLST"));
            rlst["QelLevel"].setAsString(QStringLiteral("3"));
            rlst["CompanyCode"].setAsString(companyCode());
            rlst["FromDate"].setAsString(TDateMaskEdit::DateToStorage(fromDate));
            rlst["ToDate"].setAsString(TDateMaskEdit::DateToStorage(toDate));
            rlst["ReqTransType"].setAsString(reqTransType);
            rlst["Version"].setAsString(programVersion());
            // RegCertFee carries the continuation value in both directions. It is empty in the
            // first batch.
            rlst["RegCertFee"].setAsString(continuation);
            rlst.post();

            QString errorText;
            const quint8 sent = HostSendRcv(errorText, rlst, rlst, hmkRecoveryList, hmkRecoveryList);
            // `result` is already false here, so a failed exchange fails the whole request. Only
            // the result 2 has its error text shown.
            if (sent != 1) {
                if (sent == 2 && interactive) plat::ui().showMessage(errorText, plat::MsgIcon::Warning);
                continuation.clear();
                break;
            }
            const TRecoveryListStatus status = RecoveryListStatus(rlst["TransStat"].asString());
            // With a "more" status and " 255 " in RegCertFee, the continuation becomes "255" and
            // the loop sends another request with it. Without "more" it is empty, which ends the
            // loop after this batch.
            continuation = status.more ? rlst["RegCertFee"].asString().trimmed() : QString();
            result = status.ok;
            if (!status.message.isEmpty() && interactive)
                plat::ui().showMessage(status.message, plat::MsgIcon::Information);
            if (result) controls << SplitControlBlob(rlst["ControlBlob"].asString());
        } while (result && IsPositiveContinuation(continuation));
    } catch (const std::exception& e) {
        // A partial list must not pass for a complete one.
        MainWindow().LogError(QStringLiteral("Recovery list request failed in batch %1: %2")
                                  .arg(batch)
                                  .arg(QString::fromLocal8Bit(e.what())));
        if (interactive) plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
        result = false;
    }
    rlst.close();
    return result;
}

void TRecovery::SetRecoveryTables(db::DataSet* request, db::DataSet* registration) {
    requestTable = request;
    registrationTable = registration;
}

// Posts one request. The TransType "RCVR" is what SendRecoveryRequests picks its rows by, and an
// empty `status` leaves Msg10 unset.
void TRecovery::AppendRequestRow(db::DataSet& t, const QString& control, const QString& status) {
    t.append();
    t["Control"].setAsString(control);
    t["StateCode"].setAsString(QStringLiteral("MD01"));
    t["TransType"].setAsString(QStringLiteral("RCVR"));
    t["CompanyCode"].setAsString(companyCode());
    t["Dealer"].setAsString(ActiveCompany ? ActiveCompany->DMVLicense : QString());
    t["Version"].setAsString(programVersion());
    t["QelLevel"].setAsString(QStringLiteral("3"));
    if (!status.isEmpty()) t["Msg10"].setAsString(status);
    t.post();
}

// Sends the row and takes the reply into the same row. The return value tells only how the
// exchange went (1: a reply was received); whether the host gave the deal stands in TransStat. The
// reply status is worked out after a failed send too.
quint8 TRecovery::SendOne(db::DataSet& t) {
    QString errorText;
    const quint8 result = HostSendRcv(errorText, t, t, hmkTransaction, hmkTransaction);
    // The deal comes back as the message carries it.
    if (result == 1) TempTagSlots::TakeFromMessage(t);
    const TRecoveryReply reply =
        RecoveryReplyStatus(t["TransStat"].asString(), t["Msg1"].asString(), t["PlateTagCode"].asString());
    if (reply.changed) {
        // Msg10 is written even when the new text is empty, while an empty value for the other
        // three leaves the column as it is.
        t.edit();
        t["Msg10"].setAsString(reply.msg10);
        if (!reply.transactionStatus.isEmpty()) t["TransactionStatus"].setAsString(reply.transactionStatus);
        if (!reply.transType.isEmpty()) t["TransType"].setAsString(reply.transType);
        if (!reply.transStat.isEmpty()) t["TransStat"].setAsString(reply.transStat);
        t.post();
    }
    return result;
}

// Brings a returned deal's codes into the program's form and ties its plate and stickers to the
// inventory. The ids are posted into the row first, so that WriteDeal carries them into the deal;
// the items' statuses are set afterwards.
void TRecovery::NormalizeRow(db::DataSet& t) {
    TRecoveredCodes codes{t["PlateTagCode"].asString(), t["VehType"].asString(), t["PlateType"].asString(),
                          t["VehGrossWeight"].asString()};
    NormalizeRecoveredCodes(codes);
    InventoryServices& inventory = inventoryServices();
    QString plateType;
    // Not the same as codes.plateTagCode, which is the deal's kind: this code names the plate's
    // inventory group and is used with the serial to find the item. The call also fills
    // `plateType` with the value to store.
    const QString tagCode =
        RecoveredPlateTagCode(codes.plateType, inventory.AfterInventoryCutoff(t["PlateIssueDate"].asString()),
                              Settings && Settings->Skip1812Date(), plateType);
    t.edit();
    t["PlateTagCode"].setAsString(codes.plateTagCode);
    t["VehType"].setAsString(codes.vehType);
    t["VehGrossWeight"].setAsString(codes.vehGrossWeight);
    t["PlateType"].setAsString(plateType);
    const QString plate = t["Plate"].asString();
    // A temporary tag's sticker is the one of the plate it transfers, no
    // item of the dealer's stock.
    const bool tempTag = codes.plateTagCode == QLatin1String("X") || codes.plateTagCode == QLatin1String("XI");
    const QString sticker = tempTag ? QString() : t[DealColumns::Sticker].asString();
    // The year stands first in the stored date: "20270331" gives "2027", which serves as the
    // sticker's code in the inventory.
    const QString stickerYear = t["PlateExpDate"].asString().left(4);
    const QString unsticker = t["Unsticker"].asString();
    int plateId = inventory.DetailIdBySerial(plate, tagCode);
    int stickerId = inventory.DetailIdBySerial(sticker, stickerYear);
    int unstickerId = inventory.DetailIdBySerial(unsticker, QStringLiteral("VR1A"));
    t["PlateId"].setAsInteger(plateId);
    t["StickerId"].setAsInteger(stickerId);
    t["UnstickerId"].setAsInteger(unstickerId);
    t.post();

    const QString status = t["TransactionStatus"].asString();
    // Only the exact statuses "P" and "T" give a letter; any other status passes a null character
    // to the inventory.
    const QChar letter = status == QLatin1String("P")   ? QChar(u'P')
                         : status == QLatin1String("T") ? QChar(u'T')
                                                        : QChar();
    const QString control = t["Control"].asString();
    // Taken once, so the plate and both stickers get the same time.
    const QDateTime now = plat::clock().now();
    if (RecoveredPlateHasStatus(codes.plateTagCode))
        inventory.SetItemStatus(letter, plateId, plate, tagCode, QString(), control, now);
    // Both tests count: the column can be filled while `sticker` was emptied above for a temporary
    // tag, and then no status may be set.
    if (!t[DealColumns::Sticker].isNull() && !sticker.isEmpty())
        inventory.SetItemStatus(letter, stickerId, sticker, stickerYear, QString(), control, now);
    if (!t["Unsticker"].isNull() && !unsticker.isEmpty())
        inventory.SetItemStatus(letter, unstickerId, unsticker, QStringLiteral("VR1A"), QString(), control,
                                now);
}

namespace {

// One owner group of a deal: its values and the marker of the clerk's choice.
struct OwnerGroup {
    RecoveredOwnerGroupKind kind;
    QStringList fields;
    const char* marker;
    const char* what; // in the clerk's words
};

// The order of the fields matters: heldText reads a name's values as last, first, middle. The
// order of the groups is the order in which they are named in messages and log lines.
const OwnerGroup kOwnerGroups[] = {
    {RecoveredOwnerGroupKind::Name, {"Own1LastName", "Own1FirstName", "Own1MiddleName"}, "OwnChg1", "name"},
    {RecoveredOwnerGroupKind::Name, {"Own2LastName", "Own2FirstName", "Own2MiddleName"}, "OwnChg2", "co-owner name"},
    {RecoveredOwnerGroupKind::Address,
     {"OwnAddress1", "OwnAddress2", "OwnCity", "OwnCounty", "OwnState", "OwnZIP"},
     "OwnCheck",
     "address"},
};

QStringList groupValues(db::DataSet& row, const OwnerGroup& group) {
    QStringList values;
    for (const QString& f : group.fields) values << row[f].asString();
    return values;
}

// The values as the error log keeps them: a name "LAST, FIRST MIDDLE", an
// address its parts joined by commas.
QString heldText(const OwnerGroup& group, const QStringList& values) {
    // "DOE", "JANE" and an empty middle name give "DOE, JANE"; the trim takes off the blank left
    // before the missing name.
    if (group.kind == RecoveredOwnerGroupKind::Name)
        return (values.value(0) + QStringLiteral(", ") + values.value(1) + QLatin1Char(' ') + values.value(2))
            .trimmed();
    // Empty parts are dropped so that no doubled commas appear: "1 MAIN ST", "", "TOWSON" gives "1
    // MAIN ST, TOWSON".
    QStringList parts = values;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// What the recovery keeps and replaces of the owner's values, in the
// clerk's words and for the error log.
struct OwnerOutcome {
    // `kept` is the union of keptChoice and keptUndecided and serves the deal's message; the two
    // parts get separate log lines. `replacedHeld` runs parallel to `replaced` and adds the values
    // the station held.
    QStringList kept, keptChoice, keptUndecided, replaced, replacedHeld;
};

// The host keeps the state's record of the owner, not what the clerk chose
// or typed against it: a choice the clerk made ("Entered Name", "Entered
// Address") goes over into the copy the host returned, and so do the values
// entered at this station while the host still waits on that choice, so the
// next transmit asks it again. Where the host's record replaces values the
// station held, what it held is kept for the error log.
OwnerOutcome keepStationsOwner(db::DataSet& deal, db::DataSet& returned) {
    // Read from the returned row, where SendOne may already have set the status from the reply.
    const bool pendingAtHost = returned["TransactionStatus"].asString() == QLatin1String("P");
    OwnerOutcome outcome;
    for (const OwnerGroup& g : kOwnerGroups) {
        const QStringList held = groupValues(deal, g);
        const RecoveredOwnerGroup o =
            RecoveredOwnerGroupOutcome(g.kind, held, deal[g.marker].asString(), groupValues(returned, g),
                                       returned[g.marker].asString(), pendingAtHost);
        if (o == RecoveredOwnerGroup::Replaced) {
            outcome.replaced << QLatin1String(g.what);
            outcome.replacedHeld << QLatin1String(g.what) + QLatin1Char(' ') + heldText(g, held);
        }
        // For HostsCopy and Replaced nothing is written, as the returned row already has the
        // host's values.
        if (o != RecoveredOwnerGroup::KeptChoice && o != RecoveredOwnerGroup::KeptUndecided)
            continue;
        outcome.kept << QLatin1String(g.what);
        (o == RecoveredOwnerGroup::KeptChoice ? outcome.keptChoice : outcome.keptUndecided) << QLatin1String(g.what);
        returned.edit();
        for (const QString& f : g.fields) returned[f].setAsString(deal[f].asString());
        // The marker goes with the values, because a later recovery hands both to
        // RecoveredOwnerGroupOutcome; values without their marker would no longer show that the
        // clerk chose them.
        returned[g.marker].setAsString(deal[g.marker].asString());
        returned.post();
    }
    return outcome;
}

// Whether the station printed the deal's salvage certificate is its own
// record, which the host's copy cannot carry: it stays.
void keepCertificatePrinted(db::DataSet& deal, db::DataSet& returned) {
    const char* column = SalvageCertificateMark::Column;
    if (returned[column].asString() == deal[column].asString()) return;
    returned.edit();
    returned[column].setValue(deal[column].value());
    returned.post();
}

// The error log's lines of what a recovery did to the owner's values.
void logOwnerOutcome(const QString& control, const OwnerOutcome& o) {
    const QString and_ = QStringLiteral(" and ");
    if (!o.keptChoice.isEmpty())
        MainWindow().LogError(QStringLiteral("Recovery of deal %1 kept the %2 the clerk entered against the host's "
                                             "record (the host's copy holds the state's)")
                                  .arg(control, o.keptChoice.join(and_)));
    if (!o.keptUndecided.isEmpty())
        MainWindow().LogError(QStringLiteral("Recovery of deal %1 kept the %2 entered at this station: the host's "
                                             "record differs and no choice between them is recorded; the next "
                                             "transmit asks for it")
                                  .arg(control, o.keptUndecided.join(and_)));
    // For a replaced name and address the line ends "held the name DOE, JANE; the address 1 MAIN
    // ST, TOWSON". It must be built from the values read before the deal is overwritten.
    if (!o.replaced.isEmpty())
        MainWindow().LogError(QStringLiteral("Recovery of deal %1 replaced the %2 this station held with the "
                                             "host's record; this station held the %3")
                                  .arg(control, o.replaced.join(and_), o.replacedHeld.join(QStringLiteral("; the "))));
}

} // namespace

// Writes the returned deal over the station's copy, or adds it when the station has none. Returns
// the note on a deal held complete that the recovery changed, empty when there is nothing to tell.
QString TRecovery::WriteDeal(db::DataSet& request, db::DataSet& registration) {
    const QString control = request["Control"].asString();
    OwnerOutcome owner;
    QString completeChanged;
    {
        // One piece of work against the other stations: the check for the
        // deal and its write cannot be split by another station's insert.
        db::Transaction tx(registration.database());
        // A successful locate also places `registration` on the station's deal, which the steps
        // below read and CopyRecord then overwrites.
        if (!registration.isEmpty() && registration.locate(QStringLiteral("Control"), control)) {
            // The station's own values are merged into `request`, not into the stored deal, so
            // this has to happen before CopyRecord writes the row over it.
            TempTagSlots::KeepUncarried(registration, request);
            keepCertificatePrinted(registration, request);
            owner = keepStationsOwner(registration, request);
            // Said on the deal's last message line and in the recovery
            // window's status.
            const QString status = request["Msg10"].asString();
            const QString said =
                RecoveredOwnerMessage(status, owner.kept, owner.replaced);
            if (said != status) {
                request.edit();
                request["Msg10"].setAsString(said);
                request.post();
            }
            // The held status must be read before the copy replaces it. A deal held as "T" that
            // comes back as "P" is noted with the text of "P"; if it comes back as "T", the status
            // text is empty and only replaced owner values can make a note.
            const QString held = registration["TransactionStatus"].asString();
            const QString recovered = request["TransactionStatus"].asString();
            if (held.startsWith(u'T'))
                completeChanged = RecoveredCompleteDealNote(
                    control, recovered.startsWith(u'T') ? QString() : TRegDataModule::StatusText(recovered),
                    owner.replaced);
            TRecUtils::CopyRecord(request, registration);
        } else {
            // With no deal held there is nothing to merge: `owner` and the note stay empty, and
            // logOwnerOutcome writes no line.
            TRecUtils::InsertRecord(request, registration);
        }
        tx.commit();
    }
    // Logged only after the commit, so the log does not report a change that was never written.
    logOwnerOutcome(control, owner);
    if (RegDataModule) RegDataModule->RequestDocumentBundle(control);
    return completeChanged;
}

// Sends the waiting requests and writes the deals that come back. Returns true when the run broke
// off on a failed exchange; a refusal by the host or the station filter does not count as one.
// Both lists are optional.
bool TRecovery::SendRecoveryRequests(QStringList* pending, QStringList* completeChanged) {
    if (!requestTable || !registrationTable) return false;
    db::DataSet& req = *requestTable;
    db::DataSet& reg = *registrationTable;
    // A row still being edited or inserted is posted before the loop moves through the table.
    if (req.state() != db::DataSetState::Browse) req.post();
    if (!reg.active()) reg.open();
    bool result = false;
    for (req.first(); !req.eof(); req.next()) {
        if (req["TransType"].asString().trimmed() != QLatin1String("RCVR")) continue;
        quint8 sent = 0;
        // Only the result 2 is tried again, three sends at most: 2, 2, 1 counts as success, while
        // a 0 ends the attempts at once.
        for (int attempt = 0; attempt < 3; ++attempt) {
            sent = SendOne(req);
            if (sent != 2) break;
        }
        // One failed exchange ends the whole run. Deals already written stay, and the remaining
        // requests are not sent.
        if (sent != 1) {
            result = true;
            break;
        }
        // The exchange worked but only a TransStat beginning with "0" brings a deal. Other rows
        // keep the message SendOne wrote, stay in `pending`, and the run goes on.
        if (!req["TransStat"].asString().startsWith(u'0')) continue;
        const TRecoveryFilterDeal deal{req["Own1Type"].asString(), req["VehicleStatus"].asString(),
                                       req["PlateTagCode"].asString(), req["VehMake"].asString()};
        // Without Settings the station type is 0, and as only type 3 filters, the deal is let
        // through.
        if (!RecoveryFilterAllows(Settings ? Settings->RTCFilter() : QString(),
                                  Settings ? Settings->StationType() : 0, deal)) {
            req.edit();
            req["Msg10"].setAsString(QLatin1String(RecoveryFilterRefusal));
            req.post();
            continue;
        }
        // Must come before WriteDeal, which copies the row as it stands into the registration
        // table.
        NormalizeRow(req);
        const QString changed = WriteDeal(req, reg);
        if (completeChanged && !changed.isEmpty()) *completeChanged << changed;
        // Saved after each written deal rather than at the end, so a run that breaks off leaves a
        // file of just the numbers still to be recovered. removeAll also takes out repeated
        // entries of the number.
        if (pending) {
            pending->removeAll(req["Control"].asString());
            SavePendingList(*pending, RecoveryListFileName());
        }
    }
    return result;
}

QString TRecovery::RecoveryListFileName() {
    const QString folder = ActiveCompany ? ActiveCompany->Folder : QString();
    return AddBackslash(folder) + QStringLiteral("RCVRLIST.TXT");
}

// Writes one number per line; an empty list gives an empty file. QSaveFile replaces the old file
// only on commit, so a failure leaves the earlier list in place, and commit also returns false
// after a failed write.
bool TRecovery::SavePendingList(const QStringList& lines, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLatin1() + "\r\n";
    file.write(text);
    return file.commit();
}
