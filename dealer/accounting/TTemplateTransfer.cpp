/*
 * Copies the accounting settings and posting template tables between the company database and the
 * host, one text file per table tag. A send lists the tables, turns each chosen one into text,
 * hands the file to link_.send and, once it is taken, sets HostVersion equal to Version on the
 * table's first row. A recovery fetches the file through link_.get, decodes it and replaces the
 * table's rows in one transaction. Both runs work under the station lock in lock_. ResultCode
 * holds the latest host answer or rejected table, not a sum over the run.
 */
#include "dealer/accounting/TTemplateTransfer.h"

#include "core/config/SecretCipher.h"

#include "core/config/TLogFile.h"
#include "core/data/TCompany.h"
#include "dealer/accounting/TdmdAI.h"
#include "host/exchange/AcctTableCodec.h"
#include "host/exchange/Vorcom32.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QFile>

namespace {

struct TagInfo {
    const char* tag;
    const char* description;
    const char* name;
};
// The two settings tables share one description, so messages built from it read alike. The name
// column serves the recovery messages only.
const TagInfo kTags[] = {
    {"ADP", "Accounting Interface Information", "ADPAcctgIntrfc"},
    {"RR", "Accounting Interface Information", "RRAcctgIntrfc"},
    {"DEF", "Posting Template Definitions", "AIPostTmpltDef"},
    {"HDR", "Posting Template Header", "AIPostTmpltHdr"},
    {"DTL", "Posting Template Detail", "AIPostTmpltDtl"},
};

// Fixes both the order of the rows in the file and which row counts as the first, the one whose
// Version and HostVersion decide whether the table is sent.
QString orderOf(const QString& table)
{
    return table.compare("AIPostTmpltDef", Qt::CaseInsensitive) == 0 ? QStringLiteral("SeqNo")
                                                                      : QStringLiteral("rowid");
}

// Password columns go to the host only through the send file; the file is
// owner-only and removed after the call.
QStringList secretFieldsOf(const QString& tag)
{
    if (tag == "ADP") return TdmdAI::SecretFields(TdmdAI::Tbl::Adp);
    if (tag == "RR") return TdmdAI::SecretFields(TdmdAI::Tbl::Rr);
    return {};
}

void removeQuietly(const QString& file)
{
    if (QFile::exists(file)) QFile::remove(file);
}

} // namespace

TTemplateTransfer::TTemplateTransfer(TdmdAI& module, AcctTableLink link) : ai_(module), link_(std::move(link))
{
    if (!link_.send)
        link_.send = [](const QString& c, const QString& t, const QString& f, QString& e) {
            return VorcomSendAcctTable(c, t, f, e);
        };
    if (!link_.get)
        link_.get = [](const QString& c, const QString& t, const QString& f, QString& e) {
            return VorcomGetAcctTable(c, t, f, e);
        };
}

// Defined here because the header only declares StationLock, and unique_ptr needs the complete
// type to delete it.
TTemplateTransfer::~TTemplateTransfer()
{
    Release();
}

bool TTemplateTransfer::Acquire()
{
    // A second call while the lock is held succeeds without counting, so a single Release gives
    // the lock up however often Acquire was called.
    if (lock_) return true;
    auto lock = std::make_unique<plat::StationLock>(TdmdAI::WSXMLPath() + QStringLiteral("AcctgIntrfc.lck"));
    if (!lock->tryLock(0)) {
        const QString text = lock->unusable() ? lock->unusableText() : lock->busyText(InUseText());
        if (unattended) {
            logError(text);
        } else {
            // The window says it too, once the box is answered.
            progress(QString(), text);
            showError(text);
        }
        return false;
    }
    // Moved into the member only after success: lock_ being set is what tells SendTemplates that
    // the lock is held.
    lock_ = std::move(lock);
    return true;
}

void TTemplateTransfer::Release()
{
    lock_.reset();
}

QString TTemplateTransfer::TableTagDescription(const QString& tag)
{
    for (const TagInfo& t : kTags)
        if (tag == t.tag) return t.description;
    return tag;
}

QString TTemplateTransfer::TableTagName(const QString& tag)
{
    for (const TagInfo& t : kTags)
        if (tag == t.tag) return t.name;
    return tag;
}

void TTemplateTransfer::progress(const QString& label, const QString& panel)
{
    // An empty label keeps the last one, so a step can change the panel alone: after "Sending
    // Posting Template:" the success line arrives with that same label.
    if (!label.isEmpty()) label_ = label;
    if (onProgress) onProgress(label_, panel);
}

void TTemplateTransfer::logError(const QString& text)
{
    if (errorLog) errorLog->WriteEntry(text, TLogLevel::Error);
}

void TTemplateTransfer::showError(const QString& text)
{
    if (!unattended) plat::ui().showMessage(text, plat::MsgIcon::Error);
}

QString TTemplateTransfer::companyCode() const
{
    return ActiveCompany ? ActiveCompany->QELCode : QString();
}

