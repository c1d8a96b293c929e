/*
 * Maintains the company's accounting settings, posting template and posting status tables and
 * answers from them whether a day can be posted. OpenTables brings each table into shape: it
 * creates a missing one, seals clear passwords, then sees to the version on the first row.
 * StampVersion renews that Version after a change the host should get, so that a comparison with
 * HostVersion shows it. The settings tables are read through their first row by rowid, the element
 * definitions through SeqNo. StoreAdpLoginName reaches the live object through dmdAI.
 */
#include "dealer/accounting/TdmdAI.h"

#include "core/config/SecretCipher.h"
#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/data/TableDefs.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QRegularExpression>

TdmdAI* dmdAI = nullptr;

namespace {

int tableId(TdmdAI::Tbl t)
{
    switch (t) {
    case TdmdAI::Tbl::Adp: return TableDefs::tiAdpAcctgIntrfc;
    case TdmdAI::Tbl::Rr: return TableDefs::tiRrAcctgIntrfc;
    case TdmdAI::Tbl::Def: return TableDefs::tiAIPostTmpltDef;
    case TdmdAI::Tbl::Hdr: return TableDefs::tiAIPostTmpltHdr;
    case TdmdAI::Tbl::Dtl: return TableDefs::tiAIPostTmpltDtl;
    case TdmdAI::Tbl::Status: return TableDefs::tiAIPostStatus;
    }
    return -1;
}

const TdmdAI::Tbl kOpenOrder[] = {TdmdAI::Tbl::Adp, TdmdAI::Tbl::Rr,  TdmdAI::Tbl::Def,
                                  TdmdAI::Tbl::Dtl, TdmdAI::Tbl::Hdr, TdmdAI::Tbl::Status};

// The header and detail columns that hold element references but do not apply
// to the system.
QStringList unusedHeaderFields(const QString& system, bool cashDisbursement)
{
    if (system == "ADP") return {"BankCode", "VendorNo"};
    if (system == "RR") {
        QStringList f{"DocType", "JrnlDescPrefix", "JrnlDesc", "JrnlDescSuffix", "M13Flag"};
        // These three columns are in use for cash disbursements only: with TransCode CDJ five RR
        // columns are cleared, otherwise eight.
        if (!cashDisbursement) f << QStringList{"BankCode", "VendorNo", "JournalNo"};
        return f;
    }
    return {};
}

QStringList unusedDetailFields(const QString& system)
{
    if (system == "ADP") return {"AllocID"};
    if (system == "RR") return {"TargetCo", "ControlNo2", "Productivity", "StatCount"};
    return {};
}

// Returns the rowid as text, empty when there is no such row. For the element definitions the row
// must have SeqNo 1 exactly: with rows 2 and 3 alone the result is empty, and stampIn then inserts
// row 1.
QString rowIdOfFirst(db::Database& d, TdmdAI::Tbl t)
{
    const QString name = TdmdAI::TableName(t);
    if (t == TdmdAI::Tbl::Def)
        return d.scalar("select rowid from AIPostTmpltDef where SeqNo = 1").toString();
    return d.scalar("select rowid from " + name + " order by rowid limit 1").toString();
}

void stampIn(db::Database& d, TdmdAI::Tbl t, const QString& code, const QDate& today)
{
    const QString name = TdmdAI::TableName(t);
    // Insert and update share one transaction, so a row created just for the stamp does not stay
    // behind without its version.
    db::Transaction tx(d);
    QString rowId = rowIdOfFirst(d, t);
    if (rowId.isEmpty()) {
        if (t == TdmdAI::Tbl::Def)
            d.execSql("insert into AIPostTmpltDef (SeqNo) values (1)");
        else
            d.execSql("insert into " + name + " (Version) values (NULL)");
        rowId = rowIdOfFirst(d, t);
    }
    const QString old = d.scalar("select Version from " + name + " where rowid = ?", {rowId}).toString();
    d.execSql("update " + name + " set CMF = ?, Version = ?, FileVersion = ? where rowid = ?",
              {code.isEmpty() ? QVariant() : QVariant(code), TdmdAI::NextVersionNumber(old, today),
               TdmdAI::FileVersionMark(), rowId});
    tx.commit();
}

} // namespace

TdmdAI::TdmdAI()
{
    dmdAI = this;
}

TdmdAI::~TdmdAI()
{
    // With two objects alive, destroying the older one must not clear the pointer to the newer.
    if (dmdAI == this) dmdAI = nullptr;
}

