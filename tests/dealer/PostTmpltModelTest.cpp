// The ADP and R&R posting template editors' rules without a screen: box items
// per system, the amount list, enabling, required marking, the clearing of the
// qualifying and additional groups, the inter-company rule, Add and closing.

#include "dealer/accounting/PostTmpltModel.h"
#include "dealer/accounting/TdmdAI.h"
#include "tests/common/RegFixture.h"

namespace {

using PM = PostTmpltModel;

// Runs the editors' model directly on an opened data module, with no window. A test seeds detail
// or header rows by SQL, calls open for a system, then drives the model with setValue and Leave as
// a clerk filling and leaving boxes would, and checks both the box states and the tables.
class PostTmpltModelTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        ai_ = std::make_unique<TdmdAI>();
        ai_->OpenTables();
        // The rows are chosen to tell the item rules apart. Elements 8 and 17 have no description,
        // element 7 is an amount without a field number, and element 19 is an amount with one.
        // Changing a row here shifts the expected lists in several tests.
        dbc().execSql("insert into AIPostTmpltDef (SeqNo, ElementType, DisplayDescription, RecFieldNo, Protected, "
                      "Version, FileVersion) values "
                      "(1, 'Misc', 'Version Control', null, 1, 200702281, 'MD01'),"
                      "(2, 'CompanyNo', 'Store 1', '1.2', 0, null, 'MD01'),"
                      "(3, 'Amount', 'Title Fee', '5.12', 0, null, 'MD01'),"
                      "(4, 'Date', 'Deal Date', '3.4', 0, null, 'MD01'),"
                      "(5, 'Refer', 'Deal Number', '3.1', 0, null, 'MD01'),"
                      "(6, 'Misc', 'Stock', '3.2', 0, null, 'MD01'),"
                      "(7, 'Amount', 'Reg Fee', null, 0, null, 'MD01'),"
                      "(8, 'Amount', null, null, 0, null, 'MD01'),"
                      "(9, 'AccountNo', 'Sales', null, 0, null, 'MD01'),"
                      "(10, 'Sign', 'Debit', null, 0, null, 'MD01'),"
                      "(11, 'M13Flag', 'Yes', null, 0, null, 'MD01'),"
                      "(12, 'M13Flag', 'No', null, 0, null, 'MD01'),"
                      "(13, 'Qualifier', 'Deal Type', '3.5', 1, null, 'MD01'),"
                      "(14, 'QualifierValue', 'New', null, 0, null, 'MD01'),"
                      "(15, 'JournalNo', 'J1', null, 0, null, 'MD01'),"
                      "(16, 'DocType', 'D1', null, 0, null, 'MD01'),"
                      "(17, 'AccountNo', null, null, 0, null, 'MD01'),"
                      "(19, 'Amount', 'Plate Fee', '5.1', 0, null, 'MD01')");
    }
    void TearDown() override
    {
        // The model was built on *ai_, so it has to go before the data module does.
        model_.reset();
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Each call replaces the model, and a reference returned by an earlier call is dead from then
    // on. Tables changed by SQL before the call are what the new model opens on.
    PM& open(PM::System system)
    {
        model_ = std::make_unique<PM>(*ai_, system);
        model_->Open();
        return *model_;
    }
    // The names come in the order of the model's bindings, so the comparisons below check that
    // order too. The states are read as last computed; nothing is recomputed here.
    QStringList required()
    {
        QStringList list;
        for (const PM::Binding& b : model_->bindings())
            if (model_->state(b.field).required) list << b.field;
        return list;
    }

    std::unique_ptr<TdmdAI> ai_;
    std::unique_ptr<PM> model_;
};

