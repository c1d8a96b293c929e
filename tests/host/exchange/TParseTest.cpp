/*
 * Checks how TParse turns a row's fields into one line of host text and reads such a line back
 * into a row. In that text "^" parts the groups, "$" the values of a group, and "%" ends the
 * message; the field table of the message kind, 0 to 5, says which field sits at which place.
 * Building is compared with messages written by hand, parsing with the values a row should hold
 * afterwards, and a random round trip ties the two together. Rows are made inside the tests that
 * use them, so no test relies on another.
 */
#include "host/exchange/TParse.h"
#include "host/exchange/InvList.h"
#include "platform/db/Error.h"
#include "tests/support/HostTestRows.h"

#include <gtest/gtest.h>

using host::MemoryRow;
using host_testing::fixture;
using host_testing::rowForKind;

namespace {

void set(MemoryRow& row, std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values)
        row.setFieldText(name, value);
}

} // namespace

TEST(TParse, FieldTablesHaveTheirSizesAndOrder) {
    // Indexed by kind: 241 belongs to kind 0 and 66 to kind 5. Adding or removing a table entry
    // means changing its number here.
    const int sizes[] = {241, 125, 161, 33, 24, 66};
    for (quint8 kind = 0; kind < 6; ++kind) {
        const auto& t = TParse::FieldTable(kind);
        ASSERT_EQ(t.size(), sizes[kind]) << int(kind);
        for (qsizetype i = 1; i < t.size(); ++i) {
            const bool ordered = t[i].group > t[i - 1].group ||
                                 (t[i].group == t[i - 1].group && t[i].field >= t[i - 1].field);
            EXPECT_TRUE(ordered) << int(kind) << " " << t[i].name.toStdString();
            EXPECT_LE(t[i].name.size(), 25);
        }
    }
    EXPECT_TRUE(TParse::FieldTable(6).isEmpty());
    // The index counts entries from the front: 17 + 7 + 3 + 123 = 150, less 1 for the zero base,
    // gives 149, inside the 161 entries of kind 2. An entry added or lost before it shifts the
    // name and fails here, even if the total size were right.
    EXPECT_EQ(TParse::FieldTable(2).at(17 + 7 + 3 + 123 - 1).name, "PlateStatus10");
}

// Requests of every kind, built from rows, against messages written by hand.
TEST(TParse, BuildsRequestsOfEveryKind) {
    MemoryRow deal = rowForKind(hmkTransaction, {"TransactionStatus"});
    set(deal, {{"StateCode", "MD01"}, {"CompanyCode", "QEL00123"}, {"UserID", "CLERK1"}, {"Password", "ROWPW"},
               {"TransType", "REGT"}, {"Version", "PLOVAN 5.12a"}, {"Own1FirstName", "JOHN"}, {"Own1LastName", "DOE"},
               {"Control", "A0000001"}, {"VehMake", "HONDA"}, {"VehVIN", "1HGCM82633A004352"},
               {"Section9", "LIENUPDT$YES"}, {"TransactionStatus", "P"}});
    MemoryRow inquiry = rowForKind(hmkInquiry);
    set(inquiry, {{"StateCode", "MD02"}, {"TranType", "TINQ"}, {"QEL8", "3"}, {"QEL1", "X"},
                  {"Reference", "INQ00001"}, {"Request", "1HGCM82633A004352"}});
    MemoryRow customer = rowForKind(hmkCustomerInquiry);
    set(customer, {{"StateCode", "MD02"}, {"TranType", "NINQ"}, {"Reference", "C1"}, {"CustomerID", "123"},
                   {"PlateStatus10", "A"}, {"Msg1", "HELLO"}});
    MemoryRow rlst = rowForKind(hmkRecoveryList);
    set(rlst, {{"StateCode", "MD04"}, {"CompanyCode", "QEL00123"}, {"TransType", "RLST"}, {"QelLevel", "3"},
               {"ReqTransType", "ALL"}, {"FromDate", "20261201"}, {"ToDate", "20261213"}});
    MemoryRow invList = rowForKind(hmkInventoryList);
    set(invList, {{"StateCode", "MD01"}, {"TransType", "INVU"}, {"INVUList", "X1$X2"}});
    MemoryRow inv = rowForKind(hmkInventory);
    set(inv, {{"StateCode", "MD01"}, {"TransType", "INVO"}, {"PO1Status", "O"}, {"PO1", "P0001"},
              {"PO1Date", "20261213"}, {"INVUList", "A$B"}, {"IvDMVPoNumber", "D1"}});

    struct Case {
        const MemoryRow* row;
        quint8 kind;
        const char* file;
    };
    for (const Case& c : {Case{&deal, 0, "kind0_request.txt"}, Case{&inquiry, 1, "kind1_request.txt"},
                          Case{&customer, 2, "kind2_request.txt"}, Case{&rlst, 3, "kind3_request.txt"},
                          Case{&invList, 4, "kind4_request.txt"}, Case{&inv, 5, "kind5_request.txt"}}) {
        // Starting from "old" shows that BuildMessage replaces the text; if it appended, the
        // comparison would fail.
        QString text = "old";
        TParse::BuildMessage(*c.row, text, c.kind);
        EXPECT_EQ(text, fixture(c.file)) << c.file;
    }
    // The kind-2 request shows four "^" between group 4 and group 8.
    EXPECT_TRUE(fixture("kind2_request.txt").contains("A^^^^HELLO%"));
}