QString TdmdAI::TableName(Tbl t)
{
    switch (t) {
    case Tbl::Adp: return QStringLiteral("AdpAcctgIntrfc");
    case Tbl::Rr: return QStringLiteral("RrAcctgIntrfc");
    case Tbl::Def: return QStringLiteral("AIPostTmpltDef");
    case Tbl::Hdr: return QStringLiteral("AIPostTmpltHdr");
    case Tbl::Dtl: return QStringLiteral("AIPostTmpltDtl");
    case Tbl::Status: return QStringLiteral("AIPostStatus");
    }
    return {};
}

db::Database& TdmdAI::database()
{
    return db::Database::dbCompany();
}

QString TdmdAI::hostCode() const
{
    return ActiveCompany ? ActiveCompany->QELCode : QString();
}

bool TdmdAI::tableExists(Tbl t)
{
    db::Database& d = database();
    return !d.path().isEmpty() && d.tableExists(TableName(t));
}

void TdmdAI::OpenTables()
{
    for (Tbl t : kOpenOrder) {
        try {
            CreateMissingTable(t);
        } catch (const std::exception& e) {
            LogTableError(TableName(t) + QStringLiteral(" could not be opened: ") + QString::fromUtf8(e.what()));
        }
    }
}

void TdmdAI::CloseTables()
{
    // Nothing is held open between calls; the shared database connection is
    // closed by the table work itself.
}

QString TdmdAI::AccountingSystem()
{
    // Trimmed and upper-cased because callers compare with "ADP" and "RR" exactly; " adp" counts
    // as ADP. Without Settings the result is empty, which matches neither system.
    return Settings ? Settings->AcctIntrfcType().trimmed().toUpper() : QString();
}

bool TdmdAI::InterfaceEnabled()
{
    const QString system = AccountingSystem();
    const Tbl t = system == "ADP" ? Tbl::Adp : Tbl::Rr;
    if ((system != "ADP" && system != "RR") || !tableExists(t)) return false;
    return database().scalar("select Enabled from " + TableName(t) + " order by rowid limit 1").toBool();
}

namespace {

// The connection fields a settings row needs before anything can be posted
// through it, with their captions on the options page.
const QList<std::pair<QString, QString>>& requiredSettings(TdmdAI::Tbl t)
{
    // The first text is a column name that goes straight into SQL, the second is what
    // MissingSettings returns. UpdateEnabled uses the same lists, so a field added here also
    // becomes a condition for Enabled.
    static const QList<std::pair<QString, QString>> adp{{"UserID", "User ID"},
                                                        {"LoginPassword", "Login Password"},
                                                        {"HostDmsIpAddress", "Host DMS IP Address"},
                                                        {"GroupName", "Group Name"}};
    static const QList<std::pair<QString, QString>> rr{{"ProcSysID", "System Identifier"},
                                                       {"TransCode", "Transaction Code"},
                                                       {"BranchNo", "Branch Number"},
                                                       {"TransOptType", "Transaction Operation Type"},
                                                       {"HostDmsIpAddress", "Host DMS IP Address"},
                                                       {"ScriptName", "Host Script Name"},
                                                       {"ClientID", "Created By"},
                                                       {"PostingTrigger", "Generate Posting"}};
    return t == TdmdAI::Tbl::Adp ? adp : rr;
}

} // namespace

// An empty list means that nothing is missing or that the check does not apply: no known system,
// or PostingTrigger M.
QStringList TdmdAI::MissingSettings()
{
    const QString system = AccountingSystem();
    if (system != "ADP" && system != "RR") return {};
    const Tbl t = system == "ADP" ? Tbl::Adp : Tbl::Rr;
    // A company that posts by hand is not posted at night whatever it holds.
    if (tableExists(t) &&
        database().scalar("select PostingTrigger from " + TableName(t) + " order by rowid limit 1").toString().trimmed() ==
            QLatin1String("M"))
        return {};
    QStringList missing;
    // Without the table, the captions of all required fields are returned. The coalesce makes NULL
    // and an empty text count alike.
    for (const auto& [field, caption] : requiredSettings(t))
        if (!tableExists(t) ||
            database().scalar("select coalesce(" + field + ", '') from " + TableName(t) + " order by rowid limit 1")
                .toString()
                .isEmpty())
            missing << caption;
    return missing;
}

