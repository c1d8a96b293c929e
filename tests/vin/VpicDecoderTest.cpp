// Decoding over NHTSA's vPIC database installed by scripts/setup.sh into the
// build's POLK folder.
//
// When the database is absent these tests FAIL (they do not skip): CI runs
// scripts/setup.sh before building, so a missing database there is a broken
// set-up that must be seen. A developer without the database may set
// PLOVAN_ALLOW_NO_VPIC=1 to skip them instead.

#include "services/vin/VinDecoder.h"
#include "services/vin/VinCheckDigit.h"
#include "services/vin/VpicDecoder.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString polkDir() { return testing_support::programDir() + "/POLK/"; }

std::shared_ptr<const VpicDecoder> database() {
    static QString why;
    static const auto db = VpicDecoder::Open(polkDir() + VpicDecoder::DatabaseFileName, &why);
    return db;
}

#define REQUIRE_DATABASE()                                                                                       \
    do {                                                                                                         \
        if (!database()) {                                                                                       \
            if (qEnvironmentVariableIntValue("PLOVAN_ALLOW_NO_VPIC") == 1)                                       \
                GTEST_SKIP() << "vPIC database absent (PLOVAN_ALLOW_NO_VPIC=1)";                                 \
            FAIL() << "the vPIC database is missing in " << polkDir().toStdString()                              \
                   << ": run scripts/setup.sh (or set PLOVAN_ALLOW_NO_VPIC=1 to skip these tests)";              \
        }                                                                                                        \
    } while (0)

struct RealVin {
    QString vin, make, model;
    int year = 0;
};

QList<RealVin> realVins() {
    QList<RealVin> out;
    const QString text = QString::fromUtf8(testing_support::readFile(testing_support::testDataPath("vin/RealVins.txt")));
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split('|');
        if (f.size() == 4)
            out.append({f[0], f[1], f[2], f[3].toInt()});
    }
    return out;
}

} // namespace

TEST(VpicDecoder, RealVinsDecodeToTheirMakeModelAndYear) {
    REQUIRE_DATABASE();
    const auto vins = realVins();
    ASSERT_GE(vins.size(), 60);
    int older = 0;
    for (const RealVin& v : vins) {
        const auto r = database()->Decode(v.vin);
        ASSERT_TRUE(r.has_value()) << v.vin.toStdString();
        EXPECT_EQ(r->make, v.make) << v.vin.toStdString();
        EXPECT_EQ(r->modelYear, v.year) << v.vin.toStdString();
        EXPECT_EQ(r->model, v.model) << v.vin.toStdString();
        if (v.year < 2010 && r->vehicleType == "PASSENGER CAR" && v.vin.at(6).isDigit()) {
            EXPECT_LT(r->modelYear, 2010) << v.vin.toStdString();
            ++older;
        }
    }
    EXPECT_GT(older, 5); // the older cycle is really exercised
}

TEST(VpicDecoder, PositionSevenChoosesTheCycle) {
    // Character 10 "T" is 1996 or 2026; a digit in position 7 says 1996.
    EXPECT_EQ(VpicDecoder::ModelYearCandidates("1GCEC14W6TZ228585", true), std::vector<int>{1996});
    EXPECT_EQ(VpicDecoder::ModelYearCandidates("1G1YC2D47T5102754", true), std::vector<int>{2026});
    EXPECT_EQ((VpicDecoder::ModelYearCandidates("1G1YC2D47T5102754", false)), (std::vector<int>{1996, 2026}));
    EXPECT_TRUE(VpicDecoder::ModelYearCandidates("1G1YC2D47U5102754", true).empty()); // U is no year code
    EXPECT_TRUE(VpicDecoder::ModelYearCandidates("1G1YC2D4", true).empty());
}

TEST(VpicDecoder, UnsettledYearOrUnknownVinIsNoMatch) {
    REQUIRE_DATABASE();
    // A chassis cab over 10,000 lb: position 7 does not settle the year and
    // both cycles have schemas, so no year is guessed.
    EXPECT_FALSE(database()->Decode("1FDUF4GN1RDA21062").has_value());
    EXPECT_FALSE(database()->Decode("ZZZZZZZZZZZZZZZZZ").has_value()); // unknown WMI
    EXPECT_FALSE(database()->Decode("1GCEC14W6TZ22858").has_value());  // 16 characters
    EXPECT_FALSE(database()->Decode("1GCEC14W6TZ22858!").has_value());
    // Lower case is raised.
    const auto lower = database()->Decode("1gcec14w6tz228585");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->modelYear, 1996);
}

