// The options dialog's two set-up dialogs in the running program, reached
// as the clerk reaches them: the remote title clerk filter typed into its
// boxes is the text the recovery applies, and the store list typed into the
// multi-store dialog is the list the direct import of Get Deals offers.
#include "core/config/OptionsRegistry.h"
#include "core/config/TQELIniFile.h"
#include "shell/admin/options/TfraImportOptions.h"
#include "shell/admin/options/TfraStationOptions.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "host/workflow/recovery/RecoveryRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SupportPasswordKeys.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// Types `letters` into a closed box, which picks the first item starting with them.
void pickInStationBox(QWidget* box, const char* letters) {
    clicks::clickToFocus(box);
    typeAsClerk(box, QLatin1String(letters));
}

// The clerk's work in the options dialogs the test opens from the Tools
// menu (the welcome's options, before `armed`, are left to the clerk):
// `steps` clicks and types on the dialog and leaves it with OK or Cancel;
// a dialog the steps left open (a step failed) is left with Cancel. Run
// from a timer of its own, so that the clerk goes on answering what the
// steps open.
struct OptionsRound {
    bool armed = false;
    std::function<void(TfOptions*)> steps;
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
            steps(options);
            if (options->isVisible())
                clicks::clickButton(options->btnCancel);
            ++answered;
        });
        return true;
    }
};

// A click on a box or button of the options' pages, scrolled into view
// first as the clerk scrolls the page to it.
void clickInOptions(QAbstractButton* button) {
    EXPECT_TRUE(printer_clicks::scrollIntoView(button));
    clicks::clickButton(button);
}

// The options opened from the Tools menu and worked by `round`; true once
// the dialog is gone.
bool openOptionsAndWait(RunningProgram& program, OptionsRound& round) {
    const int before = round.answered;
    round.armed = true;
    printer_clicks::openOptions(program.form());
    return testing_support::waitForStep("the options dialog answered and gone", [&] {
        return round.answered > before && !QApplication::activeModalWidget();
    });
}

// The company's deals and staged imports as stored: their count and
// control numbers.
QString dealsAndStagedImports() {
    db::Database& company = db::Database::dbCompany();
    return company
               .scalar("select count(*) || ':' || ifnull(group_concat(Control), '') from "
                       "(select Control from Regt order by Control)")
               .toString() +
           "/" + company.scalar("select count(*) from RegtImport").toString();
}

} // namespace

TEST(StationSetupInTheProgram, FilterTypedInTheDialogIsTheOneTheRecoveryApplies) {
    // The filter dialog, opened twice from the options' station page: the
    // first time the clerk, given the support password, makes the station a
    // remote title clerk station, types two rules, takes them with OK and
    // the options with OK; the second looks at what it shows and leaves it
    // and the options with Cancel.
    int filtersShown = 0;
    QPointer<QWidget> lastFilters;
    QString reg0, make1;
    bool not1 = false;
    int own2 = 0;
    OptionsRound options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal) || support_password::answer(modal))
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
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(OptionsRegistry().filters);
    support_password::setUpSiteKeys();

    options.steps = [](TfOptions* o) {
        TfraStationOptions* station = o->station;
        ASSERT_TRUE(printer_clicks::clickTab(o->pcOptions, station));
        // The station type is locked behind the support password.
        ASSERT_FALSE(station->typeRadios[3]->isEnabled());
        clickInOptions(station->btnPassword);
        ASSERT_TRUE(waitFor([station] { return station->typeRadios[3]->isEnabled(); }));
        clickInOptions(station->typeRadios[3]);
        ASSERT_TRUE(waitFor([station] { return station->btnFilters->isEnabled(); }));
        clickInOptions(station->btnFilters);
        clicks::clickButton(o->btnOK);
    };
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(filtersShown, 1);
    EXPECT_EQ(Settings->StationType(), 3);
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

    // Opened again, the dialog shows what was stored; Cancel keeps it. A
    // remote station's filters open without the password.
    options.steps = [](TfOptions* o) {
        TfraStationOptions* station = o->station;
        ASSERT_TRUE(printer_clicks::clickTab(o->pcOptions, station));
        ASSERT_TRUE(station->btnFilters->isEnabled());
        clickInOptions(station->btnFilters);
        clicks::clickButton(o->btnCancel);
    };
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(filtersShown, 2);
    EXPECT_EQ(reg0, "TRANSFER|T");
    EXPECT_EQ(make1, "TOYOTA (TOYT)|TOYT");
    EXPECT_TRUE(not1);
    EXPECT_EQ(own2, -1);
    EXPECT_EQ(Settings->RTCFilter(), "I,N,T,FALSE,,,U,,TRUE,TOYT,,,,FALSE,,,,,FALSE,");
}

