/*
 * Runs the module's deal services on rows added to the company database: corrections, packing and
 * unpacking of Section9, turning a temporary tag into a new deal, reminders and document bundles.
 * A test adds deals through the shown deal table, calls the service, then compares the table's
 * current row, the stored row read by SQL, or the texts collected by ui_. Where a service needs a
 * new control number or a bundle, the test sets a hook first, and the hook's return value steers
 * the outcome. The clock is fixed, so day counts and issue dates do not depend on the day of the
 * run.
 */
#include "tests/common/RegFixture.h"

#include "core/data/TRegRecord.h"
#include "core/shown/ShownDeal.h"
#include "platform/Clock.h"

namespace {
// The dates in the tests are chosen against this day: 20260401 lies 49 days back, 20260505 15 days
// and 20260515 5 days. Moving it changes which deals the reminders count.
const QDateTime Noon(QDate(2026, 5, 20), QTime(12, 0));
}

class DealServicesTest : public RegFixture {
protected:
    // As a member it is constructed before SetUp runs and lives until the fixture is destroyed, so
    // the time stands still for the whole test.
    plat::ScopedFixedClock clock_{Noon};

    // Reads the stored row instead of the open detail table, so a value that was set but not
    // posted does not show. The column name is joined into the SQL because a placeholder can only
    // carry a value; the control number is bound.
    QString regt2(const QString& control, const QString& field) {
        return db::Database::dbCompany()
            .scalar("select " + field + " from Regt2 where Control = ?", {control})
            .toString();
    }
};

TEST_F(DealServicesTest, CorrectionBeginSnapshotRestore) {
    auto& deal = ShownDeal::Table(*module_);
    addDeal(deal, {{"Control", "C1"}, {"TransType", "RENC"}, {"TransactionStatus", "P"}, {"OwnCheck", "X"}});
    addDeal(deal, {{"Control", "C2"}, {"TransType", "REGT"}, {"TransactionStatus", "P"}});
    // BeginCorrection works on the current row, and C2 was added last, so the cursor has to be put
    // on C1 first.
    ASSERT_TRUE(deal.locate("Control", "C1"));
    module_->BeginCorrection();
    // The deal itself is changed in place: RENC becomes PNDS, status P becomes Y and OwnCheck is
    // emptied. The earlier values stay readable through CorrectionField until the restore.
    EXPECT_EQ(deal["TransType"].asString(), "PNDS");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "Y");
    EXPECT_EQ(deal["OwnCheck"].asString(), "");
    EXPECT_EQ(module_->CorrectionField("TransType"), "RENC");

    deal["Own1LastName"].setAsString("CHANGED");
    // The restore has to undo the service's own changes and also what was typed since, here the
    // changed last name.
    module_->RestoreFromCorrection();
    ASSERT_TRUE(deal.locate("Control", "C1"));
    EXPECT_EQ(deal["TransType"].asString(), "RENC");
    EXPECT_EQ(deal["Own1LastName"].asString(), "");
    // Once restored, the kept copy is gone, so even its Control reads empty.
    EXPECT_EQ(module_->CorrectionField("Control"), "");

    // NOPE has no deal and is passed over without stopping the list, so three numbers give two
    // rows in RegtCorr.
    module_->SnapshotForCorrection({"C1", "NOPE", "C2"});
    auto& company = db::Database::dbCompany();
    EXPECT_EQ(company.scalar("select count(*) from RegtCorr").toInt(), 2);
    // Only the copies are altered: they get status Z, and RENC becomes PNDR here, not the PNDS of
    // BeginCorrection. The deal keeps its P.
    EXPECT_EQ(company.scalar("select TransactionStatus from RegtCorr where Control = 'C2'").toString(), "Z");
    EXPECT_EQ(company.scalar("select TransType from RegtCorr where Control = 'C1'").toString(), "PNDR");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "P");
    module_->EmptyCorrection();
    EXPECT_EQ(company.scalar("select count(*) from RegtCorr").toInt(), 0);
}

