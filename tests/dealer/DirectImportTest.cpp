// The direct import: the number list, the dialog's checks, the runner's
// staging of the service's deals, the fix-up, and a whole run through the
// web-service stand-in.

#include "DealImportFixture.h"
#include "core/data/TCompany.h"
#include "dealer/import/TQUZDirectImport.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

class DirectImport : public DealImportFixture {
protected:
    void SetUp() override {
        DealImportFixture::SetUp();
        // The map is copied into the test's own program folder, so a test can delete it without
        // touching the shipped one.
        QFile::copy(testing_support::programDir() + "/QUZImport.ini", program_ + "QUZImport.ini");
        web_ = std::make_unique<ScopedWebServices>(stand_);
        // Replaces the "F" that the base SetUp chose, so it has to come after that call.
        Settings->SetImportType("D");
        Settings->SetStoreID("QEL00001", "D1");
        Settings->SetQuzImpDms("QEL00001", "GEN");
    }
    void TearDown() override {
        web_.reset();
        DealImportFixture::TearDown();
    }
    // Logs on and fills the shared cache with a token and a ticket. The returned reference is to
    // the object CacheValues() gives, which is why a test may ignore it and call CacheValues()
    // again.
    TCacheValues& webLogOn() {
        logOn();
        TCacheValues& cache = CacheValues();
        // The password comes from standIn_, the inherited host, which is a different object from
        // stand_, the web service of this class.
        UpdateCacheValues(cache, "PLOVANMD", "CLERK1", "MD", "CMF1", "", 1800, "", standIn_->GetLastPassword(),
                          "\\Software\\QEL\\PLOVAN");
        QString token, ticket;
        FetchToken(cache, true, token);
        FetchTicket(cache, true, ticket);
        // Comes after the token and ticket calls, since the missing-map test expects an empty
        // request list once log-on is done.
        stand_.ResetControls();
        return cache;
    }
    // Copies the text of all fields, so comparing two snapshots also catches a change in a field
    // the test does not name.
    static QHash<QString, QString> stagedRow(db::Table& t) {
        QHash<QString, QString> row;
        for (db::Field* f : t.fields()) row.insert(f->name(), f->asString());
        return row;
    }

    // Declared before web_, which refers to it: members are destroyed in reverse order, so web_
    // goes first even without the reset in TearDown.
    WebServiceStandIn stand_;
    std::unique_ptr<ScopedWebServices> web_;
};

TEST_F(DirectImport, NumberLists) {
    // One number with a blank or a hyphen turns the whole answer into "-1". An empty line stays as
    // an empty entry between two commas, a comma inside a line passes as a separator, and no lines
    // at all give an empty text, not "-1".
    for (const auto& [lines, joined] : QList<std::pair<QStringList, const char*>>{
             {{"A123", "B456"}, "A123,B456"}, {{"A 123"}, "-1"}, {{"A123", "", "C1"}, "A123,,C1"},
             {{"1,2", "3"}, "1,2,3"}, {{"A-1"}, "-1"}, {{}, ""}})
        EXPECT_EQ(TfrmQUZDirectImport::JoinedNumbers(lines), joined) << lines.join('|').toStdString();
}

