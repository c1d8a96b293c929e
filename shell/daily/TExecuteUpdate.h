#pragma once

#include "shell/daily/TQelFileInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TQELBaseUpdater;
enum class TLogLevel;
namespace db {
class Table;
}

// One entry of the updater's work list: a file type and, once downloaded,
// its local file and what the install needs of the download.
struct TQelListItem {
    QString Type;
    QString File; // empty: nothing downloaded
    std::shared_ptr<TQelFileInfo> Info;
};

// The routines the two updaters share.
class TExecuteUpdate {
public:
    TExecuteUpdate() = delete;

    // Region from the host, base address from the descriptor or the built-in
    // address of that region.
    static void GetBaseUrl(TQELBaseUpdater& u);
    static QString DescriptorName(TQELBaseUpdater& u);
    // Downloads the published descriptor when newer than `storedStamp`;
    // the local copy's name, or empty.
    static QString RefreshDescriptor(TQELBaseUpdater& u, const QString& storedStamp);
    static void MergeDescriptor(TQELBaseUpdater& u, const QString& downloaded);
    static void ListFileTypes(TQELBaseUpdater& u, QList<TQelListItem>& list);
    // Downloads one type's file when newer (or on a full check). A download
    // that returns no file records the remote stamp at once; a file that came
    // back is stamped by the caller after its install.
    static void PrepareFile(TQELBaseUpdater& u, QList<TQelListItem>& list, int index);
    // The common start of a run: the base address, the descriptor's file
    // types and each type's download. False when no base address is known.
    static bool FetchFileTypes(TQELBaseUpdater& u, QList<TQelListItem>& list);
    static QList<TQelFieldInfo> LoadFieldInfos(TQELBaseUpdater& u, const QString& type);
    // Loads the file into the type's table and additional tables. True when
    // the main table was loaded (the caller then commits). The file is kept
    // under its old-file name by KeepAsOld after the commit.
    static bool InstallFile(TQELBaseUpdater& u, const QString& type, const QList<TQelFieldInfo>& fields,
                            const TQelFileInfo& info, const QString& file);
    // The record lines of a data file (line ends and trailing empty lines cut).
    static QStringList ReadLines(const QString& file);
    static void KeepAsOld(TQELBaseUpdater& u, const QString& type, const TQelFileInfo& info, const QString& file);
    // Loads every line into `table` (see the source for the row rules). False
    // without a table or on any error (the caller's transaction is then rolled back).
    static bool LoadRows(const QString& type, bool deleteExcluded, const QList<TQelFieldInfo>& fields,
                         const QStringList& lines, bool ignoreBypass, const QString& bypassField,
                         db::Table* table);

    // The stamp's date and time (invalid when it does not parse): the text
    // after the comma, trimmed: "06 Nov 1994 08:49:37 GMT".
    static QDateTime ParseStamp(const QString& text);
    static bool IsNewer(const QString& stored, const QString& remote);
    // An HTTP date for a moment ("Sun, 06 Nov 1994 08:49:37 GMT").
    static QString FormatStamp(const QDateTime& moment);
    // The descriptor's Boolean reading: first character T, Y or 1, any case.
    static bool ReadFlag(const QString& text);
    // The extension given to an installed file (never the file's own).
    static QString OldExtension(const QString& configured, const QString& file, const QDateTime& now);

    // The service's transfer folder of a region when the descriptor names
    // none: the settings "UpdateUrlPROD"/"UpdateUrlTEST" of the [Updates]
    // section, by default the host stand-in's folder.
    static QString BuiltInAddress(const QString& region);
    static constexpr const char* StandInAddress = "standin://updates/";

    // Test seam: called after each line LoadRows wrote (0-based line number).
    static void (*AfterRow)(int line);

    static void WriteLog(TQELBaseUpdater& u, const QString& text, bool error);
};
