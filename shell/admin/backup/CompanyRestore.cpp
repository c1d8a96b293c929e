#include "shell/admin/backup/CompanyRestore.h"

#include "shell/admin/backup/ArchiveProgress.h"

#include "core/data/DealListMirror.h"
#include "core/data/RestoreNote.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/ZipLibrary.h"
#include "core/config/AtomicFile.h"
#include "platform/ArchiveExtractor.h"
#include "platform/CiPath.h"
#include "platform/StationLock.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/TextMirror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QUuid>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

void (*CompanyRestore::StepHook)(const char* step, int index) = nullptr;

namespace {

using Kind = CompanyArchive::EntryKind;

constexpr qint64 RestoreMB = 1024 * 1024;

// The largest file of each kind that a backup of a company holds. A
// database is bounded by this data root's own: a database file does not
// shrink when rows go, so a backup made earlier is not larger than the file
// is now (twice that leaves room for a copy of a rebuilt file), and a small
// company still gets room for years of deals. Reports and lists are text of
// a day's deals.
struct RestoreBounds {
    qint64 companyDatabase = 0;
    qint64 sharedDatabase = 0;
    static constexpr qint64 SavedReport = 16 * RestoreMB;
    static constexpr qint64 SavedReports = 1024 * RestoreMB; // all reports together
    static constexpr qint64 List = 16 * RestoreMB;           // LienPriv.txt, InsCoPriv.txt
    static constexpr qint64 RecoveryList = 1 * RestoreMB;
    static constexpr int Entries = 20000; // daily report sets for years

    RestoreBounds(const QString& companyFolder, const QString& dataFolder) {
        const auto sizeOf = [](const QString& folder) {
            return QFileInfo(QDir(folder).filePath(QString::fromLatin1(db::Database::FileName))).size();
        };
        companyDatabase = std::max<qint64>(512 * RestoreMB, 2 * sizeOf(companyFolder));
        sharedDatabase = std::max<qint64>(256 * RestoreMB, 2 * sizeOf(dataFolder));
    }
    qint64 of(Kind kind) const {
        switch (kind) {
        case Kind::CompanyDatabase: return companyDatabase;
        case Kind::SharedDatabase: return sharedDatabase;
        case Kind::SharedList: return List;
        case Kind::RecoveryList: return RecoveryList;
        case Kind::SavedReport: return SavedReport;
        case Kind::Folder:
        case Kind::NotOurs: break;
        }
        return -1;
    }
    qint64 total() const { return companyDatabase + sharedDatabase + SavedReports + 2 * List + RecoveryList; }
};

CompanyArchive::Result restoreFailed(int status, const QString& error) {
    CompanyArchive::Result r;
    r.status = status;
    r.error = error;
    return r;
}

void restoreStep(const char* step, int index = 0) {
    if (CompanyRestore::StepHook)
        CompanyRestore::StepHook(step, index);
}

// The entry names of the archive with the sizes they declare, or the zip
// error code in *zipError.
QStringList restoreEntryNames(const QString& archive, int* zipError, QHash<QString, qint64>& sizes) {
    QStringList names;
    zip_t* z = plat::zipLibrary().zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, zipError);
    if (!z)
        return names;
    const zip_int64_t count = plat::zipLibrary().zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = plat::zipLibrary().zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names << (raw ? QString::fromUtf8(raw) : QString());
        zip_stat_t st;
        plat::zipLibrary().zip_stat_init(&st);
        if (plat::zipLibrary().zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            sizes.insert(names.last(),
                         qint64(std::min<zip_uint64_t>(st.size, std::numeric_limits<qint64>::max())));
    }
    plat::zipLibrary().zip_discard(z);
    return names;
}

QString companyFolderName(int companyId) { return QStringLiteral("Company %1").arg(companyId); }
QString companyNamed(const QString& dataFolder, int companyId);

// Where a file below DATA goes: an existing folder or file spelled in
// another case is used as it is.
QString restoreTarget(const QString& dataFolder, const QString& below) {
    return plat::ciPath(QDir(dataFolder).filePath(below));
}

