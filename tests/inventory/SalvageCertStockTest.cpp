// The salvage certificate and HOV permit stock the entry form draws from,
// through the inventory the program registers, on real inventory tables.

#include "InvFixture.h"
#include "inventory/windows/TInvServices.h"

namespace {

TEST_F(InvFixture, SalvageCertificatesComeFromTheSalvageSeriesInStock) {
    TInvServices services;
    EXPECT_EQ(services.SalvageCertSeries(0), 0) << "no salvage batch yet";
    batch(1, "AA001", 3); // plates are never a salvage series
    const int salv = batch(6, "S000001", 2);
    EXPECT_EQ(services.SalvageCertSeries(0), 6);

    QString serial;
    int id = 0;
    ASSERT_TRUE(services.ReserveNextOfSeries(6, serial, id));
    EXPECT_EQ(serial, "S000001");
    EXPECT_EQ(field(id, "IvStat"), "V");
    EXPECT_EQ(services.MasterIdOfDetail(id), salv);
    ASSERT_TRUE(services.ReserveNextOfSeries(6, serial, id));
    EXPECT_EQ(serial, "S000002");

    // Nothing left: only the batch the deal holds a certificate of is offered.
    EXPECT_EQ(services.SalvageCertSeries(0), 0);
    EXPECT_EQ(services.SalvageCertSeries(salv), 6);
    EXPECT_FALSE(services.ReserveNextOfSeries(6, serial, id));

    // A certificate given back is in stock again.
    int back = id;
    EXPECT_FALSE(services.SetItemStatus(QLatin1Char('A'), back, QString(), QString(), QString(), "A0000001",
                                        QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
    EXPECT_EQ(field(id, "IvStat"), "A");
    EXPECT_EQ(services.SalvageCertSeries(0), 6);
}

TEST_F(InvFixture, AvailablePermitsAreTheVrSerials) {
    TInvServices services;
    batch(4, "000101", 2);
    EXPECT_EQ(services.AvailablePermits(), (QStringList{"000101", "000102"}));
}

} // namespace
