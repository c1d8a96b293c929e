// The deal's capitals: what the host's Latin-1 message carries.
#include "core/data/DealCapitals.h"

#include "core/data/TableDefs.h"

#include <gtest/gtest.h>

// A letter whose capital the host's message cannot carry stays as it is,
// and a value keeps its length.
TEST(DealCapitals, CapitalsTheHostCanCarry) {
    const struct {
        QString value;
        QString sent;
    } cases[]{
        {QStringLiteral("o'brien-smith jos\u00e9"), QStringLiteral("O'BRIEN-SMITH JOS\u00c9")},
        {QStringLiteral("stra\u00dfe"), QStringLiteral("STRA\u00dfE")},
        {QStringLiteral("\u00ff\u00b5a"), QStringLiteral("\u00ff\u00b5A")},
        {QStringLiteral("2DX4817"), QStringLiteral("2DX4817")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DealCapitals::Of(c.value), c.sent) << c.value.toStdString();
}

// Every column is one of the deal record's.
TEST(DealCapitals, ColumnsAreTheDealRecords) {
    const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
    for (const QString& column : DealCapitals::Columns())
        EXPECT_TRUE(regt.field(column)) << column.toStdString();
}
