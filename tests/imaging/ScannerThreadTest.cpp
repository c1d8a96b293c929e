#include "platform/ScannerThread.h"
#include "platform/OffThread.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using plat::ScannerSilent;
using plat::ScannerThread;
using testing_support::settle;
using testing_support::waitFor;

namespace {

// A library call that hangs until released.
struct Hang {
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    std::function<int()> job() const {
        return [released = released, finished = finished] {
            while (!*released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            *finished = true;
            return 1;
        };
    }
};

} // namespace

TEST(ScannerThreadTest, ACallWithoutSignOfLifeEndsAfterTheBoundAndTheLayerRecovers) {
    ScannerThread thread({}, {}, 300);
    Hang hang;
    bool repainted = false;
    QTimer::singleShot(50, [&] { repainted = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(thread.run<int>(hang.job()), ScannerSilent);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(repainted); // the event loop ran while waiting
    // While the call still runs, later calls are refused at once.
    EXPECT_TRUE(thread.silent());
    clock.restart();
    EXPECT_THROW(thread.run<int>([] { return 2; }), ScannerSilent);
    EXPECT_LT(clock.elapsed(), 300);
    // Once the library returns, the layer answers again.
    *hang.released = true;
    ASSERT_TRUE(waitFor([&] { return !thread.silent(); }));
    EXPECT_EQ(thread.run<int>([] { return 2; }), 2);
}

TEST(ScannerThreadTest, ALongCallThatShowsLifeIsWaitedFor) {
    // The layer's clock moves only when the job says so: ten blocks of data,
    // each 150 ms after the last (under the 200 ms bound), 1.5 s in all.
    // After each block the job waits until the waiting caller has looked at
    // the clock again, so it judges every block, however the machine
    // schedules the threads; without the signs of life it would see 300 ms
    // of silence at the second block. (The caller's wait runs on a thread of
    // its own: every look from outside the scanner's thread is the caller's.)
    struct Clock {
        std::atomic<qint64> ms{0};
        std::atomic<int> callerLooks{0};
        std::atomic<std::thread::id> scanner{};
    };
    auto clock = std::make_shared<Clock>();
    ScannerThread thread([clock] { clock->scanner = std::this_thread::get_id(); }, {}, 200, [clock] {
        if (std::this_thread::get_id() != clock->scanner.load())
            ++clock->callerLooks;
        return clock->ms.load();
    });
    EXPECT_EQ(thread.run<int>([clock] {
        for (int block = 0; block < 10; ++block) {
            clock->ms += 150;
            ScannerThread::alive();
            const int looked = clock->callerLooks;
            for (int i = 0; i < 10000 && clock->callerLooks == looked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 10;
    }),
              10);
    EXPECT_EQ(clock->ms.load(), 1500);
    EXPECT_FALSE(thread.silent());
    // Errors of the library reach the caller.
    EXPECT_THROW(thread.run<int>([]() -> int { throw std::runtime_error("Invalid argument"); }), std::runtime_error);
}

// The window thread waits for the scanner as for any work elsewhere: it goes
// on turning and counts as waiting, and the clerk's click meanwhile reaches
// its window once the scanner has answered, not while it scans.
TEST(ScannerThreadTest, TheWindowThreadsWaitHoldsTheClerksInputUntilTheScannerAnswers) {
    struct ClickCounter : QObject {
        int presses = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            return QObject::event(e);
        }
    } window;
    ScannerThread thread({}, {}, 60000);
    Hang hang;
    bool waiting = false;
    int pressesDuringTheScan = -1;
    QTimer::singleShot(0, [&] {
        waiting = plat::offThreadWorkRunning();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        pressesDuringTheScan = window.presses;
        *hang.released = true; // the page comes
    });
    EXPECT_EQ(thread.run<int>(hang.job()), 1);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(pressesDuringTheScan, 0);
    EXPECT_EQ(window.presses, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

TEST(ScannerThreadTest, StartAndEndRunOnTheThreadUnlessAHungCallIsLetGo) {
    auto ended = std::make_shared<std::atomic<int>>(0);
    std::thread::id startedOn, ranOn;
    {
        ScannerThread thread([&] { startedOn = std::this_thread::get_id(); }, [ended] { ++*ended; }, 1000);
        ranOn = thread.run<std::thread::id>([] { return std::this_thread::get_id(); });
    }
    EXPECT_EQ(startedOn, ranOn);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(*ended, 1);

    // A hung call: the object goes at once, the library is not ended under it.
    Hang hang;
    QElapsedTimer clock;
    {
        ScannerThread thread({}, [ended] { ++*ended; }, 100);
        EXPECT_THROW(thread.run<int>(hang.job()), ScannerSilent);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 1000);
    *hang.released = true;
    ASSERT_TRUE(waitFor([&] { return hang.finished->load(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(*ended, 1);
}
