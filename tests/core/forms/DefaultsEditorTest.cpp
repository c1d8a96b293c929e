// The defaults editor: the rules over Default.db without a screen, and the
// dialog itself (saving on leaving a field, clearing, the price limit, ZIP
// look-ups and the salvage company rules).

#include "core/CoreHooks.h"
#include "core/forms/validation/EntryControl.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/data/TDefaultsEditorLogic.h"
#include "core/data/TDataMigration.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/common/RegFixture.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A data root with the company tables of two companies (1 a dealer, 2 a
// salvage company), the reference tables, County.dat and VehFuel.dat, and the
// settings, active company and registration data module made as at start-up.
class DefaultsFixture : public RegFixture {
protected:
    // The amounts, ZIPs and codes set here are the numbers the tests below count on, so a change
    // here has to be followed there.
    void prepareDataRoot() override {
        // MaxPrice is in cents: 500000 is 5000.00, and the price test types 5000.01 to go one cent
        // over it.
        db::Database::atPath(AppPaths->DataDir).execSql("update Company set MaxPrice = ? where CompanyId = 1", {"500000"});
        // The name the list shows comes before the bar and the stored code after it, so a default
        // of 03 appears as BALTIMORE.
        testing_support::writeFile(AppPaths->TblsDir + "/County.dat", "ANNE ARUNDEL|02\r\nBALTIMORE|03\r\n");
        testing_support::writeFile(AppPaths->TblsDir + "/VehFuel.dat", "DIESEL|D\r\nGAS|G\r\nELECTRIC|E\r\n");
        addZip("21401", "ANNAPOLIS", "02", "MD");
        addZip("21201", "BALTIMORE", "03", "MD");
        // A second city for the same ZIP, so that a look-up of 21201 has to offer a choice while
        // 21401 gives one city.
        addZip("21201", "CHARM CITY", "03", "MD");
        addInsurer("AB12", "ACME MUTUAL");
    }

    // The dialog has to go before the base class takes down what the dialog was opened on.
    void TearDown() override {
        form_.reset();
        RegFixture::TearDown();
    }

    static void addZip(const QString& zip, const QString& city, const QString& county, const QString& state) {
        db::Table t(AppPaths->TblsDir, "ZipCity");
        t.open();
        t.append();
        t["ZipCode"].setAsString(zip);
        t["City"].setAsString(city);
        t["County"].setAsString(county);
        t["State"].setAsString(state);
        t.post();
    }

    static void addInsurer(const QString& code, const QString& name) {
        db::Table t(AppPaths->DataDir, "Insco");
        t.open();
        t.append();
        t["Code"].setAsString(code);
        t["Name"].setAsString(name);
        t.post();
    }

    // The stored defaults of a template, "FieldName=DefaultValue", sorted.
    static QStringList stored(int templateId) {
        // The rows are read through a table object of their own, so the result is what was really
        // posted and not what the dialog or the logic holds.
        db::Table t(db::Database::CompanyAlias, "Default");
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            if (t["TemplateId"].asInteger() == templateId)
                rows << t["FieldName"].asString() + "=" + t["DefaultValue"].asString();
        // Expected lists have to be written in this order too. InsCo= comes before InsCode=
        // because the equals sign sorts before the letter d.
        rows.sort();
        return rows;
    }

    // Writes the row directly and not through SaveDefault, so the field name keeps the case given
    // and the value is neither trimmed nor checked. Rows for a dialog test have to be seeded
    // before openForm, since the values are loaded on activation.
    static void seed(int templateId, const QString& field, const QString& value) {
        db::Table t(db::Database::CompanyAlias, "Default");
        t.open();
        t.append();
        t["TemplateId"].setAsInteger(templateId);
        t["TableName"].setAsString("REGT.DB");
        t["FieldName"].setAsString(field);
        t["DefaultValue"].setAsString(value);
        t.post();
    }

    // A shown, active editor of template 5.
    TEditDefaultsForm& openForm() {
        form_ = std::make_unique<TEditDefaultsForm>(5, "Walk-in");
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        // The activation event may already have loaded the values. Activate is called by hand only
        // when it has not, so a test starts from a loaded dialog and the load does not run twice.
        if (!form_->ValuesLoaded)
            form_->Activate();
        return *form_;
    }

