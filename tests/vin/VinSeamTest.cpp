// The host layer's VIN decode registered over the library decoder.

#include "core/config/TQELApplication.h"
#include "host/VinServices.h"
#include "services/TVINExplosion.h"
#include "tests/common/TestSupport.h"
#include "tests/vin/FallbackPolk.h"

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
