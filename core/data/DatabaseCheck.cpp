#include "core/data/DatabaseCheck.h"

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString DatabaseCheck::AsideName(const QString& file) {
    const QString stem = file + ".DAMAGED-" + plat::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + "-journal"); ++n)
        name = stem + "-" + QString::number(n);
    return name;
}

DatabaseCheck::Result DatabaseCheck::CheckFolder(const QString& folder, bool emptyIsDamaged) {
    Result r;
    db::Database& database = db::Database::atPath(folder);
    r.file = database.filePath();
    const QFileInfo info(r.file);
    if (!info.exists())
        return r;
    if (info.size() == 0) {
        if (!emptyIsDamaged)
            return r;
        r.damaged = true;
        r.reason = QStringLiteral("the file is empty");
    } else {
        try {
            const QStringList found = db::SchemaOps::integrityCheck(database, true);
            if (found != QStringList{QStringLiteral("ok")}) {
                r.damaged = true;
                r.reason = found.isEmpty() ? QStringLiteral("the check gave no answer") : found.first();
            }
        } catch (const db::Error& e) {
            if (e.code() != db::ErrorCode::Damaged)
                throw;
            r.damaged = true;
            // The notice names the file itself: the cause alone goes with it.
            const auto* damaged = dynamic_cast<const db::DatabaseDamaged*>(&e);
            r.reason = damaged ? damaged->cause() : e.message();
        }
    }
    if (!r.damaged)
        return r;
    // Nothing may keep the file open while it is moved (a connection left on
    // it would write into the moved file).
    db::Database::closeAll();
    const QString aside = AsideName(r.file);
    if (QFile::rename(r.file, aside)) {
        r.movedTo = aside;
        const QString journal = r.file + "-journal";
        if (QFileInfo::exists(journal))
            QFile::rename(journal, aside + "-journal");
    }
    return r;
}

QString DatabaseCheck::Message(const Result& result) {
    if (result.movedTo.isEmpty())
        return QStringLiteral("The database %1 is damaged (%2) and could not be moved aside. Nothing was changed "
                              "in it. Close the program on every station, restore the latest backup of this file, "
                              "and start again.")
            .arg(native(result.file), result.reason);
    return QStringLiteral("The database %1 is damaged (%2). It was moved aside as %3 and is kept there; a new, "
                          "empty database takes its place. Restore the latest backup of this file (close the program "
                          "on every station first), or ask your support to recover the moved file.")
        .arg(native(result.file), result.reason, native(result.movedTo));
}
