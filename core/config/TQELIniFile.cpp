#include "core/config/TQELIniFile.h"

#include "core/config/TIniDocument.h"
#include "core/config/TRegistryStandIn.h"
#include "core/config/TQELApplication.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

// Neither pointer owns its store: the holders further down do, and FreeIniFiles clears both.
TQELIniFile* ConfigIni = nullptr;
TQELIniFile* AppIni = nullptr;
int TokenTimeoutSeconds = 1800;
const char* const DefaultSupportSite = "https://support.plovan.example";

// ---------------------------------------------------------------------------
// Value texts

namespace progfmt {

namespace {

// A time without a date still needs a day to form a QDateTime; it gets this one, which is also day
// number 0 of the stored date type.
const QDate DayZero(1899, 12, 30);

// Reads an unsigned decimal number of 1 to maxDigits digits at pos.
std::optional<int> readNumber(const QString& s, int& pos, int maxDigits) {
    int value = 0;
    int digits = 0;
    // isDigit also accepts the digits of other scripts, for which subtracting '0' would give a
    // wrong number, so only ASCII digits pass.
    while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
        // A number that is too long fails as a whole and is not split: with maxDigits 2, "123"
        // gives nothing, not 12 followed by 3. The limit also keeps value far below overflow, as
        // callers ask for 4 digits at most.
        if (++digits > maxDigits)
            return std::nullopt;
        value = value * 10 + (s[pos].unicode() - '0');
        ++pos;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

[[noreturn]] void badDate(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

[[noreturn]] void badTime(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
}

int expandTwoDigitYear(int year) {
    // Two-digit years fall into the 50 years either side of the current year.
    const int current = plat::clock().today().year();
    // With 2024 as the current year the window starts at 1974: 80 gives 1980 and stays, while 30
    // gives 1930, lies before the window and becomes 2030.
    const int windowStart = current - 50;
    int full = (windowStart / 100) * 100 + year;
    if (full < windowStart)
        full += 100;
    return full;
}

} // namespace

// An invalid date becomes the empty text, which ReadDate takes as missing and answers with its
// default.
QString DateToStr(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

QString TimeToStr(const QTime& time) {
    if (!time.isValid())
        return QString();
    // The 12-hour clock has no hour 0: 00:05 is written "12:05:00 AM" and 12:05 is written
    // "12:05:00 PM".
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    QString text = QString::asprintf("%d:%02d:%02d", hour, time.minute(), time.second());
    if (time.msec() != 0)
        text += QString::asprintf(".%03d", time.msec());
    text += time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return text;
}

QString DateTimeToStr(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return QString();
    const QTime time = dateTime.time();
    // Leaving midnight out loses nothing, because StrToDateTime gives a date without a time the
    // time 0:00. The comparison includes milliseconds, so 0:00:00.001 is still written out.
    if (time == QTime(0, 0))
        return DateToStr(dateTime.date());
    return DateToStr(dateTime.date()) + ' ' + TimeToStr(time);
}

// The month comes first and the year may be missing: "3/4" is March 4 of the current year. A
// single number is refused.
QDate StrToDate(const QString& text) {
    const QString s = text.trimmed();
    int pos = 0;
    int parts[3] = {0, 0, 0};
    int digitsOfYear = 0;
    int count = 0;
    while (count < 3) {
        const int start = pos;
        const auto n = readNumber(s, pos, count == 2 ? 4 : 2);
        if (!n)
            badDate(text);
        parts[count++] = *n;
        // The number of digits is kept because the value alone cannot tell "05", which is expanded
        // to a full year, from "0005", which is meant as year 5.
        if (count == 3)
            digitsOfYear = pos - start;
        if (pos >= s.size())
            break;
        if (s[pos] != '/')
            badDate(text);
        ++pos;
    }
    if (pos != s.size() || count < 2)
        badDate(text);
    int year = count == 3 ? parts[2] : plat::clock().today().year();
    if (count == 3 && digitsOfYear <= 2)
        year = expandTwoDigitYear(year);
    // The parts have only been checked for their length so far; QDate finds the impossible ones,
    // such as month 13 or February 30.
    const QDate date(year, parts[0], parts[1]);
    if (!date.isValid())
        badDate(text);
    return date;
}

QTime StrToTime(const QString& text) {
    QString s = text.trimmed();
    // The marker is cut off before the digits are read, so "2:00PM" and "2:00 PM" read alike.
    // Whether there was one matters twice later: for a bare hour and for the permitted range of
    // hours.
    int pm = -1; // -1 no marker, 0 AM, 1 PM
    const QString upper = s.toUpper();
    if (upper.endsWith(QLatin1String("AM")) || upper.endsWith(QLatin1String("PM"))) {
        pm = upper.endsWith(QLatin1String("PM")) ? 1 : 0;
        s = s.left(s.size() - 2).trimmed();
    }
    int pos = 0;
    const auto hour = readNumber(s, pos, 2);
    if (!hour)
        badTime(text);
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (pos < s.size()) {
        if (s[pos] != ':')
            badTime(text);
        ++pos;
        const auto m = readNumber(s, pos, 2);
        if (!m)
            badTime(text);
        minute = *m;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            const auto sec = readNumber(s, pos, 2);
            if (!sec)
                badTime(text);
            second = *sec;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                const int start = pos;
                const auto ms = readNumber(s, pos, 3);
                if (!ms)
                    badTime(text);
                msec = *ms;
                // The digits after the point are a fraction of a second, so short ones are scaled
                // up: ".5" is 500 ms and ".05" is 50 ms.
                for (int d = pos - start; d < 3; ++d)
                    msec *= 10;
            }
        }
    } else if (pm < 0) {
        // "7" is refused, while "7 PM" is accepted as 19:00 because the marker shows that a time
        // is meant.
        badTime(text); // a bare number is no time
    }
    if (pos != s.size())
        badTime(text);
    int h = *hour;
    if (pm >= 0) {
        if (h < 1 || h > 12)
            badTime(text);
        // Taking the hour modulo 12 first puts 12 in its place: 12 AM gives 0, 12 PM gives 12 and
        // 3 PM gives 15. Without a marker the hour stays as it is and QTime refuses anything above
        // 23.
        h = (h % 12) + (pm == 1 ? 12 : 0);
    }
    const QTime time(h, minute, second, msec);
    if (!time.isValid())
        badTime(text);
    return time;
}

QDateTime StrToDateTime(const QString& text) {
    const QString s = text.trimmed();
    // The "/" alone decides whether there is a date. Text without one, the empty text included,
    // goes to StrToTime and raises that function's error if it is no time.
    if (!s.contains('/'))
        return QDateTime(DayZero, StrToTime(s));
    // The first blank separates date from time, so the date must not contain one; further blanks
    // before the time are trimmed away.
    const int blank = s.indexOf(' ');
    const QDate date = StrToDate(blank < 0 ? s : s.left(blank));
    const QString rest = blank < 0 ? QString() : s.mid(blank + 1).trimmed();
    return QDateTime(date, rest.isEmpty() ? QTime(0, 0) : StrToTime(rest));
}

// The sign comes before the base prefix: "-$10" is -16, and "$-10" is refused.
int StrToInt(const QString& text) {
    QString s = text;
    int pos = 0;
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    s = s.mid(pos);
    bool negative = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        negative = s.startsWith('-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith('$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    // toLongLong would itself accept a sign or surrounding blanks, so they are refused here once
    // the one permitted sign and the prefix are gone. Otherwise "--5" would read as 5 and "7 " as
    // 7.
    bool ok = !s.isEmpty() && !s.startsWith('-') && !s.startsWith('+') && !s.front().isSpace() &&
              !s.back().isSpace();
    const qint64 magnitude = ok ? s.toLongLong(&ok, base) : 0;
    // The sign is applied in 64 bits so that the smallest int can be read: 2147483648 does not fit
    // an int, but its negative does. The range check must therefore follow this step.
    const qint64 value = negative ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<int>(value);
}

int StrToIntDef(const QString& text, int def) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return def;
    }
}

double StrToFloat(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString FloatToStr(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const double magnitude = std::fabs(value);
    // Very small and very large numbers take the exponent form, which spares long runs of zeros.
    // Zero is excepted because its magnitude would otherwise count as very small.
    if (value != 0 && (magnitude < 1e-4 || magnitude >= 1e15))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString VariantToStr(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QString();
    // These words appear when a Boolean is written as ivString; WriteBool stores "1" or "0"
    // instead. variantToBool understands both forms.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(value.toDouble());
    case QMetaType::QDate: return DateToStr(value.toDate());
    case QMetaType::QTime: return TimeToStr(value.toTime());
    case QMetaType::QDateTime: return DateTimeToStr(value.toDateTime());
    default: return value.toString();
    }
}

} // namespace progfmt

namespace {

using namespace progfmt;

const QString ApplicationSection = QStringLiteral("APPLICATION");

// Day numbers of the stored date type count from 12/30/1899.
QDateTime serialToDateTime(double serial) {
    // Rounding down keeps the fraction from 0 up to 1 for negative serials too: 2.25 is 01/01/1900
    // 6:00 AM, and -1.25 splits into day -2 and 0.75, which is 12/28/1899 6:00 PM.
    const double days = std::floor(serial);
    // The fraction is rounded to whole milliseconds, as a double seldom holds a time of day
    // exactly. If it rounds up to a full day, addMSecs carries over to the next date.
    const auto ms = static_cast<qint64>(std::llround((serial - days) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}

bool variantToBool(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // Other text counts as true only if it is an integer other than 0, so "yes" is false.
        return StrToIntDef(s, 0) != 0;
    }
    default: return v.toDouble() != 0;
    }
}

int variantToInt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    // Rounds to the nearest integer, with halves going to the even neighbour in the default
    // rounding mode: 2.5 gives 2 and 3.5 gives 4. Text is not rounded: "2.7" is no integer and
    // gives 0.
    case QMetaType::Float: return static_cast<int>(std::lrint(v.toDouble()));
    case QMetaType::QString: return StrToIntDef(v.toString(), 0);
    default: return v.toInt();
    }
}

