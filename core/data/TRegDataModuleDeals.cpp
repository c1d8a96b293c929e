// Corrections, a deal's document list, temporary-tag conversion, reminders and
// document bundles: deal-level services of the registration data module.
#include "core/CoreHooks.h"
#include "core/data/DealColumns.h"
#include "core/data/TempTagColumns.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/data/LesseeColumns.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

namespace {

// 5 March 2024 becomes "20240305". Text in this form sorts in date order, which the pending-deals
// query relies on when it compares with "<".
QString storageDate(const QDate& d) { return d.toString("yyyyMMdd"); }

// Runs a record copy, reporting its failure and going on.
void copyReported(const std::function<void()>& copy) {
    try {
        copy();
    } catch (const db::Abort&) {
        // Caught ahead of the general handler, so an Abort ends the caller's work instead of being
        // shown as a copy error.
        throw;
    } catch (const std::exception& e) {
        QString message = QString::fromUtf8(e.what());
        if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
            message = dbError->message();
        plat::ui().showMessage(QString("Correction Record: Exception in CopyRecord: %1").arg(message),
                               plat::MsgIcon::Error);
    }
}

// The codes of a new deal by transaction type number: PlateTagCode, status, TransType.
struct NewDealCodes {
    // May be empty: types 1, 2 and 13 make a deal without a plate tag code.
    const char* plateTagCode;
    const char* status;
    const char* transType;
};

bool codesOfNumber(int number, NewDealCodes& codes) {
    static const QHash<int, NewDealCodes> table = {
        {1, {"", "J", "REGT"}},   {2, {"", "I", "PEND"}},    {3, {"LR", "J", "REGT"}},  {4, {"SR", "J", "RENC"}},
        {5, {"ST", "J", "RENC"}}, {6, {"SS", "J", "RENC"}},  {7, {"D", "J", "RENC"}},   {8, {"L", "J", "REGT"}},
        {9, {"LD", "J", "REGT"}}, {10, {"X", "J", "REGT"}},  {11, {"XI", "J", "REGT"}}, {12, {"NR", "J", "REGT"}},
        {13, {"", "J", "REGT"}},  {14, {"NR", "J", "REGT"}}, {15, {"AF", "R", "REGT"}}, {16, {"CP", "J", "REGT"}},
        {18, {"GT", "J", "REGT"}}, {19, {"GW", "J", "REGT"}},
    };
    // A number outside the table, such as 17, returns false and leaves `codes` untouched. The
    // caller must test the result, since an empty plateTagCode is also a valid entry.
    if (!table.contains(number))
        return false;
    codes = table.value(number);
    return true;
}

// The order is part of the stored COSGN entry: DocumentListOfDeal writes the values in this order
// and DocumentSectionsOfDeal reads them back by position. Reordering would misread lists already
// stored, and the reading loop has the count 7 written out.
constexpr const char* CosignerFields[] = {"CSId", "CSIdType", "CSFName", "CSMName", "CSLName", "CSSuffix", "CSDoB"};

// A new deal made from a lease keeps its lessee where the entry form of
// every kind of deal reads it, and its owner count as stored; a lessee an
// earlier conversion left as the second owner goes back (LesseeColumns).
// Returns the name of a second owner the lease holds beside its lessee,
// which the form does not show (empty when none).
QString keepLessee(db::DataSet& deal) {
    // The mending works on a copy of the columns, and only those MendLessee names are written
    // back. The deal must already be in edit or insert state; posting is left to the caller.
    QMap<QString, QString> row;
    for (const QString& column : LesseeColumns::MendedColumns())
        row.insert(column, deal[column].asString());
    for (const QString& column : LesseeColumns::MendLessee(row))
        deal[column].setAsString(row.value(column));
    return LesseeColumns::UnshownSecondOwner(row);
}

} // namespace

// ---- corrections -------------------------------------------------------------------------

