// Damaged entries at the lock files the stations share, at the paths the
// program takes them under, through the program's own callers: a 300 MB
// sparse file, a named pipe, a folder and a link where a lock file belongs
// never hang the caller; while the entry is fresh the clerk is told the lock
// file's path and what lies there, and once it has not changed for the lock
// time the station takes the lock and goes on. (The entry is aged by its
// file time: the test does not wait the two minutes.)
#include "core/data/TableUpkeepLock.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "platform/StationLock.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

using testing_support::StrayEntry;

namespace {

// What the caller did with the lock.
struct Outcome {
    bool taken = false;
    QString told; // what the clerk was told while the entry was there
};

// A caller of a shared lock as the program calls it, on the data root
// `root` (its company folder under it).
struct LockCaller {
    const char* name;
    bool waits; // waits until the lock is free (else gives up at once)
    std::function<QString(const QString& root)> lockFile;
    std::function<Outcome(const QString& root)> take;
};

const QString kCompany = QStringLiteral("/DATA/Company 1");

const LockCaller kCallers[] = {
    // Start-up's table upkeep waits for the lock: the wait ends when the
    // entry is stale, which the test brings about when the wait begins.
    {"table upkeep", true,
     [](const QString& root) { return QDir(root).filePath(QString::fromLatin1(TableUpkeepLock::FileName)); },
     [](const QString& root) {
         Outcome out;
         TableUpkeepLock lock(root);
         lock.acquire([&](const QString& text, const QString&) {
             out.told = text;
             testing_support::setEntryAge(lock.lockPath(), 3 * 60);
         });
         out.taken = lock.isHeld();
         lock.release();
         return out;
     }},
    // A transmit run of the company waits a moment, then tells the clerk.
    {"transmit run", false,
     [](const QString& root) { return TransmitRunLock::LockFilePath(root + kCompany); },
     [](const QString& root) {
         Outcome out;
         TransmitRunLock lock(root + kCompany, 300);
         out.taken = lock.owns();
         out.told = lock.busyText();
         return out;
     }},
};

// `attempt` on a thread of its own, given 60 s: a hang fails the test
// instead of stopping it (the thread is left to the process's end).
std::optional<Outcome> withinAMinute(const std::function<Outcome()>& attempt) {
    auto* task = new std::packaged_task<Outcome()>(attempt);
    std::future<Outcome> result = task->get_future();
    std::thread([task] {
        (*task)();
        delete task;
    }).detach();
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace

TEST(SharedLockFiles, ADamagedEntryNeverHangsIsNamedAndIsTakenOverOnceStale) {
    struct Entry {
        const char* name;
        StrayEntry kind;
        const char* what; // as the clerk is told
    };
    const Entry entries[] = {
        {"a 300 MB sparse file", StrayEntry::LargeFile, "it is a file of 314572800 bytes"},
        {"a named pipe", StrayEntry::NamedPipe, "it is a named pipe"},
        {"a folder", StrayEntry::EmptyFolder, "it is a folder"},
        {"a link", StrayEntry::LinkToAPipe, "it is a link"},
    };
    for (const LockCaller& caller : kCallers) {
        for (const Entry& entry : entries) {
            for (const bool stale : {false, true}) {
                SCOPED_TRACE(std::string(caller.name) + ", " + entry.name + (stale ? ", stale" : ", fresh"));
                QTemporaryDir root;
                ASSERT_TRUE(QDir().mkpath(root.path() + kCompany));
                const QString path = caller.lockFile(root.path());
                ASSERT_TRUE(testing_support::makeStrayEntry(entry.kind, path));
                ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));

                const std::optional<Outcome> out = withinAMinute([&] { return caller.take(root.path()); });
                ASSERT_TRUE(out.has_value()) << "the caller hung";
                if (stale) {
                    EXPECT_TRUE(out->taken);
                    EXPECT_EQ(out->told, QString());
                } else {
                    // Told while it lasts: the file's path and what lies there.
                    EXPECT_EQ(out->taken, caller.waits);
                    // Named as damaged first, before what the caller says of its work.
                    EXPECT_TRUE(out->told.startsWith("The lock file " + path + " is damaged"))
                        << out->told.toStdString();
                    EXPECT_TRUE(out->told.contains(entry.what)) << out->told.toStdString();
                    EXPECT_TRUE(out->told.contains("taken over once it has not changed for 2 minutes"))
                        << out->told.toStdString();
                }
            }
        }
    }
}