QDateTime variantToDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : QDateTime();
    case QMetaType::QTime: return v.toTime().isValid() ? QDateTime(QDate(1899, 12, 30), v.toTime()) : QDateTime();
    case QMetaType::QString:
        try {
            return StrToDateTime(v.toString());
        } catch (const EConvertError&) {
            return QDateTime();
        }
    case QMetaType::UnknownType: return QDateTime();
    // Any other type is tried as a day number, so an integer 0 gives day zero at midnight, not an
    // invalid date.
    default: {
        bool ok = false;
        const double serial = v.toDouble(&ok);
        return ok ? serialToDateTime(serial) : QDateTime();
    }
    }
}

QDate variantToDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return variantToDateTime(v).date();
}

QTime variantToTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return variantToDateTime(v).time();
}

// The value a registry text gives for a kind; raises EConvertError.
QVariant convertRegistryText(const QString& text, TIniValueKind kind) {
    // Conversion is strict here, whereas the file readers fall back on a default: a text that
    // fails must stop moveFromRegistry before it deletes the value. Booleans are read as integers,
    // so the text "True" raises an error.
    switch (kind) {
    case ivInteger: return StrToInt(text);
    case ivBoolean: return StrToInt(text) != 0;
    case ivString: return text;
    case ivFloat:
    case ivDouble: return StrToFloat(text);
    case ivDate: return StrToDate(text);
    case ivTime: return StrToTime(text);
    case ivDateTime: return StrToDateTime(text);
    }
    return QVariant();
}

