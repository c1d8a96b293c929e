#pragma once

#include <QString>
#include <memory>

class TLogFile;
namespace db {
class Database;
}

// The stand-in host's own small database in its folder (users, issued
// tokens, rules, requests, files, messages and named values) and its
// communication log, in which passwords, tokens and tickets never appear.
// Two program instances on one data root share both. Not locked itself: the
// stand-in's units are called holding HostStore::stateMutex().
class StandInState {
public:
    // Opens (and creates) the database and the log in `folder`.
    explicit StandInState(const QString& folder);
    ~StandInState();

    const QString& folder() const { return folder_; }
    db::Database& db() { return *db_; }

    // A named value of the stand-in ("TokenLifetime", "Fault:...", ...), or
    // `def` when it was never set.
    QString value(const QString& name, const QString& def = QString());
    void setValue(const QString& name, const QString& value);

    // A line of the communication log; a full disk never stops an exchange.
    void log(const QString& text);
    QString logPath() const;

private:
    void createTables();

    QString folder_;
    db::Database* db_ = nullptr;
    std::unique_ptr<TLogFile> log_;
};
