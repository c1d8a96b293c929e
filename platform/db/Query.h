#pragma once

#include "platform/db/DataSet.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Database;
class Stmt;

// SQL over one database. open() runs a SELECT and materialises its rows (the
// statement is finished before open() returns); navigation and field access
// are those of a table; the rows are read-only. execSql() runs any other
// statement and returns the rows changed. A query is reusable after close():
// change the SQL or the parameters and open again.
//
// Parameters are always bound: named ":Name" (matched without regard to case)
// or positional "?" (setParam(index, ...), from 0). A parameter not set binds
// NULL. SQL naming a table with a ".db" suffix is refused (BadName) so ported
// text gets fixed. Porting notes: no double-quoted literals, True/False -> 1/0,
// "= ''" -> "IS NULL", dates bound as QDate.
//
// Field types of the result come from the declared types of the columns when
// the column is a table column, else from the values.
//
// Waits for another station's lock: open() and execSql() can run again from
// their start, so their wait leaves the window thread (the windows paint, the
// clerk's keys are held). Inside a db::Transaction run only statements on the
// transaction's own database, and none while a read of the same database
// still hands out rows: such a wait would stay on the thread, and the
// program's debug build and the tests stop there.
class Query : public DataSet {
public:
    Query();
    explicit Query(const QString& aliasOrFolder);
    explicit Query(Database& database);
    ~Query() override;

    // ---- SQL lines (changing them closes the query; parameters are kept by name) ----
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return sql_.join('\n'); }

    // ---- parameters ------------------------------------------------------------------
    void setParam(const QString& name, const QVariant& value);
    void setParam(int index, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();
    // Named parameters of the current SQL, in order of first use.
    QStringList paramNames() const;

    // Detail query: before each open, the parameters named like the master's
    // fields are filled from the master's current row; while open, the query
    // re-opens whenever the master moves or posts. nullptr removes the link.
    void setDataSource(DataSet* master);
    DataSet* dataSource() const { return master_; }

    // Runs the statement; returns the rows inserted, changed or deleted.
    int execSql();

    // One row of readRows(): its columns read as a text column of an open
    // query gives them (Field::asString, Field::isNull: an empty text is
    // null, a number stored in a text column reads as its text).
    class Row {
    public:
        explicit Row(const Stmt& st) : st_(st) {}
        QString text(int column) const;
        bool isNull(int column) const;

    private:
        const Stmt& st_;
    };
    // Runs the SELECT (parameters as open() binds them) and hands each row
    // of its answer to `visit` as it is read, keeping none: for a long
    // answer read once, without open()'s copy of every value. The file's
    // read lock is held until the last row, so `visit` only copies out what
    // it needs. The query stays closed; false from `visit` stops the read.
    void readRows(const std::function<bool(const Row&)>& visit);

    QString displayName() const override;

protected:
    QList<FieldDef> doOpen() override;
    void doClose() override;
    int doCount() override;
    bool doFetch(int pos, std::vector<QVariant>& row, qint64& id) override;
    bool doFetchId(qint64 id, std::vector<QVariant>& row) override;
    int doPositionOf(qint64 id, int hint) override;
    bool doLocate(const QStringList& fields, const QVariantList& values, LocateOptions options,
                  std::vector<QVariant>& row, qint64& id) override;
    void doRefresh() override;

private:
    friend class QueryMasterLink;
    void masterChanged();

    QStringList sql_;
    QHash<QString, QVariant> named_;   // lower-case name -> value
    QHash<int, QVariant> positional_;
    std::vector<std::vector<QVariant>> rows_;
    DataSet* master_ = nullptr;
    std::unique_ptr<DataSetObserver> masterLink_;
};

} // namespace db
