#include "core/config/TQELApplication.h"
#include "platform/IoError.h"
#include "services/vin/TVINExplosion.h"
#include "services/vin/VinDecoder.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include "tests/vin/FallbackPolk.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

QString shippedPolk() { return fallbackPolk(); }

// The program's folders with the shipped POLK folder.
class LibraryDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        paths_->PolkDir = fallbackPolk();
        AppPaths = paths_.get();
    }
    void TearDown() override { AppPaths = nullptr; }

    testing_support::TempDataRoot root_;
    std::unique_ptr<TQELApplication> paths_;
};

// Codes of a seed table's column.
QSet<QString> seedColumn(const QString& file, int column) {
    QSet<QString> codes;
    const QStringList lines = QString::fromUtf8(testing_support::readFile(file)).split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(',');
        if (f.size() > column)
            codes.insert(f[column]);
    }
    return codes;
}

} // namespace

TEST_F(LibraryDecoder, DecodesRealWorldVins) {
    TVINExplosion d;
    EXPECT_EQ(d.Polk().CurrentPath(), AppPaths->PolkDir);
    const struct {
        const char* vin;
        const char* make;
        const char* year;
        const char* type;
        const char* body;
        const char* fuel;
        const char* model;
        int weight;
        const char* modelText;
    } cases[] = {
        {"1HGCM82633A004352", "HOND", "03", "P", "4D", "G", "ACC", 3197, "ACCORD"},
        {"4T1B11HK8KU123456", "TOYT", "19", "P", "4D", "G", "CAM", 3310, "CAMRY"},
        {"1FTEW1EP0MFA12345", "FORD", "21", "T", "PK", "G", "F15", 4705, "F150"},
        {"5YJ3E1EA2KF317000", "TESL", "19", "P", "4D", "E", "M3", 3862, "MODEL"},
        {"1C4RJFAG0FC625797", "JEEP", "15", "P", "UT", "G", "GCH", 4500, "GRAND"},
        {"JTDKN3DU6A0123456", "TOYT", "10", "P", "HB", "H", "PRI", 3042, "PRIUS"},
        {"1G1ZE5ST3JF123456", "CHEV", "18", "P", "4D", "G", "MAL", 3086, "MALIBU"},
        {"3N1AB7APXHY123456", "NISS", "17", "P", "4D", "G", "SEN", 2859, "SENTRA"},
        {"2T3W1RFV2KW123456", "TOYT", "19", "P", "UT", "G", "RA4", 3370, "RAV4"},
        {"5FNRL6H7XNB012345", "HOND", "22", "P", "MV", "G", "ODY", 4385, "ODYSSEY"},
        {"3C6UR5CLXPG123456", "RAM", "23", "T", "PK", "D", "250", 7100, "2500"},
        {"4S4BTANCXL3123456", "SUBA", "20", "P", "SW", "G", "OUT", 3634, "OUTBACK"},
        {"KM8KRDAF3NU123456", "HYUN", "22", "P", "UT", "E", "IO5", 4200, "IONIQ"},
        {"1HD1KBM13CB123456", "HD", "12", "M", "MC", "G", "TOU", 838, "TOURING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vin);
        d.SetVIN(c.vin);
        EXPECT_FALSE(d.NoMatch);
        EXPECT_TRUE(d.CheckDigitValid);
        EXPECT_EQ(d.VIN, c.vin);
        EXPECT_EQ(d.Make, c.make);
        EXPECT_EQ(d.Year, c.year);
        EXPECT_EQ(d.VehType, c.type);
        EXPECT_EQ(d.Body, c.body);
        EXPECT_EQ(d.Fuel, c.fuel);
        EXPECT_EQ(d.Model, c.model);
        EXPECT_EQ(d.Weight, c.weight);
        EXPECT_EQ(d.ModelText, c.modelText);
        EXPECT_FALSE(d.BodyFound || d.FuelFound || d.MakeFound || d.ModelFound || d.VehTypeFound);
    }
}

TEST_F(LibraryDecoder, NoMatchAndBadVins) {
    TVINExplosion d;
    d.SetVIN("4T1B11HK8KU123456");
    for (const char* vin : {"SALGS2EF6DA123456", "12345678901234567", "4T1B11HK8KU12345", "", "4T1B11HK8ZU123456"}) {
        SCOPED_TRACE(vin);
        d.SetVIN(vin);
        EXPECT_TRUE(d.NoMatch);
        EXPECT_EQ(d.Description, "00000000000000000000");
        EXPECT_TRUE(d.Make.isEmpty());
        EXPECT_TRUE(d.Body.isEmpty());
        EXPECT_TRUE(d.Year.isEmpty());
        EXPECT_TRUE(d.ModelText.isEmpty()); // nothing left of the Camry
        EXPECT_EQ(d.Weight, 9999);
    }
    // A well-known VIN with a wrong check digit still decodes in mode B...
    d.SetVIN("1HGCM82643A004352");
    EXPECT_FALSE(d.NoMatch);
    EXPECT_FALSE(d.CheckDigitValid);
    EXPECT_EQ(d.Make, "HOND");
    // ...but not when only clean VINs may answer, and mode N gives no vehicle.
    d.SetReturnInfo(TReturnInfo::riIfNoErrors);
    d.SetVIN("1HGCM82643A004352");
    EXPECT_TRUE(d.NoMatch);
    d.SetReturnInfo(TReturnInfo::riNever);
    d.SetVIN("1HGCM82633A004352");
    EXPECT_FALSE(d.NoMatch);
    EXPECT_TRUE(d.Make.isEmpty());
    EXPECT_TRUE(d.Body.isEmpty());
}

TEST_F(LibraryDecoder, FixupReadsLettersThatCannotBeInAVin) {
    TVINExplosion d;
    d.SetVIN("1hgcm82633a0o4352");
    EXPECT_TRUE(d.NoMatch);
    d.SetAllowFixup(true);
    d.SetVIN("1hgcm82633a0o4352");
    EXPECT_FALSE(d.NoMatch);
    EXPECT_EQ(d.VIN, "1HGCM82633A004352");
    EXPECT_TRUE(d.CheckDigitValid);
}

TEST_F(LibraryDecoder, LookUpSources) {
    struct Table : TVinLookupSource {
        bool table = true;
        bool IsTable() const override { return table; }
        std::optional<QString> FindKey(const QString& code, const QString& field) override {
            if (code == "4D" && field == "DMVBodyDesc")
                return QStringLiteral("4 DOOR SEDAN");
            return std::nullopt;
        }
    } body;
    TVINExplosion d;
    d.BodySource = &body;
    d.BodyField = "DMVBodyDesc";
    d.FuelSource = &body;
    d.SetVIN("4T1B11HK8KU123456");
    EXPECT_EQ(d.Body, "4 DOOR SEDAN");
    EXPECT_TRUE(d.BodyFound);
    EXPECT_EQ(d.Fuel, "G");
    EXPECT_FALSE(d.FuelFound);
    body.table = false;
    try {
        d.SetVIN("4T1B11HK8KU123456");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "BodySource.DataSet must reference a TTable.");
    }
}

