// The window thread's wait for work off it, with the clerk's Cancel: while
// the work runs, a click on the Cancel button reaches it and Escape cancels;
// every other click and key is dropped, so nothing starts in the middle of
// the work. Once the wait is over, input goes where it is sent again.

#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

namespace {

// Counts the presses (mouse and key) it receives.
struct PressCounter : QObject {
    int presses = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) ++presses;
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

    click(&other);
    type(&other, Qt::Key_Escape);
    EXPECT_EQ(other.presses, 2);
    EXPECT_EQ(cancels, 1);
}

} // namespace
