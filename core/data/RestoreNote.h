#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Database;
}

// The last restore of a company's database, kept in that database: which
// station restored it, from which archive and when, with a mark of its own.
// The restore records it in its one commit (so a restore cut off after its
// commit has it, one undone has not); a window that shows a deal reads it
// when it reads the deal and again when it saves, and so tells a restore
// another station made meanwhile from its own writes and another station's
// edits. The note lives in the table plovan_restored, apart from the
// company's tables (a backup carries it, the next restore replaces it).
struct RestoreNote {
    QString mark;    // unique per restore
    QString station; // the station that restored
    QString archive; // the archive's file name
    QDateTime at;    // when, by that station's clock

    // Records a restore in `company` (its connection, inside the restore's
    // transaction); returns the note.
    static RestoreNote Record(db::Database& company, const QString& station, const QString& archive,
                              const QDateTime& at);
    // The last restore recorded in `company`; none when it was never
    // restored (or by a version that kept no note). Database errors are
    // thrown.
    static std::optional<RestoreNote> Last(db::Database& company);
};
