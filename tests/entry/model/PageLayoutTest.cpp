// The page layout table of the entry form: every control of every page has
// exactly one place, in the box the control registry puts it in, and the
// places follow a clerk's reading order.
#include "entry/model/fields/PageLayout.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// The shell is left out because it has no layout of its own; the first test checks that asking for
// one gives null.
const QList<EntryPage> kPages{EntryPage::Owner,      EntryPage::Lessee,           EntryPage::Vehicle,
                              EntryPage::Lien,       EntryPage::TagSticker,       EntryPage::Duplicate,
                              EntryPage::Renewal,    EntryPage::AdminFlags,       EntryPage::SafetyInspection,
                              EntryPage::Beneficiary, EntryPage::Documents,       EntryPage::AddressChange};

// Jump panels are registered as controls but need no place in the layout, so the completeness
// check passes over them.
bool isJumpPanel(const QString& name) { return name.endsWith(QLatin1String("JumpPanel")); }

} // namespace

TEST(PageLayout, EveryControlOfAPageHasOnePlaceInItsRegisteredBox) {
    for (EntryPage page : kPages) {
        const PageLayout::Page* layout = PageLayout::of(page);
        ASSERT_NE(layout, nullptr) << int(page);
        const QString sheet = ControlRegistry::sheetName(page);
        // Counts how often each name is placed, boxes as well as controls, so that a missing name
        // and a doubled one are both caught at the end of the page.
        QHash<QString, int> places;
        for (const PageLayout::Block& block : layout->blocks) {
            const ControlDef* box = ControlRegistry::find(block.container);
            ASSERT_NE(box, nullptr) << block.container.toStdString();
            EXPECT_EQ(box->page, page) << block.container.toStdString();
            // A block may lie directly on the page's sheet, which is not a box and so is exempt
            // from the type and parent checks.
            if (block.container != sheet) {
                EXPECT_TRUE(box->type == ControlType::GroupBox || box->type == ControlType::Panel)
                    << block.container.toStdString();
                // A box of its own stands on the page; a box inside another one is a cell of its rows.
                EXPECT_EQ(box->parent == sheet, block.place != PageLayout::Place::Inside)
                    << block.container.toStdString();
                // A box inside another is counted below, as a cell in the rows of the box around
                // it. Counting it here too would give it two places.
                if (block.place != PageLayout::Place::Inside)
                    ++places[block.container];
            }
            for (const QString& row : block.rows)
                for (const QStringList& cell : PageLayout::cells(row))
                    for (const QString& name : cell) {
                        const ControlDef* d = ControlRegistry::find(name);
                        ASSERT_NE(d, nullptr) << "not registered: " << name.toStdString();
                        // The layout and the registry each state which box a control belongs to,
                        // so moving a control means changing both.
                        EXPECT_EQ(d->parent, block.container) << name.toStdString() << " is registered in "
                                                              << d->parent.toStdString();
                        ++places[name];
                    }
        }
        // The loop above starts from the layout and cannot notice a control that was left out of
        // it. This one starts from the registry and closes that gap.
        for (const ControlDef& d : ControlRegistry::all()) {
            if (d.page != page || d.type == ControlType::Sheet || isJumpPanel(d.name))
                continue;
            // A name that was never counted reads as 0, so a forgotten control fails here and is
            // reported as placed 0 times.
            EXPECT_EQ(places.value(d.name), 1) << d.name.toStdString() << " placed " << places.value(d.name)
                                               << " times";
        }
    }
    EXPECT_EQ(PageLayout::of(EntryPage::Shell), nullptr);
}

TEST(PageLayout, CellsAndRows) {
    // A space starts a new cell and a plus sign puts controls together in one cell, so "a+b c" is
    // two cells, the first holding two controls.
    EXPECT_EQ(PageLayout::cells("a+b c"), (QList<QStringList>{{"a", "b"}, {"c"}}));
    EXPECT_EQ(PageLayout::cells(""), QList<QStringList>{});
    // "^" puts the caption of the row's one control above it.
    EXPECT_EQ(PageLayout::cells("^a+b"), (QList<QStringList>{{"a", "b"}}));
    EXPECT_TRUE(PageLayout::captionAbove("^a"));
    EXPECT_FALSE(PageLayout::captionAbove("a b"));
    // A group box laid across a row brings its controls at that place.
    const QStringList order = PageLayout::readingOrder(EntryPage::TagSticker);
    // The tag number belongs to the group box, yet it must come directly after the check box that
    // precedes the group in its row, not at the end of the page.
    EXPECT_EQ(order.indexOf("edTagNumberForTempTag"), order.indexOf("cbx60dayIssueNewTag") + 1);
    // The box's own name is replaced by the controls in it, so the reading order holds no entry
    // for the box.
    EXPECT_FALSE(order.contains("gbTempTransferTag"));
}