TEST_F(DealServicesTest, DocumentListPackAndUnpack) {
    auto& deal = ShownDeal::Table(*module_);
    addDeal(deal, {{"Control", "C1"}, {"TransactionStatus", "I"}});
    deal.edit();
    ShownDeal::Detail(*module_).post();
    deal.post();
    module_->DocumentListOfDeal("C1", deal, ShownDeal::Detail(*module_));
    EXPECT_EQ(deal["Section9"].asString(), "");

    // These entries are used once: packing puts them after the entries built from the detail's
    // columns and then empties the property.
    module_->PendingSection9Extras = "EXTRA|1@";
    deal.edit();
    deal["TransactionStatus"].setAsString("P");
    deal["ExtraTax"].setAsString("LOANER");
    // An entry already in Section9 that packing does not build itself is kept and lands behind the
    // pending extras.
    deal["Section9"].setAsString("OLDA|12 OLD RD@");
    auto& detail = ShownDeal::Detail(*module_);
    // The blanks around T1 are trimmed, which is why the packed entry reads TRTL1|T1.
    detail["TradeTitle1"].setAsString(" T1 ");
    detail["CertFile"].setAsString("card.pdf");
    detail["CSId"].setAsString("ID9");
    detail["CSLName"].setAsString("DOE");
    detail["LoanerIdType"].setAsString("DL");
    detail["LoanerId"].setAsString("L77");
    detail.post();
    deal.post();
    // Set beforehand so that the check after the call can see packing turn it off.
    Settings->LienUpdate = true;
    module_->DocumentListOfDeal("C1", deal, detail);
    EXPECT_FALSE(Settings->LienUpdate);
    // The order of the entries counts, and so do the empty places within one: COSGN always holds
    // eight values here, with CSId first and CSLName fifth, so ID9 and DOE are separated by three
    // blanks.
    EXPECT_EQ(deal["Section9"].asString(),
              "TRTL1|T1@REGCARD|card.pdf@COSGN|ID9||||DOE|||@FWFWS|N@EXTRA|1@OLDA|12 OLD RD@LNRIDTYP|DL@LNRID|L77@");
    EXPECT_TRUE(module_->PendingSection9Extras.isEmpty());

    deal.edit();
    // REGCARD and TempTag both supply CertFile, and temp.pdf, the second, is what remains. The
    // lower-case plttyp is recognised, and the last entry is read although no @ closes it.
    deal["Section9"].setAsString("REGCARD|card2.pdf@TempTag|temp.pdf@plttyp|PAS@COSGN|A|B|C@LIENUPDT|YES");
    ShownDeal::Detail(*module_).post();
    deal.post();
    module_->DocumentSectionsOfDeal("C1", deal, ShownDeal::Detail(*module_));
    EXPECT_EQ(regt2("C1", "CertFile"), "temp.pdf");
    EXPECT_EQ(regt2("C1", "PlateType"), "PAS");
    // Unpacking also clears what the list does not mention: T1 was stored by the earlier step and
    // has no entry now.
    EXPECT_EQ(regt2("C1", "TradeTitle1"), "");
    // COSGN|A|B|C is read by position, so B is the second value, CSIdType. The list ends before
    // the fifth, so the earlier DOE is cleared from CSLName.
    EXPECT_EQ(regt2("C1", "CSIdType"), "B");
    EXPECT_EQ(regt2("C1", "CSLName"), "");
    EXPECT_TRUE(Settings->LienUpdate);
}

