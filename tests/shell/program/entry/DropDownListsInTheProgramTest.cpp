// The open lists of the drop-down boxes in the running program on the
// demonstration company show every item whole: the insurers of a deal's
// Vehicle page (their names are longer than the box), opened by the clerk's
// Alt+Down, and the drop-downs of the maintenance windows, the field
// defaults of a template and an owner's county, opened by a click. Pictures
// of the insurer list are kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

// What an open list showed: the box, its widest item's text and width, and
// the width the list gave its items.
struct ListSeen {
    QString box, widest;
    int widestWidth = 0;
    int shownWidth = 0;
    bool opened = false;
};

// The texts the open list of `box` shows, one per item.
QStringList dropDownTexts(const QComboBox* box) {
    QStringList texts;
    const auto* map = qobject_cast<const TMapComboBox*>(box);
    for (int i = 0; i < box->count(); ++i)
        texts << (map ? map->listText(i) : box->itemText(i));
    return texts;
}

// Measures the open list of `box` (opened by the caller) and closes it with
// Escape.
ListSeen seeOpenList(QComboBox* box) {
    ListSeen seen;
    seen.box = box->objectName();
    QAbstractItemView* list = box->view();
    seen.opened = testing_support::waitFor([list] { return list->isVisible(); }, 5000);
    const QFontMetrics metrics(list->font());
    for (const QString& text : dropDownTexts(box))
        if (metrics.horizontalAdvance(text) > seen.widestWidth) {
            seen.widestWidth = metrics.horizontalAdvance(text);
            seen.widest = text;
        }
    seen.shownWidth = list->viewport()->width();
    if (seen.opened) {
        pressAsClerk(list, Qt::Key_Escape);
        testing_support::waitForStep(
            "the list of " + seen.box.toStdString() + " closed on Escape",
            [list] { return !list->isVisible(); }, 5000);
    }
    return seen;
}

// A list shows its items whole when its items have their text's width and a
// little room.
void expectWhole(const ListSeen& seen) {
    EXPECT_TRUE(seen.opened) << seen.box.toStdString();
    EXPECT_GE(seen.shownWidth, seen.widestWidth + 4)
        << seen.box.toStdString() << ": \"" << seen.widest.toStdString() << "\" needs " << seen.widestWidth
        << ", the list gives " << seen.shownWidth;
}

} // namespace

// The insurer boxes of the Vehicle page: the clerk reaches the box and opens
// its list with Alt+Down; the longest names show whole.
TEST(DropDownListsInTheProgram, TheInsurerListShowsEveryNameWhole) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "S0000001"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    for (FieldId field : {FieldId::mcbVehInsuranceCompany, FieldId::mcbVehMVAInsuranceCode}) {
        auto* box = qobject_cast<QComboBox*>(entry->binder().widget(field));
        ASSERT_TRUE(box);
        entry_keys::focus(entry, box);
        if (box->view()->isVisible()) // a click opens the list; the clerk closes it first
            pressAsClerk(box->view(), Qt::Key_Escape);
        ASSERT_TRUE(testing_support::waitFor([box] { return !box->view()->isVisible(); }));
        pressAsClerk(box, Qt::Key_Down, Qt::AltModifier);
        if (field == FieldId::mcbVehInsuranceCompany && testing_support::waitFor([box] { return box->view()->isVisible(); }))
            box->view()->window()->grab().save(entry_keys::screenFile("drop-down-insurers")); // the open list
        const ListSeen seen = seeOpenList(box);
        expectWhole(seen);
        if (field == FieldId::mcbVehInsuranceCompany) {
            EXPECT_GT(seen.widestWidth, box->width()) << "the names are longer than the box";
        }
    }
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// Maintenance > Default templates, the template opened: every drop-down of
// the field defaults, opened by a click; then Maintenance > Owner, whose
// empty page opens a new owner: the county list.
TEST(DropDownListsInTheProgram, TheMaintenanceDropDownsShowTheirItemsWhole) {
    QList<ListSeen> seen;
    int editors = 0;
    // Every drop-down of a window shown with items, its list opened by a
    // click on the box's arrow; page by page, each brought up by a click on
    // its tab.
    const auto openShown = [&seen](QWidget* page) {
        for (QComboBox* box : page->findChildren<QComboBox*>()) {
            if (box->count() == 0 || !box->isVisible() || !box->isEnabled())
                continue;
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
            seen << seeOpenList(box);
        }
    };
    const auto openEach = [&openShown](QWidget* window) {
        auto* tabs = window->findChild<QTabWidget*>();
        if (!tabs) {
            openShown(window);
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
            if (!testing_support::waitForStep(
                    "the tab " + tabs->tabText(i).toStdString() + " brought up by its click",
                    [tabs, i] { return tabs->currentIndex() == i; }, 5000))
                continue;
            openShown(tabs->widget(i));
        }
    };
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* defaults = qobject_cast<TEditDefaultsForm*>(modal)) {
            if (editors == 0) {
                ++editors;
                QTimer::singleShot(0, defaults, [&, defaults] {
                    openEach(defaults);
                    QTest::mouseClick(defaults->ExitButton, Qt::LeftButton);
                });
            }
            return true;
        }
        if (auto* owner = qobject_cast<TfRecordMaint*>(modal)) {
            if (editors == 1) {
                ++editors;
                QTimer::singleShot(0, owner, [&, owner] {
                    openEach(owner);
                    pressAsClerk(QApplication::focusWidget() ? QApplication::focusWidget() : owner, Qt::Key_Escape);
                });
            }
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    TfMaintView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = qobject_cast<TfMaintView*>(form.ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(MaintPage::DefaultTemplates) && view->lvMaint->model()->rowCount() > 0 &&
               !QApplication::activeModalWidget();
    }));
    ASSERT_TRUE(list_rows::clickRow(view->lvMaint, 0));
    QWidget* open = view->findChild<QToolBar*>()->widgetForAction(view->tbOpen);
    QTimer::singleShot(0, open, [open] { QTest::mouseClick(open, Qt::LeftButton); });
    ASSERT_TRUE(waitFor([&] { return editors == 1 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return editors == 2 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();

    QStringList boxes;
    for (const ListSeen& s : std::as_const(seen)) {
        boxes << s.box;
        expectWhole(s);
    }
    for (const char* box : {"VehMake", "VehType", "VehBody", "ExtraTax", "OwnCounty", "cbCounty"})
        EXPECT_TRUE(boxes.contains(box)) << box << " in " << boxes.join(", ").toStdString();
}
