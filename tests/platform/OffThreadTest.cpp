// The window thread's wait for work off it: while the work runs the clerk's
// clicks and keys are held and reach their windows, in their order, once it
// has ended; with the clerk's Cancel, a click on the Cancel button reaches
// it at once and Escape cancels. Nothing starts work off the window thread
// while it waits for other work; a plain wait may. A pump inside work on
// the window thread holds the clerk's input the same way.

#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QList>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

namespace {

// Counts the presses (mouse and key) it receives, and the keys in order.
struct PressCounter : QObject {
    int presses = 0;
    QList<int> keys;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) ++presses;
        if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
        return QObject::event(e);
    }
};

void click(QObject* receiver)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
}

void type(QObject* receiver, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
}

TEST(OffThreadTest, OnlyTheClerksCancelIsTakenWhileTheWorkRuns)
{
    PressCounter cancelButton, other;
    std::promise<void> cancelled;
    int cancels = 0;
    const plat::ClerkCancel cancel{&cancelButton, [&] {
                                       if (++cancels == 1) cancelled.set_value();
                                   }};
    bool waiting = false;
    QTimer::singleShot(0, [&] {
        waiting = plat::offThreadWorkRunning();
        click(&other);
        type(&other, Qt::Key_A);
        click(&cancelButton);
        type(&other, Qt::Key_Escape);
    });
    // The work ends once the clerk cancelled it, as a call aborted does.
    plat::runOffThread([future = cancelled.get_future().share()] { future.wait(); }, cancel);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(other.presses, 0);
    EXPECT_EQ(cancelButton.presses, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(plat::offThreadWorkRunning());

    // The click and the key held meanwhile arrive once the caller is back in
    // the event loop; Escape now goes where it is sent.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(other.presses, 2);
    EXPECT_EQ(other.keys, QList<int>{Qt::Key_A});
    click(&other);
    type(&other, Qt::Key_Escape);
    EXPECT_EQ(other.presses, 4);
    EXPECT_EQ(cancels, 1);
}

TEST(OffThreadTest, KeysAndClicksWaitForTheWorkAndArriveAfterItInTheirOrder)
{
    PressCounter window;
    std::promise<void> typed;
    int pressesDuringTheWork = -1;
    QTimer::singleShot(0, [&] {
        type(&window, Qt::Key_1);
        click(&window);
        type(&window, Qt::Key_2);
        type(&window, Qt::Key_Escape); // no Cancel: held like any key
        type(&window, Qt::Key_3);
        typed.set_value();
    });
    plat::runOffThread([&, future = typed.get_future().share()] {
        future.wait();
        pressesDuringTheWork = window.presses;
    });
    EXPECT_EQ(pressesDuringTheWork, 0);
    // What the caller does right after the wait comes before the held input.
    EXPECT_EQ(window.presses, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 5);
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Escape, Qt::Key_3}));
}

TEST(OffThreadTest, ATimerCannotStartWorkWhileTheWindowThreadWaitsForOther)
{
    std::promise<void> tried;
    bool refused = false;
    int secondRuns = 0;
    QTimer::singleShot(0, [&] {
        try {
            plat::runOffThread([&] { ++secondRuns; });
        } catch (const plat::WorkStillRunning&) {
            refused = true;
        }
        tried.set_value();
    });
    int firstRuns = 0;
    plat::runOffThread([&, future = tried.get_future().share()] {
        future.wait();
        ++firstRuns;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(firstRuns, 1);

    // Once the wait is over, work starts again.
    plat::runOffThread([&] { ++secondRuns; });
    EXPECT_EQ(secondRuns, 1);
}

// A wait for something elsewhere (a lock another station holds) may come
// while the window thread already waits for work (a timer asked for it):
// it waits inside that wait, the clerk's input held by both, where more
// work would be refused.
TEST(OffThreadTest, AWaitForSomethingElsewhereMayComeWhileTheWindowThreadWaitsForWork)
{
    PressCounter window;
    std::promise<void> innerDone;
    std::promise<void> released;
    bool innerWaited = false;
    int pressesDuringTheWaits = -1;
    QTimer::singleShot(0, [&] {
        click(&window);
        plat::waitOffThread([future = released.get_future().share()] { future.wait(); });
        innerWaited = true;
        pressesDuringTheWaits = window.presses;
        innerDone.set_value();
    });
    plat::runOffThread([&, future = innerDone.get_future().share()] {
        released.set_value();
        future.wait();
    });
    EXPECT_TRUE(innerWaited);
    EXPECT_EQ(pressesDuringTheWaits, 0);
    EXPECT_FALSE(plat::offThreadWorkRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

// Work that stays on the window thread lets what is pending run between its
// steps (a posted paint, a timer): the clerk's clicks and keys that come
// meanwhile are held and reach their windows after the work, in their
// order, and the window thread counts as busy with work, so the night
// does not start in the middle of it.
TEST(OffThreadTest, APumpInsideWorkRunsWhatIsPendingButHoldsTheClerksInput)
{
    PressCounter window;
    bool busy = false;
    bool pendingRan = false;
    QTimer::singleShot(0, [&] {
        busy = plat::offThreadWorkRunning();
        pendingRan = true;
        type(&window, Qt::Key_1);
        click(&window);
        type(&window, Qt::Key_2);
    });
    while (!pendingRan)
        plat::pumpEventsHoldingInput();
    EXPECT_TRUE(busy);
    EXPECT_EQ(window.presses, 0);
    EXPECT_FALSE(plat::offThreadWorkRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 3);
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_1, Qt::Key_2}));
}

TEST(OffThreadTest, WhatTheWorkThrowsComesOutOnTheCallingThread)
{
    EXPECT_THROW(plat::runOffThread([] { throw std::runtime_error("disk full"); }), std::runtime_error);
    EXPECT_FALSE(plat::offThreadWorkRunning());
}

} // namespace