const TQELApplication& paths() {
    if (!AppPaths)
        throw std::logic_error("The directory registry must exist before the configuration store");
    return *AppPaths;
}

QString programPrefix() { return paths().ProgramPrefix(); }

// The data root with its "/"; without one the data folders are relative.
QString dataRootDir() {
    const QString& root = paths().DataRoot;
    // The empty root is handled apart because AddBackslash turns "" into "/", which would put the
    // files in the root folder of the file system.
    return root.isEmpty() ? QString() : AddBackslash(root);
}

} // namespace

// ---------------------------------------------------------------------------
// TQELIniFile

TQELIniFile::TQELIniFile(int mode, const QString& registryName, const QString& fileName) : mode_(mode) {
    if (!fileName.isEmpty()) {
        if (fileName.contains('/'))
            setFile(fileName);
        else
            setFile(dataRootDir() + (programPrefix() + fileName).toUpper());
        // A store with a given file name ends here without a registry, even in mode 1; registry_
        // and regKey_ stay empty and the registry lookups then find nothing.
        return;
    }
    if (mode == 1) {
        regKey_ = QStringLiteral("\\Software\\QEL\\") +
                  (registryName.isEmpty() ? paths().ProgramBaseName() : registryName);
        // The station's stand-in of the old registry key: DataRoot + "REGISTRY.INI".
        registry_ = std::make_unique<TRegistryStandIn>(plat::ciPath(dataRootDir() + "REGISTRY.INI"));
        setFile(dataRootDir() + (programPrefix() + "CONFIG.INI").toUpper());
    } else {
        setFile(paths().AppDir + (programPrefix() + "WOX.INI").toUpper());
    }
}

