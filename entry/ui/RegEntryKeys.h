#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <optional>

class QAction;
class QEvent;
class QKeyEvent;
class QObject;
class RegEntryWindow;

// The entry window's keys, as its event filter sees them before any box:
// the window's own command keys (they win over the main window's menu
// mnemonics), a tab's Alt key, Page Up and Page Down through the deal list,
// the key rules of the form's fields, and the clerk's Tab, Shift+Tab and
// Enter that alone may leave a page through its jump panel. A key typed into
// a dialog over the window is the dialog's.
class RegEntryKeys {
public:
    explicit RegEntryKeys(RegEntryWindow& window) : w_(window) {}

    // What the window's event filter answers for the event; none when the
    // form's base filter decides.
    std::optional<bool> filter(QObject* watched, QEvent* event);
    // The window's enabled action whose shortcut the key is (nullptr when none).
    QAction* ownShortcut(const QKeyEvent* key) const;
    // Set while a key of the clerk's that moves on to the next or previous
    // box (Tab, Shift+Tab, Enter) is delivered: only such a move leaves a
    // page through its jump panel, never a focus move of the program's (a
    // focused box being disabled while a deal loads).
    bool movingOn() const { return movingOn_; }

private:
    // True when a key sent to `watched` is the window's: one of its own
    // widgets or a drop-down of one, not a dialog over it.
    bool ownsKeysOf(QObject* watched) const;
    // True when the box the focus is in refuses to be left (its check said
    // why, and the clerk stays in it).
    bool refusedToLeave() const;
    // True when a press of the mouse on `watched` would move the focus
    // from the window's focused box to another of its widgets.
    bool clickLeavesFocus(QObject* watched) const;
    // The page whose tab carries the key as its Alt key (Shell when none).
    static EntryPage pageOfKey(const QKeyEvent* key);
    // An Alt key with a character that no command of the window took: a
    // tab's key brings its page up (when the tab is shown), the main
    // window's own keys go to the main window, and no box ever sees it.
    void altKeyPressed(const QKeyEvent* key);

    RegEntryWindow& w_;
    bool movingOn_ = false;
};
