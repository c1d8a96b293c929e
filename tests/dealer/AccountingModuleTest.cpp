// The accounting interface's data module over a company folder: version
// stamps, switched-on and overnight rules, element use, clean-up of fields
// that do not apply, and the purge of old status rows.

#include "core/config/SecretCipher.h"
#include "core/config/TLogFile.h"
#include "dealer/accounting/TdmdAI.h"
#include "core/data/TGenTable.h"
#include "platform/Clock.h"
#include "tests/common/RegFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// A version is the day as year, month, day followed by a sequence number without leading zero. The
// old version gives up its sequence, which is raised by one and put behind the new day: 2026121209
// has sequence 9, so 13 December gives 20261213 and 10.
TEST(AccountingVersionTest, NextVersionNumberCases)
{
    const QDate day(2026, 12, 13);
    struct Case {
        QString old;
        qint64 expected;
    } cases[] = {
        {"200702281", 202612132},   // the seed's version: sequence 1 -> 2
        {"2026121299", 202612131},  // 99 wraps to 1
        {"2026121209", 2026121310}, // 9 -> 10, counted across days
        {"2026121305", 202612136},  // same day
        {"", 202612131},            // no old version
        {"20261213xy", 200702281},  // characters that are no number
    };
    // The old version is printed on a failure, so the case that broke can be told from the others
    // in the loop.
    for (const Case& c : cases) EXPECT_EQ(TdmdAI::NextVersionNumber(c.old, day), c.expected) << c.old.toStdString();
}

TEST(AccountingVersionTest, TaggedValuesInDocumentOrder)
{
    // The last value has no closing tag and is still returned, so text that is cut off keeps its
    // final value.
    EXPECT_EQ(TdmdAI::ExtractTaggedValues("<a>1</a><a>22</a><a>3", "</a>", "<a>"),
              (QStringList{"1", "22", "3"}));
    EXPECT_TRUE(TdmdAI::ExtractTaggedValues("none", "</a>", "<a>").isEmpty());
}

TEST(AccountingVersionTest, ElementTypeTexts)
{
    // The count is exact, so adding or removing an element type means changing it here.
    EXPECT_EQ(TdmdAI::ElementTypeCodes().size(), 17);
    EXPECT_EQ(TdmdAI::ElementTypeText("M13Flag"), "Month-13");
    EXPECT_EQ(TdmdAI::ElementTypeText("StatCnt"), "Stat Count");
    // An unlisted code gives an empty text. The seed test below relies on this to find unknown
    // element types.
    EXPECT_EQ(TdmdAI::ElementTypeText("AMOUNT"), "");
}

// Runs the data module against the company database of the fixture, with the clock held on 14
// March 2026 so that stamped versions start with 20260314.
class AccountingModuleTest : public RegFixture {
protected:
    // The day a template version is stamped with.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};

