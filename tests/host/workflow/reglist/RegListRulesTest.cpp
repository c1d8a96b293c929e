#include "host/workflow/reglist/RegListRules.h"

#include "host/workflow/dialogs/ControlNumberRules.h"

#include <QLocale>
#include <numeric>
#include <gtest/gtest.h>

namespace {

const QDate Today(2024, 3, 10);

TRegListDeal deal(const QString& control, const QString& status = "I", const QString& code = "LR") {
    TRegListDeal d;
    d.control = control;
    d.transactionStatus = status;
    d.plateTagCode = code;
    d.titleNum = "T123";
    return d;
}

TEST(RegListRowBuilder, CellsOfADeal) {
    TRegListDeal d = deal("A1");
    d.notaryDate = "20240301";
    d.eftAmount = "123456";
    d.vehWeightOverride = "1";
    d.transType = "01";
    const TRegListRow row = TRegListRowBuilder::Build(d, "Incomplete", 0, Today);
    EXPECT_EQ(row.caption().toString(), "Incomplete");
    EXPECT_EQ(row.sub(3).toString(), "03/01/2024");
    EXPECT_EQ(row.sub(8).toString(), "$1,234.56");
    EXPECT_EQ(row.sub(9).toString(), "   9");
    EXPECT_EQ(row.sub(10).toString(), "Scan");
    EXPECT_EQ(row.sub(7).toString(), "");
    EXPECT_EQ(row.status(), "I");
    EXPECT_EQ(row.sub(SubTransType).toString(), "01");
    EXPECT_FALSE(row.openTempTag);
}

TEST(RegListRowBuilder, EdgeCells) {
    TRegListDeal noDate = deal("A2");
    EXPECT_EQ(TRegListRowBuilder::Build(noDate, "", 0, Today).sub(3).toString(), "");
    EXPECT_EQ(TRegListRowBuilder::Build(noDate, "", 0, Today).sub(9).toString(), "   0");
    TRegListDeal un = deal("A3", "I", "un");
    EXPECT_EQ(TRegListRowBuilder::Build(un, "", 0, Today).sub(2).toString(), "No Title");
    TRegListDeal noTitle = deal("A4");
    noTitle.titleNum.clear();
    EXPECT_EQ(TRegListRowBuilder::Build(noTitle, "", 0, Today).sub(2).toString(), "No Title");
    TRegListDeal sent = deal("A5");
    sent.vehWeightOverride = "2";
    EXPECT_EQ(TRegListRowBuilder::Build(sent, "", 0, Today).sub(10).toString(), "Sent");
    sent.vehWeightOverride = "3";
    EXPECT_EQ(TRegListRowBuilder::Build(sent, "", 0, Today).sub(10).toString(), "");
    EXPECT_TRUE(TRegListRowBuilder::Build(deal("A6", "P", "X"), "", 0, Today).openTempTag);
    EXPECT_TRUE(TRegListRowBuilder::Build(deal("A7", "P", "XI"), "", 0, Today).openTempTag);
    EXPECT_FALSE(TRegListRowBuilder::Build(deal("A8", "T", "X"), "", 0, Today).openTempTag);
}

TEST(RegListRowBuilder, CustomerFeesOfATitleService) {
    TRegListDeal d = deal("B1");
    d.eftAmount = "10000";
    d.localTax = "10000"; // allowance 60
    EXPECT_EQ(TRegListRowBuilder::Build(d, "", 3, Today).sub(7).toString(), "$100.60");
    d.eftAmount = "0";
    EXPECT_EQ(TRegListRowBuilder::Build(d, "", 3, Today).sub(7).toString(), "$0.00");
    d.eftAmount = "10000";
    EXPECT_EQ(TRegListRowBuilder::Build(d, "", 0, Today).sub(7).toString(), "");
    EXPECT_EQ(TRegListRowBuilder::BuildFiltered(d, "", 0, Today, false).sub(7).toString(), "$0.00");
}

TEST(RegListRowBuilder, FilteredCaptionsAndNames) {
    TRegListDeal d = deal("C1", "P", "X");
    d.tempTagStatus = "7 ";
    EXPECT_EQ(TRegListRowBuilder::BuildFiltered(d, "Pending", 0, Today, true).caption().toString(), "Converted");
    EXPECT_EQ(TRegListRowBuilder::BuildFiltered(d, "Pending", 0, Today, false).caption().toString(), "Pending");
    d.tempTagStatus = "";
    EXPECT_EQ(TRegListRowBuilder::BuildFiltered(d, "Pending", 0, Today, true).caption().toString(), "Pending");
    const std::pair<const char*, const char*> codes[] = {
        {"0", "Pend"},    {"B", "Pend"},   {"1", "New"},        {"2", "Reissue"}, {"3", "Lost"},
        {"4", "Damaged"}, {"5", "Stolen"}, {"8", "Correction"}, {"Q", "Q"}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(TempTagStatusText(code), text) << code;
    EXPECT_EQ(TRegListRowBuilder::FilteredOwnerName("I", "SMITH", "JOHN", false), "SMITH, JOHN");
    EXPECT_EQ(TRegListRowBuilder::FilteredOwnerName("I", "SMITH", "", true), "SMITH");
    EXPECT_EQ(TRegListRowBuilder::FilteredOwnerName("B", "ACME", "X", false), "ACME");
}

TRegListRow row(const QString& caption, const QString& control, const QString& notary) {
    TRegListDeal d = deal(control);
    d.notaryDate = notary;
    return TRegListRowBuilder::Build(d, caption, 0, Today);
}

TEST(RegListComparator, Table) {
    // Status ties go by date, then by control.
    EXPECT_LT(
        CompareRegListRows(row("Pending", "B", "20240101"), row("pending", "A", "20240102"), rcStatus, 1), 0);
    EXPECT_LT(
        CompareRegListRows(row("Pending", "a", "20240101"), row("Pending", "B", "20240101"), rcStatus, 1), 0);
    EXPECT_LT(
        CompareRegListRows(row("Complete", "Z", "20250101"), row("Pending", "A", "20200101"), rcStatus, 1),
        0);
    // Delivery as days, an empty date as day 0.
    EXPECT_LT(CompareRegListRows(row("", "A", ""), row("", "B", "19990101"), rcDelivery, 1), 0);
    EXPECT_GT(CompareRegListRows(row("", "A", "20231231"), row("", "B", "20230101"), rcDelivery, 1), 0);
    // Customer fees all equal.
    EXPECT_EQ(CompareRegListRows(row("x", "A", ""), row("y", "B", ""), rcCustFees, 1), 0);
    // The second click reverses.
    EXPECT_GT(
        CompareRegListRows(row("Pending", "a", "20240101"), row("Pending", "B", "20240101"), rcStatus, -1),
        0);
    EXPECT_LT(CompareRegListRows(row("", "a", ""), row("", "B", ""), rcControl, 1), 0);
}

// Sorting `rows` by any column, either way, gives the order the comparison
// gives, and puts the rows themselves in it.
void expectSortedAsCompared(const std::vector<TRegListRow>& rows) {
    for (int column = -1; column < RegListVisibleColumns; ++column)
        for (int direction : {1, -1}) {
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::sort(expected.begin(), expected.end(), [&](int a, int b) {
                return RegListRowBefore(rows[std::size_t(a)], rows[std::size_t(b)], column, direction);
            });
            EXPECT_EQ(RegListSortOrder(rows, column, direction), expected) << column << ' ' << direction;
            std::vector<TRegListRow> sorted = rows;
            SortRegListRows(sorted, column, direction);
            for (std::size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(sorted[i], rows[std::size_t(expected[i])]) << column << ' ' << direction << ' ' << i;
        }
}

// The keyed sort of a long list puts the rows in the order the comparison
// gives, for every column and both directions: texts equal but for case,
// equal dates and empty cells included (ties keep the order read), control
// numbers longer than eight characters, accented or beyond the 16-bit range.
TEST(RegListSortOrder, FollowsTheComparisonForEveryColumn) {
    const QStringList captions{"Pending", "pending", "Complete", "Incomplete", "", "Pending - Transmit again"};
    const QStringList controls{"a1", "A1", "B2", "b10", "", "Z9", "b0000012", "B00000123", "ÉB7", "éb7", "é\U0001F600"};
    const QStringList dates{"20240101", "", "20231231", "20240101", "2024013x", "19990505"};
    std::vector<TRegListRow> rows;
    for (int i = 0; i < 300; ++i) {
        TRegListDeal d = deal(controls.at(i % controls.size()) + (i % 5 == 0 ? QString() : QString::number(i % 17)));
        d.notaryDate = dates.at((i * 7) % 6);
        d.ownerName = i % 4 == 0 ? "SMITH" : (i % 4 == 1 ? "smith" : QStringLiteral("JONES %1").arg(i % 9));
        d.eftAmount = QString::number((i * 31) % 500);
        d.plate = i % 3 == 0 ? QString() : QStringLiteral("%1AB").arg(i % 11);
        rows.push_back(TRegListRowBuilder::Build(d, captions.at((i * 5) % 6), 3, Today));
        rows.back().order = (i * 37) % 1000;
    }
    expectSortedAsCompared(rows);
}

// The same for a dealership's list whose control numbers the keys hold
// whole (the Status sort goes by the keys alone, by the status and day
// first, then by the control and the order read within each): thousands of
// deals over three years of delivery days, empty dates among them, a few
// statuses, controls repeated and read out of their order.
TEST(RegListSortOrder, FollowsTheComparisonWhenTheKeysHoldTheControls) {
    const QStringList captions{"Pending", "Complete", "pending", "Incomplete", ""};
    std::vector<TRegListRow> rows;
    for (int i = 0; i < 3000; ++i) {
        TRegListDeal d = deal(QStringLiteral("%1").arg((i * 7919) % 2500 + 10000000));
        if (i % 13 != 0) d.notaryDate = QDate(2021, 1, 1).addDays((i * 389) % 1100).toString("yyyyMMdd");
        d.ownerName = QStringLiteral("OWNER %1").arg(i % 97);
        rows.push_back(TRegListRowBuilder::Build(d, captions.at((i * 3) % 5), 0, Today));
        rows.back().order = (i * 1237) % 3001;
    }
    expectSortedAsCompared(rows);
}

// A long list's rows share blocks of texts: each row keeps exactly its own
// texts however long they are, when the rows built around it are gone and
// when one of its texts is changed; rows compare by their texts, not by
// where the texts lie.
TEST(RegListRowBuilder, RowsKeepTheirOwnTextsInSharedBlocks) {
    const auto dealOf = [](int i) {
        TRegListDeal d = deal(QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')), i % 3 ? "P" : "I",
                              i % 2 ? "X" : "LR");
        d.ownerName = QStringLiteral("OWNER %1 ").arg(i) + QString(i % 97, QLatin1Char('n')) + u'\u00e9';
        d.titleNum = i % 5 ? QStringLiteral("T%1").arg(i) : QString();
        d.notaryDate = QStringLiteral("2024%1%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        d.plate = QString(i % 31, QLatin1Char('P'));
        d.eftAmount = QString::number(i * 1013 - 5000);
        d.plateTagCodeText = i % 7 ? QStringLiteral("Type %1").arg(i % 7) : QString(300, QLatin1Char('t'));
        return d;
    };
    const auto textsOf = [](const TRegListRow& r) {
        QStringList texts{r.caption().toString()};
        for (int k = 0; k + 1 < TRegListRow::Texts; ++k) texts << r.sub(k).toString();
        return texts;
    };
    std::vector<TRegListRow> kept;
    std::vector<QStringList> expected;
    for (int i = 0; i < 6000; ++i) {
        const TRegListRow r = TRegListRowBuilder::Build(dealOf(i), QStringLiteral("Status %1").arg(i % 4), 3, Today);
        if (i % 7 == 0) {
            kept.push_back(r);
            // The same deal built again: the texts the row is to keep.
            expected.push_back(textsOf(TRegListRowBuilder::Build(dealOf(i), QStringLiteral("Status %1").arg(i % 4), 3, Today)));
        }
    }
    ASSERT_EQ(kept.size(), expected.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(textsOf(kept[i]), expected[i]) << i;
        EXPECT_EQ(kept[i].sub(0).toString(), QStringLiteral("C%1").arg(int(i * 7), 7, 10, QLatin1Char('0')));
    }
    const QStringList before = textsOf(kept[3]);
    TRegListRow changed = kept[3];
    EXPECT_EQ(changed, kept[3]);
    changed.setCaption(u"Converted");
    EXPECT_NE(changed, kept[3]);
    QStringList after = before;
    after[0] = "Converted";
    EXPECT_EQ(textsOf(changed), after);
    EXPECT_EQ(textsOf(kept[3]), before);
    EXPECT_EQ(textsOf(kept[4]), expected[4]);
    changed.setCaption(before.first());
    EXPECT_EQ(changed, kept[3]);
}

TEST(DealerTaxAllowanceRule, Table) {
    EXPECT_EQ(DealerTaxAllowance(10000, 3, u""), 60);
    EXPECT_EQ(DealerTaxAllowance(500000, 3, u""), 1200);
    EXPECT_EQ(DealerTaxAllowance(10000, 0, u"20200531/ABC"), 60);
    EXPECT_EQ(DealerTaxAllowance(10000, 0, u"20200601/ABC"), 0);
    EXPECT_EQ(DealerTaxAllowance(10000, 0, u"20200531"), 0);
    EXPECT_EQ(DealerTaxAllowance(10000, 0, u"20201399/"), 0);
    EXPECT_EQ(DealerTaxAllowance(10000, 0, u"/"), 0);
    EXPECT_EQ(DealerTaxAllowance(10000, 4, u"20200531/"), 0);
    // Rounded to the nearest cent (6 × NetTax / 994 never ends in exactly a half).
    EXPECT_EQ(DealerTaxAllowance(497, 3, u""), 3);
    EXPECT_EQ(DealerTaxAllowance(1740, 3, u""), 11); // 10.503
    EXPECT_EQ(DealerTaxAllowance(1739, 3, u""), 10); // 10.497
}

// Amounts are written directly for speed; they must read exactly as the
// pinned locale writes them.
TEST(RegListRowBuilder, AmountsReadAsThePinnedLocaleWritesThem) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (qint64 cents : {0LL, 5LL, 99LL, 100LL, 1234LL, 99999LL, 100000LL, 123456789LL, 100000000000LL,
                         999999999999LL, -1LL, -150LL, -123456789LL})
        EXPECT_EQ(CurrencyText(cents), us.toCurrencyString(double(cents) / 100.0, QStringLiteral("$"), 2))
            << cents;
}

// Amounts are read directly for speed; they must read exactly as Qt reads
// the trimmed text (anything that is not a whole number: 0).
TEST(RegListRowBuilder, AmountsReadAsQtReadsThem) {
    for (const char* text : {"0", "12", " 12 ", "+7", "-15", "-0", "", " ", "-", "+", "+-1", "abc", "1.5", "12a",
                             "1 2", "0000000000000000000123", "999999999999999999", "-999999999999999999",
                             "9223372036854775807", "-9223372036854775808", "9223372036854775808",
                             "99999999999999999999", "\u0661\u0662", "\uff11", "\t42\n"}) {
        bool ok = false;
        const qint64 qt = QString::fromUtf8(text).trimmed().toLongLong(&ok);
        EXPECT_EQ(CentsOf(QString::fromUtf8(text)), ok ? qt : 0) << text;
    }
}

// Delivery dates: eight digits that make a real date, else no day count.
TEST(RegListRowBuilder, DeliveryDaysOfStoredDates) {
    const struct {
        const char* stored;
        const char* shown;
        const char* days;
    } cases[] = {
        {"20240309", "03/09/2024", "   1"}, {"20240229", "02/29/2024", "  10"}, {"20230229", "02/29/2023", "   0"},
        {"2024031", "03/1/2024", "   0"},   {"2024-3-1", "-3/-1/2024", "   0"}, {"20241310", "13/10/2024", "   0"},
        {"00000101", "01/01/0000", "   0"}, {"20240310X", "03/10/2024", "   0"},
        {"2024 1 5", " 1/ 5/2024", "   0"}, {"2024+1+5", "+1/+5/2024", "   0"}, {"", "", "   0"},
        {"20240320", "03/20/2024", " -10"}, {"20340310", "03/10/2034", "-3652"}, {"19940310", "03/10/1994", "10958"},
    };
    for (const auto& c : cases) {
        TRegListDeal d = deal("C1");
        d.notaryDate = c.stored;
        const TRegListRow row = TRegListRowBuilder::Build(d, "Incomplete", 0, Today);
        EXPECT_EQ(row.sub(3).toString(), c.shown) << c.stored;
        EXPECT_EQ(row.sub(9).toString(), c.days) << c.stored;
        // The Delivery column sorts by the day of the date it shows, taken
        // once when the row is built.
        const QDate shown = QDate::fromString(row.sub(3).toString(), "MM/dd/yyyy");
        EXPECT_EQ(row.deliveryDay, shown.isValid() ? shown.toJulianDay() : 0) << c.stored;
    }
}

TEST(RegFilter, QueryText) {
    const TRegFilterQuery dates = RegFilterQuery("", "20240131", false, true);
    EXPECT_FALSE(dates.lines.join(' ').contains("RegtPurge"));
    EXPECT_FALSE(dates.lines.join(' ').contains("PlateTagCode = ?"));
    EXPECT_EQ(dates.lines.value(3), "where NotaryDate >= ''");
    EXPECT_EQ(dates.params, (QVariantList{QString("20240131")}));
    const TRegFilterQuery tags = RegFilterQuery("20240101", "", true, false);
    EXPECT_TRUE(tags.lines.contains("from RegtPurge"));
    EXPECT_EQ(tags.lines.count("and ((EmisOdom Is Null) or (EmisOdom <> ?))"), 2);
    EXPECT_EQ(tags.params.size(), 8); // From, X, XI, 7 for each table
    const TRegFilterQuery converted = RegFilterQuery("", "", true, true);
    EXPECT_EQ(converted.lines.count("and ((EmisOdom Is Null) or (EmisOdom <> ?))"), 0);
    EXPECT_TRUE(RegFilterWanted(false, false, false, true));
    EXPECT_FALSE(RegFilterWanted(false, false, true, true));
    EXPECT_EQ(RegFilterDateError("20240201", "20240101"), "Begin Date can't be later than To Date");
    EXPECT_EQ(RegFilterDateError("20240101", "20240101"), "");
    EXPECT_EQ(RegFilterDateError("", "20240101"), "");
}

TEST(RegListDeletion, RulesAndMessages) {
    EXPECT_TRUE(RegListDeletable("", "LR"));
    EXPECT_TRUE(RegListDeletable("I", "X"));
    EXPECT_TRUE(RegListDeletable("J", ""));
    EXPECT_TRUE(RegListDeletable("O", "LR"));
    EXPECT_FALSE(RegListDeletable("O", "X"));
    EXPECT_FALSE(RegListDeletable("T", "LR"));
    EXPECT_FALSE(RegListDeletable("P", "LR"));
    EXPECT_TRUE(RegListKeptMessage("T").startsWith("Registrations with complete status"));
    EXPECT_TRUE(RegListKeptMessage("P").startsWith("Registrations with assigned inventory"));
}

TEST(RegListPopup, Enabling) {
    const TRegListPopupState none = RegListPopupEnabling(0, true, "");
    EXPECT_FALSE(none.changeType || none.saveAsRepeat || none.changeControl);
    const TRegListPopupState i = RegListPopupEnabling(2, true, "I");
    EXPECT_TRUE(i.changeType && i.saveAsRepeat && i.changeControl);
    const TRegListPopupState report = RegListPopupEnabling(1, false, "T");
    EXPECT_FALSE(report.changeType);
    EXPECT_TRUE(report.saveAsRepeat);
    EXPECT_FALSE(report.changeControl);
    EXPECT_TRUE(RegListPopupEnabling(1, true, "O").changeControl);
    EXPECT_FALSE(RegListGetDealsEnabled("D", 4));
    EXPECT_FALSE(RegListGetDealsEnabled("N", 0));
    EXPECT_TRUE(RegListGetDealsEnabled("D", 0));
    // Enabled but not switched on: said, with where to switch it on.
    EXPECT_EQ(RegListGetDealsOffText(true, "F"), "");
    EXPECT_EQ(RegListGetDealsOffText(false, "D"), "");
    EXPECT_TRUE(RegListGetDealsOffText(false, "F").contains("\"F&I Deal Import\" under Options, General page"));
}

TEST(ControlNumberDialogs, Rules) {
    QString typed;
    for (QChar c : QString("abc-1 \"`@!$%'()*+,-./:;<=>?[\\]^_{|}~#&"))
        if (ControlChgKeyAllowed(c)) typed += c;
    EXPECT_EQ(FitControlNumber(typed), "ABC1#&");
    EXPECT_TRUE(ControlChgKeyAllowed(QChar(8)));
    EXPECT_TRUE(ControlChgKeyAllowed(QChar(0xE9)));
    EXPECT_EQ(FitControlNumber("abcdefghij"), "ABCDEFGH");
    EXPECT_EQ(SuggestControlNumber("1234567T", "X"), "1234567R");
    EXPECT_EQ(SuggestControlNumber("1234567T", "LR"), "1234567R");
    EXPECT_EQ(SuggestControlNumber("12345T", "XI"), "12345R");
    EXPECT_EQ(SuggestControlNumber("", "X"), "");
    QString prompt;
    for (QChar c : QString("ab-12"))
        if (InqNewKeyAllowed(c)) prompt += c;
    EXPECT_EQ(FitControlNumber(prompt), "AB12");
    EXPECT_TRUE(InqNewKeyAllowed(QChar(22)));
    EXPECT_FALSE(InqNewKeyAllowed(QChar(' ')));
}

TEST(ControlNumberDialogs, RegTypeEnabling) {
    const auto index = [](int n) {
        return std::size_t(std::find(RegTypeNumbers.begin(), RegTypeNumbers.end(), n) -
                           RegTypeNumbers.begin());
    };
    const auto wireless = ::RegTypeEnabling(1, "YN", 0);
    for (int n : RegTypeNumbers)
        EXPECT_EQ(wireless[index(n)], n == 2 || n == 10) << n;
    const auto titleService = ::RegTypeEnabling(0, "Y", 3);
    EXPECT_FALSE(titleService[index(10)]);
    EXPECT_TRUE(titleService[index(13)]);
    EXPECT_TRUE(titleService[index(14)]);
    const auto salvage = ::RegTypeEnabling(0, "Y", 4);
    EXPECT_FALSE(salvage[index(10)]);
    EXPECT_FALSE(salvage[index(13)]);
    EXPECT_TRUE(salvage[index(1)]);
    EXPECT_FALSE(::RegTypeEnabling(0, "N", 0)[index(10)]);
}

} // namespace

// The filter's date check as the clerk leaves the date boxes, step by step:
// the dates then, and the error told ("" none).
TEST(RegFilter, ADateErrorIsToldOncePerPairOfDates) {
    const QString error = QStringLiteral("Begin Date can't be later than To Date");
    struct Step {
        const char* from;
        const char* to;
        QString told;
    };
    const Step steps[] = {
        {"20261231", "", ""},                // To still empty
        {"20261231", "20260101", error},     // To left with a date before From
        {"20261231", "20260101", ""},        // From left unchanged (the bounce back)
        {"20261231", "20260101", ""},        // To left again, unchanged
        {"20261231", "20251231", error},     // To changed, still before From
        {"20250101", "20251231", ""},        // From corrected
        {"20261231", "20251231", error},     // the same wrong pair once more is told again
        {"", "20251231", ""},                // From emptied
    };
    TRegFilterDateCheck check;
    for (const Step& s : steps)
        EXPECT_EQ(check.Left(s.from, s.to), s.told) << s.from << " " << s.to;
}