TEST_F(PostTmpltModelTest, ItemsPerFieldAndSystem)
{
    struct Case {
        PM::System system;
        QString field;
        // Each item is the description, a bar and the SeqNo, in description order. QualifierField1
        // takes the elements with a field number, so "Reg Fee" (7) is out. ReferNo also leaves out
        // amounts, dropping 3 and 19. Amount2 takes the described amounts with or without a field
        // number: 19, 7 and 3.
        QStringList items;
    } cases[] = {
        {PM::System::Adp, "SourceCo", {"Store 1|2"}},
        {PM::System::Adp, "AccountNo", {"Sales|9"}}, // the empty-description element stays out
        {PM::System::Rr, "ReferNo", {"Deal Date|4", "Deal Number|5", "Deal Type|13", "Stock|6", "Store 1|2"}},
        {PM::System::Adp, "QualifierField1",
         {"Deal Date|4", "Deal Number|5", "Deal Type|13", "Plate Fee|19", "Stock|6", "Store 1|2", "Title Fee|3"}},
        {PM::System::Adp, "DocType", {"D1|16"}},
        {PM::System::Adp, "JournalNo", {"J1|15"}},
        {PM::System::Rr, "AllocID", {"No|12", "Yes|11"}},
        {PM::System::Adp, "Amount2", {"Plate Fee|19", "Reg Fee|7", "Title Fee|3"}},
        {PM::System::Adp, "Amount5", {"Plate Fee|19", "Reg Fee|7", "Title Fee|3"}},
        {PM::System::Adp, "Sign4", {"Debit|10"}},
        {PM::System::Adp, "PostDesc", {}}, // copies JrnlDesc: other than Amount
    };
    for (const Case& c : cases) {
        PM& m = open(c.system);
        QStringList expected = c.items;
        if (c.field == "PostDesc") expected = m.items("JrnlDesc");
        EXPECT_EQ(m.items(c.field), expected) << c.field.toStdString();
    }
    // The loop compares PostDesc with JrnlDesc, which two empty lists would also satisfy, so this
    // makes sure there are items. It also leaves model_ on the Adp system for the width check.
    EXPECT_FALSE(open(PM::System::Adp).items("PostDesc").isEmpty());
    // "Store 1", the only item, has 7 characters, and at 6 for each the width is 42.
    EXPECT_EQ(model_->droppedWidth("SourceCo"), 6 * 7);
    // From here each call to open decides which system the following model_ line looks at:
    // BankCode is checked on Rr, the "Company:" label on Adp. Reordering these lines changes what
    // they test.
    EXPECT_EQ(open(PM::System::Rr).binding("DocType"), nullptr);
    EXPECT_NE(model_->binding("BankCode"), nullptr);
    EXPECT_EQ(open(PM::System::Adp).binding("AllocID"), nullptr);
    EXPECT_EQ(model_->binding("SourceCo")->label, "Company:");
    EXPECT_EQ(open(PM::System::Rr).binding("SourceCo")->label, "Store Number:");
}

TEST_F(PostTmpltModelTest, AmountListShowsEveryAmountAndJoinsTicks)
{
    dbc().execSql("insert into AIPostTmpltDtl (AccountNo, Amount1) values (9, '7|19')");
    PM& m = open(PM::System::Adp);
    const auto items = m.amountItems();
    ASSERT_EQ(items.size(), 4); // the empty-description amount shows here
    EXPECT_EQ(items[0].seqNo, "8");
    QStringList ticked;
    for (const auto& i : items)
        if (i.ticked) ticked << i.seqNo;
    // The stored text is '7|19', but the ticks come in list order, where "Plate Fee" (19) stands
    // before "Reg Fee" (7).
    EXPECT_EQ(ticked, (QStringList{"19", "7"}));

    auto ticks = items;
    for (auto& i : ticks) i.ticked = i.seqNo == "3" || i.seqNo == "7";
    // The joined text puts 3 before 7, although "Reg Fee" (7) comes before "Title Fee" (3) by
    // description.
    EXPECT_EQ(PM::JoinTicks(ticks), "3|7");
    m.LeaveAmounts(ticks);
    EXPECT_EQ(dbc().scalar("select Amount1 from AIPostTmpltDtl").toString(), "3|7");
    EXPECT_TRUE(m.DetailChanged());
    for (auto& i : ticks) i.ticked = false;
    m.LeaveAmounts(ticks);
    // With no tick left the column becomes null, not an empty string.
    EXPECT_TRUE(dbc().scalar("select Amount1 from AIPostTmpltDtl").isNull());
}

TEST_F(PostTmpltModelTest, TransactionCodeSwitchesTheCashDisbursementBoxes)
{
    dbc().execSql("update AIPostTmpltHdr set JournalNo = 15, BankCode = 6");
    // The header is filled once, before the loop, and GEJ runs first. JournalNo then reads empty,
    // yet the CDJ pass still finds 15, so the value is hidden from the disabled box while the
    // stored one stays.
    for (const QString code : {"GEJ", "CDJ"}) {
        dbc().execSql("update RrAcctgIntrfc set TransCode = ?", {code});
        PM& m = open(PM::System::Rr);
        const bool cdj = code == "CDJ";
        for (const char* f : {"BankCode", "VendorNo", "JournalNo"})
            EXPECT_EQ(m.state(f).enabled, cdj) << f << " " << code.toStdString();
        EXPECT_EQ(m.value("JournalNo"), cdj ? "15" : "");
    }
}