TEST_F(DealServicesTest, TemporaryTagBecomesANewDeal) {
    auto& deal = ShownDeal::Table(*module_);
    addDeal(deal, {{"Control", "TT1"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"TradeCond", "S"},
                   {"Section9", "REGCARD|x@"}, {"Msg1", "HOST"}, {"Own1Type", "L"}, {"OwnNames", "1"},
                   {"LeaseName", "LESSEE"}, {"LeaseAddress", "1 ROAD"}, {"Lease1Character", "Z"},
                   {"PlateType", "PAS"}});
    addDeal(deal, {{"Control", "NOTTT"}, {"PlateTagCode", "N"}});
    QString control = "MISSING";
    // An unknown control number is refused with a message, before any hook has been set.
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 4));
    EXPECT_EQ(ui_->texts(), QStringList({"Record not found."}));
    // This deal exists but has neither the X tag code nor status T of a completed temporary tag,
    // and it is refused as well.
    control = "NOTTT";
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 4));

    control = "TT1";
    // The hook receives the old and the new plate tag code and hands the new number back through
    // its last argument. Kind 4 asks for the code SR.
    Hooks().changeControlNumber = [](const QString& oldCode, const QString& newCode, QString& c) {
        EXPECT_EQ(oldCode, "X");
        EXPECT_EQ(newCode, "SR");
        c = "NEW00001";
        return true;
    };
    // On success the caller's variable is overwritten with the new number, so it no longer names
    // the temporary tag.
    ASSERT_TRUE(module_->ChangeTempTagControl(control, "Regt", 4));
    EXPECT_EQ(control, "NEW00001");
    // The new deal is a separate row. It starts without the old documents, host message, plate
    // type and Lease1Character, takes the fixed clock's day as issue date, and keeps the owner
    // count.
    ASSERT_TRUE(deal.locate("Control", "NEW00001"));
    EXPECT_EQ(deal["PlateTagCode"].asString(), "SR");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "J");
    EXPECT_EQ(deal["TransType"].asString(), "RENC");
    EXPECT_EQ(deal["Section9"].asString(), "");
    EXPECT_EQ(deal["Msg1"].asString(), "");
    EXPECT_EQ(deal["LeaseChg1"].asString(), "X");
    EXPECT_EQ(deal["PlateIssueDate"].asString(), "20260520");
    EXPECT_EQ(deal["PlateType"].asString(), "");
    EXPECT_EQ(deal["LienNames"].asString(), "P");
    EXPECT_EQ(deal["OwnNames"].asString(), "1");
    EXPECT_EQ(deal["Lease1Character"].asString(), "");

    // When no number is given, the conversion must leave nothing behind: the caller's variable
    // still holds TT1 and the table still has three rows, TT1, NOTTT and NEW00001.
    Hooks().changeControlNumber = [](const QString&, const QString&, QString&) { return false; };
    control = "TT1";
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 1));
    EXPECT_EQ(control, "TT1");
    EXPECT_EQ(deal.recordCount(), 3);
}