std::unique_ptr<TQELIniFile> TQELIniFile::CreateInDir(int mode, const QString& dir) {
    // The default constructor is private, so make_unique cannot call it. It leaves doc_ null, and
    // setFile has to run before the store is used.
    std::unique_ptr<TQELIniFile> ini(new TQELIniFile);
    ini->mode_ = mode;
    ini->setFile(AddBackslash(dir) + (programPrefix() + (mode == 1 ? "CONFIG.INI" : "WOX.INI")).toUpper());
    return ini;
}

// Defined here and not in the header because the unique_ptr members need the complete types
// TIniDocument and TRegistryStandIn to delete them.
TQELIniFile::~TQELIniFile() = default;

void TQELIniFile::setFile(const QString& path) {
    fileName_ = plat::ciPath(path);
    doc_ = std::make_unique<TIniDocument>();
}

TIniDocument& TQELIniFile::doc() {
    // Refreshing on each access is what makes another station's changes visible. The reference
    // returned is to the store's one document, which a later call refreshes again, so changes made
    // to it must be saved before then.
    doc_->refreshFrom(fileName_);
    return *doc_;
}

void TQELIniFile::save() { doc_->storeTo(fileName_); }

namespace {

bool onSettingsGuiThread() {
    // Without an application object, or on another thread, the answer is false and changeShared
    // waits without showing a message.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::atomic<int> liveHolderWait{TQELIniFile::DefaultLiveHolderWaitMs};

// The lock files whose long wait the clerk was told of, until each is taken:
// told once, however many changes wait behind it.
QSet<QString>& settingsLocksTold() {
    static QSet<QString> told;
    return told;
}

} // namespace

int TQELIniFile::LiveHolderWaitMs() { return liveHolderWait.load(); }

// Zero is kept as a real setting; only a negative value restores the default.
void TQELIniFile::SetLiveHolderWaitMs(int ms) { liveHolderWait.store(ms < 0 ? DefaultLiveHolderWaitMs : ms); }

// The change runs up to twice, first on a copy and then on the file as read again under the lock.
// It must therefore give the same effect when repeated, touch nothing but the document it is
// handed, and return whether it altered that document.
void TQELIniFile::changeShared(const std::function<bool(TIniDocument&)>& change) {
    // A change that changes nothing writes nothing and waits for no lock.
    TIniDocument probe = doc();
    if (!change(probe))
        return;
    // Held for one read and one write: a station waits LiveHolderWaitMs at
    // most for another's. A lock no station renews (damaged, or left by a
    // station that stopped) is taken over once stale: the change waits for
    // it (as a StationLock waits: the windows paint, the clerk's input is
    // held), and the clerk is told once what lies there. Where no lock can
    // be made (a folder without the write right) the change goes on alone
    // and its write reports the folder.
    plat::StationLock lock(fileName_ + QStringLiteral(".lock"));
    const bool gui = onSettingsGuiThread();
    const auto tellOnce = [&](const QDateTime& takenOverAt) {
        if (!gui || settingsLocksTold().contains(lock.filePath()))
            return;
        // Recorded before the message is shown, so that another change starting while it is on the
        // screen does not tell the clerk again.
        settingsLocksTold().insert(lock.filePath());
        plat::ui().showMessage(lock.busyText(QStringLiteral("The settings file %1 is changed once its lock is taken "
                                                            "over, by %2: no station renews it. Plovan waits until "
                                                            "then.")
                                                 .arg(QDir::toNativeSeparators(fileName_),
                                                      takenOverAt.toString(QStringLiteral("h:mm:ss AP")))),
                               plat::MsgIcon::Warning);
    };
    if (!lock.tryLockUntilTakenOver(LiveHolderWaitMs(), tellOnce) && !lock.unusable())
        throw plat::IoError(lock.busyText(QStringLiteral("The settings file %1 cannot be changed now. Try again.")
                                              .arg(QDir::toNativeSeparators(fileName_))));
    // The lock may also be unusable at this point, hence the test. Once it has been taken,
    // forgetting the file lets a later long wait be reported anew.
    if (lock.isLocked())
        settingsLocksTold().remove(lock.filePath());
    // The file is read again because it may have changed during the wait. If another station has
    // meanwhile made the same change, there is nothing left to do and nothing is written.
    if (change(doc()))
        save();
}

// ReadValue, WriteValue and ValueExists replace an empty section this way; the plain operations
// such as ReadString use the section name as given.
QString TQELIniFile::sectionOf(const QString& section) const {
    return section.isEmpty() ? ApplicationSection : section;
}

QVariant TQELIniFile::readKind(const QString& section, const QString& key, TIniValueKind kind, const QVariant& def) {
    // The default is converted to the reader's type first, so the caller gets the same type
    // whether the key was found or not. A kind outside the list reads nothing and returns the
    // default unchanged.
    switch (kind) {
    case ivInteger: return ReadInteger(section, key, variantToInt(def));
    case ivBoolean: return ReadBool(section, key, variantToBool(def));
    case ivString: return ReadString(section, key, VariantToStr(def));
    case ivFloat:
    case ivDouble: {
        bool ok = false;
        const double d = def.toDouble(&ok);
        return ReadFloat(section, key, ok ? d : 0.0);
    }
    case ivDate: return ReadDate(section, key, variantToDate(def));
    case ivTime: return ReadTime(section, key, variantToTime(def));
    case ivDateTime: return ReadDateTime(section, key, variantToDateTime(def));
    }
    return def;
}

void TQELIniFile::writeKind(const QString& section, const QString& key, const QVariant& value, TIniValueKind kind) {
    switch (kind) {
    case ivInteger: WriteInteger(section, key, variantToInt(value)); break;
    case ivBoolean: WriteBool(section, key, variantToBool(value)); break;
    case ivString: WriteString(section, key, VariantToStr(value)); break;
    case ivFloat:
    case ivDouble: WriteFloat(section, key, value.toDouble()); break;
    case ivDate: WriteDate(section, key, variantToDate(value)); break;
    case ivTime: WriteTime(section, key, variantToTime(value)); break;
    case ivDateTime: WriteDateTime(section, key, variantToDateTime(value)); break;
    }
}

QVariant TQELIniFile::moveFromRegistry(const QString& key, TIniValueKind kind, const QString& section, bool& moved) {
    moved = false;
    // The kind is checked before anything is touched: writeKind ignores an unknown kind, and the
    // value would then be deleted from the registry without having reached the file.
    if (!registry_ || regKey_.isEmpty() || kind < ivInteger || kind > ivDateTime || !RegistryValueExists(key))
        return QVariant();
    if (!registry_->CanOpenForWrite())
        return QVariant(); // read from the file as if the registry had none
    const QVariant value = convertRegistryText(registry_->ReadString(regKey_, key), kind);
    // The file gets the value before the registry loses it, so a crash in
    // between leaves it in both places rather than in neither.
    writeKind(sectionOf(section), key, value, kind);
    registry_->DeleteValue(regKey_, key);
    moved = true;
    return value;
}

// A registry value takes precedence over one in the file, and it is looked up by key alone, so the
// section of this call decides where it lands. Such a read also writes the file and can raise
// plat::IoError; the registry then still holds the value.
QVariant TQELIniFile::ReadValue(const QString& key, TIniValueKind kind, const QVariant& def, const QString& section) {
    bool moved = false;
    const QVariant fromRegistry = moveFromRegistry(key, kind, section, moved);
    if (moved)
        return fromRegistry;
    return readKind(sectionOf(section), key, kind, def);
}

void TQELIniFile::WriteValue(const QString& key, const QVariant& value, TIniValueKind kind, const QString& section) {
    writeKind(sectionOf(section), key, value, kind);
}

bool TQELIniFile::ValueExists(const QString& section, const QString& key) {
    if (mode_ == 1 && RegistryValueExists(key))
        return true;
    return KeyExists(sectionOf(section), key);
}

bool TQELIniFile::RegistryValueExists(const QString& key, const QString& registryKey) {
    if (!registry_)
        return false;
    const QString regKey = registryKey.isEmpty() ? regKey_ : registryKey;
    if (regKey.isEmpty())
        return false;
    return registry_->ValueExists(regKey, key);
}

// The result speaks of the registry alone: without one it is false even if the key was removed
// from the file. The key in the file goes in either case, whichever registry key was named.
bool TQELIniFile::DeleteValue(const QString& key, const QString& registryKey) {
    bool result = false;
    if (registry_) {
        const QString regKey = registryKey.isEmpty() ? regKey_ : registryKey;
        if (!regKey.isEmpty())
            result = registry_->DeleteValue(regKey, key);
    }
    DeleteKey(ApplicationSection, key);
    return result;
}

QString TQELIniFile::ReadString(const QString& section, const QString& key, const QString& def) {
    // A key that is present but empty gives the empty text, not the default. The float, date and
    // time readers treat that same empty text as missing.
    return doc().value(section, key).value_or(def);
}

void TQELIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    changeShared([&](TIniDocument& d) { return d.setValue(section, key, value); });
}

