// The options dialog's two set-up dialogs in the running program: the remote
// title clerk filter typed into its boxes is the text the recovery applies,
// and the store list typed into the multi-store dialog is the list the
// direct import offers.
#include "core/config/OptionsRegistry.h"
#include "shell/admin/options/TfraImportOptions.h"
#include "shell/admin/options/TfraStationOptions.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "core/forms/controls/TMapComboBox.h"
#include "dealer/import/TQUZDirectImport.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "host/workflow/recovery/RecoveryRules.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Types `letters` into a closed box, which picks the first item starting with them.
void pickInStationBox(QWidget* box, const char* letters) {
    clicks::clickToFocus(box);
    QTest::keyClicks(box, QLatin1String(letters));
}

} // namespace

TEST(StationSetupInTheProgram, FilterTypedInTheDialogIsTheOneTheRecoveryApplies) {
    bool typed = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* filters = qobject_cast<TfFilters*>(modal);
        if (!filters)
            return false;
        if (!typed) {
            typed = true;
            // Rule 1: individually owned new vehicles on a transfer, any make.
            pickInStationBox(filters->cbOwn[0], "I");
            pickInStationBox(filters->cbVeh[0], "N");
            pickInStationBox(filters->cbReg[0], "TR");
            // Rule 2: used vehicles of any make but Toyota.
            pickInStationBox(filters->cbVeh[1], "U");
            clicks::clickButton(filters->cbNot[1]);
            pickInStationBox(filters->cbMake[1], "TOYO");
            clicks::clickButton(filters->btnOK);
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(OptionsRegistry().filters);
    Settings->SetStationType(3);

    TfOptions options(&program.form());
    options.show();
    ASSERT_FALSE(options.station->btnFilters->isHidden());
    ASSERT_TRUE(options.station->btnFilters->isEnabled());
    options.station->btnFilters->click();
    ASSERT_TRUE(typed);
    EXPECT_EQ(Settings->RTCFilter(), "I,N,T,FALSE,,,U,,TRUE,TOYT,,,,FALSE,,,,,FALSE,");
    const auto allows = [](const char* owner, const char* vehicle, const char* kind, const char* make) {
        return RecoveryFilterAllows(Settings->RTCFilter(), Settings->StationType(),
                                    {QLatin1String(owner), QLatin1String(vehicle), QLatin1String(kind),
                                     QLatin1String(make)});
    };
    EXPECT_TRUE(allows("I", "N", "T", "FORD"));
    EXPECT_FALSE(allows("C", "N", "T", "FORD"));
    EXPECT_TRUE(allows("C", "U", "N", "FORD"));
    EXPECT_FALSE(allows("C", "U", "N", "TOYT"));

    // Opened again, the dialog shows what was stored; Cancel keeps it.
    TfFilters again(&options);
    EXPECT_EQ(again.cbReg[0]->currentText(), "TRANSFER|T");
    EXPECT_EQ(again.cbMake[1]->currentText(), "TOYOTA (TOYT)|TOYT");
    EXPECT_TRUE(again.cbNot[1]->isChecked());
    EXPECT_EQ(again.cbOwn[2]->currentIndex(), -1);
    options.reject();
}

TEST(StationSetupInTheProgram, StoresTypedInTheMultiStoreDialogAreTheDirectImportsStores) {
    int step = 0;
    QStringList refusals;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        auto* setup = qobject_cast<TfrmMultiStoreSetup*>(modal);
        if (!setup)
            return false;
        const auto add = [setup](const char* name, const char* id) {
            setup->btnAdd->click();
            QTest::keyClicks(setup->edStoreName, QLatin1String(name));
            QTest::keyClick(setup->edStoreName, Qt::Key_Return);
            QTest::keyClicks(setup->edStoreId, QLatin1String(id));
            QTest::keyClick(setup->edStoreId, Qt::Key_Return);
        };
        switch (step++) {
        case 0:
            EXPECT_EQ(setup->sgDataGrid->rowCount(), 0);
            add("TOWSON", "T1");
            break;
        case 1:
            add("ANNAPOLIS", "A7");
            break;
        case 2:
            // The same ID: refused with a message box, which the clerk answers
            // once this round has returned; the panel stays open.
            QTimer::singleShot(0, setup, [add] { add("GLEN BURNIE", " A7 "); });
            break;
        case 3:
            if (boxes.isEmpty()) {
                --step; // the refusal is still to come
                break;
            }
            refusals = boxes;
            EXPECT_EQ(setup->CurrentMode(), TfrmMultiStoreSetup::Mode::Add);
            setup->btnCancel->click();
            setup->reject();
            break;
        default:
            break;
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(OptionsRegistry().multiStoreSetup);
    clerk.boxes.clear();
    const QString code = ActiveCompany->QELCode;

    TfOptions options(&program.form());
    options.show();
    // The active company is the one selected on the direct-import page.
    ASSERT_GE(options.import->CompanyList->currentRow(), 0);
    if (!options.import->cbMultiStore->isChecked())
        options.import->cbMultiStore->click();
    ASSERT_FALSE(options.import->btnMultiStoreSetup->isHidden());
    options.import->btnMultiStoreSetup->click();
    EXPECT_EQ(step, 4);
    EXPECT_EQ(refusals, QStringList{"Store ID exists. Please enter an unique store ID"});
    options.reject();

    Settings->SetDirImpDefaultImportBy("SN");
    Settings->SetMultiStoreDirectImport(code, true);
    TDealImportParams params;
    params.CompanyCode = code;
    TfrmQUZDirectImport dialog(params);
    ASSERT_EQ(dialog.mcbStoreIds->count(), 2);
    EXPECT_EQ(dialog.mcbStoreIds->itemText(0), "TOWSON");
    EXPECT_EQ(dialog.mcbStoreIds->itemData(0).toString(), "T1");
    EXPECT_EQ(dialog.mcbStoreIds->itemText(1), "ANNAPOLIS");
    EXPECT_EQ(dialog.mcbStoreIds->itemData(1).toString(), "A7");
}

// A data root set up by an older version, whose station 1 is still named
// "MAIN STATION": the next start of the program names it "THIS STATION", so
// the clerk who edits only its terminal id in the options is not told the
// name is wrong.
TEST(StationSetupInTheProgram, AnOldRootsMainStationIsThisStationAfterTheNextStart) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString folder = TCompany::FolderOf(ActiveCompany->CompanyId);
    const auto stationOne = [&] {
        return db::Database::atPath(folder).scalar("select Name from Stations where IvStationIdCode = 1").toString();
    };
    EXPECT_EQ(stationOne(), "THIS STATION");
    program.stop();
    db::Database::atPath(folder).execSql("update Stations set Name = 'MAIN STATION' where IvStationIdCode = 1");
    ASSERT_TRUE(program.start());
    EXPECT_EQ(stationOne(), "THIS STATION");
    EXPECT_FALSE(clerk.boxes.join('|').contains("THIS STATION")) << clerk.boxes.join('|').toStdString();
}
