#include "services/vin/TPolkRecords.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray blankReply() { return QByteArray(PolkReplySize, ' '); }

void put(QByteArray& reply, int pos, const char* text) {
    for (int i = 0; text[i]; ++i)
        reply[pos + i] = text[i];
}

} // namespace

TEST(PolkRecords, RequestLayoutAndModes) {
    const QByteArray request = BuildPolkRequest("PX", "TOYOTA", "2019", "4T1B11HK8KU123456XYZ");
    ASSERT_EQ(request.size(), PolkRequestSize);
    EXPECT_EQ(request.left(25), QByteArray("PTOYOT204T1B11HK8KU123456"));
    EXPECT_EQ(request.at(25), '\0');
    EXPECT_EQ(BuildPolkRequest("", "", "", "ABC").left(25), QByteArray("        ABC              "));
    EXPECT_EQ(PolkModeChar(TReturnInfo::riAlways), 'B');
    EXPECT_EQ(PolkModeChar(TReturnInfo::riIfNoErrors), 'X');
    EXPECT_EQ(PolkModeChar(TReturnInfo::riNever), 'N');
}

TEST(PolkRecords, PassengerReply) {
    QByteArray reply = blankReply();
    put(reply, 0, "PTOYT 194T1B11HK8KU123456CAMRY               ");
    put(reply, 46, "4T1B11HK*KU      ");
    put(reply, 63, "bCAM");
    put(reply, 72, "3310");
    put(reply, 82, "11181234");
    put(reply, 90, "4D");
    put(reply, 98, "G");
    TPolkDecodeRec rec;
    rec.Status = 7;
    CutPolkReply(reply, rec);
    EXPECT_EQ(rec.VehType, "P");
    EXPECT_EQ(rec.Make, "TOYT ");
    EXPECT_EQ(rec.Year, "19");
    EXPECT_EQ(rec.VIN, "4T1B11HK8KU123456");
    EXPECT_EQ(rec.Description, "CAMRY               ");
    EXPECT_EQ(rec.Status, 0); // lower-case b
    EXPECT_EQ(rec.Series, "CAM");
    EXPECT_EQ(rec.Model, "CAM");
    EXPECT_EQ(rec.Weight, "3310");
    EXPECT_EQ(rec.Decimal1, "111.8");
    EXPECT_EQ(rec.Decimal2, "123.4");
    EXPECT_EQ(rec.Body, "4D");
    EXPECT_EQ(rec.Fuel, "G");
}

TEST(PolkRecords, TruckMotorcycleAndOtherReplies) {
    QByteArray truck = blankReply();
    put(truck, 0, "TFORD 211FTEW1EP0MFA12345");
    put(truck, 63, "XPK");
    put(truck, 74, "G");
    put(truck, 78, "F15F15");
    put(truck, 91, "04705");
    TPolkDecodeRec rec;
    CutPolkReply(truck, rec);
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.Body, "PK");
    EXPECT_EQ(rec.Series, "F15");
    EXPECT_EQ(rec.Model, "F15");
    EXPECT_EQ(rec.Weight, "04705");
    EXPECT_EQ(rec.Fuel, "G");

    QByteArray bike = blankReply();
    put(bike, 0, "MHD   121HD1KBM13CB123456");
    put(bike, 63, "NTOU");
    put(bike, 72, "0838");
    put(bike, 80, "MC");
    put(bike, 98, "D"); // a passenger position: not read for type M
    CutPolkReply(bike, rec);
    EXPECT_EQ(rec.Status, 2);
    EXPECT_EQ(rec.Model, "TOU");
    EXPECT_EQ(rec.Body, "MC");
    EXPECT_EQ(rec.Series, "MC");
    EXPECT_EQ(rec.Fuel, "G");
    EXPECT_EQ(rec.Decimal1, "999.9");
    EXPECT_EQ(rec.Decimal2, "999.9");

    QByteArray other = bike;
    other[0] = 'Z';
    other[63] = 'Q';
    CutPolkReply(other, rec);
    EXPECT_EQ(rec.VehType, "Z");
    EXPECT_TRUE(rec.Make.isEmpty());
    EXPECT_TRUE(rec.Year.isEmpty());
    EXPECT_TRUE(rec.Body.isEmpty());
    EXPECT_TRUE(rec.Weight.isEmpty());
    EXPECT_EQ(rec.VIN, "1HD1KBM13CB123456");
    EXPECT_EQ(rec.Status, 2); // letter Q leaves it as it was
}