// The fifth header value is the password. It is filled from the source set on the parser object,
// and what the row holds under that name is ignored.
TEST(TParse, PasswordComesFromItsSourceOnly) {
    MemoryRow deal = rowForKind(hmkTransaction);
    set(deal, {{"StateCode", "MD01"}, {"Password", "ROWPW"}, {"TransType", "REGT"}});
    TParse parser;
    QString text;
    // With no source set the place stays empty but keeps its separator: StateCode is value 1 and
    // TransType value 6, so five "$" stand between them.
    parser.Build(deal, text, hmkTransaction);
    EXPECT_EQ(text, "MD01$$$$$REGT%"); // the row's password never goes out
    parser.setPasswordSource([] { return QStringLiteral("HOST1"); });
    parser.Build(deal, text, hmkTransaction);
    EXPECT_EQ(text, "MD01$$$$HOST1$REGT%");
    // A "^" inside the password would be read as the start of a new group, so Build throws rather
    // than write it.
    parser.setPasswordSource([] { return QStringLiteral("BAD^PW"); });
    try {
        parser.Build(deal, text, hmkTransaction);
        FAIL() << "a password with a marker was accepted";
    } catch (const HostMessageError& e) {
        // The error has to say which value was wrong without repeating it, as its text may be
        // shown or logged.
        EXPECT_FALSE(e.message().contains("BAD^PW"));
        EXPECT_TRUE(e.message().contains("password"));
    }
}

TEST(TParse, EmptyRowsGroupsAndUnknownKinds) {
    MemoryRow deal = rowForKind(hmkTransaction);
    QString text = "x";
    // Empty values and groups at the end are not written, so a row with nothing in it comes down
    // to the closing "%".
    TParse::BuildMessage(deal, text, hmkTransaction);
    EXPECT_EQ(text, "%");
    deal.setFieldText("Msg1", "M");
    TParse::BuildMessage(deal, text, hmkTransaction);
    EXPECT_EQ(text, "^^^^^^^M%"); // each empty group leaves only its "^"
    // An unknown kind clears the text left by the call before and writes no "%" either. Kind 6 is
    // the first such value and 255 the largest a quint8 can hold.
    TParse::BuildMessage(deal, text, 6);
    EXPECT_EQ(text, "");
    TParse::BuildMessage(deal, text, 255);
    EXPECT_EQ(text, "");
    // A row lacking table fields renders them empty.
    MemoryRow small({"TransType", "Control"});
    // TransType is header value 6, hence five "$" before it; Control is the third value of group
    // 5, hence four "^" and then two "$".
    small.setFieldText("TransType", "REGT");
    small.setFieldText("Control", "C1");
    TParse::BuildMessage(small, text, hmkTransaction);
    EXPECT_EQ(text, "$$$$$REGT^^^^$$C1%");
    // Parsing an unknown kind stores nothing.
    MemoryRow target = rowForKind(hmkTransaction);
    TParse::ParseMessage(target, "A$B%", 9);
    EXPECT_EQ(target.value("StateCode"), "");
}

