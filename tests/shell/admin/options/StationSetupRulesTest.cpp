// The stored forms of the two station set-ups without a screen: the filter
// text the recovery reads field by field, and the store list of
// "STOREIDSETUP.INI" with its refusals.
#include "shell/admin/options/MultiStoreSetup.h"
#include "shell/admin/options/StationFilterRules.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StationFilterRules, TextHoldsTwentyFieldsFivePerRule) {
    StationFilterRuleSet rules;
    rules[0] = {"I", "N", "T", false, ""};
    const QString text = StationFilterText(rules);
    EXPECT_EQ(text, "I,N,T,FALSE,,,,,FALSE,,,,,FALSE,,,,,FALSE,");
    EXPECT_EQ(text.size(), 42);
    EXPECT_EQ(text.count(u','), 19);
    EXPECT_FALSE(StationFilterIsEmpty(rules));

    // Nothing chosen: only the four exclusion fields are written, and that
    // counts as no filter even with an exclusion ticked.
    StationFilterRuleSet none;
    none[2].excludeMake = true;
    EXPECT_EQ(StationFilterText(none), ",,,FALSE,,,,,FALSE,,,,,TRUE,,,,,FALSE,");
    EXPECT_TRUE(StationFilterIsEmpty(none));
}

TEST(StationFilterRules, ShortOrOddTextsReadBackAsTheirFields) {
    struct Case {
        const char* text;
        int rule;
        StationFilterRule expected;
    };
    const Case cases[] = {
        {",N,,,", 0, {"", "N", "", false, ""}},
        {"C,U,SR,TRUE,FORD", 0, {"C", "U", "SR", true, "FORD"}},
        {"C,U,SR,true,FORD", 0, {"C", "U", "SR", false, "FORD"}}, // only capitals exclude
        {"I,N,T,FALSE,,L", 1, {"L", "", "", false, ""}},          // cut short
        {"", 3, {"", "", "", false, ""}},
    };
    for (const Case& c : cases) {
        const StationFilterRule r = StationFilterRulesOf(QLatin1String(c.text))[c.rule];
        EXPECT_EQ(r.owner, c.expected.owner) << c.text;
        EXPECT_EQ(r.vehicle, c.expected.vehicle) << c.text;
        EXPECT_EQ(r.kind, c.expected.kind) << c.text;
        EXPECT_EQ(r.excludeMake, c.expected.excludeMake) << c.text;
        EXPECT_EQ(r.make, c.expected.make) << c.text;
    }
    EXPECT_EQ(StationFilterRegistrationItems().first(), "NEW ISSUE|N");
    EXPECT_EQ(StationFilterRegistrationItems().last(), "TRANSFER|T");
}

TEST(MultiStoreSetup, SectionKeepsStoresInOrderAndRefusesClashes) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/STOREIDSETUP.INI";
    testing_support::writeFile(file, "[QEL00002]\nOther=9\n");
    MultiStoreSetup stores("QEL00001", file);
    EXPECT_TRUE(stores.Stores().isEmpty());

    struct Step {
        const char* oldName; // nullptr: add
        const char* name;
        const char* id;
        const char* refusal;
    };
    const Step steps[] = {
        {nullptr, " Towson ", " T1 ", ""},
        {nullptr, "Annapolis", "A7", ""},
        {nullptr, "  ", "A8", "Please Enter Store Name"},
        {nullptr, "Bel Air", " ", "Please Enter Store ID"},
        {nullptr, "TOWSON", "T9", "Store Name exists. Please enter an unique store name"},
        {nullptr, "Bel Air", "A7", "Store ID exists. Please enter an unique store ID"},
        {nullptr, "Bel=Air", "B1", "A store name may not contain \"=\" nor start with \"[\" or \";\". "
                                   "Please enter another store name"},
        {"Annapolis", "Annapolis", "T1", ""},         // an edit may carry another store's ID
        {"Annapolis", "Towson", "A7", "Store Name exists. Please enter an unique store name"},
        {"Annapolis", "Severna Park", "S2", ""},
    };
    for (const Step& s : steps) {
        const MultiStoreSetup::Refusal r = s.oldName ? stores.Edit(s.oldName, s.name, s.id) : stores.Add(s.name, s.id);
        EXPECT_EQ(r.message, QLatin1String(s.refusal)) << s.name;
    }
    stores.Delete("Nowhere");
    QStringList lines;
    for (const MultiStoreSetup::Store& s : stores.Stores())
        lines << s.name + "=" + s.id;
    EXPECT_EQ(lines, (QStringList{"Towson=T1", "Severna Park=S2"}));
    // Another station's reader sees the same section; other sections stay.
    MultiStoreSetup other("QEL00002", file);
    EXPECT_EQ(other.Stores().size(), 1);
    stores.Delete("Towson");
    EXPECT_EQ(MultiStoreSetup("QEL00001", file).Stores().size(), 1);
}
