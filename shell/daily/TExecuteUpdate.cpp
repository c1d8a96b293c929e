/*
 * Brings local reference tables up to date from fixed-width text files that an ini descriptor
 * names and lays out. FetchFileTypes settles region and base address, takes in a newer published
 * descriptor, then downloads the file of each listed type whose remote stamp is newer. InstallFile
 * then loads a downloaded file through LoadRows, into the type's main table and into its
 * additional ones, and KeepAsOld renames the file. The steps share the updater passed as `u`:
 * GetBaseUrl must run first because it sets the Region and BaseUrl that the descriptor and
 * download steps read. Most failures end in a log entry or an empty result, so one bad type does
 * not stop the others.
 */
#include "shell/daily/TExecuteUpdate.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/Vorcom32.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "shell/daily/TQELBaseUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

namespace {

// Index 0 is month 1. Reading and writing of stamps share this list, so both stay in English
// whatever the locale of the station.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString ini(TQELBaseUpdater& u, const QString& section, const QString& key, const QString& def = QString()) {
    return u.Descriptor->ReadString(section, key, def);
}

// An empty folder stays empty instead of becoming "/", so callers can still tell that nothing was
// configured.
QString withSlash(QString folder) {
    folder.replace('\\', '/');
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString plural(qsizetype n) { return n == 1 ? QStringLiteral("row") : QStringLiteral("rows"); }

// Compares cleaned absolute paths, so ".." parts are resolved first. The added slash keeps a
// sibling such as C:/Data2 from counting as inside C:/Data. An empty folder contains nothing.
bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return p == f || p.startsWith(f + '/');
}

// The local folder a type's file goes to, or empty when the descriptor names
// one outside the reference folders (AppData, TBLS, DATA).
QString targetFolder(TQELBaseUpdater& u, const QString& type) {
    // No configured folder means AppDir, and a relative one is placed under it. AppDir is joined
    // without a separator here and in the descriptor download, so it must end with a slash.
    QString folder = withSlash(ini(u, type, "TargetFilePath").trimmed());
    if (folder.isEmpty())
        return u.AppDir;
    if (QDir::isRelativePath(folder))
        folder = u.AppDir + folder;
    // A missing AppPaths yields empty entries, which isInside refuses, so only AppDir is left as
    // an allowed root. Subfolders of an allowed root pass as well.
    for (const QString& allowed : {u.AppDir, AppPaths ? AppPaths->TblsDir : QString(),
                                   AppPaths ? AppPaths->DataDir : QString()})
        if (isInside(folder, allowed))
            return withSlash(QDir::cleanPath(folder));
    return {};
}

// Guards names read from the descriptor before they are appended to a local folder: a slash, a
// drive colon or a dot name would move the file elsewhere.
bool isBareName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains(':') && name != "." &&
           name != "..";
}

// One column's value in the form the table layer stores it.
struct ExecuteColumn {
    QString name;
    db::FieldDef def;
};

