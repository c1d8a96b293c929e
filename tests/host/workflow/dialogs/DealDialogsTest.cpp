// The entry form's small dialogs on a real event loop: inventory correction,
// tag validation, salvage certificate back-out, lienholder selection over the
// shared Lien.db, registration back-out and transmit options.
#include "host/workflow/dialogs/RegBackoutRules.h"
#include "host/workflow/dialogs/TInvCorrForm.h"
#include "host/workflow/dialogs/TRegBackoutForm.h"
#include "host/workflow/dialogs/TfLienSelect.h"
#include "host/workflow/transmit/TfTransmitOptions.h"
#include "host/workflow/dialogs/TfrmSalvCertBackOut.h"
#include "host/workflow/dialogs/TfrmVerifyTag.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Registers a RecordingMainWindow as the main window for each test, so what a dialog asks of it
// can be read back from main_.calls.
class DealDialogs : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        SetMainWindow(&main_);
    }
    void TearDown() override {
        // main_ is a member and dies with the fixture, so the global pointer is cleared first,
        // before the base fixture takes its own state down.
        SetMainWindow(nullptr);
        RegFixture::TearDown();
    }
    // Appends one lienholder record to the shared Lien table. Tests call it before they construct
    // TfLienSelect, because the first page of the grid is already filled by the constructor.
    static void lien(const QString& code, const QString& name, const QString& city, bool priv = false) {
        db::Table t(db::Database::BaseAlias, "Lien");
        t.open();
        t.append();
        t["LienCode"].setAsString(code);
        t["Name"].setAsString(name);
        t["Address"].setAsString("1 MAIN ST");
        t["City"].setAsString(city);
        t["State"].setAsString("MD");
        t["Private"].setAsBoolean(priv);
        t.post();
    }
    // Reads one grid column from top to bottom. A cell without an item gives an empty string, so
    // unused rows show up as "" and the tests can see where the data ends.
    static QStringList column(TfLienSelect& d, int c) {
        QStringList values;
        for (int r = 0; r < d.grid->rowCount(); ++r)
            values << (d.grid->item(r, c) ? d.grid->item(r, c)->text() : QString());
        return values;
    }
    RecordingMainWindow main_;
};

TEST_F(DealDialogs, InventoryCorrectionCaptionAndReplacementList) {
    TInvCorrForm d;
    d.SetItemKind(4);
    EXPECT_EQ(d.rgbStatusCorrection->title(), "Salvage Certificate");
    // Item kinds 4 and 9 share one caption.
    d.SetItemKind(9);
    EXPECT_EQ(d.rgbStatusCorrection->title(), "Salvage Certificate");
    d.SetSerialNumber("SC123");
    d.CbInvAvaiable->addItems({"SC200", "SC201"});
    d.show();
    EXPECT_EQ(d.StatusIndex(), 0);
    EXPECT_FALSE(d.CbInvAvaiable->isEnabled());
    // The replacement list is open only under status 3. Going back to status 0 must also drop the
    // chosen SC201, or a replacement serial would stay behind under a status that has none.
    d.statusButtons->button(3)->click();
    EXPECT_TRUE(d.CbInvAvaiable->isEnabled());
    d.CbInvAvaiable->setCurrentIndex(1);
    d.statusButtons->button(0)->click();
    EXPECT_EQ(d.CbInvAvaiable->currentIndex(), -1);
    EXPECT_FALSE(d.CbInvAvaiable->isEnabled());
    EXPECT_EQ(d.edSerialNumber->text(), "SC123");
}

TEST_F(DealDialogs, TagValidationIsUpperCaseAndTenCharacters) {
    TfrmVerifyTag d;
    d.show();
    // Eleven characters are typed. The first ten are kept in upper case and the final "g" is
    // dropped.
    testing_support::typeAsClerk(d.edSerialNumber, "ab12cd34efg");
    EXPECT_EQ(d.ReturnTagNumber(), "AB12CD34EF");
}

TEST_F(DealDialogs, SalvageBackOutNeedsAChoice) {
    TfrmSalvCertBackOut d;
    d.show();
    // The recorded calls are joined so that the check holds wherever PlaceForm stands among them.
    EXPECT_TRUE(main_.calls.join('|').contains("PlaceForm"));
    EXPECT_FALSE(d.btnOK->isEnabled());
    // The argument is the value handed back while there is no valid choice: 0 gives 0 here. Button
    // 0 then gives 2 whatever was passed, and after Cancel the argument counts again, so 5 gives 5
    // although a choice had been made.
    EXPECT_EQ(d.InventoryDisposition(0), 0);
    d.choices->button(0)->click();
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.InventoryDisposition(0), 2);
    d.btnCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.InventoryDisposition(5), 5);
}

