// Characters a host message cannot carry, named in the clerk's words: a table
// of values, each with the sentence the clerk reads (empty: it can be sent).
// The codec itself must refuse exactly what the check names.
#include "host/exchange/HostCharacterCheck.h"
#include "host/exchange/TParse.h"
#include "tests/support/HostTestRows.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* field;
    const char* value; // UTF-8
    const char* said;  // UTF-8; "" when the value can be sent
};

const Case cases[] = {
    {"Own1LastName", "O\u2019BRIEN", "\u2019 in the owner name cannot be sent; use '"},
    {"Own1FirstName", "\u2018JO\u2019", "\u2018 in the owner name cannot be sent; use '"},
    {"Own2LastName", "ACME\u2014CO", "\u2014 in the co-owner name cannot be sent; use -"},
    {"OwnAddress1", "5 \u201cMAIN\u201d ST", "\u201c in the owner address cannot be sent; use \""},
    {"OwnCity", "TOWSON\u2026", "\u2026 in the owner address cannot be sent; use ..."},
    {"OwnAddress1", "5 MAIN ST $2", "$ in the owner address cannot be sent; remove it"},
    {"Lien1Address", "9 BANK ST %", "% in the first lienholder cannot be sent; remove it"},
    {"Lien1FirstName", "S^1", "^ in the sticker number cannot be sent; remove it"},
    {"VehMake", "\u0141ADA", "\u0141 in the vehicle make cannot be sent; remove it"},
    {"OwnZIP", "21204\u20ac", "\u20ac in the owner address cannot be sent; remove it"},
    {"Own1FirstName", "Ren\u00e9e", ""},          // Latin-1 goes out as it is
    {"Section9", "NOTE|COSTS $12@", ""},         // "$" is allowed in the memo group
    {"Own1LastName", "O'BRIEN", ""},
};

} // namespace

TEST(HostCharacterCheck, NamesWhatTheMessageCannotCarry) {
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        host::MemoryRow row = host_testing::rowForKind(hmkTransaction);
        row.setFieldText(c.field, value);
        const QList<UnsendableCharacter> found = HostCharacterCheck::InRow(row, hmkTransaction);
        const QString said = QString::fromUtf8(c.said);
        if (said.isEmpty()) {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_TRUE(HostCharacterCheck::InDealValue(c.field, value).isNull());
            QString text;
            EXPECT_NO_THROW(TParse().Build(row, text, hmkTransaction));
            continue;
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(HostCharacterCheck::Text(found.first()), said);
        EXPECT_EQ(HostCharacterCheck::InDealValue(c.field, value), found.first().character);
        // The codec refuses the same character of the same field.
        try {
            QString text;
            TParse().Build(row, text, hmkTransaction);
            ADD_FAILURE() << "the codec built the message";
        } catch (const HostMessageError& e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.character(), found.first().character);
        }
    }
}

TEST(HostCharacterCheck, FieldsOutsideTheDealMessageAreNotChecked) {
    EXPECT_TRUE(HostCharacterCheck::InDealValue("CertFile", QString::fromUtf8("O\u2019BRIEN")).isNull());
    EXPECT_EQ(HostCharacterCheck::FieldCaption("LienNames"), "the field LienNames");
    EXPECT_EQ(HostCharacterCheck::FieldCaption("Lien2City"), "the second lienholder");
}