// Converts a record text by the descriptor's data type and then into the
// column's storage form. False when the text does not convert.
bool storageValue(const db::FieldDef& def, const QString& text, const QString& dataType, QVariant& out) {
    // Works in two stages: the descriptor's type turns the text into `v`, then the column's type
    // turns `v` into what is stored. The two types may differ, for example a FLOAT text going into
    // an Integer column.
    const QString type = dataType.trimmed().toUpper();
    QVariant v;
    bool ok = true;
    if (type.isEmpty() || type == "STRING") {
        v = text;
    } else if (type == "BOOLEAN") {
        v = TExecuteUpdate::ReadFlag(text);
    } else if (type == "CURRENCY" || type == "FLOAT") {
        // Thousands commas go first, then one leading dollar sign for CURRENCY only: "$1,234.50"
        // becomes 1234.5, while the same text as FLOAT does not convert.
        QString t = text.trimmed();
        t.remove(',');
        if (type == "CURRENCY" && t.startsWith('$'))
            t.remove(0, 1);
        const double d = t.toDouble(&ok);
        if (!ok)
            return false;
        v = d;
    } else if (type == "DATETIME") {
        try {
            v = progfmt::StrToDateTime(text.trimmed());
        } catch (...) {
            return false;
        }
    } else if (type == "INTEGER") {
        // Whole numbers only at this stage: "12.7" declared as INTEGER fails, though declared as
        // FLOAT it can still reach an Integer column, cut to 12.
        const qlonglong i = text.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        v = i;
    } else {
        out = QVariant(); // an unknown type clears the column
        return true;
    }
    switch (def.type) {
    case db::FieldType::Alpha:
    case db::FieldType::Memo: {
        QString s = v.typeId() == QMetaType::Bool       ? QString(v.toBool() ? "T" : "F")
                    : v.typeId() == QMetaType::QDateTime ? progfmt::DateTimeToStr(v.toDateTime())
                                                         : v.toString();
        // Text longer than the column is cut to its size rather than refused; a size of 0 means no
        // limit. Text that ends up empty is stored as null.
        if (def.type == db::FieldType::Alpha && def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        out = s.isEmpty() ? QVariant() : QVariant(s);
        return true;
    }
    case db::FieldType::Logical:
        out = v.typeId() == QMetaType::Bool ? int(v.toBool()) : int(TExecuteUpdate::ReadFlag(v.toString()));
        return true;
    case db::FieldType::Integer:
    case db::FieldType::Short:
    case db::FieldType::AutoInc: {
        // A flag becomes 1 or 0. Other values are tried as a whole number first, which keeps large
        // integers exact, and only then as a double whose fraction is dropped: 12.7 gives 12 and
        // -12.7 gives -12.
        const qlonglong i = v.typeId() == QMetaType::Bool ? qlonglong(v.toBool()) : v.toString().toLongLong(&ok);
        if (!ok) {
            const double d = v.toString().toDouble(&ok);
            if (!ok)
                return false;
            out = qlonglong(d);
            return true;
        }
        out = i;
        return true;
    }
    case db::FieldType::Money:
    case db::FieldType::Number: {
        const double d = v.typeId() == QMetaType::Bool ? double(v.toBool()) : v.toString().toDouble(&ok);
        if (!ok)
            return false;
        out = d;
        return true;
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time: {
        // Text that Qt does not itself read as a date and time gets a second try with the
        // program's own format; only when both fail is the value refused.
        QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            try {
                dt = progfmt::StrToDateTime(v.toString().trimmed());
            } catch (...) {
                return false;
            }
        }
        // Dates are stored as text with the largest unit first, so comparing or sorting the stored
        // strings follows time order.
        out = def.type == db::FieldType::Date       ? QVariant(dt.date().toString("yyyy-MM-dd"))
              : def.type == db::FieldType::Time     ? QVariant(dt.time().toString("HH:mm:ss"))
                                                    : QVariant(dt.toString("yyyy-MM-dd HH:mm:ss.zzz"));
        return true;
    }
    case db::FieldType::Blob:
        out = v.toString().toUtf8();
        return true;
    }
    return false;
}

// Reads the bypass column however it is stored: integers count as set when not zero, anything else
// is judged as text by ReadFlag, and null means not set.
bool storedFlag(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong() != 0;
    return TExecuteUpdate::ReadFlag(v.toString());
}

// Doubles embedded quotes so that a table or column name stays one SQL identifier. Names cannot be
// bound as parameters, so each one put into the SQL here goes through this.
QString quoted(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

} // namespace

// Optional hook that LoadRows calls between lines with the zero-based number of the line just
// handled. It is static, so one setting applies to every load in the process.
void (*TExecuteUpdate::AfterRow)(int line) = nullptr;

// ---- small helpers --------------------------------------------------------------

void TExecuteUpdate::WriteLog(TQELBaseUpdater& u, const QString& text, bool error) {
    if (u.Log)
        u.Log->WriteEntry(text, error ? TLogLevel::Error : TLogLevel::Progress);
}

// Only the first letter after trimming counts: "True", "yes" and "1" are set, while "F", "0" and
// an empty text are not.
bool TExecuteUpdate::ReadFlag(const QString& text) {
    const QString t = text.trimmed().toUpper();
    return !t.isEmpty() && (t[0] == 'T' || t[0] == 'Y' || t[0] == '1');
}

QDateTime TExecuteUpdate::ParseStamp(const QString& text) {
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return {};
    // Works by fixed positions after the comma. In "Tue, 05 Mar 2024 10:20:30 GMT" the rest has
    // the day at 0, month at 3, year at 7 and time at 12 to 19, hence the minimum of 20
    // characters. The weekday and the zone name are not checked; the time is taken as UTC.
    const QString s = text.mid(comma + 1).trimmed();
    if (s.size() < 20)
        return {};
    bool okDay = false, okYear = false;
    const int day = s.mid(0, 2).toInt(&okDay);
    const int year = s.mid(7, 4).toInt(&okYear);
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (s.mid(3, 3).compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0)
            month = m + 1;
    const QTime time = QTime::fromString(s.mid(12, 8), "HH:mm:ss");
    // An unreadable day, year or month goes in as 0, which gives an invalid date, so the test
    // below turns every bad part into an invalid result.
    const QDate date(year, month, okDay ? day : 0);
    if (!okDay || !okYear || month == 0 || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

bool TExecuteUpdate::IsNewer(const QString& stored, const QString& remote) {
    const QDateTime s = ParseStamp(stored);
    const QDateTime r = ParseStamp(remote);
    if (!r.isValid())
        return false; // an unreadable remote stamp counts as zero: never newer
    // Strictly later, so equal stamps mean no update. A missing or unreadable stored stamp gives
    // way to any readable remote one, which is how a first download comes about.
    return !s.isValid() || s < r;
}

QString TExecuteUpdate::FormatStamp(const QDateTime& moment) {
    // Produces the form ParseStamp reads, converted to UTC first because the text says GMT.
    // Milliseconds are lost, so a moment read back can be up to a second earlier.
    const QDateTime utc = moment.toUTC();
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Qt numbers weekdays from 1 for Monday and months from 1, hence the minus one on both
    // lookups.
    return QStringLiteral("%1, %2 %3 %4 %5 GMT")
        .arg(QLatin1String(days[utc.date().dayOfWeek() - 1]))
        .arg(utc.date().day(), 2, 10, QChar('0'))
        .arg(QLatin1String(kMonths[utc.date().month() - 1]))
        .arg(utc.date().year(), 4, 10, QChar('0'))
        .arg(utc.time().toString("HH:mm:ss"));
}

QString TExecuteUpdate::OldExtension(const QString& configured, const QString& file, const QDateTime& now) {
    QString e = configured.trimmed();
    if (!e.isEmpty() && !e.startsWith('.'))
        e.prepend('.');
    const QString suffix = QFileInfo(file).suffix();
    const QString own = suffix.isEmpty() ? QString() : '.' + suffix;
    // The kept copy must not get the name of the file itself: KeepAsOld removes an existing old
    // file before renaming and would delete the new one. With "old" configured, zip.txt gets
    // ".old", but zip.old gets a time stamp such as ".20240305102030123". With "txt" configured,
    // zip.txt falls back to ".old".
    if (e.compare(own, Qt::CaseInsensitive) == 0)
        e = e.compare(".old", Qt::CaseInsensitive) == 0 ? '.' + now.toString("yyyyMMddHHmmsszzz") : QStringLiteral(".old");
    return e;
}

QString TExecuteUpdate::BuiltInAddress(const QString& region) {
    QString address;
    try {
        // A setting in the program's ini overrides the built-in address. It must end with a slash,
        // as file names are appended directly. A failure to read it counts as not set.
        if (TQELIniFile* config = ConfigIni)
            address = config->ReadString("Updates", "UpdateUrl" + region, QString()).trimmed();
    } catch (...) {
    }
    return address.isEmpty() ? QString::fromLatin1(StandInAddress) + (region == "PROD" ? "prod/" : "test/")
                             : address;
}

// ---- descriptor ---------------------------------------------------------------------

void TExecuteUpdate::GetBaseUrl(TQELBaseUpdater& u) {
    QString region;
    try {
        region = VorcomGetRegion();
    } catch (...) {
    }
    // Anything but an exact "PROD", including a failed region query, becomes TEST, so production
    // files are used only when the host says so.
    u.Region = region == "PROD" ? QStringLiteral("PROD") : QStringLiteral("TEST");
    QString base;
    try {
        // The descriptor's own address for the region comes first; BuiltInAddress fills in when it
        // is blank or cannot be read.
        base = ini(u, "URL", u.Region).trimmed();
    } catch (...) {
    }
    u.BaseUrl = base.isEmpty() ? BuiltInAddress(u.Region) : base;
}

QString TExecuteUpdate::DescriptorName(TQELBaseUpdater& u) {
    const QString own = u.DescriptorFileName();
    const QString prefix = u.StateCode.isEmpty() ? QString() : u.StateCode + "_";
    const QString key = "SourceIniFileName_" + u.Region;
    // Three cases: without the key, the updater's own name with the state prefix; with an empty
    // key, the default name with the prefix; with a value, that value as it stands, without a
    // prefix.
    if (!u.Descriptor->KeyExists("URL", key))
        return prefix + own;
    const QString value = ini(u, "URL", key).trimmed();
    return value.isEmpty() ? prefix + QStringLiteral("QelFiles_j.ini") : value;
}

// Returns the path of a freshly downloaded descriptor, or empty when there is nothing newer or any
// step failed. The caller treats both alike and works on with the local one.
QString TExecuteUpdate::RefreshDescriptor(TQELBaseUpdater& u, const QString& storedStamp) {
    try {
        const QString name = DescriptorName(u);
        if (!isBareName(name))
            return {};
        const QString remote = u.BaseUrl + name;
        QString stamp;
        try {
            stamp = VorcomGetFileDateTimeString(remote);
        } catch (...) {
        }
        if (stamp.isEmpty() || !IsNewer(storedStamp, stamp))
            return {};
        // The "Source_" prefix keeps the download from overwriting a file of the same name in
        // AppDir, so the caller can merge it and then delete it.
        const QString local = VorcomGetFile(remote, u.AppDir + "Source_" + name).trimmed();
        if (local.isEmpty())
            return {};
        TQELIniFile downloaded(0, QString(), local);
        // The stamp is written into the download so that merging carries it into the local
        // descriptor along with the URL section. Without it the next run would find no stored
        // stamp and download the same descriptor again.
        downloaded.WriteString("URL", "SourceFileDateTime_" + u.Region, stamp);
        return local;
    } catch (...) {
        return {};
    }
}

void TExecuteUpdate::MergeDescriptor(TQELBaseUpdater& u, const QString& file) {
    TQELIniFile d(0, QString(), file);
    TQELIniFile& l = *u.Descriptor;
    auto copySection = [&](const QString& section) {
        for (const QString& line : d.ReadSectionValues(section)) {
            // Splits at the first equals sign only, because values such as those of
            // AdditionalTable1 hold further name=value pairs. Lines without a key are passed over.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                l.WriteString(section, line.left(eq), line.mid(eq + 1));
        }
    };
    const int count = d.ReadInteger("QelFileTypes", "FileTypeCount", 0);
    for (int i = 1; i <= count; ++i) {
        const QString t = d.ReadString("QelFileTypes", QStringLiteral("FileType%1").arg(i), QString()).trimmed();
        if (t.isEmpty())
            continue;
        const QString version = d.ReadString(t, "Version", QString()).trimmed();
        // Any difference in Version brings the type in, a lower number too; equal versions leave
        // the local sections untouched.
        if (version == l.ReadString(t, "Version", QString()).trimmed())
            continue;
        // These two describe what this station has loaded, not what was published. They are saved
        // before the copy and put back after it, or a published value could make old data look
        // current.
        const QString stamp = l.ReadString(t, "SourceFileDateTime", QString());
        const QString last = l.ReadString(t, "LastUpdate", QString());
        copySection(t);
        // Field sections are erased before copying so that keys dropped from the published layout
        // do not linger. The type's own section is only written over, so local keys missing from
        // the new one stay.
        l.EraseSection(t + "_Fields");
        copySection(t + "_Fields");
        const int fields = d.ReadInteger(t + "_Fields", "FieldCount", 0);
        for (int f = 1; f <= fields; ++f) {
            const QString section = d.ReadString(t + "_Fields", QStringLiteral("Field%1").arg(f), QString()).trimmed();
            if (section.isEmpty())
                continue;
            l.EraseSection(section);
            copySection(section);
        }
        l.WriteString(t, "SourceFileDateTime", stamp);
        l.WriteString(t, "LastUpdate", last);
        l.WriteString(t, "Version", version);
    }
    // Replaced whole and last. The URL section carries the new stamp, so if merging a type throws,
    // the old stamp remains and the next run fetches the descriptor again. A type no longer listed
    // keeps its section but is not processed.
    for (const QString& section : {QStringLiteral("URL"), QStringLiteral("QelFileTypes")}) {
        l.EraseSection(section);
        copySection(section);
    }
}

void TExecuteUpdate::ListFileTypes(TQELBaseUpdater& u, QList<TQelListItem>& list) {
    if (!u.BaseUrl.isEmpty()) {
        const QString stored = ini(u, "URL", "SourceFileDateTime_" + u.Region);
        const QString file = RefreshDescriptor(u, stored);
        if (!file.isEmpty()) {
            try {
                // A failed merge is logged and the listing goes on with the descriptor as it then
                // stands.
                MergeDescriptor(u, file);
            } catch (const std::exception& e) {
                WriteLog(u, "The published descriptor could not be merged: " + QString::fromUtf8(e.what()), true);
            }
            QFile::remove(file);
        }
    }
    try {
        const int count = u.Descriptor->ReadInteger("QelFileTypes", "FileTypeCount", 0);
        for (int i = 1; i <= count; ++i) {
            const QString t = ini(u, "QelFileTypes", QStringLiteral("FileType%1").arg(i)).trimmed();
            if (!t.isEmpty())
                list.append({t, {}, {}});
        }
    } catch (...) {
        // A list that could not be read to its end is dropped, so no run works on part of the
        // types.
        list.clear();
    }
}

// True means that an address was found, not that anything was downloaded: an item whose File is
// still empty had no update or failed, and PrepareFile has handled its own errors.
bool TExecuteUpdate::FetchFileTypes(TQELBaseUpdater& u, QList<TQelListItem>& list) {
    GetBaseUrl(u);
    if (u.BaseUrl.isEmpty())
        return false;
    ListFileTypes(u, list);
    for (int i = 0; i < list.size(); ++i)
        PrepareFile(u, list, i);
    return true;
}

void TExecuteUpdate::PrepareFile(TQELBaseUpdater& u, QList<TQelListItem>& list, int index) {
    TQelListItem& item = list[index];
    const QString& t = item.Type;
    if (u.BaseUrl.isEmpty()) {
        WriteLog(u, "Error determining location of source file for " + t + " table.", true);
        return;
    }
    try {
        QString sourceFolder = ini(u, t, "SourceFilePath").trimmed();
        if (sourceFolder.isEmpty())
            sourceFolder = u.BaseUrl;
        const QString remote = sourceFolder + ini(u, t, "SourceFileName");
        const QString stored = ini(u, t, "SourceFileDateTime");
        QString stamp;
        try {
            stamp = VorcomGetFileDateTimeString(remote);
        } catch (...) {
        }
        // FullCheck downloads regardless of the stamps, even when the remote one could not be
        // obtained.
        if (!IsNewer(stored, stamp) && !u.FullCheck) {
            WriteLog(u, "No update necessary for the " + t + " table.", false);
            return;
        }
        // The target is checked before the download because VorcomGetFile is given this path to
        // write to.
        const QString name = ini(u, t, "TargetFileName").trimmed();
        const QString folder = targetFolder(u, t);
        if (!isBareName(name) || folder.isEmpty()) {
            WriteLog(u, "The target of the " + t + " table is outside the reference folders; it was skipped.", true);
            return;
        }
        QDir().mkpath(folder);
        const QString downloaded = VorcomGetFile(remote, folder + name).trimmed();
        if (downloaded.isEmpty()) {
            // Not asked for again until the remote file changes.
            u.Descriptor->WriteString(t, "SourceFileDateTime", stamp);
            return;
        }
        item.File = downloaded;
        item.Info = std::make_shared<TQelFileInfo>();
        // On success the new stamp goes only into Info; the descriptor keeps its old one at this
        // point, since the rows are not loaded yet.
        item.Info->SourceFileDateTime = stamp;
        item.Info->BypassFieldName = ini(u, t, "BypassFieldName", "Favorite");
        item.Info->OldFileNameExtension =
            OldExtension(ini(u, t, "OldFileNameExtension", "old"), downloaded, plat::clock().now());
    } catch (...) {
        WriteLog(u, "Error initializing new " + t + " table.", true);
    }
}

QList<TQelFieldInfo> TExecuteUpdate::LoadFieldInfos(TQELBaseUpdater& u, const QString& type) {
    QList<TQelFieldInfo> result;
    const QString list = type + "_Fields";
    const int count = u.Descriptor->ReadInteger(list, "FieldCount", 0);
    const QString prefix = type + "_";
    for (int i = 1; i <= count; ++i) {
        const QString section = ini(u, list, QStringLiteral("Field%1").arg(i)).trimmed();
        if (section.isEmpty())
            continue;
        TQelFieldInfo f;
        f.SectionName = section;
        // The column name is the section name without the type: for type Zip, section "Zip_City"
        // fills City. A section without that prefix leaves FieldName empty, and LoadRows then
        // fills no column from it.
        if (section.startsWith(prefix, Qt::CaseInsensitive))
            f.FieldName = section.mid(prefix.size());
        f.DataType = ini(u, section, "DataType");
        f.DefaultValue = ini(u, section, "DefaultValue");
        // StartsAt counts from 1. A Length of 0, also the default, marks a field with no place in
        // the line, which takes its DefaultValue instead.
        f.StartsAt = u.Descriptor->ReadInteger(section, "StartsAt", 0);
        f.Length = u.Descriptor->ReadInteger(section, "Length", 0);
        f.IsKeyValue = u.Descriptor->ReadBool(section, "IsKeyValue", false);
        result.append(f);
    }
    return result;
}

// ---- loading ------------------------------------------------------------------------

bool TExecuteUpdate::InstallFile(TQELBaseUpdater& u, const QString& type, const QList<TQelFieldInfo>& fields,
                                 const TQelFileInfo& info, const QString& file) {
    const QStringList lines = ReadLines(file);
    // Stops before any table is touched. With DeleteExcludedRows set, an empty or unreadable file
    // would otherwise delete every row, as no key would have been seen.
    if (lines.isEmpty() || fields.isEmpty())
        return false;
    // Counts lines of the file, not rows written, so lines skipped for a set bypass column are
    // included in the logged number.
    const qsizetype n = lines.size();
    db::Table* table = u.FindTable(ini(u, type, "DataModuleTableName").trimmed());
    const bool ignore = ReadFlag(ini(u, type, "IgnoreBypassField", "0"));
    const bool deleteExcluded = ReadFlag(ini(u, type, "DeleteExcludedRows", "0"));
    if (!LoadRows(type, deleteExcluded, fields, lines, ignore, info.BypassFieldName, table)) {
        WriteLog(u, QStringLiteral("An error occurred while attempting to install the new %1 table containing %2 %3.")
                        .arg(type).arg(n).arg(plural(n)), true);
        return false;
    }
    WriteLog(u, QStringLiteral("Installed new %1 table containing %2 %3.").arg(type).arg(n).arg(plural(n)), false);
    try {
        // The additional tables take the same lines, each with its own flags. Their failures do
        // not change the result, which stands for the main table alone.
        const int extra = u.Descriptor->ReadInteger(type, "AdditionalTableCount", 0);
        for (int i = 1; i <= extra; ++i) {
            const QString value = ini(u, type, QStringLiteral("AdditionalTable%1").arg(i)).trimmed();
            if (value.isEmpty())
                continue;
            QHash<QString, QString> pairs;
            for (const QString& pair : value.split(',')) {
                const qsizetype eq = pair.indexOf('=');
                // Keys are lowered so their case in the descriptor does not matter. In these pairs
                // a flag must be the number 1; "True" or a missing flag counts as off, unlike the
                // main table's flags, which go through ReadFlag.
                if (eq > 0)
                    pairs.insert(pair.left(eq).trimmed().toLower(), pair.mid(eq + 1).trimmed());
            }
            const QString name = pairs.value("datamoduletablename");
            if (LoadRows(type, pairs.value("deleteexcludedrows").toInt() == 1, fields, lines,
                         pairs.value("ignorebypassfield").toInt() == 1, info.BypassFieldName, u.FindTable(name)))
                WriteLog(u, QStringLiteral("Also performed installation of the %1 file containing %2 %3 into the %4 table.")
                                .arg(type).arg(n).arg(plural(n), name), false);
        }
    } catch (...) {
        WriteLog(u, "An error occurred while attempting to perform additional table updates for the " + type + " table.",
                 true);
    }
    return true;
}

QStringList TExecuteUpdate::ReadLines(const QString& file) {
    QStringList lines;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        // Latin-1 turns each byte into one character, so StartsAt and Length count bytes of the
        // file. A multi-byte decoding would shift the columns after the first accented letter.
        lines = QString::fromLatin1(f.readAll()).split('\n');
        for (QString& line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
        // Only blank lines at the end go; one in the middle stays and is loaded like any other
        // line.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    return lines;
}

void TExecuteUpdate::KeepAsOld(TQELBaseUpdater& u, const QString& type, const TQelFileInfo& info, const QString& file) {
    const QFileInfo fi(file);
    const QString old = fi.path() + '/' + fi.completeBaseName() + info.OldFileNameExtension;
    // QFile::rename does not overwrite, so the previous old copy has to go first. If it cannot be
    // removed, the rename is not tried and the failure is logged.
    if ((QFileInfo::exists(old) && !QFile::remove(old)) || !QFile::rename(file, old))
        WriteLog(u, "An error occurred while attempting to perform file management tasks for the new " + type + " table.",
                 true);
}

namespace {

// A row of the table by its trimmed, upper-cased key (first row of a key
// wins), and whether its bypass column keeps it from the update.
struct KeyedRow {
    qlonglong rowid;
    bool isProtected;
};

QHash<QString, KeyedRow> readKeyedRows(db::Database& d, const QString& table, const db::FieldDef& keyColumn,
                                       const db::FieldDef* bypass) {
    QHash<QString, KeyedRow> rows;
    db::Query q(d);
    q.addSql("select rowid, " + quoted(keyColumn.name) + (bypass ? ", " + quoted(bypass->name) : QString()) +
             " from " + table);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString k = q.fields().at(1)->asString().trimmed().toUpper();
        // Field 2 is in the select only when there is a bypass column, so that test must come
        // first. Later rows with the same key are not updated, but they are not deleted either
        // while the file has the key.
        if (!rows.contains(k))
            rows.insert(k, KeyedRow{q.fields().at(0)->asInteger(), bypass && storedFlag(q.fields().at(2)->value())});
    }
    q.close();
    return rows;
}

// A field of the descriptor and the column it fills.
struct UpdateTarget {
    const TQelFieldInfo* info;
    const db::FieldDef* column;
};

// What one line writes: "column = ?" terms (of an update), the bound values
// and the columns they go to, in field order.
struct LineValues {
    // The three lists grow together, and each term of `set` holds exactly one question mark, so
    // `params` lines up with the update as well as with the insert.
    QStringList set;
    QVariantList params;
    QStringList names;
};

// Each column's outcome of a line: a value, or a default that applies only
// when the column is still empty (on an existing row).
LineValues valuesOfLine(const QString& line, const QList<UpdateTarget>& targets, bool existing) {
    LineValues out;
    for (const UpdateTarget& t : targets) {
        const TQelFieldInfo& f = *t.info;
        bool written = false;
        // A field with a Length is read from the line, and its default only fills gaps. StartsAt 0
        // with a Length reads nothing but still counts as having a position, so on an existing row
        // its default fills an empty column without replacing a value.
        bool hasPosition = f.StartsAt >= 0 && f.Length > 0;
        if (hasPosition) {
            QString value = f.StartsAt > 0 ? line.mid(f.StartsAt - 1, f.Length).trimmed() : QString();
            bool keep = false;
            // The marker is 11 characters long. For a new row "Unassigned|Smith" is stored as
            // "Smith"; on an existing row the text is ignored, so a value the column already has
            // survives.
            if (value.startsWith("Unassigned|", Qt::CaseInsensitive)) {
                if (existing)
                    keep = true;
                else
                    value = value.mid(11);
            }
            if (!keep && !value.isEmpty()) {
                QVariant v;
                if (storageValue(*t.column, value, f.DataType, v)) {
                    out.names << t.column->name;
                    out.set << quoted(t.column->name) + " = ?";
                    out.params << v;
                    written = !v.isNull();
                }
            }
        }
        if (written)
            continue;
        const QString def = f.DefaultValue.trimmed();
        // An empty default leaves `v` null, which clears a column without a position. A default
        // that does not convert leaves the column out altogether.
        QVariant v;
        if (!def.isEmpty() && !storageValue(*t.column, def, f.DataType, v))
            continue;
        const QString c = quoted(t.column->name);
        out.names << t.column->name;
        // The SQL itself decides whether the default applies, so the row's current value need not
        // be read first. A field without a position is overwritten with its default on every load.
        if (hasPosition && existing)
            out.set << c + " = case when " + c + " is null or " + c + " = '' then ? else " + c + " end";
        else
            out.set << c + " = ?";
        out.params << v;
    }
    return out;
}

// Appends a line's row; a new row's bypass column is cleared.
void insertLineRow(db::Database& d, const QString& table, const LineValues& line, const db::FieldDef* bypass) {
    QStringList cols;
    QStringList marks;
    QVariantList values;
    QSet<QString> done;
    // The last write of a column wins, as it does field by field.
    for (qsizetype i = line.names.size() - 1; i >= 0; --i) {
        if (done.contains(line.names[i].toLower()))
            continue;
        done.insert(line.names[i].toLower());
        cols.prepend(quoted(line.names[i]));
        marks << "?";
        values.prepend(line.params[i]);
    }
    // Applies only when no field of the file fills the bypass column. The cleared value follows
    // the column type: 0 for Logical, "F" for text.
    if (bypass && !done.contains(bypass->name.toLower())) {
        cols << quoted(bypass->name);
        marks << "?";
        values << (bypass->type == db::FieldType::Logical ? QVariant(0) : QVariant("F"));
    }
    if (cols.isEmpty())
        d.execSql("insert into " + table + " default values");
    else
        d.execSql("insert into " + table + " (" + cols.join(", ") + ") values (" + marks.join(", ") + ")", values);
}

// Deletes the rows whose key is not among `seen`; a row that cannot be
// deleted is passed over.
void deleteRowsNotSeen(db::Database& d, const QString& table, const db::FieldDef& keyColumn,
                       const QSet<QString>& seen) {
    db::Query q(d);
    q.addSql("select rowid, " + quoted(keyColumn.name) + " from " + table);
    q.open();
    // The row numbers are gathered first and deleted after the query is closed, so the walk does
    // not run over a table that is changing. The bypass column plays no part here.
    QList<qlonglong> gone;
    for (q.first(); !q.eof(); q.next())
        if (!seen.contains(q.fields().at(1)->asString().trimmed().toUpper()))
            gone << q.fields().at(0)->asInteger();
    q.close();
    for (qlonglong rowid : gone) {
        try {
            d.execSql("delete from " + table + " where rowid = ?", {rowid});
        } catch (const std::exception&) {
        }
    }
}

} // namespace

// Loads the lines into the table in the caller's transaction, by SQL with
// bound values. A line whose key matches a row (trimmed, without case) edits
// it, other lines append. Insco, Make and Lien were emptied before their load,
// so every line appends. A row whose bypass column is set is only written
// when `ignoreBypass`. With `deleteExcluded`, rows whose key the file no
// longer has are deleted afterwards. New rows get their autoinc numbers.
bool TExecuteUpdate::LoadRows(const QString&, bool deleteExcluded, const QList<TQelFieldInfo>& fields,
                              const QStringList& lines, bool ignoreBypass, const QString& bypassField,
                              db::Table* table) {
    if (!table)
        return false;
    try {
        db::Database& d = table->database();
        const QString name = d.canonicalTableName(table->tableName());
        if (name.isEmpty())
            return false;
        const db::TableDef def = db::SchemaOps::readTableDef(d, name);
        const db::FieldDef* bypass = bypassField.isEmpty() ? nullptr : def.field(bypassField);
        // These three tables match no keys, so a repeated key in the file gives several rows.
        const bool alwaysNew = name == "Insco" || name == "Make" || name == "Lien";
        const TQelFieldInfo* key = nullptr;
        // Only the first field marked as key is used. If it names no column of the table, every
        // line appends and nothing is deleted afterwards.
        for (const TQelFieldInfo& f : fields)
            if (f.IsKeyValue) {
                key = &f;
                break;
            }
        const db::FieldDef* keyColumn = key ? def.field(key->FieldName) : nullptr;
        auto keyOf = [&](const QString& line) {
            return key ? line.mid(key->StartsAt - 1, key->Length).trimmed() : QString();
        };
        const QString table_ = quoted(name);
        QHash<QString, KeyedRow> rows;
        if (!alwaysNew && keyColumn)
            rows = readKeyedRows(d, table_, *keyColumn, bypass);

        // The columns the fields fill, in field order.
        QList<UpdateTarget> targets;
        for (const TQelFieldInfo& f : fields)
            if (const db::FieldDef* c = f.FieldName.isEmpty() ? nullptr : def.field(f.FieldName))
                targets.append({&f, c});

        QSet<QString> seen;
        int lineNo = -1;
        for (const QString& line : lines) {
            // Called at the top of the next pass so that lines left by `continue` are reported
            // too. For three lines the hook gets 0 and 1.
            if (AfterRow && lineNo >= 0)
                AfterRow(lineNo);
            ++lineNo;
            const QString k = keyOf(line);
            const auto found = alwaysNew || !keyColumn ? rows.constEnd() : rows.constFind(k.toUpper());
            const bool existing = found != rows.constEnd();
            if (existing && found->isProtected && !ignoreBypass) {
                // The skipped line's key still counts as seen; otherwise the deletion below would
                // remove the very row the bypass column protects.
                if (deleteExcluded)
                    seen.insert(k.toUpper());
                continue;
            }
            LineValues values = valuesOfLine(line, targets, existing);
            if (deleteExcluded)
                seen.insert(k.toUpper());
            if (existing) {
                if (values.set.isEmpty())
                    continue;
                // The row number goes last, matching the question mark in the where clause after
                // those of the set terms.
                values.params << found->rowid;
                d.execSql("update " + table_ + " set " + values.set.join(", ") + " where rowid = ?", values.params);
            } else {
                insertLineRow(d, table_, values, bypass);
                // Remembers the appended row, so a second line with the same key edits it instead
                // of adding a duplicate. The row number must be asked for right after the insert,
                // before another insert replaces it.
                if (!alwaysNew && keyColumn)
                    rows.insert(k.toUpper(), KeyedRow{d.scalar("select last_insert_rowid()").toLongLong(), false});
            }
        }
        if (deleteExcluded && keyColumn)
            deleteRowsNotSeen(d, table_, *keyColumn, seen);
        // Rows appended by SQL get the numbers the table gives its own (a
        // lienholder is picked and changed by its ID).
        db::SchemaOps::numberUnnumberedRows(d, name);
        // The rows were changed by SQL behind the open table, so it has to reread them to show the
        // new state.
        if (table->active())
            table->refresh();
        return true;
    } catch (const std::exception&) {
        // Rows written before the failure are not undone here; that is left to the transaction of
        // the caller.
        return false;
    }
}
