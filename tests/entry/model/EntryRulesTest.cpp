#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/EntryKeys.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/EntryFieldHandlers.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryValidators, TradeMileageZeroIsValidEmptyIsNot) {
    struct Case {
        const char* text;
        TValStatus expected;
    };
    const Case cases[] = {{"0", vsValid}, {"", vsInvalid}, {"00", vsValid}, {"12", vsValid}, {"  ", vsInvalid}};
    for (const Case& c : cases) {
        FieldModel m;
        m.setText(FieldId::edTrade1Milage, c.text);
        EXPECT_EQ(EntryValidators::NotNullWithZeroValueRequired(m.control(FieldId::edTrade1Milage)), c.expected)
            << c.text;
    }
}

TEST(EntryValidators, LoanerFieldsAreRequiredOnlyForUseTypeLoaner) {
    struct Case {
        const char* useType;
        const char* idType;
        const char* id;
        TValStatus type, idStatus;
    };
    const Case cases[] = {
        {"LOANER", "", "", vsInvalid, vsInvalid},
        {"LOANER", "BL", "X123", vsValid, vsValid},
        {"PERSONAL", "", "", vsOptional, vsOptional},
        {"", "FEIN", "", vsOptional, vsOptional},
    };
    for (const Case& c : cases) {
        FieldModel m;
        m.setStorage(FieldId::mcbUseType, c.useType);
        m.setStorage(FieldId::mcbLoanerIdType, c.idType);
        m.setText(FieldId::edLoanerId, c.id);
        EXPECT_EQ(EntryValidators::VehicleValGroupControls56Validate(m), c.type) << c.useType;
        EXPECT_EQ(EntryValidators::VehicleValGroupControls57Validate(m), c.idStatus) << c.useType;
    }
}

TEST(EntryValGroups, AnEmptyLoanerIdMakesTheVehicleGroupInvalid) {
    FieldModel m;
    EntryHooks hooks;
    EntryValGroups groups(m, &hooks);
    TValGroup* vehicle = groups.group("VehicleValGroup");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->masterGroup(), groups.status());
    // Every other vehicle item passes for this test.
    for (TValControlItem* item : vehicle->Controls().items())
        if (item->Control()->controlName() != "edLoanerId" && item->Control()->controlName() != "mcbLoanerIdType")
            item->Validate = false;
    m.setStorage(FieldId::mcbUseType, "LOANER");
    m.setStorage(FieldId::mcbLoanerIdType, "BL");
    EXPECT_FALSE(vehicle->Validate());
    m.userText(FieldId::edLoanerId, "ID1"); // its change handler re-checks it
    EXPECT_TRUE(vehicle->Valid());
    m.setStorage(FieldId::mcbUseType, "PERSONAL");
    m.setText(FieldId::edLoanerId, "");
    EXPECT_TRUE(vehicle->Validate());
}

TEST(EntryValGroups, MembershipDefaultsAndPageValidators) {
    FieldModel m;
    EntryHooks hooks;
    EntryValGroups groups(m, &hooks);
    EXPECT_EQ(EntryValGroups::groupNames().size(), 10);
    ASSERT_NE(groups.item(FieldId::edOwn1Street), nullptr);
    EXPECT_EQ(groups.item(FieldId::edOwn1Street)->group(), groups.group("OwnerValGroup"));
    EXPECT_EQ(groups.item(FieldId::edLesseeZip)->group(), groups.group("LesseeValGroup"));
    EXPECT_EQ(groups.item(FieldId::edtAFVIN), nullptr); // the Admin Flags page has no group
    // Blank test by default, optional where named.
    EXPECT_FALSE(groups.recheck(FieldId::edOwn1Street));
    EXPECT_TRUE(groups.recheck(FieldId::edOwn1MAddress));
    // A page validator replaces the default.
    hooks.setValidator(FieldId::edOwn1Street, [](TValControlItem*, EntryControl*, TValStatus& s) { s = vsValid; });
    EXPECT_TRUE(groups.recheck(FieldId::edOwn1Street));
    EXPECT_TRUE(groups.recheck(FieldId::ckbInsOverride));
}

TEST(EntryFieldHandlers, MailAddressActionsByMailingStreet) {
    struct Case {
        const char* street;
        const char* second;
    };
    const Case cases[] = {{"12 ELM ST", "UPDATE MAILING ADDRESS|U"},
                          {"", "DELETE EXISTING MAILING ADDRESS|D"},
                          {"   ", "DELETE EXISTING MAILING ADDRESS|D"}};
    for (const Case& c : cases) {
        FieldModel m;
        m.setText(FieldId::edOwn1MAddress, c.street);
        EntryFieldHandlers::UDMailAddDropDown(m);
        EXPECT_EQ(m.items(FieldId::UDMailAdd), (QStringList{"NONE|N", c.second})) << c.street;
    }
}

