// One maintenance editor at a time in the running program: while an owner's
// editor is up, the clerk's keys for the Owner, Lien and Insurance pages (and
// the view's New) open no second editor; the first stays in front, the view
// keeps its page, and once the editor is left the keys work again.
#include "core/MainWindowServices.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::settle;

namespace {

int visibleRecordEditors() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TfRecordMaint*>(w) && w->isVisible())
            ++n;
    return n;
}

} // namespace

TEST(MaintEditorOnceInTheProgram, PageKeysWhileAnEditorIsUpOpenNoSecondEditor) {
    struct Seen {
        QString title;     // the editor in front when the keys were typed
        int editors = 0;   // editors up after the keys
        bool sameInFront = false;
        int viewPage = -1; // the view's page after the keys
    };
    QList<Seen> seen;
    QPointer<TfMaintView> view;
    bool typeKeys = true;
    TMainForm* main = nullptr;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = dynamic_cast<TfRecordMaint*>(modal);
        if (!editor)
            return false;
        if (typeKeys) {
            typeKeys = false;
            Seen s;
            s.title = editor->windowTitle();
            // The page keys of the navigation pane, typed into the editor.
            for (Qt::Key key : {Qt::Key_O, Qt::Key_L, Qt::Key_U, Qt::Key_N}) {
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
                pressAsClerk(focus, key, Qt::ControlModifier | Qt::AltModifier);
            }
            settle();
            s.editors = visibleRecordEditors();
            s.sameInFront = QApplication::activeModalWidget() == editor;
            if (auto* shown = main ? qobject_cast<TfMaintView*>(main->ChildWindow(ChildKind::MaintenanceView)) : nullptr)
                s.viewPage = shown->Page();
            seen << s;
        }
        // The page keys as the test types them carry their letters, which
        // the focused box takes (a clerk's Ctrl+Alt key carries none): the
        // clerk gives that typing up with Cancel, as Escape would save it.
        if (editor->tlbCancel->isEnabled())
            QTest::mouseClick(editor->tlbCancel, Qt::LeftButton);
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
        pressAsClerk(focus, Qt::Key_Escape);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    main = &form;

    // Maintenance > Owner with its keys: the page has no owner yet, so a new
    // owner's editor opens at once.
    clicks::activate(&form);
    QTimer::singleShot(0, [&form] {
        QTest::keyClick(form.windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    });
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty() && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    view = qobject_cast<TfMaintView*>(form.ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(seen[0].title, "Owner Maintenance");
    EXPECT_EQ(seen[0].editors, 1);
    EXPECT_TRUE(seen[0].sameInFront);
    EXPECT_EQ(seen[0].viewPage, int(MaintPage::Owner)); // not switched under the editor
    EXPECT_EQ(visibleRecordEditors(), 0);
    EXPECT_EQ(view->Page(), int(MaintPage::Owner));

    // With the editor gone, the Lien key switches the view's page.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return view->Page() == int(MaintPage::Lienholder) && !QApplication::activeModalWidget(); }));
}
