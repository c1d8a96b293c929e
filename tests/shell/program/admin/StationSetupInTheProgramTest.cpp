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
#include "tests/shell/program/PrinterChoiceClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Types `letters` into a closed box, which picks the first item starting with them.
void pickInStationBox(QWidget* box, const char* letters) {
    clicks::clickToFocus(box);
    QTest::keyClicks(box, QLatin1String(letters));
}

// The clerk's answer to the options dialogs the test opens from the Tools
// menu (the welcome's options, before `armed`, are left to the clerk): the
// page holding `button` brought up by a click on its tab, `before` run on
// the dialog, `button` clicked (the dialog it opens is answered meanwhile)
// and the options left with Cancel. Run from a timer of its own, so that the
// clerk goes on answering what the button opens.
struct OptionsButtonAnswer {
    bool armed = false;
    std::function<QAbstractButton*(TfOptions*)> button;
    std::function<void(TfOptions*)> before;
    int answered = 0;
    QPointer<QWidget> pending;
    bool operator()(QWidget* modal) {
        auto* options = qobject_cast<TfOptions*>(modal);
        if (!options || !armed)
            return false;
        if (pending == modal)
            return true;
        pending = modal;
        QTimer::singleShot(0, options, [this, options] {
            QAbstractButton* target = button(options);
            EXPECT_TRUE(printer_clicks::clickTab(options->pcOptions, target));
            if (before)
                before(options);
            EXPECT_FALSE(target->isHidden());
            EXPECT_TRUE(target->isEnabled());
            clicks::clickButton(target);
            clicks::clickButton(options->btnCancel);
            ++answered;
        });
        return true;
    }
};

// The options opened from the Tools menu and answered by `answer`; true once
// the dialog is gone.
bool openOptionsAndWait(RunningProgram& program, OptionsButtonAnswer& answer) {
    const int before = answer.answered;
    answer.armed = true;
    printer_clicks::openOptions(program.form());
    return waitFor([&] { return answer.answered > before && !QApplication::activeModalWidget(); }, 30000);
}

} // namespace

TEST(StationSetupInTheProgram, FilterTypedInTheDialogIsTheOneTheRecoveryApplies) {
    // The filter dialog, opened twice from the options' station page: the
    // first time the clerk types two rules and takes them with OK, the
    // second looks at what it shows and leaves it with Cancel.
    int filtersShown = 0;
    QPointer<QWidget> lastFilters;
    QString reg0, make1;
    bool not1 = false;
    int own2 = 0;
    OptionsButtonAnswer options;
    options.button = [](TfOptions* o) { return o->station->btnFilters; };
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal))
            return true;
        auto* filters = qobject_cast<TfFilters*>(modal);
        if (!filters)
            return false;
        if (lastFilters == modal)
            return true;
        lastFilters = modal;
        if (++filtersShown == 1) {
            // Rule 1: individually owned new vehicles on a transfer, any make.
            pickInStationBox(filters->cbOwn[0], "I");
            pickInStationBox(filters->cbVeh[0], "N");
            pickInStationBox(filters->cbReg[0], "TR");
            // Rule 2: used vehicles of any make but Toyota.
            pickInStationBox(filters->cbVeh[1], "U");
            clicks::clickButton(filters->cbNot[1]);
            pickInStationBox(filters->cbMake[1], "TOYO");
            clicks::clickButton(filters->btnOK);
        } else {
            reg0 = filters->cbReg[0]->currentText();
            make1 = filters->cbMake[1]->currentText();
            not1 = filters->cbNot[1]->isChecked();
            own2 = filters->cbOwn[2]->currentIndex();
            clicks::clickButton(filters->btnCancel);
        }
        return true;
    });
    RunningProgram program;
    // A remote station: so its configuration says before the program starts
    // (the options keep the station type behind the support password).
    TGlobal().SetStationType(3);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(OptionsRegistry().filters);

    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(filtersShown, 1);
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
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(filtersShown, 2);
    EXPECT_EQ(reg0, "TRANSFER|T");
    EXPECT_EQ(make1, "TOYOTA (TOYT)|TOYT");
    EXPECT_TRUE(not1);
    EXPECT_EQ(own2, -1);
    EXPECT_EQ(Settings->RTCFilter(), "I,N,T,FALSE,,,U,,TRUE,TOYT,,,,FALSE,,,,,FALSE,");
}

TEST(StationSetupInTheProgram, StoresTypedInTheMultiStoreDialogAreTheDirectImportsStores) {
    int step = 0;
    int companyRow = -1;
    QStringList refusals;
    OptionsButtonAnswer options;
    options.button = [](TfOptions* o) { return o->import->btnMultiStoreSetup; };
    options.before = [&companyRow](TfOptions* o) {
        // The active company is the one selected on the direct-import page.
        companyRow = o->import->CompanyList->currentRow();
        if (!o->import->cbMultiStore->isChecked())
            clicks::clickButton(o->import->cbMultiStore);
    };
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal))
            return true;
        auto* setup = qobject_cast<TfrmMultiStoreSetup*>(modal);
        if (!setup)
            return false;
        // ADD clicked; the name typed and Return (the focus goes on to the
        // ID), the ID typed and Return (saved).
        const auto add = [setup](const char* name, const char* id) {
            clicks::clickButton(setup->btnAdd);
            ProgramClerk::typeIn(setup->edStoreName, QLatin1String(name), false);
            QTest::keyClick(setup->edStoreName, Qt::Key_Return);
            if (!waitFor([setup] { return setup->edStoreId->hasFocus(); }, 15000)) {
                ADD_FAILURE() << "Return in the store name did not go on to the store ID";
                return;
            }
            QTest::keyClick(setup->edStoreId, Qt::Key_A, Qt::ControlModifier);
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
            // Cancel drops the change; the dialog, which has no OK, is left
            // with Escape.
            clicks::clickButton(setup->btnCancel);
            clicks::press(setup, Qt::Key_Escape);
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

    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    EXPECT_GE(companyRow, 0);
    EXPECT_EQ(step, 4);
    EXPECT_EQ(refusals, QStringList{"Store ID exists. Please enter an unique store ID"});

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
