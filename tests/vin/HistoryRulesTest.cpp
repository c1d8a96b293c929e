#include "core/config/TQELApplication.h"
#include "platform/Clock.h"
#include "services/vin/TActiveVinExplosion.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class HistoryRules : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
    }
    void TearDown() override { AppPaths = nullptr; }

    std::unique_ptr<TActiveVinExplosion> withRules(const QByteArray& rules) {
        testing_support::writeFile(AppPaths->TblsDir + "HistoryRules.txt", rules);
        return std::make_unique<TActiveVinExplosion>(nullptr, nullptr);
    }

    testing_support::TempDataRoot root_;
    std::unique_ptr<TQELApplication> paths_;
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 6, 1), QTime(10, 0))};
};

} // namespace

TEST_F(HistoryRules, VehicleClasses) {
    const char* cases[][3] = {
        {"P", "4D", "P"}, {" p ", "", "P"}, {"T", "PK", "T"}, {"T", "st", "O"}, {"T", "MH", "O"},
        {"T", "TR", "O"}, {"M", "MC", "M"}, {"M", "AT", "*"}, {"X", "4D", "*"}, {"", "", "*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TActiveVinExplosion::VehicleClassForRules(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST_F(HistoryRules, RulesInFileOrder) {
    auto f = withRules("VEHICLETYPE=P,WEIGHT=6000,WEIGHTCRITERIA=LE,YEARRANGELOW=25,RESULT=1\n"
                       "WEIGHT=6000,WEIGHTCRITERIA=GT,YEARRANGELOW=25,RESULT=1,VEHICLETYPE=P\n"
                       "vehicletype=t, weight=10000 ,weightcriteria=le,yearrangelow=25,allowmodification=0,result=1\n"
                       "VEHICLETYPE=O,WEIGHT=0,WEIGHTCRITERIA=GT,YEARRANGELOW=20,YEARRANGEHIGH=40,RESULT=1\n"
                       "VEHICLETYPE=M,YEARRANGELOW=20,RESULT=0\n"
                       "VEHICLETYPE=M,YEARRANGELOW=20,RESULT=1\n"
                       "VEHICLETYPE=*,RESULT=1\n"
                       "VEHICLETYPE=P,WEIGHT=100,WEIGHTCRITERIA=EQ,RESULT=1\n");
    ASSERT_EQ(f->HistoryRules().size(), 8);
    const struct {
        const char *body, *type, *weight, *year, *tag;
        bool result;
        const char* why;
    } cases[] = {
        {"4D", "P", "5000", "2001", "", true, "old light car"},
        {"4D", "P", "5000", "2000", "", true, "older"},
        {"4D", "P", "5000", "2002", "", false, "not 25 years old"},
        {"4D", "P", "7000", "1990", "", false, "too heavy; the GT line names its class last"},
        {"4D", "P", "abc", "1990", "", true, "weight not a number reads 0"},
        {"PK", "T", "9000", "1995", "", true, "truck without a modified tag"},
        {"PK", "T", "9000", "1995", "NR", false, "current tag begins with N"},
        {"PK", "T", "9000", "1995", "HT", true, "other tag"},
        {"MH", "T", "12000", "1995", "", true, "motor home is class O, 31 years old"},
        {"MH", "T", "12000", "1980", "", false, "older than the high bound"},
        {"MC", "M", "500", "1990", "", false, "first matching line says 0"},
        {"AT", "M", "500", "1990", "", false, "class * never qualifies"},
        {"4D", "X", "500", "1990", "", false, "unknown type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f->CheckHistoryRules(c.body, c.type, c.tag, c.year, c.weight), c.result) << c.why;
        EXPECT_EQ(f->HistoryRulesResult(), c.result) << c.why;
    }
}

TEST_F(HistoryRules, MissingFileQualifiesNothing) {
    auto f = std::make_unique<TActiveVinExplosion>(nullptr, nullptr);
    EXPECT_TRUE(f->HistoryRules().isEmpty());
    EXPECT_FALSE(f->HistoryRulesResult());
    EXPECT_FALSE(f->CheckHistoryRules("4D", "P", "", "1950", "3000"));
    EXPECT_FALSE(f->UseQelDecoder());
    QString make = "x";
    f->GetMake(make);
    EXPECT_TRUE(make.isEmpty());
}