// Callers pass codes above 0 only, so 2 and 3 give the application text, and 1 gets the processing
// text along with the codes above 3.
QString TTemplateTransfer::resultMessage(int code)
{
    // Results above 3 are read as processing errors.
    return code >= 2 && code <= 3 ? QStringLiteral("Application Error Encountered")
                                  : QStringLiteral("Processing Error Encountered");
}

// Each entry pairs table and tag, such as "AIPostTmpltDef|DEF", and the callers split it at the
// bar again. Tables that do not exist are left out, and a system other than ADP takes the RR
// branch.
QStringList TTemplateTransfer::ListTemplateTables()
{
    db::Database& d = db::Database::dbCompany();
    QStringList list;
    auto add = [&](const QString& table, const QString& tag) {
        if (d.tableExists(table)) list << table + "|" + tag;
    };
    if (TdmdAI::AccountingSystem() == "ADP")
        add("AdpAcctgIntrfc", "ADP");
    else
        add("RRAcctgIntrfc", "RR");
    add("AIPostTmpltDef", "DEF");
    add("AIPostTmpltHdr", "HDR");
    add("AIPostTmpltDtl", "DTL");
    return list;
}

bool TTemplateTransfer::SendTemplates(bool sendAll)
{
    // A caller that holds the lock already (the posting run) keeps it.
    const bool held = lock_ != nullptr;
    // The earlier holder is noted before this call, since afterwards lock_ is set in either case.
    // True from this method means the lock was obtained, not that the host took the tables.
    if (!Acquire()) return false;
    db::Database& d = db::Database::dbCompany();
    for (const QString& entry : ListTemplateTables()) {
        const QString table = entry.section('|', 0, 0);
        const QString tag = entry.section('|', 1);
        if (!sendAll) {
            db::Query q(d);
            q.setSql("select Version, HostVersion from " + table + " order by " + orderOf(table) + " limit 1");
            q.open();
            // Only the first row is compared: equal versions mean there is nothing new to send. An
            // empty table has no version to compare and is passed over too.
            if (q.isEmpty() || q["Version"].asString() == q["HostVersion"].asString()) continue;
        }
        SendTemplateTable(table, tag);
    }
    if (!held) Release();
    return true;
}

QString TTemplateTransfer::SerializeTable(const QString& table, const QString& tag, QString* badField)
{
    db::Query q(db::Database::dbCompany());
    // The column order of the table is the field order of the file. RecoverTemplateTable reads the
    // names the same way and assigns by position, so both directions depend on one column layout.
    q.setSql("select * from " + table + " order by " + orderOf(table));
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i) names << q.field(i).name();
    const QStringList secrets = secretFieldsOf(tag);
    QList<QStringList> rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        // The host takes passwords clear; they leave the table only here,
        // into the owner-only send file.
        for (int i = 0; i < q.fieldCount(); ++i)
            row << (secrets.contains(names[i]) ? SecretCipher::Open(q.field(i).asString()) : q.field(i).asString());
        rows << row;
    }
    const AcctTableCodec::Encoded e = AcctTableCodec::Encode(rows, names, tag);
    if (badField) *badField = e.badField;
    return e.text;
}

void TTemplateTransfer::SendTemplateTable(const QString& table, const QString& tag)
{
    // Clearing comes before the rows are read because it can raise Version, and the file must
    // carry the values that are marked as sent below.
    if (tag == "HDR") ai_.ClearUnusedHeaderFields();
    if (tag == "DTL") ai_.ClearUnusedDetailFields();
    QString bad;
    const QString text = SerializeTable(table, tag, &bad);
    if (!bad.isEmpty()) {
        const QString line = QStringLiteral("Failed to Send %1").arg(TableTagDescription(tag));
        progress(QStringLiteral("Sending Posting Template:"), line);
        const QString msg = line + QStringLiteral("\r\nThe field %1 holds a character the host cannot take "
                                                  "(@, ^ or a line break).")
                                       .arg(bad);
        logError(msg);
        showError(msg);
        ResultCode = 1;
        return;
    }
    // SendTableFile returns true for failure, and false for an empty text that was not sent; the
    // second test keeps such a table from being marked.
    if (SendTableFile(text, tag) || text.isEmpty()) return;
    db::Database& d = db::Database::dbCompany();
    d.execSql("update " + table + " set HostVersion = Version where rowid = (select rowid from " + table +
              " order by " + orderOf(table) + " limit 1)");
}

bool TTemplateTransfer::SendTableFile(const QString& text, const QString& tag)
{
    if (text.isEmpty()) return false;
    const QString description = TableTagDescription(tag);
    const QString file = TdmdAI::WSXMLPath() + "AI_" + tag + "_Send.txt";
    try {
        progress(QStringLiteral("Sending Posting Template:"), description);
        removeQuietly(file);
        {
            // The inner block ends before the host call, so the file is flushed and closed when
            // link_.send is given its path.
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error(f.errorString().toStdString());
            // Set before the first write, since the text may hold clear passwords.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray bytes = text.toLatin1();
            if (f.write(bytes) != bytes.size()) throw std::runtime_error(f.errorString().toStdString());
        }
        QString errorText;
        ResultCode = link_.send(companyCode(), tag, file, errorText);
        removeQuietly(file);
        if (ResultCode <= 0) {
            progress({}, QStringLiteral("Successfully Sent ") + description);
            return false;
        }
        const QString line = QStringLiteral("Failed to Send %1").arg(description);
        progress({}, line);
        const QString msg = resultMessage(ResultCode) + "\r" + errorText + "\r\r" + line;
        logError(msg);
        showError(msg);
        return true;
    } catch (const std::exception& e) {
        // A send that broke off counts as failed, so the table stays marked.
        removeQuietly(file);
        logError(QStringLiteral("Failed to Send %1: %2").arg(description, QString::fromUtf8(e.what())));
        return true;
    }
}