// A clerk reads a page column by column, each box top down: who before
// where, a name before its number and address, an address as street, ZIP,
// city, state, county.
TEST(PageLayout, ReadingOrder) {
    // Each list gives a relative order and not the full page: other controls may stand between two
    // neighbours. A page can appear several times with separate groups whose order among
    // themselves is not tested.
    const struct {
        EntryPage page;
        QStringList order;
    } cases[]{
        {EntryPage::Owner,
         {"mcbOwnType", "edOwn1FirstMiddleCompany", "edOwn1LastNameContinuation", "edOwn1Soundex", "edOwn1Street",
          "edOwn1Zip", "mcbOwn1City", "edOwn1State", "cbOwn1County"}},
        {EntryPage::Owner, {"edOwn1MAddress", "edOwn1MZip", "cbOwn1MCity", "edOwn1MState"}},
        {EntryPage::Owner,
         {"edOwn2FirstMiddle", "edOwn2LastName", "edOwn2Soundex", "edOwn2Street", "edOwn2Zip", "mcbOwn2City",
          "edOwn2State", "cbOwn2County"}},
        {EntryPage::Owner, {"edCSFName", "edCSMName", "edCSLName", "edCSId", "deCSDoB"}},
        {EntryPage::Lessee,
         {"mcbLesseeType", "edLesseeLastName", "edLesseeSoundex", "edLesseeLastName2", "edLesseeMailStreet",
          "edLesseeZip", "cbLesseeCity", "edLesseeState", "cbLesseeCounty"}},
        {EntryPage::Vehicle, {"mcbVehType", "edVehVIN", "edVehYear", "cbVehMake", "edtVehicleModel", "mcbVehBody"}},
        {EntryPage::Vehicle, {"ceVehSalesPrice", "mcbNumOfTradeIn", "edtTrade1Vin", "edtTrade2Vin"}},
        {EntryPage::Lien,
         {"mcbLienNames", "cbLienholder1Name", "edLienholder1Address", "edLienholder1Zip", "cbLienholder1City",
          "edLienholder1State", "cbLienholder2Name", "edLienholder2Address", "edLienholder2Zip",
          "cbLienholder2City", "edLienholder2State"}},
        {EntryPage::TagSticker, {"mcbPlateTagCode", "dePlateIssueDate", "deTagStickerCurrentExpirationDate"}},
        {EntryPage::Duplicate, {"edDlrMailName", "edDlrMailAddress", "edDlrMailZip", "cbDlrMailCity", "edDlrMailState"}},
        {EntryPage::Renewal,
         {"mcbTypeOfRenewal", "edSoundex", "edStreetAddress", "edZip", "cbCity", "edState", "cbCounty",
          "edStreetAddressM", "edZipM", "cbCityM", "edStateM", "cbCountyM"}},
        {EntryPage::SafetyInspection,
         {"edtSITitleNum", "edtSIVin", "edStnName", "edStnAddress", "edStnZip", "cbStnCity", "edStnState",
          "cbStnCounty"}},
        {EntryPage::AddressChange,
         {"mcbACOwnerType", "edtACFirstMiddle", "edtACLast", "edtCustId", "edtACStreet", "edtACZip", "cbbACCity",
          "edtACState", "cbbACCounty", "edtACMAdd", "edtACMZIP", "cbbACMCity", "edtACMState"}},
    };
    for (const auto& c : cases) {
        const QStringList order = PageLayout::readingOrder(c.page);
        // Comparing neighbours is enough, since the order of the whole list follows from its
        // pairs.
        for (int i = 1; i < c.order.size(); ++i)
            EXPECT_LT(order.indexOf(c.order.at(i - 1)), order.indexOf(c.order.at(i)))
                << c.order.at(i - 1).toStdString() << " before " << c.order.at(i).toStdString();
        // The comparison above can pass for a missing control, because indexOf gives -1, which is
        // less than any real position. Checking that each name is present rules that out.
        for (const QString& name : c.order)
            EXPECT_TRUE(order.contains(name)) << name.toStdString();
    }
}
