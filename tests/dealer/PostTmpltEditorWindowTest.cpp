// The posting template editors on the real event loop: the boxes' exit
// handlers on Tab and on a click into the grid, entering Add with an
// incomplete element, a refused character, and pictures of the three
// editors kept in the test folder's "screenshots".

#include "core/forms/controls/TMapComboBox.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIPostTmpltDef.h"
#include "dealer/accounting/TfrmAdpAIPostTmplt.h"
#include "dealer/accounting/TfrmRrAIPostTmplt.h"
#include "tests/common/RegFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testing_support::waitFor;

namespace {

// Gives each test an opened data module, nine definition elements and one detail line, on which
// the test then builds an editor. The helpers send real mouse clicks and wait for the event loop
// to show their effect. An ASSERT inside a helper returns from that helper alone, so the test body
// runs on after such a failure.
class PostTmpltEditorWindowTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        Settings->SetAcctIntrfcType("ADP");
        ai_ = std::make_unique<TdmdAI>();
        ai_->OpenTables();
        dbc().execSql(
            "insert into AIPostTmpltDef (SeqNo, ElementType, DisplayDescription, RecSourceID, RecFieldNo, StartPos, "
            "EndPos, DataConversion, ConstantText, Protected, Version, FileVersion) values "
            "(1, 'Misc', 'Version Control', null, null, null, null, null, null, 1, 200702281, 'MD01'),"
            "(2, 'CompanyNo', 'Company Number', 1, '1.2', '1', '3', null, null, 0, null, 'MD01'),"
            "(3, 'Amount', 'Title Fee', 2, '5.12', null, null, '/100', null, 0, null, 'MD01'),"
            "(4, 'Date', 'Deal Date', 1, '3.4', '1', '8', 'mmddyyyy', null, 0, null, 'MD01'),"
            "(5, 'Refer', 'Deal Number', 1, '3.1', '1', '8', null, null, 0, null, 'MD01'),"
            "(9, 'AccountNo', 'Sales', null, null, null, null, null, '4000', 0, null, 'MD01'),"
            "(10, 'Sign', 'Debit', null, null, null, null, null, '+', 0, null, 'MD01'),"
            "(18, 'Qualifier', 'Deal Type', 1, '3.5', '1', '1', null, null, 1, null, 'MD01'),"
            "(20, 'QualifierValue', 'New Registration', null, null, null, null, null, 'N', 0, null, 'MD01')");
        // The detail line refers to elements by SeqNo: account 9 is "Sales", sign 10 is "Debit"
        // and amount '3' is "Title Fee". TemplateBoxesStoreWhenLeft counts on this, expecting
        // "Sales" in the account box and one ticked amount, element 3 being the only Amount row.
        dbc().execSql("insert into AIPostTmpltDtl (AccountNo, Sign1, Amount1) values (9, 10, '3')");
    }
    void TearDown() override
    {
        // The data module goes before the base fixture is torn down. The editors hold no claim on
        // it by then, since each is a local of its test body.
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Pictures land beside the test program and replace those of an earlier run with the same
    // name. The result of the save is not checked, so no test outcome depends on it.
    static void keep(QWidget* w, const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots/";
        QDir().mkpath(dir);
        w->grab().save(dir + name);
    }
    static void showAndWait(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Exposure alone is not enough: Qt reports a focus widget only while one of the program's
        // windows is active, and the tests below rely on hasFocus and focusWidget.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(waitFor([&w] { return QApplication::activeWindow() == &w; }));
    }
    static void selectRowOf(TfrmAIPostTmpltDef& f, int seqNo)
    {
        QTableView* grid = f.dbgPostTmpltDefLines;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            // Grid rows count from 0 and table rows from 1, so grid row 0 is compared with table
            // row 1. Without the + 1 the click would land on the row after the wanted element.
            if (f.model().table().valueAt(r + 1, f.model().table().fieldByName("SeqNo").index()).toInt() == seqNo) {
                const QRect cell = grid->visualRect(grid->model()->index(r, 1));
                // The click goes to the viewport because visualRect gives viewport coordinates.
                // Being a real click, it also takes the focus from the box being edited, which
                // setting the current index in code would not do.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                ASSERT_TRUE(waitFor([grid, r] { return grid->currentIndex().row() == r; })) << "row " << seqNo;
                return;
            }
        }
        FAIL() << "no row " << seqNo;
    }
    static void clickInto(QWidget* w)
    {
        // Five pixels from the left edge at half height hits the text part of the box. A disabled
        // box takes no focus, so the wait below fails for one.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
        ASSERT_TRUE(waitFor([w] { return w->hasFocus(); })) << w->objectName().toStdString();
    }

    std::unique_ptr<TdmdAI> ai_;
};