bool TTemplateTransfer::RecoverTemplates()
{
    if (!Acquire()) return false;
    for (const QString& entry : ListTemplateTables())
        RecoverTemplateTable(entry.section('|', 0, 0), entry.section('|', 1));
    // Released without looking at who took it: unlike after SendTemplates, a caller that held the
    // lock before no longer holds it.
    Release();
    return true;
}

bool TTemplateTransfer::FetchTableFile(const QString& tag, const QString& fileName)
{
    if (tag.isEmpty()) return false;
    try {
        // A file left by an earlier run must go first, or it could be read as the host's answer.
        removeQuietly(fileName);
        QString errorText;
        ResultCode = link_.get(companyCode(), tag, fileName, errorText);
        if (ResultCode <= 0) return false;
        progress({}, QStringLiteral("Failed Recovery of %1").arg(TableTagDescription(tag)));
        const QString msg =
            resultMessage(ResultCode) + "\r" + errorText + "\r\r" +
            QStringLiteral("Unable to RECOVER posting template %1 from the QEL Host system").arg(TableTagName(tag));
        logError(msg);
        showError(msg);
        return true;
    } catch (const std::exception& e) {
        logError(QString::fromUtf8(e.what()));
        return true;
    }
}

void TTemplateTransfer::RecoverTemplateTable(const QString& table, const QString& tag)
{
    const QString description = TableTagDescription(tag);
    const QString file = TdmdAI::WSXMLPath() + "AI_" + tag + "_Recover.txt";
    progress(QStringLiteral("Recovering Posting Template:"), description);
    bool failed = FetchTableFile(tag, file);
    QString content;
    if (!failed) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) content = QString::fromLatin1(f.readAll());
        // A missing, unreadable or empty file counts as a failure even after a good result code;
        // otherwise the delete below could run with no rows to put back.
        failed = content.isEmpty();
    }
    auto reportFailure = [&] {
        progress({}, QStringLiteral("Failed Recovery of %1").arg(description));
        logError(QStringLiteral("Unable to RECOVER posting template %1 from the QEL Host for Company %2")
                     .arg(TableTagName(tag), ActiveCompany ? ActiveCompany->Name1 : QString()));
    };
    if (failed) {
        removeQuietly(file);
        reportFailure();
        return;
    }
    try {
        db::Database& d = db::Database::dbCompany();
        db::Transaction tx(d);
        db::Query q(d);
        q.setSql("select * from " + table + " limit 0");
        q.open();
        QStringList names;
        for (int i = 0; i < q.fieldCount(); ++i) names << q.field(i).name();
        q.close();
        // Decoded before the delete, so a text that makes Decode throw is rejected while the local
        // rows are still untouched.
        const QList<QStringList> rows = AcctTableCodec::Decode(content, names.size(), tag);
        const QStringList secrets = secretFieldsOf(tag);
        d.execSql("delete from " + table);
        db::Table t(d, table);
        t.open();
        for (const QStringList& row : rows) {
            t.append();
            for (int i = 0; i < names.size(); ++i) {
                // Empty fields are not assigned, so the column stays as append left it instead of
                // receiving an empty text.
                if (row[i].isEmpty()) continue;
                t[names[i]].setAsString(secrets.contains(names[i]) ? SecretCipher::Seal(row[i]) : row[i]);
            }
            t.post();
        }
        t.close();
        // An exception before this point leaves the block without a commit, so the delete and the
        // inserts stand or fall together.
        tx.commit();
    } catch (const std::exception& e) {
        removeQuietly(file);
        logError(QString::fromUtf8(e.what()));
        reportFailure();
        return;
    }
    removeQuietly(file);
    // EnsureFileVersion stamps the table if the recovered first row carries no FileVersion. Header
    // and detail columns the active system does not use are cleared after that, and a change there
    // stamps Version once more.
    if (tag == "ADP") ai_.EnsureFileVersion(TdmdAI::Tbl::Adp);
    else if (tag == "RR") ai_.EnsureFileVersion(TdmdAI::Tbl::Rr);
    else if (tag == "DEF") ai_.EnsureFileVersion(TdmdAI::Tbl::Def);
    else if (tag == "HDR") {
        ai_.EnsureFileVersion(TdmdAI::Tbl::Hdr);
        ai_.ClearUnusedHeaderFields();
    } else if (tag == "DTL") {
        ai_.EnsureFileVersion(TdmdAI::Tbl::Dtl);
        ai_.ClearUnusedDetailFields();
    }
    progress({}, QStringLiteral("Successful Recovery of ") + description);
}
