#include "host/standin/StandInState.h"

#include "core/config/TLogFile.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDir>

StandInState::StandInState(const QString& folder) : folder_(QDir::cleanPath(folder)) {
    QDir().mkpath(folder_);
    log_ = std::make_unique<TLogFile>(folder_ + "/", QStringLiteral("Communication.log"),
                                      QStringLiteral("Host communication log"));
    db_ = &db::Database::atPath(folder_);
    createTables();
}

StandInState::~StandInState() = default;

void StandInState::createTables() {
    db::Database& d = db();
    // The stand-in's own bookkeeping needs no flush to disk on every write.
    // Connecting here, on the constructing thread, touches the table layer's
    // registry once; later calls from any thread only use this connection.
    d.execSql("PRAGMA synchronous=OFF");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInUsers (CMF TEXT, UserID TEXT, Salt TEXT, PasswordHash TEXT, "
              "UserName TEXT, Role TEXT, Code3 TEXT, Region TEXT, Jurisdiction TEXT, AuthPref INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInIssued (Hash TEXT, Kind TEXT, Service TEXT, UserID TEXT, "
              "Expires INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInRules (Kind INTEGER, TransType TEXT, Control TEXT, Nth INTEGER, "
              "Hits INTEGER, Action INTEGER, Payload TEXT, Result INTEGER, FromFile INTEGER)");
    // State files of an earlier version lack the column.
    if (d.scalar("SELECT COUNT(*) FROM pragma_table_info('StandInRules') WHERE name = 'FromFile'").toInt() == 0)
        d.execSql("ALTER TABLE StandInRules ADD COLUMN FromFile INTEGER");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInRequests (At INTEGER, Kind INTEGER, TransType TEXT, Control TEXT, "
              "HostCode TEXT, MessageType TEXT, Request TEXT, Reply TEXT, Result INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInState (Name TEXT, Value TEXT)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInFiles (Company TEXT, Name TEXT, Content BLOB, Stamp TEXT)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInMessages (Text TEXT, Seen INTEGER)");
}

QString StandInState::value(const QString& name, const QString& def) {
    const QVariant v = db().scalar("SELECT Value FROM StandInState WHERE Name = ?", {name});
    return v.isValid() && !v.isNull() ? v.toString() : def;
}

void StandInState::setValue(const QString& name, const QString& value) {
    db::Transaction t(db());
    db().execSql("DELETE FROM StandInState WHERE Name = ?", {name});
    db().execSql("INSERT INTO StandInState (Name, Value) VALUES (?, ?)", {name, value});
    t.commit();
}

void StandInState::log(const QString& text) {
    try {
        log_->WriteEntry(text);
    } catch (...) {
        // the communication log is a courtesy; a full disk must not stop an exchange
    }
}

QString StandInState::logPath() const { return log_->FullFileName(); }
