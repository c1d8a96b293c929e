/*
 * Stores the marks as bits of one integer: with 1 and 4 set, setting 2 writes 7.
 */
#include "core/data/DealLayoutMarks.h"

#include "platform/db/Database.h"

namespace DealLayoutMarks {

namespace {

int marksOf(db::Database& database) {
    return database.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

} // namespace

bool Has(db::Database& database, Mark mark) {
    return (marksOf(database) & mark) != 0;
}

void Set(db::Database& database, Mark mark) {
    const int marks = marksOf(database);
    if ((marks & mark) == 0)
        database.execSql(QStringLiteral("PRAGMA user_version = %1").arg(marks | mark));
}

} // namespace DealLayoutMarks
