/*
 * Works out the folders the program uses from its own path and the common data folder, and makes
 * most of them on construction. Create sets the roots, proves the data root writable, then calls
 * BuildPaths, which derives the remaining folders from those roots and so must run last. An
 * unusable data root raises plat::IoError and ends construction, while a single folder that cannot
 * be made only shows a message. The free functions below supply the path handling, the write check
 * and the station code.
 */
#include "core/config/TQELApplication.h"

#include "platform/IoError.h"
#include "platform/SystemInfo.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

TQELApplication* AppPaths = nullptr;

namespace {
// Seed of the station code's chained XOR. Station tables and the host keep
// codes made with it: never change it.
constexpr std::uint8_t StationCodeSeed = 0x5A;
} // namespace

// Needs a running QCoreApplication, which applicationFilePath relies on.
TQELApplication::TQELApplication() {
    Create(QCoreApplication::applicationFilePath(), plat::commonAppDataFolder());
}

TQELApplication::TQELApplication(const QString& programFile, const QString& commonAppData) {
    Create(programFile, commonAppData);
}

void TQELApplication::Create(const QString& programFile, const QString& commonAppData) {
    const QFileInfo program(programFile);
    programFileName_ = program.fileName();
    // Cut at the first dot, so "Prog.v2.exe" gives "Prog"; this names the folder under the common
    // data folder.
    programBaseName_ = programFileName_.section('.', 0, 0);

    AppDir = AddBackslash(program.absolutePath());
    StationCode = MakeStationCode();
    // These places beside the program hold only when no common data folder is given; otherwise
    // they are replaced below.
    TblsDir = AppDir + "TBLS/";
    DbDir = AppDir + "DB/";

    if (!commonAppData.isEmpty()) {
        const QString common = AddBackslash(commonAppData);
        QelImportDir = common + "QelImport/";
        QelExportDir = common + "QelExport/";
        DataRoot = common + programBaseName_ + "/";
        TblsDir = DataRoot + "TBLS/";
        DbDir = DataRoot + "DB/";
    }

    // Comes before the first ForceDir, so an unusable root stops with one clear error instead of a
    // message for each folder.
    if (!DataRoot.isEmpty())
        CheckDataFolderWritable(DataRoot);
    ForceDir(QelImportDir);
    ForceDir(TblsDir);
    BuildPaths();
}

void TQELApplication::BuildPaths() {
    // NetDir and PrivDir end without '/', unlike the other folders here, so a file name cannot be
    // appended to them directly.
    NetDir = DataRoot + "DATA/NET";
    PrivDir = DataRoot + "DATA/PRIV";
    AppImportDir = AppDir + "IMPORT/";
    PolkDir = AppDir + "POLK/";
    Vorcom32Dir = DataRoot + "VORCOM32/";
    DataDir = DataRoot + "DATA/";
    DataBaseDir = DataRoot + "DATA/BASE/";
    TempDir = DataRoot + "TEMP/";
    CrfDir = DataRoot + "CRF/";
    LogsDir = DataRoot + "LOGS/";
    UpdatesDir = DataRoot + "UPDATES/";

    // AppImportDir, PolkDir and Vorcom32Dir are only named, not made.
    for (const QString& dir : {DataDir, DataBaseDir, NetDir, PrivDir, TempDir, CrfDir, LogsDir, UpdatesDir})
        ForceDir(dir);
}

// Takes the bytes from the lowest up, each XORed with the result before it, and writes each result
// as two hex digits. Serial 0x12345678 gives 5A^78=22, 22^56=74, 74^34=40, 40^12=52, so
// "22744052". A missing serial or one of all ones gives "BAD CODE".
QString StationCodeOfSerial(std::optional<std::uint32_t> serial) {
    if (!serial || *serial == 0xFFFFFFFFu)
        return QStringLiteral("BAD CODE");
    QString code;
    std::uint8_t previous = StationCodeSeed;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>((*serial >> (8 * i)) & 0xFF);
        previous = static_cast<std::uint8_t>(byte ^ previous);
        code += QString::asprintf("%02X", previous);
    }
    return code;
}

void CheckDataFolderWritable(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec)
        throw plat::IoError(QStringLiteral("The data folder %1 cannot be made: %2. Make its parent folder writable "
                                           "for this user, or free space on its disk, and start the program again.")
                                .arg(shown, QString::fromStdString(ec.message())));
    // A small file written shows a read-only folder and a full disk alike,
    // before any table or log is touched. On a network share a full disk may
    // show only when the file is synced; a local disk refuses the write itself
    // (and a sync there would wait for everything the disk has to write).
    QFile probe(AddBackslash(folder) + QStringLiteral(".write-check-%1").arg(QCoreApplication::applicationPid()));
    QString cause;
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        cause = probe.errorString();
    } else {
        const QByteArray block(8192, '\0');
        // The flush matters: write may only fill QFile's buffer, and a full disk shows when the
        // buffer goes out. The cause is taken before close and remove can change the error.
        if (probe.write(block) != block.size() || !probe.flush())
            cause = probe.errorString();
        else if (!plat::fullDiskToldAtWrite(folder) && ::fsync(probe.handle()) != 0)
            cause = QString::fromLocal8Bit(std::strerror(errno));
        probe.close();
        // Reached after a failed write too, so no probe is left behind.
        probe.remove();
    }
    if (!cause.isEmpty())
        throw plat::IoError(QStringLiteral("The data folder %1 cannot be written: %2. Make it writable for this user, "
                                           "or free space on its disk, and start the program again.")
                                .arg(shown, cause));
}

QString MakeStationCode() { return StationCodeOfSerial(plat::rootVolumeSerial()); }

// Adds '/', whatever the name says. An empty path becomes "/", the root, so callers test for empty
// first where that matters.
QString AddBackslash(const QString& path) {
    if (path.endsWith('/'))
        return path;
    return path + '/';
}

// An empty path counts as a failure and shows the message. Missing parent folders are made as
// well.
bool ForceDir(const QString& path) {
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return true;
    if (path.isEmpty() || !QDir().mkpath(path)) {
        plat::ui().showMessage("Unable to create directory " + path, plat::MsgIcon::Error);
        return false;
    }
    return true;
}

// Subfolders and what they hold stay. The names are listed before the first removal, and a file
// that cannot be removed is passed over.
void DeleteAllFiles(const QString& folder) {
    QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        dir.remove(f);
}

// The result keeps its final '/': "/a/b/" gives "/a/" and "/a" gives "/". The root stays "/", and
// a name without a parent, such as "a" or "a/", comes back unchanged.
QString ParentDir(const QString& path) {
    if (path.isEmpty())
        return QString();
    QString p = path;
    if (p.endsWith('/') && p.size() > 1)
        p.chop(1);
    const int slash = p.lastIndexOf('/');
    if (slash < 0)
        return path;
    return p.left(slash + 1);
}
