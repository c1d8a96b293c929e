// Work in steps beside the clerk: each window-thread step in a turn of the
// event loop of its own, a worker step on another thread while the loop goes
// on turning, the end told once, with what a step threw (the steps after it
// not run); what is left run in a row when it must be done at once, a
// worker step in flight waited for as any work elsewhere.

#include "platform/SteppedWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs `work` to its end, the event loop turning; the end's failure text
// ("" when none).
QString runToEnd(plat::SteppedWork*& work, std::vector<plat::SteppedWork::Step> steps)
{
    QString told = QStringLiteral("never ended");
    QEventLoop loop;
    work = new plat::SteppedWork(std::move(steps), [&](std::exception_ptr failure) {
        told.clear();
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            told = QString::fromUtf8(e.what());
        }
        loop.quit();
    });
    work->start();
    loop.exec();
    return told;
}

TEST(SteppedWorkTest, EachStepHasATurnOfItsOwnAndTheWorkerStepRunsBesideTheLoop)
{
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    QStringList done;
    std::promise<void> released;
    QThread* workerThread = nullptr;
    // Each step notes whether the ticker turned since the one before.
    const auto note = [&](const QString& what) {
        done << QStringLiteral("%1@%2").arg(what, turns > 0 ? "turned" : "same turn");
        turns = 0;
    };
    plat::SteppedWork* work = nullptr;
    const QString told = runToEnd(work, {
        {[&] { note("one"); }},
        {[&] { note("two"); }},
        {[&, future = released.get_future().share()] {
             // Ends only once the window thread has turned after it began.
             workerThread = QThread::currentThread();
             QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { released.set_value(); }, Qt::QueuedConnection);
             future.wait();
         },
         true},
        {[&] { note("three"); }},
    });
    EXPECT_EQ(told, "");
    EXPECT_EQ(done, QStringList({"one@turned", "two@turned", "three@turned"}));
    EXPECT_NE(workerThread, nullptr);
    EXPECT_NE(workerThread, QThread::currentThread());
    EXPECT_FALSE(work->running());
    delete work;
}

TEST(SteppedWorkTest, AStepThatThrowsEndsTheWorkWithItsFailure)
{
    for (const bool offThread : {false, true}) {
        SCOPED_TRACE(offThread ? "worker step" : "window-thread step");
        QStringList done;
        plat::SteppedWork* work = nullptr;
        const QString told = runToEnd(work, {
            {[&] { done << "before"; }},
            {[] { throw std::runtime_error("the disk is full"); }, offThread},
            {[&] { done << "after"; }},
        });
        EXPECT_EQ(told, "the disk is full");
        EXPECT_EQ(done, QStringList({"before"}));
        delete work;
    }
}

TEST(SteppedWorkTest, WhatIsLeftRunsInARowWhenItMustBeDoneAtOnce)
{
    QStringList done;
    int ends = 0;
    plat::SteppedWork work({{[&] { done << "one"; }}, {[&] { done << "two"; }, true}, {[&] { done << "three"; }}},
                           [&](std::exception_ptr failure) {
                               EXPECT_FALSE(failure);
                               ++ends;
                           });
    work.start();
    work.finishHere();
    EXPECT_EQ(done, QStringList({"one", "two", "three"}));
    EXPECT_EQ(ends, 1);
    // The turn the start asked for finds nothing left.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(done.size(), 3);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(work.running());
}

// A worker step in flight that waits for long (another station's lock) is
// waited for as any work elsewhere when the rest must run at once: the
// window thread turns meanwhile (here it is what lets the step end), and
// the clerk's click meanwhile arrives after the work.
TEST(SteppedWorkTest, FinishingHereWaitsForTheWorkerStepAsForAnyWorkElsewhere)
{
    struct ClickCounter : QObject {
        int presses = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress) ++presses;
            return QObject::event(e);
        }
    } window;
    std::promise<void> released;
    std::atomic<bool> started{false};
    QStringList done;
    plat::SteppedWork work({{[&, future = released.get_future().share()] {
                                 started = true;
                                 future.wait();
                             },
                             true},
                            {[&] { done << "after"; }}},
                           {});
    work.start();
    while (!started)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    int pressesDuringTheWait = -1;
    QTimer::singleShot(0, [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        pressesDuringTheWait = window.presses;
        released.set_value();
    });
    work.finishHere();
    EXPECT_EQ(done, QStringList{"after"});
    EXPECT_FALSE(work.running());
    EXPECT_EQ(pressesDuringTheWait, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

} // namespace
