// Which field carries which key handler, and where the focus goes on a page:
// checked against the control registry.
#include "core/data/DealCapitals.h"
#include "entry/model/actions/PageChange.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/FieldKeyBindings.h"

#include <gtest/gtest.h>

using F = FieldId;
using B = FieldKeyBindings;

TEST(FieldKeyBindings, HandlerListsHoldTheirKindsOfField) {
    EXPECT_EQ(B::upperCaseFields().size(), 29);
    EXPECT_EQ(B::numericOnlyFields().size(), 17);
    for (FieldId id : B::upperCaseFields()) {
        SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
        const ControlType type = ControlRegistry::def(id).type;
        EXPECT_TRUE(type == ControlType::Combo || type == ControlType::MapCombo || id == F::edVehPolicyNumber);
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
        {F::cbVehMake, B::UpperCase | B::ComboKeys}, // the make in capitals while typing
        {F::mcbVehBody, B::ComboKeys},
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

// The boxes the deal keeps in capitals take capitals as typed (an edit as
// typed or pasted, a city box by its keys), and what they write to the deal
// row is among the columns the send puts in capitals, so that a value
// stored otherwise before reaches the host in capitals too.
TEST(FieldKeyBindings, CapitalBoxesTakeCapitalsAndTheSendPutsTheirColumnsSo) {
    for (FieldId id : B::capitalBoxes()) {
        SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
        const bool edit = ControlRegistry::def(id).type == ControlType::Edit;
        EXPECT_TRUE(edit ? B::upperCaseEdits().contains(id) : (B::handlersOf(id) & B::UpperCase) != 0);
        for (const BindingRow& row : DealBinding::rows()) {
            if (row.control != id || DealBinding::onRegt2(row.loader))
                continue;
            EXPECT_TRUE(DealCapitals::Columns().contains(QString::fromLatin1(row.field))) << row.field;
        }
    }
    for (FieldId id : {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn2FirstMiddle,
                       F::edOwn2LastName, F::edOwn1Soundex, F::edOwn2Soundex, F::mcbOwn1City, F::mcbOwn2City,
                       F::edRenCurrentTagNumber, F::edLesseeLastName, F::edLesseeSoundex})
        EXPECT_TRUE(B::capitalBoxes().contains(id)) << ControlRegistry::nameOf(id).toStdString();
    // The VINs keep their own rules: a VIN the program changes asks about the
    // deal's stock.
    EXPECT_FALSE(B::capitalBoxes().contains(F::edVehVIN));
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
