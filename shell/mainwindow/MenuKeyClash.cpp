/*
 * Decides between a child window's Alt keys and the menu bar's by comparing key sequences, with
 * the menu letters worked out once at construction.
 */
#include "shell/mainwindow/MenuKeyClash.h"

MenuKeyClash::MenuKeyClash(const QStringList& menuCaptions) {
    letters_.reserve(menuCaptions.size());
    // A caption without a letter still adds an empty entry, so positions here match the menus'.
    for (const QString& caption : menuCaptions) letters_ << QKeySequence::mnemonic(caption);
}

int MenuKeyClash::MenuOfKey(const QKeySequence& key) const {
    if (key.isEmpty()) return -1;
    for (int i = 0; i < letters_.size(); ++i)
        if (!letters_.at(i).isEmpty() && letters_.at(i) == key) return i;
    return -1;
}

AltKeyOwner MenuKeyClash::OwnerOf(const QKeySequence& key, const QList<QKeySequence>& activeChildKeys) const {
    if (key.isEmpty()) return AltKeyOwner::Nobody;
    if (activeChildKeys.contains(key)) return AltKeyOwner::ActiveChild;
    if (MenuOfKey(key) >= 0) return AltKeyOwner::MenuBar;
    return AltKeyOwner::Nobody;
}
