/*
 * Keeps a note of the last restore in a one-row table inside the company database: Record replaces
 * the note, and Last reads it back, or gives nothing when there is none.
 */
#include "core/data/RestoreNote.h"

#include "platform/db/Database.h"

#include <QUuid>

namespace {

constexpr const char* NoteTable = "plovan_restored";

} // namespace

RestoreNote RestoreNote::Record(db::Database& company, const QString& station, const QString& archive,
                                const QDateTime& at) {
    // The mark is new on each call, so two restores of the same archive can be told apart.
    const RestoreNote note{QUuid::createUuid().toString(QUuid::WithoutBraces), station, archive, at};
    company.execSql(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (mark TEXT NOT NULL, station TEXT, archive TEXT, "
                                   "at TEXT)")
                        .arg(QLatin1String(NoteTable)));
    // Clearing the table first keeps it at one row, which Last relies on with its LIMIT 1.
    company.execSql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(NoteTable)));
    company.execSql(QStringLiteral("INSERT INTO %1 (mark, station, archive, at) VALUES (?, ?, ?, ?)")
                        .arg(QLatin1String(NoteTable)),
                    {note.mark, note.station, note.archive, note.at.toString(Qt::ISODate)});
    return note;
}

std::optional<RestoreNote> RestoreNote::Last(db::Database& company) {
    if (!company.tableExists(QLatin1String(NoteTable)))
        return std::nullopt;
    // The four values come back as one tab-joined text. In SQL, joining with null gives null, so
    // coalesce keeps an empty station from blanking the whole note.
    const QString row =
        company
            .scalar(QStringLiteral("SELECT mark || char(9) || coalesce(station, '') || char(9) || "
                                   "coalesce(archive, '') || char(9) || coalesce(at, '') FROM %1 LIMIT 1")
                        .arg(QLatin1String(NoteTable)))
            .toString();
    if (row.isEmpty())
        return std::nullopt;
    const QStringList v = row.split(u'\t');
    return RestoreNote{v.value(0), v.value(1), v.value(2), QDateTime::fromString(v.value(3), Qt::ISODate)};
}
