#pragma once

#include <QKeySequence>
#include <QList>
#include <QStringList>

// Who gets an Alt key that the main window's menu bar and the active child
// window both offer. The menu bar's captions ("&File", "&Tools", ...) give
// their letters as Alt keys; a child window shown in the window area offers
// Alt keys of its own ("&Transmit" on Alt+T). Both live in one top-level
// window, so the key alone cannot tell them apart: the active child's own key
// wins while that child is active, and the menu's letter opens its menu when
// no child claims the key.
enum class AltKeyOwner {
    Nobody,      // neither the child nor a menu offers the key
    ActiveChild, // one of the active child's available commands
    MenuBar,     // the menu whose caption carries the letter
};

class MenuKeyClash {
public:
    // The menu bar's captions, left to right.
    explicit MenuKeyClash(const QStringList& menuCaptions);

    // The index of the caption whose letter is `key`; -1 when none is.
    int MenuOfKey(const QKeySequence& key) const;

    // Who `key` belongs to, given the Alt keys of the active child's
    // commands that can run now (empty when no child is active).
    AltKeyOwner OwnerOf(const QKeySequence& key, const QList<QKeySequence>& activeChildKeys) const;

private:
    QList<QKeySequence> letters_;
};