// The journal of a restore: a file beside its work folder ("<folder>.journal"),
// written before the folder is made and removed after it has gone, so that
// whatever is left of a restore names its company and its archive. (A
// restore of an earlier version kept it inside the folder: RESTORE.JOURNAL.)
QString journalOf(const QString& workFolder) { return workFolder + QStringLiteral(".journal"); }
QString journalInside(const QString& workFolder) {
    return QDir(workFolder).filePath(QString::fromLatin1(CompanyRestore::JournalFileName));
}

struct RestoreJournal {
    QString state; // "staging" until everything is checked, then "ready", "done" once all is in place
    QString archive;
    int companyId = 0;
    QString companyName;
    QString mark;        // the mark the commit leaves in the company's database
    QStringList files;   // paths below DATA still to be put in place (staged below archive/DATA)

    bool write(const QString& file, QString* error) const {
        QJsonObject o;
        o.insert(QStringLiteral("state"), state);
        o.insert(QStringLiteral("archive"), archive);
        o.insert(QStringLiteral("companyId"), companyId);
        o.insert(QStringLiteral("companyName"), companyName);
        o.insert(QStringLiteral("mark"), mark);
        o.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
        return AtomicFile::Replace(file, QJsonDocument(o).toJson(), error);
    }
    static bool read(const QString& file, RestoreJournal& out) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject o = QJsonDocument::fromJson(f.read(1024 * 1024)).object();
        out.state = o.value(QStringLiteral("state")).toString();
        out.archive = o.value(QStringLiteral("archive")).toString();
        out.companyId = o.value(QStringLiteral("companyId")).toInt();
        out.companyName = o.value(QStringLiteral("companyName")).toString();
        out.mark = o.value(QStringLiteral("mark")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray())
            out.files << v.toString();
        return !out.state.isEmpty() && out.companyId > 0;
    }
    // How the clerk knows the company: by its name in the journal, else by
    // its row in the company table of `dataFolder` now.
    QString company(const QString& dataFolder) const;
};

// Puts the staged files of a restore in place (those already moved are
// gone from the work folder), each a part of `progress` (may be null);
// returns the targets that could not be.
QStringList placeRestoredFiles(const QString& stagedData, const QString& dataFolder, const QStringList& files,
                               const CompanyArchive::Events& events, ArchiveProgress* progress) {
    QStringList failed;
    int index = 0;
    for (const QString& below : files) {
        const QString source = QDir(stagedData).filePath(below);
        const QString target = restoreTarget(dataFolder, below);
        ++index;
        if (!QFileInfo::exists(source))
            continue; // put in place before a crash
        if (progress)
            progress->StartPart(QFileInfo(source).size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            failed << target;
            if (events.skipping)
                events.skipping(target, errno);
        }
        if (progress)
            progress->EndPart();
        restoreStep("file", index);
    }
    return failed;
}

// The row of a company in the company table of a database file:
// Name1 and QELCode; empty when the table or the row is missing.
QStringList companyRowOf(db::Database& d, int companyId) {
    if (!d.tableExists(QStringLiteral("Company")))
        return {};
    const QVariant name = d.scalar(QStringLiteral("SELECT Name1 FROM Company WHERE CompanyId = ?"), {companyId});
    if (!name.isValid())
        return {};
    return {name.toString().trimmed(),
            d.scalar(QStringLiteral("SELECT QELCode FROM Company WHERE CompanyId = ?"), {companyId}).toString().trimmed()};
}

QString RestoreJournal::company(const QString& dataFolder) const {
    if (!companyName.trimmed().isEmpty())
        return companyName.trimmed();
    return companyNamed(dataFolder, companyId);
}

// The name of company `companyId` in the company table of `dataFolder`; when
// there is none (a company not set up there), its folder.
QString companyNamed(const QString& dataFolder, int companyId) {
    QStringList row;
    try {
        row = companyRowOf(db::Database::atPath(dataFolder), companyId);
    } catch (const std::exception&) {
        // Unreadable: the folder names it.
    }
    if (!row.isEmpty() && !row[0].isEmpty())
        return row[0];
    return QStringLiteral("the company of the folder %1").arg(companyFolderName(companyId));
}

