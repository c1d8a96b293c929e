/*
 * Runs the two reference updaters on the AppData folder and can produce a sample set of the files
 * they deal with. Each run first seeds missing descriptors, then hands a fresh updater the log and
 * the shared RegDataModule; Install makes these runs reachable for the nightly run and the log-on.
 * The sample set is built from seed text files: fixedWidth writes the records, descriptorText
 * describes their layout from the same column list, and the ZIP codes go into an archive. AppPaths
 * must be set before the runs or the sample publishing are called.
 */
#include "shell/daily/ReferenceUpdates.h"

#include "platform/ZipLibrary.h"
#include "core/MainWindowServices.h"
#include "core/data/TGenTable.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/HostSettings.h"
#include "shell/daily/TDailySteps.h"
#include "shell/daily/TQELZipCodeUpdater.h"
#include "shell/daily/TQelDataUpdater.h"

#include <QDir>
#include <QFile>

QString ReferenceUpdates::AppDataDir() { return AppPaths->DataRoot + "AppData/"; }

int ReferenceUpdates::SeedAppData(const QString& programDir, const QString& appDataDir) {
    QDir().mkpath(appDataDir);
    int copied = 0;
    for (const char* name : {"QelFiles_j.ini", "ZIPUpdates.ini"}) {
        const QString from = programDir + name;
        const QString to = appDataDir + name;
        // A descriptor already in AppData is kept, whatever it holds. A missing source or a failed
        // copy is passed over and shows only in the returned count.
        if (QFile::exists(from) && !QFile::exists(to) && QFile::copy(from, to)) {
            // QFile::copy carries the source's permissions along, so a read-only file in the
            // program folder would give a read-only copy; the owner gets write access here.
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            ++copied;
        }
    }
    return copied;
}

void ReferenceUpdates::RunDataUpdater(bool fullCheck, TLogFile& log) {
    SeedAppData(AppPaths->AppDir, AppDataDir());
    TQelDataUpdater updater(AppDataDir());
    updater.Log = &log;
    updater.StateCode = QStringLiteral("MD");
    updater.DataModule = RegDataModule;
    updater.FullCheck = fullCheck;
    updater.Run();
}

void ReferenceUpdates::RunZipCodeUpdater(TLogFile& log) {
    SeedAppData(AppPaths->AppDir, AppDataDir());
    TQELZipCodeUpdater updater(AppDataDir());
    updater.Log = &log;
    updater.DataModule = RegDataModule;
    updater.Run();
}

void ReferenceUpdates::Install() {
    RegisteredDailyUpdaters().dataUpdater = [](bool fullCheck, TLogFile& log) { RunDataUpdater(fullCheck, log); };
    RegisteredDailyUpdaters().zipCodeUpdater = [](TLogFile& log) { RunZipCodeUpdater(log); };
    // The log-on run passes false for fullCheck; the nightly run decides it for each call.
    Welcome().runDataUpdater = [](TLogFile& log) { RunDataUpdater(false, log); };
}

namespace {

// One column of a published file. The width counts characters and sets both the padding in
// fixedWidth and the StartsAt and Length values in descriptorText, so records and descriptor agree
// as long as both get the same list.
struct UpdateColumn {
    const char* name;
    int width;
    bool key;
};

// Fixed-width lines from a seed file (line 1 the column names).
bool fixedWidth(const QString& seed, QChar separator, const QList<UpdateColumn>& columns, QByteArray& out, QString& error) {
    QFile f(seed);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "Cannot read " + seed;
        return false;
    }
    // Empty lines are dropped before the first line is taken as the column names. A seed with only
    // that line succeeds and adds no records.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        error = seed + " is empty";
        return false;
    }
    const QStringList names = lines.first().trimmed().split(separator);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a CRLF file. Quotes have no meaning here,
        // so a value must not contain the separator.
        const QStringList values = lines[i].trimmed().split(separator);
        QString record;
        for (const UpdateColumn& c : columns) {
            // Columns are found by name, so their order in the seed does not matter. A name
            // missing from the header, or a row that ends too early, gives a blank field and keeps
            // the later fields in position.
            const qsizetype at = names.indexOf(QLatin1String(c.name));
            const QString v = at >= 0 && at < values.size() ? values[at].trimmed() : QString();
            // Cut and padded to the exact width: for width 5, "AB" gets three blanks and "ABCDEFG"
            // becomes "ABCDE".
            record += v.left(c.width).leftJustified(c.width, ' ');
        }
        // Latin-1 uses one byte per character, so the character widths are byte positions in the
        // file too; UTF-8 would shift the fields after an accented letter.
        out += record.toLatin1() + "\r\n";
    }
    return true;
}

