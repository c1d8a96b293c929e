// The start's first windows (the splash, the main window with its toolbar,
// the access notice) paint with Qt's global thread pool held to two threads:
// the toolbar's first paint hands its blended lines to that pool in pieces,
// and the pool started a thread of its own per core for them while the
// window waited. Once the log-on window is up the pool has its own size
// again, for the work that wants it (the VIN database's read, large
// pictures).
#include "shell/mainwindow/NoticeBox.h"
#include "shell/mainwindow/StartPoolHold.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(StartThreadsInTheProgram, ThePoolIsHeldSmallUntilTheLogOnWindowIsUp) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int size = pool.maxThreadCount();
    int whileNoticeUp = -1;
    ProgramClerk clerk;
    clerk.beforeNotice = [&](NoticeBox*) { whileNoticeUp = pool.maxThreadCount(); };
    RunningProgram program;
    ASSERT_TRUE(program.start());
    EXPECT_EQ(whileNoticeUp, std::min(size, StartPoolHold::HeldThreads))
        << "the pool's size while the notice stood over the main window, painted";
    EXPECT_TRUE(testing_support::waitForStep(
        "the pool's own size back behind the log-on window", [&] { return pool.maxThreadCount() == size; },
        [&] { return "a pool of " + std::to_string(pool.maxThreadCount()) + " threads, not " + std::to_string(size); }));
}