void TRegDataModule::BeginCorrection() {
    RegCorrTbl.open();
    // Emptied first, so the table holds just this deal's snapshot, which RestoreFromCorrection and
    // CorrectionField read as the first row.
    RegCorrTbl.emptyTable();
    RegCorrTbl.refresh();
    // The snapshot is taken before the deal is marked below, so it keeps the old TransType,
    // TransactionStatus and OwnCheck.
    copyReported([this] { TRecUtils::AppendRecord(RegTbl, RegCorrTbl); });
    RegCorrTbl.close();
    RegTbl.edit();
    // Only "RENC" turns into "PNDS"; every other type turns into "PNDR".
    RegTbl["TransType"].setAsString(RegTbl["TransType"].asString() == "RENC" ? "PNDS" : "PNDR");
    RegTbl["TransactionStatus"].setAsString("Y");
    RegTbl["OwnCheck"].clear();
    RegTbl.post();
}

void TRegDataModule::SnapshotForCorrection(const QStringList& controls) {
    // One snapshot row per deal, so the follow-up of every deal sent can be made.
    RegCorrTbl.open();
    RegCorrTbl.emptyTable();
    RegCorrTbl.refresh();
    // Read by their keys through a cursor of its own: the Transmit whose
    // follow-up this is leaves the windows' deal cursor to the windows.
    RunDealCursor deals;
    for (const QString& control : controls) {
        // A control number with no stored deal is passed over and gets no snapshot.
        if (!deals.Find(control))
            continue;
        copyReported([this, &deals] { TRecUtils::AppendRecord(deals.Deal(), RegCorrTbl); });
        // Finding the row confirms that the copy arrived, since copyReported may have shown an
        // error and gone on. The marks are set on the snapshot; the deal itself is not changed.
        if (RegCorrTbl.locate("Control", control)) {
            RegCorrTbl.edit();
            RegCorrTbl["TransType"].setAsString("PNDR");
            RegCorrTbl["TransactionStatus"].setAsString("Z");
            RegCorrTbl.post();
        }
    }
    RegCorrTbl.close();
}

void TRegDataModule::RestoreFromCorrection() {
    RegCorrTbl.open();
    RegCorrTbl.first();
    // Only the first snapshot is put back, over whatever row RegTbl stands on, so the caller must
    // have placed RegTbl on the deal being corrected. With no snapshot the deal stays as it is.
    if (!RegCorrTbl.isEmpty())
        copyReported([this] { TRecUtils::CopyRecord(RegCorrTbl, RegTbl); });
    RegCorrTbl.emptyTable();
    RegCorrTbl.close();
}

void TRegDataModule::EmptyCorrection() {
    RegCorrTbl.open();
    RegCorrTbl.emptyTable();
    RegCorrTbl.close();
}

QString TRegDataModule::CorrectionField(const QString& fieldName) {
    RegCorrTbl.open();
    RegCorrTbl.first();
    // Reads the first snapshot row and gives an empty text when there is none. The table is closed
    // again on return, so callers cannot rely on it staying open between calls.
    const QString value = RegCorrTbl.isEmpty() ? QString() : RegCorrTbl[fieldName].asString();
    RegCorrTbl.close();
    return value;
}

// ---- document list -----------------------------------------------------------------------