TEST_F(PostTmpltEditorWindowTest, DefinitionBoxesPostWhenLeft)
{
    TfrmAIPostTmpltDef f(*ai_);
    showAndWait(f);
    selectRowOf(f, 20);
    EXPECT_EQ(f.dbeDefDisplayDesc->text(), "New Registration");
    EXPECT_FALSE(f.dbeDefFieldNo->isEnabled());

    // Tab out of the output value posts it.
    clickInto(f.dbeDefOutputValue);
    ASSERT_EQ(QApplication::focusWidget(), f.dbeDefOutputValue);
    // The box already holds "N" from element 20. Selecting it makes the typed "NR" replace the old
    // value instead of being inserted beside it.
    f.dbeDefOutputValue->selectAll();
    QTest::keyClicks(f.dbeDefOutputValue, "NR");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&f] { return !f.dbeDefOutputValue->hasFocus(); }));
    EXPECT_EQ(dbc().scalar("select ConstantText from AIPostTmpltDef where SeqNo = 20").toString(), "NR");

    // A click into the grid is an exit too.
    clickInto(f.dbeDefCharacteristics);
    QTest::keyClicks(f.dbeDefCharacteristics, "one letter");
    // The typed text must be stored before the current row moves. The query below therefore reads
    // element 20, the row that was left, while the boxes already show element 2 with field number
    // 1.2.
    selectRowOf(f, 2);
    EXPECT_EQ(dbc().scalar("select Characteristics from AIPostTmpltDef where SeqNo = 20").toString(), "one letter");
    EXPECT_EQ(f.dbeDefFieldNo->text(), "1.2");
    EXPECT_TRUE(f.dbeDefFieldNo->isEnabled());

    // A refused character is not taken and the clerk is told why.
    clickInto(f.dbeDefDisplayDesc);
    // With the cursor at the end and nothing selected, an accepted character would give "Company
    // Number@", and a refused one cannot have removed selected text.
    f.dbeDefDisplayDesc->end(false);
    QTest::keyClick(f.dbeDefDisplayDesc, '@');
    EXPECT_EQ(f.dbeDefDisplayDesc->text(), "Company Number");
    EXPECT_TRUE(ui_->texts().last().contains("\"@\""));

    // A field number 0.5 is yellow and blocks closing.
    clickInto(f.dbeDefFieldNo);
    f.dbeDefFieldNo->selectAll();
    QTest::keyClicks(f.dbeDefFieldNo, "0.5");
    // The focus is still in the box here, so the yellow mark has to follow the typing itself and
    // not the exit handler.
    EXPECT_EQ(f.dbeDefFieldNo->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(f.label(PostTmpltDefModel::FieldNo)->font().bold());
    // Drops the message about the refused character. Otherwise the wait below would end at once on
    // that old text.
    ui_->clear();
    QTest::mouseClick(f.btnPostTmpltDefOk, Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !ui_->texts().isEmpty(); }));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ui_->texts().last(), "All required fields must be entered.");
    keep(&f, "posting-template-definitions.png");
}

TEST_F(PostTmpltEditorWindowTest, EnteringAddWithAnIncompleteElement)
{
    TfrmAIPostTmpltDef f(*ai_);
    showAndWait(f);
    QTest::mouseClick(f.btnPostTmpltDefAdd, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&f] { return f.model().Inserting(); }));
    EXPECT_EQ(QApplication::focusWidget(), f.cbDefTmpltUse);
    EXPECT_EQ(f.cbDefTmpltUse->palette().color(QPalette::Base), QColor(Qt::yellow));
    ui_->clear();
    // Entering Add again with the new element still empty is refused.
    QTest::mouseClick(f.btnPostTmpltDefAdd, Qt::LeftButton);
    EXPECT_TRUE(waitFor([this] { return ui_->texts().contains("All required fields must be entered."); }));
    EXPECT_EQ(QApplication::focusWidget(), f.cbDefTmpltUse);
    // The nine rows are those SetUp inserted: the new element is not in the table while it is
    // incomplete.
    EXPECT_EQ(dbc().scalar("select count(*) from AIPostTmpltDef").toInt(), 9);
    // Delete drops the unwritten element; the editor closes.
    QTest::mouseClick(f.btnPostTmpltDefDelete, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&f] { return !f.model().Inserting(); }));
    QTest::mouseClick(f.btnPostTmpltDefOk, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&f] { return !f.isVisible(); }));
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(PostTmpltEditorWindowTest, TemplateBoxesStoreWhenLeft)
{
    TfrmAdpAIPostTmplt f(*ai_);
    showAndWait(f);
    TMapComboBox* source = f.combo("SourceCo");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->objectName(), "mcbSourceCo");
    EXPECT_EQ(source->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(f.combo("AccountNo")->SelectedDescription(), "Sales");
    EXPECT_EQ(f.ckbAmount1->count(), 1);
    EXPECT_EQ(f.ckbAmount1->item(0)->checkState(), Qt::Checked);
    source->setFocus();
    ASSERT_TRUE(waitFor([source] { return source->hasFocus(); }));
    // Element 2 is the only CompanyNo element, so index 0 is its item. The header gets the
    // element's SeqNo, 2, not the index, and the test looks for it after Tab has left the box.
    source->setCurrentIndex(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([source] { return !source->hasFocus(); }));
    EXPECT_EQ(dbc().scalar("select SourceCo from AIPostTmpltHdr").toInt(), 2);
    EXPECT_NE(source->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(f.model().HeaderChanged());
    // Entering Add stamps the header.
    const QString before = dbc().scalar("select Version from AIPostTmpltHdr").toString();
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return dbc().scalar("select Version from AIPostTmpltHdr").toString() != before; }));
    EXPECT_EQ(f.btnAdd->objectName(), "btnADPAIPostTmpltAdd");
    keep(&f, "posting-template-adp.png");
    // The answer is queued first because reject asks its question before it returns. No means stop
    // entering, which lets the editor close with boxes still empty.
    ui_->queueAnswer(plat::BtnNo);
    f.reject();
}

// SetUp's interface setting is left as it is, so the title and the boxes checked here come from
// the editor class that is built. A box this system lacks is reported as a null pointer, while one
// that merely does not apply exists and is disabled.
TEST_F(PostTmpltEditorWindowTest, RrEditorPicture)
{
    TfrmRrAIPostTmplt f(*ai_);
    showAndWait(f);
    EXPECT_EQ(f.windowTitle(), "Define R&R Posting Template");
    EXPECT_FALSE(f.combo("JournalNo")->isEnabled()); // GEJ
    EXPECT_EQ(f.combo("DocType"), nullptr);
    keep(&f, "posting-template-rr.png");
    ui_->queueAnswer(plat::BtnNo);
    f.reject();
    EXPECT_FALSE(f.isVisible());
}

} // namespace
