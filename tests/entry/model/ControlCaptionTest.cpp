// The labels generated fields show when their page gives them none.
#include "entry/model/ControlCaption.h"

#include <gtest/gtest.h>

TEST(ControlCaption, NamesBecomeReadableLabels) {
    const struct {
        const char* name;
        const char* label;
    } cases[]{
        {"edVehSalesPrice", "Sales Price"},
        {"mcbVehTaxExempt", "Tax Exempt"},
        {"edVehGVWR", "GVWR"},
        {"cbCALLEV", "CALLEV"},
        {"RadioGroupInStateOrOutOfState", "In State Or Out Of State"},
        {"edtTrade1Vin", "Trade 1 Vin"},
        {"edDealer2", "Dealer 2"},
        {"edVehGVWRating", "GVW Rating"},
        {"mcbVeh", "Veh"},               // nothing else to show
        {"edOdometerDate", "Odometer Date"},
        {"ed60dayTempTag", "60 day Temp Tag"},
        {"cbx_HOV", "HOV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlCaption::Readable(QString::fromLatin1(c.name)), QString::fromLatin1(c.label)) << c.name;
}

TEST(ControlCaptionOf, TheCaptionWithoutItsColonElseTheNameMadeReadable) {
    EXPECT_EQ(ControlCaption::Of("Sales Price:", "ceVehSalesPrice"), "Sales Price");
    EXPECT_EQ(ControlCaption::Of("    Issue Date:", "dePlateIssueDate"), "Issue Date");
    EXPECT_EQ(ControlCaption::Of("&Street :", "edOwn1Street"), "Street");
    EXPECT_EQ(ControlCaption::Of("", "edOwn1Street"), "Own 1 Street");
    EXPECT_EQ(ControlCaption::Of(" : ", "ceVehSalesPrice"), "Sales Price");
}