// A "^" or "%" inside a value would be read back as the end of a group or of the message, so it is
// refused in a plain field and in a memo alike. A "$" is refused in the plain field only; Section9
// is a memo read as one value, so "$" can travel in it as text.
TEST(TParse, RefusesMarkerCharactersNamingTheField) {
    struct Case {
        const char* field;
        const char* value;
        bool refused;
    };
    for (const Case& c : {Case{"Own1LastName", "O^BRIEN", true}, Case{"Own1LastName", "50%", true},
                          Case{"Own1LastName", "A$B", true}, Case{"Section9", "A$B", false},
                          Case{"Section9", "A^B", true}, Case{"Section9", "100%", true},
                          Case{"Own1LastName", "O'BRIEN", false}}) {
        MemoryRow deal = rowForKind(hmkTransaction);
        deal.setFieldText(c.field, c.value);
        QString text;
        if (!c.refused) {
            EXPECT_NO_THROW(TParse::BuildMessage(deal, text, hmkTransaction)) << c.field << " " << c.value;
            continue;
        }
        try {
            TParse::BuildMessage(deal, text, hmkTransaction);
            // ADD_FAILURE notes the failure and lets the loop go on, where FAIL would leave the
            // test and skip the remaining cases.
            ADD_FAILURE() << c.field << " " << c.value << " was accepted";
        } catch (const HostMessageError& e) {
            EXPECT_TRUE(e.message().contains(c.field)) << e.message().toStdString();
        }
    }
}

// Replies of every kind read into rows, against hand-written replies.
TEST(TParse, ParsesRepliesIntoTheRow) {
    // Own1FirstName is filled beforehand because an empty value in a reply must not wipe what the
    // row already holds.
    MemoryRow deal = rowForKind(hmkTransaction, {"TransactionStatus"});
    set(deal, {{"Own1FirstName", "JOHN"}, {"TransactionStatus", "P"}, {"VehVIN", "VIN1"}});
    TParse::ParseMessage(deal, fixture("kind0_reply.txt"), hmkTransaction);
    EXPECT_EQ(deal.value("StateCode"), "MD01");
    EXPECT_EQ(deal.value("CompanyCode"), "QEL00123");
    EXPECT_EQ(deal.value("UserID"), "CLERK1");
    EXPECT_EQ(deal.value("Password"), ""); // never stored
    EXPECT_EQ(deal.value("TransStat"), "0R");
    EXPECT_EQ(deal.value("DMVDate"), "20261213");
    EXPECT_EQ(deal.value("Own1FirstName"), "JOHN"); // empty in the reply: kept
    EXPECT_EQ(deal.value("VehVIN"), "VIN1");
    EXPECT_EQ(deal.value("Control"), "A0000001");
    EXPECT_EQ(deal.value("Msg1"), "ACCEPTED");
    EXPECT_EQ(deal.value("Msg2"), "LINE 2");
    EXPECT_EQ(deal.value("Section9"), "EXTRA$TEXT"); // memo group: one value
    EXPECT_EQ(deal.value("TransactionStatus"), "P");

    MemoryRow inquiry = rowForKind(hmkInquiry);
    inquiry.setFieldText("QEL1", "KEEP");
    TParse::ParseMessage(inquiry, fixture("kind1_reply.txt"), hmkInquiry);
    EXPECT_EQ(inquiry.value("Status"), "0");
    EXPECT_EQ(inquiry.value("QEL8"), "3");    // header value 17
    EXPECT_EQ(inquiry.value("QEL1"), "KEEP"); // values 18 and 19 are dropped
    EXPECT_EQ(inquiry.value("ReasonCode"), "");
    EXPECT_EQ(inquiry.value("Reference"), "INQ00001");
    EXPECT_EQ(inquiry.value("Title"), "T123");
    EXPECT_EQ(inquiry.value("TitleDate"), "20200101");
    EXPECT_EQ(inquiry.value("Msg1"), "FOUND");

    MemoryRow rlst = rowForKind(hmkRecoveryList);
    TParse::ParseMessage(rlst, fixture("kind3_reply.txt"), hmkRecoveryList);
    EXPECT_EQ(rlst.value("TransStat"), "0");
    EXPECT_EQ(rlst.value("QelLevel"), "3");
    // The controls of the list arrive as one text with the "$" left in; splitting it is up to
    // whoever reads the field.
    EXPECT_EQ(rlst.value("ControlBlob"), "A0000001$A0000002$A0000003");
    EXPECT_EQ(rlst.value("Msg1"), "LIST FOLLOWS");
}