TEST_F(DirectImport, DialogCaptionKeyAndStores) {
    TDealImportParams params;
    params.CompanyCode = "QEL00001";
    Settings->SetDirImpDefaultImportBy("DN");
    {
        // The block ends this dialog before the settings change; the later dialogs are constructed
        // afterwards and show the new values.
        TfrmQUZDirectImport dialog(params);
        EXPECT_EQ(dialog.lblDealNum->text(), "Deal Number(s) separated by comma or  New line");
        EXPECT_EQ(dialog.KeyField, "DealNumber");
        // isHidden tells the panel's own state. isVisible would be false for any child here,
        // because the dialog is never shown.
        EXPECT_TRUE(dialog.pnlStorId->isHidden());
        dialog.btnImportClick(); // nothing typed
        EXPECT_EQ(dialog.lblErrInfo->text(), "Stock/Deal Number(s) is not entered.");
        // The same input for which JoinedNumbers answers "-1" in the test above.
        dialog.memStockNum->setPlainText("A 123");
        dialog.btnImportClick();
        EXPECT_EQ(dialog.lblErrInfo->text(), "Stock/Deal Number(s) entered not valid.");
        // Zero is QDialog::Rejected, also the initial result, so neither refusal accepted the
        // dialog.
        EXPECT_EQ(dialog.result(), 0);
    }
    Settings->SetDirImpDefaultImportBy("SN");
    Settings->SetMultiStoreDirectImport("QEL00001", true);
    // The section of another company comes first and must not add its store. The blank line inside
    // [QEL00001] must not end that section, so two stores are expected, in file order: Towson,
    // then Annapolis.
    testing_support::writeFile(AppPaths->DataRoot + "STOREIDSETUP.INI",
                               "[QEL00002]\nOther=9\n[QEL00001]\nTowson=T1\n\nAnnapolis=A7\n");
    TfrmQUZDirectImport dialog(params);
    EXPECT_EQ(dialog.lblDealNum->text(), "Stock Number(s) separated by comma or  New line");
    ASSERT_EQ(dialog.mcbStoreIds->count(), 2);
    EXPECT_EQ(dialog.mcbStoreIds->itemText(0), "Towson");
    EXPECT_EQ(dialog.mcbStoreIds->itemData(1).toString(), "A7");
    dialog.memStockNum->setPlainText("T8841");
    dialog.btnImportClick();
    // The list is compared whole: the two earlier refusals wrote to lblErrInfo, so this is the one
    // message that went through ui_.
    EXPECT_EQ(ui_->texts(), QStringList({"Please select a store to import deals"}));

    // An empty section: the store list is empty and Import always asks.
    testing_support::writeFile(AppPaths->DataRoot + "STOREIDSETUP.INI", "[QEL00001]\n");
    TfrmQUZDirectImport empty(params);
    EXPECT_EQ(empty.mcbStoreIds->count(), 0);
}

// A company code kept with blanks after it: settings a section named by the
// code with its blanks holds (as the files hold them where they were written
// so) are read by the company's settings key all the same.
TEST_F(DirectImport, SettingsUnderTheCodeWithItsBlanksAreReadByTheSettingsKey) {
    const QString stored = "QEL77   ";
    Settings->SetMultiStoreDirectImport(stored, true);
    testing_support::writeFile(AppPaths->DataRoot + "STOREIDSETUP.INI", "[QEL77   ]\nTowson=T1\n");
    TDealImportParams params;
    params.CompanyCode = TCompany::SettingsKeyOf(stored);
    EXPECT_EQ(params.CompanyCode, "QEL77");
    TfrmQUZDirectImport dialog(params);
    // The visible panel shows that the multi-store flag was found under the key without blanks;
    // the store count below shows the same for the INI section, which is a separate lookup.
    EXPECT_FALSE(dialog.pnlStorId->isHidden());
    ASSERT_EQ(dialog.mcbStoreIds->count(), 1);
    EXPECT_EQ(dialog.mcbStoreIds->itemData(0).toString(), "T1");
}

