// The Admin Flags page's grid made of a deal's flag lines: headers in row 0,
// one row per flag (amount as money, description), lines naming a FLAG_
// total left out, blank rows up to nine; the amount shown as money only when
// it is a number other than 0.
#include "entry/model/pages/AdminFlagsPage.h"

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

Rows padded(Rows rows) {
    while (rows.size() < AdminFlagsPage::GridRowCount)
        rows.append({QString(), QString()});
    return rows;
}

} // namespace

TEST(AdminFlagsGrid, TwoFlagsUnderTheHeadersWithTheSummaryLineLeftOut) {
    const struct Case {
        const char* section9;
        Rows rows;
    } cases[] = {
        {"FLAG_SUMMARY|2|15000@01|12345|INSURANCE LAPSE@02|2655|EMISSIONS OVERDUE@",
         {{"Amount", "Description"}, {"$123.45", "INSURANCE LAPSE"}, {"$26.55", "EMISSIONS OVERDUE"}}},
        // Without the final "@" the last line still counts.
        {"01|7500|REGISTRATION SUSPENDED", {{"Amount", "Description"}, {"$75.00", "REGISTRATION SUSPENDED"}}},
        // An amount of 0 or one that is no number shows unchanged.
        {"01|0|NO FEE@02|N/A|SEE MVA@", {{"Amount", "Description"}, {"0", "NO FEE"}, {"N/A", "SEE MVA"}}},
        // A line naming FLAG_ anywhere is not shown.
        {"01|100|OLD FLAG_X@02|200|KEPT@", {{"Amount", "Description"}, {"$2.00", "KEPT"}}},
        {"", {{"Amount", "Description"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminFlagsPage::GridRows(c.section9), padded(c.rows)) << c.section9;
}

TEST(AdminFlagsGrid, MoreFlagsThanTheGridsNineRowsAreAllShown) {
    QString section9;
    for (int i = 1; i <= 10; ++i)
        section9 += QString("%1|%2|FLAG %1@").arg(i).arg(i * 100);
    const Rows rows = AdminFlagsPage::GridRows(section9);
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.last(), (QStringList{"$10.00", "FLAG 10"}));
}

TEST(AdminFlagsGrid, AmountsOfCents) {
    const QPair<const char*, const char*> cases[] = {
        {"12345", "$123.45"}, {"15000", "$150.00"}, {"5", "$0.05"}, {"0", "0"}, {"ABC", "ABC"}, {"", ""}};
    for (const auto& [cents, shown] : cases)
        EXPECT_EQ(AdminFlagsPage::AmountText(cents), shown) << cents;
}

// The tag type named by the deal's PlateType, which keeps only the first
// five characters of a longer type code.
TEST(AdminFlagsTagType, TheStoredTypeNamesItsItemCutOrWhole) {
    const QStringList items{"PASSENGER  PASSENGER|PASSENGER", "TRUCK  TRUCK|TRUCK", "HISTORIC  HISTORIC|HISTORIC",
                            "HISTORICMC  HISTORIC MOTORCYCLE|HISTORICMC"};
    const QPair<const char*, const char*> cases[] = {
        {"TRUCK", "TRUCK"},     // whole
        {"PASSE", "PASSENGER"}, // cut to the field's width: the one type it begins
        {"HISTO", ""},          // two types begin so: none is named
        {"PASS", ""},           // shorter than the field: not cut, no such type
        {"", ""},
    };
    for (const auto& [stored, code] : cases)
        EXPECT_EQ(AdminFlagsPage::TagTypeCode(items, stored, 5), code) << stored;
}
