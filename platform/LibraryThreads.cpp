#include "platform/LibraryThreads.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

QSet<int> threadIds() {
    QSet<int> ids;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const int id = entry.toInt(); id > 0)
            ids.insert(id);
    return ids;
}

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(512).trimmed() : QByteArray();
}

QString taskPath(int id, const char* file) {
    return QStringLiteral("/proc/self/task/%1/%2").arg(id).arg(QLatin1String(file));
}

// True when the thread has ended, or waits in a system call other than a
// lock wait. The kernel shows the call a thread waits in
// ("<number> <arguments>"), or "running" while it runs or is about to; where
// that is not shown, the thread's state letter (asleep, or ended) stands in.
bool atRest(int id) {
    const QByteArray call = readProcFile(taskPath(id, "syscall"));
    if (call.startsWith("running"))
        return false;
    if (!call.isEmpty()) {
        bool ok = false;
        const long number = call.left(call.indexOf(' ')).toLong(&ok);
        return ok && number >= 0 && number != SYS_futex;
    }
    const QByteArray stat = readProcFile(taskPath(id, "stat"));
    if (stat.isEmpty())
        return true; // ended
    const qsizetype nameEnd = stat.lastIndexOf(')'); // "<id> (<name>) <state> ..."
    const char state = nameEnd >= 0 && nameEnd + 2 < stat.size() ? stat.at(nameEnd + 2) : 'R';
    return state == 'S' || state == 'D' || state == 'Z' || state == 'X';
}

} // namespace

LibraryThreads::LibraryThreads() : before_(threadIds()), name_(readProcFile(QStringLiteral("/proc/thread-self/comm"))) {}

QSet<int> LibraryThreads::Started() const {
    QSet<int> started;
    if (name_.isEmpty())
        return started;
    for (const int id : threadIds())
        if (!before_.contains(id) && readProcFile(taskPath(id, "comm")) == name_)
            started.insert(id);
    return started;
}

bool LibraryThreads::Settle(int boundMs, const std::function<void()>& whileWaiting) const {
    if (name_.isEmpty())
        return false;
    const QDeadlineTimer deadline(boundMs);
    for (;;) {
        bool resting = true;
        for (const int id : Started())
            resting = resting && atRest(id);
        if (resting)
            return true;
        if (deadline.hasExpired())
            return false;
        if (whileWaiting)
            whileWaiting();
        // Nothing signals a thread's change of state: it is looked at again
        // a moment later, until it rests or the bound has passed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace plat
