/*
 * Exercises the company record against a database set up by the fixture: its letter and counter
 * rules, loading and switching, lookups, immediate writes and deletion. Loading a company changes
 * shared state, namely the saved active id, the data folder in use and the tables open on it, and
 * then calls the registered listeners. The tests therefore check the settings, the files and the
 * module's tables as well as the object itself.
 */
#include "tests/common/RegFixture.h"

#include "platform/IoError.h"
#include "core/shown/ShownDeal.h"

#include <QDir>
#include <QFileInfo>

using CompanyTest = RegFixture;

TEST(CompanyRules, TypesOfLetters) {
    struct Case {
        char letter;
        TCompanyType type;
        const char* caption;
        const char* name;
    };
    // Q is a letter without a type of its own and falls back to dealer. R has a type, but its
    // caption and name are empty.
    for (const Case& c : {Case{'D', ctDealer, "DEALER", "Dealer"}, Case{'L', ctTitleService, "TITLE SERVICE", "TITLE_SERVICE"},
                          Case{'R', ctR, "", ""}, Case{'S', ctSalvage, "SALVAGE", "Salvage"},
                          Case{'N', ctOutOfState, "NON MARRYLAND", "NonMD"}, Case{'Q', ctDealer, "DEALER", "Dealer"}}) {
        EXPECT_EQ(TCompany::TypeOfLetter(QChar(c.letter)), c.type) << c.letter;
        EXPECT_EQ(TCompany::TypeCaptionOf(c.type), c.caption);
        EXPECT_EQ(TCompany::TypeNameOf(c.type), c.name);
    }
}

// Each position keeps its kind while counting: a digit runs from 9 back to 0, a letter from Z back
// to A, and both carry to the left. A carry out of the first position adds a character of the same
// kind, so 9Z becomes 10A. At eight characters there is no room to grow and the number wraps
// round, as 99999999 does to 00000000.
TEST(CompanyRules, ControlNumberCounter) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"A0000009", "A0000010"}, Case{"A000000Z", "A000001A"}, Case{"A000ZZZZ", "A001AAAA"},
                          Case{"99", "100"}, Case{"ZZ", "AAA"}, Case{"9Z", "10A"}, Case{"ZZZZZZZZ", "AAAAAAAA"},
                          Case{"", ""}, Case{"99999999", "00000000"}})
        EXPECT_EQ(TCompany::NextControlNumber(c.in), c.out) << c.in;
}

