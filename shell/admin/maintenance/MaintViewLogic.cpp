/*
 * Does the table and file work behind the maintenance lists: which table and fields a page shows,
 * reading and deleting listed rows, exchanging favourite lien codes through a text file, and
 * setting up templates and companies. The page layouts drive the rest: PageRows selects a page's
 * fields in column order, and the row keys and the delete check find their values again by that
 * same position. Work that writes several rows runs in one transaction. The lists hold no lock on
 * their rows, so DeleteListedRow reads a row afresh before it removes it.
 */
#include "shell/admin/maintenance/MaintViewLogic.h"

#include "core/data/PrivateListFiles.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/StandInControl.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

// The order of the columns is a contract, as a listed row is a plain list of texts addressed by
// position. MaintRowIdentity takes position 0 on page 0 and position 1 on page 4, so a column put
// in front of those would give rows the wrong identity. The rowid column is looked up by name and
// may move.
MaintPageSpec MaintPageSpecOf(int page) {
    MaintPageSpec s;
    switch (page) {
    case 0:
        s.tableFile = "Company.db";
        s.columns = {{"QEL Code", 15, "QELCode"}, {"MVA Access Code", 15, "DMVLicense"}, {"Name", 30, "Name1"},
                     {"City", 20, "City"},        {"State", 5, "State"},                {"Email", 30, "CompL2"}};
        break;
    case 1:
        s.tableFile = "Owner.db";
        s.columns = {{"Name", 24, "Name"},  {"Soundex", 15, "CustomerId"}, {"Address", 25, "Address"},
                     {"City", 20, "City"},  {"State", 8, "State"},         {"ZIP", 8, "ZIP"},
                     {"", 0, "Id", false}, {"", 0, "rowid", false}};
        break;
    case 2:
        s.tableFile = "Lien.db";
        s.filter = "Private = 1";
        s.columns = {{"Lien Code", 8, "LienCode"}, {"Name", 35, "Name"}, {"Address", 30, "Address"},
                     {"City", 15, "City"},         {"State", 5, "State"}, {"ZIP", 7, "ZIP"},
                     {"Favorite", 5, "Favorite"}, {"", 0, "rowid", false}};
        break;
    case 3:
        s.tableFile = "Insco.db";
        s.columns = {{"Code", 10, "Code"}, {"Company Name", 25, "Name"}, {"Favorite", 5, "Favorite"},
                     {"", 0, "rowid", false}};
        break;
    case 4:
        s.tableFile = "DefTemplate.db";
        s.companyFolder = true;
        s.columns = {{"Default Template", 100, "Description"}, {"", 0, "Id", false}};
        break;
    default: break;
    }
    return s;
}

// Finds which position holds "rowid" and reads the row's text there: position 7 for owners and
// lienholders, 3 for insurers. Pages without such a column give 0, and so does a row too short to
// reach it or a text that is no number, because value() then yields an empty string and toLongLong
// turns that into 0.
qint64 MaintRowKey(int page, const QStringList& row) {
    const MaintPageSpec spec = MaintPageSpecOf(page);
    for (std::size_t i = 0; i < spec.columns.size(); ++i)
        if (spec.columns[i].field == QLatin1String("rowid"))
            return row.value(int(i)).toLongLong();
    return 0;
}

QString MaintRowIdentity(int page, const QStringList& row) {
    if (row.isEmpty())
        return {};
    switch (page) {
    case 0: return row.value(0);
    case 4: return row.value(1);
    default: {
        const qint64 key = MaintRowKey(page, row);
        return key > 0 ? QString::number(key) : QString();
    }
    }
}

// Starting from direction 1 and arrow 0, a second click on the same column gives -1 and 1, and a
// third goes back. After Reset the column is -1, so the next click on a real column only selects
// it and does not reverse the order.
void MaintSortState::Click(int column) {
    if (column == column_) {
        direction_ = -direction_;
        arrow_ = 1 - arrow_;
    } else {
        column_ = column;
    }
}

int MaintSortState::Compare(const QString& a, const QString& b) const {
    // QString::compare promises only the sign of its result, so it is cut down to -1, 0 or 1
    // before the direction is applied. Equal texts stay 0 in both directions.
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return (c < 0 ? -1 : c > 0 ? 1 : 0) * direction_;
}