    // Gives null when the control is not a T. The tests use the result without a check, so the
    // type asked for has to match the control.
    template <class T = QWidget> T* ctl(const QString& name) { return qobject_cast<T*>(form_->control(name)); }

    // Gives the field the focus, runs `edit` on it and leaves it for `next`.
    void editAndLeave(const QString& name, const std::function<void(QWidget*)>& edit,
                      const QString& next = "InsPolicy") {
        // Saving hangs on the field losing the focus, so changing the text alone would store
        // nothing. The events are processed after both focus moves, so that the enter and exit
        // handling is done before the caller looks at the table. The next field has to be a
        // different one, or the focus never leaves.
        QWidget* w = form_->control(name);
        w->setFocus();
        QApplication::processEvents();
        edit(w);
        form_->control(next)->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<TEditDefaultsForm> form_;
};

// Keeps the data root of the base fixture and changes only which company is active, which is what
// brings in the salvage rules.
class SalvageDefaultsFixture : public DefaultsFixture {
protected:
    int activeCompanyId() const override { return 2; }
};

// ---- the rules without a screen ------------------------------------------------

TEST_F(DefaultsFixture, SavePostsEditsAndDeletesOnlyItsTemplatesRow) {
    // The same field in another template. It would be changed or deleted below if rows were
    // matched by field name alone.
    seed(7, "VehYear", "1999");
    TDefaultsEditorLogic logic(RegDataModule->DefaultsTbl, 5);
    // The value is trimmed before it is stored, so the row reads 2024.
    logic.SaveDefault("VehYear", "  2024 ");
    // The part of the name from the underscore on does not reach the table: VehMake_X is stored as
    // VehMake.
    logic.SaveDefault("VehMake_X", "FORD");
    EXPECT_EQ(stored(5), (QStringList{"VehMake=FORD", "VehYear=2024"}));
    logic.SaveDefault("VehYear", "2025"); // edits the same row
    EXPECT_EQ(stored(5), (QStringList{"VehMake=FORD", "VehYear=2025"}));
    logic.SaveDefault("VehYear", "   "); // blank: the default goes
    logic.SaveDefault("OwnCity", "");   // nothing there: nothing added
    EXPECT_EQ(stored(5), (QStringList{"VehMake=FORD"}));
    EXPECT_EQ(stored(7), (QStringList{"VehYear=1999"}));
    // Loading ignores the case of the field name, and a field without a row gives an empty string
    // instead of an error.
    EXPECT_EQ(logic.LoadDefault("vehmake"), "FORD");
    EXPECT_EQ(logic.LoadDefault("VehYear"), "");
}

// An insurer code an earlier editor cut to its box's four characters is
// made whole by the insurer the template names; anything else stays.
TEST(DefaultsEditorLogic, InsurerCodesCutToFourCharactersAreMadeWhole) {
    // Code and name of each insurer. The first two codes differ in their fourth character, and the
    // last two share both their name and their first four characters, which sets up the cases that
    // must stay as they are.
    const QList<QPair<QString, QString>> insurers{{"25178", "STATE FARM MUTUAL AUTO INS CO"},
                                                  {"25168", "STATE FARM FIRE AND CASUALTY"},
                                                  {"MAIF", "MARYLAND AUTOMOBILE INS FUND"},
                                                  {"22063", "GOVERNMENT EMPLOYEES INS CO"},
                                                  {"22064", "GOVERNMENT EMPLOYEES INS CO"}};
    // A code is completed only if it has four characters and a single insurer of the given name
    // has a code that starts with them: 2517 with the State Farm Mutual name gives 25178. The
    // second case has a blank after the name, which does not prevent the match. In every other
    // case the stored code comes back as it was.
    const struct {
        const char *stored, *insurer, *whole;
    } cases[] = {
        {"2517", "STATE FARM MUTUAL AUTO INS CO", "25178"},
        {"2517", "STATE FARM MUTUAL AUTO INS CO ", "25178"},
        {"25178", "STATE FARM MUTUAL AUTO INS CO", "25178"}, // whole already
        {"MAIF", "MARYLAND AUTOMOBILE INS FUND", "MAIF"},     // a four-character code of its own
        {"2516", "STATE FARM MUTUAL AUTO INS CO", "2516"},    // not the named insurer's start
        {"2517", "", "2517"},                                 // no insurer named
        {"2517", "ACME MUTUAL", "2517"},                      // an insurer the table lacks
        {"2206", "GOVERNMENT EMPLOYEES INS CO", "2206"},      // two codes of that name: not guessed
        {"251", "STATE FARM MUTUAL AUTO INS CO", "251"},      // shorter than the old box: typed so
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDefaultsEditorLogic::MendedInsurerCode(c.stored, c.insurer, insurers), c.whole)
            << c.stored << " " << c.insurer;
    // The box keeps as many characters as the deal's column holds.
    EXPECT_EQ(TDefaultsEditorLogic::InsurerCodeWidth(), 8);
}

// Runs the same rule over stored rows, where the code and the insurer name are two separate rows
// of one template.
TEST_F(DefaultsFixture, TemplatesCutInsurerCodesAreMendedInTheCompanysTable) {
    addInsurer("25178", "STATE FARM MUTUAL AUTO INS CO");
    seed(5, "InsCo", "STATE FARM MUTUAL AUTO INS CO");
    seed(5, "InsCode", "2517");
    seed(6, "InsCo", "ACME MUTUAL");
    seed(6, "InsCode", "AB12");
    seed(7, "InsCode", "2517"); // no insurer named
    // Two databases are needed: the defaults are in the company's own tables, the insurers in the
    // data folder.
    db::Database& company = db::Database::dbCompany();
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    // The result counts the codes changed. Only template 5 qualifies: AB12 is already the full
    // code of ACME MUTUAL, and template 7 has no name to go by.
    EXPECT_EQ(TDefaultsEditorLogic::MendInsurerCodes(company, data), 1);
    EXPECT_EQ(stored(5), (QStringList{"InsCo=STATE FARM MUTUAL AUTO INS CO", "InsCode=25178"}));
    EXPECT_EQ(stored(6), (QStringList{"InsCo=ACME MUTUAL", "InsCode=AB12"}));
    EXPECT_EQ(stored(7), (QStringList{"InsCode=2517"}));
    // A second run finds 25178 already whole and changes nothing, so the pass can be repeated.
    EXPECT_EQ(TDefaultsEditorLogic::MendInsurerCodes(company, data), 0) << "mended once";
}

// Covers the limit at its edges and with input that is not a number, with both values given as
// text in cents.
TEST(DefaultsEditorLogic, PriceLimitOfTheCompany) {
    struct Case {
        const char* maxPrice;
        const char* cents;
        bool accepted;
    };
    // An empty, zero or unreadable company limit falls back to 99999999 cents, which is 999999.99.
    // The limit itself is accepted and one cent more is refused. Under a limit of 500000 an empty
    // or unreadable price is refused as well. Blanks around the limit do not matter: " 250 "
    // accepts 250.
    const Case cases[] = {
        {"", "99999999", true},     {"", "100000000", false},  {"0", "99999999", true},
        {"abc", "99999999", true},  {"500000", "500000", true}, {"500000", "500001", false},
        {"500000", "", false},      {"500000", "x", false},     {" 250 ", "250", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDefaultsEditorLogic::PriceAccepted(c.maxPrice, c.cents), c.accepted)
            << c.maxPrice << " / " << c.cents;
    EXPECT_EQ(TDefaultsEditorLogic::PriceLimit("0"), 99999999);
}

TEST(DefaultsEditorLogic, ZipOutcomes) {
    // Takes the place of the ZIP table. It sets the state before it knows the ZIP, so an unknown
    // ZIP still brings a state back, as the 99999 case below needs.
    const auto lookup = [](const QString& zip, QStringList& cities, QString& county, QString& state) {
        state = "MD";
        if (zip == "21401") {
            cities = {"ANNAPOLIS"}, county = "02";
            return true;
        }
        if (zip == "21201") {
            cities = {"BALTIMORE", "CHARM CITY"}, county = "03";
            return true;
        }
        return false;
    };
    using O = TDefaultsEditorLogic::ZipOutcome;
    // One city found: it replaces whatever city was there, and no choice is needed.
    auto o = TDefaultsEditorLogic::EvaluateZip("21401", "OLD", lookup);
    EXPECT_EQ(o.action, O::LookedUp);
    EXPECT_TRUE(o.simpleCity);
    EXPECT_EQ(o.cityText, "ANNAPOLIS");
    EXPECT_EQ(o.county, "02");
    // With several cities the present one is kept only if it is in the list. CHARM CITY stays,
    // while ANNAPOLIS is not a city of 21201 and leaves the text empty.
    o = TDefaultsEditorLogic::EvaluateZip("21201", "CHARM CITY", lookup);
    EXPECT_FALSE(o.simpleCity);
    EXPECT_EQ(o.cityText, "CHARM CITY");
    EXPECT_EQ(TDefaultsEditorLogic::EvaluateZip("21201", "ANNAPOLIS", lookup).cityText, "");
    // A complete but unknown ZIP empties the city and still passes on the state that the look-up
    // gave.
    o = TDefaultsEditorLogic::EvaluateZip("99999", "OLD", lookup);
    EXPECT_FALSE(o.found);
    EXPECT_TRUE(o.simpleCity);
    EXPECT_EQ(o.cityText, "");
    EXPECT_EQ(o.state, "MD");
    // An incomplete ZIP leaves the city alone and fills in neither state nor county.
    o = TDefaultsEditorLogic::EvaluateZip("214", "OLD", lookup);
    EXPECT_EQ(o.action, O::Unchanged);
    EXPECT_EQ(o.cityText, "OLD");
    EXPECT_TRUE(o.state.isEmpty() && o.county.isEmpty());
    // An empty ZIP is an outcome of its own: it empties the city, where an incomplete one keeps
    // it.
    o = TDefaultsEditorLogic::EvaluateZip("", "OLD", lookup);
    EXPECT_EQ(o.action, O::Cleared);
    EXPECT_EQ(o.cityText, "");
}

// ---- the dialog --------------------------------------------------------------------

TEST_F(DefaultsFixture, ActivationLoadsEveryKindOfControl) {
    seed(5, "VehYear", "2021");
    seed(5, "VehicleStatus", "U");
    // Stored in cents, so this is 12345.00. The currency box must give back the same number.
    seed(5, "Cost", "1234500");
    seed(5, "vehaxle", "3"); // found without regard to case
    seed(5, "OwnCounty", "03");
    seed(5, "OwnZIP", "21201");
    seed(5, "OwnCity", "CHARM CITY");
    seed(5, "OwnState", "MD");
    seed(5, "InsCo", "ACME MUTUAL");
    // A row of another template, which must not show up in place of 2021.
    seed(7, "VehYear", "1999");
    TEditDefaultsForm& f = openForm();
    EXPECT_EQ(f.windowTitle(), "Edit Field Defaults - [Walk-in]");
    EXPECT_EQ(f.FieldNotebook->tabText(0), "&Vehicle");
    EXPECT_EQ(ctl<QLineEdit>("VehYear")->text(), "2021");
    EXPECT_EQ(ctl<TCurrencyEdit>("Cost")->GetCents(), 1234500);
    EXPECT_EQ(ctl<QComboBox>("VehAxle")->currentText(), "3");
    // The stored code 03 is turned into its name through County.dat.
    EXPECT_EQ(ctl<TMapComboBox>("OwnCounty")->SelectedDescription(), "BALTIMORE");
    // the ZIP look-up runs again and the loaded city stays chosen
    EXPECT_EQ(ctl<QComboBox>("OwnCity")->count(), 2);
    EXPECT_EQ(ctl<QComboBox>("OwnCity")->currentText(), "CHARM CITY");
    EXPECT_EQ(ctl<QLineEdit>("OwnState")->text(), "MD");
    // the insurer code is found by name and saved
    EXPECT_EQ(ctl<QLineEdit>("InsCode")->text(), "AB12");
    // No InsCode row was seeded, so activation itself wrote this one. Opening the dialog can
    // therefore change the table.
    EXPECT_TRUE(stored(5).contains("InsCode=AB12"));
    EXPECT_TRUE(ctl<QWidget>("VehicleStatus")->isEnabled());
    // A dealer sees this page. For a salvage company the pages from index 2 on are hidden.
    EXPECT_TRUE(f.FieldNotebook->isTabVisible(5));
    EXPECT_EQ(ctl<TMapComboBox>("VehFuel")->count(), 3); // from VehFuel.dat
}

TEST_F(DefaultsFixture, LeavingAFieldSavesItAndClearingDeletesTheDefault) {
    seed(5, "Own1LastName", "SMITH");
    openForm();
    // The text is typed in small letters and stored in capitals.
    editAndLeave("VehVIN", [](QWidget* w) { QTest::keyClicks(w, "1ftx"); });
    EXPECT_TRUE(stored(5).contains("VehVIN=1FTX"));
    editAndLeave("Own1LastName", [](QWidget* w) { static_cast<QLineEdit*>(w)->clear(); });
    // The rows are joined because contains on the list would match only a whole "field=value"
    // entry, not a field name.
    EXPECT_FALSE(stored(5).join(",").contains("Own1LastName"));
    // the field that has the focus is saved when the dialog is closed with Exit
    form_->control("VehGVW")->setFocus();
    QApplication::processEvents();
    // The letter is not taken into the box, so 12a34 becomes 1234.
    QTest::keyClicks(form_->control("VehGVW"), "12a34");
    QTest::mouseClick(form_->ExitButton, Qt::LeftButton);
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_TRUE(stored(5).contains("VehGVW=1234"));
}

TEST_F(DefaultsFixture, PriceAboveTheCompanyLimitIsRefused) {
    // An earlier default of 1.00, there to show that a refused price leaves the stored row alone.
    seed(5, "Cost", "100");
    openForm();
    // 5000.01 is 500001 cents against a limit of 500000. The old text is selected first so that
    // typing replaces it.
    editAndLeave("Cost", [](QWidget* w) {
        static_cast<QLineEdit*>(w)->selectAll();
        QTest::keyClicks(w, "5000.01");
    });
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_EQ(ui_->texts().last(), "Sales price exceeds specified company limit.\nChange company master value first.");
    // The refusal sets the box to zero but neither saves that zero nor deletes the row, which
    // still holds 100.
    EXPECT_EQ(ctl<TCurrencyEdit>("Cost")->GetCents(), 0);
    EXPECT_TRUE(stored(5).contains("Cost=100"));
    // Forgets the refusal message, so the check after the second price sees only what that price
    // caused.
    ui_->clear();
    editAndLeave("Cost", [](QWidget* w) {
        static_cast<QLineEdit*>(w)->selectAll();
        // Exactly the limit is accepted without a message, and is stored in cents as 500000.
        QTest::keyClicks(w, "5000");
    });
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_TRUE(stored(5).contains("Cost=500000"));
}

TEST_F(DefaultsFixture, TypingAZipRemovesStateAndCountyUntilTheLookUp) {
    // The seeded state and county differ from what 21401 gives, so the values checked later can
    // only come from the look-up.
    seed(5, "OwnState", "VA");
    seed(5, "OwnCounty", "03");
    openForm();
    QWidget* zip = form_->control("OwnZIP");
    zip->setFocus();
    // Four digits are not yet a ZIP to look up, but the state and county rows are deleted while
    // typing, before the focus leaves the field.
    QTest::keyClicks(zip, "2140");
    EXPECT_FALSE(stored(5).join(",").contains("OwnState"));
    EXPECT_FALSE(stored(5).join(",").contains("OwnCounty"));
    // The fifth digit completes the ZIP and starts the look-up, which fills the three controls and
    // saves them at once.
    QTest::keyClicks(zip, "1");
    EXPECT_EQ(ctl<QComboBox>("OwnCity")->currentText(), "ANNAPOLIS");
    EXPECT_EQ(ctl<QLineEdit>("OwnState")->text(), "MD");
    EXPECT_EQ(ctl<TMapComboBox>("OwnCounty")->SelectedDescription(), "ANNE ARUNDEL");
    // OwnZIP is missing from the list because the field still has the focus and is itself saved
    // only on leaving it.
    EXPECT_EQ(stored(5), (QStringList{"OwnCity=ANNAPOLIS", "OwnCounty=02", "OwnState=MD"}));
    // Emptying the ZIP deletes the three rows that the look-up saved. As the ZIP was never stored,
    // nothing is left.
    static_cast<QLineEdit*>(zip)->clear();
    EXPECT_EQ(ctl<QComboBox>("OwnCity")->currentText(), "");
    EXPECT_TRUE(stored(5).isEmpty());
}

TEST_F(DefaultsFixture, InsurerSelectionFillsBothFieldsAndUnknownControlsAreRefused) {
    openForm();
    QString preselected;
    // Stands in for the clerk's choice: it notes the code it was offered, hands back another
    // insurer through the references and returns true for a choice made.
    TEditDefaultsForm::setInsurerSelector([&](QWidget*, const QString& preselect, QString& code, QString& name) {
        preselected = preselect;
        code = "ZZ99";
        name = "ZENITH INS";
        return true;
    });
    ctl<QLineEdit>("InsCode")->setText("AB12");
    form_->SelectInsurer(true);
    // The selector is set for the whole class and refers to a local variable of this test, so it
    // has to be taken out before the test ends.
    TEditDefaultsForm::setInsurerSelector({});
    EXPECT_EQ(preselected, "AB12");
    EXPECT_EQ(ctl<QLineEdit>("InsCode")->text(), "ZZ99");
    EXPECT_EQ(ctl<QLineEdit>("InsCo")->text(), "ZENITH INS");
    EXPECT_EQ(QApplication::focusWidget(), form_->control("InsCode"));
    // Both rows are there although no field was left: the selection saves them itself.
    EXPECT_EQ(stored(5), (QStringList{"InsCo=ZENITH INS", "InsCode=ZZ99"}));

    ui_->clear();
    // A button is not a field that can hold a default. The call gives one message and writes
    // nothing, so the two rows above remain.
    form_->SaveControl(form_->ExitButton);
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(),
              "Can not default this field (ExitButton), sender is an unknown type.  Please contact technical support.");
    EXPECT_EQ(stored(5).size(), 2);
}

TEST_F(DefaultsFixture, MissingCountyFileFailsTheActivation) {
    QFile::remove(AppPaths->TblsDir + "/County.dat");
    // The dialog is not shown, and Activate is called directly, so the exception arrives here.
    // When the window is activated on screen, a failed load ends in a message instead.
    TEditDefaultsForm f(5, "Walk-in");
    EXPECT_THROW(f.Activate(), plat::IoError);
}

TEST_F(SalvageDefaultsFixture, SalvageCompanySeesVehicleAndOwnerOnlyAndGetsItsDefaults) {
    seed(5, "OwnNames", "2");
    seed(5, "Own1Type", "I");
    TEditDefaultsForm& f = openForm();
    // Only pages 0 and 1 stay visible.
    for (int page = 0; page < f.FieldNotebook->count(); ++page)
        EXPECT_EQ(f.FieldNotebook->isTabVisible(page), page < 2) << page;
    for (const QString& name : TDefaultsEditorLogic::SalvageDisabledControls())
        EXPECT_FALSE(f.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(ctl<QWidget>("Own1LastName")->isEnabled());
    // Activation stored all four values: two replace the seeded rows, and LienNames and
    // VehicleStatus are new rows.
    EXPECT_EQ(stored(5), (QStringList{"LienNames=N", "Own1Type=C", "OwnNames=1", "VehicleStatus=U"}));
    EXPECT_EQ(ctl<QComboBox>("OwnNames")->currentText(), "1");
    EXPECT_EQ(ctl<TMapComboBox>("VehicleStatus")->SelectedDescription(), "USED");
}

} // namespace

// ---- on a data root laid out by the program's own start-up ---------------------------

namespace {

// The start-up's table passes over a fresh data root, fed by the files the
// build ships in the program's TBLS folder (seed and code-list files), with
// one dealer company made active.
class StartupDefaultsTest : public ::testing::Test {
protected:
    // The order matters: paths and settings come first, then the seed files and shared tables,
    // then the company with its folder and tables, and last the active company and the data module
    // that work on them.
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        // Comes after the change of path and before the settings are made, so that they do not
        // start from ini files held since an earlier test.
        FreeIniFiles();
        settings_ = std::make_unique<TGlobal>();
        Settings = settings_.get();
        ASSERT_GT(TGenTable::InstallSeedFiles(testing_support::programDir() + "/TBLS/"), 0);
        // Creates the Company table among others, which is opened on the next line.
        TGenTable::CreateSharedTables(false);
        db::Table companies(AppPaths->DataDir, "Company");
        companies.open();
        companies.append();
        companies["CompanyId"].setAsInteger(1);
        companies["CompType"].setAsString("D");
        companies["QELCode"].setAsString("QEL00001");
        companies["Name1"].setAsString("First Motors");
        companies.post();
        companies.close();
        // The company's folder is made before the tables that belong in it.
        QDir().mkpath(TCompany::FolderOf(1));
        TGenTable::CreateCompanyTables(false);
        UpgradeTables();
        Settings->SetActiveCompanyId(1);
        company_.reset(CreateActiveCompany());
        module_ = std::make_unique<TRegDataModule>();
        // The defaults go in through the editor's own saving rule, after the module that gives
        // access to the table has been made.
        for (const auto& [field, value] : stored_)
            TDefaultsEditorLogic(RegDataModule->DefaultsTbl, 5).SaveDefault(field, value);
    }
    // Takes things down in the reverse order of SetUp: the dialog and the module go before the
    // databases are closed, and the global Settings pointer is cleared before its object is
    // destroyed.
    void TearDown() override {
        form_.reset();
        module_.reset();
        company_.reset();
        db::Database::closeAll();
        Hooks() = CoreHooks();
        Settings = nullptr;
        settings_.reset();
        FreeIniFiles();
        AppPaths = nullptr;
    }

