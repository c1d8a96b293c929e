// The posting template definition editor's rules without a screen: field
// numbers, amount output values, end positions, enabling and marking, the
// qualifier refusal, the delete rules and the version stamp.

#include "dealer/accounting/PostTmpltDefModel.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdmdAI.h"
#include "platform/Clock.h"
#include "tests/common/RegFixture.h"

#include <QFile>

namespace {

using M = PostTmpltDefModel;

// The accepted samples have one digit other than 0, then a dot, then digits or nothing, so "3."
// passes. The refused ones each break one part: a leading 0, no dot, no digit before the dot, a
// second dot, an empty text, a letter.
TEST(PostTmpltDefRulesTest, FieldNumberValid)
{
    for (const char* ok : {"3.13", "5.2", "3."}) EXPECT_TRUE(M::FieldNumberValid(ok)) << ok;
    for (const char* bad : {"0.5", "35", ".5", "3.1.2", "", "3.a"}) EXPECT_FALSE(M::FieldNumberValid(bad)) << bad;
}

// Only the digits and a minus sign count, and the last two digits are the cents: 1,250 is read as
// 1250 and gives 12.50. A single digit is not filled up, so -7 gives -.7, and a minus at the end
// moves to the front. Text without digits gives an empty value.
TEST(PostTmpltDefRulesTest, AmountOutputText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12.50", "12.50"}, {"-7", "-.7"},   {"1,250", "12.50"}, {"7-", "-.7"},
        {"Title fee 15.00", "15.00"}, {"Fee", ""}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(M::AmountOutputText(in), out) << in;
}

TEST(PostTmpltDefRulesTest, FillEndPositions)
{
    // The list runs from the start position to 90, and an end position inside it stays selected.
    auto c = M::EndPositions("9", "10", true);
    EXPECT_EQ(c.selected, "10");
    EXPECT_EQ(c.items.first(), "9");
    EXPECT_EQ(c.items.last(), "90");
    // An end of 10 lies before the start of 12, so the selection moves up to the start. The list
    // from 12 to 90 has 90 - 12 + 1 = 79 entries.
    c = M::EndPositions("12", "10", true);
    EXPECT_EQ(c.selected, "12");
    EXPECT_EQ(c.items.size(), 79);
    c = M::EndPositions("", "10", true);
    EXPECT_TRUE(c.selected.isEmpty());
    EXPECT_TRUE(c.items.isEmpty());
    c = M::EndPositions("4", "", false); // start box disabled: no list
    EXPECT_TRUE(c.items.isEmpty());
}

TEST(PostTmpltDefRulesTest, DataFormatsByUse)
{
    // The first entry is blank, so that an amount can also go without a format.
    EXPECT_EQ(M::DataFormats("Amount"), (QStringList{"", "*100", "/100"}));
    EXPECT_EQ(M::DataFormats("Date").size(), 9);
    EXPECT_TRUE(M::DataFormats("Sign").isEmpty());
    EXPECT_EQ(M::TemplateUses().size(), 17);
}

TEST(PostTmpltDefRulesTest, RefusedCharacters)
{
    // The function returns the complaint, so an empty result means the text is accepted. In the
    // text sent to the host an @ follows the description, so one inside a value could not be told
    // apart from it.
    for (const char* bad : {"a@b", "a^b", "a\rb", "a\nb"}) EXPECT_FALSE(M::RefusedCharacters(bad).isEmpty()) << bad;
    EXPECT_TRUE(M::RefusedCharacters("Title Fee 15.00").isEmpty());
}

// The host side of the transfer: each tag's text kept per company.
struct KeepingHost {
    // The key is the company followed directly by the tag, as in QEL00001DEF.
    QHash<QString, QString> store;
    // Both functions capture this object, so it must outlive the link. The first keeps the content
    // of the file it is given, the second writes the kept text back to a file; a tag never sent
    // gives an empty file. Both report success with 0.
    AcctTableLink link()
    {
        return {[this](const QString& c, const QString& tag, const QString& file, QString&) {
                    QFile f(file);
                    f.open(QIODevice::ReadOnly);
                    store[c + tag] = QString::fromLatin1(f.readAll());
                    return 0;
                },
                [this](const QString& c, const QString& tag, const QString& file, QString&) {
                    QFile f(file);
                    f.open(QIODevice::WriteOnly);
                    f.write(store.value(c + tag).toLatin1());
                    return 0;
                }};
    }
};

// Runs the model on real company tables seeded with five definitions and one detail row. Tests
// move to a definition with go(), change texts through the model and call the Exit method of the
// box, as leaving it on screen would. Results are mostly read back by SQL, which shows what was
// really posted and not just what the model holds.
class PostTmpltDefModelTest : public RegFixture {
protected:
    // The day a template version is stamped with.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};