TEST(VpicDecoder, DecodesAttributesTheRecordsNeed) {
    REQUIRE_DATABASE();
    const auto r = database()->Decode("4T1BB3EK5AU118081"); // 2010 Camry
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->vehicleType, "PASSENGER CAR");
    EXPECT_EQ(r->bodyClass, "Sedan/Saloon");
    EXPECT_EQ(r->fuel, "Gasoline");
    EXPECT_GT(r->cylinders, 0);
    const auto truck = database()->Decode("1FTJW36F9TEA02868"); // 1996 F-350
    ASSERT_TRUE(truck.has_value());
    EXPECT_EQ(truck->vehicleType, "TRUCK");
}

TEST(VpicDecoder, MissingOrForeignFileIsRefusedWithReason) {
    QString why;
    EXPECT_EQ(VpicDecoder::Open(QStringLiteral("/nonexistent/vpic.lite.db"), &why), nullptr);
    EXPECT_FALSE(why.isEmpty());
    QTemporaryDir dir;
    const QString junk = dir.path() + "/vpic.lite.db";
    testing_support::writeFile(junk, "not a database");
    why.clear();
    EXPECT_EQ(VpicDecoder::Open(junk, &why), nullptr);
    EXPECT_FALSE(why.isEmpty());
}

TEST(VpicDecoder, LibraryRecordCarriesProgramCodes) {
    REQUIRE_DATABASE();
    const auto decoder = VinDecoder::Load(polkDir());
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->UsesDatabase());
    struct Case {
        const char* vin;
        QChar type;
        const char* make;
        const char* body;
        QChar fuel;
        int year;
    };
    const Case cases[] = {
        {"4T1BB3EK5AU118081", 'P', "TOYT", "4D", 'H', 2010},  // Camry Hybrid sedan
        {"1FTEF14N5KNB35920", 'T', "FORD", "PK", 'G', 1989},  // F-150 pickup
        {"2HKRW2H20NH207506", 'T', "HOND", "UT", 'G', 2022},  // CR-V
        {"1GCEC14W6TZ228585", 'T', "CHEV", "PK", QChar(), 1996}, // pickup, no fuel in the data
    };
    for (const Case& c : cases) {
        const auto m = decoder->Find(c.vin);
        ASSERT_TRUE(m.has_value()) << c.vin;
        EXPECT_TRUE(m->fromDatabase);
        EXPECT_EQ(m->modelYear, c.year) << c.vin;
        EXPECT_EQ(m->pattern.type, c.type) << c.vin;
        EXPECT_EQ(m->pattern.make, c.make) << c.vin;
        EXPECT_EQ(m->pattern.body, c.body) << c.vin;
        if (!c.fuel.isNull()) {
            EXPECT_EQ(m->pattern.fuel, c.fuel) << c.vin;
        }
    }
}

TEST(VpicDecoder, TheDemonstrationStateRecordsHoldVinsTheDecoderKnows) {
    REQUIRE_DATABASE();
    const QJsonArray vehicles =
        QJsonDocument::fromJson(testing_support::readFile(testing_support::programDir() + "/InquiryStateDemo.json"))
            .object()
            .value("vehicles")
            .toArray();
    ASSERT_GE(vehicles.size(), 10);
    for (const QJsonValue& value : vehicles) {
        const QJsonObject v = value.toObject();
        const QString vin = v.value("vin").toString();
        EXPECT_TRUE(VinCheckDigitValid(vin)) << vin.toStdString();
        const auto r = database()->Decode(vin);
        ASSERT_TRUE(r.has_value()) << vin.toStdString();
        EXPECT_FALSE(r->make.isEmpty()) << vin.toStdString();
        EXPECT_EQ(QString::number(r->modelYear), v.value("year").toString()) << vin.toStdString();
    }
}
