// A lease imported by either plug-in names its lessee in LeaseName by the
// owner's first, middle and last name joined by one blank: an empty part
// leaves no double blank, whatever the dealer system sent around the parts.
#include "MemoryImportTable.h"
#include "StagingColumns.h"
#include "plugins/KvdAdpPlugin.h"
#include "plugins/KvdLsdPlugin.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString leaseNameAfter(const std::function<void(ImportTable&, bool&)>& fixUp, const QHash<QString, QString>& row) {
    MemoryImportTable table(stagingColumns());
    table.append();
    for (auto it = row.begin(); it != row.end(); ++it)
        table.setFieldText(it.key(), it.value());
    bool cancel = true;
    fixUp(table, cancel);
    EXPECT_FALSE(cancel);
    table.post();
    return table.rows.first().value("leasename");
}

} // namespace

TEST(LeaseName, OnlyTheNamesGivenJoinedByOneBlank) {
    const struct Case {
        QString first, middle, last, leaseName;
    } cases[] = {
        {"MARY", "", "JONES", "MARY JONES"},
        {"MARY", "ANN", "JONES", "MARY ANN JONES"},
        {"Mary", "", "JONES", "Mary JONES"},
        {"", "", "ACME LEASING", "ACME LEASING"},
        {"", "Q", "SMITH", "Q SMITH"},
        {"MARY", "", "", "MARY"},
        {"MARY ", " ", " JONES", "MARY JONES"},
        {"MARY", "ANN LEE", "JONES", "MARY ANN LEE JONES"},
    };
    KvdAdpPlugin adp;
    KvdLsdPlugin lsd;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + "|" + c.middle + "|" + c.last).toStdString());
        const QHash<QString, QString> owner{
            {"Own1FirstName", c.first}, {"Own1MiddleName", c.middle}, {"Own1LastName", c.last}};
        // ADP: a lessor in the message fields makes the deal a lease.
        QHash<QString, QString> adpRow = owner;
        adpRow.insert("Msg1", "LEASE CO");
        adp.ResetRecordState();
        EXPECT_EQ(leaseNameAfter([&](ImportTable& t, bool& cancel) { adp.BeforePostHook(t, cancel); }, adpRow),
                  c.leaseName);
        // LSD: a lease owner type, the lienholder the lessor.
        QHash<QString, QString> lsdRow = owner;
        lsdRow.insert("Own1Type", "L");
        lsdRow.insert("Lien1LastName", "ABC BANK");
        EXPECT_EQ(leaseNameAfter([&](ImportTable& t, bool& cancel) { lsd.BeforePostHook(t, cancel); }, lsdRow),
                  c.leaseName);
    }
}
