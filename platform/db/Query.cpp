/*
 * Runs SQL text on SQLite and serves the answer as an in-memory data set. Opening prepares the
 * text, binds the parameters, steps through the rows and keeps them in rows_; counting, fetching
 * and locating then work on that vector alone, with a row's index as its id. readRows() binds the
 * same way but hands rows to a callback, and execSql() runs a statement and then updates the
 * connection's change marks and cache. A master data set can fill named parameters that were not
 * set, and an observer on it re-opens the query. Changing the SQL closes the query, while a
 * changed parameter counts only from the next run.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

#include <sqlite3.h>

namespace db {

QVariant fieldNatural(const FieldDef& def, const QVariant& v);

// Re-opens a detail query when its master moves.
class QueryMasterLink : public DataSetObserver {
public:
    explicit QueryMasterLink(Query* q) : q_(q) {}
    void dataSetChanged(DataSet&, DataSetChange change, int) override
    {
        switch (change) {
        case DataSetChange::Destroyed:
            // The master is going away: with the pointer cleared, neither the destructor nor
            // setDataSource() calls removeObserver() on a dead object.
            q_->master_ = nullptr;
            break;
        // These changes can alter the master's current row, and with it the values bound into the
        // detail query.
        case DataSetChange::Opened:
        case DataSetChange::Scrolled:
        case DataSetChange::RowsChanged:
        case DataSetChange::RecordPosted:
            q_->masterChanged();
            break;
        default:
            break;
        }
    }

private:
    Query* q_;
};

Query::Query() = default;

Query::Query(const QString& aliasOrFolder) { setDatabaseName(aliasOrFolder); }

Query::Query(Database& database) { setDatabase(database); }

Query::~Query()
{
    // Unregister before masterLink_ is freed, or the master would keep a pointer to a deleted
    // observer.
    if (master_ && masterLink_)
        master_->removeObserver(masterLink_.get());
    // Closed here because the overrides of this class can no longer be reached from the base class
    // destructor.
    closeSilently();
}

void Query::clearSql()
{
    close();
    sql_.clear();
}

void Query::addSql(const QString& line)
{
    close();
    sql_ << line;
}

void Query::setSql(const QStringList& lines)
{
    close();
    sql_ = lines;
}

void Query::setSql(const QString& text)
{
    close();
    // sqlText() joins with the same character, so the text comes back unchanged.
    sql_ = text.split(QLatin1Char('\n'));
}

// The key is stored without its prefix and in lower case, the form bindParams() looks up: "
// :CustNo" becomes "custno". An open query keeps its rows until it is opened again.
void Query::setParam(const QString& name, const QVariant& value)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')) || n.startsWith(QLatin1Char('@')) || n.startsWith(QLatin1Char('$')))
        n = n.mid(1);
    named_.insert(n.toLower(), value);
}

void Query::setParam(int index, const QVariant& value) { positional_.insert(index, value); }

QVariant Query::param(const QString& name) const
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n = n.mid(1);
    return named_.value(n.toLower());
}

void Query::clearParams()
{
    named_.clear();
    positional_.clear();
}

QStringList Query::paramNames() const
{
    QStringList out;
    const QString text = sqlText();
    bool inLiteral = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (ch == QLatin1Char('\'')) {
            inLiteral = !inLiteral;
            continue;
        }
        if (inLiteral || ch != QLatin1Char(':') || i + 1 >= text.size())
            continue;
        // The second colon of "::" does not start a parameter.
        if (i > 0 && text[i - 1] == QLatin1Char(':'))
            continue;
        int j = i + 1;
        while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_')))
            ++j;
        const QString n = text.mid(i + 1, j - i - 1);
        // A name starting with a digit is passed over, as in 12:30. Of names differing only in
        // case, the first spelling is kept.
        if (!n.isEmpty() && !n[0].isDigit() && !out.contains(n, Qt::CaseInsensitive))
            out << n;
        // The loop's ++i then lands on the first character after the name; after a lone colon it
        // simply moves on by one.
        i = j - 1;
    }
    return out;
}

void Query::setDataSource(DataSet* master)
{
    // This has to come before master_ is overwritten, while the old master can still be reached.
    if (master_ && masterLink_)
        master_->removeObserver(masterLink_.get());
    master_ = master;
    if (master_) {
        // One link serves every later master, since it refers only to this query.
        if (!masterLink_)
            masterLink_ = std::make_unique<QueryMasterLink>(this);
        master_->addObserver(masterLink_.get());
    }
}

QString Query::displayName() const
{
    for (const QString& l : sql_)
        if (!l.trimmed().isEmpty())
            return l.trimmed();
    return QStringLiteral("query");
}

// Binds the query's parameters to a prepared statement.
static void bindParams(Stmt& st, const QHash<QString, QVariant>& named, const QHash<int, QVariant>& positional,
                       DataSet* master)
{
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        QVariant v;
        // SQLite gives no name for a bare "?" and a name starting with "?" for "?3"; both are
        // looked up by number.
        if (raw && raw[0] != '?') {
            const QString name = QString::fromUtf8(raw + 1).toLower();
            auto it = named.constFind(name);
            // A value set by the caller wins over a master field of the same name, even when that
            // value is null.
            if (it != named.constEnd()) {
                v = it.value();
            } else if (master && master->active()) {
                if (Field* f = master->findField(name))
                    v = f->value();
            }
        } else {
            // SQLite counts parameters from 1 and setParam() from 0, so "?3" reads key 2. A
            // missing key gives an invalid QVariant.
            v = positional.value(i - 1);
        }
        st.bind(i, v);
    }
}

QList<FieldDef> Query::doOpen()
{
    const QString text = sqlText().trimmed();
    if (text.isEmpty())
        throw Error(QStringLiteral("No SQL statement available."), ErrorCode::General);
    checkNoDbSuffix(text);
    Connection& c = database().connection();
    Stmt st = c.prepare(text);
    // A detail query: the master's fields fill the parameters that are not set.
    bindParams(st, named_, positional_, master_);
    const int cols = st.columnCount();
    // Tested before the first step, so an UPDATE given to open() is refused without having run.
    if (cols == 0)
        throw Error(QStringLiteral("The SQL statement returns no rows: use execSql."), ErrorCode::General);
    QList<FieldDef> defs;
    QHash<QString, int> seen;
    QList<bool> typed;
    for (int i = 0; i < cols; ++i) {
        FieldDef f;
        QString name = st.columnName(i);
        // Repeated names get a number, compared without regard to case: Name, name, NAME become
        // Name, name_1, NAME_2.
        const int dup = seen.value(name.toLower(), 0);
        seen[name.toLower()] = dup + 1;
        if (dup > 0)
            name += QStringLiteral("_%1").arg(dup);
        f.name = name;
        const QString decl = st.columnDeclType(i);
        // Remembers which columns have a declared type; the others are settled from their values
        // after all rows are read.
        typed << !decl.isEmpty();
        if (!decl.isEmpty()) {
            int size = 0;
            f.type = SchemaOps::fieldTypeOf(decl, &size);
            f.size = size;
            // An autoinc column read through a query is a plain integer.
            if (f.type == FieldType::AutoInc)
                f.type = FieldType::Integer;
        } else {
            // Only provisional: the pass over the values below sets the final type and size.
            f.type = FieldType::Alpha;
            f.size = 0;
        }
        defs << f;
    }
    // Rows, kept in SQLite's own types until the column types are known.
    std::vector<std::vector<QVariant>> raw;
    while (st.step()) {
        std::vector<QVariant> r;
        r.resize(static_cast<size_t>(cols));
        for (int i = 0; i < cols; ++i)
            r[size_t(i)] = typed[i] ? st.value(i, defs[i].type) : st.raw(i);
        raw.push_back(std::move(r));
    }
    // Columns of expressions: typed from their values.
    for (int i = 0; i < cols; ++i) {
        if (typed[i])
            continue;
        // The whole column decides, with blob before text, text before real and real before
        // integer. Values 1 and 2.5 make a Number column; 1 and 'abc' make an Alpha column of size
        // 3.
        bool anyText = false, anyReal = false, anyInt = false, anyBlob = false;
        int width = 1;
        for (const auto& r : raw) {
            const QVariant& v = r[size_t(i)];
            switch (v.typeId()) {
            case QMetaType::LongLong: anyInt = true; break;
            case QMetaType::Double: anyReal = true; break;
            case QMetaType::QByteArray: anyBlob = true; break;
            case QMetaType::QString:
                anyText = true;
                width = std::max<int>(width, int(v.toString().size()));
                break;
            default: break;
            }
        }
        FieldDef& f = defs[i];
        if (anyBlob)
            f.type = FieldType::Blob;
        else if (anyText || (!anyInt && !anyReal)) {
            // A column without any value, through no rows or only NULLs, also ends here, with size
            // 1.
            f.type = FieldType::Alpha;
            f.size = width;
        } else if (anyReal)
            f.type = FieldType::Number;
        else
            f.type = FieldType::Integer;
        for (auto& r : raw) {
            QVariant& v = r[size_t(i)];
            // NULLs stay invalid; other values are converted now that the column's type and size
            // are fixed.
            if (v.isValid())
                v = fieldNatural(f, v);
        }
    }
    // Replaced only at the end, so an exception further up leaves the previous rows untouched.
    rows_ = std::move(raw);
    return defs;
}

void Query::readRows(const std::function<bool(const Row&)>& visit)
{
    close();
    const QString text = sqlText().trimmed();
    if (text.isEmpty())
        throw Error(QStringLiteral("No SQL statement available."), ErrorCode::General);
    checkNoDbSuffix(text);
    Stmt st = database().connection().prepare(text);
    bindParams(st, named_, positional_, master_);
    if (st.columnCount() == 0)
        throw Error(QStringLiteral("The SQL statement returns no rows: use execSql."), ErrorCode::General);
    // The one Row refers to the statement and shows whatever row it stands on, so it must not be
    // kept beyond the callback.
    const Row row(st);
    while (st.step())
        if (!visit(row))
            break;
}

// A float is written with 15 significant digits, so 0.1 + 0.2 reads as 0.3.
QString Query::Row::text(int column) const
{
    // As Stmt::value gives a text column and Field::asString its value.
    if (sqlite3_column_type(st_.get(), column) == SQLITE_FLOAT)
        return QString::number(st_.real(column), 'g', 15);
    return st_.text(column);
}

bool Query::Row::isNull(int column) const
{
    // The type is read first because sqlite3_column_bytes() may convert a number to text, after
    // which SQLite leaves the type undefined. Floats skip that call, so text() can still recognise
    // them afterwards. An integer 0 has one byte as text and is not null.
    const int type = sqlite3_column_type(st_.get(), column);
    return type == SQLITE_NULL || (type != SQLITE_FLOAT && sqlite3_column_bytes(st_.get(), column) == 0);
}

void Query::doClose() { rows_.clear(); }

int Query::doCount() { return int(rows_.size()); }

bool Query::doFetch(int pos, std::vector<QVariant>& row, qint64& id)
{
    if (pos < 0 || pos >= int(rows_.size()))
        return false;
    row = rows_[size_t(pos)];
    id = pos;
    return true;
}

// Ids are row indexes, so they hold only until the rows are read again.
bool Query::doFetchId(qint64 id, std::vector<QVariant>& row)
{
    qint64 dummy = 0;
    return doFetch(int(id), row, dummy);
}

int Query::doPositionOf(qint64 id, int) { return id >= 0 && id < qint64(rows_.size()) ? int(id) : -1; }

// Scans from the first row and returns the first match. `values` needs an entry for each field;
// with no fields, the first row matches.
bool Query::doLocate(const QStringList& fields, const QVariantList& values, LocateOptions options,
                     std::vector<QVariant>& row, qint64& id)
{
    QList<int> idx;
    for (const QString& f : fields)
        idx << fieldByName(f).index();
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant& have = rows_[r][size_t(idx[k])];
            const QVariant& want = values[k];
            // An empty string is searched for as null, so it finds rows without a value.
            const bool wantNull = !want.isValid() || want.isNull()
                || (want.typeId() == QMetaType::QString && want.toString().isEmpty());
            if (wantNull) {
                match = !have.isValid() || have.isNull();
            } else if (!have.isValid() || have.isNull()) {
                match = false;
            } else if (have.typeId() == QMetaType::QString) {
                // Both options act on text columns only: with PartialKey, "Sm" finds "Smith". The
                // wanted value is compared as text, so the number 12 finds "12".
                const QString h = have.toString(), w = want.toString();
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = have == want;
            }
        }
        if (match) {
            row = rows_[r];
            id = qint64(r);
            return true;
        }
    }
    return false;
}

void Query::doRefresh()
{
    // Runs the statement again.
    const QList<FieldDef> defs = doOpen();
    (void)defs;
}

void Query::masterChanged()
{
    // A closed detail query stays closed when its master moves.
    if (!active())
        return;
    // Opening again binds the parameters afresh from the master's new row.
    close();
    open();
}

int Query::execSql()
{
    close();
    const QString text = sqlText().trimmed();
    if (text.isEmpty())
        throw Error(QStringLiteral("No SQL statement available."), ErrorCode::General);
    checkNoDbSuffix(text);
    Connection& c = database().connection();
    int changed = 0;
    {
        // The inner scope finishes the statement before the change marks and the cache are
        // touched.
        Stmt st = c.prepare(text);
        bindParams(st, named_, positional_, master_);
        changed = st.exec();
    }
    // With no table name to go by, every table is marked as changed.
    const QString t = writtenTable(text);
    if (t.isEmpty())
        c.bumpAll();
    else
        c.bumpTable(t);
    // Data changes and SELECTs leave the cache alone; what remains may have altered the structure.
    if (!t.isEmpty() || text.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return changed;
    c.clearCache(); // structure statements
    return changed;
}

} // namespace db