QString descriptorText(const QString& type, const QString& file, const QString& component,
                       const QList<UpdateColumn>& columns) {
    // The first arg call fills %1 to %3 in one pass, and the next one takes the lowest marker
    // left, %4. The same order matters in the field texts below.
    QString s = QStringLiteral("[%1]\r\nVersion=1\r\nSourceFileName=%2\r\nTargetFileName=%2\r\n"
                               "DataModuleTableName=%3\r\nBypassFieldName=Favorite\r\nIgnoreBypassField=0\r\n"
                               "DeleteExcludedRows=0\r\nOldFileNameExtension=old\r\n\r\n[%1_Fields]\r\nFieldCount=%4\r\n")
                    .arg(type, file, component)
                    .arg(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        s += QStringLiteral("Field%1=%2_%3\r\n").arg(i + 1).arg(type, QLatin1String(columns[i].name));
    // Positions count from 1. For the Make columns of widths 5, 5 and 19 the fields start at 1, 6
    // and 11.
    int at = 1;
    for (const UpdateColumn& c : columns) {
        s += QStringLiteral("\r\n[%1_%2]\r\nStartsAt=%3\r\nLength=%4\r\nDataType=STRING\r\nIsKeyValue=%5\r\n")
                 .arg(type, QLatin1String(c.name))
                 .arg(at)
                 .arg(c.width)
                 .arg(c.key ? "1" : "0");
        at += c.width;
    }
    return s + "\r\n";
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
    QFile f(path);
    // A short write counts as a failure too, not only a file that cannot be opened.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool ReferenceUpdates::WriteSamplePublication(const QString& tblsDir, const QString& folder, QString& error) {
    QDir().mkpath(folder);
    const QString dir = folder.endsWith('/') ? folder : folder + '/';
    const QList<UpdateColumn> make{{"DMVMakeCode", 5, true}, {"POLKMakeCode", 5, false}, {"FullName", 19, false}};
    const QList<UpdateColumn> lien{{"Name", 45, false}, {"Address", 30, false}, {"City", 20, false},
                             {"State", 2, false}, {"Zip", 9, false},     {"LienCode", 6, true}};
    QByteArray makeLines, lienLines;
    // Both seeds are converted before any file is written, so an unreadable or empty seed leaves
    // no partial set of new files.
    if (!fixedWidth(tblsDir + "Make.txt", ',', make, makeLines, error) ||
        !fixedWidth(tblsDir + "Lien.txt", '@', lien, lienLines, error))
        return false;
    const QString data = QStringLiteral("[URL]\r\nSourceIniFileName_PROD=MD_QelFiles_j.ini\r\n"
                                        "SourceIniFileName_TEST=MD_QelFiles_j.ini\r\n\r\n"
                                        "[QelFileTypes]\r\nFileTypeCount=2\r\nFileType1=Make\r\nFileType2=Lien\r\n\r\n") +
                         descriptorText("Make", "MakeCodes.txt", "MakeTbl", make) +
                         descriptorText("Lien", "LienHolders.txt", "LienTbl", lien);
    const QString zips = QStringLiteral("[URL]\r\nSourceIniFileName_PROD=ZIPUpdates.ini\r\n"
                                        "SourceIniFileName_TEST=ZIPUpdates.ini\r\n\r\n"
                                        "[QelFileTypes]\r\nFileTypeCount=1\r\nFileType1=ZipCodes\r\n\r\n"
                                        "[ZipCodes]\r\nVersion=1\r\nSourceFileName=ZipCodes.zip\r\n"
                                        "TargetFileName=ZipCodes.zip\r\n\r\n");
    if (!writeFile(dir + "MD_QelFiles_j.ini", data.toLatin1(), error) ||
        !writeFile(dir + "ZIPUpdates.ini", zips.toLatin1(), error) ||
        !writeFile(dir + "MakeCodes.txt", makeLines, error) || !writeFile(dir + "LienHolders.txt", lienLines, error))
        return false;
    int zerr = 0;
    const QString archive = dir + "ZipCodes.zip";
    QFile::remove(archive);
    zip_t* z = plat::zipLibrary().zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!z) {
        error = "Cannot create " + archive;
        return false;
    }
    zip_source_t* src = plat::zipLibrary().zip_source_file(z, QFile::encodeName(tblsDir + "ZipCity.txt").constData(), 0, 0);
    // Once the add succeeds the archive owns the source. If it fails the source is still ours and
    // must be freed before the archive is discarded.
    if (!src || plat::zipLibrary().zip_file_add(z, "ZipCity.txt", src, ZIP_FL_OVERWRITE) < 0) {
        if (src)
            plat::zipLibrary().zip_source_free(src);
        plat::zipLibrary().zip_discard(z);
        error = "Cannot add ZipCity.txt to " + archive;
        return false;
    }
    // libzip reads the added file and writes the archive only at this close, so a read or disk
    // error can first appear here. A failed close leaves the handle open, hence the discard.
    if (plat::zipLibrary().zip_close(z) < 0) {
        plat::zipLibrary().zip_discard(z);
        error = "Cannot write " + archive;
        return false;
    }
    return true;
}

void ReferenceUpdates::PublishSamplesToStandIn() {
    const QString standIn = HostStandInFolder();
    if (standIn.isEmpty())
        return;
    const QString folder = QDir::cleanPath(standIn) + "/Published/";
    // Any file already in the folder stops the publishing, so a set put there by hand is not
    // overwritten.
    if (QDir(folder).exists() && !QDir(folder).entryList(QDir::Files).isEmpty())
        return;
    QString error;
    // The sample set is optional: a failure is logged and the caller is not told.
    if (!WriteSamplePublication(AppPaths->TblsDir, folder, error))
        LogTableError("Sample reference updates not published: " + error);
}