bool TdmdAI::PostsOvernight()
{
    const QString system = AccountingSystem();
    const Tbl t = system == "ADP" ? Tbl::Adp : Tbl::Rr;
    if ((system != "ADP" && system != "RR") || !tableExists(t)) return false;
    db::Query q(database());
    q.setSql("select PostingTrigger from " + TableName(t) + " order by rowid limit 1");
    q.open();
    if (q.isEmpty()) return false;
    const QString trigger = q["PostingTrigger"].asString().trimmed();
    // A blank trigger counts as O, so a row holding something else, such as M, keeps the company
    // out of the night run. An empty table has already returned false above.
    return trigger.isEmpty() || trigger == "O";
}

void TdmdAI::UpdateEnabled()
{
    // Builds one SQL condition that is true when none of the required columns is blank; its value,
    // 1 or 0, goes into Enabled. The coalesce is needed because comparing NULL would give NULL
    // instead of 0.
    auto allFilled = [](Tbl t) {
        QStringList parts;
        for (const auto& required : requiredSettings(t))
            parts << QStringLiteral("coalesce(%1, '') <> ''").arg(required.first);
        return parts.join(" and ");
    };
    for (Tbl t : {Tbl::Adp, Tbl::Rr})
        if (tableExists(t))
            database().execSql("update " + TableName(t) + " set Enabled = (" + allFilled(t) + ")");
}

// The field is put into the SQL text, so it must be a column name from the code, not typed input.
// Password columns come back as stored, without being opened.
QString TdmdAI::SettingOf(Tbl t, const QString& field)
{
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists(TableName(t))) return {};
    return d.scalar("select " + field + " from " + TableName(t) + " order by rowid limit 1").toString();
}

void TdmdAI::StoreAdpLoginName(const QString& userName)
{
    // "CLERK" is stored as "CLERK*QEL". An unchanged login returns before the update, so that
    // Version is not raised and the table is not sent again without cause.
    const QString login = userName + "*QEL";
    if (userName.isEmpty() || SettingOf(Tbl::Adp, QStringLiteral("LoginName")) == login) return;
    db::Database::dbCompany().execSql(
        "update AdpAcctgIntrfc set LoginName = ? where rowid = (select rowid from AdpAcctgIntrfc order by rowid "
        "limit 1)",
        {login});
    if (dmdAI) dmdAI->StampVersion(Tbl::Adp);
}

// Joins today's date to a sequence taken from the ninth and tenth characters of the old version.
// The old date is ignored, so the sequence runs on across days: 7 gives 8 after today's date, 12
// gives 13, and 99 starts over at 1.
qint64 TdmdAI::NextVersionNumber(const QString& oldVersion, const QDate& today)
{
    QString seq = oldVersion.mid(8, 2);
    // This is a text comparison: an absent sequence, or one starting with a character below '0'
    // such as "-1", starts over just like 99. Other text that is no number fails in toInt and ends
    // in FallbackVersion.
    if (seq.isEmpty() || seq < QStringLiteral("0") || seq == QStringLiteral("99")) seq = QStringLiteral("0");
    bool ok = false;
    const int n = seq.toInt(&ok);
    if (!ok || n < 0 || !today.isValid()) return FallbackVersion;
    bool okAll = false;
    // The sequence is not padded, so a version has nine or ten digits; compare versions for
    // equality, as SendTemplates does, not by size.
    const qint64 v = (today.toString("yyyyMMdd") + QString::number(n + 1)).toLongLong(&okAll);
    return okAll ? v : FallbackVersion;
}

void TdmdAI::StampVersion(Tbl t)
{
    if (t == Tbl::Status) return;
    db::Database& d = database();
    if (d.path().isEmpty()) return;
    if (!d.tableExists(TableName(t))) {
        TGenTable gen;
        gen.EnsureTable(d.path(), tableId(t));
    }
    // For a missing row stampIn would insert one with nothing but the stamp. The default row goes
    // in first so that settings start with their defaults; the definitions need none, as stampIn
    // creates SeqNo 1 itself.
    if (t != Tbl::Def && rowIdOfFirst(d, t).isEmpty()) insertDefaultRow(t);
    stampIn(d, t, hostCode(), plat::clock().today());
}

void TdmdAI::insertDefaultRow(Tbl t)
{
    QStringList names, marks;
    QVariantList values;
    const QStringList secrets = SecretFields(t);
    // Names, marks and values grow in step, one of each per column. Status has no default row and
    // would give an empty column list, so callers keep it out.
    for (const auto& [n, v] : DefaultRow(t)) {
        names << n;
        marks << "?";
        if (secrets.contains(n) && !v.toString().isEmpty())
            values << QVariant(SecretCipher::Seal(v.toString()));
        else
            values << (v.toString().isEmpty() ? QVariant() : v);
    }
    database().execSql("insert into " + TableName(t) + " (" + names.join(", ") + ") values (" + marks.join(", ") +
                           ")",
                       values);
}