// The work folder of a restore is named after its company
// (".restore-c<id>-XXXXXXXX"), its journal beside it. A restore of an
// earlier version renamed a finished restore's folder (".restore-done-
// XXXXXX") before it removed it; one left over is finished all the same.
constexpr const char* WorkFolderPrefix = ".restore-";
constexpr const char* DoneFolderPrefix = ".restore-done-";

int companyOfWorkFolder(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.restore-c(\\d+)-"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Removes a work folder, then its journal, so that a removal cut off leaves
// the journal as long as anything else of the restore is there.
bool removeWorkFolder(const QString& work) {
    const QString journal = journalInside(work);
    QStringList files, folders;
    QDirIterator it(work, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            folders << path;
        else if (path != journal)
            files << path;
    }
    int removed = 0;
    for (const QString& file : files) {
        QFile::remove(file);
        restoreStep("cleanup", ++removed);
    }
    // The deepest folders first.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        QDir().rmdir(folder);
    QFile::remove(journal);
    restoreStep("cleanup", ++removed);
    if (!QDir().rmdir(work) && QFileInfo::exists(work))
        return false;
    QFile::remove(journalOf(work));
    // What a journal's write cut off left beside it ("<journal>.XXXXXX").
    const QFileInfo beside(journalOf(work));
    for (const QString& stray : beside.dir().entryList({beside.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        QFile::remove(beside.dir().filePath(stray));
    return true;
}

// Removes a restore's work folder and its journal unless kept (a committed
// restore's folder goes by finishWorkFolder).
struct RestoreWorkFolder {
    QString path;
    bool keep = false;
    ~RestoreWorkFolder() {
        if (!keep && !path.isEmpty())
            removeWorkFolder(path);
    }
};

QString refusedList(const QStringList& lines) {
    constexpr int shown = 10;
    QStringList out = lines.mid(0, shown);
    if (lines.size() > shown)
        out << QStringLiteral("and %1 more").arg(lines.size() - shown);
    return out.join(QLatin1Char('\n'));
}

// The end of a restore whose tables and files are in place: its journal
// says so ("done", one atomic step), the commit's mark goes, then the work
// folder and the journal. False when the folder stays (the clerk is told at
// the next start).
bool finishWorkFolder(const QString& work, const QString& companyFolder, RestoreJournal journal) {
    if (journal.state != QLatin1String("done") && !QFileInfo(work).fileName().startsWith(QLatin1String(DoneFolderPrefix))) {
        journal.state = QStringLiteral("done");
        if (!journal.write(journalOf(work), nullptr))
            return false;
        restoreStep("finished");
    }
    try {
        db::SchemaOps::clearRestoreMarks(db::Database::atPath(companyFolder));
    } catch (const std::exception&) {
        // A mark left behind names no journal any more: it is harmless.
    }
    return removeWorkFolder(work);
}

// What an archive's entry names say: the company it holds, and its files
// below DATA that are put in place after the databases.
struct ArchiveContents {
    int companyId = 0;
    QStringList toPlace;
};

using RestoreRefusal = std::optional<CompanyArchive::Result>;

// Every entry of a kind a backup writes, all of one company, both databases
// present.
RestoreRefusal checkEntries(const QStringList& names, const QString& shown, ArchiveContents& contents) {
    QStringList refused;
    QMap<int, int> companies; // id -> entries
    bool hasShared = false, hasCompany = false;
    for (const QString& name : names) {
        const CompanyArchive::Entry entry = CompanyArchive::ClassifyEntry(name);
        if (entry.kind == Kind::NotOurs) {
            refused << QStringLiteral("%1: %2").arg(name, entry.why);
            continue;
        }
        if (entry.companyId > 0)
            ++companies[entry.companyId];
        hasShared = hasShared || entry.kind == Kind::SharedDatabase;
        hasCompany = hasCompany || entry.kind == Kind::CompanyDatabase;
        if (entry.kind == Kind::RecoveryList || entry.kind == Kind::SavedReport)
            contents.toPlace << name.mid(int(qstrlen(CompanyArchive::DataEntryFolder)) + 1);
    }
    if (!refused.isEmpty())
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 holds files that a backup does not write, so it is not restored. "
                                            "Nothing was restored.\n\n%2")
                                 .arg(shown, refusedList(refused)));
    if (companies.size() > 1) {
        QStringList folders;
        for (auto it = companies.cbegin(); it != companies.cend(); ++it)
            folders << companyFolderName(it.key());
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 holds the folders of more than one company (%2); a backup holds one "
                                            "company. Nothing was restored.")
                                 .arg(shown, folders.join(QStringLiteral(", "))));
    }
    if (companies.isEmpty() || !hasCompany || !hasShared)
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 is not a company backup: it lacks %2. Nothing was restored.")
                                 .arg(shown, !hasShared ? QStringLiteral("the shared tables (DATA/plovan.sqlite)")
                                                        : QStringLiteral("a company's tables")));
    contents.companyId = companies.firstKey();
    return std::nullopt;
}