int TQELIniFile::ReadInteger(const QString& section, const QString& key, int def) {
    const auto text = doc().value(section, key);
    return text ? StrToIntDef(*text, def) : def;
}

void TQELIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool TQELIniFile::ReadBool(const QString& section, const QString& key, bool def) {
    // Reads through the integer reader, so any number but 0 is true, while a word such as "True"
    // is no integer and gives the default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TQELIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TQELIniFile::ReadFloat(const QString& section, const QString& key, double def) {
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    try {
        return StrToFloat(text);
    } catch (const EConvertError&) {
        return def;
    }
}

void TQELIniFile::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, FloatToStr(value));
}

QDate TQELIniFile::ReadDate(const QString& section, const QString& key, const QDate& def) {
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    try {
        // Parsing as a date and time lets a value stored by WriteDateTime be read as a date as
        // well. A text holding only a time gives day zero.
        return StrToDateTime(text).date();
    } catch (const EConvertError&) {
        return def;
    }
}

void TQELIniFile::WriteDate(const QString& section, const QString& key, const QDate& value) {
    WriteString(section, key, DateToStr(value));
}

QTime TQELIniFile::ReadTime(const QString& section, const QString& key, const QTime& def) {
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    try {
        // A text holding only a date gives midnight here, not the default.
        return StrToDateTime(text).time();
    } catch (const EConvertError&) {
        return def;
    }
}