void TRegDataModule::DocumentListOfDeal(const QString& control, db::DataSet& regt, db::DataSet& regt2) {
    // Admin-flags deals carry no document list. Their Section9 stays as it is, and so does
    // PendingSection9Extras.
    if (regt["PlateTagCode"].asString().compare("AF", Qt::CaseInsensitive) == 0)
        return;
    Settings->LienUpdate = false;
    QString list;
    // Each entry has the form code, bar, value, "@": a TradeTitle1 of " A12 " adds "TRTL1|A12@". A
    // blank value adds nothing.
    const auto addEntry = [&](const char* code, const char* field) {
        const QString value = regt2[field].asString().trimmed();
        if (!value.isEmpty())
            list += QString(code) + "|" + value + "@";
    };
    addEntry("TRTL1", "TradeTitle1");
    addEntry("TRTL2", "TradeTitle2");
    addEntry("REGCARD", "CertFile");
    addEntry("OLDPLTTYP", "OldPlateType");
    addEntry("PLTTYP", "PlateType");
    // Every value is followed by a bar even when empty, so positions hold. With CSId "9" and
    // CSFName "ANN" alone, the entry is "COSGN|9||ANN|||||@".
    if (!regt2["CSId"].asString().isEmpty()) {
        list += "COSGN|";
        for (const char* field : CosignerFields)
            list += regt2[field].asString() + "|";
        list += "@";
    }
    const QString status = regt["TransactionStatus"].asString();
    // The empty test must come first, because status[0] needs at least one character.
    if (!status.isEmpty() && QString("PRYZ").contains(status[0]))
        list += QString("FWFWS|") + (Settings->FWFWS() ? "Y" : "N") + "@";

    QString loaner;
    // Both conditions are needed: an id type left on a deal whose ExtraTax is not exactly "LOANER"
    // is not listed.
    if (!regt2["LoanerIdType"].asString().trimmed().isEmpty() && regt["ExtraTax"].asString() == "LOANER")
        loaner = "LNRIDTYP|" + regt2["LoanerIdType"].asString().trimmed() + "@" + "LNRID|" +
                 regt2["LoanerId"].asString().trimmed() + "@";

    // The old-address entry of the current list is carried over as it stood,
    // and so are the rests of city names longer than their 20-character fields.
    QString oldAddress;
    QString cityRests;
    static const QStringList cityKeys{"AOC1", "AOC2", "AOC3", "ALC4", "ALC5", "ALC6"};
    // The first entry of each carried key wins. From "OLDA|1 ELM@AOC1|X@AOC1|Y@" the parts kept
    // are "OLDA|1 ELM@" and "AOC1|X@". OLDA matches in any letter case, the city keys only in
    // capitals and only with a bar.
    for (const QString& entry : regt["Section9"].asString().split('@')) {
        const QString key = entry.section('|', 0, 0);
        if (oldAddress.isEmpty() && key.compare("OLDA", Qt::CaseInsensitive) == 0)
            oldAddress = entry + "@";
        else if (entry.contains('|') && cityKeys.contains(key) && !cityRests.contains(key + "|"))
            cityRests += entry + "@";
    }

    // An edit the caller has already begun is continued, and its other changes are posted together
    // with the list.
    if (regt.state() == db::DataSetState::Browse)
        regt.edit();
    // This replaces the whole list, so an old entry that was neither rebuilt nor carried over
    // above is dropped. The old text has to be read before this line.
    regt["Section9"].setAsString(list + PendingSection9Extras + oldAddress + cityRests + loaner);
    regt.post();
    // Cleared only after the post, so a post that throws leaves the extras waiting for the next
    // attempt.
    PendingSection9Extras.clear();
    Q_UNUSED(control);
}