RestoreRefusal journalFailed(const QString& journalError) {
    return restoreFailed(CompanyArchive::AccessFailed,
                         QStringLiteral("The restore's journal cannot be written: %1 Nothing was restored.")
                             .arg(journalError));
}

// Every entry out into `staged`, each within the bound of its kind, each a
// part of `progress`.
RestoreRefusal extractWithinBounds(const QString& archive, const QString& shown, const QString& companyFolder,
                                   const QString& data, const QString& staged, const CompanyArchive::Events& events,
                                   ArchiveProgress& progress) {
    const RestoreBounds bounds(companyFolder, data);
    plat::ArchiveLimits limits{QStringLiteral("backup"), 0, bounds.total(), true};
    limits.maxEntries = RestoreBounds::Entries;
    limits.entryBytes = [&bounds](const QString& path) {
        const CompanyArchive::Entry entry = CompanyArchive::ClassifyEntry(path);
        return entry.kind == Kind::Folder ? -1 : bounds.of(entry.kind);
    };
    plat::ArchiveExtractor extractor(limits);
    extractor.setProgress([&](const QString& path, qint64 done, qint64 size, int entry, int entries) {
        if (done == 0) {
            if (events.fileStarted)
                events.fileStarted(path, size, entry, entries);
            progress.StartPart(size);
        }
        progress.Advance(size > 0 ? double(done) / double(size) : 1);
        if (done == size)
            progress.EndPart();
    });
    if (extractor.extract(archive, staged) && extractor.refused().isEmpty())
        return std::nullopt;
    QString why = extractor.error();
    if (why.isEmpty())
        why = QStringLiteral("%1 holds entries that cannot be restored: %2.")
                  .arg(shown, extractor.refused().join(QStringLiteral(", ")));
    why.replace(QStringLiteral("Nothing was extracted."), QStringLiteral("Nothing was restored."));
    if (!why.contains(QStringLiteral("Nothing was restored.")))
        why += QStringLiteral(" Nothing was restored.");
    return restoreFailed(CompanyArchive::CorruptArchive, why);
}

// The tables of a step told to the clerk one by one (`noun`: what they are)
// and on `progress` as a share of the current part: the step's work starts
// at `before` of the part and weighs `share` of it.
db::SchemaOps::TableProgress tellTables(const CompanyArchive::Events& events, ArchiveProgress& progress,
                                        const QString& noun, double before, double share) {
    return [&events, &progress, noun, before, share, told = 0](const QString& item, int number, int count,
                                                                double done) mutable {
        if (events.stepItem && number != told)
            events.stepItem(item, QStringLiteral("%1 of %2 %3").arg(number).arg(count).arg(noun));
        told = number;
        progress.Advance(before + share * done);
    };
}