void TQELIniFile::WriteTime(const QString& section, const QString& key, const QTime& value) {
    WriteString(section, key, TimeToStr(value));
}

QDateTime TQELIniFile::ReadDateTime(const QString& section, const QString& key, const QDateTime& def) {
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    try {
        return StrToDateTime(text);
    } catch (const EConvertError&) {
        return def;
    }
}

void TQELIniFile::WriteDateTime(const QString& section, const QString& key, const QDateTime& value) {
    WriteString(section, key, DateTimeToStr(value));
}

bool TQELIniFile::SectionExists(const QString& section) { return doc().sectionExists(section); }

bool TQELIniFile::KeyExists(const QString& section, const QString& key) {
    return doc().value(section, key).has_value();
}

QStringList TQELIniFile::ReadSection(const QString& section) { return doc().keys(section); }

QStringList TQELIniFile::ReadSections() { return doc().sections(); }

QStringList TQELIniFile::ReadSectionValues(const QString& section) { return doc().sectionValues(section); }

void TQELIniFile::DeleteKey(const QString& section, const QString& key) {
    changeShared([&](TIniDocument& d) { return d.removeKey(section, key); });
}

void TQELIniFile::EraseSection(const QString& section) {
    changeShared([&](TIniDocument& d) { return d.removeSection(section); });
}

