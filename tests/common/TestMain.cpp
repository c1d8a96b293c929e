#include "core/data/TransactionPumpGuard.h"
#include "host/standin/StandInInstall.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The tests' data roots are temporary folders. Every SQLite commit waits
// until the disk has the data, which makes the database-heavy tests spend
// most of their time waiting for the disk (three stations reserving 3,000
// items: 13 s on disk, 2 s in memory) and slows every other test on a
// loaded machine. Nothing is gained by the disk for folders thrown away, so
// unless the one who runs the tests chose a temporary folder, they go to the
// memory file system when it has room (a container's is often 64 MB).
void tempFoldersInMemory() {
    constexpr const char* kMemoryFolder = "/dev/shm";
    constexpr unsigned long long kRoomNeeded = 2ULL << 30;
    struct statvfs fs {};
    if (qEnvironmentVariableIsSet("TMPDIR") || ::access(kMemoryFolder, W_OK | X_OK) != 0 ||
        ::statvfs(kMemoryFolder, &fs) != 0 || (unsigned long long)fs.f_bavail * fs.f_frsize < kRoomNeeded)
        return;
    qputenv("TMPDIR", kMemoryFolder);
}

// Every failure of a test with windows shown is followed by what the window
// system showed at that moment (the active window, the modal one, the focus),
// so that a step that did not happen is told with what was there instead.
class WindowSystemAtFailure : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed())
            return;
        const std::string seen = testing_support::windowSystemSeen();
        if (!seen.empty()) std::cout << "  (window system: " << seen << ")" << std::endl;
    }
};

// A run given a share of the tests (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX:
// one long suite split over several CTest entries) has chosen its tests by
// the time the tests start. The other stations a test starts as processes
// of this program are given the tests to run by their filter, whole: the
// share is taken out of the environment they inherit, or a station would
// run only its share of its one test, that is none.
class ShareNotHandedDown : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
        qunsetenv("GTEST_SHARD_STATUS_FILE");
    }
};

} // namespace

// Every suite runs under a QApplication on the offscreen platform, with the
// stand-in host there to be made as in the program, and the pump guard of
// the program's debug build. A run whose every test
// skipped ends with 77, which CTest reports as skipped
// (cmake/PlovanTestDiscovery.cmake), where GoogleTest would end with 0.
int main(int argc, char** argv) {
    constexpr int kAllSkipped = 77;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    tempFoldersInMemory();
    InstallHostStandIn();
    ::testing::InitGoogleTest(&argc, argv);
    // Appended after GoogleTest's own printer, so it prints after the failure.
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowSystemAtFailure);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShareNotHandedDown);
    QApplication app(argc, argv);
    // Every test runs with the check the program's debug build has: the
    // window thread's events never run inside an open transaction.
    InstallTransactionPumpGuard();
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
        return kAllSkipped;
    return result;
}