// Both staged databases sound, table by table as `progress`'s current part
// (the files weighed by their bytes), and the archive's company the one of
// that number now (its name or its host code). `archived` gets the
// archive's company row (name, host code).
RestoreRefusal checkStagedCompany(const QString& stagedData, const QString& stagedCompany, const QString& data,
                                  int companyId, const QString& shown, QStringList& archived,
                                  const CompanyArchive::Events& events, ArchiveProgress& progress,
                                  qint64 companyBytes, qint64 sharedBytes) {
    const double bytes = double(std::max<qint64>(1, companyBytes + sharedBytes));
    double before = 0;
    for (const auto& [folder, size] : {std::pair{stagedCompany, companyBytes}, std::pair{stagedData, sharedBytes}}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(db::Database::FileName));
        QStringList problems = db::SchemaOps::quickCheckTables(
            file, tellTables(events, progress, QStringLiteral("tables"), before, double(size) / bytes));
        before += double(size) / bytes;
        if (folder == stagedData && problems == QStringList{QStringLiteral("ok")}) {
            db::Database& d = db::Database::atPath(folder);
            try {
                archived = companyRowOf(d, companyId);
            } catch (const std::exception& e) {
                problems = {QString::fromUtf8(e.what())};
            }
            d.disconnect();
        }
        if (problems != QStringList{QStringLiteral("ok")})
            return restoreFailed(CompanyArchive::CorruptArchive,
                                 QStringLiteral("The tables in %1 are damaged (%2). Nothing was restored.")
                                     .arg(shown, problems.join(QStringLiteral("; "))));
    }
    if (archived.isEmpty())
        return restoreFailed(CompanyArchive::CorruptArchive,
                             QStringLiteral("%1 holds no row of company #%2 in its company table, so it is not a "
                                            "backup of that company. Nothing was restored.")
                                 .arg(shown)
                                 .arg(companyId));
    QStringList now;
    try {
        now = companyRowOf(db::Database::atPath(data), companyId);
    } catch (const std::exception& e) {
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("The company table cannot be read: %1 Nothing was restored.")
                                 .arg(QString::fromUtf8(e.what())));
    }
    if (!now.isEmpty() && now[0] != archived[0] && now[1] != archived[1])
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 is a backup of %2 (host code %3), but company #%4 is now %5 (host "
                                            "code %6): it is not restored over another company. Nothing was restored.")
                                 .arg(shown, archived[0], archived[1])
                                 .arg(companyId)
                                 .arg(now[0], now[1]));
    return std::nullopt;
}

// The company's database and its row of the shared one in one commit that
// leaves the journal's mark.
RestoreRefusal restoreTables(const QString& stagedData, const QString& stagedCompany, const QString& data,
                             const QString& companyFolder, const RestoreJournal& journal,
                             const CompanyArchive::Events& events, ArchiveProgress& progress) {
    const QString databaseFile = QString::fromLatin1(db::Database::FileName);
    try {
        if (!QDir().mkpath(companyFolder))
            throw std::runtime_error(QStringLiteral("the folder %1 cannot be made.")
                                         .arg(QDir::toNativeSeparators(companyFolder))
                                         .toStdString());
        db::SchemaOps::TogetherRestore together;
        together.wholeSource = QDir(stagedCompany).filePath(databaseFile);
        together.partSource = QDir(stagedData).filePath(databaseFile);
        together.partTable = QStringLiteral("Company");
        together.keyColumn = QStringLiteral("CompanyId");
        together.key = journal.companyId;
        together.mark = journal.mark;
        together.progress = tellTables(events, progress, QStringLiteral("tables and indexes"), 0, 1);
        together.beforeCommit = [&companyFolder, &journal] {
            // The deal list's mirror made again from the deals restored, in the same commit.
            DealListMirror().establish(db::Database::atPath(companyFolder).connection());
            // Who restored the company, from which archive: the windows of
            // other stations that show its deals tell their clerks.
            RestoreNote::Record(db::Database::atPath(companyFolder), plat::stationName(),
                                QFileInfo(journal.archive).fileName(), plat::clock().now());
            restoreStep("tables");
        };
        db::SchemaOps::restoreTogether(db::Database::atPath(companyFolder), db::Database::atPath(data), together);
    } catch (const std::exception& e) {
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("The tables of %1 could not be restored: %2\nNothing was restored.")
                                 .arg(journal.company(data), QString::fromUtf8(e.what())));
    }
    return std::nullopt;
}

