// The rules of the Owner, Lessee and Lien pages and of the ID selection
// list that need no screen, as tables of cases.

#include "entry/model/lookups/IdSelectList.h"
#include "entry/model/pages/LesseePage.h"
#include "entry/model/pages/LienPage.h"
#include "entry/model/pages/OwnerPage.h"

#include <gtest/gtest.h>

// Which owner-type changes empty owner 1's data: every cell of the table.
TEST(PartyPageRules, OwnerTypeChangesThatClearOwnerOne) {
    const QStringList types{"C", "G", "I", "L"};
    const QStringList clearing{"C>G", "C>I", "G>I", "I>C", "I>G", "I>L", "L>G", "L>I"};
    for (const QString& from : types)
        for (const QString& to : types)
            EXPECT_EQ(OwnerPage::ClearsOwnerData(from, to), clearing.contains(from + u'>' + to))
                << from.toStdString() << " to " << to.toStdString();
    EXPECT_FALSE(OwnerPage::ClearsOwnerData("", "I"));
}

TEST(PartyPageRules, PreviousTitleNumberKeys) {
    struct KeyCase {
        const char* docType;
        QChar key;
        bool taken;
    };
    const KeyCase cases[]{{"OST", u'A', true},    {"OST", u'7', true},     {"OST", u'-', false},
                          {"MDOWN", u'A', false}, {"MDOWN", u'7', true},   {"MDOWN", QChar(8), true},
                          {"MDOWN", QChar(22), true}, {"MCO", u'-', true}, {"", u'x', true}};
    for (const KeyCase& c : cases)
        EXPECT_EQ(OwnerPage::TitleNumberKeyAllowed(c.docType, c.key), c.taken) << c.docType << " " << int(c.key.unicode());
}

TEST(PartyPageRules, LienholderCodeOfAListedName) {
    const QStringList items{"DEALER CREDIT (PRV01)", "SECOND (X(2)"};
    EXPECT_EQ(LienPage::CodeOfLienItem("DEALER CREDIT (PRV01)", items), "PRV01");
    EXPECT_EQ(LienPage::CodeOfLienItem("SECOND (X(2)", items), "X(2");
    EXPECT_EQ(LienPage::CodeOfLienItem("TYPED (ABC)", items), "");
    EXPECT_EQ(LienPage::CodeOfLienItem("", items), "");
}

TEST(PartyPageRules, LienDateWarnings) {
    const QDate today(2026, 12, 14);
    EXPECT_EQ(LienPage::LienDateWarning("20261215", today), "Date may not be greater than the current date");
    EXPECT_EQ(LienPage::LienDateWarning("20151201", today), "Value is not a valid date");
    EXPECT_EQ(LienPage::LienDateWarning(today.addDays(-3653).toString("yyyyMMdd"), today), "");
    EXPECT_EQ(LienPage::LienDateWarning("20261214", today), "");
    EXPECT_EQ(LienPage::LienDateWarning("", today), "");
}

TEST(PartyPageRules, BothLesseeNamesInLeaseName) {
    EXPECT_EQ(LesseePage::SplitLeaseName("JANE DOE# JOHN DOE "), std::make_pair(QString("JANE DOE"), QString("JOHN DOE")));
    EXPECT_EQ(LesseePage::SplitLeaseName("ACME LEASING"), std::make_pair(QString("ACME LEASING"), QString()));
    EXPECT_EQ(LesseePage::JoinLeaseName("JANE DOE", "JOHN DOE"), "JANE DOE#JOHN DOE");
    EXPECT_EQ(LesseePage::JoinLeaseName("JANE DOE", ""), "JANE DOE");
}

// Sorting by the ID, by the name (either way) and by another column.
TEST(PartyPageRules, IdSelectionListSorts) {
    IdSelectList list;
    list.setRows({{"C3", "zeta"}, {"c1", "Beta"}, {"C2", "alpha"}});
    list.SortBy(0);
    const auto ids = [&list] {
        QStringList out;
        for (const QStringList& r : list.rows())
            out << r.at(0);
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{"c1", "C2", "C3"}));
    list.ColumnClick(0); // the same column: the other way
    EXPECT_EQ(ids(), (QStringList{"C3", "C2", "c1"}));
    list.ColumnClick(1); // by name, direction kept
    EXPECT_EQ(ids(), (QStringList{"C3", "c1", "C2"}));
    list.ColumnClick(1);
    EXPECT_EQ(ids(), (QStringList{"C2", "c1", "C3"}));
    EXPECT_EQ(list.Compare({"A", "x", "2"}, {"B", "x", "1"}), 0);
    EXPECT_EQ(list.RowOf("c1"), 1);
    EXPECT_EQ(list.RowOf("C1"), 1) << "an ID in other letters is the same customer";
    EXPECT_EQ(list.RowOf("C4"), -1);
}

// A customer saved twice under one ID in different letters (an earlier
// version's row beside today's): the ID as given picks its own row.
TEST(PartyPageRules, IdSelectionPrefersTheIdInItsOwnLetters) {
    IdSelectList list;
    list.setRows({{"s123456789012", "ACME TRUCKING"}, {"S123456789012", "ACME TRUCKING INC"}});
    EXPECT_EQ(list.RowOf("S123456789012"), 1);
    EXPECT_EQ(list.RowOf("s123456789012"), 0);
    EXPECT_EQ(list.RowOf("s123456789012 "), -1) << "the ID as typed, no trimming";
}
