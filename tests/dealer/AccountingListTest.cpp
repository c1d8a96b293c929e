// The accounting list on screen (offscreen): its questions, the refusal of a
// transmit of several rows, delete, cancel and the dates of the print-out.

#include "dealer/accounting/AccountingListRules.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/accounting/TfrmAINewPostRequest.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "tests/common/RegFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

namespace {

namespace R = AccountingListRules;

// Expected texts are compared character by character, \r line breaks included, so a change of
// wording or spacing in the rules has to be made here too. No form or database is involved: the
// questions are built from the values passed in.
TEST(AccountingListRulesTest, Questions)
{
    // The option picks the verb. "V" asks to VALIDATE by date even though reference JE1 is given,
    // "S" with a reference asks to POST that reference, and "P" without a reference asks to CREATE
    // an entry for the date.
    struct Case {
        QString reference, option, expected;
    } cases[] = {
        {"JE1", "V", "Are you sure you want to VALIDATE \ra posting entry for 12/10/2026 ?"},
        {"JE1", "S", "Are you sure you want to POST\rReference JE1 to the DMS ?"},
        {"", "P", "Are you sure you want to CREATE \ra posting entry for 12/10/2026 ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(R::TransmitQuestion(c.reference, "12/10/2026", c.option), c.expected);
    // A new posting has no reference yet, and its VALIDATE text equals that of a row with one,
    // since that wording names the date alone.
    EXPECT_EQ(R::NewQuestion("12/10/2026", "V"), cases[0].expected);

    // A day already on the DMS is said so first, with its reference and amount.
    R::Row posted;
    // This row is the base for the copies `cut` and `other` below, so a changed value here also
    // changes the texts expected of them.
    posted.voucherDate = "12/15/2026";
    posted.reference = "12152026";
    posted.debitAmount = "20.00";
    posted.status = "Posted to WIP";
    posted.onDms = true;
    const QString already = "12/15/2026 is already posted to the DMS as Reference 12152026 (debit 20.00, Posted to "
                            "WIP).\rWhat is on the DMS already is not sent a second time.\r\r";
    // The notice goes in front of the usual question and does not replace it. With option "S" a
    // new posting still asks to CREATE, while the row with a reference asks to POST it.
    EXPECT_EQ(R::NewQuestion("12/15/2026", "S", posted),
              already + "Are you sure you want to CREATE \ra posting entry for 12/15/2026 ?");
    EXPECT_EQ(R::TransmitQuestion("12152026", "12/15/2026", "S", posted),
              already + "Are you sure you want to POST\rReference 12152026 to the DMS ?");

    // Delete names the row: by date and reference, else by date and status.
    EXPECT_EQ(R::DeleteOneQuestion(posted),
              "Are you sure you want to DELETE\rReference 12152026 of 12/15/2026 from this work station ?\r\r"
              "Reference 12152026 stays on the DMS; without this row this work station no longer knows that "
              "12/15/2026 is posted.");
    // With no reference and neither DMS flag set, the row is named by date and status, and no
    // warning paragraph follows.
    R::Row failed;
    failed.voucherDate = "12/16/2026";
    failed.status = "QEL Connection Failure";
    EXPECT_EQ(R::DeleteOneQuestion(failed),
              "Are you sure you want to DELETE\rthe posting of 12/16/2026 (QEL Connection Failure) from this work "
              "station ?");
    // An empty status is spelled out as "no status", so the brackets are not left empty. The row
    // keeps this empty status in the lists further down.
    failed.status.clear();
    EXPECT_EQ(R::DeleteOneQuestion(failed),
              "Are you sure you want to DELETE\rthe posting of 12/16/2026 (no status) from this work station ?");
    // Copied after the status was cleared, so it sets its own. Once a reference is there it names
    // the row, and the status no longer appears in the question.
    R::Row rejected = failed;
    rejected.reference = "JE7";
    rejected.status = "Rejected with Error(s)";
    EXPECT_EQ(R::DeleteOneQuestion(rejected),
              "Are you sure you want to DELETE\rReference JE7 of 12/16/2026 from this work station ?");
    // A row whose entry the DMS may hold unconfirmed says the next posting
    // no longer removes it.
    R::Row open;
    // leftOpen is set without onDms, which turns "stays on the DMS" into the weaker "may be open
    // on the DMS".
    open.voucherDate = "12/16/2026";
    open.reference = "12162026";
    open.status = "Failed - Journal Entry Detail";
    open.leftOpen = true;
    EXPECT_EQ(R::DeleteOneQuestion(open),
              "Are you sure you want to DELETE\rReference 12162026 of 12/16/2026 from this work station ?\r\r"
              "Reference 12162026 may be open on the DMS; without this row this work station no longer removes it "
              "before 12/16/2026 is posted again.");

    // A posted row that notes an entry a cut attempt may have left open
    // names that entry by the attempt's day and time: the row is its only
    // record, kept in the error log once the row goes.
    R::Row cut = posted;
    // PossiblyOpenEntries gets its entries out of this sentence, so the text is input to the test
    // as well as a message. The day and time in it become the attempt, and the whole sentence
    // becomes the note.
    cut.errorMessage = "A journal entry of 12/15/2026 may be open on the DMS from the attempt of 12/15/2026 at "
                       "23:10:05: that attempt sent the Journal Entry Header and no answer is recorded, so the DMS "
                       "never named the entry and it cannot be removed from here. Look for it on the DMS and remove "
                       "it there.";
    cut.unnamedEntries = PostingDayRecord::PossiblyOpenEntries(cut.voucherDate, cut.errorMessage);
    // Must stop the test on failure, because the next lines index the first entry.
    ASSERT_EQ(cut.unnamedEntries.size(), 1);
    EXPECT_EQ(cut.unnamedEntries[0].attempt, "12/15/2026 at 23:10:05");
    EXPECT_EQ(cut.unnamedEntries[0].note, cut.errorMessage);
    const QString cutNote = "\r\rA journal entry of 12/15/2026 may be open on the DMS from the attempt of 12/15/2026 "
                            "at 23:10:05, whose header got no answer; the DMS never named it. This row holds the only "
                            "note of it: the note is written to the error log when the row is deleted. Look for the "
                            "entry on the DMS and remove it there.";
    // Both warnings apply to this row: the paragraph about the posted reference comes first, and
    // the one about the unnamed entry is added behind it.
    EXPECT_EQ(R::DeleteOneQuestion(cut), R::DeleteOneQuestion(posted) + cutNote);
    // A header sent with no answer that no attempt has noted yet names the
    // same entry.
    R::Row sending;
    sending.voucherDate = "12/15/2026";
    sending.status = "Sending - Journal Entry Header";
    // HeaderSentText writes the message for 23:10:05 on 12/15/2026. Read back by
    // PossiblyOpenEntries, it must give the very note that `cut` carries, so both forms of the
    // record lead to one warning.
    sending.errorMessage = PostingDayRecord::HeaderSentText(QDateTime(QDate(2026, 12, 15), QTime(23, 10, 5)));
    sending.unnamedEntries = PostingDayRecord::PossiblyOpenEntries(sending.voucherDate, sending.errorMessage);
    ASSERT_EQ(sending.unnamedEntries.size(), 1);
    EXPECT_EQ(sending.unnamedEntries[0].note, cut.errorMessage);
    // The question for several rows adds the same paragraph as the one for a single row. `failed`
    // counts towards the 2 but adds no warning.
    EXPECT_EQ(R::DeleteManyQuestion({sending, failed}),
              "Are you sure you want to DELETE the 2\rSelected transactions from this work station ?" + cutNote);

    // Several rows: every row whose entry is (or may be) on the DMS is named.
    R::Row other = posted;
    // The copy keeps onDms set, so this is a second posted day with its own date and reference.
    other.voucherDate = "12/17/2026";
    other.reference = "12172026";
    // With no row on the DMS the note is empty. One posted row gives the singular sentence; two
    // are joined as "References ... and ...", each with its date. A row left open gets its own
    // paragraph after the posted ones.
    struct Many {
        QList<R::Row> rows;
        QString note;
    } many[] = {
        {{failed, rejected}, ""},
        {{posted, failed}, "\r\rReference 12152026 stays on the DMS; without this row this work station no longer "
                           "knows that 12/15/2026 is posted."},
        {{posted, other, open},
         "\r\rReferences 12152026 of 12/15/2026 and 12172026 of 12/17/2026 stay on the DMS; without their rows this "
         "work station no longer knows that those days are posted.\r\rReference 12162026 may be open on the DMS; "
         "without this row this work station no longer removes it before 12/16/2026 is posted again."},
    };
    for (const Many& m : many)
        EXPECT_EQ(R::DeleteManyQuestion(m.rows),
                  QString("Are you sure you want to DELETE the %1\rSelected transactions from this work station ?")
                          .arg(m.rows.size()) +
                      m.note);
    // The first argument is the current row's date and counts when nothing is selected. With a
    // selection its dates are taken in the order given, unsorted, and the current date 12/10/2026
    // is not added.
    EXPECT_EQ(R::ReportDates("12/10/2026", {}), QStringList{"12/10/2026"});
    EXPECT_EQ(R::ReportDates("12/10/2026", {"12/12/2026", "12/11/2026"}), (QStringList{"12/12/2026", "12/11/2026"}));
}

// Shows the list over three posted rows in the company database. Posting and the status report are
// replaced by hooks that note their dates in posted_ and reported_, so a test can check what a
// button would have started.
class AccountingListTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        Settings->SetAcctIntrfcType("RR");
        ai_ = std::make_unique<TdmdAI>();
        // Must run before the statements below, which empty and refill the interface row it sets
        // up.
        ai_->OpenTables();
        dbc().execSql("delete from AdpAcctgIntrfc");
        // The station type is RR, yet the posting option is put in the ADP table: the transmit
        // question takes its "V" from there.
        dbc().execSql("insert into AdpAcctgIntrfc (PostingOption) values ('V')");
        // The sequence date is the voucher date turned to year, month, day: 12/10/2026 becomes
        // 20261210. The reference takes the character at index 4, the last digit of the day, which
        // gives JE0, JE1 and JE2.
        for (const char* d : {"12/10/2026", "12/11/2026", "12/12/2026"})
            dbc().execSql("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, Status) values (?, ?, ?, "
                          "'Posted to DMS')",
                          {QString(d).mid(6, 4) + QString(d).mid(0, 2) + QString(d).mid(3, 2), d,
                           QString("JE") + d[4]});
        // Returning true tells the list that the report had rows to show; the last test returns
        // false to get the message for none.
        PostingStatusReportHook() = [this](const QStringList& dates) {
            reported_ << dates.join(',');
            return true;
        };
        list_ = new TfrmAIAccountingList;
        // TearDown deletes the form itself. If closing deleted it too, list_ would be left
        // dangling and be deleted twice.
        list_->setAttribute(Qt::WA_DeleteOnClose, false);
        list_->runPostingHook = [this](const QString& date) { posted_ << date; };
        list_->show();
    }
    void TearDown() override
    {
        // The form goes before the data module and the database it was built over.
        delete list_;
        // The hook is global and captures this fixture, so it must be emptied before the fixture
        // is destroyed.
        PostingStatusReportHook() = nullptr;
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Replaces the selection by whole rows, added one at a time in the order given. The display
    // test depends on that order.
    void select(std::initializer_list<int> rows)
    {
        auto* grid = list_->dbgAccountingList;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Counts in the database and not in the grid, so a delete is checked where the rows are
    // stored.
    int rows() { return dbc().scalar("select count(*) from AIPostStatus").toInt(); }

    std::unique_ptr<TdmdAI> ai_;
    TfrmAIAccountingList* list_ = nullptr;
    QStringList posted_, reported_;
};

TEST_F(AccountingListTest, ShowsTheRowsWithTheStoreColumnOnAnRrStation)
{
    EXPECT_EQ(list_->dbgAccountingList->rowCount(), 3);
    EXPECT_EQ(list_->dbgAccountingList->horizontalHeaderItem(0)->text(), "Store No");
    EXPECT_EQ(list_->windowTitle(), "Accounting List");
    // The picture is for viewing; whether it was saved is not checked.
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots/";
    QDir().mkpath(dir);
    list_->resize(900, 300);
    list_->grab().save(dir + "accounting-list.png");
}

TEST_F(AccountingListTest, TransmitAsksToValidateOnAnRrStationWhoseAdpRowSaysV)
{
    list_->dbgAccountingList->setCurrentCell(1, 0);
    // The answer has to be queued before the click, because the question is asked while the click
    // is handled.
    ui_->queueAnswer(plat::BtnYes);
    list_->TransmitBtnClick();
    ASSERT_FALSE(ui_->texts().isEmpty());
    // The seeded rows have no debit amount, so the brackets hold the status alone, unlike the
    // "debit 20.00" form tested above.
    EXPECT_EQ(ui_->texts().last(), "12/11/2026 is already posted to the DMS as Reference JE1 (Posted to DMS)"
                                   ".\rWhat is on the DMS already is not sent a second time.\r\r"
                                   "Are you sure you want to VALIDATE \ra posting entry for 12/11/2026 ?");
    EXPECT_EQ(posted_, QStringList{"12/11/2026"});
}

TEST_F(AccountingListTest, TransmitOfSeveralRowsIsRefused)
{
    // No answer is queued, since the refusal must be the one text shown and nothing may be posted.
    select({0, 2});
    list_->TransmitBtnClick();
    EXPECT_EQ(ui_->texts(), QStringList{R::MultipleTransmitText()});
    EXPECT_TRUE(posted_.isEmpty());
}

TEST_F(AccountingListTest, DeleteOneAndSeveral)
{
    select({1});
    ui_->queueAnswer(plat::BtnYes);
    list_->DeleteBtnClick();
    EXPECT_EQ(ui_->texts().last(), "Are you sure you want to DELETE\rReference JE1 of 12/11/2026 from this work "
                                   "station ?\r\rReference JE1 stays on the DMS; without this row this work "
                                   "station no longer knows that 12/11/2026 is posted.");
    EXPECT_EQ(rows(), 2);
    // With 12/11/2026 gone the grid has moved up, so rows 0 and 1 are now 12/10/2026 and
    // 12/12/2026.
    select({0, 1});
    ui_->queueAnswer(plat::BtnNo);
    list_->DeleteBtnClick();
    EXPECT_EQ(ui_->texts().last(), "Are you sure you want to DELETE the 2\rSelected transactions from this work station "
                                   "?\r\rReferences JE0 of 12/10/2026 and JE2 of 12/12/2026 stay on the DMS; without "
                                   "their rows this work station no longer knows that those days are posted.");
    EXPECT_EQ(rows(), 2);
    // Nothing is selected anew: the selection must survive the answer No for this second click to
    // delete both rows.
    ui_->queueAnswer(plat::BtnYes);
    list_->DeleteBtnClick();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(list_->dbgAccountingList->rowCount(), 0);
}

TEST_F(AccountingListTest, CancelPostsNothingAndOkAsksFirst)
{
    // Stands in for running the dialog: it fills in the date, presses the button and returns the
    // dialog's result, 0 for cancel and 1 for OK.
    list_->execNewRequest = [](TfrmAINewPostRequest& d) {
        d.deAccountingDate->SetDate(QDate(2026, 12, 9));
        d.btnCancel->click();
        return 0;
    };
    list_->NewBtnClick();
    EXPECT_TRUE(posted_.isEmpty());
    EXPECT_TRUE(ui_->texts().isEmpty());

    list_->execNewRequest = [](TfrmAINewPostRequest& d) {
        d.deAccountingDate->SetDate(QDate(2026, 12, 9));
        d.btnOK->click();
        return 1;
    };
    // OK in the dialog is not enough to post; the list asks its own question afterwards, which
    // needs this answer.
    ui_->queueAnswer(plat::BtnYes);
    list_->NewBtnClick();
    EXPECT_EQ(posted_, QStringList{"12/09/2026"});
}

TEST_F(AccountingListTest, DisplayCoversTheCurrentOrTheSelectedDates)
{
    list_->dbgAccountingList->clearSelection();
    // NoUpdate moves the current cell without selecting it. The selection stays empty, so the
    // report must fall back to the current row's date.
    list_->dbgAccountingList->setCurrentCell(2, 0, QItemSelectionModel::NoUpdate);
    list_->DisplayBtnClick();
    select({2, 0, 1});
    list_->DisplayBtnClick();
    // The second report lists the dates in the order of selection, 2, 0, 1, and not in grid order.
    EXPECT_EQ(reported_, (QStringList{"12/12/2026", "12/12/2026,12/10/2026,12/11/2026"}));
    PostingStatusReportHook() = [](const QStringList&) { return false; };
    list_->DisplayBtnClick();
    EXPECT_EQ(ui_->texts().last(), R::NoRowsText());
}

} // namespace