// One restore in its named steps, each with its share of the job's
// progress by the bytes it handles; the first that refuses ends it, and
// until the tables are restored whatever it made goes again:
// - Plan: the archive's entries checked by name (every one of a kind a
//   backup writes, all of one company), the data root's restore lock taken,
//   the journal begun and the work folder made;
// - Unpack: every entry extracted, under the bounds of its kind, into the
//   work folder;
// - Check: both databases sound, the archive's company the one of that
//   number now; the journal then names the company and the commit's mark;
// - Restore: the company's database and its row of the shared one in one
//   commit, then the recovery list and the saved reports put in place and
//   the work folder removed.
class RestoreRun {
public:
    RestoreRun(const QString& archive, const QString& dataFolder, const CompanyArchive::Events& events)
        : archive_(archive), shown_(QDir::toNativeSeparators(archive)),
          data_(QDir::cleanPath(QDir().absoluteFilePath(dataFolder))), events_(events), progress_(events.progressed) {}

    CompanyArchive::Result Run() {
        for (const auto step : {&RestoreRun::Plan, &RestoreRun::Unpack, &RestoreRun::Check, &RestoreRun::Restore})
            if (RestoreRefusal refused = (this->*step)())
                return *refused;
        progress_.EndJob();
        return result_;
    }

private:
    RestoreRefusal Plan() {
        if (!QFileInfo(archive_).isFile())
            return restoreFailed(CompanyArchive::AccessFailed,
                                 QStringLiteral("The archive %1 does not exist.").arg(shown_));
        int zipError = 0;
        const QStringList names = restoreEntryNames(archive_, &zipError, sizes_);
        if (zipError != 0)
            return restoreFailed(CompanyArchive::CorruptArchive,
                                 QStringLiteral("%1 is damaged or is not a backup archive. Nothing was restored.")
                                     .arg(shown_));
        if (RestoreRefusal refused = checkEntries(names, shown_, contents_))
            return refused;
        companyFolder_ = restoreTarget(data_, companyFolderName(contents_.companyId));
        if (RestoreRefusal refused = takeLock())
            return refused;
        if (RestoreRefusal refused = makeWorkFolder())
            return refused;
        weighParts();
        return std::nullopt;
    }

    // One restore at a time on the data root.
    RestoreRefusal takeLock() {
        const QString root = QFileInfo(data_).absolutePath();
        lock_ = std::make_unique<plat::StationLock>(QDir(root).filePath(QString::fromLatin1(CompanyRestore::LockFileName)));
        if (lock_->tryLock(0))
            return std::nullopt;
        return restoreFailed(CompanyArchive::AccessFailed,
                             lock_->unusable()
                                 ? lock_->unusableText() + QStringLiteral(" Nothing was restored.")
                                 : lock_->busyText(QStringLiteral("Another station is restoring a backup now; restore "
                                                                  "again when it has finished. Nothing was restored.")));
    }