TEST_F(PostTmpltModelTest, ClearingAnAdditionalSignClearsItsGroup)
{
    dbc().execSql("insert into AIPostTmpltDtl (AccountNo, Sign3, Amount3, QualifierField3, QualifierNot3, "
                  "QualifierValue3, QualifierField1, QualifierNot1, QualifierValue1) "
                  "values (9, 10, 3, 5, 13, 14, 5, 13, 14)");
    PM& m = open(PM::System::Adp);
    EXPECT_TRUE(m.state("QualifierNot3").enabled);
    m.setValue("Sign3", "");
    m.Leave("Sign3");
    // coalesce returns the first column that is not null, so 'none' comes back only when all five
    // columns of group 3 are null. One leftover value would show up as its number.
    EXPECT_EQ(dbc().scalar("select coalesce(Sign3, Amount3, QualifierField3, QualifierNot3, QualifierValue3, 'none') "
                           "from AIPostTmpltDtl")
                  .toString(),
              "none");
    for (const char* f : {"Amount3", "QualifierField3", "QualifierNot3", "QualifierValue3"}) {
        EXPECT_TRUE(m.value(f).isEmpty()) << f;
        EXPECT_FALSE(m.state(f).enabled) << f;
    }
    // Only the qualifying value of a group may stay: clearing the qualifying
    // field of group 1 clears the whole qualification.
    m.setValue("QualifierField1", "");
    m.Leave("QualifierField1");
    EXPECT_TRUE(dbc().scalar("select coalesce(QualifierField1, QualifierNot1, QualifierValue1) from AIPostTmpltDtl")
                    .isNull());
    EXPECT_TRUE(m.DetailChanged());
    // Only boxes of the detail line were left, so the header must not count as changed and would
    // not need a new stamp.
    EXPECT_FALSE(m.HeaderChanged());
}

TEST_F(PostTmpltModelTest, RequiredRulesPerSystem)
{
    // This row exists to give the model a detail line whose AccountNo is empty; CMF itself plays
    // no part in the expected lists.
    dbc().execSql("insert into AIPostTmpltDtl (CMF) values ('QEL00001')");
    PM& adp = open(PM::System::Adp);
    EXPECT_EQ(required(), (QStringList{"SourceCo", "AcctgDate", "ReferNoPrefix", "ReferNo", "ReferNoSuffix",
                                       "JournalNo", "DocType", "TargetCo", "AccountNo"}));
    // The answer is the name of a box, not of a field. AccountNo is named although SourceCo comes
    // first in the list above, so the detail line's gap is reported ahead of the header's.
    EXPECT_EQ(adp.RequiredMissing(), "mcbAccountNo");
    // Replaces the model, so adp must not be used below this line.
    PM& rr = open(PM::System::Rr);
    EXPECT_EQ(required(), (QStringList{"SourceCo", "AcctgDate", "ReferNoPrefix", "ReferNo", "ReferNoSuffix",
                                       "AccountNo"}));
    // The three reference boxes are required as a set: filling ReferNoSuffix alone also frees
    // ReferNoPrefix and ReferNo, which is why the list below is empty.
    for (const auto& [field, code] : QList<std::pair<QString, QString>>{
             {"SourceCo", "2"}, {"AcctgDate", "4"}, {"ReferNoSuffix", "5"}, {"AccountNo", "9"}}) {
        rr.setValue(field, code);
        rr.Leave(field);
    }
    EXPECT_TRUE(required().isEmpty());
    EXPECT_TRUE(rr.RequiredMissing().isEmpty());

    struct Case {
        QString field, code;
        // The whole list of required fields after the step, not just what the step adds. The steps
        // build on each other: Amount1 asks for Sign1, and Sign1 settles it. QualifierField1 asks
        // for both of its partners, whereas QualifierField2 asks only for QualifierNot2.
        QStringList now;
    } cases[] = {
        {"Amount1", "3", {"Sign1"}},
        {"Sign1", "10", {}},
        {"QualifierField1", "5", {"QualifierNot1", "QualifierValue1"}},
        {"QualifierNot1", "13", {"QualifierValue1"}},
        {"QualifierValue1", "14", {}},
        {"Sign2", "10", {"Amount2"}},
        {"Amount2", "7", {}},
        {"QualifierField2", "5", {"QualifierNot2"}}, // the qualifying value stays optional
        {"QualifierNot2", "13", {}},
    };
    for (const Case& c : cases) {
        rr.setValue(c.field, c.code);
        // Called directly because these steps do not go through Leave, and the marks have to be
        // recomputed before they are read.
        rr.EnableFormControls();
        EXPECT_EQ(required(), c.now) << c.field.toStdString();
    }
}