TEST(EntryFieldHandlers, RegistrationPeriodFilterForNrByCompanyType) {
    const QStringList all{"1 YEAR|12", "2 YEAR|24", "3 YEAR|36", "CURRENT|0", "NONEXP|00"};
    const QStringList cut{"1 YEAR|12", "2 YEAR|24", "3 YEAR|36"};
    struct Case {
        const char* code;
        TCompanyType type;
        QStringList expected;
    };
    const Case cases[] = {
        {"NR", ctDealer, cut},         {"NR", ctSalvage, cut}, {"NR", ctTitleService, all},
        {"N", ctDealer, all},          {"T", ctOutOfState, all},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryFieldHandlers::registrationPeriods(all, c.code, c.type), c.expected) << c.code << c.type;
    FieldModel m;
    EntryFieldHandlers::filterRegistrationPeriods(m, "NR", ctDealer);
    EXPECT_EQ(m.items(FieldId::mcbTagStickerCurrentRegistrationPeriod), cut);
}

TEST(EntryKeys, FormKeyFilterByFocusedField) {
    struct Case {
        FieldId focused;
        char key;
        bool passes;
    };
    const Case cases[] = {
        {FieldId::edLesseeLastName, '-', true},   {FieldId::edLesseeMailStreet, '-', false},
        {FieldId::edLesseeLastName, '/', true},   {FieldId::edLesseeMailStreet, '/', true},
        {FieldId::deLien1Date, '/', true},        {FieldId::edOwn1Zip, '/', false},
        {FieldId::ceVehSalesPrice, '.', true},    {FieldId::edVehMileage, '.', false},
        {FieldId::deLien1Date, '.', false},       {FieldId::edOwn1FirstMiddleCompany, '-', true},
        {FieldId::edOwn1Street, '#', true},       {FieldId::edOwn1Street, '&', true},
        {FieldId::edOwn1Street, 'a', true},       {FieldId::edOwn1Street, '@', false},
        {FieldId::edOwn1Street, '\b', true},      {FieldId::Count, '~', false},
        // Hyphenated names wherever a person's name is typed.
        {FieldId::edBeneLName, '-', true},        {FieldId::edBeneFName, '-', true},
        {FieldId::edLesseeLastName2, '-', true},  {FieldId::edBeneLName, '/', false},
        {FieldId::edLienholder1Zip, '-', false},
        // The mark that joins the two lessees' names in the deal's column.
        {FieldId::edLesseeLastName, '#', false},  {FieldId::edLesseeLastName2, '#', false},
        {FieldId::edLesseeMailStreet, '#', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryKeys::formKeyPasses(c.focused, QChar(c.key)), c.passes)
            << (c.focused == FieldId::Count ? "none" : ControlRegistry::nameOf(c.focused).toStdString()) << " "
            << c.key;
    EXPECT_TRUE(EntryKeys::formKeyPasses(FieldId::edOwn1Street, QChar(0xE9)));
}

TEST(EntryKeys, FieldKeyHandlers) {
    EXPECT_EQ(EntryKeys::comboUpperCase(QChar('b')), QChar('B'));
    EXPECT_EQ(EntryKeys::comboUpperCase(QChar(0xE9)), QChar(0xC9)) << "e acute: its capital";
    EXPECT_EQ(EntryKeys::comboUpperCase(QChar(0xFF)), QChar(0xFF)) << "y diaeresis: no capital in Latin-1";
    for (char c : {'0', '9', '\b', char(3), char(22), char(24), char(26)})
        EXPECT_TRUE(EntryKeys::numericOnlyPasses(QChar(c))) << int(c);
    for (char c : {'a', '-', '.', ' ', char(1)})
        EXPECT_FALSE(EntryKeys::numericOnlyPasses(QChar(c))) << int(c);
    using A = EntryKeys::ComboKeyAction;
    using K = EntryKeys::Key;
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::MapCombo, K::Tab, false, false), A::FocusNext);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::Combo, K::Enter, true, false), A::FocusPrevious);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::Combo, K::Down, false, false), A::DropDown);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::MapCombo, K::Down, false, false), A::None);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::Combo, K::Delete, false, false), A::ClearSelection);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::MapCombo, K::Backspace, false, true), A::ClearSelectionAndText);
    EXPECT_EQ(EntryKeys::comboKeyDown(ControlType::MapCombo, K::Backspace, false, false), A::None);
}

} // namespace
