// The host layer's VIN decode registered over the library decoder.

#include "core/config/TQELApplication.h"
#include "host/VinServices.h"
#include "platform/UiServices.h"
#include "services/vin/TVINExplosion.h"
#include "services/vin/VinDecoder.h"
#include "tests/common/TestSupport.h"
#include "tests/vin/FallbackPolk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class VinSeam : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        paths_->PolkDir = fallbackPolk();
        AppPaths = paths_.get();
    }
    void TearDown() override {
        UninstallVinServices();
        AppPaths = nullptr;
    }
    testing_support::TempDataRoot root_;
    std::unique_ptr<TQELApplication> paths_;
};

TEST_F(VinSeam, DecodesMakeBodyYearAndTheCheckDigit) {
    TVINExplosion decoder;
    InstallVinServices(&decoder);
    const VinDecodeResult r = DecodeVin("1HGCM82633A004352");
    EXPECT_TRUE(r.checkDigitValid);
    EXPECT_EQ(r.make, "HOND");
    EXPECT_EQ(r.body, "4D");
    EXPECT_EQ(r.year, "03");
    EXPECT_TRUE(VinDecodeAccepted(r));
    // A wrong check digit is accepted while make, body and year decode.
    const VinDecodeResult wrong = DecodeVin("1HGCM82643A004352");
    EXPECT_FALSE(wrong.checkDigitValid);
    EXPECT_EQ(VinDecodeAccepted(wrong), !wrong.make.isEmpty() && !wrong.body.isEmpty() && !wrong.year.isEmpty());
}

// The new-registration dialog's fast entry reads the decoder's own codes,
// the model year, the weight and the status (0 clean, 1 wrong check digit,
// 2 no match) through the same seam.
TEST_F(VinSeam, StatusAndWeightOfCleanWrongAndUnknownVins) {
    TVINExplosion decoder;
    InstallVinServices(&decoder);
    std::optional<VinDecodeResult> d = DecodeVinWithLibrary("1FTEW1EP0MFA12345");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->status, 0);
    EXPECT_EQ(d->make, "FORD");
    EXPECT_EQ(d->body, "PK");
    EXPECT_EQ(d->year, "21");
    EXPECT_EQ(d->weight, 4705);
    EXPECT_TRUE(d->checkDigitValid);

    d = DecodeVinWithLibrary("1FTEW1EP1MFA12345"); // check digit wrong
    ASSERT_TRUE(d);
    EXPECT_EQ(d->status, 1);
    EXPECT_FALSE(d->checkDigitValid);

    d = DecodeVinWithLibrary("12345678901234567");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->status, 2);

    // A VIN the decoder cannot match, with a wrong check digit: refused by
    // the one reading of a decode.
    d = DecodeVinWithLibrary("ZZZZZZZZZZZZZZZZZ");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->status, 2);
    EXPECT_FALSE(d->checkDigitValid);
    EXPECT_FALSE(VinDecodeAccepted(*d));
    EXPECT_TRUE(VinDecodeAccepted(*DecodeVinWithLibrary("1FTEW1EP0MFA12345")));
}

TEST_F(VinSeam, WithoutTheLibraryOnlyTheCheckDigitCounts) {
    InstallVinServices(nullptr);
    EXPECT_TRUE(DecodeVin("1HGCM82633A004352").checkDigitValid);
    EXPECT_FALSE(DecodeVin("1HGCM82643A004352").checkDigitValid);
    EXPECT_TRUE(DecodeVin("1HGCM82633A004352").make.isEmpty());
    // Without the library the fast entry gets no decode.
    EXPECT_FALSE(DecodeVinWithLibrary("1HGCM82633A004352"));
    UninstallVinServices();
    EXPECT_FALSE(VinDecodeAccepted(DecodeVin("1HGCM82633A004352")));
    EXPECT_FALSE(DecodeVinWithLibrary("1FTEW1EP0MFA12345"));
}

} // namespace

namespace {

// The program's UI as far as the busy cursor goes: how often it was shown and taken away.
class BusyCountingUi : public plat::ScriptedUi {
public:
    void setBusy(bool busy) override {
        ++(busy ? shown : taken);
        ScriptedUi::setBusy(busy);
    }
    int shown = 0, taken = 0;
};

} // namespace

// Start-up loads the VIN database on a thread of its own: a VIN decoded
// before the load ended waits for it, with the busy cursor, and decodes
// exactly as when the database was there from the start.
TEST_F(VinSeam, ADecodeBeforeTheDatabaseIsLoadedWaitsForItWithTheBusyCursor) {
    AppPaths->PolkDir = testing_support::programDir() + "/POLK/"; // with the vPIC database
    ASSERT_TRUE(QFile::exists(AppPaths->PolkDir + VpicDecoder::DatabaseFileName)) << "run scripts/setup.sh";
    TVINExplosion ready; // the database read the plain way, first
    InstallVinServices(&ready);
    const VinDecodeResult wanted = DecodeVin("1HGCM82633A004352");
    ASSERT_EQ(wanted.make, "HOND");

    VinDecoder::Unload();
    BusyCountingUi ui;
    plat::setUi(&ui);
    TVINExplosion loading(TPolkVIN::InBackground{}); // returns at once; the database loads meanwhile
    InstallVinServices(&loading);
    const VinDecodeResult decoded = DecodeVin("1HGCM82633A004352");
    plat::setUi(nullptr);
    EXPECT_EQ(decoded.make, wanted.make);
    EXPECT_EQ(decoded.body, wanted.body);
    EXPECT_EQ(decoded.year, wanted.year);
    EXPECT_EQ(decoded.status, wanted.status);
    EXPECT_TRUE(decoded.decoded);
    // Reading 75 MB takes far longer than the step from the start to the decode.
    EXPECT_EQ(ui.shown, 1);
    EXPECT_EQ(ui.taken, 1);
}

// Data that cannot be loaded: the decode goes on as without a decoder (the
// check digit only) and the error log says why, once.
TEST_F(VinSeam, DataThatCannotBeLoadedDecodeAsWithoutADecoder) {
    QTemporaryDir empty;
    AppPaths->PolkDir = empty.path() + "/";
    TVINExplosion missing(TPolkVIN::InBackground{});
    InstallVinServices(&missing);
    for (int i = 0; i < 2; ++i) {
        const VinDecodeResult r = DecodeVin("1HGCM82633A004352");
        EXPECT_FALSE(r.decoded);
        EXPECT_TRUE(r.checkDigitValid);
        EXPECT_TRUE(r.make.isEmpty());
    }
    const QString log = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_EQ(log.count("Unable to load RLPOLK.DLL"), 1) << log.toStdString();
}