void TdmdAI::EnsureFileVersion(Tbl t)
{
    if (t == Tbl::Status || !tableExists(t)) return;
    db::Database& d = database();
    const QString name = TableName(t);
    const QString rowId = d.scalar("select rowid from " + name + " order by " +
                                   (t == Tbl::Def ? "SeqNo" : "rowid") + " limit 1")
                              .toString();
    if (rowId.isEmpty()) {
        // Empty element and detail tables stay empty (a blank line would be
        // sent as a posting line); the one-row tables get their default row.
        if (t == Tbl::Def || t == Tbl::Dtl) return;
        insertDefaultRow(t);
        stampIn(d, t, hostCode(), plat::clock().today());
        return;
    }
    const QString fv = d.scalar("select FileVersion from " + name + " where rowid = ?", {rowId}).toString();
    // A row that already has its mark is left alone; stamping it at each opening would raise
    // Version and make the table look changed.
    if (fv.trimmed().isEmpty()) stampIn(d, t, hostCode(), plat::clock().today());
}

void TdmdAI::CreateMissingTable(Tbl t)
{
    db::Database& d = database();
    if (d.path().isEmpty()) return;
    if (!d.tableExists(TableName(t))) {
        TGenTable gen;
        gen.EnsureTable(d.path(), tableId(t));
    }
    // Sealing may rebuild the table, so it comes before the version check. Both look only for what
    // is still undone and can run at each opening.
    SealSecrets(t);
    EnsureFileVersion(t);
}

// Sealing, the default row and both directions of the transfer take their password columns from
// this list. A name added here must be spelled as in the table, since the transfer compares with
// case.
QStringList TdmdAI::SecretFields(Tbl t)
{
    if (t == Tbl::Adp) return {"LoginPassword", "ProductServerPassword"};
    if (t == Tbl::Rr) return {"LoginPassword"};
    return {};
}

void TdmdAI::SealSecrets(Tbl t)
{
    const QStringList secrets = SecretFields(t);
    if (secrets.isEmpty() || !tableExists(t)) return;
    db::Database& d = database();
    // A password column narrower than its definition is widened before sealed text is written into
    // it, as that text needs the defined width.
    const db::TableDef wanted = TableDefs::Definition(tableId(t));
    const db::TableDef actual = db::SchemaOps::readTableDef(d, TableName(t));
    bool narrow = false;
    for (const db::FieldDef& w : wanted.fields)
        if (secrets.contains(w.name))
            for (const db::FieldDef& a : actual.fields)
                if (a.name.compare(w.name, Qt::CaseInsensitive) == 0 && a.size < w.size) narrow = true;
    if (narrow) db::SchemaOps::recreateKeepingRows(d, wanted);
    for (const QString& f : secrets) {
        db::Query q(d);
        // The prefix marks values that are sealed already; leaving them out keeps a later pass
        // from sealing them twice.
        q.setSql("select rowid as RowNo, " + f + " as Secret from " + TableName(t) + " where coalesce(" + f +
                 ", '') <> '' and " + f + " not like 'enc1:%'");
        q.open();
        QList<std::pair<qint64, QString>> clear;
        for (q.first(); !q.eof(); q.next()) clear.append({q["RowNo"].value().toLongLong(), q["Secret"].asString()});
        q.close();
        // The update also asks for the old text: a password changed since the read does not match
        // and is not overwritten. Version stays as it is, for the host receives the opened text
        // either way.
        for (const auto& [row, text] : clear)
            d.execSql("update " + TableName(t) + " set " + f + " = ? where rowid = ? and " + f + " = ?",
                      {SecretCipher::Seal(text), row, text});
    }
}

