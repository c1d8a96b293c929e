#include "entry/model/fields/ControlRegistry.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Names the entry form's shell, deal, binding, screen and navigation rules
// refer to, drawn from every page: each must be registered once, on its page.
struct Expect {
    const char* name;
    ControlType type;
    const char* sheet; // "" for the window frame
};

const Expect kExpected[] = {
    {"ControlCombo", ControlType::Combo, ""},
    {"NewBtn", ControlType::Button, ""},
    {"MessagesListBox", ControlType::ListBox, ""},
    {"mcbOwnType", ControlType::MapCombo, "OwnerSheet"},
    {"UDMailAdd", ControlType::MapCombo, "OwnerSheet"},
    {"deOwn1DateOfBirth", ControlType::DateEdit, "OwnerSheet"},
    {"edLesseeLastName", ControlType::Edit, "LesseeSheet"},
    {"mcbVehAxles", ControlType::MapCombo, "VehicleSheet"},
    {"ceVehSalesPrice", ControlType::CurrencyEdit, "VehicleSheet"},
    {"mcbLoanerIdType", ControlType::MapCombo, "VehicleSheet"},
    {"mcbLienNames", ControlType::MapCombo, "LienSheet"},
    {"mcbTagStickerCurrentRegistrationPeriod", ControlType::MapCombo, "TagStickerSheet"},
    {"edDuplicateTitleNumber", ControlType::Edit, "DuplicateTitleSheet"},
    {"mcbTypeOfRenewal", ControlType::MapCombo, "RenewSheet"},
    {"grdAFStops", ControlType::Grid, "shtAdminFees"},
    {"cbStnCounty", ControlType::Combo, "SafetyInspectionSheet"},
    {"mcbBeneType", ControlType::MapCombo, "BeneficiarySheet"},
    {"frameDocImaging", ControlType::Panel, "DocumentsSheet"},
    {"cbbACMCity", ControlType::Combo, "tsAddCh"},
};

TEST(ControlRegistry, NamesAreUniqueAndFieldIdsMatchTheRows) {
    QSet<QString> names;
    const auto& all = ControlRegistry::all();
    ASSERT_EQ(all.size(), FieldCount);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(int(all[i].id), i);
        EXPECT_FALSE(names.contains(all[i].name)) << all[i].name.toStdString();
        names.insert(all[i].name);
        EXPECT_EQ(ControlRegistry::idOf(all[i].name), all[i].id);
    }
    EXPECT_EQ(ControlRegistry::nameOf(FieldId::mcbOwnType), "mcbOwnType");
}

TEST(ControlRegistry, EveryParentChainEndsAtTheFormThroughItsPagesSheet) {
    for (const ControlDef& d : ControlRegistry::all()) {
        const QStringList chain = ControlRegistry::parentChain(d.name);
        ASSERT_FALSE(chain.isEmpty()) << "broken parent chain: " << d.name.toStdString();
        EXPECT_EQ(chain.last(), "RegEntryForm") << d.name.toStdString();
        const QString sheet = ControlRegistry::sheetName(d.page);
        if (d.page == EntryPage::Shell) {
            EXPECT_TRUE(ControlRegistry::sheetOf(d.name).isEmpty()) << d.name.toStdString();
        } else {
            EXPECT_EQ(ControlRegistry::sheetOf(d.name), sheet) << d.name.toStdString();
        }
    }
}

TEST(ControlRegistry, NamedControlsAreRegisteredOnTheirPages) {
    for (const Expect& e : kExpected) {
        const ControlDef* d = ControlRegistry::find(QString::fromLatin1(e.name));
        ASSERT_NE(d, nullptr) << e.name;
        EXPECT_EQ(d->type, e.type) << e.name;
        EXPECT_EQ(ControlRegistry::sheetOf(d->name), QString::fromLatin1(e.sheet)) << e.name;
    }
    EXPECT_EQ(ControlRegistry::find("noSuchControl"), nullptr);
}

TEST(ControlRegistry, FixedItemListsAndValidationGroups) {
    EXPECT_EQ(ControlRegistry::def(FieldId::mcbLienNames).items, (QStringList{"1|1", "2|2", "NONE|N"}));
    EXPECT_EQ(ControlRegistry::def(FieldId::mcbOwnType).items,
              (QStringList{"COMPANY|C", "GOVERNMENT|G", "INDIVIDUAL|I", "LEASE|L"}));
    EXPECT_EQ(ControlRegistry::def(FieldId::mcbNumOfTradeIn).items, (QStringList{"0|0", "1|1", "2|2"}));
    EXPECT_EQ(ControlRegistry::def(FieldId::mcbVehAxles).items.size(), 9);
    EXPECT_EQ(ControlRegistry::def(FieldId::UDMailAdd).items.first(), "NONE|N");
    EXPECT_TRUE(ControlRegistry::def(FieldId::mcbVehFuel).items.isEmpty());

    EXPECT_EQ(ControlRegistry::def(FieldId::edOwn1Street).valGroup, "OwnerValGroup");
    EXPECT_EQ(ControlRegistry::def(FieldId::edLoanerId).valGroup, "VehicleValGroup");
    EXPECT_EQ(ControlRegistry::def(FieldId::edLesseeZip).valGroup, "LesseeValGroup");
    EXPECT_EQ(ControlRegistry::def(FieldId::gbOwner).valGroup, "");
    EXPECT_EQ(ControlRegistry::def(FieldId::NewBtn).valGroup, "");
}

} // namespace

#include "tests/common/TestSupport.h"

namespace {

// Every control name the entry form's rules use is registered exactly once
// and lies under the form, on a sheet unless it belongs to the window frame.
TEST(ControlRegistry, EveryNameTheFormsRulesUseIsRegistered) {
    const QByteArray data = testing_support::readFile(testing_support::testDataPath("entry/EntryFormControlNames.txt"));
    ASSERT_FALSE(data.isEmpty());
    int names = 0;
    for (const QByteArray& raw : data.split('\n')) {
        const QString name = QString::fromLatin1(raw.trimmed());
        if (name.isEmpty() || name.startsWith(u'#'))
            continue;
        ++names;
        const ControlDef* d = ControlRegistry::find(name);
        ASSERT_NE(d, nullptr) << "not registered: " << name.toStdString();
        const QStringList chain = ControlRegistry::parentChain(name);
        ASSERT_FALSE(chain.isEmpty()) << name.toStdString();
        EXPECT_EQ(chain.last(), "RegEntryForm") << name.toStdString();
        if (d->page != EntryPage::Shell) {
            EXPECT_FALSE(ControlRegistry::sheetOf(name).isEmpty()) << name.toStdString();
        }
    }
    EXPECT_GT(names, 350);
}

} // namespace