TEST_F(PostTmpltModelTest, InterCompanyLineKeepsItsBoxAlone)
{
    dbc().execSql("insert into AIPostTmpltDtl (AccountNo, AllocID) values (9, null), (9, 11), (9, 12)");
    PM& m = open(PM::System::Rr);
    // Element 11 is the M13Flag element described as "Yes". The second detail line carries it, so
    // that line alone keeps its AllocID box enabled, giving false, true, false.
    EXPECT_EQ(m.InterCompanySeqNo(), "11");
    const bool expected[] = {false, true, false};
    m.detail().first();
    for (bool e : expected) {
        // Moving the detail cursor does not by itself bring the box states up to date for this
        // check, so the groups are loaded for each line before its state is read.
        m.LoadGroups();
        EXPECT_EQ(m.state("AllocID").enabled, e);
        m.detail().next();
    }
    dbc().execSql("update AIPostTmpltDtl set AllocID = 12 where AllocID = 11");
    // The update went straight to the table, past the open detail set, which has to be read again.
    // With no line holding 11 any more, all three boxes are enabled.
    m.detail().refresh();
    m.detail().first();
    for (int i = 0; i < 3; ++i) {
        m.LoadGroups();
        EXPECT_TRUE(m.state("AllocID").enabled);
        m.detail().next();
    }
}

TEST_F(PostTmpltModelTest, AddStampsAndClosingAsks)
{
    PM& m = open(PM::System::Rr);
    EXPECT_FALSE(m.Add());
    EXPECT_EQ(ui_->texts().last(), "All required fields must be entered.");

    // Closing with no reference asks; Yes keeps entering, No closes.
    ui_->queueAnswer(plat::BtnYes);
    EXPECT_FALSE(m.CloseQuery());
    EXPECT_EQ(ui_->texts().last(), "Required fields have not been entered, continue entering?");
    ui_->queueAnswer(plat::BtnNo);
    // CloseQuery only answers whether closing is allowed. The same model stays open and is filled
    // in below.
    EXPECT_TRUE(m.CloseQuery());

    const QString hdrVersion = dbc().scalar("select Version from AIPostTmpltHdr").toString();
    for (const auto& [field, code] : QList<std::pair<QString, QString>>{
             {"SourceCo", "2"}, {"AcctgDate", "4"}, {"ReferNo", "5"}, {"AccountNo", "9"}}) {
        m.setValue(field, code);
        m.Leave(field);
    }
    EXPECT_TRUE(m.HeaderChanged());
    EXPECT_TRUE(m.DetailChanged());
    // With the required fields filled, this gives the header a new Version and resets its changed
    // flag. The old Version was read before the fields were filled, so the comparison is not
    // against an already stamped row.
    m.ValidReqFields();
    EXPECT_NE(dbc().scalar("select Version from AIPostTmpltHdr").toString(), hdrVersion);
    EXPECT_FALSE(m.HeaderChanged());
    const QString dtlVersion = dbc().scalar("select Version from AIPostTmpltDtl").toString();
    EXPECT_FALSE(dtlVersion.isEmpty());

    ASSERT_TRUE(m.Add());
    EXPECT_TRUE(m.value("AccountNo").isEmpty());
    // The added line is written once its account is left, which brings the table to two rows.
    m.setValue("AccountNo", "9");
    m.Leave("AccountNo");
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDtl").toInt(), 2);
    ui_->queueAnswer(plat::BtnYes);
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDtl").toInt(), 1);
    // The line that remains must carry another Version than the one read before Add, so removing a
    // line also renews the stamp of the detail.
    EXPECT_NE(dbc().scalar("select Version from AIPostTmpltDtl").toString(), dtlVersion);

    // An added line left untouched is not written.
    ASSERT_TRUE(m.Add());
    m.Close();
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDtl").toInt(), 1);
}

} // namespace