void TdmdAI::StampTemplateCmfIn(const QString& companyFolder)
{
    QString code;
    // Takes the company number from the end of the folder: "Company 12/" gives 12. Without a
    // match, or with a number too large for int, the id is 0 and the code stays empty.
    static const QRegularExpression re(QStringLiteral("Company (\\d+)/?$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(companyFolder);
    const int id = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (id > 0 && AppPaths && TGenTable::TableExists(AppPaths->DataDir, "Company.db")) {
        code = db::Database::atPath(AppPaths->DataDir)
                   .scalar("select QELCode from Company where CompanyId = ?", {id})
                   .toString();
    }
    db::Database& d = db::Database::atPath(companyFolder);
    stampIn(d, Tbl::Def, code, plat::clock().today());
    // The stamp before this reaches the first row only; here the remaining rows get the same CMF.
    d.execSql("update AIPostTmpltDef set CMF = ?", {code.isEmpty() ? QVariant() : QVariant(code)});
}

// Compares the number as text with each column of the header and detail rows, not just with
// reference columns, so an equal number in another column also counts as use.
bool TdmdAI::ElementInUse(int seqNo)
{
    const QString v = QString::number(seqNo);
    for (Tbl t : {Tbl::Hdr, Tbl::Dtl}) {
        if (!tableExists(t)) continue;
        db::Query q(database());
        q.setSql("select * from " + TableName(t));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString text = q.field(i).asString();
                // Detail columns may hold lists: for "3|12" the split finds 12 but not 1, which a
                // plain substring search would report.
                if (t == Tbl::Dtl && text.contains('|')) {
                    if (text.split('|').contains(v)) return true;
                } else if (text == v) {
                    return true;
                }
            }
        }
    }
    return false;
}

int TdmdAI::NextSeqNo()
{
    if (!tableExists(Tbl::Def)) return 1;
    // Gaps are not refilled: SeqNo 1, 2 and 5 give 6. An empty table gives 1.
    return database().scalar("select coalesce(max(SeqNo), 0) + 1 from AIPostTmpltDef").toInt();
}

bool TdmdAI::IsCashDisbursement()
{
    if (!tableExists(Tbl::Rr)) return false;
    return database().scalar("select TransCode from RrAcctgIntrfc order by rowid limit 1").toString().trimmed() ==
           "CDJ";
}

void TdmdAI::ClearUnusedHeaderFields()
{
    if (!tableExists(Tbl::Hdr)) return;
    int changed = 0;
    // The null test makes the count cover real changes only. Without it a table with rows would
    // get a new Version at each call.
    for (const QString& f : unusedHeaderFields(AccountingSystem(), IsCashDisbursement()))
        changed += database().execSql("update AIPostTmpltHdr set " + f + " = NULL where " + f + " is not null");
    if (changed > 0) StampVersion(Tbl::Hdr);
}

void TdmdAI::ClearUnusedDetailFields()
{
    if (!tableExists(Tbl::Dtl)) return;
    int changed = 0;
    for (const QString& f : unusedDetailFields(AccountingSystem()))
        changed += database().execSql("update AIPostTmpltDtl set " + f + " = NULL where " + f + " is not null");
    if (changed > 0) StampVersion(Tbl::Dtl);
}

QStringList TdmdAI::ExtractTaggedValues(const QString& text, const QString& closeMarker, const QString& openMarker)
{
    QStringList values;
    if (openMarker.isEmpty()) return values;
    // Moves on by one character, not past the value found, so markers inside a value count too:
    // with "[" and "]" the text "[a[b]" gives "a[b" and then "b".
    for (int pos = 0; pos < text.size(); ++pos) {
        if (!text.mid(pos).startsWith(openMarker)) continue;
        const int start = pos + openMarker.size();
        // Without a closing marker, or when none follows, the value runs to the end of the text.
        const int end = closeMarker.isEmpty() ? -1 : text.indexOf(closeMarker, start);
        values << (end < 0 ? text.mid(start) : text.mid(start, end - start));
    }
    return values;
}

void TdmdAI::PurgePostingStatus(const QString& companyFolder, TLogFile& log, const QDate& today)
{
    db::Database& d = db::Database::atPath(companyFolder);
    if (!d.tableExists("AIPostStatus")) return;
    const int days = Settings ? Settings->AcctPurgeDays() : 30;
    const QString cutoff = today.addDays(-days).toString("yyyyMMdd");
    log.WriteEntry(QStringLiteral("Purging accounting transactions greater than %1 days old from %2")
                       .arg(days)
                       .arg(companyFolder));
    db::Query q(d);
    q.setSql("select rowid as RowNo, TransactionDate from AIPostStatus");
    q.open();
    QList<qint64> doomed;
    for (q.first(); !q.eof(); q.next()) {
        const QString date = q["TransactionDate"].asString();
        // Turns mm/dd/yyyy into yyyyMMdd, so that text order is date order.
        const QString key = date.mid(6, 4) + date.mid(0, 2) + date.mid(3, 2);
        // A row exactly as old as the limit is purged as well. An empty date gives an empty key,
        // which sorts below the cutoff, so such a row goes too.
        if (key <= cutoff) doomed << q["RowNo"].value().toLongLong();
    }
    q.close();
    int purged = 0;
    for (qint64 id : doomed) {
        // A row that cannot be deleted is logged and skipped.
        try {
            purged += d.execSql("delete from AIPostStatus where rowid = ?", {id});
        } catch (const std::exception& e) {
            log.WriteEntry(QStringLiteral("Database error: ") + QString::fromUtf8(e.what()), TLogLevel::A);
        }
    }
    if (purged > 0) log.WriteEntry(QStringLiteral("%1 Accounting record(s) purged").arg(purged));
}

