/*
 * Deletes dated files that have outlived their keeping time from two subfolders of a company's
 * folder. DoPurge reads the number of days once and hands each subfolder to PurgeDatedFiles, which
 * judges age by the date in the file name, not by the file system's timestamps.
 */
#include "shell/admin/tables/TFilePurge.h"

#include "core/data/TCompany.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "platform/Clock.h"
#include "shell/admin/tables/TDataMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TFilePurge::TFilePurge(TLogFile& log) : log_(log) {}

void TFilePurge::DoPurge(const TCompany& company)
{
    const int n = TDataMaintenance::PurgeDays(QStringLiteral("FilePurgeDays"), 60);
    for (const char* sub : {"Backup", "Printer"}) {
        const QString folder = AddBackslash(company.Folder) + QLatin1String(sub);
        log_.WriteEntry(QStringLiteral("Purging files more than %1 days old from %2").arg(n).arg(folder),
                        TLogLevel::Progress);
        PurgeDatedFiles(folder, n);
    }
}

int TFilePurge::PurgeDatedFiles(const QString& folder, int days)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    const QDateTime limit = plat::clock().now().addDays(-days);
    int deleted = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || name.isEmpty() || !name.at(0).isDigit() || entry.isSymLink() ||
            !entry.isFile())
            continue;
        const QDate date = QDate::fromString(name.left(8), QStringLiteral("yyyyMMdd"));
        if (!date.isValid() || name.left(8).size() < 8)
            continue;
        bool digits = true;
        for (QChar c : name.left(8))
            digits = digits && c.isDigit();
        if (!digits)
            continue;
        // With 60 days and a run on 31 March 2024 at 10:00, the limit is 31 January at 10:00: a
        // file named 20240131 goes, 20240201 stays. With 0 days, today's files go too once
        // midnight has passed.
        if (limit > QDateTime(date, QTime(0, 0))) {
            // A file that cannot be deleted is logged and left out of the count, and the loop goes
            // on.
            if (QFile::remove(entry.filePath()))
                ++deleted;
            else
                log_.WriteEntry(QStringLiteral("Could not delete %1").arg(entry.filePath()), TLogLevel::Error);
        }
    }
    return deleted;
}