namespace MaintView {
namespace {

db::Database& dataDb() { return db::Database::atPath(AppPaths->DataDir); }

QString tableOf(const QString& file) { return db::Database::tableNameOf(file); }

} // namespace

std::vector<QStringList> PageRows(int page, const QString& companyFolder) {
    const MaintPageSpec spec = MaintPageSpecOf(page);
    std::vector<QStringList> rows;
    if (spec.tableFile.isEmpty()) return rows;
    // Only page 4 looks at companyFolder; the other pages read the DATA folder whatever is passed.
    db::Database& d = spec.companyFolder ? db::Database::atPath(companyFolder) : dataDb();
    QStringList fields;
    for (const MaintColumn& c : spec.columns)
        fields << c.field;
    db::Query q(d);
    q.setSql("SELECT " + fields.join(", ") + " FROM " + tableOf(spec.tableFile) +
             (spec.filter.isEmpty() ? QString() : " WHERE " + spec.filter) + " ORDER BY rowid");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).asString();
        rows.push_back(values);
    }
    return rows;
}

DeleteOutcome DeleteListedRow(int page, const QStringList& row) {
    const MaintPageSpec spec = MaintPageSpecOf(page);
    const qint64 key = MaintRowKey(page, row);
    // Page 0 ends here because its layout has no rowid and its key is therefore 0, and page 4
    // because its table lies in a company folder. Companies and templates have delete routines of
    // their own that also deal with what belongs to them.
    if (spec.tableFile.isEmpty() || spec.companyFolder || key <= 0)
        throw std::logic_error("DeleteListedRow: not a row of the owner, lienholder or insurer page");
    QStringList fields;
    for (const MaintColumn& c : spec.columns)
        fields << c.field;
    db::Database& d = dataDb();
    const QString table = tableOf(spec.tableFile);
    db::Transaction tx(d);
    db::Query q(d);
    // Uses the same fields in the same order as PageRows, so field i of the fresh row can be
    // compared with text i of the listed one. Hidden fields are compared as well; a change to a
    // field the page does not carry goes unnoticed.
    q.setSql("SELECT " + fields.join(", ") + " FROM " + table + " WHERE rowid = ?");
    q.setParam(0, key);
    q.open();
    // Nothing has been written yet, so leaving here or from the comparison below without a commit
    // loses nothing.
    if (q.isEmpty())
        return DeleteOutcome::Gone;
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.field(i).asString() != row.value(i))
            return DeleteOutcome::Changed;
    q.close();
    d.execSql("DELETE FROM " + table + " WHERE rowid = ?", {key});
    tx.commit();
    return DeleteOutcome::Deleted;
}

QString DeleteRefusalText(DeleteOutcome outcome) {
    switch (outcome) {
    case DeleteOutcome::Changed:
        return "This record was changed at another station and was not deleted. It is shown as it is now; "
               "delete it again if it should go.";
    case DeleteOutcome::Gone: return "This record was already deleted at another station.";
    case DeleteOutcome::Deleted: break;
    }
    return {};
}

namespace {
// The name of the first row of `table` other than `rowKey` whose `codeField`
// is `code`; empty when there is none.
QString holderOf(const QString& table, const QString& codeField, const QString& code, qint64 rowKey) {
    // The row being edited is left out by its key, so a record does not collide with its own code.
    // A key of 0, as for a row not yet stored, leaves out no row with a positive key.
    db::Query q(dataDb());
    q.setSql("SELECT Name FROM " + table + " WHERE " + codeField + " = ? AND rowid <> ? ORDER BY rowid LIMIT 1");
    q.setParam(0, code);
    q.setParam(1, rowKey);
    q.open();
    if (q.isEmpty())
        return {};
    // An empty result means the code is free, so a holder with a blank name needs some text of its
    // own or the clash would be missed.
    const QString name = q.field(0).asString().trimmed();
    return name.isEmpty() ? QStringLiteral("a row without a name") : name;
}
} // namespace

QString InsurerOfCode(const QString& code, qint64 rowKey) { return holderOf("Insco", "Code", code, rowKey); }

QString LienholderOfCode(const QString& code, qint64 rowKey) { return holderOf("Lien", "LienCode", code, rowKey); }

void WriteLienFavourites(const std::function<void(const QString&)>& log) {
    PrivateListFiles::WriteLienholders(dataDb(), log);
}

void WriteInsurerFavourites(const std::function<void(const QString&)>& log) {
    PrivateListFiles::WriteInsurers(dataDb(), log);
}

QStringList FavouriteLienCodes() {
    QStringList codes;
    db::Query q(dataDb());
    // The condition is taken from PrivateListFiles and not spelled out again, so the definition of
    // a marked lienholder stays in one place.
    q.setSql(QString("SELECT LienCode FROM Lien WHERE ") + PrivateListFiles::MarkedLienholders + " ORDER BY rowid");
    q.open();
    for (q.first(); !q.eof(); q.next())
        codes << q.field(0).asString();
    return codes;
}

bool ExportFavouriteLiens(const QString& path) {
    QByteArray out;
    for (const QString& code : FavouriteLienCodes())
        out += code.toUtf8() + "\r\n";
    // QSaveFile writes beside the target and replaces it only on commit, so a failed export leaves
    // an earlier file as it was. With no marked lienholder the result is an empty file, which
    // still counts as success.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) return false;
    return QFileInfo::exists(path);
}

