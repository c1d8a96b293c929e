// Child process for the durability and two-process tests of the table layer.
//   db_test_helper post <folder> <table> <tag> <count> [busyMs]
// appends <count> rows (Val = tag, N = 1..count), one commit each, and prints
// "ok <n>" after every post has returned; "busy <n>" (exit 3) when the
// database stayed locked past the busy time-out; "error <text>" (exit 2).
//   db_test_helper station <folder> <table> <keyField> <key>
// acts as one station working on one row, by commands read from standard
// input, one a line, each answered by one line:
//   locate        -> "at" / "missing"        (moves to the row of <key>)
//   edit          -> "editing"
//   set <F> <V>   -> "set"                   (writes field F)
//   post          -> "posted" / "conflict <changed|deleted> <message>"
//   delete        -> "deleted"
//   get <F>       -> "value <V>"             (the current record's value)
//   quit          -> ends
// Any other failure answers "error <text>".
//   db_test_helper hold <folder> <table> [station]
// takes the write lock of the folder's database for a transaction (as the
// station named, or as a program that names none), writes one row, says
// "holding", and on a line "release" commits, says "released" and ends.
//   db_test_helper write <folder> <station> <statement>
// does the same as the station named, its transaction running <statement>.
//   db_test_helper read <folder> <table> [busyMs]
// takes the read lock of the folder's database (a read of the table still
// handing out its rows), says "reading", and on a line "release" (or at
// the end of its input) ends the read, says "released" and ends; "busy"
// (exit 3) when the database stayed locked past the busy time-out.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

int station(const QString& folder, const QString& table, const QString& keyField, const QString& key)
{
    db::Table t(db::Database::atPath(folder), table);
    t.open();
    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QStringList w = QString::fromLocal8Bit(raw.c_str()).trimmed().split(QLatin1Char(' '));
        const QString cmd = w.value(0);
        try {
            if (cmd == QLatin1String("quit"))
                return 0;
            if (cmd == QLatin1String("locate"))
                say(t.locate(keyField, key) ? QStringLiteral("at") : QStringLiteral("missing"));
            else if (cmd == QLatin1String("edit")) {
                t.edit();
                say(QStringLiteral("editing"));
            } else if (cmd == QLatin1String("set")) {
                t[w.value(1)].setAsString(w.mid(2).join(QLatin1Char(' ')));
                say(QStringLiteral("set"));
            } else if (cmd == QLatin1String("post")) {
                t.post();
                say(QStringLiteral("posted"));
            } else if (cmd == QLatin1String("append")) {
                t.append(); // a new row with the station's key
                t[keyField].setAsString(key);
                say(QStringLiteral("appended"));
            } else if (cmd == QLatin1String("delete")) {
                t.deleteRecord();
                say(QStringLiteral("deleted"));
            } else if (cmd == QLatin1String("get")) {
                say(QStringLiteral("value ") + t[w.value(1)].asString());
            } else {
                say(QStringLiteral("error unknown command"));
            }
        } catch (const db::RecordChanged& e) {
            say(QStringLiteral("conflict %1 %2").arg(e.deleted() ? "deleted" : "changed", e.message()));
        } catch (const db::Error& e) {
            say(QStringLiteral("error ") + e.message());
        }
    }
    return 0;
}

int hold(const QString& folder, const QString& stationName, const QString& statement)
{
    db::Database::setStationName(stationName);
    db::Database& d = db::Database::atPath(folder);
    db::Transaction tx(d);
    d.execSql(statement);
    say(QStringLiteral("holding"));
    std::string raw;
    while (std::getline(std::cin, raw) && raw != "release") {
    }
    tx.commit();
    say(QStringLiteral("released"));
    return 0;
}

int read(const QString& folder, const QString& table, int busyMs)
{
    try {
        db::Database& d = db::Database::atPath(folder);
        if (busyMs > 0)
            d.setBusyTimeout(busyMs);
        db::Stmt rows = d.connection().prepare(QStringLiteral("SELECT * FROM %1").arg(table));
        rows.step();
        say(QStringLiteral("reading"));
        std::string raw;
        while (std::getline(std::cin, raw) && raw != "release") {
        }
    } catch (const db::Error& e) {
        if (e.code() != db::ErrorCode::Busy) {
            say(QStringLiteral("error ") + e.message());
            return 2;
        }
        say(QStringLiteral("busy"));
        return 3;
    }
    say(QStringLiteral("released"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "hold")
        return hold(
            QString::fromLocal8Bit(argv[2]), argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString(),
            QStringLiteral("INSERT INTO %1 (Val) VALUES ('held')").arg(QString::fromLocal8Bit(argv[3])));
    if (argc == 5 && QByteArray(argv[1]) == "write")
        return hold(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                    QString::fromLocal8Bit(argv[4]));
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "read")
        return read(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                    argc == 5 ? std::atoi(argv[4]) : 0);
    if (argc == 6 && QByteArray(argv[1]) == "station")
        return station(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    if (argc < 6 || QByteArray(argv[1]) != "post") {
        std::fprintf(stderr, "usage: db_test_helper post <folder> <table> <tag> <count> [busyMs]\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString table = QString::fromLocal8Bit(argv[3]);
    const QString tag = QString::fromLocal8Bit(argv[4]);
    const int count = std::atoi(argv[5]);
    int n = 0;
    try {
        db::Database& d = db::Database::atPath(folder);
        if (argc > 6)
            d.setBusyTimeout(std::atoi(argv[6]));
        db::Table t(d, table);
        t.open();
        for (n = 1; n <= count; ++n) {
            t.append();
            t["Val"].setAsString(tag);
            t["N"].setAsInteger(n);
            t.post();
            std::printf("ok %d\n", n);
            std::fflush(stdout);
        }
        std::printf("done\n");
        std::fflush(stdout);
    } catch (const db::Error& e) {
        if (e.code() == db::ErrorCode::Busy) {
            std::printf("busy %d\n", n);
            std::fflush(stdout);
            return 3;
        }
        std::printf("error %s\n", e.message().toLocal8Bit().constData());
        std::fflush(stdout);
        return 2;
    }
    return 0;
}