    static QStringList stored() {
        db::Table t(db::Database::CompanyAlias, "Default");
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            if (t["TemplateId"].asInteger() == 5)
                rows << t["FieldName"].asString() + "=" + t["DefaultValue"].asString();
        rows.sort();
        return rows;
    }
    // Has the same form and order as stored(), so an equal result proves that no row was lost,
    // added or changed.
    QStringList expected() const {
        QStringList rows;
        for (const auto& [field, value] : stored_)
            rows << field + "=" + value;
        rows.sort();
        return rows;
    }

    // Unlike openForm above, this never calls Activate itself. The load has to come from the
    // window's activation, which is the path the failure tests look at.
    TEditDefaultsForm& open() {
        form_ = std::make_unique<TEditDefaultsForm>(5, "Walk-in");
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QCoreApplication::processEvents();
        return *form_;
    }

    // Tabs from the first field of the page named `page` through all of its fields.
    void tabThroughPage(const QString& page, const QString& firstField) {
        // The page is found by its object name, so the helper does not depend on the order of the
        // tabs.
        for (int i = 0; i < form_->FieldNotebook->count(); ++i)
            if (form_->FieldNotebook->widget(i)->objectName() == page)
                form_->FieldNotebook->setCurrentIndex(i);
        QWidget* first = form_->control(firstField);
        first->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // Each Tab goes to the widget that has the focus at that moment, so every step runs the
        // leaving code of one field. A failed assertion here ends only this helper, not the test
        // that called it.
        for (int i = 0; i < 12; ++i) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
    }

