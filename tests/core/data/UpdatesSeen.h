/*
 * Has SQLite call seen() as each statement on the connection starts, from construction until the
 * destructor removes the callback. SQLite holds this object's address meanwhile, hence no copies.
 * A connection has one trace callback, so a second object on the same database would displace the
 * first.
 */
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <sqlite3.h>

// Counts, by table, the UPDATE statements run on the connection of a
// folder's database while it lives.
class UpdatesSeen {
public:
    explicit UpdatesSeen(const QString& folder) : handle_(db::Database::atPath(folder).connection().handle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &UpdatesSeen::seen, this);
    }
    ~UpdatesSeen() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    UpdatesSeen(const UpdatesSeen&) = delete;
    UpdatesSeen& operator=(const UpdatesSeen&) = delete;
    const QMap<QString, int>& byTable() const { return byTable_; }

private:
    static int seen(unsigned, void* self, void*, void* sql) {
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        // The quotes stay outside the capture, so UPDATE "Title" and update Title share one entry.
        static const QRegularExpression update("^update \"?(\\w+)\"?", QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = update.match(text);
        if (m.hasMatch())
            ++static_cast<UpdatesSeen*>(self)->byTable_[m.captured(1)];
        return 0;
    }
    sqlite3* handle_;
    QMap<QString, int> byTable_;
};
