// Child process for the durability and two-process tests of the table layer.
//   db_test_helper post <folder> <table> <tag> <count> [busyMs]
// appends <count> rows (Val = tag, N = 1..count), one commit each, and prints
// "ok <n>" after every post has returned; "busy <n>" (exit 3) when the
// database stayed locked past the busy time-out; "error <text>" (exit 2).
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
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
