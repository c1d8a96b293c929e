// What the clerk sees of the administration windows in the running program:
// the navigation pane opens on Process and keeps the page the clerk chose;
// the About credits and the support prompt's "not set up" text stand whole;
// the backup listing shows dates as mm/dd/yyyy; the company's Max Price is
// money; and the hover help of a pane button goes with the click that opens
// a window, instead of standing over it. Each screen is kept as a picture
// (screens/, one per display platform).
#include "core/data/TCompany.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/windows/TInvListForm.h"
#include "platform/db/Database.h"
#include "shell/admin/backup/TDateSelDlg.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/backup/TZipLogForm.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/mainwindow/THoverHelp.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolBox>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <zip.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// The page of the navigation pane on show.
QString panePageShown(TMainForm& form) {
    return form.napMain->currentWidget() ? form.napMain->currentWidget()->objectName() : QString();
}

// Opens a menu of the main window by its Alt key and picks the entries of
// `letters` in turn (a submenu's letter opens it).
void pickFromMenu(TMainForm& form, Qt::Key menuKey, const QList<Qt::Key>& letters) {
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), menuKey, Qt::AltModifier);
    QMenu* before = nullptr;
    for (Qt::Key letter : letters) {
        QMenu* shown = nullptr;
        // The menu the letter before opened (a submenu opens on top).
        ASSERT_TRUE(waitFor([&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return shown != nullptr && shown != before;
        }));
        before = shown;

        // The last letter runs a command that may open a modal window:
        // typed from a timer, so this function returns first.
        if (letter == letters.last())
            QTimer::singleShot(0, shown, [shown, letter] { pressAsClerk(shown, letter); });
        else
            pressAsClerk(shown, letter);
    }
}

// A label shows its text whole: as tall as its text needs at its width, and
// inside its window.
bool labelWhole(QLabel* label) {
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    return label->isVisible() && label->height() >= label->heightForWidth(label->width()) &&
           label->window()->rect().contains(inWindow);
}

} // namespace

TEST(AdminLooksInTheProgram, ThePaneOpensOnProcessAndKeepsThePageTheClerkChose) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    EXPECT_EQ(panePageShown(form), "Process");
    entry_keys::shoot(&form, "pane-at-start");

    // The clerk clicks the Reports header; opening and closing a window
    // (which lays the pane's states out again) leaves it there.
    QAbstractButton* reportsHeader = nullptr;
    for (QAbstractButton* b : form.napMain->findChildren<QAbstractButton*>())
        if (b->text() == "Reports" && !qobject_cast<QToolButton*>(b))
            reportsHeader = b;
    ASSERT_NE(reportsHeader, nullptr);
    QTest::mouseClick(reportsHeader, Qt::LeftButton);
    EXPECT_EQ(panePageShown(form), "Reports");
    TfrmReglist* list = program.registrationList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(closeChildWindow(form, list));
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() == nullptr; }));
    EXPECT_EQ(panePageShown(form), "Reports");
}