namespace {

// The direct import set up on the options' General page as the clerk sets
// it up: Direct Import chosen, deals looked up by stock number, the
// company's dealer system and enterprise, "Multi Store Setup" ticked and
// the stores typed into the multi-store dialog, the set saved and the
// options left with OK. Get Deals on the registration list then opens the
// direct-import request, which offers those stores in the order typed and
// takes one picked by the clerk's keys; left with Cancel, it brings no deal
// in. `companyCode` empty: in the demonstration company; else in a company
// of that code, made as the company editor makes it, the clerk logged on to
// it.
void storesTypedInTheMultiStoreDialogAreOffered(const QString& companyCode) {
    int step = 0;
    int companyRow = -1;
    QStringList refusals;
    OptionsRound options;
    options.steps = [&companyRow](TfOptions* o) {
        TfraImportOptions* import = o->import;
        ASSERT_TRUE(printer_clicks::clickTab(o->pcOptions, import));
        clickInOptions(import->chkDirectImport);
        ASSERT_TRUE(waitFor([import] { return import->cbDMS->isVisible(); }));
        ASSERT_TRUE(printer_clicks::scrollIntoView(import->mcbImportBy));
        ASSERT_TRUE(printer_clicks::pickInComboBox(import->mcbImportBy, "Stock Number"));
        // The active company is the one selected in the company list.
        companyRow = import->CompanyList->currentRow();
        ASSERT_TRUE(printer_clicks::scrollIntoView(import->cbDMS));
        ASSERT_TRUE(printer_clicks::pickInComboBox(import->cbDMS, "ADP"));
        ASSERT_TRUE(printer_clicks::scrollIntoView(import->edEntpriseID));
        ProgramClerk::typeIn(import->edEntpriseID, "E100", false);
        if (!import->cbMultiStore->isChecked())
            clickInOptions(import->cbMultiStore);
        ASSERT_TRUE(waitFor([import] { return import->btnMultiStoreSetup->isVisible(); }));
        clickInOptions(import->btnMultiStoreSetup); // the stores, typed in the dialog it opens
        clickInOptions(import->btnAddQUZConfgData); // Save
        entry_keys::shoot(o, "options-direct-import");
        clicks::clickButton(o->btnOK);
    };
    QPointer<QWidget> lastRequest;
    bool requestSeen = false;
    QString requestCaption;
    bool storesShown = false;
    QStringList offeredStores;
    QString pickedStore;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal))
            return true;
        if (auto* request = dynamic_cast<TfrmQUZDirectImport*>(modal)) {
            if (lastRequest == modal)
                return true;
            lastRequest = modal;
            requestSeen = true;
            requestCaption = request->lblDealNum->text();
            storesShown = request->pnlStorId->isVisible();
            for (int i = 0; i < request->mcbStoreIds->count(); ++i)
                offeredStores << request->mcbStoreIds->itemText(i) + "=" +
                                     request->mcbStoreIds->itemData(i).toString();
            ProgramClerk::pickIn(request->mcbStoreIds, "ANN");
            pickedStore = request->mcbStoreIds->currentData().toString();
            entry_keys::shoot(request, "direct-import-request");
            clicks::clickButton(request->btnCancel);
            return true;
        }
        auto* setup = qobject_cast<TfrmMultiStoreSetup*>(modal);
        if (!setup)
            return false;
        // ADD clicked; the name typed and Return (the focus goes on to the
        // ID), the ID typed and Return (saved).
        const auto add = [setup](const char* name, const char* id) {
            clicks::clickButton(setup->btnAdd);
            ProgramClerk::typeIn(setup->edStoreName, QLatin1String(name), false);
            pressAsClerk(setup->edStoreName, Qt::Key_Return);
            if (!testing_support::waitForStep(
                    "Return in the store name gone on to the store ID",
                    [setup] { return setup->edStoreId->hasFocus(); }, 15000))
                return;
            pressAsClerk(setup->edStoreId, Qt::Key_A, Qt::ControlModifier);
            typeAsClerk(setup->edStoreId, QLatin1String(id));
            pressAsClerk(setup->edStoreId, Qt::Key_Return);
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
            boxes.clear();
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
    if (companyCode.isEmpty()) {
        ASSERT_TRUE(program.start());
    } else {
        // The second company is there from an earlier day, stored as the
        // company editor stores it.
        int companyId = 0;
        ASSERT_TRUE(program.startAfter([&] {
            companyId = MaintView::CreateCompany(
                {{"Name1", "SECOND MOTORS"}, {"QELCode", companyCode}, {"CompType", "D"}});
            clerk.logonCompany = "SECOND MOTORS";
        })) << clerk.boxes.join('|').toStdString();
        ASSERT_GT(companyId, 0);
        ASSERT_EQ(ActiveCompany->QELCode, companyCode);
    }
    ASSERT_TRUE(OptionsRegistry().multiStoreSetup);
    clerk.boxes.clear();
    const QString code = ActiveCompany->QELCode;

    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    EXPECT_GE(companyRow, 0);
    EXPECT_EQ(step, 4);
    EXPECT_EQ(refusals, QStringList{"Store ID exists. Please enter an unique store ID"});
    EXPECT_EQ(clerk.boxes, QStringList{"Direct Import Configuration is Saved!"});
    EXPECT_EQ(Settings->ImportType(), "D");
    EXPECT_EQ(Settings->DirImpDefaultImportBy(), "SN");
    EXPECT_TRUE(Settings->MultiStoreDirectImport(code));

    // Get Deals by its key opens the request; Cancel ends the run.
    const QString dealsBefore = dealsAndStagedImports();
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(list->actGetDeals->isEnabled());
    clicks::press(list->lvRegListGrid, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor(
        [&] { return requestSeen && lastRequest.isNull() && list->actGetDeals->isEnabled(); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(requestCaption, "Stock Number(s) separated by comma or  New line");
    EXPECT_TRUE(storesShown);
    EXPECT_EQ(offeredStores, QStringList({"TOWSON=T1", "ANNAPOLIS=A7"}));
    EXPECT_EQ(pickedStore, "A7");
    EXPECT_EQ(dealsAndStagedImports(), dealsBefore);
    // The run left with Cancel tells the clerk nothing more.
    EXPECT_EQ(clerk.boxes, QStringList{"Direct Import Configuration is Saved!"});
}

} // namespace

TEST(StationSetupInTheProgram, StoresTypedInTheMultiStoreDialogAreTheDirectImportsStores) {
    storesTypedInTheMultiStoreDialogAreOffered(QString());
}

// A company code typed shorter than its field is kept with the blanks
// after it; the stores the options set up for that company are still the
// ones its direct import offers.
TEST(StationSetupInTheProgram, ACompanyCodeEndingInBlanksFindsTheStoresSetUpForIt) {
    storesTypedInTheMultiStoreDialogAreOffered("QEL77   ");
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

// Direct Import on the options' General page: the company's dealer system
// picked, its Enterprise ID and Store ID typed, and OK pressed without the
// page's Save. The clerk is asked whether to save them: No the first time
// (nothing of them is stored), Yes the second (stored in the configuration
// file as Save stores them). The options opened again show what was stored.
TEST(StationSetupInTheProgram, AnEnterpriseAndStoreTypedAndOkPressedAreOfferedForSaving) {
    QString shownEnterprise, shownStore;
    OptionsRound options;
    const auto typeSet = [](TfOptions* o, const char* enterprise, const char* store) {
        TfraImportOptions* import = o->import;
        ASSERT_TRUE(printer_clicks::clickTab(o->pcOptions, import));
        if (!import->chkDirectImport->isChecked())
            clickInOptions(import->chkDirectImport);
        ASSERT_TRUE(waitFor([import] { return import->cbDMS->isVisible(); }));
        ASSERT_TRUE(printer_clicks::scrollIntoView(import->cbDMS));
        ASSERT_TRUE(printer_clicks::pickInComboBox(import->cbDMS, "ADP"));
        ASSERT_TRUE(printer_clicks::scrollIntoView(import->edEntpriseID));
        ProgramClerk::typeIn(import->edEntpriseID, QLatin1String(enterprise), false);
        ProgramClerk::typeIn(import->edStoreID, QLatin1String(store), false);
        clicks::clickButton(o->btnOK);
    };
    ProgramClerk clerk([&](QWidget* modal, QStringList&) { return options(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear();
    const QString code = ActiveCompany->QELCode;
    const QString name = ActiveCompany->Name1.trimmed();
    TQELIniFile* ini = ConfigIniFile();
    const auto storedSet = [&] {
        TQELIniFile quz(0, QString(), TGlobal::QuzIniFileName());
        return QStringList{ini->ReadString(code, "EnterpriseID", "<none>"), ini->ReadString(code, "StoreID", "<none>"),
                           quz.ReadString(code + "ADP", "Ent", "<none>"), quz.ReadString(code + "ADP", "Store", "<none>")}
            .join('|');
    };
    const QString question = "The Direct Import configuration typed for " + name + " is not saved. Save it now?";

    // Typed, OK, and No: the options close and the typed set is not stored.
    clerk.answerNo = "Save it now?";
    options.steps = [&](TfOptions* o) { typeSet(o, "E100", "S200"); };
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes, QStringList{question});
    const QString unsaved = storedSet();
    EXPECT_FALSE(unsaved.contains("E100") || unsaved.contains("S200")) << unsaved.toStdString();

    // Again, and Yes: stored as the page's Save stores it.
    clerk.boxes.clear();
    clerk.answerNo.clear();
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes, (QStringList{question, "Direct Import Configuration is Saved!"}));
    EXPECT_EQ(storedSet(), "E100|S200|E100|S200");
    EXPECT_EQ(Settings->ImportType(), "D");

    // The next opening shows the stored set; Cancel.
    clerk.boxes.clear();
    options.steps = [&](TfOptions* o) {
        TfraImportOptions* import = o->import;
        ASSERT_TRUE(printer_clicks::clickTab(o->pcOptions, import));
        shownEnterprise = import->edEntpriseID->text();
        shownStore = import->edStoreID->text();
        clicks::clickButton(o->btnCancel);
    };
    ASSERT_TRUE(openOptionsAndWait(program, options)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(shownEnterprise, "E100");
    EXPECT_EQ(shownStore, "S200");
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(storedSet(), "E100|S200|E100|S200");
}
