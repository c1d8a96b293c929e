// The caption table of the entry form's pages: every page control that
// shows a caption has one, the documents' own captions stand as written,
// and a caption used as a name says which control it is.
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/FieldModel.h"

#include <gtest/gtest.h>

TEST(ControlCaption, EveryPageControlThatShowsACaptionHasOne) {
    QStringList missing;
    int shown = 0;
    for (const ControlDef& def : ControlRegistry::all()) {
        if (!ControlCaption::ShowsCaption(def))
            continue;
        ++shown;
        if (ControlCaption::Label(def.name).trimmed().isEmpty())
            missing << def.name;
    }
    EXPECT_EQ(missing, QStringList{}) << "no caption in the table";
    EXPECT_GT(shown, 300);
    // The window frame, sheets, panels and grids show none of their own.
    EXPECT_FALSE(ControlCaption::ShowsCaption(ControlRegistry::def(FieldId::NewBtn)));
    EXPECT_FALSE(ControlCaption::ShowsCaption(ControlRegistry::def(FieldId::pnlOwner)));
    EXPECT_FALSE(ControlCaption::ShowsCaption(ControlRegistry::def(FieldId::grdAFStops)));
    EXPECT_TRUE(ControlCaption::Label("noSuchControl").isEmpty());
}

TEST(ControlCaption, CaptionsOfTheDocumentsAndOurOwn) {
    const struct {
        const char* control;
        const char* label;
    } cases[]{
        {"ceVehSalesPrice", "Sales Price:"},
        {"deTrade1Date", "Date of Trade :"},
        {"edtSalvageCertNum", "Salvage #"},
        {"gbLoaner", " Loaner "},
        {"mcbNumOfTradeIn", "Number of TradeIn(s):"},
        {"edOwn1FirstMiddleCompany", "First Middle / Company:"},
        {"btnSoundex2", ".I."},
        {"btnCustIdH", "..."},
        {"sbtnPlate", "CHG"},
        {"mcbLienReleasePaperwork", "Do You Have The Lien Release Paperwork?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlCaption::Label(QString::fromLatin1(c.control)), QString::fromUtf8(c.label)) << c.control;
}

TEST(ControlCaption, AsANameACaptionSaysWhichControlItIs) {
    const struct {
        const char* control;
        const char* name;
    } cases[]{
        {"ceVehSalesPrice", "Sales Price"},         // unique: as shown, without its colon
        {"edOwn2Zip", "Co-Owner Zip"},              // "Zip:" of many groups: the group first
        {"deCSDoB", "CoSigner Date of Birth"},
        {"edLienholder2Zip", "Lienholder 2 Zip"},
        {"edOwn1Zip", "Owner Zip"},
        {"gbLoaner", "Loaner"},
        {"noSuchControl", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlCaption::Of(QString::fromLatin1(c.control)), QString::fromUtf8(c.name)) << c.control;
}

TEST(ControlCaption, TheRulesCaptionComesFirstOnTheScreen) {
    FieldModel model;
    EXPECT_EQ(ControlCaption::Label(model, FieldId::dePlateIssueDate), "    Issue Date:");
    model.setCaption(FieldId::dePlateIssueDate, QStringLiteral("Transfer Date:"));
    EXPECT_EQ(ControlCaption::Label(model, FieldId::dePlateIssueDate), "Transfer Date:");
}

TEST(ControlCaptionOf, TheRulesCaptionWithoutItsColonElseTheTablesName) {
    FieldModel model;
    EXPECT_EQ(ControlCaption::Of(model, FieldId::ceVehSalesPrice), ControlCaption::Of("ceVehSalesPrice"));
    EXPECT_FALSE(ControlCaption::Of(model, FieldId::edOwn1Street).isEmpty());
    const struct {
        const char* set;
        const char* read;
    } cases[] = {{"Transfer Date:", "Transfer Date"}, {"    Issue Date:", "Issue Date"}, {"&Street :", "Street"}};
    for (const auto& c : cases) {
        model.setCaption(FieldId::dePlateIssueDate, QString::fromLatin1(c.set));
        EXPECT_EQ(ControlCaption::Of(model, FieldId::dePlateIssueDate), QString::fromLatin1(c.read)) << c.set;
    }
}
