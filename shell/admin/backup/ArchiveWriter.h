#pragma once

#include "shell/admin/backup/ArchiveProgress.h"
#include "shell/admin/backup/CompanyArchive.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryDir;
namespace plat {
class StationLock;
}

// The one writer of a company archive (CompanyArchive::Write: the clerk's
// Backup and the night's archives alike), in five named steps, each with
// its share of the job's progress by the bytes it handles:
// - Plan: the files the archive holds, the archive's folder made, what a
//   backup cut off there left removed, the work folder beside the archive
//   made with its lock;
// - Copy: each database copied whole into the work folder (VACUUM INTO), so
//   the archive holds one consistent state while other stations write;
// - Pack: the archive written in the work folder: an archive of that name
//   copied there first (its other entries are kept), then every file added
//   and compressed;
// - Rename: the written archive on disk, then renamed over the final name,
//   so a cut-off backup never leaves a half archive under it;
// - Clean: the work folder and its lock go (also when a step failed).
// The first step that fails ends the job with its result.
class ArchiveWriter {
public:
    ArchiveWriter(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                  const CompanyArchive::Events& events, CompanyArchive::Place place);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    CompanyArchive::Result Write();

    // One file of the archive: where it is read from, its entry name, its size.
    struct File {
        QString path;
        QString entry;
        qint64 size = 0;
    };

private:
    using Refusal = std::optional<CompanyArchive::Result>;
    Refusal Plan();
    Refusal Copy();
    Refusal Pack();
    Refusal Rename();
    void Clean();

    // Copies one database into the work folder as its `number`-th copy.
    Refusal copyDatabase(File& file, int number);
    // The archive of the final name copied to the work folder's archive.
    Refusal copyEarlierArchive();

    QString dataFolder_, companyFolder_, archive_;
    const CompanyArchive::Events& events_;
    CompanyArchive::Place place_;
    ArchiveProgress progress_;
    QList<File> files_;
    qint64 databaseBytes_ = 0; // Copy's share
    qint64 earlierBytes_ = 0;  // Pack's: the archive of that name copied
    qint64 fileBytes_ = 0;     // Pack's: the files added
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<plat::StationLock> workLock_;
    QString part_; // the archive being written in the work folder
    CompanyArchive::Result result_;
};
