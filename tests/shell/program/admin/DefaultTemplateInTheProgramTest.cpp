// A default template's insurer in the running program on the demonstration
// company. A template an earlier version stored with the insurer's code cut
// to four characters (STATE FARM, 2517) holds it whole again after the
// start, and a deal made from it carries 25178. In Maintenance > Default
// Template the insurer code's "..." opens the ID selection of insurers,
// code and name; the insurer the clerk finds there by its name fills both
// boxes whole, Exit keeps them in the template, and the next deal New makes
// from it carries that code.
#include "core/MainWindowServices.h"
#include "core/data/TGenTable.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "platform/db/Database.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using F = FieldId;
using testing_support::waitFor;

// The default template's stored defaults of the insurer, "InsCo=..." and
// "InsCode=...", sorted.
QStringList templateInsurer() {
    QStringList rows;
    db::Database& company = db::Database::dbCompany();
    for (const char* field : {"InsCo", "InsCode"})
        rows << QStringLiteral("%1=%2").arg(
                    field, company
                               .scalar("select DefaultValue from [Default] where TemplateId = 1 and FieldName = ?",
                                       {QString::fromLatin1(field)})
                               .toString());
    return rows;
}

} // namespace

TEST(DefaultTemplateInTheProgram, TheInsurersCodeReachesTheDealWhole) {
    QStringList picked;
    QString shownInEditor = "<not opened>";
    int editors = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (ProgramClerk::PickIdByName(modal, "GEICO INDEMNITY CO", picked))
            return true;
        auto* defaults = qobject_cast<TEditDefaultsForm*>(modal);
        if (!defaults)
            return ProgramClerk::NewDealOfType(modal, RegNew::dtTitleRegistration);
        if (!ProgramClerk::FirstAsked(defaults))
            return true;
        ++editors;
        // The code's "..." opens a window of its own: clicked from a timer
        // of its own; Exit once the choice is back in the boxes.
        QPointer<TEditDefaultsForm> guard(defaults);
        QTimer::singleShot(0, [&, guard] {
            if (!guard)
                return;
            shownInEditor = qobject_cast<QLineEdit*>(guard->control("InsCode"))->text();
            auto* button = guard->findChild<QToolButton*>("InsCodeButton");
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            if (guard)
                QTest::mouseClick(guard->ExitButton, Qt::LeftButton);
        });
        return true;
    });
    RunningProgram program;
    // Written by an earlier version: its box kept four characters.
    ASSERT_TRUE(program.startAfter([] {
        db::Database& company = db::Database::atPath(TGenTable::CompanyFolder(1));
        company.execSql("delete from [Default] where TemplateId = 1 and FieldName in ('InsCo', 'InsCode')");
        for (const auto& [field, value] :
             {std::pair{"InsCo", "STATE FARM MUTUAL AUTO INS CO"}, std::pair{"InsCode", "2517"}})
            company.execSql("insert into [Default] (TemplateId, TableName, FieldName, DefaultValue) "
                            "values (1, 'REGT.DB', ?, ?)",
                            {QString::fromLatin1(field), QString::fromLatin1(value)});
    }));
    program.form().showMaximized();
    EXPECT_EQ(templateInsurer(), (QStringList{"InsCo=STATE FARM MUTUAL AUTO INS CO", "InsCode=25178"}));

    // A deal made from it carries the code whole.
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    QString control = entry->session().currentControl();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbVehMVAInsuranceCode), "25178");
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "InsCode"), "25178");

    // Maintenance > Default Template, the template opened, the code's "...".
    typeCommandKey(program.form(), "actDefineDefaults");
    TfMaintView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(MaintPage::DefaultTemplates) && view->lvMaint->model()->rowCount() > 0 &&
               !QApplication::activeModalWidget();
    }));
    ASSERT_TRUE(list_rows::clickRow(view->lvMaint, 0));
    QWidget* open = view->findChild<QToolBar*>()->widgetForAction(view->tbOpen);
    QTimer::singleShot(0, open, [open] { QTest::mouseClick(open, Qt::LeftButton); });
    ASSERT_TRUE(waitFor([&] { return editors == 1 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(shownInEditor, "25178");
    EXPECT_EQ(picked, QStringList{"22055 GEICO INDEMNITY CO"});
    EXPECT_EQ(templateInsurer(), (QStringList{"InsCo=GEICO INDEMNITY CO", "InsCode=22055"}));
    ASSERT_TRUE(closeChildWindow(program.form(), view));

    // The next deal New makes from the template: its code whole.
    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    control = entry->session().currentControl();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbVehMVAInsuranceCode), "22055");
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "InsCode"), "22055");
    EXPECT_EQ(RunningProgram::regt(control, "InsCo"), "GEICO INDEMNITY CO");
}