    // The county is stored by name and the fuel by code, in line with the storage values checked
    // in the first test below.
    const QList<std::pair<QString, QString>> stored_{{"Own1LastName", "SMITH"}, {"OwnZIP", "21401"},
                                                     {"OwnCity", "ANNAPOLIS"},  {"OwnState", "MD"},
                                                     {"OwnCounty", "ANNE ARUNDEL"}, {"VehFuel", "D"},
                                                     {"OwnAddress1", "1 MAIN ST"}};
    // Declared ahead of the objects that work in the folder. Members are destroyed in reverse
    // order, so the folder outlives them.
    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<TGlobal> settings_;
    std::unique_ptr<TCompany> company_;
    std::unique_ptr<TRegDataModule> module_;
    std::unique_ptr<TEditDefaultsForm> form_;
};

} // namespace

TEST_F(StartupDefaultsTest, OpensWithTheStoredValuesAndTabbingDeletesNothing) {
    for (const char* file : {"County.dat", "VehFuel.dat", "PltSwtch.dat", "StateCode.dat", "VehColor.txt"})
        ASSERT_TRUE(QFileInfo::exists(AppPaths->TblsDir + file)) << file; // installed by the start-up
    EXPECT_TRUE(RegDataModule->IsPlateSwitchCode("m")); // without regard to case
    EXPECT_FALSE(RegDataModule->IsPlateSwitchCode("D"));
    TEditDefaultsForm& f = open();
    EXPECT_TRUE(f.ValuesLoaded);
    EXPECT_EQ(ui_->texts(), QStringList());
    auto* county = qobject_cast<TMapComboBox*>(f.control("OwnCounty"));
    EXPECT_EQ(county->count(), 24); // 23 counties and Baltimore City
    // The storage value is what a save would write. It has to equal the stored default, or merely
    // leaving the field would change the row.
    EXPECT_EQ(EntryControl::forWidget(county)->storageValue(), "ANNE ARUNDEL");
    auto* fuel = qobject_cast<TMapComboBox*>(f.control("VehFuel"));
    EXPECT_GT(fuel->count(), 2); // the shipped list replaced the two built-in items
    EXPECT_EQ(EntryControl::forWidget(fuel)->storageValue(), "D");
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.control("Own1LastName"))->text(), "SMITH");
    EXPECT_EQ(qobject_cast<QComboBox*>(f.control("OwnCity"))->currentText(), "ANNAPOLIS");
    // With PLOVAN_SCREENSHOTS set to a folder, the owner page is kept there as a picture.
    if (const QString folder = qEnvironmentVariable("PLOVAN_SCREENSHOTS"); !folder.isEmpty()) {
        f.resize(640, 560);
        f.FieldNotebook->setCurrentIndex(1);
        QCoreApplication::processEvents();
        f.grab().save(folder + "/defaults-editor-owner.png");
    }

    // Leaving an empty field asks for its default to be deleted, so passing over blank fields must
    // not touch the rows of other fields.
    tabThroughPage("LesseePage", "LeaseName"); // a blank page
    tabThroughPage("OwnerPage", "OwnSupp1");   // the page holding the defaults
    EXPECT_EQ(stored(), expected());
    EXPECT_EQ(ui_->texts(), QStringList());
}

