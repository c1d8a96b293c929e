/*
 * Takes the data folder's station lock in two steps: one attempt that does not wait, then, after
 * onWait has had its chance to tell the clerk, a wait without a time limit.
 */
#include "core/data/TableUpkeepLock.h"

#include "platform/IoError.h"

#include <QDir>

const char* const TableUpkeepLock::FileName = "TABLES.LCK";
const char* const TableUpkeepLock::WaitText = "Another station is updating the tables…";

TableUpkeepLock::TableUpkeepLock(const QString& dataFolder)
    : lock_(QDir(dataFolder).absoluteFilePath(QString::fromLatin1(FileName))) {}

void TableUpkeepLock::acquire(const std::function<void(const QString&, const QString&)>& onWait) {
    if (!tryAcquire(onWait))
        waitForIt();
}

bool TableUpkeepLock::tryAcquire(const std::function<void(const QString&, const QString&)>& onWait) {
    if (lock_.tryLock(0))
        return true;
    // A failed attempt has two causes: a lock that cannot be used throws here, so onWait runs only
    // for a busy one.
    if (lock_.unusable())
        throw plat::IoError(lock_.unusableText());
    if (onWait)
        onWait(lock_.busyText(QString::fromUtf8(WaitText)), lock_.holder());
    return false;
}

void TableUpkeepLock::waitForIt() {
    if (!lock_.tryLock(-1))
        throw plat::IoError(lock_.unusableText());
}
