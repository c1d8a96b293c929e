#include "core/config/TQELApplication.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/vin/VinDecoder.h"
#include "tests/services/ServicesFixture.h"

#include <QTemporaryDir>
#include "tests/vin/FallbackPolk.h"

#include <gtest/gtest.h>

namespace {

using Op = WebServiceStandIn::Op;

// A clerk logged on, the program folder with its POLK data, and the two
// decoders the main window owns.
class VinFacade : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        paths_->PolkDir = fallbackPolk();
        AppPaths = paths_.get();
        FreeIniFiles();
        ConfigIniFile()->WriteValue("UserID", kUser, ivString);
        library_ = std::make_unique<TVINExplosion>();
        web_ = std::make_unique<TQelVINExplosion>();
    }
    void TearDown() override {
        facade_.reset();
        ServicesFixture::TearDown();
    }

    TActiveVinExplosion& create() {
        facade_ = std::make_unique<TActiveVinExplosion>(library_.get(), web_.get());
        return *facade_;
    }
    int calls() const { return stand_.CallCount(Op::Vintelligence); }

    std::unique_ptr<TVINExplosion> library_;
    std::unique_ptr<TQelVINExplosion> web_;
    std::unique_ptr<TActiveVinExplosion> facade_;
};

struct Read {
    QString make, body, fuel, model, year, type;
};

Read read(const TActiveVinExplosion& f) {
    Read r;
    f.GetMake(r.make);
    f.GetBody(r.body);
    f.GetFuel(r.fuel);
    f.GetModel(r.model);
    f.GetModelYear(r.year);
    f.GetVehicleType(r.type);
    return r;
}

} // namespace

TEST_F(VinFacade, WarmUpIsAQuietNoMatchAndTheWebAnswersFromTheDecoderData) {
    logOn();
    TActiveVinExplosion& f = create();
    // Made at the log-on, the facade asks the service nothing yet: its
    // first use decodes the warm-up VIN.
    EXPECT_EQ(calls(), 0);
    EXPECT_TRUE(f.UseQelDecoder());
    EXPECT_EQ(calls(), 1);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
    EXPECT_TRUE(web_->NoMatch);
    EXPECT_EQ(web_->VIN, TActiveVinExplosion::WarmUpVIN);

    const struct {
        const char* vin;
        Read expected;
        int weight;
    } cases[] = {
        {" 4T1B11HK8KU123456 ", {"TOYT", "4D", "G", "CAMRY", "2019", "P"}, 3310},
        // Text after the VIN's 17 characters is read past on both roads.
        {"4T1B11HK8KU123456 STOCK 88", {"TOYT", "4D", "G", "CAMRY", "2019", "P"}, 3310},
        // The model text as the model-name files spell it (no "-", cut at a blank).
        {"1FTEW1EP0MFA12345", {"FORD", "PK", "G", "F150", "2021", "T"}, 4705},
        {"5YJ3E1EA2KF317000", {"TESL", "4D", "E", "MODEL", "2019", "P"}, 3862},
        {"1HGCM82633A004352", {"HOND", "4D", "G", "ACCORD", "2003", "P"}, 3197},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vin);
        f.DecodeVIN(c.vin);
        const Read r = read(f);
        EXPECT_EQ(r.make, c.expected.make);
        EXPECT_EQ(r.body, c.expected.body);
        EXPECT_EQ(r.fuel, c.expected.fuel);
        EXPECT_EQ(r.model, c.expected.model);
        EXPECT_EQ(r.year, c.expected.year);
        EXPECT_EQ(r.type, c.expected.type);
        EXPECT_EQ(f.GetWeight(), c.weight);
        EXPECT_TRUE(f.CheckDigitValid());
        EXPECT_FALSE(f.NoMatch());
        // The library decoder reads the same VIN to the same codes.
        library_->SetVIN(QString(c.vin).trimmed());
        EXPECT_EQ(library_->Make, r.make);
        EXPECT_EQ(library_->Body, r.body);
        EXPECT_EQ(library_->Fuel, r.fuel);
        EXPECT_EQ(library_->VehType, r.type);
        EXPECT_EQ(library_->Weight, f.GetWeight());
        EXPECT_EQ("20" + library_->Year, r.year);
    }
    f.DecodeVIN("SALGS2EF6DA123456");
    EXPECT_TRUE(f.NoMatch());
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(f.UseQelDecoder());
}