TEST_F(DealDialogs, LienSearchByNameThenByCityAndPaging) {
    // The rows are picked so that "SMI" finds different records by column: three names start with
    // it, but only L3 has a city that does. L4 carries the SQL wildcard characters in its name.
    lien("L1", "SMITH BANK", "ZEPHYR");
    lien("L2", "SMILEY CREDIT", "ANNAPOLIS");
    lien("L3", "JONES FINANCE", "SMITHSBURG");
    lien("L4", "SMI_TH 100%", "BALTIMORE");
    TfLienSelect d;
    d.show();
    EXPECT_EQ(d.lbSearch->text(), "Name Search Criteria:");
    testing_support::typeAsClerk(d.edSearch, "smi");
    EXPECT_EQ(d.edSearch->text(), "SMI");
    // Binary order: "_" sorts after the letters.
    EXPECT_EQ(column(d, 1).mid(0, 4), (QStringList{"SMILEY CREDIT", "SMITH BANK", "SMI_TH 100%", ""}));
    // Rows from index 3 on are blank, so JONES FINANCE is not listed further down either.
    EXPECT_EQ(column(d, 1).mid(3).join(""), "");
    // "Scroll down" with fewer than 16 rows does nothing.
    d.btnScrollDown->click();
    EXPECT_EQ(column(d, 1)[0], "SMILEY CREDIT");
    // The City column keeps the text.
    d.HeaderClick(3);
    EXPECT_EQ(d.lbSearch->text(), "City Search Criteria:");
    EXPECT_EQ(column(d, 0).mid(0, 2), (QStringList{"L3", ""}));
    // "_" and "%" match only themselves; a quote is plain text.
    d.HeaderClick(1);
    // Read as a wildcard, "_" would also let SMILEY and SMITH through. Only L4 has a real
    // underscore in that place.
    d.edSearch->setText("SMI_");
    EXPECT_EQ(column(d, 0).mid(0, 2), (QStringList{"L4", ""}));
    d.edSearch->setText("O'B");
    EXPECT_EQ(column(d, 0)[0], "");
    // The Shown column is no search column.
    d.HeaderClick(6);
    EXPECT_EQ(d.lbSearch->text(), "Name Search Criteria:");
}

TEST_F(DealDialogs, LienPagesOfSixteenAndScrollUp) {
    // The numbers are padded to two digits so that text order equals numeric order, C00 to C19.
    // Twenty rows make one full page of sixteen and a second page of four.
    for (int i = 0; i < 20; ++i)
        lien(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("BANK %1").arg(i, 2, 10, QLatin1Char('0')),
             "TOWN");
    TfLienSelect d;
    // The dialog is never shown in this test; row index 15 is the last of the first page.
    EXPECT_EQ(column(d, 0)[15], "C15");
    d.btnScrollDown->click();
    EXPECT_EQ(column(d, 0).mid(0, 5), (QStringList{"C16", "C17", "C18", "C19", ""}));
    d.btnScrollDown->click(); // at the end: nothing
    EXPECT_EQ(column(d, 0)[0], "C16");
    d.btnScrollUp->click();
    EXPECT_EQ(column(d, 0)[0], "C00");
}

TEST_F(DealDialogs, DoubleClicksTogglePrivateBothWaysAndReturnTheCode) {
    lien("L1", "SMITH BANK", "ZEPHYR");
    {
        TfLienSelect d;
        d.show();
        EXPECT_EQ(column(d, 6)[0], "False");
        // A double-click does two things: it flips the Private flag of the row and closes the
        // dialog with result 6 and the code of that row.
        d.RowDoubleClick(0);
        EXPECT_EQ(d.result(), 6);
        EXPECT_EQ(d.SelectedLienCode(), "L1");
        EXPECT_EQ(column(d, 6)[0], "True");
    }
    {
        // A new dialog reads the flag from the table again, so "True" here proves that the first
        // toggle was stored and not just drawn in the grid.
        TfLienSelect d;
        EXPECT_EQ(column(d, 6)[0], "True");
        d.RowDoubleClick(0);
        EXPECT_EQ(d.SelectedLienCode(), "L1");
        EXPECT_EQ(column(d, 6)[0], "False");
    }
    // An empty row and a row changed meanwhile by another station pick nothing.
    TfLienSelect d;
    // Only one lien exists, so row 3 is blank. The result is still 6, so a caller has to test
    // SelectedLienCode for empty and cannot go by the result.
    d.RowDoubleClick(3);
    EXPECT_EQ(d.result(), 6);
    EXPECT_EQ(d.SelectedLienCode(), "");
    // Built before the name is changed below, so its grid still holds the old "SMITH BANK".
    TfLienSelect stale;
    {
        db::Table t(db::Database::BaseAlias, "Lien");
        t.open();
        ASSERT_TRUE(t.locate("LienCode", "L1"));
        t.edit();
        t["Name"].setAsString("SMITH BANK NA");
        t.post();
    }
    stale.RowDoubleClick(0);
    EXPECT_EQ(stale.SelectedLienCode(), "");
    db::Table t(db::Database::BaseAlias, "Lien");
    t.open();
    ASSERT_TRUE(t.locate("LienCode", "L1"));
    // The two earlier double-clicks left the flag at False. Had the stale row been accepted, a
    // third toggle would have made it True.
    EXPECT_FALSE(t["Private"].asBoolean());
}