    void SetUp() override
    {
        RegFixture::SetUp();
        ai_ = std::make_unique<TdmdAI>();
    }
    void TearDown() override
    {
        // The module is released while the company database it works on is still there.
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    std::unique_ptr<TdmdAI> ai_;
};

// The steps build on each other: the row made for ADP is filled in bit by bit, and each check
// depends on the values left by the updates before it.
TEST_F(AccountingModuleTest, EnabledAndOvernightBySystem)
{
    Settings->SetAcctIntrfcType("");
    EXPECT_FALSE(ai_->InterfaceEnabled());
    EXPECT_FALSE(ai_->PostsOvernight());

    Settings->SetAcctIntrfcType("ADP");
    EXPECT_FALSE(ai_->InterfaceEnabled()); // no row yet
    ai_->OpenTables();
    EXPECT_EQ(dbc().scalar("select PortNumber from AdpAcctgIntrfc").toString(), "10224");
    // The default product password is stored sealed.
    const QString sealed = dbc().scalar("select ProductServerPassword from AdpAcctgIntrfc").toString();
    EXPECT_TRUE(SecretCipher::IsSealed(sealed));
    // Opening the sealed value must give back the default from the settings, which shows that it
    // was sealed and not replaced.
    EXPECT_EQ(SecretCipher::Open(sealed), Settings->AdpProductServerPassword());
    EXPECT_TRUE(ai_->InterfaceEnabled());
    EXPECT_TRUE(ai_->PostsOvernight());
    // The interface was on right after the tables were opened, although no connection field was
    // filled. UpdateEnabled works the answer out again and switches it off.
    ai_->UpdateEnabled(); // connection fields empty
    EXPECT_FALSE(ai_->InterfaceEnabled());
    dbc().execSql("update AdpAcctgIntrfc set UserID='u', LoginPassword='p', HostDmsIpAddress='h', GroupName='g', "
                  "PostingTrigger=NULL");
    ai_->UpdateEnabled();
    EXPECT_TRUE(ai_->InterfaceEnabled());
    EXPECT_TRUE(ai_->PostsOvernight()); // empty trigger posts overnight
    dbc().execSql("update AdpAcctgIntrfc set PostingTrigger='M'");
    // No UpdateEnabled is called in between, so the trigger must be read from the row when asked.
    // "M" means posting by hand.
    EXPECT_FALSE(ai_->PostsOvernight());

    Settings->SetAcctIntrfcType("RR");
    // The RR row with its default code is there without opening the tables again. GEJ is not a
    // cash disbursement code.
    EXPECT_EQ(dbc().scalar("select TransCode from RrAcctgIntrfc").toString(), "GEJ");
    EXPECT_FALSE(ai_->IsCashDisbursement());
}

// What the night needs before it posts a company: the connection fields the
// station's system requires, by their captions, none while the company posts
// by hand or the station posts to no system.
TEST_F(AccountingModuleTest, MissingSettingsNameTheFieldsTheNightNeeds)
{
    // The order matters, as the lists are compared as a whole.
    const QStringList adp{"User ID", "Login Password", "Host DMS IP Address", "Group Name"};
    Settings->SetAcctIntrfcType("");
    EXPECT_TRUE(ai_->MissingSettings().isEmpty());
    Settings->SetAcctIntrfcType("ADP");
    EXPECT_EQ(ai_->MissingSettings(), adp); // no row yet
    ai_->OpenTables();                      // the row a company set up from nothing gets
    EXPECT_EQ(ai_->MissingSettings(), adp);
    // Two of the four fields are filled; the other two must remain, in the same order as before.
    dbc().execSql("update AdpAcctgIntrfc set UserID='u', HostDmsIpAddress='h'");
    EXPECT_EQ(ai_->MissingSettings(), QStringList({"Login Password", "Group Name"}));
    // Login password and group name are still empty here, yet nothing is reported, because the
    // trigger is looked at before the fields count.
    dbc().execSql("update AdpAcctgIntrfc set PostingTrigger='M'");
    EXPECT_TRUE(ai_->MissingSettings().isEmpty());
    dbc().execSql("update AdpAcctgIntrfc set PostingTrigger='O', LoginPassword='p', GroupName='g'");
    EXPECT_TRUE(ai_->MissingSettings().isEmpty());
}

TEST_F(AccountingModuleTest, MissingSettingsTableIsSwitchedOff)
{
    Settings->SetAcctIntrfcType("RR");
    // The table is dropped outright, so both questions must answer false and not let the database
    // error through.
    dbc().execSql("drop table RrAcctgIntrfc");
    EXPECT_FALSE(ai_->InterfaceEnabled());
    EXPECT_FALSE(ai_->PostsOvernight());
}

TEST_F(AccountingModuleTest, StampVersionMarksTheFirstRow)
{
    // The header table must end up with exactly one row, which carries the version, the CMF and
    // the file version. With no earlier version to count from, the sequence is 1.
    ai_->StampVersion(TdmdAI::Tbl::Hdr);
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltHdr").toInt(), 1);
    const QString v = dbc().scalar("select Version from AIPostTmpltHdr").toString();
    EXPECT_EQ(v, "202603141");
    EXPECT_EQ(dbc().scalar("select CMF from AIPostTmpltHdr").toString(), "QEL00001");
    EXPECT_EQ(dbc().scalar("select FileVersion from AIPostTmpltHdr").toString(), "MD01");

    // The first row's old version ends in sequence 1, so the stamp becomes 20260314 and 2. The row
    // with SeqNo 5 has no version and must stay that way.
    dbc().execSql("insert into AIPostTmpltDef (SeqNo, Version) values (1, 200702281), (5, NULL)");
    ai_->StampVersion(TdmdAI::Tbl::Def);
    EXPECT_EQ(dbc().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString(),
              "202603142");
    EXPECT_TRUE(dbc().scalar("select Version from AIPostTmpltDef where SeqNo = 5").isNull());
    // One above the highest number, 5, and not one above the count of two rows.
    EXPECT_EQ(ai_->NextSeqNo(), 6);
}

TEST_F(AccountingModuleTest, ElementInUseAndDescriptions)
{
    dbc().execSql("insert into AIPostTmpltDef (SeqNo, DisplayDescription) values (3, 'Title Fee'), (7, 'Lien Fee'), "
                  "(13, 'Other')");
    // One column holds a list divided by bars and the other a single number; an element counts as
    // used in either form.
    dbc().execSql("insert into AIPostTmpltDtl (Amount1, AccountNo) values ('3|7', 13)");
    EXPECT_TRUE(ai_->ElementInUse(3));
    EXPECT_TRUE(ai_->ElementInUse(7));
    EXPECT_TRUE(ai_->ElementInUse(13));
    EXPECT_FALSE(ai_->ElementInUse(1)); // inside 13, no match
    // The descriptions follow the order of the numbers in the list. A number with no element gives
    // an empty text, as 99 does below.
    EXPECT_EQ(ai_->SeqNoListDescriptions("3|7"), "Title Fee, Lien Fee");
    EXPECT_EQ(ai_->SeqNoDescription("13"), "Other");
    EXPECT_EQ(ai_->SeqNoDescription("99"), "");
}

TEST_F(AccountingModuleTest, ClearUnusedFieldsBySystem)
{
    dbc().execSql("insert into AIPostTmpltHdr (BankCode, VendorNo, JournalNo, DocType, M13Flag) values (1,2,3,4,5)");
    dbc().execSql("insert into AIPostTmpltDtl (AllocID, TargetCo, ControlNo2) values (1,2,3)");
    // The RR row has to exist before the updates below can set its transaction code.
    ai_->OpenTables();

    Settings->SetAcctIntrfcType("RR");
    // CDJ has to be tried before GEJ: clearing sets columns to NULL and nothing puts them back, so
    // the stricter code comes last.
    dbc().execSql("update RrAcctgIntrfc set TransCode = 'CDJ'");
    ai_->ClearUnusedHeaderFields();
    EXPECT_EQ(dbc().scalar("select BankCode from AIPostTmpltHdr").toInt(), 1); // CDJ keeps bank and journal
    EXPECT_TRUE(dbc().scalar("select DocType from AIPostTmpltHdr").isNull());

    dbc().execSql("update RrAcctgIntrfc set TransCode = 'GEJ'");
    ai_->ClearUnusedHeaderFields();
    EXPECT_TRUE(dbc().scalar("select JournalNo from AIPostTmpltHdr").isNull());

    Settings->SetAcctIntrfcType("ADP");
    // Kept so that the end of the test can show that clearing detail fields also gives the detail
    // table a new version.
    const QString before = dbc().scalar("select Version from AIPostTmpltDtl").toString();
    ai_->ClearUnusedDetailFields();
    EXPECT_TRUE(dbc().scalar("select AllocID from AIPostTmpltDtl").isNull());
    // On ADP the allocation goes, but the target company must keep its 2: the fields that apply
    // are left alone.
    EXPECT_EQ(dbc().scalar("select TargetCo from AIPostTmpltDtl").toInt(), 2);
    EXPECT_NE(dbc().scalar("select Version from AIPostTmpltDtl").toString(), before);
}

TEST_F(AccountingModuleTest, SeededElementTableIsStampedOnCreation)
{
    // Stops the test when no seed file was installed, since the checks on the table's content
    // would then prove nothing.
    ASSERT_GT(TGenTable::InstallSeedFiles(testing_support::testDataPath("../../core/data/seeds")), 0);
    // The seeds are put in when the table is created, so it is dropped for OpenTables to make it
    // anew.
    dbc().execSql("drop table AIPostTmpltDef");
    TableUpkeepHooks hooks;
    hooks.stampTemplateCmf = [](const QString& folder) { TdmdAI::StampTemplateCmfIn(folder); };
    SetTableUpkeepHooks(hooks);
    ai_->OpenTables();
    // The hooks are global; they are emptied at once so that later tests do not stamp their tables
    // through them.
    SetTableUpkeepHooks({});

    // Comparing the two counts shows that no row was left without the CMF, whatever number of rows
    // the seed has.
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef where CMF = 'QEL00001'").toInt(),
              dbc().scalar("select count(*) from AIPostTmpltDef").toInt());
    EXPECT_EQ(dbc().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString(),
              "202603142");
    // A NULL compared with <> gives neither true nor false and would drop out of the count;
    // coalesce turns it into an empty text so that it is counted.
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef where coalesce(FileVersion, '') <> 'MD01'").toInt(), 0);
    // Every element type is known, every field number has the "3.13" form,
    // and the qualifier rows are protected.
    db::Query q(dbc());
    q.setSql("select SeqNo, ElementType, RecFieldNo, DataConversion, Protected from AIPostTmpltDef");
    q.open();
    // A number without leading zero, a point, then digits or nothing: "3.13" and "3." match, "13"
    // and "0.1" do not.
    const QRegularExpression fieldNo("^[1-9][0-9]*\\.[0-9]*$");
    for (q.first(); !q.eof(); q.next()) {
        const QString type = q["ElementType"].asString();
        EXPECT_FALSE(TdmdAI::ElementTypeText(type).isEmpty()) << type.toStdString();
        const QString no = q["RecFieldNo"].asString();
        if (!no.isEmpty()) {
            EXPECT_TRUE(fieldNo.match(no).hasMatch()) << no.toStdString();
        }
        const QString format = q["DataConversion"].asString();
        if (type == "Amount") {
            EXPECT_TRUE(QStringList({"", "*100", "/100"}).contains(format));
        }
        if (type == "Qualifier") {
            EXPECT_TRUE(q["Protected"].asBoolean());
        }
    }
}

TEST_F(AccountingModuleTest, PurgeAtTheCutoff)
{
    const QDate today(2026, 12, 13);
    // Writes the date as month, day, year, the form in which the rows store it.
    auto at = [&](int daysAgo) { return today.addDays(-daysAgo).toString("MM/dd/yyyy"); };
    // With 30 days to keep and today 12/13/2026, row a is dated 11/13/2026 and goes, as the limit
    // itself is included. Row b of 11/14/2026 stays. Row c has no date and is purged as well.
    dbc().execSql("insert into AIPostStatus (VoucherSeqDate, TransactionDate) values ('a', ?), ('b', ?), ('c', NULL)",
                  {at(30), at(29)});
    Settings->SetAcctPurgeDays(30);
    TLogFile log(root_.path(), "Daily.log");
    // The day is passed in, so the clock held in March plays no part here.
    ai_->PurgePostingStatus(dbc().path(), log, today);
    EXPECT_EQ(dbc().scalar("select group_concat(VoucherSeqDate) from AIPostStatus").toString(), "b");
    QFile f(root_.path() + "/Daily.log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The two records in the log are a and c, which shows that the row without a date is counted
    // too.
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("2 Accounting record(s) purged"));
}

} // namespace
