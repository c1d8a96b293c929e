#include "tests/common/ClerkTyping.h"

#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

namespace {

// The queued calls delivered on the window thread while it lives, but for
// those to `own` (the round's own marker).
class QueuedCallCount : public QObject {
public:
    explicit QueuedCallCount(const QObject* own) : own_(own) { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCallCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int calls() const { return calls_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MetaCall && receiver != own_)
            ++calls_;
        return false;
    }

private:
    const QObject* own_;
    int calls_ = 0;
};

// Rounds of queued work run between two keys at most: a chain of queued
// rules ends within a few; work that queues itself again for ever (a
// poll) is left to the loop after them.
constexpr int QueuedRounds = 20;

// Where a clerk's key goes now (see the header). An open popup takes the
// keys in the part of it that holds its focus, or else takes them (an
// opened list of a list box: its rows).
QWidget* keyReceiver(QWidget* box) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == box || popup->isAncestorOf(box))
            return box;
        if (QWidget* focused = popup->focusWidget())
            return focused;
        for (QWidget* part : popup->findChildren<QWidget*>())
            if (part->isVisible() && part->isEnabled() && part->focusPolicy() != Qt::NoFocus)
                return part;
        return popup;
    }
    QWidget* focused = QApplication::focusWidget();
    QWidget* window = box->window();
    return focused && (focused == window || window->isAncestorOf(focused)) ? focused : box;
}

} // namespace

void runQueuedWork() {
    for (int round = 0; round < QueuedRounds; ++round) {
        // Everything queued before this marker has run once the marker has.
        QObject marker;
        const QueuedCallCount count(&marker);
        bool reached = false;
        QMetaObject::invokeMethod(&marker, [&reached] { reached = true; }, Qt::QueuedConnection);
        if (!waitForStep("the window's queued work done before the clerk's next key", [&reached] { return reached; },
                         [] { return windowSystemSeen(); }))
            return;
        if (count.calls() == 0)
            return;
    }
}

void typeAsClerk(QWidget* box, const QString& keys) {
    if (!box) {
        ADD_FAILURE() << "no box to type \"" << keys.toStdString() << "\" into";
        return;
    }
    const QPointer<QWidget> alive(box);
    runQueuedWork();
    for (QChar c : keys) {
        if (!alive) {
            ADD_FAILURE() << "the box closed before the clerk's key '" << QString(c).toStdString() << "' of \""
                          << keys.toStdString() << "\"";
            return;
        }
        const char latin = c.toLatin1();
        if (!latin) {
            ADD_FAILURE() << "the clerk's keys type Latin-1 characters only, not '" << QString(c).toStdString()
                          << "'";
            return;
        }
        QTest::keyClick(keyReceiver(alive), latin);
        runQueuedWork();
    }
}

void pressAsClerk(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!box) {
        ADD_FAILURE() << "no box to press the key " << key << " in";
        return;
    }
    const QPointer<QWidget> alive(box);
    runQueuedWork();
    if (!alive) {
        ADD_FAILURE() << "the box closed before the clerk's key " << key;
        return;
    }
    QTest::keyClick(keyReceiver(alive), key, modifiers);
}

} // namespace testing_support