TEST(AdminLooksInTheProgram, AboutBoxShowsEveryCreditWhole) {
    bool seen = false;
    QStringList creditLines;
    bool scrolls = true;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* about = qobject_cast<TAboutBox*>(modal);
        if (!about)
            return false;
        seen = true;
        creditLines = about->jvsPoweredBy->toPlainText().split('\n');
        scrolls = about->jvsPoweredBy->horizontalScrollBar()->isVisible() ||
                  about->jvsPoweredBy->verticalScrollBar()->isVisible();
        entry_keys::shoot(about, "about-box");
        QTest::mouseClick(about->OkBtn, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    pickFromMenu(program.form(), Qt::Key_H, {Qt::Key_A});
    ASSERT_TRUE(waitFor([&] { return seen && !QApplication::activeModalWidget(); }));
    EXPECT_GE(creditLines.size(), 10);
    EXPECT_FALSE(scrolls) << "the credits need scrolling to be read";
}

TEST(AdminLooksInTheProgram, TheSupportPromptSaysWholeThatSupportAccessIsNotSetUp) {
    bool seen = false;
    bool whole = false;
    QString text;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* prompt = qobject_cast<TPasswordDlg*>(modal);
        if (!prompt)
            return false;
        seen = true;
        text = prompt->lblNotSetUp->text();
        whole = labelWhole(prompt->lblNotSetUp);
        entry_keys::shoot(prompt, "support-prompt-not-set-up");
        QTest::mouseClick(prompt->CancelBtn, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // Inventory > Edit > Root Mode asks for the support password.
    clicks::activate(&program.form());
    QTest::keyClick(program.form().windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() != nullptr; }));
    TInvListForm* window = TInvListForm::Instance();
    QTest::mouseClick(window->EditBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    pressAsClerk(QApplication::activePopupWidget(), Qt::Key_R);
    ASSERT_TRUE(waitFor([&] { return seen && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(text, TPasswordDlg::NotSetUpText());
    EXPECT_TRUE(whole);
    clicks::clickButton(window->ExitBtn);
    EXPECT_TRUE(waitFor([] { return TInvListForm::Instance() == nullptr; }));
}

TEST(AdminLooksInTheProgram, TheBackupListingShowsDatesAsMonthDayYear) {
    QStringList row;
    bool listed = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* dates = qobject_cast<TDateSelDlg*>(modal)) {
            // The archive offered first, taken with Enter.
            pressAsClerk(dates->DateListBox, Qt::Key_Return);

            return true;
        }
        auto* listing = qobject_cast<TZipLogForm*>(modal);
        if (!listing)
            return false;
        if (QTreeWidgetItem* first = listing->FilesLb->topLevelItem(0))
            for (int c = 0; c < listing->FilesLb->columnCount(); ++c)
                row << first->text(c);
        listed = true;
        entry_keys::shoot(listing, "backup-listing");
        QTest::mouseClick(listing->ExitBtn, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // An archive of the company's Backup folder as the backup writes it:
    // one entry of 12/14/2026 2:05 PM.
    const QString folder = ActiveCompany->Folder + "/Backup/";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(folder + "20261214pre.zip").constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        static const QByteArray body(123456, 'x');
        zip_source_t* source = zip_source_buffer(z, body.constData(), zip_uint64_t(body.size()), 0);
        const zip_int64_t index = zip_file_add(z, "DATA/plovan.sqlite", source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0);
        const time_t when = QDateTime(QDate(2026, 12, 14), QTime(14, 5)).toSecsSinceEpoch();
        ASSERT_EQ(zip_file_set_mtime(z, zip_uint64_t(index), when, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    // Tools > View Logs > Backup.
    pickFromMenu(program.form(), Qt::Key_T, {Qt::Key_V, Qt::Key_B});
    ASSERT_TRUE(waitFor([&] { return listed && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_GE(row.size(), 5);
    EXPECT_EQ(row[0], "plovan.sqlite");
    EXPECT_EQ(row[1], "12/14/2026");
    EXPECT_EQ(row[2], "2:05 PM");
    EXPECT_EQ(row[3], "123,456");
}

// Maintenance > Company: the company's Max Price is shown and typed as
// money, stored as whole cents; a new company starts at $99,999.00.
TEST(AdminLooksInTheProgram, MaxPriceIsMoney) {
    struct Seen {
        QString shown, afterTyping, newShown;
    } seen;
    bool done = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfCompMaint*>(modal);
        if (!editor || !seen.shown.isEmpty())
            return editor != nullptr;
        seen.shown = editor->cedtMaxVehPrice->text();
        entry_keys::shoot(editor, "company-max-price");
        QTest::mouseClick(editor->cedtMaxVehPrice, Qt::LeftButton);
        // Entered, the box selects its amount; typing replaces it.
        testing_support::waitForStep("the Max Price box entered by its click selecting its amount",
                                     [&] { return editor->cedtMaxVehPrice->hasSelectedText(); });
        typeAsClerk(editor->cedtMaxVehPrice, "30000");
        pressAsClerk(editor->cedtMaxVehPrice, Qt::Key_Tab);
        seen.afterTyping = editor->cedtMaxVehPrice->text();
        // The save may tell something: clicked from a timer of its own, so
        // the clerk goes on answering.
        QTimer::singleShot(0, editor, [&, editor] {
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            QTest::mouseClick(editor->tlbNew, Qt::LeftButton);
            seen.newShown = editor->cedtMaxVehPrice->text();
            QTest::mouseClick(editor->tlbCancel, Qt::LeftButton);
            done = true;
            QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const int id = ActiveCompany->CompanyId;
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("update Company set MaxPrice = '2500000' where CompanyId = ?", {id});
    clicks::activate(&program.form());
    QTest::keyClick(program.form().windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    TfMaintView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(MaintPage::Company) && view->lvMaint->model()->rowCount() > 0 &&
               !QApplication::activeModalWidget();
    }));
    const QPoint at = view->lvMaint->visualRect(view->lvMaint->model()->index(0, 0)).center();
    QTest::mouseClick(view->lvMaint->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return done && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen.shown, "$25,000.00");
    EXPECT_EQ(seen.afterTyping, "$30,000.00");
    EXPECT_EQ(data.scalar("select MaxPrice from Company where CompanyId = ?", {id}).toString(), "3000000");
    EXPECT_EQ(seen.newShown, "$99,999.00");
    EXPECT_TRUE(closeChildWindow(program.form(), view));
}

// The clerk points at the Registration button of the pane, reads its help,
// and clicks: the list opens and the help is gone with the click (it stood
// over the list's Status and Control columns).
TEST(AdminLooksInTheProgram, TheHoverHelpOfAPaneButtonGoesWithTheClickThatOpensAWindow) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    QToolButton* button = form.PaneButton("actShowRegList");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(panePageShown(form), "Process");
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(waitFor([] { return HoverHelp().isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(HoverHelp().isVisible());
    EXPECT_FALSE(HoverHelp().tmrHoverEnter->isActive()); // nothing brings it back
    entry_keys::shoot(&form, "registration-list-after-a-pane-click");
}