    // The work folder beside the data folder (same disk), its journal
    // written first.
    RestoreRefusal makeWorkFolder() {
        const QString root = QFileInfo(data_).absolutePath();
        const QString path = QDir(root).filePath(QStringLiteral("%1c%2-%3")
                                                     .arg(QLatin1String(WorkFolderPrefix))
                                                     .arg(contents_.companyId)
                                                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
        journal_.state = QStringLiteral("staging");
        journal_.archive = archive_;
        journal_.companyId = contents_.companyId;
        QString journalError;
        if (!journal_.write(journalOf(path), &journalError))
            return journalFailed(journalError);
        work_.path = path;
        if (!QDir().mkdir(path))
            return restoreFailed(CompanyArchive::AccessFailed,
                                 QStringLiteral("No work folder can be made beside %1. Nothing was restored.").arg(data_));
        restoreStep("created");
        restoreStep("staging");
        staged_ = QDir(path).filePath(QStringLiteral("archive"));
        stagedData_ = QDir(staged_).filePath(QString::fromLatin1(CompanyArchive::DataEntryFolder));
        stagedCompany_ = QDir(stagedData_).filePath(companyFolderName(contents_.companyId));
        return std::nullopt;
    }

    // The job's parts by their bytes: every entry extracted, both databases
    // checked, the company's tables restored, its other files put in place.
    void weighParts() {
        qint64 extracted = 0, placed = 0;
        for (auto it = sizes_.cbegin(); it != sizes_.cend(); ++it) {
            extracted += it.value();
            const Kind kind = CompanyArchive::ClassifyEntry(it.key()).kind;
            if (kind == Kind::CompanyDatabase)
                companyBytes_ += it.value();
            else if (kind == Kind::SharedDatabase)
                sharedBytes_ += it.value();
            else if (kind == Kind::RecoveryList || kind == Kind::SavedReport)
                placed += it.value();
        }
        progress_.Plan(extracted + companyBytes_ + sharedBytes_ + companyBytes_ + placed);
    }

    void stepStarted(const QString& text) const {
        if (events_.stepStarted)
            events_.stepStarted(text);
    }

    RestoreRefusal Unpack() {
        stepStarted(QStringLiteral("Reading %1").arg(QFileInfo(archive_).fileName()));
        return extractWithinBounds(archive_, shown_, companyFolder_, data_, staged_, events_, progress_);
    }

    RestoreRefusal Check() {
        stepStarted(QStringLiteral("Checking the archive's tables"));
        progress_.StartPart(companyBytes_ + sharedBytes_);
        if (RestoreRefusal refused = checkStagedCompany(stagedData_, stagedCompany_, data_, contents_.companyId, shown_,
                                                        archived_, events_, progress_, companyBytes_, sharedBytes_))
            return refused;
        progress_.EndPart();
        journal_.state = QStringLiteral("ready");
        journal_.companyName = archived_[0];
        journal_.mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        journal_.files = contents_.toPlace;
        QString journalError;
        if (!journal_.write(journalOf(work_.path), &journalError))
            return journalFailed(journalError);
        if (events_.companyFound)
            events_.companyFound(archived_[0]);
        restoreStep("checked");
        return std::nullopt;
    }

    RestoreRefusal Restore() {
        // Both databases in one commit.
        stepStarted(QStringLiteral("Restoring the tables of %1").arg(archived_[0]));
        progress_.StartPart(companyBytes_);
        if (RestoreRefusal refused =
                restoreTables(stagedData_, stagedCompany_, data_, companyFolder_, journal_, events_, progress_))
            return refused;
        progress_.EndPart();
        // From here on the work folder goes only as a finished restore's.
        work_.keep = true;
        restoreStep("committed");
        placeFiles();
        return std::nullopt;
    }

    // The recovery list and the saved reports put in place, the restore
    // finished and what it did told.
    void placeFiles() {
        if (!contents_.toPlace.isEmpty())
            stepStarted(QStringLiteral("Putting the recovery list and the saved reports in place"));
        result_.skipped = placeRestoredFiles(stagedData_, data_, contents_.toPlace, events_, &progress_);
        if (!result_.skipped.isEmpty())
            result_.status = CompanyArchive::SomeFilesSkipped;
        restoreStep("done");
        finishWorkFolder(work_.path, companyFolder_, journal_);
        result_.note = QStringLiteral("%1 is as it was in the archive: its deals and tables, its row of the company "
                                      "list and its saved reports. The other companies and the lists every company "
                                      "shares (owners, lienholders, insurers, reference tables) were left as they are.")
                           .arg(journal_.company(data_));
        if (!result_.skipped.isEmpty())
            result_.note += QStringLiteral("\n\nThese files could not be put in place:\n") + refusedList(result_.skipped);
    }

    const QString archive_, shown_, data_;
    const CompanyArchive::Events& events_;
    ArchiveProgress progress_;
    QHash<QString, qint64> sizes_; // of the archive's entries, as it declares them
    ArchiveContents contents_;
    QString companyFolder_;
    std::unique_ptr<plat::StationLock> lock_;
    RestoreJournal journal_;
    // Declared after the lock: it goes while the lock is still held.
    RestoreWorkFolder work_;
    QString staged_, stagedData_, stagedCompany_;
    qint64 companyBytes_ = 0, sharedBytes_ = 0;
    QStringList archived_; // the archive's company row: name, host code
    CompanyArchive::Result result_;
};

} // namespace

CompanyArchive::Result CompanyRestore::Restore(const QString& archive, const QString& dataFolder,
                                               const CompanyArchive::Events& events) {
    return RestoreRun(archive, dataFolder, events).Run();
}