bool ReadExchangeFile(const QString& path, QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    lines.clear();
    // The bytes "A1\r\nB2\r\n" split into "A1\r", "B2\r" and an empty piece; the carriage returns
    // are chopped and the empty tail is dropped, leaving A1 and B2. An empty file gives an empty
    // list and true. Blank lines in the middle are kept. When the file cannot be opened, `lines`
    // is left untouched.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QByteArray l = raw;
        if (l.endsWith('\r')) l.chop(1);
        lines << QString::fromUtf8(l);
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

QStringList ImportFavouriteLiens(const QStringList& lines) {
    QStringList missing;
    db::Database& d = dataDb();
    db::Transaction tx(d);
    for (const QString& line : lines) {
        // The count uses the same pattern as the update below, so a line is reported exactly when
        // its update finds no row. A missing code that stands twice in the file is reported twice.
        // Setting Private also brings the row onto page 2, whose filter asks for it.
        if (d.scalar("SELECT COUNT(*) FROM Lien WHERE LienCode LIKE ?", {line}).toInt() == 0)
            missing << line;
        d.execSql("UPDATE Lien SET Private = 1 WHERE LienCode LIKE ?", {line});
    }
    tx.commit();
    return missing;
}

QString ImportResultText(const QStringList& missing) {
    if (missing.isEmpty()) return "Favorite liens imported sucessfully.";
    return "Liens imported partially from the file, could not find the below lien codes in database:\n[" +
           missing.join(',') + "]";
}

bool DeleteTemplate(const QString& companyFolder, int templateId) {
    // Refused before the database is opened. For other ids the result is true even if no such
    // template exists, since the deletes then simply find nothing.
    if (templateId == 1) return false;
    db::Database& d = db::Database::atPath(companyFolder);
    db::Transaction tx(d);
    // The brackets are needed because DEFAULT is a reserved word in SQL.
    d.execSql("DELETE FROM [Default] WHERE TemplateId = ?", {templateId});
    d.execSql("DELETE FROM DefTemplate WHERE Id = ?", {templateId});
    tx.commit();
    return true;
}

int AddTemplate(const QString& companyFolder, const QString& description) {
    db::Table t(db::Database::atPath(companyFolder), "DefTemplate");
    t.open();
    t.append();
    t["Description"].setAsString(description.trimmed().toUpper());
    t.post();
    // The id is not set here, so it can be read only once the row has been posted, and before the
    // table is closed.
    const int id = t["Id"].asInteger();
    t.close();
    return id;
}

// The Company row is written last, after the folders and tables, so a failure on the way leaves no
// listed company without its files.
int CreateCompany(const QVariantMap& values) {
    TCompany lookup(false);
    const int id = lookup.NextFreeId();
    const QString folder = TCompany::FolderOf(id);
    // The empty first entry stands for the company folder itself.
    for (const QString& sub : {QString(), QString("/Backup"), QString("/Logs"), QString("/Printer")}) {
        if (!QDir().mkpath(folder + sub) || !QFileInfo(folder + sub).isDir())
            throw std::runtime_error(QString("The folder %1 could not be made.").arg(folder + sub).toStdString());
    }
    TGenTable::CreateNewCompanyTables(folder);
    // One table is looked for as the sign that the set was made, before a row refers to the
    // folder.
    if (!db::Database::atPath(folder).tableExists("DefTemplate"))
        throw std::runtime_error(QString("The tables of %1 could not be made.").arg(folder).toStdString());
    db::Table t(dataDb(), "Company");
    t.open();
    try {
        t.append();
        t["CompanyId"].setAsInteger(id);
        // A CompanyId among the values is skipped in any letter case, so it cannot replace the id
        // the folder was named after. CompM2 and CompS2 are set after the loop and therefore win
        // over values of the same name.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare("CompanyId", Qt::CaseInsensitive) != 0) t[it.key()].setValue(it.value());
        t["CompM2"].setAsString(plat::clock().today().toString("yyyyMMdd"));
        t["CompS2"].setAsString("F");
        t.post();
    } catch (...) {
        // A failed append or field leaves the table in insert state; it is cancelled so that no
        // half-filled row stays pending, and the caller still gets the first exception.
        if (t.state() == db::DataSetState::Insert) t.cancel();
        throw;
    }
    t.close();
    // The stand-in host (demonstration and test installations) learns the new
    // company's clerks as it learned the demonstration company's, so the
    // company can log on at once.
    if (StandInControl* standIn = hostStandInControl())
        standIn->ensureCompanyClerks(values.value("QELCode").toString().trimmed());
    return id;
}

} // namespace MaintView