TEST_F(VinFacade, CachingRules) {
    logOn();
    TActiveVinExplosion& f = create();
    ASSERT_TRUE(f.UseQelDecoder()); // the road chosen: the warm-up's call made
    const int start = calls();
    f.DecodeVIN("1HGCM82633A004352");
    f.DecodeVIN(" 1HGCM82633A004352");
    EXPECT_EQ(calls(), start + 1); // the same VIN is asked once

    web_->Polk().ForceVinRefresh = true;
    f.DecodeVIN("1HGCM82633A004352");
    EXPECT_EQ(calls(), start + 2);
    web_->Polk().ForceVinRefresh = false;

    // An empty VIN forgets the answer without a call; the VIN is asked again.
    f.DecodeVIN("");
    EXPECT_EQ(calls(), start + 2);
    EXPECT_TRUE(web_->Polk().VinInfo().VIN().isEmpty());
    EXPECT_TRUE(web_->Make.isEmpty());
    EXPECT_FALSE(f.NoMatch());
    f.DecodeVIN("1HGCM82633A004352");
    EXPECT_EQ(calls(), start + 3);
    EXPECT_EQ(web_->Make, "HOND");

    // A failed request is cached like an answer.
    stand_.FailNextAuthentications(100);
    f.DecodeVIN("1FTEW1EP0MFA12345");
    const int afterFailure = calls();
    EXPECT_EQ(web_->Description, "Unable to collect VIN information");
    EXPECT_EQ(web_->Polk().VinInfo().ReplyStatus(), "ERROR");
    EXPECT_FALSE(f.NoMatch());
    EXPECT_TRUE(f.UseQelDecoder());
    EXPECT_FALSE(boxes().isEmpty()); // the operation's own message
    stand_.FailNextAuthentications(0);
    f.DecodeVIN("1FTEW1EP0MFA12345");
    EXPECT_EQ(calls(), afterFailure);
}

TEST_F(VinFacade, IneffectiveServiceSwitchesToTheLibraryAfterTheFirstRealDecode) {
    logOn();
    stand_.SetIneffective(Op::Vintelligence, true);
    TActiveVinExplosion& f = create();
    EXPECT_TRUE(f.UseQelDecoder()); // the warm-up still chooses the web
    library_->SetVIN("4T1B11HK8KU123456");

    f.DecodeVIN("1HGCM82633A004352");
    EXPECT_FALSE(f.UseQelDecoder());
    EXPECT_EQ(web_->Description, "Unable to collect VIN information"); // that decode finished on the web
    EXPECT_TRUE(boxes().isEmpty());
    QString make;
    f.GetMake(make);
    EXPECT_EQ(make, "TOYT"); // getters now read the library decoder's last decode

    const int before = calls();
    f.DecodeVIN("1HGCM82633A004352");
    EXPECT_EQ(calls(), before);
    const Read r = read(f);
    EXPECT_EQ(r.make, "HOND");
    EXPECT_EQ(r.year, "03");
    EXPECT_EQ(r.model, "ACCORD"); // the model text on both roads
    EXPECT_EQ(f.GetWeight(), 3197);

    // The next log-on makes a new facade that tries the web again.
    stand_.SetIneffective(Op::Vintelligence, false);
    EXPECT_TRUE(create().UseQelDecoder());
}

TEST_F(VinFacade, ALibraryErrorIsAFailedAnswerForTheNewVin) {
    logOn();
    TActiveVinExplosion& f = create();
    f.DecodeVIN("1HGCM82633A004352");
    stand_.ThrowOnNextCall();
    f.DecodeVIN("1FTEW1EP0MFA12345");
    // The call frame reports the error as a failed request (status "1").
    EXPECT_TRUE(f.UseQelDecoder());
    EXPECT_EQ(web_->VIN, "1FTEW1EP0MFA12345");
    EXPECT_TRUE(web_->Make.isEmpty());
    EXPECT_EQ(web_->Description, "Unable to collect VIN information");
    EXPECT_FALSE(boxes().isEmpty());
}

