#include "shell/admin/options/SupportPasswordAttempts.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/IoError.h"
#include "platform/StationLock.h"

#include <algorithm>

namespace {
const char* const kSupportLockSection = "SUPPORT";
const char* const kSupportLockWrong = "WrongInARow";
const char* const kSupportLockUntil = "LockedUntil";
// How long a station waits for another one to finish its count.
constexpr int kSupportLockWaitMs = 10000;
} // namespace

SupportPasswordAttempts::SupportPasswordAttempts(QString folder) {
    const QString dir = AddBackslash(folder);
    file_ = dir + QLatin1String(FileName);
    lockFile_ = dir + QLatin1String(LockFileName);
}

SupportPasswordAttempts SupportPasswordAttempts::Station() {
    return SupportPasswordAttempts(AppPaths ? AppPaths->DataRoot : QString());
}

SupportPasswordAttempts::Stored SupportPasswordAttempts::read() const {
    TQELIniFile ini(0, QString(), file_);
    Stored s;
    s.wrongInARow = std::max(0, ini.ReadInteger(kSupportLockSection, kSupportLockWrong, 0));
    s.lockedUntil = QDateTime::fromString(ini.ReadString(kSupportLockSection, kSupportLockUntil, QString()),
                                          Qt::ISODateWithMs);
    if (s.lockedUntil.isValid())
        s.lockedUntil = s.lockedUntil.toUTC();
    return s;
}

void SupportPasswordAttempts::write(const Stored& stored) const {
    TQELIniFile ini(0, QString(), file_);
    ini.WriteInteger(kSupportLockSection, kSupportLockWrong, stored.wrongInARow);
    ini.WriteString(kSupportLockSection, kSupportLockUntil,
                    stored.lockedUntil.isValid() ? stored.lockedUntil.toUTC().toString(Qt::ISODateWithMs) : QString());
}

template <class F> auto SupportPasswordAttempts::underLock(F&& work) const {
    plat::StationLock lock(lockFile_);
    if (!lock.tryLock(kSupportLockWaitMs))
        throw plat::IoError(lock.unusable()
                                ? lock.unusableText()
                                : lock.busyText(QStringLiteral("The count of wrong support passwords is in use.")));
    return work();
}

int SupportPasswordAttempts::SecondsLocked(const QDateTime& now) const {
    const QDateTime until = read().lockedUntil;
    if (!until.isValid() || now.toUTC() >= until)
        return 0;
    return int(std::max<qint64>(1, now.toUTC().secsTo(until)));
}

QDateTime SupportPasswordAttempts::LockedUntil() const { return read().lockedUntil; }

int SupportPasswordAttempts::WrongInARow() const { return read().wrongInARow; }

bool SupportPasswordAttempts::Failed(const QDateTime& now) {
    return underLock([&] {
        Stored s = read();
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
        if (s.wrongInARow != 0 || s.lockedUntil.isValid())
            write(Stored{});
        return 0;
    });
}
