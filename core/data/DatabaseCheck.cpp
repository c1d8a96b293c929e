#include "core/data/DatabaseCheck.h"

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <future>
#include <sys/stat.h>

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What tells a file apart from itself changed: a write changes its time
// (and mostly its size), a file put in its place its inode.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity Of(const QString& file) {
        FileIdentity id;
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0) return id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        return id;
    }
    bool operator==(const FileIdentity& o) const {
        return exists && o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// A check run ahead: the file as it was when its check began and ended
// (the same both times, else it does not count) and whether it passed.
struct AheadCheck {
    FileIdentity before;
    FileIdentity after;
    bool passed = false;
};

// The checks started ahead, by file; only the window thread reads and
// writes the map (the threads fill their futures).
QHash<QString, std::shared_future<AheadCheck>>& aheadChecks() {
    static QHash<QString, std::shared_future<AheadCheck>> checks;
    return checks;
}

// True when the file passed a check run ahead and has not changed since.
bool passedAhead(const QString& file) {
    const auto found = aheadChecks().constFind(file);
    if (found == aheadChecks().constEnd()) return false;
    const AheadCheck check = found->get();
    aheadChecks().erase(found); // taken once: a later check of the file is a check of its own
    return check.passed && check.before == check.after && FileIdentity::Of(file) == check.after;
}

} // namespace

void DatabaseCheck::CheckAhead(const QStringList& folders) {
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) continue;
        const QString file = db::Database::atPath(folder).filePath();
        if (aheadChecks().contains(file) || QFileInfo(file).size() == 0) continue;
        aheadChecks().insert(file, std::async(std::launch::async, [file] {
                                       AheadCheck check;
                                       check.before = FileIdentity::Of(file);
                                       check.passed = db::SchemaOps::quickCheckFile(file) ==
                                                      QStringList{QStringLiteral("ok")};
                                       check.after = FileIdentity::Of(file);
                                       return check;
                                   }).share());
    }
}

std::function<void()> DatabaseCheck::AheadChecksEnd() {
    return [checks = aheadChecks().values()] {
        for (const std::shared_future<AheadCheck>& check : checks)
            check.wait();
    };
}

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
            const QStringList found = passedAhead(r.file) ? QStringList{QStringLiteral("ok")}
                                                          : db::SchemaOps::integrityCheck(database, true);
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