void TRegDataModule::DocumentSectionsOfDeal(const QString& control, db::DataSet& regt, db::DataSet& regt2) {
    if (regt["PlateTagCode"].asString().compare("AF", Qt::CaseInsensitive) == 0)
        return;
    // The deal's own number takes precedence; the argument serves only when the row has none yet.
    const QString dealControl = regt["Control"].asString().isEmpty() ? control : regt["Control"].asString();
    // The caller may pass one dataset for both roles, in which case there is no detail row to look
    // for. A detail already in edit or insert is taken to stand on the right row and is not moved.
    if (&regt != &regt2 && regt2.state() == db::DataSetState::Browse) {
        if (regt2.locate("Control", dealControl)) {
            regt2.edit();
        } else {
            regt2.append();
            regt2["Control"].setAsString(dealControl);
        }
    }
    QHash<QString, QString> entries; // upper-cased code -> first value
    for (const QString& entry : regt["Section9"].asString().split('@')) {
        if (entry.isEmpty())
            continue;
        // Only the first bar separates code from value, so "COSGN|9||ANN" gives COSGN with
        // "9||ANN". An entry without a bar is kept with an empty value, which still counts as
        // present below.
        const int bar = entry.indexOf('|');
        const QString code = (bar < 0 ? entry : entry.left(bar)).toUpper();
        if (!entries.contains(code))
            entries.insert(code, bar < 0 ? QString() : entry.mid(bar + 1));
    }
    // Cleared first, so a document no longer in the list does not leave its old value behind. The
    // loaner and cosigner fields are not cleared and keep their values when the list has no entry
    // for them.
    for (const char* field : {"TradeTitle1", "TradeTitle2", "CertFile", "OldPlateType", "PlateType"})
        regt2[field].clear();
    const auto fill = [&](const char* code, const char* field) {
        if (entries.contains(code))
            regt2[field].setAsString(entries.value(code));
    };
    fill("TRTL1", "TradeTitle1");
    fill("TRTL2", "TradeTitle2");
    // Three codes share CertFile, and the last one present wins: TRANSITTAG over TEMPTAG over
    // REGCARD.
    fill("REGCARD", "CertFile");
    fill("TEMPTAG", "CertFile");
    fill("TRANSITTAG", "CertFile");
    fill("OLDPLTTYP", "OldPlateType");
    fill("PLTTYP", "PlateType");
    fill("LNRIDTYP", "LoanerIdType");
    fill("LNRID", "LoanerId");
    if (entries.contains("COSGN")) {
        // The closing bar of a full entry yields an eighth, empty piece, which the loop leaves
        // out.
        const QStringList values = entries.value("COSGN").split('|');
        // An entry with fewer values fills as far as it goes.
        for (int i = 0; i < 7; ++i)
            regt2[CosignerFields[i]].setAsString(values.value(i));
    }
    if (regt2.state() != db::DataSetState::Browse)
        regt2.post();
    // Without this entry the setting keeps its value; with it, only the exact text "YES" turns it
    // on.
    if (entries.contains("LIENUPDT"))
        Settings->LienUpdate = entries.value("LIENUPDT") == "YES";
}

// ---- temporary tags ------------------------------------------------------------------------

