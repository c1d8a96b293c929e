// Which field carries which key handler, and where the focus goes on a page:
// checked against the control registry.
#include "entry/model/actions/PageChange.h"
#include "entry/model/fields/FieldKeyBindings.h"

#include <gtest/gtest.h>

using F = FieldId;
using B = FieldKeyBindings;

TEST(FieldKeyBindings, HandlerListsHoldTheirKindsOfField) {
    EXPECT_EQ(B::upperCaseFields().size(), 22);
    EXPECT_EQ(B::numericOnlyFields().size(), 17);
    for (FieldId id : B::upperCaseFields()) {
        SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
        EXPECT_TRUE(ControlRegistry::def(id).type == ControlType::Combo || id == F::edVehPolicyNumber);
    }
    for (FieldId id : B::numericOnlyFields()) {
        SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
        EXPECT_EQ(ControlRegistry::def(id).type, ControlType::Edit);
        EXPECT_FALSE(B::upperCaseFields().contains(id));
    }
}

TEST(FieldKeyBindings, HandlersOfAField) {
    const struct {
        FieldId id;
        int handlers;
    } cases[]{
        {F::cbOwn1County, B::UpperCase | B::ComboKeys},
        {F::cbLienholder2Name, B::UpperCase | B::ComboKeys},
        {F::edVehPolicyNumber, B::UpperCase},
        {F::edVehMileage, B::NumericOnly},
        {F::edTagStickerPlateGCW, B::NumericOnly},
        {F::mcbOwnType, B::ComboKeys},
        {F::cbVehMake, B::ComboKeys},
        {F::ControlCombo, B::None}, // the window's own box
        {F::edOwn1Street, B::None},
        {F::Count, B::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id == F::Count ? std::string("none") : ControlRegistry::nameOf(c.id).toStdString());
        EXPECT_EQ(B::handlersOf(c.id), c.handlers);
    }
    int comboKeys = 0;
    for (const ControlDef& def : ControlRegistry::all())
        comboKeys += (B::handlersOf(def.id) & B::ComboKeys) != 0;
    int combos = 0;
    for (const ControlDef& def : ControlRegistry::all())
        combos += def.page != EntryPage::Shell &&
                  (def.type == ControlType::Combo || def.type == ControlType::MapCombo);
    EXPECT_EQ(comboKeys, combos) << "every combo box on the pages";
}

TEST(PageChange, FocusFieldsLieOnTheirPage) {
    for (int p = int(EntryPage::Owner); p <= int(EntryPage::AddressChange); ++p) {
        const EntryPage page = EntryPage(p);
        for (FieldId id : PageChange::focusOrder(page)) {
            SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
            EXPECT_EQ(ControlRegistry::def(id).page, page);
            EXPECT_TRUE(ControlRegistry::holdsValue(ControlRegistry::def(id).type));
        }
    }
    EXPECT_EQ(PageChange::focusOrder(EntryPage::TagSticker),
              (QList<FieldId>{F::mcbPlateTagCode, F::deTagStickerCurrentExpirationDate, F::cbCorrectionInv,
                              F::mcbTagStickerNewVehicleClass}));
    EXPECT_EQ(PageChange::focusOrder(EntryPage::Lien).value(0), F::mcbLienNames);
    EXPECT_TRUE(PageChange::focusOrder(EntryPage::Beneficiary).isEmpty());
}