    void SetUp() override
    {
        RegFixture::SetUp();
        Settings->SetAcctIntrfcType("ADP");
        ai_ = std::make_unique<TdmdAI>();
        ai_->OpenTables();
        dbc().execSql(
            "insert into AIPostTmpltDef (SeqNo, ElementType, DisplayDescription, RecSourceID, RecFieldNo, StartPos, "
            "EndPos, DataConversion, ConstantText, Protected, Version, HostVersion, FileVersion) values "
            "(1, 'Misc', 'Version Control', null, null, null, null, null, null, 1, 200702281, 200702281, 'MD01'),"
            "(2, 'CompanyNo', 'Company Number', 1, '1.2', '1', '3', null, null, 0, null, null, 'MD01'),"
            "(3, 'Amount', 'Title Fee', 2, '5.12', null, null, '/100', null, 0, null, null, 'MD01'),"
            "(18, 'Qualifier', 'Deal Type', 1, '3.5', '1', '1', null, null, 1, null, null, 'MD01'),"
            "(20, 'QualifierValue', 'New Registration', null, null, null, null, null, 'N', 0, null, null, 'MD01')");
        // AccountNo 2 and the list 20|3 refer to sequence numbers, which puts definitions 2, 3 and
        // 20 in use for the delete rules.
        dbc().execSql("insert into AIPostTmpltDtl (AccountNo, Amount1) values (2, '20|3')");
        model_ = std::make_unique<M>(*ai_);
        model_->Open();
    }
    // The model was built on *ai_, so it has to go first.
    void TearDown() override
    {
        model_.reset();
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Moving the table is not enough: Load brings the row's values into the model. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void go(int seqNo)
    {
        ASSERT_TRUE(model_->table().locate("SeqNo", seqNo));
        model_->Load();
    }
    // Read from the database, so a change the model has not yet stamped does not show.
    QString version() { return dbc().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString(); }
    QStringList messages() { return ui_->texts(); }

    std::unique_ptr<TdmdAI> ai_;
    std::unique_ptr<M> model_;
};

TEST_F(PostTmpltDefModelTest, EnablingAndMarking)
{
    struct Row {
        int seqNo;
        QList<M::Box> enabled;
    } rows[] = {
        // Protected: only viewed.
        {18, {}},
        {1, {}},
        // A record source with a field number: positions, no output value.
        {2, {M::TemplateUse, M::DisplayDesc, M::RecSource, M::FieldNo, M::StartPos, M::EndPos, M::Characteristics}},
        // Amount: the data format too.
        {3, {M::TemplateUse, M::DisplayDesc, M::RecSource, M::FieldNo, M::StartPos, M::EndPos, M::DataFormat,
             M::Characteristics}},
        // No record source: the output value instead of field and positions.
        {20, {M::TemplateUse, M::DisplayDesc, M::RecSource, M::OutputValue, M::Characteristics}},
    };
    for (const Row& r : rows) {
        go(r.seqNo);
        const auto s = model_->EnableControls();
        // Goes through all the boxes and not only the listed ones, so a box enabled by mistake
        // fails too.
        for (int b = 0; b < M::BoxCount; ++b)
            EXPECT_EQ(s[b].enabled, r.enabled.contains(M::Box(b))) << r.seqNo << " box " << M::BoxName(M::Box(b)).toStdString();
        EXPECT_TRUE(model_->Complete()) << r.seqNo;
    }
    go(18);
    EXPECT_EQ(model_->text(M::TemplateUse), "Qualifier"); // the seeded qualifier still shows its use

    go(2);
    // The box is not empty, but 0.5 is no valid field number, so it is marked as required just
    // like a blank one.
    model_->setText(M::FieldNo, "0.5");
    auto s = model_->EnableControls();
    EXPECT_TRUE(s[M::FieldNo].required);
    EXPECT_EQ(model_->MissingControl(), "dbeDefFieldNo");
    EXPECT_FALSE(model_->CloseQuery());
    EXPECT_EQ(messages().last(), "All required fields must be entered.");
    // The field number is put right first; otherwise it would still be the missing control
    // reported, and not the end position.
    model_->setText(M::FieldNo, "1.2");
    model_->setText(M::EndPos, "");
    s = model_->EnableControls();
    EXPECT_TRUE(s[M::EndPos].required);
    EXPECT_EQ(model_->MissingControl(), "dbcDefEndPos");

    go(20);
    model_->setText(M::OutputValue, "");
    s = model_->EnableControls();
    EXPECT_TRUE(s[M::OutputValue].required);
    model_->setText(M::TemplateUse, "Date");
    s = model_->EnableControls();
    EXPECT_TRUE(s[M::DataFormat].enabled);
    // A refused text returns false and leaves the earlier value in place.
    EXPECT_FALSE(model_->setText(M::DisplayDesc, "New@Reg"));
    EXPECT_EQ(model_->text(M::DisplayDesc), "New Registration");
}

TEST_F(PostTmpltDefModelTest, NewAmountElementGetsItsOutputValue)
{
    ASSERT_TRUE(model_->Add());
    EXPECT_TRUE(model_->Inserting());
    model_->setText(M::TemplateUse, "Amount");
    EXPECT_TRUE(model_->TemplateUseExit());
    model_->setText(M::DisplayDesc, "Title fee 15.00");
    // Leaving the description takes the amount out of it, so Title fee 15.00 fills the output
    // value. The new row has number 21, one above the highest seeded number.
    model_->DisplayDescExit();
    EXPECT_EQ(dbc().scalar("select ConstantText from AIPostTmpltDef where SeqNo = 21").toString(), "15.00");
    EXPECT_EQ(dbc().scalar("select ElementType from AIPostTmpltDef where SeqNo = 21").toString(), "Amount");
    EXPECT_TRUE(model_->Complete());
    model_->setText(M::RecSource, "2");
    // A record source and a fixed output value exclude each other: the amount is set to null, and
    // the field number is now needed instead.
    model_->RecSourceExit();
    EXPECT_TRUE(dbc().scalar("select ConstantText from AIPostTmpltDef where SeqNo = 21").isNull());
    EXPECT_EQ(model_->MissingControl(), "dbeDefFieldNo");
    model_->setText(M::FieldNo, "5.12");
    model_->FieldNoExit();
    model_->setText(M::StartPos, "9");
    // The end position was empty and follows the start, so the element is complete without the
    // user choosing one.
    model_->StartPosExit();
    EXPECT_EQ(dbc().scalar("select EndPos from AIPostTmpltDef where SeqNo = 21").toString(), "9");
    EXPECT_TRUE(model_->Complete());
    model_->setText(M::RecSource, "");
    model_->RecSourceExit();
    // coalesce gives null only if all three columns are null, so one query checks that each was
    // cleared.
    EXPECT_TRUE(dbc().scalar("select coalesce(RecFieldNo, StartPos, EndPos) from AIPostTmpltDef where SeqNo = 21")
                    .isNull());
}

TEST_F(PostTmpltDefModelTest, QualifierRefusedForNewElement)
{
    ASSERT_TRUE(model_->Add());
    model_->setText(M::TemplateUse, "Qualifier");
    // The use is marked as soon as it is entered; leaving the box then refuses it and empties the
    // text.
    EXPECT_TRUE(model_->EnableControls()[M::TemplateUse].required);
    EXPECT_FALSE(model_->TemplateUseExit());
    EXPECT_EQ(messages().last(), "Additional Qualifier Template Uses cannot be entered.");
    EXPECT_TRUE(model_->text(M::TemplateUse).isEmpty());
    // Still the five seeded rows: the refused element was not written.
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef").toInt(), 5);
    model_->Delete(); // drops the unwritten row
    go(18);
    EXPECT_EQ(model_->text(M::TemplateUse), "Qualifier");
    EXPECT_TRUE(model_->Complete());
}

TEST_F(PostTmpltDefModelTest, DeleteRules)
{
    struct Case {
        int seqNo;
        QString message;
    } cases[] = {
        {3, "Definition is currently in use and cannot be deleted."},  // inside an Amount1 list
        {20, "Definition is currently in use and cannot be deleted."}, // first member of the list
        {2, "Definition is currently in use and cannot be deleted."},  // AccountNo
        {1, "The version control entry cannot be deleted."},
        {18, ""}, // protected: the button is off, nothing happens
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the last message can only come from this one.
        ui_->clear();
        go(c.seqNo);
        EXPECT_FALSE(model_->Delete()) << c.seqNo;
        EXPECT_EQ(messages().isEmpty() ? QString() : messages().last(), c.message) << c.seqNo;
        // A refused delete must also leave the table on the same row.
        EXPECT_EQ(model_->table()["SeqNo"].asInteger(), c.seqNo);
    }
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef").toInt(), 5);

    // A row being inserted deletes nothing.
    ASSERT_TRUE(model_->Add());
    // Returns false because no stored definition was deleted, yet the insert is ended.
    EXPECT_FALSE(model_->Delete());
    EXPECT_FALSE(model_->Inserting());
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef").toInt(), 5);

    // Without the detail row definition 20 is no longer in use, so the delete gets as far as the
    // question.
    dbc().execSql("delete from AIPostTmpltDtl");
    go(20);
    ui_->queueAnswer(plat::BtnNo);
    EXPECT_FALSE(model_->Delete());
    ui_->queueAnswer(plat::BtnYes);
    EXPECT_TRUE(model_->Delete());
    EXPECT_TRUE(ui_->texts().contains("Delete selected Definition item?"));
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef where SeqNo = 20").toInt(), 0);
    // A delete counts as a change, so the version still has to be stamped.
    EXPECT_TRUE(model_->DefinitionChanged());
}

TEST_F(PostTmpltDefModelTest, OneStampForSeveralChangesNoneWithout)
{
    const QString before = version();
    go(20);
    // AddEnter and Ok are both points where a pending change is stamped; with none pending,
    // neither may touch the version.
    ASSERT_TRUE(model_->AddEnter());
    model_->Ok();
    EXPECT_EQ(version(), before); // nothing changed, nothing stamped

    model_->setText(M::DisplayDesc, "New Reg");
    model_->DisplayDescExit();
    model_->setText(M::Characteristics, "first letter");
    model_->CharacteristicsExit();
    EXPECT_TRUE(model_->DefinitionChanged());
    ASSERT_TRUE(model_->AddEnter());
    // Two posted changes share this one stamp. Its first eight digits are the day of the fixed
    // clock, and stamping resets the changed flag, so the Ok below does not stamp again.
    const QString stamped = version();
    EXPECT_NE(stamped, before);
    EXPECT_EQ(stamped.left(8), "20260314");
    EXPECT_FALSE(model_->DefinitionChanged());
    model_->Ok();
    EXPECT_EQ(version(), stamped);

    // The next send carries the changed element to the host.
    KeepingHost host;
    TTemplateTransfer transfer(*ai_, host.link());
    transfer.unattended = true;
    ASSERT_TRUE(transfer.SendTemplates(false));
    EXPECT_TRUE(host.store.value("QEL00001DEF").contains("New Reg@"));
}

TEST_F(PostTmpltDefModelTest, AnotherStationsChangeIsKept)
{
    go(20);
    // Another station changes the element shown here.
    db::Table other(db::Database::dbCompany(), "AIPostTmpltDef");
    other.open();
    ASSERT_TRUE(other.locate("SeqNo", 20));
    other.edit();
    other["Characteristics"].setAsString("from station 2");
    other.post();
    model_->setText(M::OutputValue, "R");
    // Only the changed box may be written. Posting all the values the model holds would put the
    // old characteristics back over those of the other station.
    model_->OutputValueExit();
    EXPECT_EQ(dbc().scalar("select ConstantText || '/' || Characteristics from AIPostTmpltDef where SeqNo = 20")
                  .toString(),
              "R/from station 2");
    // The model shows the other station's value only after it has loaded the row again.
    model_->Load();
    EXPECT_EQ(model_->text(M::Characteristics), "from station 2");
}

TEST_F(PostTmpltDefModelTest, ClosingStampsPostedChanges)
{
    const QString before = version();
    go(20);
    model_->setText(M::OutputValue, "R");
    model_->OutputValueExit();
    // Closing without AddEnter or Ok must still stamp, or the posted change would stay under the
    // old version.
    model_->Close();
    EXPECT_NE(version(), before);
    EXPECT_EQ(dbc().scalar("select ConstantText from AIPostTmpltDef where SeqNo = 20").toString(), "R");
}

} // namespace
