/*
 * Counts wrong entries in a row in a small INI file and sets a timed lock once Limit is reached.
 * Failed and Succeeded read and rewrite the file under a lock file, so that stations sharing the
 * folder do not lose each other's counts. SecondsLocked first reads without that lock and takes it
 * only to repair a damaged file or a lock time that lies too far ahead. A file that cannot be read
 * or written raises an IoError instead of passing as no lock.
 */
#include "shell/admin/options/SupportPasswordAttempts.h"

#include "core/config/AtomicFile.h"
#include "core/config/TQELApplication.h"
#include "platform/IoError.h"
#include "platform/StationLock.h"

#include <QDir>

#include <algorithm>
#include <atomic>

namespace {
const char* const kSupportLockSection = "SUPPORT";
const char* const kSupportLockWrong = "WrongInARow";
const char* const kSupportLockUntil = "LockedUntil";
// One value for the whole process, atomic so that it can be changed while another thread is about
// to wait.
std::atomic<int> supportLockWait{SupportPasswordAttempts::DefaultLockWaitMs};

QString supportCountFileText(const QString& path) { return QDir::toNativeSeparators(path); }

// The value of `key` in `section` of an INI text (names without regard to
// case); empty when missing.
QString supportCountValue(const QByteArray& text, const char* section, const char* key) {
    bool inSection = false;
    // Splitting at the line feed leaves the carriage return that write puts before it; trimming
    // each line removes it.
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String(section), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // The first matching key in the section wins, and only the first "=" divides the line, so
        // a value may contain more of them.
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
} // namespace

// The lock has a file of its own, so the count file can be replaced while the lock is held.
SupportPasswordAttempts::SupportPasswordAttempts(QString folder) {
    const QString dir = AddBackslash(folder);
    file_ = dir + QLatin1String(FileName);
    lockFile_ = dir + QLatin1String(LockFileName);
}

SupportPasswordAttempts SupportPasswordAttempts::Station() {
    return SupportPasswordAttempts(AppPaths ? AppPaths->DataRoot : QString());
}

SupportPasswordAttempts::Stored SupportPasswordAttempts::read() const {
    const plat::StationLock::SharedFile file = plat::StationLock::ReadSharedFile(file_, MaxFileBytes);
    Stored s;
    // An absent file is a fresh start with no wrong entries. Damage is handed to the caller in the
    // result, because each caller treats it differently. An unreadable file throws, since reading
    // it as empty would drop a running lock.
    switch (file.state) {
    case plat::StationLock::SharedFile::State::Absent: return s;
    case plat::StationLock::SharedFile::State::Damaged: s.damage = file.damage; return s;
    case plat::StationLock::SharedFile::State::Unreadable:
        throw plat::IoError(QStringLiteral("The count of wrong support passwords %1 cannot be read: %2.")
                                .arg(supportCountFileText(file_), file.error));
    case plat::StationLock::SharedFile::State::Read: break;
    }
    bool ok = false;
    const qint64 wrong = supportCountValue(file.bytes, kSupportLockSection, kSupportLockWrong).toLongLong(&ok);
    // Kept within 0 to Limit whatever the file says: a negative count would grant extra tries, and
    // a stored count above Limit becomes Limit, so the next failure sets the lock. Text that is no
    // number counts as 0.
    s.wrongInARow = ok ? int(std::clamp<qint64>(wrong, 0, Limit)) : 0;
    // A missing or malformed time gives an invalid QDateTime, which stands for no lock throughout
    // this class.
    s.lockedUntil = QDateTime::fromString(supportCountValue(file.bytes, kSupportLockSection, kSupportLockUntil),
                                          Qt::ISODateWithMs);
    if (s.lockedUntil.isValid())
        s.lockedUntil = s.lockedUntil.toUTC();
    return s;
}

void SupportPasswordAttempts::write(const Stored& stored) const {
    // Whatever else lies there (a folder, a named pipe, a link) goes first:
    // the count is never written through it.
    const plat::StationLock::SharedFile there = plat::StationLock::ReadSharedFile(file_, MaxFileBytes);
    QString error;
    if (there.state == plat::StationLock::SharedFile::State::Damaged && !plat::StationLock::ClearDamaged(file_, &error))
        throw plat::IoError(QStringLiteral("The count of wrong support passwords %1 is damaged (it is %2) and cannot "
                                           "be replaced: %3.")
                                .arg(supportCountFileText(file_), there.damage, error));
    // No lock is written as an empty value, which read turns back into an invalid time.
    const QString until =
        stored.lockedUntil.isValid() ? stored.lockedUntil.toUTC().toString(Qt::ISODateWithMs) : QString();
    // Each arg call fills the lowest markers still left, so the order of the calls matters. Two
    // wrong entries without a lock give "[SUPPORT]", "WrongInARow=2" and "LockedUntil=" on three
    // lines.
    const QByteArray text = QStringLiteral("[%1]\r\n%2=%3\r\n%4=%5\r\n")
                                .arg(QLatin1String(kSupportLockSection), QLatin1String(kSupportLockWrong))
                                .arg(stored.wrongInARow)
                                .arg(QLatin1String(kSupportLockUntil), until)
                                .toUtf8();
    if (!AtomicFile::Replace(file_, text, &error))
        throw plat::IoError(QStringLiteral("The count of wrong support passwords %1 cannot be written: %2")
                                .arg(supportCountFileText(file_), error));
}

int SupportPasswordAttempts::LockWaitMs() { return supportLockWait.load(); }

// A negative number brings back the default; 0 is kept as given.
void SupportPasswordAttempts::SetLockWaitMs(int ms) { supportLockWait.store(ms < 0 ? DefaultLockWaitMs : ms); }

// The lock object lives until work has returned, so a read and the write that depends on it belong
// in one call. The return type is deduced, which is why this definition must stand above the
// methods that use it.
template <class F> auto SupportPasswordAttempts::underLock(F&& work) const {
    plat::StationLock lock(lockFile_);
    if (!lock.tryLock(LockWaitMs()))
        throw plat::IoError(lock.unusable()
                                ? lock.unusableText()
                                : lock.busyText(QStringLiteral("The count of wrong support passwords is in use.")));
    return work();
}

int SupportPasswordAttempts::SecondsLocked(const QDateTime& now, QString* repaired) {
    const QDateTime at = now.toUTC();
    // The latest end that a lock set at this moment could have. If LockSeconds were 60 and the
    // time 10:00:00, a stored end after 10:01:00 would be out of range, as can happen when the
    // clock has been set back.
    const QDateTime latest = at.addSecs(LockSeconds);
    Stored s = read();
    if (!s.damage.isEmpty() || (s.lockedUntil.isValid() && s.lockedUntil > latest)) {
        // Repaired under the lock, as another station may be counting now.
        const QString note = underLock([&] {
            // Read again, because the first read was made without the lock. If another station has
            // repaired the file meanwhile, neither branch applies, nothing is written and the note
            // stays empty.
            s = read();
            QString text;
            if (!s.damage.isEmpty()) {
                text = QStringLiteral("The count of wrong support passwords %1 was damaged (it was %2); it has been "
                                      "made again, and the password entry is locked for a minute.")
                           .arg(supportCountFileText(file_), s.damage);
                // Damage hides whether a lock was running, so the new count starts with a full
                // lock rather than none.
                s = Stored{};
                s.lockedUntil = latest;
                write(s);
            } else if (s.lockedUntil.isValid() && s.lockedUntil > latest) {
                text = QStringLiteral("The count of wrong support passwords %1 held a lock until %2, longer than a "
                                      "station sets; the lock now ends in a minute.")
                           .arg(supportCountFileText(file_), s.lockedUntil.toString(Qt::ISODate));
                // Only the end is pulled in; the count of wrong entries is kept.
                s.lockedUntil = latest;
                write(s);
            }
            return text;
        });
        if (repaired)
            *repaired = note;
    }
    // The lock is over at its end time itself, not a moment later.
    if (!s.lockedUntil.isValid() || at >= s.lockedUntil)
        return 0;
    // Less than a second left would come out as 0, which callers read as not locked, so the result
    // is raised to at least 1.
    return int(std::clamp<qint64>(at.secsTo(s.lockedUntil), 1, LockSeconds));
}

// The stored time as it stands: no repair is made, and a time already past is returned too.
QDateTime SupportPasswordAttempts::LockedUntil() const { return read().lockedUntil; }

bool SupportPasswordAttempts::Failed(const QDateTime& now) {
    return underLock([&] {
        Stored s = read();
        s.damage.clear(); // a damaged count is replaced by this one
        // True is returned only by the failure that sets the lock. If Limit were 3, the first two
        // would store 1 and 2 and return false, and the third would store 0 with a lock, so the
        // full number of tries is available again afterwards.
        if (++s.wrongInARow < Limit) {
            write(s);
            return false;
        }
        s.wrongInARow = 0;
        s.lockedUntil = now.toUTC().addSecs(LockSeconds);
        write(s);
        return true;
    });
}

void SupportPasswordAttempts::Succeeded() {
    underLock([&] {
        const Stored s = read();
        // Written only when there is something to clear, so a success after a clean state leaves
        // the file untouched.
        if (s.wrongInARow != 0 || s.lockedUntil.isValid() || !s.damage.isEmpty())
            write(Stored{});
        return 0;
    });
}
