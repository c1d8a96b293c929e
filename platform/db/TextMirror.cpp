#include "platform/db/TextMirror.h"

#include "platform/db/Connection.h"

#include <QHash>
#include <utility>

namespace db {

TextMirror::TextMirror(QString table, QStringList fields, QString name)
    : table_(std::move(table)), fields_(std::move(fields)), name_(std::move(name))
{
    // Each trigger deletes before it inserts, so no conflict clause of the
    // statement that fires it (OR IGNORE ...) can keep an old text.
    const QString mirror = quoteId(name_), wide = quoteId(table_);
    const QString insertNew =
        QStringLiteral("INSERT INTO %1 (id, texts) VALUES (new.rowid, %2); ").arg(mirror, packed(QStringLiteral("new.")));
    objects_ = {
        {name_, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, texts TEXT NOT NULL)").arg(mirror)},
        {triggerName("insert"),
         QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN DELETE FROM %3 WHERE id = new.rowid; %4END")
             .arg(quoteId(triggerName("insert")), wide, mirror, insertNew)},
        {triggerName("update"),
         QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 BEGIN DELETE FROM %3 WHERE id IN (old.rowid, new.rowid); "
                        "%4END")
             .arg(quoteId(triggerName("update")), wide, mirror, insertNew)},
        {triggerName("delete"), QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE id = "
                                               "old.rowid; END")
                                    .arg(quoteId(triggerName("delete")), wide, mirror)},
    };
}

QString TextMirror::packed(const QString& rowPrefix) const
{
    QStringList parts;
    for (const QString& field : fields_)
        parts << QStringLiteral("ifnull(%1%2, '')").arg(rowPrefix, quoteId(field));
    return parts.join(QStringLiteral(" || char(31) || "));
}

QString TextMirror::triggerName(const char* event) const
{
    return name_ + QLatin1Char('_') + QLatin1String(event);
}

bool TextMirror::live(Connection& c) const
{
    // SQLite keeps each object's CREATE statement as it was given, so the
    // mirror is live when all four are there with the texts this definition
    // gives (another field list or another wide table is not).
    Stmt st = c.prepare(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE name IN (?, ?, ?, ?)"));
    for (int k = 0; k < objects_.size(); ++k)
        st.bind(k + 1, objects_[k].first);
    int found = 0;
    while (st.step()) {
        const QString name = st.text(0);
        for (const auto& [object, sql] : objects_)
            if (object == name && sql == st.text(1))
                ++found;
    }
    return found == objects_.size() && !hasUniqueIndex(c);
}

bool TextMirror::proven(Connection& c) const
{
    if (!live(c))
        return false;
    // total() sums as a real number: no overflow error, exact far beyond
    // any count of deals.
    Stmt st = c.prepare(QStringLiteral("SELECT w.n = m.n AND w.s = m.s AND w.lo IS m.lo AND w.hi IS m.hi FROM "
                                       "(SELECT count(*) AS n, total(rowid) AS s, min(rowid) AS lo, max(rowid) AS hi "
                                       "FROM main.%1) AS w, "
                                       "(SELECT count(*) AS n, total(id) AS s, min(id) AS lo, max(id) AS hi "
                                       "FROM main.%2) AS m")
                            .arg(quoteId(table_), quoteId(name_)));
    return st.step() && st.int64(0) == 1;
}

namespace {

// Changes with every CREATE and DROP and with a VACUUM; -1 when unread.
qint64 schemaVersion(Connection& c)
{
    Stmt st = c.prepare(QStringLiteral("PRAGMA main.schema_version"));
    return st.step() ? st.int64(0) : -1;
}

} // namespace

QString TextMirror::proofName() const
{
    return QStringLiteral("%1(%2: %3)").arg(name_, table_, fields_.join(u','));
}

bool TextMirror::provenAsNoted(Connection& c) const
{
    const qint64 version = schemaVersion(c);
    if (version >= 0 && version == c.provenAt(proofName()))
        return true;
    if (!proven(c))
        return false;
    c.noteProven(proofName(), version);
    return true;
}

qint64 TextMirror::notedProof(const Connection& c) const
{
    return c.provenAt(proofName());
}

bool TextMirror::takeProof(Connection& c, qint64 version) const
{
    if (version < 0 || schemaVersion(c) != version)
        return false;
    c.noteProven(proofName(), version);
    return true;
}

bool TextMirror::hasUniqueIndex(Connection& c) const
{
    Stmt st = c.prepare(QStringLiteral("SELECT 1 FROM pragma_index_list(?, 'main') WHERE \"unique\""));
    st.bind(1, table_);
    return st.step();
}

bool TextMirror::fieldsAreText(Connection& c) const
{
    // Declared types with text affinity by SQLite's rules: "CHAR", "CLOB"
    // or "TEXT" in them, and no "INT".
    QHash<QString, QString> types;
    Stmt st = c.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    st.bind(1, table_);
    while (st.step())
        types.insert(st.text(0).toLower(), st.text(1).toUpper());
    if (types.isEmpty())
        return false;
    for (const QString& field : fields_) {
        const auto type = types.constFind(field.toLower());
        if (type == types.constEnd() || type->contains(QLatin1String("INT")))
            return false;
        if (!type->contains(QLatin1String("CHAR")) && !type->contains(QLatin1String("CLOB"))
            && !type->contains(QLatin1String("TEXT")))
            return false;
    }
    return true;
}

void TextMirror::drop(Connection& c) const
{
    for (const char* event : {"insert", "update", "delete"})
        c.execScript(QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(quoteId(triggerName(event))));
    c.execScript(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(quoteId(name_)));
}

bool TextMirror::establish(Connection& c) const
{
    if (provenAsNoted(c))
        return true;
    c.begin();
    try {
        // Another station may have made it meanwhile.
        bool made = proven(c);
        if (!made) {
            drop(c);
            if (fieldsAreText(c) && !hasUniqueIndex(c)) {
                c.execScript(objects_.front().second);
                c.execScript(QStringLiteral("INSERT INTO %1 (id, texts) SELECT rowid, %2 FROM %3")
                                 .arg(quoteId(name_), packed(QString()), quoteId(table_)));
                for (qsizetype k = 1; k < objects_.size(); ++k)
                    c.execScript(objects_[k].second);
                made = true;
            }
        }
        c.commit();
        // Made or found proven in a transaction now committed, not one a
        // caller may still roll back: a reader of `c` need not prove it again.
        if (made && c.depth() == 0)
            c.noteProven(proofName(), schemaVersion(c));
        return made;
    } catch (...) {
        if (c.depth() > 0)
            c.rollback();
        throw;
    }
}

QString TextMirror::blockSql(int blockSize) const
{
    return QStringLiteral("SELECT id, texts FROM main.%1 WHERE id > ? ORDER BY id LIMIT %2")
        .arg(quoteId(name_))
        .arg(blockSize);
}

} // namespace db