// A completed 60-day lease made a new deal of every kind keeps its lessee in
// the lessee's columns, where the entry form of each kind reads it, and its
// owner count as stored; a lessee an earlier conversion moved into the
// second owner goes back there, the lessor owning alone; a second owner
// held beside the lessee stays and the clerk is told. Every column of the
// owners and the lessee is compared.
TEST_F(DealServicesTest, ALeaseMadeANewDealKeepsItsLessee) {
    using Row = QList<std::pair<QString, QString>>;
    const Row lessor{{"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Own1Type", "L"},
                     {"Own1LastName", "FIRST LEASING"}, {"OwnAddress1", "PO BOX 9"}};
    const Row lessee{{"LeaseNameType", "I"},         {"LeaseName", "CHIDI A OKAFOR"}, {"Lease1Id", "O21655501022"},
                     {"LeaseAddress", "7 ELM CT"},   {"LeaseZIP", "20715"},           {"LeaseCity", "BOWIE"},
                     {"LeaseState", "MD"},           {"LeaseCounty", "PRINCE GEORGES"}};
    // The same person held as second owner: name, type and dwelling address sit in the owner
    // columns, while county and Lease1Id are still in the lease columns. Converted, this must
    // equal the row built from lessee.
    const Row lesseeAsOwner2{{"OwnNames", "2"},          {"Own2Type", "I"},          {"Own2LastName", "CHIDI A OKAFOR"},
                             {"OwnDwellAddr1", "7 ELM CT"}, {"OwnDwellZIP", "20715"}, {"OwnDwellCity", "BOWIE"},
                             {"OwnDwellState", "MD"},       {"LeaseCounty", "PRINCE GEORGES"},
                             {"Lease1Id", "O21655501022"}};
    const QStringList columns{"OwnNames",      "Own1Type",      "Own1LastName",  "Own2Type",      "Own2FirstName",
                              "Own2MiddleName", "Own2LastName", "OwnDwellAddr1", "OwnDwellZIP",   "OwnDwellCity",
                              "OwnDwellState", "LeaseNameType", "LeaseName",     "LeaseFirstName", "LeaseMiddleName",
                              "LeaseAddress",  "LeaseZIP",      "LeaseCity",     "LeaseState",    "LeaseCounty",
                              "Lease1Id"};
    // Replaces a column instead of adding it twice, so each name occurs once in the result. The
    // base is taken by value, which leaves the shared rows unchanged for the other cases.
    const auto with = [](Row base, const Row& more) {
        for (const auto& value : more) {
            base.removeIf([&](const auto& p) { return p.first == value.first; });
            base << value;
        }
        return base;
    };
    // The number is the kind of deal passed to ChangeTempTagControl. A compared column that
    // expected does not name must be empty.
    struct Case {
        const char* what;
        int number;
        Row stored;
        Row expected; // the columns above after the conversion
        QStringList told;
    };
    // Serves as stored and as expected row, so those cases demand that the conversion changes none
    // of the compared columns.
    const Row kept = with(with(lessor, lessee), {{"OwnNames", "1"}});
    const QList<Case> cases{
        {"in-transit", 11, kept, kept, {}},
        {"title registration", 1, kept, kept, {}},
        {"60-day tag", 10, kept, kept, {}},
        {"standard renewal", 4, kept, kept, {}},
        {"the lessee as the second owner, to in-transit", 11, with(lessor, lesseeAsOwner2), kept, {}},
        {"the lessee as the second owner, to title registration", 1, with(lessor, lesseeAsOwner2), kept, {}},
        {"a second owner beside the lessee", 10,
         with(with(lessor, lessee), {{"OwnNames", "2"}, {"Own2FirstName", "ADA"}, {"Own2LastName", "OKAFOR"}}),
         with(with(lessor, lessee), {{"OwnNames", "2"}, {"Own2FirstName", "ADA"}, {"Own2LastName", "OKAFOR"}}),
         {"Deal N0000007 keeps ADA OKAFOR as the lease's second owner, whom the entry form of a lease does not "
          "show; check its owner and lessee before sending it."}},
    };
    auto& deal = ShownDeal::Table(*module_);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is padded to seven digits, giving L0000001 and N0000001 for the first case.
        // The message expected in the seventh case contains N0000007, so adding or moving a case
        // before it changes that text.
        const QString source = QString("L%1").arg(++n, 7, 10, QLatin1Char('0'));
        const QString made = QString("N%1").arg(n, 7, 10, QLatin1Char('0'));
        addDeal(deal, with(c.stored, {{"Control", source}}));
        // The number is captured by value because the hook stays set after this turn of the loop
        // has ended.
        Hooks().changeControlNumber = [made](const QString&, const QString&, QString& number) {
            number = made;
            return true;
        };
        // Drops the texts of the cases before, so told is compared with this conversion's messages
        // alone.
        ui_->clear();
        QString control = source;
        ASSERT_TRUE(module_->ChangeTempTagControl(control, "Regt", c.number));
        ASSERT_EQ(control, made);
        QStringList after, expected;
        for (const QString& column : columns) {
            // Each value carries its column name, so a failed comparison of the two lists shows
            // which column differs.
            after << column + "=" + db::Database::dbCompany()
                                        .scalar("select " + column + " from Regt where Control = ?", {made})
                                        .toString();
            QString value;
            for (const auto& [field, v] : c.expected)
                if (field == column)
                    value = v;
            expected << column + "=" + value;
        }
        EXPECT_EQ(after, expected);
        EXPECT_EQ(ui_->texts(), c.told);
    }
}