TEST_F(DealDialogs, BackOutReasonsCodesAndOkEnabling) {
    TRegBackoutForm d;
    d.show();
    EXPECT_TRUE(main_.calls.join('|').contains("PlaceForm"));
    EXPECT_FALSE(d.btnOK->isEnabled());
    // While the disposition group is shown, this reason needs a disposition as well before OK
    // opens.
    d.rgReason->button(RegBackout::VehicleReturnedItem)->click();
    EXPECT_FALSE(d.btnOK->isEnabled()); // no disposition yet
    d.rgDisposition->button(1)->click();
    EXPECT_TRUE(d.btnOK->isEnabled());
    // The code depends on the disposition group too: the same reason gives "3" here and "6" when
    // the group is hidden.
    EXPECT_EQ(d.ReasonCode(), "3");
    EXPECT_EQ(d.InventoryDisposition(), 2);
    EXPECT_EQ(d.ReasonText(), "VEHICLE RETURNED ");

    d.rgReason->button(RegBackout::OtherItem)->click();
    EXPECT_TRUE(d.edOther->isEnabled());
    // Free text is trimmed and put in upper case when it is read through ReasonText.
    d.edOther->setText("  wrong dealer ");
    EXPECT_EQ(d.ReasonCode(), "4");
    EXPECT_EQ(d.ReasonText(), "WRONG DEALER");
    // Leaving the Other item empties its text as well as disabling it, so no old wording can go
    // out with another reason.
    d.rgReason->button(0)->click();
    EXPECT_FALSE(d.edOther->isEnabled());
    EXPECT_TRUE(d.edOther->text().isEmpty());
    EXPECT_EQ(d.ReasonCode(), "2");
    EXPECT_EQ(RegBackout::ReasonCaptions()[0].size(), 44);
    d.btnOK->click();
    EXPECT_EQ(d.result(), 1);
}

TEST_F(DealDialogs, BackOutWithTheDispositionHiddenAndMovedOnce) {
    TRegBackoutForm d;
    const int height = d.height();
    const int top = d.gbReason->y();
    d.SetShowInventoryDisposition(false);
    // The repeated call must not shift the layout again. If it did, the single call with true
    // further down would undo only one of two shifts, and the group would not return to its first
    // position.
    d.SetShowInventoryDisposition(false);
    const int moved = top - d.gbReason->y();
    EXPECT_GT(moved, 0);
    EXPECT_EQ(d.height(), height - moved);
    d.show();
    EXPECT_FALSE(d.gbDisposition->isVisible());
    d.rgReason->button(RegBackout::VehicleReturnedItem)->click();
    // With the disposition hidden, the reason alone is enough for OK.
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.ReasonCode(), "6");
    d.SetShowInventoryDisposition(true);
    EXPECT_EQ(d.gbReason->y(), top);
    EXPECT_EQ(d.height(), height);
    d.btnCancel->click();
    // Cancel ends with 2, not with QDialog::Rejected, which is 0. The reason chosen before is no
    // longer reported.
    EXPECT_EQ(d.result(), 2);
    EXPECT_EQ(d.ReasonCode(), "");
}

TEST_F(DealDialogs, BackOutPreCutover) {
    TRegBackoutForm d;
    // Set before show(), and the form then opens with the pre-cutover group in place of the
    // disposition group.
    d.PreCutover = true;
    d.show();
    EXPECT_TRUE(d.gbPreCutover->isVisible());
    EXPECT_FALSE(d.gbDisposition->isVisible());
    EXPECT_FALSE(d.btnOK->isEnabled());
    // ReasonCode is "Y" even before a choice is made, so a code that is not empty does not prove
    // that the clerk chose something.
    EXPECT_EQ(d.ReasonCode(), "Y");
    d.rgPreCutover->button(0)->click();
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.ReasonCode(), "X");
    EXPECT_EQ(d.ReasonText(), "INVENTORY UNCHANGED - DEAL PROCESSED MANUALLY");
    EXPECT_EQ(d.InventoryDisposition(), 1);
}

TEST_F(DealDialogs, TransmitOptionsResults) {
    TfTransmitOptions d;
    EXPECT_TRUE(d.btnCurrent->isDefault());
    // One dialog object is shown again for each button, so a result left from the previous round
    // must be replaced: 1, then 6, then 2.
    for (const auto& [button, result] :
         {std::pair{d.btnCurrent, 1}, std::pair{d.btnAll, 6}, std::pair{d.btnCancel, 2}}) {
        d.show();
        button->click();
        EXPECT_EQ(d.result(), result);
    }
}

} // namespace
