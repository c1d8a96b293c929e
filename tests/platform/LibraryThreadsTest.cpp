// The threads a library starts from the calling thread, and the wait until
// they rest where a cancel is harmless: each case's thread is busy (running,
// or waiting for a lock) until the wait has looked at it a number of times,
// then rests (blocked reading a pipe) or ends. The wait must not end while
// the thread is busy, and must end once it rests.

#include "platform/LibraryThreads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBoundMs = 120000; // never reached unless the wait is wrong
constexpr int kBusyLooks = 50;

// A pipe whose read end a thread can rest on until the test writes a byte.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void rest() const {
        char c = 0;
        (void)!::read(fds[0], &c, 1);
    }
    void wake() const { (void)!::write(fds[1], "x", 1); }
    int fds[2] = {-1, -1};
};

} // namespace

TEST(LibraryThreads, TheWaitEndsOnlyOnceTheStartedThreadRests) {
    enum class Busy { Running, WaitingForALock };
    enum class Then { RestsOnAPipe, Ends };
    const struct {
        const char* name;
        Busy busy;
        Then then;
    } cases[] = {
        {"running, then reading a pipe", Busy::Running, Then::RestsOnAPipe},
        {"running, then ended", Busy::Running, Then::Ends},
        {"waiting for a lock, then reading a pipe", Busy::WaitingForALock, Then::RestsOnAPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::LibraryThreads census;
        std::atomic<bool> released{false};
        std::mutex held;
        held.lock();
        Pipe pipe;
        std::thread library([&] {
            if (c.busy == Busy::WaitingForALock)
                std::lock_guard wait(held);
            else
                while (!released) {
                }
            if (c.then == Then::RestsOnAPipe)
                pipe.rest();
        });
        int looks = 0;
        const bool settled = census.Settle(kBoundMs, [&] {
            if (++looks == kBusyLooks) {
                released = true;
                held.unlock();
            }
        });
        EXPECT_TRUE(settled);
        EXPECT_GE(looks, kBusyLooks); // it waited while the thread was busy
        EXPECT_EQ(census.Started().size(), c.then == Then::Ends ? 0 : 1);
        if (looks < kBusyLooks) {
            released = true;
            held.unlock();
        }
        pipe.wake();
        library.join();
    }
}

// A thread another thread of the program starts meanwhile is none of the
// library's: it bears that thread's name, and the wait does not wait for it.
TEST(LibraryThreads, ThreadsOthersStartAreNotWaitedFor) {
    std::atomic<bool> named{false}, censusTaken{false}, busyStarted{false}, released{false};
    std::thread bystander([&] {
        pthread_setname_np(pthread_self(), "bystander");
        named = true;
        while (!censusTaken) {
        }
        std::thread busy([&] {
            busyStarted = true;
            while (!released) {
            }
        });
        busy.join();
    });
    while (!named) {
    }
    const plat::LibraryThreads census;
    censusTaken = true;
    while (!busyStarted) {
    }
    EXPECT_TRUE(census.Settle(kBoundMs));
    EXPECT_TRUE(census.Started().isEmpty());
    released = true;
    bystander.join();
}