TEST(TParse, ParsesRepliesOfTheOtherKinds) {
    struct Case {
        quint8 kind;
        const char* file;
        std::initializer_list<std::pair<const char*, const char*>> expect;
    };
    const Case cases[] = {
        {hmkCustomerInquiry,
         "kind2_reply.txt",
         {{"Status", "0"}, {"Reference", "C1"}, {"CustomerID", "123"}, {"CustomerType", "P"},
          {"CustomerName", "JOHN DOE"}, {"NumOwners1", "2"}, {"NumLiens1", "0"}, {"GarageJur1", "MD"},
          {"Msg1", "CUSTOMER FOUND"}}},
        {hmkInventoryList, "kind4_reply.txt", {{"TransStat", "0"}, {"INVUList", "A1$A2$A3"}, {"Msg1", "DONE"}}},
        {hmkInventory,
         "kind5_reply.txt",
         {{"TransType", "INVO"}, {"TransStat", "0"}, {"PO1Status", "O"}, {"PO1", "P0001"}, {"PO1Date", "20261213"},
          {"PO1Open", "Y"}, {"INVUList", "L1$L2"}, {"LienSection3", "X"}, {"IvDMVPoNumber", "D9"}, {"Msg1", "OK"}}},
    };
    for (const Case& c : cases) {
        MemoryRow row = rowForKind(c.kind);
        TParse::ParseMessage(row, fixture(c.file), c.kind);
        for (const auto& [field, value] : c.expect)
            EXPECT_EQ(row.value(field), value) << c.file << " " << field;
    }
}

TEST(TParse, ParserEdgeCases) {
    struct Case {
        const char* text;
        std::initializer_list<std::pair<const char*, const char*>> expect;
    };
    // In the first text the second value is empty, so CompanyCode keeps its old text while the
    // third value, X, still goes to RequestCode: an empty place is counted, not skipped. Text
    // after the "%" is not read, so "A%B$C" stores only A. MsgInd is the 18th and last header
    // entry of this kind.
    const Case cases[] = {
        {"0$$X^", {{"StateCode", "0"}, {"CompanyCode", "keep"}, {"RequestCode", "X"}}},
        {"A$B", {{"StateCode", "A"}, {"CompanyCode", "B"}}}, // no "%": read to the end
        {"A%B$C", {{"StateCode", "A"}, {"CompanyCode", "keep"}}},
        {"%A", {{"StateCode", "keep"}}},
        {"", {{"StateCode", "keep"}}},
        // a 19th header value is dropped and parsing goes on
        {"1$2$3$4$5$6$7$8$9$10$11$12$13$14$15$16$17$18$19^OWN%", {{"MsgInd", "18"}, {"OwnNames", "OWN"}}},
        // a value in group 10 or later finds no entry
        {"^^^^^^^^X^Y%", {{"Section9", "X"}, {"StateCode", "keep"}}},
        {"^^^^^^^^^^^^^Z%", {{"Section9", "keep"}}},
        {"^^^^^^^^a$b$c%", {{"Section9", "a$b$c"}}},
        {"^^^^^^^^$lead^", {{"Section9", "$lead"}}},
    };
    for (const Case& c : cases) {
        MemoryRow row = rowForKind(hmkTransaction);
        // The fields checked below start as "keep", so an expected "keep" proves that the parser
        // left the field alone.
        for (const char* f : {"StateCode", "CompanyCode", "RequestCode", "MsgInd", "OwnNames", "Section9"})
            row.setFieldText(f, "keep");
        TParse::ParseMessage(row, c.text, hmkTransaction);
        for (const auto& [field, value] : c.expect)
            EXPECT_EQ(row.value(field), value) << c.text << " " << field;
    }
}

