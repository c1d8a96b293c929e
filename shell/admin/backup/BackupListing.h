#pragma once

#include <QDate>
#include <QList>
#include <QTime>
#include <QString>
#include <QStringList>

// The rules behind View Logs > Backup and the backup window's messages,
// without any widget: which archives the date selection offers, the rows of
// an archive's listing, the texts of the archive status codes, and which
// skipped files go to the error log.
class BackupListing {
public:
    // The archives of a company's Backup folder, as the date selection shows
    // them: each file name without ".zip" (20240611pre, 20240611post, x),
    // sorted. The whole name is kept, so every entry finds its archive.
    static QStringList ArchiveNames(const QString& backupFolder);
    // The archive file of a shown name.
    static QString ArchiveFile(const QString& backupFolder, const QString& shownName);

    // One row of the listing.
    struct Row {
        QString storedName; // with its path, as stored
        QString date, time; // the entry's date-time: DateText, TimeText
        qint64 size = 0, packed = 0;
        int ratio = 0;      // percent saved by the compression
        // The six tab-separated fields (name with path, date, time, size,
        // packed, ratio with "%").
        QString text() const;
        QString fileName() const;   // the name without its folder
        QString folder() const;     // the folder part without its trailing "/"
    };
    struct Listing {
        int status = 0; // 0 listed, 100 no archive, else an archive status code
        QList<Row> rows;
        qint64 totalSize = 0, totalPacked = 0; // over every entry, listed or not
    };
    // Rows are added while the characters listed stay below this.
    static constexpr int MaxListedChars = 64000;
    static Listing ListArchive(const QString& archiveFile);
    // The program's short date ("12/14/2026") and time ("2:05 PM") formats,
    // and a size with thousands separators ("1,234,567").
    static QString DateText(const QDate& date);
    static QString TimeText(const QTime& time);
    static QString SizeText(qint64 bytes);

    // The text shown for an archive status code (%s: the activity), empty
    // for the codes that show none; *information is set for the two shown
    // with the information icon.
    static QString StatusText(int status, const QString& activity, bool* information = nullptr);

    // Whether a file the backup skipped is written to the error log: the
    // database's lock files (".LCK") and the accounting-interface tables,
    // which may be open, are expected and are not.
    static bool SkipIsLogged(const QString& filePath);
    // The error-log line of a skipped file.
    static QString SkipLogLine(const QString& filePath, int reason);
};