TEST_F(VinFacade, MissingModelNameFilesLeaveTheFacadeOnTheLibrary) {
    logOn();
    QTemporaryDir polk;
    testing_support::writeFile(polk.path() + "/VINDATA.TXT",
                               testing_support::readFile(testing_support::programDir() + "/POLK/VINDATA.TXT"));
    paths_->PolkDir = polk.path() + "/";
    TActiveVinExplosion& f = create();
    EXPECT_FALSE(f.UseQelDecoder());
    f.DecodeVIN("1HGCM82633A004352");
    QString make;
    f.GetMake(make);
    EXPECT_EQ(make, "HOND");
}

TEST(WebDecoder, ReplyValues) {
    testing_support::TempDataRoot root;
    TQELApplication paths(testing_support::programDir() + "/plovan", root.path());
    AppPaths = &paths;
    QStringList reply(24);
    reply[0] = "P";
    reply[1] = "TOYT ";
    reply[2] = "2019";
    reply[3] = "4T1B11HK8KU123456";
    reply[4] = "  ";
    reply[7] = "G";
    reply[8] = "CAM";
    reply[9] = "CAMRY  ";
    reply[11] = "heavy";
    reply[12] = "4D";
    reply[20] = "fine";
    int asked = 0;
    TQelVINExplosion web;
    web.SetOnGetVinInfo([&](TQelPolkVIN& sender) {
        ++asked;
        sender.FillVinInfo(true, reply);
    });
    web.SetVIN("4T1B11HK8KU123456");
    EXPECT_TRUE(web.NoMatch); // blank description
    EXPECT_EQ(web.Description, "00000000000000000000");
    EXPECT_EQ(web.Weight, VinWeightUnreadable); // as on the library road
    EXPECT_EQ(web.Make, "TOYT");
    EXPECT_EQ(web.Model, "CAMRY");
    EXPECT_EQ(web.ModelText, "CAMRY");
    EXPECT_EQ(web.ModelYear, "2019");
    EXPECT_TRUE(web.CheckDigitValid);

    reply[3] = "1HGCM82633A004352";
    reply[4] = "ACCORD";
    reply[11] = "65536";
    web.SetVIN("1HGCM82633A004352");
    EXPECT_EQ(web.Weight, VinWeightUnreadable);
    EXPECT_FALSE(web.NoMatch);
    reply[11] = "65535";
    web.Polk().ForceVinRefresh = true;
    web.SetVIN("1HGCM82633A004352");
    EXPECT_EQ(web.Weight, 65535);
    EXPECT_EQ(asked, 3);

    // Not Ok: the failure values, with the reply's message kept.
    web.Polk().ForceVinRefresh = false;
    web.SetOnGetVinInfo([&](TQelPolkVIN& sender) { sender.FillVinInfo(false, reply); });
    web.SetVIN("1FTEW1EP0MFA12345");
    const TQelVINInfo& info = web.Polk().VinInfo();
    EXPECT_EQ(info.VIN(), "1FTEW1EP0MFA12345");
    EXPECT_EQ(info.Description(), "Unable to collect VIN information");
    EXPECT_EQ(info.ReplyStatus(), "ERROR");
    EXPECT_EQ(info.ReplyMessage(), "fine");
    EXPECT_TRUE(info.Make().isEmpty());
    EXPECT_FALSE(web.NoMatch);

    struct NotATable : TVinLookupSource {
        bool IsTable() const override { return false; }
        std::optional<QString> FindKey(const QString&, const QString&) override { return std::nullopt; }
    } view;
    web.ModelSource = &view;
    try {
        web.SetVIN("1FTEW1EP0MFA12345");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ModelSource.DataSet must reference a TTable object.");
    }
    AppPaths = nullptr;
}
