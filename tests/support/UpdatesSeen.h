#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

// Counts, by table, the UPDATE statements run on the connection of a
// folder's database while it lives.
class UpdatesSeen {
public:
    explicit UpdatesSeen(const QString& folder) : handle_(db::Database::atPath(folder).connection().handle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &UpdatesSeen::seen, &byTable_);
    }
    ~UpdatesSeen() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    UpdatesSeen(const UpdatesSeen&) = delete;
    UpdatesSeen& operator=(const UpdatesSeen&) = delete;
    const QMap<QString, int>& byTable() const { return byTable_; }

    // The trace callback: counts an UPDATE statement into the map `counts`.
    static int seen(unsigned, void* counts, void*, void* sql) {
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        static const QRegularExpression update("^update \"?(\\w+)\"?", QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = update.match(text);
        if (m.hasMatch())
            ++(*static_cast<QMap<QString, int>*>(counts))[m.captured(1)];
        return 0;
    }

private:
    sqlite3* handle_;
    QMap<QString, int> byTable_;
};

// The same on every connection to a folder's database file opened while it
// lives (a program's start opens its own), on the window thread or any
// other; and, by table, the statements that walked a table (or one of its
// indexes) through in full (SQLite's full-scan steps), under each table
// named in such a statement's FROM, JOIN or UPDATE. One at a time.
class UpdatesSeenOnOpen {
public:
    explicit UpdatesSeenOnOpen(const QString& folder)
        : file_(db::Database::atPath(folder).filePath()) {
        current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&UpdatesSeenOnOpen::onOpen));
    }
    ~UpdatesSeenOnOpen() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&UpdatesSeenOnOpen::onOpen));
        current() = nullptr;
    }
    UpdatesSeenOnOpen(const UpdatesSeenOnOpen&) = delete;
    UpdatesSeenOnOpen& operator=(const UpdatesSeenOnOpen&) = delete;
    const QMap<QString, int>& byTable() const { return byTable_; }
    const QMap<QString, QStringList>& walkedByTable() const { return walked_; }
    // The connections to the file opened so far.
    int opened() const { return opened_; }

private:
    static UpdatesSeenOnOpen*& current() {
        static UpdatesSeenOnOpen* watching = nullptr;
        return watching;
    }
    static int onOpen(sqlite3* db, const char**, const sqlite3_api_routines*) {
        UpdatesSeenOnOpen* self = current();
        const char* file = sqlite3_db_filename(db, "main");
        if (self && file && QString::fromUtf8(file) == self->file_) {
            ++self->opened_;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &UpdatesSeenOnOpen::traced, nullptr);
        }
        return SQLITE_OK;
    }

    // A statement begun (an UPDATE is counted) or ended (its full-scan steps
    // read, and set back to none for its next run). A connection outlives
    // the watch that traced it: once the watch is gone it counts nothing.
    static int traced(unsigned type, void*, void* statement, void* sql) {
        UpdatesSeenOnOpen* self = current();
        if (!self)
            return 0;
        if (type == SQLITE_TRACE_STMT)
            return UpdatesSeen::seen(type, &self->byTable_, statement, sql);
        auto* st = static_cast<sqlite3_stmt*>(statement);
        if (sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1) == 0)
            return 0;
        static const QRegularExpression named("\\b(?:from|join|update)\\s+(?:main\\.)?\"?(\\w+)\"?",
                                              QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpressionMatch& m : named.globalMatch(QString::fromUtf8(sqlite3_sql(st))))
            self->walked_[m.captured(1)] << QString::fromUtf8(sqlite3_sql(st));
        return 0;
    }

    QString file_;
    QMap<QString, int> byTable_;
    QMap<QString, QStringList> walked_;
    int opened_ = 0;
};