TEST_F(DirectImport, BadLineIsSkippedAndProgressCountsLines) {
    // In FieldMap the incoming name stands left and the staging column right, so DealNumber=D1 is
    // stored as Control D1. CalcFields fills Cost by passing Price to ComputeCost.
    testing_support::writeFile(program_ + "map.ini", "[FieldMap]\nDealNumber=Control\nOdometer=VehOdom\n"
                                                     "County=OwnCounty\n[CalcFields]\nCost=ComputeCost,Price\n");
    db::Table staging(db::Database::CompanyAlias, "RegtImport");
    TDealImportParams params;
    // The runner gets a pointer to the test's table, so staging has to outlive it.
    params.Table = &staging;
    QList<std::pair<int, int>> progress;
    TQUZDirectImport runner(params, CacheValues(), [&progress](int c, int t) { progress.append({c, t}); },
                            program_ + "map.ini");
    // The price 12x in the second line cannot be computed, which drops that whole deal but not the
    // one after it; the result counts the two rows staged.
    EXPECT_EQ(runner.AppendDeals({"DealNumber=D1,Odometer=12000,County=QUEEN ANNE'S,Price=10",
                                  "DealNumber=D2,Price=12x", "DealNumber=D3,Price=19.99"}),
              2);
    // The first number is the position in the input, not the count of staged rows: the skipped
    // second line reports nothing, and the third still reports 3 of 3.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}, {3, 3}}));
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"D1", "D3"}));
    staging.open();
    ASSERT_TRUE(staging.locate("Control", "D1"));
    // Neither this field nor Lien1MiddleName below appears in the map or in the deal line, so
    // their values are not carried over from the deal text.
    EXPECT_EQ(staging["VehOdomStatus"].asString(), "A");
    EXPECT_EQ(staging["OwnCounty"].asString(), "QUEEN ANNES");
    EXPECT_EQ(staging["Lien1MiddleName"].asString(), "OST");
    ASSERT_TRUE(staging.locate("Control", "D3"));
    // 19.99 is stored in hundredths without a decimal point, giving 1999.
    EXPECT_EQ(staging["Cost"].asString(), "1999");

    // The fix-up twice gives what it gives once.
    staging.edit();
    // The blanks and lower case are deliberate: " md " here must still lead to MDOWN in
    // Lien1MiddleName, where row D1 had OST.
    staging["Lien2MiddleName"].setAsString(" md ");
    staging["Msg1"].setAsString("x");
    staging["OwnMailCity"].setAsString("O'DONNELL'S");
    TQUZDirectImport::FixStagedRow(staging);
    const auto once = stagedRow(staging);
    TQUZDirectImport::FixStagedRow(staging);
    EXPECT_EQ(stagedRow(staging), once);
    EXPECT_EQ(once["Lien1MiddleName"], "MDOWN");
    EXPECT_EQ(once["Msg1"], "");
    EXPECT_EQ(once["OwnMailCity"], "ODONNELLS");
    // Drops the edits, so the trial values above never reach the stored D3 row.
    staging.cancel();
}

TEST_F(DirectImport, MissingMapRefusesTheRequestBeforeAnythingIsSent) {
    // With a token and ticket already in the cache, log-on is out of the way and the missing map
    // is what stops the run.
    TCacheValues& cache = webLogOn();
    QFile::remove(program_ + "QUZImport.ini");
    db::Table staging(db::Database::CompanyAlias, "RegtImport");
    TDealImportParams params;
    params.Table = &staging;
    params.DealNumbers = "10452";
    // No map path is passed, unlike in the test above, so the runner has to look for the map
    // itself.
    TQUZDirectImport runner(params, cache);
    EXPECT_THROW(runner.Run(), std::runtime_error);
    EXPECT_TRUE(stand_.Requests().isEmpty());
}