// Values are stored one by one as they are read: MD01 and Q1 have their fields, then R1 needs
// RequestCode, which this row lacks, and the error is raised. Nothing is rolled back, so a caller
// that catches the error holds a partly updated row. Building differs: it renders a missing field
// empty.
TEST(TParse, MissingFieldRaisesAndKeepsEarlierValues) {
    MemoryRow row({"StateCode", "CompanyCode"});
    EXPECT_THROW(TParse::ParseMessage(row, "MD01$Q1$R1$X%", hmkTransaction), db::Error);
    EXPECT_EQ(row.value("StateCode"), "MD01");
    EXPECT_EQ(row.value("CompanyCode"), "Q1");
}

// Rows of random values survive a build and a parse unchanged.
TEST(TParse, RoundTripOfRandomRows) {
    // A fixed seed gives the same values on each run with the same C library, so a failure can be
    // repeated. The 6 kinds times 40 rounds make 240 messages.
    std::srand(7);
    for (quint8 kind = 0; kind < 6; ++kind) {
        for (int round = 0; round < 40; ++round) {
            MemoryRow src = rowForKind(kind);
            for (const THostField& f : TParse::FieldTable(kind)) {
                // About a third of the fields stay empty, which mixes gaps into the groups.
                // Password fields are left out because a build without a source sends none and a
                // parse never stores one, so they could not come back.
                if (std::rand() % 3 == 0 || TParse::IsPasswordField(f.name))
                    continue;
                QString v;
                const int len = 1 + std::rand() % 12;
                // Codes run from 32 to 32 + 93 = 125, that is from the space to "}", so marker
                // characters and blanks at either end of a value occur.
                for (int i = 0; i < len; ++i)
                    v += QChar(u' ' + std::rand() % 94);
                // These two would make the build throw. Taking them out can leave the value empty,
                // which then counts as one more gap.
                v.remove(u'^').remove(u'%');
                // A plain field cannot hold "$", but a memo keeps it except in the last place:
                // "AB$" becomes "AB$x".
                if (!src.isMemoField(f.name))
                    v.remove(u'$');
                else if (v.endsWith(u'$'))
                    v += u'x'; // a memo's trailing "$" is taken for a separator
                src.setFieldText(f.name, v);
            }
            if (kind == hmkInquiry)
                src.setFieldText("QEL1", ""); // travels as an 18th header value, read back into QEL8's slot
            QString text;
            TParse::BuildMessage(src, text, kind);
            // The target starts empty and all fields of the source row are compared, so a value
            // that was lost or landed in the wrong field cannot go unnoticed.
            MemoryRow dst = rowForKind(kind);
            TParse::ParseMessage(dst, text, kind);
            for (const QString& name : src.fieldNames())
                ASSERT_EQ(dst.value(name), src.value(name)) << int(kind) << " " << name.toStdString() << " "
                                                            << text.toStdString();
        }
    }
}

