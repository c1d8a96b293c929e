#pragma once

#include <QString>
#include <Qt>

class QWidget;

// The clerk's keys as they arrive at the running program, for every test
// that types into a window: one key at a time, and between two keys the
// window's queued work runs (a rule a key queued with a zero-time timer, a
// queued signal, what that work queued in turn), as it runs between two keys
// of a clerk's hand. QTest's keyClicks delivers a whole text without letting
// the event loop run, so a rule queued by the first key ran only after the
// last one, and a box's rule that fights the clerk's typing (a default put
// back into a box half typed) went unseen.
//
// Each key goes where a clerk's key goes: into the open popup (a list box's
// opened list, a menu, a completion list) when one is open, else to the
// widget holding the keyboard focus when that lies in the window of `box`,
// else to `box` (a window the display does not make active, in a widget
// test). A test reaches the box first, by the clerk's click or key, and
// then types.
namespace testing_support {

// Runs the window's queued work: the calls queued so far, and those they
// queue in turn, until a round queues nothing more (or a bound of rounds,
// for work that queues itself for ever). A modal window that work opens is
// answered meanwhile by the test's clerk, whose timer runs in the loop.
void runQueuedWork();

// The clerk typing `keys` (Latin-1 characters) into `box` as above: the
// work queued before the first key runs first, then each key is delivered
// and the window's queued work runs after it, so that what the test reads
// next is what the clerk sees once the typing stopped.
void typeAsClerk(QWidget* box, const QString& keys);

// The clerk pressing one key (with `modifiers` held) into `box` as above,
// once the window's queued work has run. What the key starts is left to
// run on: a test that waits for it watches it under way (a run's window
// that comes and goes).
void pressAsClerk(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace testing_support