TEST_F(CompanyTest, LoadsTheSavedCompanyAndSwitches) {
    EXPECT_EQ(company_->CompanyId, 1);
    EXPECT_EQ(company_->QELCode, "QEL00001");
    EXPECT_EQ(company_->Folder, AppPaths->DataDir + "Company 1");
    EXPECT_EQ(Settings->ActiveCompany().HostCode, "QEL00001");

    QList<int> calls;
    // Pages is registered first but must be called last: the order comes from the listener's slot,
    // not from the order of registration.
    company_->SetLoadListener(TCompany::LoadListener::Pages, [&](TCompany&) { calls << 2; });
    company_->SetLoadListener(TCompany::LoadListener::RegistrationModule, [&](TCompany&) { calls << 0; });
    company_->Load(2);
    EXPECT_EQ(calls, QList<int>({0, 2}));
    EXPECT_EQ(company_->CompType, ctSalvage);
    EXPECT_EQ(Settings->ActiveCompanyId(), 2);
    EXPECT_EQ(company_->Folder, AppPaths->DataDir + "Company 2");

    // An unknown company is reported and the previous one stays active.
    company_->Load(7);
    EXPECT_EQ(ui_->texts().value(0), "Company #7 not found!");
    EXPECT_EQ(company_->CompanyId, 2);
    // Still two calls: a load that fails runs no listener.
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(CompanyTest, UnknownSavedCompanyResetsTheSetting) {
    Settings->SetActiveCompanyId(9);
    ConfigIniFile()->WriteValue("NextDailyProcessingTime", "x", ivString, QString());
    // The constructor itself loads the saved company. Id 9 has no row, so the object stays empty,
    // the saved id goes back to 0 and the next processing time is removed.
    TCompany other;
    EXPECT_EQ(other.CompanyId, 0);
    EXPECT_TRUE(other.Folder.isEmpty());
    EXPECT_EQ(Settings->ActiveCompanyId(), 0);
    EXPECT_FALSE(ConfigIniFile()->ValueExists("APPLICATION", "NextDailyProcessingTime"));
}

TEST_F(CompanyTest, ListsCountsAndFreeIds) {
    QStringList names;
    QList<int> ids;
    company_->ListCompanies(names, ids);
    EXPECT_EQ(names, QStringList({"First Motors", "Salvage Yard"}));
    EXPECT_EQ(ids, QList<int>({1, 2}));
    EXPECT_EQ(company_->Count(), 2);
    EXPECT_EQ(company_->NextFreeId(), 3);
    addCompany(4, "D", "QEL00004", "Fourth");
    // Ids 1, 2 and 4 are taken, so the answer is the gap at 3 and not the highest id plus one.
    EXPECT_EQ(company_->NextFreeId(), 3);
    EXPECT_TRUE(company_->QelCodeExists("QEL00004"));
    // Codes are compared with regard to case.
    EXPECT_FALSE(company_->QelCodeExists("qel00004"));
    EXPECT_EQ(company_->IdOfName("Fourth"), 4);
    EXPECT_EQ(company_->IdOfName("Nobody' OR 1=1 --"), 0);
    EXPECT_EQ(company_->QelCodeOfId(2), "QEL00002");
    EXPECT_EQ(company_->QelCodeOfId(99), "");
}

TEST_F(CompanyTest, CounterAndFlagsAreWrittenAtOnce) {
    // The caller gets the current number, while the following one is stored for the next call.
    EXPECT_EQ(company_->TakeControlNumber(), "A0000009");
    EXPECT_EQ(company_->CompM1, "A0000010");
    EXPECT_EQ(company_->QelCodeOfId(1), "QEL00001");
    // A table opened separately shows that the new number has reached the database and not just
    // the object.
    db::Table t(AppPaths->DataDir, "Company");
    t.open();
    ASSERT_TRUE(t.locate("CompanyId", 1));
    EXPECT_EQ(t["CompM1"].asString(), "A0000010");
    t.close();

    company_->SetCompS2(true);
    // The nightly run stores the flag of every company at once.
    db::Database::atPath(AppPaths->DataDir).execSql("update Company set OvernightDone = ? where CompanyId = 1", {true});
    // The row was changed behind the object's back, so the getter has to read the database rather
    // than a loaded copy.
    EXPECT_TRUE(company_->GetOvernightDone());
    TCompany reread;
    EXPECT_TRUE(reread.CompS2);
}

TEST_F(CompanyTest, DeleteRules) {
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    // DeleteCompany works on the row the table stands on, so each call needs a locate first.
    ASSERT_TRUE(companies.locate("CompanyId", 1));
    company_->DeleteCompany(companies);
    EXPECT_EQ(ui_->texts().value(0), "Cannot currently delete the active company.");
    EXPECT_EQ(companies.recordCount(), 2);

    ASSERT_TRUE(companies.locate("CompanyId", 2));
    ui_->clear();
    ui_->queueAnswer(plat::BtnNo);
    company_->DeleteCompany(companies);
    EXPECT_EQ(ui_->texts(), QStringList({"Delete company?"}));
    EXPECT_EQ(companies.recordCount(), 2);

    // closeAll ends the table's connection too, so the table is opened and positioned again before
    // the delete.
    db::Database::closeAll();
    companies.open();
    ASSERT_TRUE(companies.locate("CompanyId", 2));
    ui_->queueAnswer(plat::BtnYes);
    company_->DeleteCompany(companies);
    EXPECT_EQ(companies.recordCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(TCompany::FolderOf(2)));
    EXPECT_TRUE(QFileInfo::exists(TCompany::FolderOf(1)));
}

TEST_F(CompanyTest, DeleteFolderTreeStaysInsideTheDataFolder) {
    QDir().mkpath(root_.path() + "/outside/sub");
    EXPECT_THROW(DeleteFolderTree(root_.path() + "/outside"), plat::IoError);
    // This path begins with the data folder's name and leaves it through "..", so comparing the
    // beginning of the raw text would not be enough to refuse it.
    EXPECT_THROW(DeleteFolderTree(AppPaths->DataDir + "../LOGS"), plat::IoError);
    EXPECT_TRUE(QFileInfo::exists(root_.path() + "/outside/sub"));
    QDir().mkpath(AppPaths->DataDir + "Company 9/a/b");
    testing_support::writeFile(AppPaths->DataDir + "Company 9/a/b/f.txt", "x");
    DeleteFolderTree(AppPaths->DataDir + "Company 9");
    EXPECT_FALSE(QFileInfo::exists(AppPaths->DataDir + "Company 9"));
}

TEST_F(CompanyTest, SwitchReopensOpenCompanyTablesOnly) {
    // The module's tables follow the company through this listener, which Load calls on each
    // successful switch.
    company_->SetLoadListener(TCompany::LoadListener::RegistrationModule,
                              [this](TCompany&) { module_->SwitchCompany(); });
    addDeal(ShownDeal::Table(*module_), {{"Control", "C1000001"}});
    ASSERT_TRUE(ShownDeal::Table(*module_).active());
    // One table is open and one closed before the switch, to show that each keeps its state.
    ASSERT_FALSE(module_->InqTbl.active());
    int refreshed = 0;
    Hooks().refreshRegistrationList = [&] { ++refreshed; };
    company_->Load(2);
    EXPECT_TRUE(ShownDeal::Table(*module_).active());
    EXPECT_FALSE(module_->InqTbl.active());
    // The deal was added under company 1, so the reopened table is empty in company 2 and shows
    // one record again after the switch back.
    EXPECT_EQ(ShownDeal::Table(*module_).recordCount(), 0);
    EXPECT_EQ(db::Database::dbCompany().path(), QDir::cleanPath(AppPaths->DataDir + "Company 2"));
    EXPECT_EQ(refreshed, 1);
    company_->Load(1);
    EXPECT_EQ(ShownDeal::Table(*module_).recordCount(), 1);
}
