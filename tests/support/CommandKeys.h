#pragma once

#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ListClicks.h"

#include <QAction>
#include <QKeySequence>
#include <QTest>
#include <gtest/gtest.h>

// A command of the main window given as the clerk gives it: its key (the
// Ctrl+Alt+letter the menus and the navigation pane show) typed on the main
// window, the active one. What the command opens modally runs before this
// returns.
inline void typeCommandKey(TMainForm& form, const QString& command) {
    QAction* action = form.Command(command);
    ASSERT_TRUE(action) << command.toStdString();
    const QKeySequence key = action->shortcut();
    ASSERT_FALSE(key.isEmpty()) << command.toStdString() << " has no key";
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), key[0].key(), key[0].keyboardModifiers());
}