TEST_F(DealServicesTest, RemindersOncePerDay) {
    auto& deal = ShownDeal::Table(*module_);
    addDeal(deal, {{"Control", "OLD"}, {"TransactionStatus", "P"}, {"DMVDate", "20260401"}});
    addDeal(deal, {{"Control", "NEW"}, {"TransactionStatus", "P"}, {"DMVDate", "20260515"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts(), QStringList({"You have 1 deals pending over 30 days."}));
    // This deal is 48 days old and would raise the count to 2; the number of texts staying at 1
    // shows that the second call is silent on the same day.
    addDeal(deal, {{"Control", "OLD2"}, {"TransactionStatus", "P"}, {"DMVDate", "20260402"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts().size(), 1);

    // The count is stored under the company's code. Two calls follow, and only the first may show
    // it.
    Settings->SetUnSubImgDealsCnt("QEL00001", 4);
    module_->UnsubmittedDocumentsReminder();
    module_->UnsubmittedDocumentsReminder();
    EXPECT_EQ(ui_->texts().value(1), "You need to submit documents for 4 deals.");
    EXPECT_EQ(ui_->texts().size(), 2);

    ui_->clear();
    // The deals were added before this switch, so the reminder finds nothing to tell for company
    // 2.
    company_->Load(2);
    module_->PendingDealsReminder();
    EXPECT_TRUE(ui_->texts().isEmpty());
}

TEST_F(DealServicesTest, TitleServiceIsRemindedAfterTenDays) {
    // SQL changes only the stored row, so the company has to be loaded again before the type L
    // takes effect.
    db::Database::atPath(AppPaths->DataDir).execSql("update Company set CompType = 'L' where CompanyId = 1");
    company_->Load(1);
    // 15 days old: past the limit of 10 days but well within 30, so the deal is counted only if
    // the shorter limit applies.
    addDeal(ShownDeal::Table(*module_),
            {{"Control", "A"}, {"TransactionStatus", "P"}, {"DMVDate", "20260505"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts(), QStringList({"You have 1 deals pending over 10 days."}));
}

TEST_F(DealServicesTest, DocumentBundleMarksDealsWithFiles) {
    addDeal(ShownDeal::Table(*module_),
            {{"Control", "B1"}, {"Section9", "REGCARD|c.pdf@"}, {"RepPlateType", "ABCDY"}});
    addDeal(ShownDeal::Table(*module_), {{"Control", "B2"}});
    QStringList asked;
    Hooks().queryDocumentBundle = [&](const QString& control) {
        asked << control;
        // B1 has a file in Section9 and gets the answer 3; B2 has no file and gets x. Both are
        // asked for, but only B1 is flagged, by a 2 in VehWeightOverride.
        return CoreHooks::Bundle{"BND-" + control, control == "B1" ? "3" : "x"};
    };
    module_->RequestDocumentBundle("B1");
    module_->RequestDocumentBundle("B2");
    EXPECT_EQ(asked, QStringList({"B1", "B2"}));
    auto& company = db::Database::dbCompany();
    EXPECT_EQ(company.scalar("select VehWeightOverride from Regt where Control = 'B1'").toString(), "2");
    EXPECT_EQ(company.scalar("select VehWeightOverride from Regt where Control = 'B2'").toString(), "");
    EXPECT_EQ(regt2("B1", "BundleID"), "BND-B1");
    // The request also unpacks Section9 into the detail row, where the file name arrives as
    // CertFile.
    EXPECT_EQ(regt2("B1", "CertFile"), "c.pdf");

    // In the daily processing a deal already flagged is not asked for.
    Hooks().inDailyProcessing = [] { return true; };
    // The flag set by the first request is still stored, so emptying the list shows whether the
    // hook is called again.
    asked.clear();
    module_->RequestDocumentBundle("B1");
    EXPECT_TRUE(asked.isEmpty());
}