QStringList CompanyRestore::FinishInterrupted(const QString& dataFolder) {
    const QString data = QDir::cleanPath(QDir().absoluteFilePath(dataFolder));
    const QString root = QFileInfo(data).absolutePath();
    // Every restore left: its work folder, its journal, or both.
    QStringList left = QDir(root).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& journalFile :
         QDir(root).entryList({QStringLiteral(".restore-*.journal")}, QDir::Files | QDir::Hidden))
        left << journalFile.chopped(int(qstrlen(".journal")));
    left.removeDuplicates();
    left.sort();
    if (left.isEmpty())
        return {};
    plat::StationLock lock(QDir(root).filePath(QString::fromLatin1(LockFileName)));
    if (!lock.tryLock(0))
        return {}; // another station's restore is running now: its folder is its own

    QStringList told;
    for (const QString& name : left) {
        const QString work = QDir(root).filePath(name);
        RestoreJournal journal;
        const bool hasJournal = RestoreJournal::read(journalOf(work), journal) || RestoreJournal::read(journalInside(work), journal);
        QString text;
        if (hasJournal) {
            // The restore names its company and its archive whatever is left of it.
            const QString company = journal.company(data);
            const QString archive = QDir::toNativeSeparators(journal.archive);
            const QString companyFolder = restoreTarget(data, companyFolderName(journal.companyId));
            if (journal.state == QLatin1String("done") || name.startsWith(QLatin1String(DoneFolderPrefix))) {
                text = QStringLiteral("The restore of %1 from %2 had finished before the program ended: %1 is as it "
                                      "was in the archive. Its work folder was removed now.")
                           .arg(company, archive);
                finishWorkFolder(work, companyFolder, journal);
            } else {
                bool committed = false;
                QString unreadable;
                if (journal.state == QLatin1String("ready") && QFileInfo(companyFolder).isDir()) {
                    try {
                        committed = db::SchemaOps::hasRestoreMark(db::Database::atPath(companyFolder), journal.mark);
                    } catch (const std::exception& e) {
                        unreadable = QString::fromUtf8(e.what());
                    }
                }
                if (!unreadable.isEmpty()) {
                    // Neither finished nor undone: the folder stays for the next start.
                    told << QStringLiteral("A restore of %1 from %2 was cut off, and the company's tables cannot be "
                                           "read to tell whether they were restored: %3\nRestore the archive again "
                                           "with Tools > Restore.")
                                .arg(company, archive, unreadable);
                    continue;
                }
                if (!committed) {
                    text = QStringLiteral("The restore of %1 from %2 was cut off before it had changed anything; %1 "
                                          "is as it was before. Restore it again with Tools > Restore if you still "
                                          "need it.")
                               .arg(company, archive);
                } else {
                    const QString stagedData = QDir(work).filePath(QStringLiteral("archive/") +
                                                                   QString::fromLatin1(CompanyArchive::DataEntryFolder));
                    const QStringList failed = placeRestoredFiles(stagedData, data, journal.files, {}, nullptr);
                    finishWorkFolder(work, companyFolder, journal);
                    text = QStringLiteral("The restore of %1 from %2 was cut off after its tables had been restored; "
                                          "its saved reports and recovery list were put in place now. %1 is as it "
                                          "was in the archive.")
                               .arg(company, archive);
                    if (!failed.isEmpty())
                        text += QStringLiteral("\nThese files could not be put in place:\n") + refusedList(failed);
                }
            }
        } else if (name.startsWith(QLatin1String(DoneFolderPrefix))) {
            // A folder of an earlier version whose journal had gone.
            text = QStringLiteral("A restore had finished before the program ended; its work folder %1 was "
                                  "removed now.")
                       .arg(QDir::toNativeSeparators(work));
        } else {
            const int companyId = companyOfWorkFolder(name);
            text = companyId > 0
                       ? QStringLiteral("The restore of %1 was cut off before it had changed anything; %1 is as it "
                                        "was before. Restore it again with Tools > Restore if you still need it.")
                             .arg(companyNamed(data, companyId))
                       : QStringLiteral("A restore was cut off before it had changed anything; its work folder %1 "
                                        "was removed. The data is as it was before that restore.")
                             .arg(QDir::toNativeSeparators(work));
        }
        if (!removeWorkFolder(work))
            text += QStringLiteral("\nThe work folder %1 could not be removed; remove it by hand.")
                        .arg(QDir::toNativeSeparators(work));
        told << text;
    }
    return told;
}
