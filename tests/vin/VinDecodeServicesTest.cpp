// The new-registration dialog's decode seam over the program's decoder: the
// decoder's own codes, the model year, the weight and the result code (0 for
// a clean decode, 1 for a wrong check digit, 2 for no match).
#include "core/config/TQELApplication.h"
#include "services/TVinDecodeServices.h"
#include "tests/common/TestSupport.h"
#include "tests/vin/FallbackPolk.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class VinDecodeSeam : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        paths_->PolkDir = fallbackPolk();
        AppPaths = paths_.get();
        InstallVinDecodeServices();
    }
    void TearDown() override {
        UninstallVinDecodeServices();
        AppPaths = nullptr;
    }
    testing_support::TempDataRoot root_;
    std::unique_ptr<TQELApplication> paths_;
};

TEST_F(VinDecodeSeam, ResultCodesOfCleanWrongAndUnknownVins) {
    std::optional<FastEntryVinDecode> d = vinDecodeServices().Decode("1FTEW1EP0MFA12345");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resultCode, 0);
    EXPECT_EQ(d->make, "FORD");
    EXPECT_EQ(d->body, "PK");
    EXPECT_EQ(d->year, "21");
    EXPECT_EQ(d->weight, 4705);
    EXPECT_TRUE(d->checkDigitValid);

    d = vinDecodeServices().Decode("1FTEW1EP1MFA12345"); // check digit wrong
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resultCode, 1);
    EXPECT_FALSE(d->checkDigitValid);

    d = vinDecodeServices().Decode("12345678901234567");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resultCode, 2);
}

TEST(VinDecodeSeamDefault, WithoutARegistrationNothingIsDecoded) {
    setVinDecodeServices(nullptr);
    EXPECT_FALSE(vinDecodeServices().Decode("1FTEW1EP0MFA12345"));
}

} // namespace