TEST_F(StartupDefaultsTest, FailedLoadIsReportedOnceAndSavesNothing) {
    // The file goes before the dialog opens, so the first activation already fails. TblsDir ends
    // with a separator, so the name follows it directly.
    QFile::remove(AppPaths->TblsDir + "County.dat");
    TEditDefaultsForm& f = open();
    EXPECT_FALSE(f.ValuesLoaded);
    // Tells a load that failed from one that has not been tried yet, as ValuesLoaded is false in
    // both cases.
    EXPECT_TRUE(f.LoadFailed());
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts().first().contains("County.dat"));

    // The fields are blank because nothing was loaded. If leaving them saved as usual, the blanks
    // would delete the stored defaults.
    tabThroughPage("OwnerPage", "OwnSupp1");
    // Another activation does not try (and report) again.
    QWidget other;
    // A second window takes the activation away, so that the dialog gets a real second activation
    // event afterwards.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QCoreApplication::processEvents();
    EXPECT_EQ(ui_->texts().size(), 1);
    f.ExitButton->click(); // closing with a focused field saves nothing either
    EXPECT_EQ(stored(), expected());
}

TEST_F(StartupDefaultsTest, MissingFuelListIsAnErrorMessageNotAnException) {
    // A missing fuel list is treated more mildly than a missing county list: there is a message,
    // but the load goes on to the end.
    QFile::remove(AppPaths->TblsDir + "VehFuel.dat");
    TEditDefaultsForm& f = open();
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_TRUE(ui_->texts().first().contains("VehFuel.dat"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.ValuesLoaded); // the rest of the dialog still loads
    EXPECT_EQ(stored(), expected());
}