TEST_F(LibraryDecoder, MissingDataFilesFailTheLoad) {
    QTemporaryDir empty;
    try {
        TVINExplosion d(empty.path() + "/");
        FAIL() << "loaded";
    } catch (const EDLLLoadError& e) {
        EXPECT_EQ(e.message(), "Unable to load RLPOLK.DLL");
    }
    // The data without the model-name files: the decode raises the file error.
    testing_support::writeFile(empty.path() + "/VINDATA.TXT",
                               testing_support::readFile(shippedPolk() + "VINDATA.TXT"));
    TVINExplosion d(empty.path() + "/");
    EXPECT_THROW(d.SetVIN("4T1B11HK8KU123456"), plat::IoError);
}

TEST_F(LibraryDecoder, ModelTextFileRules) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    testing_support::writeFile(folder + "SPELL2ND.2ND", "AAAA 0001\n\nBBBB 0002\nCCCC 0003\n");
    testing_support::writeFile(folder + "SPELL.TAB", "P0001XYZ   ONE-TWO/3 FOUR\nEND\n");
    EXPECT_EQ(PolkModelText(folder, "AAAA", "P", "XYZ", "XYZ"), "ONETWO3");
    EXPECT_EQ(PolkModelText(folder, "BBBB", "P", "XYZ", "XYZ"), ""); // after an empty line
    EXPECT_EQ(PolkModelText(folder, "CCCC", "P", "XYZ", "XYZ"), ""); // the last line
    EXPECT_EQ(PolkModelText(folder, "AAAA", "P", "ABC", "ABC"), "");
    QFile::remove(folder + "SPELL.TAB");
    EXPECT_THROW(PolkModelText(folder, "AAAA", "P", "XYZ", "XYZ"), plat::IoError);
    EXPECT_EQ(PolkModelText(folder, "ZZZZ", "P", "XYZ", "XYZ"), ""); // SPELL.TAB never opened
}