TEST_F(DirectImport, WholeRunThroughTheService) {
    webLogOn();
    Settings->SetDirImpDefaultImportTransType("T");
    Settings->SetLeaseRegPeriod("24");
    prepare_ = [this](DealImportDriver& d) {
        // Takes the place of the dialog: it fills in the key field and the numbers itself, then
        // runs the import on the params the driver supplies. StoreID is already D1 there, from the
        // setting made in SetUp.
        d.RunDirectImport = [this](TDealImportParams& params) {
            EXPECT_EQ(params.StoreID, "D1");
            params.KeyField = "DealNumber";
            // The service does not know the last number, so four are requested and three deals are
            // expected.
            params.DealNumbers = "10452,10471,10475,99999";
            TQUZDirectImport runner(params, CacheValues());
            // Run still succeeds although one number is not found; that number is reported by the
            // message checked at the end.
            EXPECT_TRUE(runner.Run());
        };
    };
    QStringList controls;
    EXPECT_EQ(run(controls), 3);
    EXPECT_EQ(controls, QStringList({"10452", "10471", "10475"}));
    // The staging table is empty again after the run, and the deals are read from here on through
    // dealValue.
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
    // The value itself contains a comma, the character that also separates fields in a deal line,
    // so it must come through whole.
    EXPECT_EQ(dealValue("10475", "Own1LastName"), "SMITH, JR");
    // Reads as 15999.90 in the hundredths form that 19.99 and 1999 show in the AppendDeals test.
    EXPECT_EQ(dealValue("10475", "Cost"), "1599990");
    EXPECT_EQ(dealValue("10452", "Own2LastName"), "JOHNSON");
    // Nine digits in one piece, without a hyphen between the first five and the last four.
    EXPECT_EQ(dealValue("10452", "OwnZIP"), "212041234");
    // The buyers' licences in their customer IDs; their dates of birth empty.
    EXPECT_EQ(dealValue("10452", "OwnSupp1"), "J52512345678");
    EXPECT_EQ(dealValue("10452", "OwnSupp2"), "J52598765432");
    EXPECT_EQ(dealValue("10452", "Own1ID"), "");
    EXPECT_EQ(dealValue("10452", "Own2ID"), "");
    EXPECT_EQ(dealValue("10452", "OwnNames"), "2");
    EXPECT_EQ(dealValue("10452", "VehOdomStatus"), "A");
    // On the lease the owner is the lessor, a company whose whole name goes into the last-name
    // field.
    EXPECT_EQ(dealValue("10471", "Own1Type"), "L");
    EXPECT_EQ(dealValue("10471", "Own1LastName"), "TOYOTA LEASE TRUST");
    // The lessees' whole names where the Lessee page shows them, the
    // co-buyer second; her licence the second lessee's customer ID, her date
    // of birth (which the service does not send) empty.
    EXPECT_EQ(dealValue("10471", "LeaseName"), "CHIDI A OKAFOR#ADA OKAFOR");
    EXPECT_EQ(dealValue("10471", "LeaseFirstName"), "O21655502044");
    EXPECT_EQ(dealValue("10471", "LeaseMiddleName"), "");
    // The lessee's licence, ZIP and count are the lessee's; the lessor owns
    // alone, without the lessee's customer ID or ZIP.
    EXPECT_EQ(dealValue("10471", "Lease1Id"), "O21655501022");
    EXPECT_EQ(dealValue("10471", "LeaseZIP"), "20715");
    EXPECT_EQ(dealValue("10471", "LeaseNames"), "2");
    EXPECT_EQ(dealValue("10471", "OwnNames"), "1");
    EXPECT_EQ(dealValue("10471", "OwnSupp1"), "");
    EXPECT_EQ(dealValue("10471", "Own1ID"), "");
    EXPECT_EQ(dealValue("10471", "OwnZIP"), "");
    EXPECT_EQ(dealValue("10471", "Own2LastName"), "");
    // The sale's co-buyer stays its second owner, with no lessee.
    EXPECT_EQ(dealValue("10452", "Own2FirstName"), "LUIS");
    EXPECT_EQ(dealValue("10452", "LeaseName"), "");
    EXPECT_EQ(dealValue("10452", "LeaseFirstName"), "");
    // The value comes from SetLeaseRegPeriod above.
    EXPECT_EQ(dealValue("10471", "RegMonths"), "24");
    EXPECT_EQ(dealValue("10471", "PlateTagCode"), "T");
    EXPECT_TRUE(ui_->texts().contains("Deal number 99999 was not found.")) << ui_->texts().join('|').toStdString();
}

} // namespace