bool TRegDataModule::ChangeTempTagControl(QString& control, const QString& tableName, int number) {
    // A table name cannot be bound as a parameter and goes into the SQL text itself, so it is
    // checked before use. The control number is bound.
    db::Database::checkName(tableName);
    qryTempTag.close();
    qryTempTag.clearParams();
    qryTempTag.setSql(QStringList{"select * from " + db::Database::tableNameOf(tableName), "where Control = ?"});
    qryTempTag.setParam(0, control);
    qryTempTag.open();
    // Closes the query on every way out, including the early returns and exceptions. It has to
    // stay open until then, as the copy below reads from it.
    struct Closer {
        db::Query& q;
        ~Closer() { q.close(); }
    } closer{qryTempTag};
    if (qryTempTag.isEmpty()) {
        plat::ui().showMessage("Record not found.");
        return false;
    }
    const QString oldCode = qryTempTag["PlateTagCode"].asString();
    // Only a temporary tag can be converted; any other deal is turned down without a message.
    if (oldCode != "X" && oldCode != "XI")
        return false;
    try {
        NewDealCodes codes{};
        if (!codesOfNumber(number, codes))
            return false;
        QString newControl = control;
        // Without the hook, or when the question is declined, nothing has been written yet and
        // `control` keeps its old number.
        if (!Hooks().changeControlNumber || !Hooks().changeControlNumber(oldCode, codes.plateTagCode, newControl))
            return false;

        // The new deal is written through a cursor of its own, after the
        // question for its number.
        RunDealCursor made;
        auto& t = made.Deal();
        if (!t.active())
            t.open();
        t.append();
        // Fields are matched by name; one the deal table lacks is skipped, and an autoinc field is
        // left for the table to number. Nothing is posted here, so the copy and all the changes
        // below reach the table in a single post.
        for (db::Field* source : qryTempTag.fields())
            if (db::Field* target = t.findField(source->name()); target && target->type() != db::FieldType::AutoInc)
                target->setValue(source->value());
        const auto clear = [&t](std::initializer_list<const char*> fields) {
            for (const char* f : fields)
                t[f].clear();
        };
        // The old status is read from the source row. When it is "T" and TradeCond is "S",
        // LeaseChg1 records which kind of tag the deal came from, X or XI; otherwise any copied
        // value is removed.
        if (t["TradeCond"].asString() == "S" && qryTempTag["TransactionStatus"].asString() == "T")
            t["LeaseChg1"].setAsString(oldCode);
        else
            t["LeaseChg1"].clear();
        clear({"LienCheck", "TransStat"});
        t["Control"].setAsString(newControl);
        t["PlateTagCode"].setAsString(codes.plateTagCode);
        t["TransactionStatus"].setAsString(codes.status);
        t["TransType"].setAsString(codes.transType);
        t["PlateIssueDate"].setAsString(storageDate(plat::clock().today()));
        clear({"Plate", DealColumns::Sticker, "PlateExpDate", "PlateType", "LienA1MiddleName"});
        // A copied value is kept; "P" is only the default for an empty field.
        if (t["LienNames"].asString().isEmpty())
            t["LienNames"].setAsString("P");
        for (int i = 1; i <= 10; ++i)
            t[QString("Msg%1").arg(i)].clear();
        clear({"Section9", "Lien1Chg"});
        const QString newCode = codes.plateTagCode;
        // Applies only when the new deal is again a temporary tag and both its OwnDwellAddr1 and
        // OwnDwellZip are empty; otherwise the copied city stays.
        if ((newCode == "X" || newCode == "XI") && t["OwnDwellAddr1"].asString().isEmpty() &&
            t["OwnDwellZip"].asString().isEmpty())
            t["OwnMailCity"].clear();
        // Must run while the copied lease values are still there, before the next step clears
        // several lease columns.
        const QString unshownOwner = keepLessee(t);
        // Clearing Lease1Character also cuts the copied link to an admin-flags deal.
        // DealBeforeDelete reads that column, so with the link left in, deleting the new deal
        // would take the old deal's admin-flags record as well.
        clear({"InsType", "LeaseMailState", "LeaseCheck", "Lease1Sex", "Lease1Character", "Lease2Sex",
               "Lease2Character", "Fee3", "Own1TimeAddress1", "Own1TimeAddress2", "Own1TimeCity", "Own1TimeState",
               TempTagColumns::CoOwnerLicence});
        t.post();
        // Changed only after the post has succeeded, so a false result leaves the caller with the
        // number it passed in.
        control = newControl;
        if (!unshownOwner.isEmpty())
            plat::ui().showMessage(QStringLiteral("Deal %1 keeps %2 as the lease's second owner, whom the entry form "
                                                  "of a lease does not show; check its owner and lessee before "
                                                  "sending it.")
                                       .arg(newControl, unshownOwner),
                                   plat::MsgIcon::Information);
        return true;
    } catch (const std::exception&) {
        // The new deal's cursor, gone with the block, drops its unposted row.
        return false;
    }
}

// ---- reminders -----------------------------------------------------------------------------

void TRegDataModule::PendingDealsReminder() {
    // Without a loaded company there is no deal table to count in.
    if (!ActiveCompany || ActiveCompany->CompanyId <= 0 || ActiveCompany->CompType == ctSalvage)
        return;
    try {
        const QString code = ActiveCompany->QELCode;
        const QDate today = plat::clock().today();
        // The date is kept per company code, so changing company on the same day can still bring
        // up the other company's reminder.
        if (Settings->PendingDealsProcessDate(code) == today)
            return;
        // Noted before the count, so a count that fails is not tried again until the next day.
        Settings->SetPendingDealsProcessDate(code, today);
        const int days = ActiveCompany->CompType == ctTitleService ? 10 : 30;
        // The comparison is strict. On 31 March 2024 with 30 days the limit is "20240301": a deal
        // dated 29 February counts, one dated 1 March does not.
        const QVariant count = db::Database::dbCompany().scalar(
            "Select count(*) as PendingCount from Regt where DMVdate < ? and TransactionStatus = ?",
            {storageDate(today.addDays(-days)), "P"});
        if (count.toInt() > 0)
            plat::ui().showMessage(QString("You have %1 deals pending over %2 days.").arg(count.toInt()).arg(days),
                                   plat::MsgIcon::Information);
    } catch (const std::exception& e) {
        // A reminder never stands in the way of the log-on; the cause is logged.
        MainWindow().LogError(QStringLiteral("Pending deals reminder: ") + QString::fromUtf8(e.what()));
    }
}

