#pragma once

#include "tests/common/TestTimeFactor.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// A widget test's answer to the modal dialog its next key or click brings
// up: `act` runs once on the first modal dialog of type D shown (looked for
// every 20 ms), as a clerk answers a window once it is up, whatever work the
// window runs before it comes. The clerk's key comes after the window's
// queued work, so an answer queued for the loop's next turn would look
// before the dialog opened.
// A dialog that never comes fails the test naming `step` once the wait's
// bound is out, and the answer goes (it answers no later test's dialog). A
// dialog `act` leaves open fails the test and is rejected, instead of
// hanging it.
template <typename D>
void onNextDialog(std::function<void(D*)> act, const std::string& step = "the dialog the key opens") {
    constexpr int tick = 20;
    auto* timer = new QTimer;
    timer->setInterval(tick);
    const int ticks = scaledBound(30000) / tick;
    QObject::connect(timer, &QTimer::timeout, [timer, act, step, ticks, waited = 0]() mutable {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++waited < ticks)
                return;
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << step << " never came up";
            return;
        }
        timer->stop();
        timer->deleteLater();
        const QPointer<QDialog> alive(dialog);
        act(dialog);
        if (alive)
            QTimer::singleShot(scaledBound(10000), alive, [alive, step] {
                if (!alive->isVisible())
                    return;
                ADD_FAILURE() << step << " stayed open after the test's answer";
                alive->reject();
            });
    });
    timer->start();
}

} // namespace testing_support