TEST_F(LibraryDecoder, DataAgreesWithTheReferenceTables) {
    QStringList errors;
    const VinDecoder data =
        VinDecoder::Parse(QString::fromUtf8(testing_support::readFile(shippedPolk() + "VINDATA.TXT")), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString seeds = testing_support::testDataPath("../../core/data/seeds/");
    const QSet<QString> makes = seedColumn(seeds + "Make.txt", 1);
    const QSet<QString> bodies = seedColumn(seeds + "Body.txt", 0);
    ASSERT_FALSE(makes.isEmpty());
    ASSERT_FALSE(bodies.isEmpty());
    const QString fuels = "GDEHF";
    for (const auto& p : data.Patterns()) {
        SCOPED_TRACE((p.wmi + "|" + p.vds).toStdString());
        EXPECT_TRUE(makes.contains(p.make)) << p.make.toStdString();
        EXPECT_TRUE(bodies.contains(p.body)) << p.body.toStdString();
        EXPECT_TRUE(fuels.contains(p.fuel));
        EXPECT_GE(p.fromYear, 2000);
        EXPECT_LE(p.toYear, 2026);
        EXPECT_GT(p.weight, 0);
        EXPECT_LE(p.name.size(), 20);
        // The spelled name of every pattern is in the model-name files.
        QString spelled = p.name;
        spelled.remove('-');
        spelled.remove('/');
        spelled = spelled.section(' ', 0, 0);
        const QString text = PolkModelText(shippedPolk(), p.make, QString(p.type), p.series, p.model);
        EXPECT_TRUE(text == spelled || p.series != p.model || p.type == 'T') << text.toStdString();
        EXPECT_FALSE(text.isEmpty());
        if (p.type == 'M')
            EXPECT_TRUE(p.body == "MC" || p.body == "MS" || p.body == "MP");
        else
            EXPECT_NE(p.body, "MC");
    }
    // The makes most sold in the state, every model year 2000-2026 (Ram as a
    // make from 2010, Tesla from 2012).
    const QStringList top = {"TOYT", "HOND", "FORD", "CHEV", "NISS", "HYUN", "KIA",  "JEEP", "SUBA", "RAM",
                             "GMC",  "VOLK", "BMW",  "MERZ", "LEXS", "MAZD", "TESL", "DODG", "AUDI", "ACUR"};
    for (const QString& make : top) {
        const int first = make == "RAM" ? 2010 : make == "TESL" ? 2012 : 2000;
        for (int year = first; year <= 2026; ++year) {
            bool covered = false;
            for (const auto& p : data.Patterns())
                covered = covered || (p.make == make && p.fromYear <= year && year <= p.toYear);
            EXPECT_TRUE(covered) << make.toStdString() << " " << year;
        }
    }
}

TEST_F(LibraryDecoder, ThreadsShareTheDataAndTheWorkingFolderStays) {
    const QString before = QDir::currentPath();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TVINExplosion d(shippedPolk());
            for (int i = 0; i < 200; ++i) {
                d.SetVIN((i + t) % 2 ? "1HGCM82633A004352" : "1FTEW1EP0MFA12345");
                if (d.Make != ((i + t) % 2 ? "HOND" : "FORD"))
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(VinDecoder::Load(shippedPolk()).get(), VinDecoder::Shared().get());
}

TEST_F(LibraryDecoder, ModelYearCodes) {
    EXPECT_EQ(VinDecoder::ModelYearOfCode('Y'), 2000);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('1'), 2001);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('A'), 2010);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('H'), 2017);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('J'), 2018);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('P'), 2023);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('T'), 2026);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('I'), 0);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('U'), 0);
    EXPECT_EQ(VinDecoder::ModelYearOfCode('0'), 0);
}

TEST_F(LibraryDecoder, VpicCodeMappingAgreesWithTheReferenceTables) {
    QStringList errors;
    const auto codes = VinDecoder::ParseVpicCodes(
        QString::fromUtf8(testing_support::readFile(shippedPolk() + VinDecoder::CodesFileName)), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString seeds = testing_support::testDataPath("../../core/data/seeds/");
    const QSet<QString> makes = seedColumn(seeds + "Make.txt", 1);
    const QSet<QString> bodies = seedColumn(seeds + "Body.txt", 0);
    EXPECT_GE(codes.make.size(), 80);
    for (auto it = codes.make.cbegin(); it != codes.make.cend(); ++it)
        EXPECT_TRUE(makes.contains(*it)) << it.key().toStdString() << " -> " << it->toStdString();
    for (auto it = codes.body.cbegin(); it != codes.body.cend(); ++it)
        EXPECT_TRUE(bodies.contains(*it)) << it.key().toStdString() << " -> " << it->toStdString();
    for (const QString& type : codes.type)
        EXPECT_TRUE(type == "P" || type == "T" || type == "M") << type.toStdString();
    for (const QString& fuel : codes.fuel)
        EXPECT_TRUE(QStringLiteral("GDEHF").contains(fuel) && fuel.size() == 1) << fuel.toStdString();
    // The most sold makes are all mapped.
    for (const char* name : {"TOYOTA", "HONDA", "FORD", "CHEVROLET", "NISSAN", "HYUNDAI", "JEEP", "SUBARU", "KIA", "RAM"})
        EXPECT_TRUE(codes.make.contains(name)) << name;
    // A line in error is reported.
    errors.clear();
    VinDecoder::ParseVpicCodes("MAKE|ONLY TWO\nCOLOR|RED|R\n", &errors);
    EXPECT_EQ(errors.size(), 2);
}