void TRegDataModule::UnsubmittedDocumentsReminder() {
    try {
        if (!ActiveCompany)
            return;
        const QString code = ActiveCompany->QELCode;
        const QDate today = plat::clock().today();
        if (Settings->UnSubImgDealsDate(code) == today)
            return;
        Settings->SetUnSubImgDealsDate(code, today);
        // This count is read from the settings, not worked out from the deal table. At zero the
        // reminder stays silent, yet the day is already marked as done.
        const int count = Settings->UnSubImgDealsCnt(code);
        if (count > 0)
            plat::ui().showMessage(QString("You need to submit documents for %1 deals.").arg(count),
                                   plat::MsgIcon::Information);
    } catch (const std::exception&) {
        // A reminder never stands in the way of the log-on.
    }
}

// ---- document bundles ------------------------------------------------------------------------

void TRegDataModule::RequestDocumentBundle(const QString& control) {
    // A step of a run (a recovery, the night's): the deal is found and
    // written by its key through a cursor of its own, which the wait for the
    // bundle's answer cannot move.
    RunDealCursor run;
    if (!run.Find(control))
        return; // nothing to ask for a deal that is not there
    db::Table& deal = run.Deal();
    db::Table& details = run.Detail();
    // Posts the detail row before the bundle is asked for. For an admin-flags deal it returns at
    // once, so that deal may reach the query below without a detail row.
    DocumentSectionsOfDeal(control, deal, details);

    const QString repPlateType = deal["RepPlateType"].asString();
    // Looks at the fifth character: "NNNNY" sets the flag, while "NNNN" is too short and does not.
    // The size test keeps the index in range.
    const bool imagesFlag = repPlateType.size() > 4 && repPlateType[4] == 'Y';
    const auto setOverride = [&deal](const char* value) {
        deal.edit();
        deal["VehWeightOverride"].setAsString(value);
        deal.post();
    };
    // Returns the number of files, or 0 when there is no hook or the count is not a number. The
    // bundle id is stored in either of the last two outcomes of an answered query, so a bundle
    // without files still leaves its id on the deal.
    const auto query = [&]() {
        if (!Hooks().queryDocumentBundle)
            return 0;
        const CoreHooks::Bundle bundle = Hooks().queryDocumentBundle(control);
        // Looks the row up again after the answer and starts one if the deal has none, as an
        // admin-flags deal may not.
        if (details.locate("Control", control)) {
            details.edit();
        } else {
            details.append();
            details["Control"].setAsString(control);
        }
        details["BundleID"].setAsString(bundle.bundleId);
        details.post();
        bool ok = false;
        const int files = bundle.fileCount.toInt(&ok);
        return ok ? files : 0;
    };
    // In daily processing a deal with the flag set is marked "2" without asking for a bundle, so
    // its BundleID is not touched. Without the flag the bundle is asked for, and "1" is set only
    // when it has files.
    if (Hooks().isInDailyProcessing()) {
        if (imagesFlag) {
            setOverride("2");
            return;
        }
        if (query() > 0)
            setOverride("1");
        return;
    }
    // Outside daily processing the bundle is asked for in both cases, and the flag only decides
    // between "2" and "1". With no files VehWeightOverride keeps its value.
    if (query() > 0)
        setOverride(imagesFlag ? "2" : "1");
}
