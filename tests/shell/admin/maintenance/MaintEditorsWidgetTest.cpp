// The owner, lienholder and insurer editors and the lienholder selection on
// the offscreen screen with the real event loop: keys typed into the boxes,
// the toolbar following the edit, saving, leaving a new empty record, and
// the selection's paging buttons and private toggle.
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeep.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "tests/common/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MaintEditorsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        TGenTable gen;
        for (int id : {TableDefs::tiCompany, TableDefs::tiInsco, TableDefs::tiOwner, TableDefs::tiLien})
            gen.EnsureTable(AppPaths->DataDir, id);
        data().execSql("DELETE FROM Lien");
        data().execSql("DELETE FROM Insco");
        ui_->clear(); // the table set-up's notices
    }
    void TearDown() override {
        db::Database::closeAll();
        AppPaths = nullptr;
    }
    static db::Database& data() { return db::Database::atPath(AppPaths->DataDir); }
    static int count(const QString& sql, const QVariantList& params = {}) {
        return data().scalar(sql, params).toInt();
    }
    static void show(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
};

TEST_F(MaintEditorsWidgetTest, NewInsurerTypedAndSavedWithTheToolbarFollowing) {
    TfRecordMaint editor(MaintPage::Insurance, {});
    show(editor);
    EXPECT_EQ(editor.windowTitle(), "Insurance Maintenance");
    EXPECT_FALSE(editor.tlbSave->isEnabled()); // nothing valid yet
    type(editor.Edit("Code"), "ab12");
    type(editor.Edit("Name"), "acme mutual@");
    EXPECT_EQ(editor.Edit("Code")->text(), "AB12");
    EXPECT_EQ(editor.Edit("Name")->text(), "ACME MUTUAL"); // "@" is refused, letters upper case
    EXPECT_TRUE(editor.tlbSave->isEnabled());
    EXPECT_TRUE(editor.tlbCancel->isEnabled());
    QTest::mouseClick(editor.tlbSave, Qt::LeftButton);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Insco WHERE Code = 'AB12' AND Name = 'ACME MUTUAL'"), 1);
    EXPECT_FALSE(editor.State().Modified());
    EXPECT_FALSE(editor.tlbSave->isEnabled());
    EXPECT_TRUE(editor.tlbNew->isEnabled());
    QTest::mouseClick(editor.tlbExit, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
}

TEST_F(MaintEditorsWidgetTest, NewRecordNothingTypedIntoIsLeftWithoutASave) {
    for (MaintPage page : {MaintPage::Owner, MaintPage::Insurance}) {
        TfRecordMaint editor(page, {});
        show(editor);
        QTest::mouseClick(editor.tlbExit, Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible()) << int(page);
    }
    // The lien editor opens a new lienholder with the focus in its code box;
    // leaving it untouched by Exit or Escape asks nothing about the code.
    for (const bool escape : {false, true}) {
        TfRecordMaint lien(MaintPage::Lienholder, {});
        show(lien);
        lien.Edit("LienCode")->setFocus();
        ASSERT_TRUE(lien.Edit("LienCode")->hasFocus());
        if (escape)
            QTest::keyClick(lien.Edit("LienCode"), Qt::Key_Escape);
        else
            QTest::mouseClick(lien.tlbExit, Qt::LeftButton);
        EXPECT_FALSE(lien.isVisible()) << escape;
    }
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    // Something typed: Exit saves first, and an incomplete record keeps the editor open.
    TfRecordMaint editor(MaintPage::Insurance, {});
    show(editor);
    type(editor.Edit("Code"), "X1");
    QTest::mouseClick(editor.tlbExit, Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(ui_->texts(), QStringList{"Required fields not entered - Record not saved"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Insco"), 0);
}

TEST_F(MaintEditorsWidgetTest, SelectionPagesSixteenRowsWithItsButtons) {
    for (int i = 0; i < 40; ++i)
        data().execSql("INSERT INTO Lien (Name, Address, City, State, Zip, LienCode, Private) "
                       "VALUES (?, '1 MAIN ST', 'BALTIMORE', 'MD', '21201', ?, 0)",
                       {QString("BANK %1").arg(i, 2, 10, QChar('0')), QString("%1").arg(10000 + i)});
    TfMaintLienSelect select;
    show(select);
    EXPECT_EQ(select.Position(), 16);
    QTest::mouseClick(select.sbtnDown, Qt::LeftButton);
    EXPECT_EQ(select.Position(), 32);
    QTest::mouseClick(select.sbtnDown, Qt::LeftButton);
    EXPECT_EQ(select.Position(), 40); // stops at the end
    QTest::mouseClick(select.sbtnDown, Qt::LeftButton);
    EXPECT_EQ(select.Position(), 40);
    QTest::mouseClick(select.sbtnUp, Qt::LeftButton);
    EXPECT_LT(select.Position(), 40);
    // A double click switches the row's lienholder to private.
    const QString code = select.sgSelect->item(0, 0) ? select.sgSelect->item(0, 0)->text() : QString();
    const int before = count("SELECT COUNT(*) FROM Lien WHERE Private = 1");
    select.ToggleRow(0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE Private = 1"), before + 1) << code.toStdString();
}

} // namespace