QString TdmdAI::SeqNoDescription(const QString& seqNo)
{
    if (seqNo.trimmed().isEmpty() || !tableExists(Tbl::Def)) return {};
    db::Query q(database());
    q.setSql("select SeqNo, DisplayDescription from AIPostTmpltDef order by SeqNo");
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q["SeqNo"].asString() == seqNo) return q["DisplayDescription"].asString();
    return {};
}

QString TdmdAI::SeqNoListDescriptions(const QString& list)
{
    if (list.isEmpty()) return {};
    QStringList out;
    for (const QString& member : list.split('|')) {
        // Members without a description are dropped, so the text can name fewer elements than the
        // list holds.
        const QString d = SeqNoDescription(member);
        if (!d.isEmpty()) out << d;
    }
    return out.join(", ");
}

const QStringList& TdmdAI::ElementTypeCodes()
{
    // Matched by position with the texts in ElementTypeText; both lists hold 17 entries and must
    // be extended at the same place. "Misc" at index 8 gives "Miscellaneous".
    static const QStringList codes{"AccountNo", "Accrual",   "Amount",         "CompanyNo",   "ControlNo", "Date",
                                   "DocType",   "JournalNo", "Misc",           "M13Flag",     "Qualifier",
                                   "QualifierValue", "ReferPrefix", "Refer", "ReferSuffix", "Sign", "StatCnt"};
    return codes;
}

QString TdmdAI::ElementTypeText(const QString& code)
{
    static const QStringList texts{"Account Number", "Accrual",        "Amount",          "Company Number",
                                   "Control Number", "Date",           "Document Type",   "Journal Number",
                                   "Miscellaneous",  "Month-13",       "Qualifier",       "Qualifier Value",
                                   "Reference Prefix", "Reference",    "Reference Suffix", "Sign",
                                   "Stat Count"};
    const int i = ElementTypeCodes().indexOf(code);
    return i < 0 ? QString() : texts[i];
}

// A path returned here ends in a slash, and callers append a file name directly. The folder is
// created on the way; a failure to do so is not reported here.
QString TdmdAI::WSXMLPath()
{
    if (!AppPaths) return {};
    QString root = AppPaths->DataRoot;
    if (!root.endsWith('/')) root += '/';
    const QString path = root + QStringLiteral("AcctgIntrfc/");
    QDir().mkpath(path);
    return path;
}

// The password stands here in clear and is sealed by insertDefaultRow, and Version is left to
// stampIn. Template rows get their CMF alone; Status gives an empty list, meaning no default row.
QList<std::pair<QString, QVariant>> TdmdAI::DefaultRow(Tbl t) const
{
    const QString code = hostCode();
    switch (t) {
    case Tbl::Adp:
        return {{"CMF", code},
                {"Enabled", true},
                {"TimeOut", 30},
                {"ProductName", "QEL"},
                {"ProductServerName", "TFOUW"},
                {"ProductServerPassword", Settings ? Settings->AdpProductServerPassword() : QString()},
                {"PortNumber", "10224"},
                {"PostingOption", "S"},
                {"PostingTrigger", "O"},
                {"FileVersion", FileVersionMark()}};
    case Tbl::Rr:
        return {{"CMF", code},           {"Enabled", true},        {"TimeOut", 30},
                {"OrigSysID", "QEL"},    {"VCFlag", "V"},          {"TransOptType", "Insert"},
                {"ScriptName", "acctg/ServerGenJrnlAdd"}, {"ClientID", "QEL"}, {"TransCode", "GEJ"},
                {"PostingTrigger", "O"}, {"FileVersion", FileVersionMark()}};
    case Tbl::Def:
    case Tbl::Hdr:
    case Tbl::Dtl:
        return {{"CMF", code}};
    case Tbl::Status:
        break;
    }
    return {};
}
