// Table layer benchmark: each case has a raw sqlite3 baseline doing the same
// work on the same file in the same run. See README.md.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kFields = 250;   // a deal row: Control + 249 text fields
constexpr int kAppend = 10000; // rows appended per transaction

int rowCount()
{
    const QByteArray env = qgetenv("PLOVAN_BENCH_ROWS");
    return env.isEmpty() ? 100000 : env.toInt();
}

QString fieldName(int i) { return i == 0 ? QStringLiteral("Control") : QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')); }
int fieldWidth(int i) { return i == 0 ? 8 : 1 + (i * 7) % 40; }
QString control(int row) { return QStringLiteral("%1").arg(row + 1, 8, 10, QLatin1Char('0')); }
// About a third of a deal's fields hold a value.
QString valueOf(int field, int row)
{
    if (field == 0)
        return control(row);
    if (field % 3 != 0)
        return QString();
    return QStringLiteral("v%1-%2").arg(field).arg(row).left(fieldWidth(field));
}

struct Fixture {
    QTemporaryDir dir;
    QString folder;
    int rows = 0;
    QStringList listColumns;

    Fixture()
    {
        folder = dir.path();
        rows = rowCount();
        db::TableDef def;
        def.name = "Regt";
        for (int i = 0; i < kFields; ++i)
            def.fields << db::FieldDef{fieldName(i), db::FieldType::Alpha, fieldWidth(i)};
        // Unkeyed (insertion order) with a lookup index on Control.
        def.indexes << db::IndexDef{"ByControl", {"Control"}, false, false, false, false};
        db::Database& d = db::Database::atPath(folder);
        db::SchemaOps::createTable(d, def);
        d.disconnect();
        // Fill through raw sqlite (fast) in one transaction.
        sqlite3* h = open();
        exec(h, "BEGIN");
        QStringList marks;
        for (int i = 0; i < kFields; ++i)
            marks << "?";
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(h, QStringLiteral("INSERT INTO Regt VALUES (%1)").arg(marks.join(',')).toUtf8(), -1, &ins, nullptr);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < kFields; ++i) {
                const QByteArray v = valueOf(i, r).toUtf8();
                if (v.isEmpty())
                    sqlite3_bind_null(ins, i + 1);
                else
                    sqlite3_bind_text(ins, i + 1, v.constData(), v.size(), SQLITE_TRANSIENT);
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        exec(h, "COMMIT");
        sqlite3_close(h);
        for (int i = 0; i < 12; ++i)
            listColumns << fieldName(i * 3);
    }

    sqlite3* open() const
    {
        sqlite3* h = nullptr;
        sqlite3_open_v2((folder + "/" + db::Database::FileName).toUtf8(), &h, SQLITE_OPEN_READWRITE, nullptr);
        exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000; PRAGMA case_sensitive_like=ON");
        return h;
    }
    static void exec(sqlite3* h, const char* sql) { sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
    QString randomControl() const { return control(int(QRandomGenerator::global()->bounded(rows))); }
};

Fixture& fx()
{
    static Fixture f;
    return f;
}

// Reads every column of a stepped statement as text, as a caller would.
void readRowRaw(sqlite3_stmt* s, std::vector<QString>& out, int first = 0)
{
    const int n = sqlite3_column_count(s);
    out.resize(size_t(n - first));
    for (int i = first; i < n; ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        out[size_t(i - first)] = p ? QString::fromUtf8(p, sqlite3_column_bytes(s, i)) : QString();
    }
}

// ---- locate one row by Control ------------------------------------------------------

void BM_Locate_Layer(benchmark::State& st)
{
    db::Table t(db::Database::atPath(fx().folder), "Regt");
    t.open();
    for (auto _ : st) {
        const bool found = t.locate("Control", fx().randomControl());
        benchmark::DoNotOptimize(found);
    }
    t.close();
    db::Database::closeAll();
}

void BM_Locate_Raw(benchmark::State& st)
{
    sqlite3* h = fx().open();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid, * FROM Regt WHERE Control = ? ORDER BY rowid LIMIT 1", -1, &s, nullptr);
    std::vector<QString> row;
    for (auto _ : st) {
        const QByteArray c = fx().randomControl().toUtf8();
        sqlite3_bind_text(s, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            readRowRaw(s, row, 1);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(row.data());
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
}

// ---- read all fields of the current row as text --------------------------------------------

void BM_ReadAllFields_Layer(benchmark::State& st)
{
    db::Table t(db::Database::atPath(fx().folder), "Regt");
    t.open();
    t.locate("Control", fx().randomControl());
    const QList<db::Field*> fields = t.fields();
    for (auto _ : st) {
        qsizetype total = 0;
        for (db::Field* f : fields)
            total += f->asString().size();
        benchmark::DoNotOptimize(total);
    }
    t.close();
    db::Database::closeAll();
}

void BM_ReadAllFields_Raw(benchmark::State& st)
{
    // The row stands in a stepped statement; each read takes every column as text.
    sqlite3* h = fx().open();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM Regt WHERE Control = ?", -1, &s, nullptr);
    const QByteArray c = fx().randomControl().toUtf8();
    sqlite3_bind_text(s, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
    sqlite3_step(s);
    const int n = sqlite3_column_count(s);
    for (auto _ : st) {
        qsizetype total = 0;
        for (int i = 0; i < n; ++i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            total += (p ? QString::fromUtf8(p, sqlite3_column_bytes(s, i)) : QString()).size();
        }
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
}

// ---- edit one field and post (its own commit) --------------------------------------------------

void BM_EditPost_Layer(benchmark::State& st)
{
    db::Table t(db::Database::atPath(fx().folder), "Regt");
    t.open();
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        t.locate("Control", fx().randomControl());
        st.ResumeTiming();
        t.edit();
        t["F003"].setAsString(QStringLiteral("E%1").arg(++n % 100));
        t.post();
    }
    t.close();
    db::Database::closeAll();
}

void BM_EditPost_Raw(benchmark::State& st)
{
    sqlite3* h = fx().open();
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid FROM Regt WHERE Control = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(h, "UPDATE Regt SET F003 = ? WHERE rowid = ?", -1, &upd, nullptr);
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const QByteArray c = fx().randomControl().toUtf8();
        sqlite3_bind_text(find, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
        sqlite3_step(find);
        const sqlite3_int64 rowid = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        st.ResumeTiming();
        const QByteArray v = QStringLiteral("E%1").arg(++n % 100).toUtf8();
        sqlite3_bind_text(upd, 1, v.constData(), v.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upd, 2, rowid);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(upd);
    sqlite3_close(h);
}

// The raw baseline doing what the layer's conflict check does: inside
// BEGIN IMMEDIATE the stored row is read again and compared with the row as
// read before the edit, then updated. Against BM_EditPost_Raw it shows the
// check's own cost; BM_EditPost_Layer does the same work.
void BM_EditPost_RawChecked(benchmark::State& st)
{
    sqlite3* h = fx().open();
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid FROM Regt WHERE Control = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(h, "SELECT * FROM Regt WHERE rowid = ?", -1, &read, nullptr);
    sqlite3_prepare_v2(h, "UPDATE Regt SET F003 = ? WHERE rowid = ?", -1, &upd, nullptr);
    auto readRow = [&](sqlite3_int64 rowid) {
        QList<QByteArray> row;
        sqlite3_bind_int64(read, 1, rowid);
        if (sqlite3_step(read) == SQLITE_ROW) {
            const int n = sqlite3_column_count(read);
            for (int i = 0; i < n; ++i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(read, i));
                row << (p ? QByteArray(p, sqlite3_column_bytes(read, i)) : QByteArray());
            }
        }
        sqlite3_reset(read);
        return row;
    };
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const QByteArray c = fx().randomControl().toUtf8();
        sqlite3_bind_text(find, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
        sqlite3_step(find);
        const sqlite3_int64 rowid = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        st.ResumeTiming();
        const QList<QByteArray> before = readRow(rowid); // what edit() reads
        Fixture::exec(h, "BEGIN IMMEDIATE");
        if (readRow(rowid) != before) {
            Fixture::exec(h, "ROLLBACK");
            st.SkipWithError("row changed");
            break;
        }
        const QByteArray v = QStringLiteral("E%1").arg(++n % 100).toUtf8();
        sqlite3_bind_text(upd, 1, v.constData(), v.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upd, 2, rowid);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        Fixture::exec(h, "COMMIT");
    }
    sqlite3_finalize(find);
    sqlite3_finalize(read);
    sqlite3_finalize(upd);
    sqlite3_close(h);
}

// ---- append 10,000 deal rows in one transaction --------------------------------------------

void removeAppended(sqlite3* h)
{
    char sql[128];
    std::snprintf(sql, sizeof sql, "DELETE FROM Regt WHERE rowid > %d", fx().rows);
    Fixture::exec(h, sql);
}

void BM_Append10k_Layer(benchmark::State& st)
{
    db::Database& d = db::Database::atPath(fx().folder);
    db::Table t(d, "Regt");
    t.open();
    QList<db::Field*> fields = t.fields();
    for (auto _ : st) {
        {
            db::Transaction tx(d);
            for (int r = 0; r < kAppend; ++r) {
                t.append();
                for (int i = 0; i < kFields; ++i) {
                    const QString v = valueOf(i, fx().rows + r);
                    if (!v.isEmpty())
                        fields[i]->setAsString(v);
                }
                t.post();
            }
            tx.commit();
        }
        st.PauseTiming();
        t.close();
        d.disconnect();
        sqlite3* h = fx().open();
        removeAppended(h);
        sqlite3_close(h);
        t.open();
        fields = t.fields(); // fields belong to one opening of the table
        st.ResumeTiming();
    }
    t.close();
    db::Database::closeAll();
}

void BM_Append10k_Raw(benchmark::State& st)
{
    sqlite3* h = fx().open();
    QString lastSql;
    sqlite3_stmt* ins = nullptr;
    for (auto _ : st) {
        Fixture::exec(h, "BEGIN IMMEDIATE");
        for (int r = 0; r < kAppend; ++r) {
            // The columns that hold a value, as a caller names them.
            QStringList cols, marks;
            std::vector<QByteArray> vals;
            for (int i = 0; i < kFields; ++i) {
                const QString v = valueOf(i, fx().rows + r);
                if (v.isEmpty())
                    continue;
                cols << fieldName(i);
                marks << QStringLiteral("?");
                vals.push_back(v.toUtf8());
            }
            const QString sql = QStringLiteral("INSERT INTO Regt (%1) VALUES (%2)").arg(cols.join(','), marks.join(','));
            if (sql != lastSql) {
                if (ins)
                    sqlite3_finalize(ins);
                sqlite3_prepare_v2(h, sql.toUtf8(), -1, &ins, nullptr);
                lastSql = sql;
            }
            for (size_t i = 0; i < vals.size(); ++i)
                sqlite3_bind_text(ins, int(i + 1), vals[i].constData(), vals[i].size(), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        Fixture::exec(h, "COMMIT");
        st.PauseTiming();
        removeAppended(h);
        st.ResumeTiming();
    }
    if (ins)
        sqlite3_finalize(ins);
    sqlite3_close(h);
}

// ---- open a 12-column list query of all rows --------------------------------------------------

void BM_ListQuery_Layer(benchmark::State& st)
{
    db::Query q(db::Database::atPath(fx().folder));
    q.setSql(QStringLiteral("select %1 from Regt").arg(fx().listColumns.join(", ")));
    for (auto _ : st) {
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
    db::Database::closeAll();
}

void BM_ListQuery_Raw(benchmark::State& st)
{
    sqlite3* h = fx().open();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, QStringLiteral("select %1 from Regt").arg(fx().listColumns.join(", ")).toUtf8(), -1, &s, nullptr);
    for (auto _ : st) {
        std::vector<std::vector<QString>> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<QString> r;
            readRowRaw(s, r);
            rows.push_back(std::move(r));
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows.size());
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
}

} // namespace

BENCHMARK(BM_Locate_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAllFields_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAllFields_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditPost_Raw)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_EditPost_Layer)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_EditPost_RawChecked)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Append10k_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append10k_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListQuery_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListQuery_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
