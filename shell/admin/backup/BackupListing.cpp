/*
 * Turns a backup folder and its zip archives into names, rows and messages ready for display.
 * ArchiveNames strips the extension and ArchiveFile finds the file again from the stripped name;
 * ListArchive reads that file through libzip and reports failure as a status number, which
 * StatusText puts into words. The functions share no changing state, so they may be called in any
 * order.
 */
#include "shell/admin/backup/BackupListing.h"

#include "platform/ZipLibrary.h"
#include "core/config/TQELIniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>


#include <algorithm>
#include <cmath>

QStringList BackupListing::ArchiveNames(const QString& backupFolder) {
    QStringList names;
    // QDir matches name filters without regard to case by default, so "x.ZIP" is found too;
    // chopping four characters removes the extension in any spelling. A folder that does not exist
    // gives an empty list.
    const QStringList files = QDir(backupFolder).entryList({QStringLiteral("*.zip")}, QDir::Files);
    for (const QString& f : files)
        names << f.chopped(4);
    std::sort(names.begin(), names.end());
    return names;
}

// Searches the folder instead of just appending ".zip", since the extension may be stored as
// ".ZIP" and case matters on some file systems. Without a match the plain ".zip" path is returned,
// and ListArchive answers status 100 if no such file exists.
QString BackupListing::ArchiveFile(const QString& backupFolder, const QString& shownName) {
    const QDir folder(backupFolder);
    for (const QString& f : folder.entryList({QStringLiteral("*.zip")}, QDir::Files))
        if (f.chopped(4) == shownName)
            return folder.filePath(f);
    return folder.filePath(shownName + QStringLiteral(".zip"));
}

QString BackupListing::Row::text() const {
    return QStringList{storedName, date, time, SizeText(size), SizeText(packed),
                       QString::number(ratio) + QLatin1Char('%')}
        .join(QLatin1Char('\t'));
}

QString BackupListing::DateText(const QDate& date) { return progfmt::DateToStr(date); }

QString BackupListing::TimeText(const QTime& time) { return time.toString(QStringLiteral("h:mm AP")); }

QString BackupListing::SizeText(qint64 bytes) {
    // The listing reads the same on every station, whatever its language.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(bytes);
}

// A name without "/" comes back whole, while a directory entry such as "a/b/" gives an empty file
// name and the folder "a/b".
QString BackupListing::Row::fileName() const {
    return storedName.section(QLatin1Char('/'), -1);
}

QString BackupListing::Row::folder() const {
    const int slash = storedName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : storedName.left(slash);
}

BackupListing::Listing BackupListing::ListArchive(const QString& archiveFile) {
    Listing out;
    if (!QFileInfo::exists(archiveFile)) {
        out.status = 100;
        return out;
    }
    int err = 0;
    zip_t* z = plat::zipLibrary().zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &err);
    if (!z) {
        // Lack of memory gives 120, a file that cannot be opened or read 400, and any other libzip
        // error, such as a file that is no zip archive, 110.
        out.status = err == ZIP_ER_MEMORY ? 120 : (err == ZIP_ER_OPEN || err == ZIP_ER_READ) ? 400 : 110;
        return out;
    }
    int listedChars = 0;
    const zip_int64_t count = plat::zipLibrary().zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        plat::zipLibrary().zip_stat_init(&st);
        // An entry whose details cannot be read is left out of both the rows and the totals.
        if (plat::zipLibrary().zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        Row row;
        row.storedName = QString::fromUtf8(st.name);
        row.size = qint64(st.size);
        row.packed = qint64(st.comp_size);
        // 1000 bytes packed to 250 give 75. An entry that grew gives a negative figure, 100 to 112
        // being -12, and an empty entry gets 0 to avoid dividing by zero.
        row.ratio = st.size > 0 ? int(std::lround(100.0 - 100.0 * double(st.comp_size) / double(st.size))) : 0;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        row.date = DateText(when.date());
        row.time = TimeText(when.time());
        out.totalSize += row.size;
        out.totalPacked += row.packed;
        // Tested before the row is added, so the row that crosses the limit is still listed: at
        // 63,990 characters a row of 50 goes in, and the next one does not. The totals above keep
        // counting.
        if (listedChars < MaxListedChars) {
            listedChars += int(row.text().size());
            out.rows.append(row);
        }
    }
    // Closes the archive without writing anything. The entry names belong to the archive and end
    // with it, which is why each row holds its own copy.
    plat::zipLibrary().zip_discard(z);
    return out;
}

QString BackupListing::StatusText(int status, const QString& activity, bool* information) {
    // Written on every call that passes the pointer, so the caller need not preset it.
    if (information)
        *information = status == 40 || status == 190;
    // The activity is put into sentences of two shapes, "while restoring" and "The restoring
    // operation", so it has to read well in both. Unlisted positive codes get a general text,
    // negative ones none.
    switch (status) {
    case 0:
    case 10:
    case 30:
    case 100:
    case 140:
        return QString();
    case 40:
        return QStringLiteral("Some files were skipped while %1.").arg(activity);
    case 110:
    case 160:
        return QStringLiteral("The archive file is corrupted and cannot be listed or restored. Choose another backup, or "
                              "make a new one with Tools > Backup.");
    case 120:
        return QStringLiteral("Ran out of memory while %1.").arg(activity);
    case 150:
        return QStringLiteral("Disk full while %1.").arg(activity);
    case 180:
        return QStringLiteral("Another application is currently performing a similar task. Wait until the other "
                              "application has completed its operation.");
    case 190:
        return QStringLiteral("The %1 operation was aborted.").arg(activity);
    case 200:
        return QStringLiteral("Test failed - Errors in the archive.");
    case 210:
        return QStringLiteral("No files ended up being tested in the archive.");
    case 240:
        return QStringLiteral("The XCDZIP.DLL or the XCDUNZIP.DLL file could not be found.");
    case 280:
        return QStringLiteral("Problem with the temporary file.");
    case 350:
        return QStringLiteral("Attempt to remove parent directory.");
    case 370:
        return QStringLiteral("Names repeated in archive after discarding pathnames.");
    case 380:
        return QStringLiteral("Could not update the Zip archive date. Archive only contains directories or is empty.");
    case 400:
        return QStringLiteral("Could not access the Zip file or one of the files to process.");
    default:
        return status > 0 ? QStringLiteral("An error occurred while %1 the specified files.").arg(activity) : QString();
    }
}

// Judges the file name alone, with case counting: "data/AIPost2.db" is not logged, but
// "AIPost/x.db" is, because its folder plays no part.
bool BackupListing::SkipIsLogged(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    if (name.endsWith(QLatin1String(".LCK")))
        return false;
    for (const char* prefix : {"AdpAcctgIntrfc", "RrAcctgIntrfc", "AIPost"})
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

QString BackupListing::SkipLogLine(const QString& filePath, int reason) {
    return QStringLiteral("Skipping File \"%1\", error %2").arg(filePath).arg(reason);
}
