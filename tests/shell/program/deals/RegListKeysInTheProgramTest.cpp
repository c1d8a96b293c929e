// The registration list worked from the keyboard in the running program, on
// the demonstration's deals brought in by Get Deals: the first click on a
// row gives the list the keyboard, Enter (the main keyboard's or the
// keypad's) opens the marked deal as a double click and Alt+O do, and after
// Exit the deal just left is marked again, so the clerk goes on from it.
// Deals only looked at are stored as before.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

const QStringList kImported{"A0000001", "A0000002", "A0000003"};

QMap<QString, QStringList> storedDeals() {
    QMap<QString, QStringList> rows;
    for (const QString& control : kImported)
        rows[control] = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    return rows;
}

// The entry window once it shows `control`; nullptr when it did not come up.
RegEntryWindow* shownDeal(const QString& control) {
    if (!waitFor([&control] {
            RegEntryWindow* entry = RegEntryWindow::Instance();
            return entry && entry->activations() >= 1 && entry->session().currentControl() == control;
        }))
        return nullptr;
    return RegEntryWindow::Instance();
}

// Exit pressed in the entry window (Alt+X); true once the list is the
// active window again with the keyboard on its rows.
bool exitToList(RegEntryWindow* entry, TfrmReglist* list) {
    QPointer<RegEntryWindow> alive(entry);
    clicks::press(entry, Qt::Key_X, Qt::AltModifier);
    if (!waitFor([&alive] { return alive.isNull(); }) || !waitFor([list] { return list->IsActiveForm(); }))
        return false;
    if (waitFor([list] { return clicks::holdsFocus(list->lvRegListGrid); }))
        return true;
    QWidget* focus = QApplication::focusWidget();
    ADD_FAILURE() << "back in the list the keyboard is on "
                  << (focus ? focus->metaObject()->className() : "nothing") << " not on the rows";
    return false;
}

// The control number of the list's current row ("" without one).
QString currentRow(TfrmReglist* list) {
    const QModelIndex current = list->lvRegListGrid->currentIndex();
    return current.isValid() ? list->model->rowAt(current.row()).control() : QString();
}

} // namespace

TEST(RegListKeysInTheProgram, EnterOpensTheMarkedDealAndExitComesBackToIt) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();

    // Get Deals brings the three deals in and shows the first.
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    RegEntryWindow* entry = shownDeal("A0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QMap<QString, QStringList> before = storedDeals();
    ASSERT_EQ(before.size(), 3);
    for (const QString& control : kImported)
        ASSERT_FALSE(before[control].isEmpty()) << control.toStdString() << " not imported";

    // Exit: the deal just left is marked again and is the list's current row.
    ASSERT_TRUE(exitToList(entry, list));
    EXPECT_EQ(clicks::selectedDeals(list), QStringList{"A0000001"});
    EXPECT_EQ(currentRow(list), "A0000001");

    // A list opened anew marks nothing; the first click on a row gives the
    // rows the keyboard, and Enter opens that deal alone.
    clicks::press(list, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() == nullptr; }));
    list = program.registrationList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(clicks::selectedDeals(list).isEmpty());
    ASSERT_TRUE(clicks::clickRow(list, "A0000002"));
    EXPECT_TRUE(waitFor([list] { return clicks::holdsFocus(list->lvRegListGrid); }))
        << "the focus is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                               : "nothing");
    clicks::press(list, Qt::Key_Return);
    entry = shownDeal("A0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().list().count(), 1);

    // Back in the list the deal is marked; the keypad's Enter opens it again.
    ASSERT_TRUE(exitToList(entry, list));
    EXPECT_EQ(clicks::selectedDeals(list), QStringList{"A0000002"});
    EXPECT_EQ(currentRow(list), "A0000002");
    clicks::press(list, Qt::Key_Enter, Qt::KeypadModifier);
    entry = shownDeal("A0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(exitToList(entry, list));

    // Unmarked with Ctrl and a click, Enter opens nothing and says why.
    ASSERT_TRUE(clicks::clickRow(list, "A0000002", Qt::ControlModifier));
    ASSERT_TRUE(clicks::selectedDeals(list).isEmpty());
    clerk.boxes.clear();
    clicks::press(list, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&clerk] { return clerk.boxes.contains("No registrations selected"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RegEntryWindow::Instance(), nullptr);

    // Only looked at: every deal is stored as it was imported.
    const QMap<QString, QStringList> after = storedDeals();
    for (const QString& control : kImported)
        EXPECT_EQ(after[control], before[control]) << control.toStdString();
}