// ---------------------------------------------------------------------------
// The two stores

namespace {
// The holders own the stores. As statics inside functions they are built at their first use, so
// they do not depend on the order in which global objects are initialised.
std::unique_ptr<TQELIniFile>& configHolder() {
    static std::unique_ptr<TQELIniFile> holder;
    return holder;
}
std::unique_ptr<TQELIniFile>& appHolder() {
    static std::unique_ptr<TQELIniFile> holder;
    return holder;
}

// These stay empty until LoadCacheValues runs and keep their texts after FreeIniFiles.
QString supportUrl_;
QString contactUrl_;
QString webhelpUrl_;
QString remoteUrl_;
} // namespace

TQELIniFile* ConfigIniFile() {
    if (!ConfigIni) {
        configHolder() = std::make_unique<TQELIniFile>(1, QString(), QString());
        ConfigIni = configHolder().get();
    }
    return ConfigIni;
}

TQELIniFile* AppIniFile() {
    if (!AppIni) {
        appHolder() = std::make_unique<TQELIniFile>(0, QString(), QString());
        AppIni = appHolder().get();
    }
    return AppIni;
}

TQELIniFile* ConfigIniFileAt(const QString& dir) {
    // The first call settles which store is used: after this one, ConfigIniFile also returns the
    // store in dir, without a registry, and dir is ignored if a store already exists.
    if (!ConfigIni) {
        configHolder() = TQELIniFile::CreateInDir(1, dir);
        ConfigIni = configHolder().get();
    }
    return ConfigIni;
}

void FreeIniFiles() {
    // The pointers are cleared before the stores are destroyed, so the accessors never return a
    // freed store and build a new one at the next call. Pointers that callers fetched earlier
    // become invalid.
    ConfigIni = nullptr;
    AppIni = nullptr;
    configHolder().reset();
    appHolder().reset();
}

void LoadCacheValues() {
    TQELIniFile* ini = AppIniFile();
    // The values are copied out once, so a later change to the file takes effect only when this
    // function runs again. The default repeats the starting value of TokenTimeoutSeconds, and the
    // two should be changed together.
    TokenTimeoutSeconds = ini->ReadValue("VorcomTokenTimeout", ivInteger, 1800, "QelCacheValues").toInt();
    supportUrl_ = ini->ReadValue("Support", ivString, DefaultSupportSite, "URL").toString();
    contactUrl_ = ini->ReadValue("Contact", ivString, DefaultSupportSite, "URL").toString();
    webhelpUrl_ = ini->ReadValue("Webhelp", ivString, DefaultSupportSite, "URL").toString();
    remoteUrl_ = ini->ReadValue("Remote", ivString, DefaultSupportSite, "URL").toString();
}

QString SupportUrl() { return supportUrl_; }
QString ContactUrl() { return contactUrl_; }
QString WebhelpUrl() { return webhelpUrl_; }
QString RemoteUrl() { return remoteUrl_; }
