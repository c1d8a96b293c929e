#pragma once

#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

// A command of the main window given as the clerk gives it: its key (the
// Ctrl+Alt+letter the menus and the navigation pane show) typed on the main
// window, the active one. What the command opens modally runs before this
// returns.
inline void typeCommandKey(TMainForm& form, const QString& command) {
    QAction* action = form.Command(command);
    ASSERT_TRUE(action) << command.toStdString();
    const QKeySequence key = action->shortcut();
    ASSERT_FALSE(key.isEmpty()) << command.toStdString() << " has no key";
    if (!clicks::activate(&form))
        return;
    QTest::keyClick(form.windowHandle(), key[0].key(), key[0].keyboardModifiers());
}

// A child window of the main window brought in front as the clerk brings it:
// the Window menu opened (it lists the windows as it opens) and the window's
// entry clicked (the menu shows the title with its ampersands doubled).
inline void bringToFront(TMainForm& form, QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame && frame->mdiArea()->activeSubWindow() == frame)
        return;
    clicks::openMenu(form.WindowMenu);
    if (testing::Test::HasFatalFailure())
        return;
    const QString title = QString(window->windowTitle()).replace('&', "&&");
    QAction* listed = nullptr;
    for (QAction* a : form.WindowMenu->actions())
        if (!a->isSeparator() && a->text().contains(title))
            listed = a;
    if (!listed)
        QTest::keyClick(form.WindowMenu, Qt::Key_Escape);
    ASSERT_TRUE(listed) << window->windowTitle().toStdString() << " is not in the Window menu";
    QTest::mouseClick(form.WindowMenu, Qt::LeftButton, Qt::NoModifier,
                      form.WindowMenu->actionGeometry(listed).center());
    ASSERT_TRUE(testing_support::waitFor([frame] { return !frame || frame->mdiArea()->activeSubWindow() == frame; }))
        << window->windowTitle().toStdString() << " did not come in front on its Window menu entry";
}

// A child window of the main window closed as the clerk closes it: brought
// in front, then File, "Close Active Window". What closing asks is answered
// by the test's clerk meanwhile. True once the window is gone or hidden (a
// window that refuses to close stays).
inline bool closeChildWindow(TMainForm& form, QWidget* window) {
    const QPointer<QWidget> alive(window);
    bringToFront(form, window);
    if (testing::Test::HasFatalFailure())
        return false;
    const std::string closed = testing_support::describedWidget(window) + " closed by Close Active Window";
    clicks::chooseFromMenu(form.FileMenu, form.Command(QStringLiteral("CloseActiveWindowItem")));
    if (testing::Test::HasFatalFailure())
        return false;
    // A window refuses to close while a window it depends on is open: the
    // kinds the main window counts as open say which.
    return testing_support::waitForStep(
        closed, [&alive] { return !alive || !alive->isVisible(); },
        [&form] { return "child windows open (by kind): 0x" + QString::number(form.OpenChildForms(), 16).toStdString(); });
}

// The program left as the clerk leaves it: File, "Exit". True once the main
// window is hidden.
inline bool exitProgram(TMainForm& form) {
    clicks::chooseFromMenu(form.FileMenu, form.Command(QStringLiteral("ExitItem")));
    if (testing::Test::HasFatalFailure())
        return false;
    return testing_support::waitForStep("the main window closed by Exit",
                                        [&form] { return !form.isVisible(); });
}