// Inventory replies of every kind, written by hand from the wire layout:
// group 1 (13 header fields), group 2 (PO1Status, PO1, PO1Date, PO1Open, ...),
// group 3 (the item list, "$" inside), group 4 (LienSection3, IvDMVPoNumber),
// group 8 (Msg1 to Msg10). The list's trailing "$" never travels; its
// positions are read back by position.
TEST(TParse, InventoryRepliesOfEveryKindParseIntoARow) {
    struct Item {
        int item, pos;
        const char* value;
    };
    struct Case {
        const char* name;
        const char* text;
        std::initializer_list<std::pair<const char*, const char*>> fields;
        std::initializer_list<Item> items; // item 0: header position
    };
    // The expected items follow from counting in the list. Its first 4 values are the header and
    // each item takes 9, so position p of item i is value 4 + 9 * (i - 1) + p. In the first case
    // 2027 is value 6, which is item 1 position 2, and PASS is value 15, which is item 2 position
    // 2. UnUsed is the thirteenth header value and does carry data: the INVX and INVU replies
    // bring 000101 in it.
    const Case cases[] = {
        {"INVO accepted",
         "MD07$QEL00001$$CLERK1$$INVO$0$20260310^0$10000001$20260310^0$10000001$20260310$$$2027$25$$$$$T1$$$PASS$"
         "50^$4711^^^^ORDER ACCEPTED%",
         {{"TransType", "INVO"}, {"TransStat", "0"}, {"DMVDate", "20260310"}, {"PO1Status", "0"},
          {"PO1", "10000001"}, {"PO1Date", "20260310"}, {"PO1Open", ""}, {"IvDMVPoNumber", "4711"},
          {"LienSection3", ""}, {"Msg1", "ORDER ACCEPTED"}, {"Msg2", ""},
          {"INVUList", "0$10000001$20260310$$$2027$25$$$$$T1$$$PASS$50"}},
         {{0, 1, "0"}, {0, 2, "10000001"}, {0, 3, "20260310"}, {1, 2, "2027"}, {1, 3, "25"}, {1, 8, "T1"},
          {2, 2, "PASS"}, {2, 3, "50"}, {2, 8, ""}, {3, 2, ""}}},
        {"INVO refused, standard pack in item position 5",
         "MD07$QEL00001$$CLERK1$$INVO$1^^1$$$$$2027$30$$25^^^^^ORDER REFUSED: QUANTITY NOT IN STANDARD PACKS%",
         {{"TransStat", "1"}, {"PO1Status", ""}, {"IvDMVPoNumber", ""},
          {"Msg1", "ORDER REFUSED: QUANTITY NOT IN STANDARD PACKS"}, {"INVUList", "1$$$$$2027$30$$25"}},
         {{0, 1, "1"}, {0, 2, ""}, {1, 2, "2027"}, {1, 3, "30"}, {1, 5, "25"}, {1, 6, ""}}},
        {"INVQ open-order list",
         "MD07$QEL00001$$CLERK1$$INVQ$0^0$20000001$20260301$Y$0$20000002$20260302$Y$0$20000003$20260303$N%",
         {{"TransStat", "0"}, {"PO1Status", "0"}, {"PO1", "20000001"}, {"PO1Date", "20260301"}, {"PO1Open", "Y"},
          {"PO2", "20000002"}, {"PO3Status", "0"}, {"PO3", "20000003"}, {"PO3Date", "20260303"}, {"PO3Open", "N"},
          {"PO4", ""}, {"PO10", ""}, {"INVUList", ""}},
         {}},
        {"INVQ no open orders",
         "MD07$QEL00001$$CLERK1$$INVQ$0^4^^^^^^NO OPEN PURCHASE ORDERS FOUND%",
         {{"PO1Status", "4"}, {"PO1", ""}, {"Msg1", "NO OPEN PURCHASE ORDERS FOUND"}},
         {}},
        {"INVR receipt confirmed",
         "MD07$QEL00001$$CLERK1$$INVR$0^0$10000009^0$10000009$20260301$$$PASS$10$0$10$AB100$AB109$T1$A^$77^^^^"
         "RECEIPT POSTED%",
         {{"TransType", "INVR"}, {"TransStat", "0"}, {"PO1Status", "0"}, {"PO1", "10000009"},
          {"IvDMVPoNumber", "77"}, {"Msg1", "RECEIPT POSTED"}},
         {{0, 1, "0"}, {0, 2, "10000009"}, {0, 3, "20260301"}, {1, 1, ""}, {1, 2, "PASS"}, {1, 3, "10"},
          {1, 4, "0"}, {1, 5, "10"}, {1, 6, "AB100"}, {1, 7, "AB109"}, {1, 8, "T1"}, {1, 9, "A"}}},
        {"INVX to A confirmed",
         "MD07$QEL00001$$CLERK1$$INVX$0$$2027$$$$000101^0^0$$$$$2027$25$$$000101$000125$T1$A%",
         {{"TransType", "INVX"}, {"TitleNum", "2027"}, {"UnUsed", "000101"}, {"PO1Status", "0"},
          {"INVUList", "0$$$$$2027$25$$$000101$000125$T1$A"}},
         {{0, 1, "0"}, {1, 2, "2027"}, {1, 3, "25"}, {1, 6, "000101"}, {1, 7, "000125"}, {1, 9, "A"}}},
        {"INVU to M refused",
         "MD07$QEL00001$$CLERK1$$INVU$0$$2027$$$$000101^5^0$$$$$2027$25$$$000101$000125$T1$M^^^^^NOT CURRENTLY "
         "AVAILABLE$CALL YOUR REGION%",
         {{"TransType", "INVU"}, {"UnUsed", "000101"}, {"PO1Status", "5"}, {"Msg1", "NOT CURRENTLY AVAILABLE"},
          {"Msg2", "CALL YOUR REGION"}, {"Msg3", ""}},
         {{1, 9, "M"}, {1, 8, "T1"}}},
        {"INVT page with a next key",
         "MD07$QEL00001$$CLERK1$$INVT$0^^0$$$$$2027$10$$5$001000$001009$T1%",
         {{"TransType", "INVT"}, {"TransStat", "0"}, {"INVUList", "0$$$$$2027$10$$5$001000$001009$T1"}},
         {{0, 1, "0"}, {1, 2, "2027"}, {1, 3, "10"}, {1, 5, "5"}, {1, 6, "001000"}, {1, 7, "001009"},
          {1, 9, ""}}},
        {"INVT last page",
         "MD07$QEL00001$$CLERK1$$INVT$0^^9$$$$$PASS$5$$$AA001$AA005$T1$D%",
         {{"INVUList", "9$$$$$PASS$5$$$AA001$AA005$T1$D"}},
         {{0, 1, "9"}, {1, 5, ""}, {1, 9, "D"}, {2, 2, ""}}},
        {"INVS inventory status",
         "MD07$QEL00001$$CLERK1$$INVS$0^^^^^^^PLATES ON HAND 120$STICKERS ON HAND 40%",
         {{"TransType", "INVS"}, {"TransStat", "0"}, {"Msg1", "PLATES ON HAND 120"}, {"Msg2", "STICKERS ON HAND 40"},
          {"Msg3", ""}, {"IvDMVPoNumber", ""}},
         {}},
        {"INVS of one order",
         "MD07$QEL00001$$CLERK1$$INVS$0^^^$321^^^^PO 321 (10000001) OPEN%",
         {{"IvDMVPoNumber", "321"}, {"Msg1", "PO 321 (10000001) OPEN"}},
         {}},
    };
    for (const Case& c : cases) {
        // A new row per case matters because empty values are not stored: the PO1 of one reply
        // would otherwise survive into the next, where it is expected empty.
        MemoryRow row = rowForKind(hmkInventory);
        TParse::ParseMessage(row, c.text, hmkInventory);
        for (const auto& [field, value] : c.fields)
            EXPECT_EQ(row.value(field), value) << c.name << " " << field;
        const QString list = row.value("INVUList");
        // Item 0 asks for a position in the list's header, other numbers for one inside that item.
        // A place past the end reads as empty: item 3 position 2 of the first case would be value
        // 24 of a list of 16.
        for (const Item& i : c.items)
            EXPECT_EQ(i.item == 0 ? invlist::Position(list, i.pos) : invlist::Item(list, i.item, i.pos), i.value)
                << c.name << " item " << i.item << " position " << i.pos;
    }
}
