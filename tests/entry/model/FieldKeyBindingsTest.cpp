// Which field carries which key handler, and where the focus goes on a page:
// checked against the control registry.
#include "core/data/DealCapitals.h"
#include "entry/model/actions/PageChange.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/FieldKeyBindings.h"

#include <QHash>
#include <gtest/gtest.h>

using F = FieldId;
using B = FieldKeyBindings;

TEST(FieldKeyBindings, HandlerListsHoldTheirKindsOfField) {
    EXPECT_EQ(B::upperCaseFields().size(), 32);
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

// A box takes capitals where another box of its column does: the deal's
// column holds one kind of text, whichever page wrote it (the Renewal/Sub
// page's policy number as the Vehicle page's, the safety inspection's
// station as the owner's address). Every state and ZIP box takes capitals,
// as do the insurer boxes of both pages and the typed tag numbers. The
// Admin Flags page only shows what the host sent.
TEST(FieldKeyBindings, AColumnOneBoxTakesInCapitalsEveryBoxTakesSo) {
    const auto takesCapitals = [](FieldId id) {
        return B::upperCaseEdits().contains(id) || (B::handlersOf(id) & B::UpperCase) != 0;
    };
    QHash<QString, QList<FieldId>> boxesOf;
    for (const BindingRow& row : DealBinding::rows())
        if (row.loader != LoaderId::ldrAF && !DealBinding::onRegt2(row.loader))
            boxesOf[QString::fromLatin1(row.field)] << row.control;
    for (auto it = boxesOf.cbegin(); it != boxesOf.cend(); ++it) {
        bool anyCapitals = false;
        for (FieldId id : it.value())
            anyCapitals = anyCapitals || takesCapitals(id);
        if (!anyCapitals)
            continue;
        for (FieldId id : it.value()) {
            // A date or an amount holds no letters.
            const ControlType type = ControlRegistry::def(id).type;
            if (type == ControlType::DateEdit || type == ControlType::CurrencyEdit)
                continue;
            EXPECT_TRUE(takesCapitals(id)) << it.key().toStdString() << ": " << ControlRegistry::nameOf(id).toStdString();
        }
    }
    for (auto it = boxesOf.cbegin(); it != boxesOf.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("State")) && !it.key().endsWith(QLatin1String("ZIP")))
            continue;
        for (FieldId id : it.value())
            if (ControlRegistry::def(id).type == ControlType::Edit) {
                EXPECT_TRUE(B::capitalBoxes().contains(id)) << ControlRegistry::nameOf(id).toStdString();
                EXPECT_TRUE(DealCapitals::Columns().contains(it.key())) << it.key().toStdString();
            }
    }
    for (FieldId id : {F::edVehPolicyNumber, F::edRenPolicyNumber, F::edVehTemporaryTag, F::ed60dayTempTag,
                       F::edofflineTempTag, F::edTagStickerCurrentTagNumber, F::edOwn1State, F::edLesseeState,
                       F::edLienholder2State, F::edtACMState})
        EXPECT_TRUE(B::capitalBoxes().contains(id)) << ControlRegistry::nameOf(id).toStdString();
    for (FieldId id : {F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::mcbRenInsuranceCompany,
                       F::mcbRenMVAInsuranceCode})
        EXPECT_TRUE(B::handlersOf(id) & B::UpperCase) << ControlRegistry::nameOf(id).toStdString();
    EXPECT_TRUE(B::upperCaseEdits().contains(F::edTagStickerReturnTagNumber));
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
