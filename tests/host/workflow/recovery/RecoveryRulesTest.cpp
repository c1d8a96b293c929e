// The recovery rules over plain texts: the control list, reply statuses, the
// station filter and the normalisation of a returned deal's codes.
#include "host/workflow/recovery/RecoveryRules.h"

#include <gtest/gtest.h>

// Slots are eight characters wide and are read by position: "A1" needs its six blanks so that "A2"
// starts the next slot. The lists are compared in order, so a skipped blank slot must leave no
// empty entry behind.
TEST(RecoveryRules, ControlListSlots) {
    struct Case {
        QString blob;
        QStringList expected;
    } cases[] = {
        {"A0000001A0000002*B0000003", {"A0000001", "A0000002"}}, // text after "*" ignored
        {"A1      A2      *", {"A1", "A2"}},                      // host padding trimmed
        {"A0000001        A0000002*", {"A0000001", "A0000002"}},  // an all-blank slot skipped
        {"*", {}},
        {"", {}},
        {"A0000001A00", {"A0000001", "A00"}}, // no closing star: up to the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitControlBlob(c.blob), c.expected) << c.blob.toStdString();
    QString many;
    // The number is padded to seven digits, so with the "C" each entry fills exactly one slot: 42
    // becomes "C0000042". A narrower pad would shift every later slot.
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("C%1").arg(i, 7, 10, QChar('0'));
    // The 300 full slots before the star come back as 255, the most one list may yield. Just the
    // count is checked here, not which entries survive.
    EXPECT_EQ(SplitControlBlob(many + "*").size(), 255);
}

// The three results are independent. A message does not mean failure: "3" carries one and is still
// ok, while "1" carries one and is not.
TEST(RecoveryRules, ListStatus) {
    EXPECT_TRUE(RecoveryListStatus("0").ok);
    EXPECT_FALSE(RecoveryListStatus("0").more);
    EXPECT_EQ(RecoveryListStatus("1").message, "Fatal Edit Error");
    EXPECT_FALSE(RecoveryListStatus("1").ok);
    EXPECT_EQ(RecoveryListStatus("2").message, "Data Base not available");
    EXPECT_TRUE(RecoveryListStatus("3").ok);
    EXPECT_EQ(RecoveryListStatus("3").message, "No records available");
    EXPECT_TRUE(RecoveryListStatus("4").more);
    // An unknown code and an empty one both count as failure, so a blank reply cannot pass for a
    // list without records.
    EXPECT_FALSE(RecoveryListStatus("9").ok);
    EXPECT_FALSE(RecoveryListStatus("").ok);
    // Blanks around the number are tolerated. Zero, a negative number and an empty text all mean
    // that there is nothing to continue with.
    EXPECT_TRUE(IsPositiveContinuation(" 2 "));
    EXPECT_FALSE(IsPositiveContinuation("0"));
    EXPECT_FALSE(IsPositiveContinuation("-3"));
    EXPECT_FALSE(IsPositiveContinuation(""));
}

TEST(RecoveryRules, ReplyStatus) {
    struct Case {
        // The first two are inputs and the rest the expected reply. The same "0X" splits on kind:
        // "N" gives BACR with stat "1X", while "X" and "XI" give REGT and an empty stat.
        QString transStat, kind, msg10, status, type, stat;
    } cases[] = {
        {"1", "N", "Failure: NOT FOUND", "", "", ""},
        {"0P", "SR", "Pending Registration Successfully Recovered", "P", "RENC", ""},
        {"0P", "N", "Pending Registration Successfully Recovered", "P", "REGT", ""},
        {"0R", "SW", "Completed Registration Successfully Recovered", "T", "RENC", ""},
        {"0R", "ST", "Completed Registration Successfully Recovered", "T", "RENC", ""},
        {"0R", "SS", "Completed Registration Successfully Recovered", "T", "RENC", ""},
        {"0R", "D", "Completed Registration Successfully Recovered", "T", "RENC", ""},
        {"0R", "LR", "Completed Registration Successfully Recovered", "T", "REGT", ""},
        {"0X", "N", "Registration Previously Backed Out", "X", "BACR", "1X"},
        {"0X", "XI", "Voided Temp Tag Successfully Recovered", "X", "REGT", ""},
        {"0X", "X", "Voided Temp Tag Successfully Recovered", "X", "REGT", ""},
    };
    for (const Case& c : cases) {
        // Every row passes the same host text, yet it shows up just in the "1" row, after
        // "Failure: ". The other rows thereby prove that a recovered deal's message does not pick
        // it up.
        const TRecoveryReply r = RecoveryReplyStatus(c.transStat, "NOT FOUND", c.kind);
        SCOPED_TRACE((c.transStat + " " + c.kind).toStdString());
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(r.msg10, c.msg10);
        EXPECT_EQ(r.transactionStatus, c.status);
        EXPECT_EQ(r.transType, c.type);
        EXPECT_EQ(r.transStat, c.stat);
    }
    // A bare "0" or "2", without the letter that follows the zero in the rows above, leaves the
    // reply unchanged.
    EXPECT_FALSE(RecoveryReplyStatus("0", "", "N").changed);
    EXPECT_FALSE(RecoveryReplyStatus("2", "", "N").changed);
}

TEST(RecoveryRules, StationFilter) {
    // The first three values are matched against the first three fields of a rule, the make
    // against its fifth; the fourth field is the NOT flag. A rule is thus five fields long, and in
    // "B,,,,,I,U,N,," the second one starts at "I". An empty field matches any value.
    const TRecoveryFilterDeal newFord{"I", "N", "N", "FORD"};
    const TRecoveryFilterDeal usedFord{"I", "U", "N", "FORD"};
    const TRecoveryFilterDeal newHonda{"I", "N", "N", "HOND"};
    struct Case {
        QString filter;
        int station;
        TRecoveryFilterDeal deal;
        bool allowed;
    } cases[] = {
        {"", 1, newFord, true},                                // only type 3 filters
        {"", 3, newFord, false},                               // type 3 with an empty filter refuses
        {",N,,,", 3, newFord, true},                           // new vehicles
        {",N,,,", 3, usedFord, false},
        {",N,,,FORD", 3, newHonda, false},                     // make must match
        {",N,,TRUE,FORD", 3, newHonda, true},                  // NOT flag: make must differ
        {",N,,TRUE,FORD", 3, newFord, false},
        {",,,,,,U,,,", 3, usedFord, true},                     // empty first rule skipped
        {"B,,,,,I,U,N,,", 3, usedFord, true},                  // first rule misses, second matches
        {",N,,,FORD,,N,,,HOND", 3, newHonda, true},            // first make fails, next rule allows
        {",,,TRUE,", 3, newFord, false},                       // only a NOT flag: rule skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveryFilterAllows(c.filter, c.station, c.deal), c.allowed)
            << c.filter.toStdString() << " " << c.deal.vehicleStatus.toStdString()
            << c.deal.vehMake.toStdString();
    // Positions count from 1 and an empty field keeps its place: in "a,b,,d" position 3 is empty
    // and "d" stays at 4.
    EXPECT_EQ(FilterField("a,b,,d", 3, u','), "");
    EXPECT_EQ(FilterField("a,b,,d", 4, u','), "d");
    // A position past the end, like position 0 below, gives an empty text, so a short filter reads
    // as if its remaining fields were blank.
    EXPECT_EQ(FilterField("a,b", 5, u','), "");
    EXPECT_EQ(FilterField("a,b", 0, u','), "");
}

TEST(RecoveryRules, Normalisation) {
    struct Case {
        // Values stand in the order tag code, vehicle type, plate type, gross weight. Stripping
        // the leading zero turns "04500" into "4500" and a lone "0" into an empty weight.
        TRecoveredCodes in, out;
    } cases[] = {
        {{"SR", "", "PAS", ""}, {"SR", "P", "PAS", ""}},          // S kind: type from PlateType
        {{"SW", "", "HPAS", ""}, {"SW", "P", "HPAS", ""}},        // ... its second letter after "H"
        {{"SS", "", "DAV", ""}, {"SS", "", "DAV", ""}},           // DAV gives no type
        {{"SR", "M", "PAS", ""}, {"SR", "M", "PAS", ""}},         // a type kept
        {{"NP", "", "PAS", "04500"}, {"N", "P", "PAS", "4500"}},  // "N" + letter; leading "0" weight
        {{"LR", "", "", ""}, {"LR", "", "", ""}},                 // kept kind
        {{"XI", "", "", ""}, {"XI", "", "", ""}},
        {{"NT", "", "", "0"}, {"N", "E", "", ""}},                // T becomes E
        {{"N", "", "", ""}, {"N", "", "", ""}},
    };
    for (Case& c : cases) {
        // The function changes its argument in place, so it gets a copy and the row keeps its
        // input for the trace.
        TRecoveredCodes codes = c.in;
        NormalizeRecoveredCodes(codes);
        SCOPED_TRACE(c.in.plateTagCode.toStdString());
        EXPECT_EQ(codes.plateTagCode, c.out.plateTagCode);
        EXPECT_EQ(codes.vehType, c.out.vehType);
        // The plate type is the same before and after in every row: it is a source for the vehicle
        // type and is not rewritten itself.
        EXPECT_EQ(codes.plateType, c.out.plateType);
        EXPECT_EQ(codes.vehGrossWeight, c.out.vehGrossWeight);
    }
}

TEST(RecoveryRules, PlateTagCodeAroundTheCutoff) {
    struct Case {
        QString plateType;
        // With after set the code gets "MD" in front; otherwise skip puts "W" there, and with
        // neither it stays bare. The "EPO" row sets both and gets "MDA", so after wins.
        bool after, skip;
        // The code is returned, while the plate type to keep comes back through the last argument.
        // They can differ: "PBY" returns "BY" but stays stored as "PBY".
        QString tagCode, stored;
    } cases[] = {
        {"A", true, false, "MDA", "A"},
        {"A", false, true, "WA", "A"},
        {"A", false, false, "A", "A"},
        {"EPO", true, true, "MDA", "EPO"},
        {"M", false, true, "WA", "M"},
        {"D", true, false, "MDD", "D"},
        {"D", false, true, "WD", "D"},
        {"D", false, false, "D", "D"},
        {"PBY", false, false, "BY", "PBY"},
        {"GBY", false, false, "GBY", "GBY"},
        {"PGA", false, false, "GA", "PGA"},
        {"P  PB", false, false, "PPB", "PPB"}, // fifth "B": blanks removed and stored
    };
    for (const Case& c : cases) {
        // It starts empty for each row, so the check below also proves that the function fills it
        // when the plate type needs no change.
        QString stored;
        EXPECT_EQ(RecoveredPlateTagCode(c.plateType, c.after, c.skip, stored), c.tagCode) << c.plateType.toStdString();
        EXPECT_EQ(stored, c.stored) << c.plateType.toStdString();
    }
    EXPECT_TRUE(RecoveredPlateHasStatus("N"));
    EXPECT_TRUE(RecoveredPlateHasStatus("NR"));
    EXPECT_FALSE(RecoveredPlateHasStatus("SR"));
}

// The owner's values of a deal the station holds against the host's copy:
// the clerk's "Entered" choice stays; values entered while the host still
// waits on the choice stay while the host holds the deal pending (its next
// transmit asks again); otherwise differing values the station held give way
// to the host's record, which is said; a group the station held empty, or
// the same, is the host's copy without a word.
TEST(RecoveryRules, OwnerGroupAgainstTheHostsCopy) {
    using K = RecoveredOwnerGroupKind;
    using O = RecoveredOwnerGroup;
    const QStringList typed{"LOST", "JANE", ""}, state{"SMYTHE", "JOHN", ""};
    const QStringList typedAt{"5 ELM ST", "", "TOWSON", "", "MD", "21204"};
    const QStringList stateAt{"100 N CHARLES ST", "", "BALTIMORE", "", "MD", "21201"};
    struct Case {
        const char* what;
        K kind;
        QStringList held;
        // The marker's meaning depends on the kind: "M" records a choice for a name, but on an
        // address it counts as none, so the last row ends undecided.
        QString heldMarker;
        QStringList returned;
        QString returnedMarker;
        // This matters once no choice is recorded and the values differ: with returned marker "1",
        // true keeps the typed name as undecided and false replaces it. Equal values come first,
        // even over a recorded choice.
        bool pending;
        O expected;
    } cases[] = {
        {"Entered Name, Married", K::Name, typed, "M", state, "1", false, O::KeptChoice},
        {"Entered Name without a reason", K::Name, typed, "#", state, "1", true, O::KeptChoice},
        {"Entered Name, the host's copy the same", K::Name, typed, "A", typed, "A", false, O::HostsCopy},
        {"Entered Address", K::Address, typedAt, "A", stateAt, "1", false, O::KeptChoice},
        {"name choice awaited, pending", K::Name, typed, "", state, "1", true, O::KeptUndecided},
        {"address choice awaited, pending", K::Address, typedAt, "", stateAt, "3", true, O::KeptUndecided},
        {"name choice awaited, completed", K::Name, typed, "", state, "1", false, O::Replaced},
        {"no choice awaited, pending", K::Name, typed, "", state, "", true, O::Replaced},
        {"address marker 1 read as a name's", K::Name, typed, "", state, "A", true, O::Replaced},
        {"the same values", K::Name, state, "", state, "1", true, O::HostsCopy},
        {"nothing held", K::Name, {"", "", ""}, "", state, "", false, O::HostsCopy},
        {"a name marker on an address", K::Address, typedAt, "M", stateAt, "1", true, O::KeptUndecided},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveredOwnerGroupOutcome(c.kind, c.held, c.heldMarker, c.returned, c.returnedMarker, c.pending),
                  c.expected)
            << c.what;
}

// The deal's last message line after a recovery, within its 80 characters.
TEST(RecoveryRules, OwnerMessageFitsTheLastMessageLine) {
    const QString pending = "Pending Registration Successfully Recovered";
    const QString completed = "Completed Registration Successfully Recovered";
    struct Case {
        QString status;
        // Two groups are named in full; three are summed up, since naming them after the completed
        // status would take 92 characters. When both lists hold something, the text points to the
        // error log and reaches 79.
        QStringList kept, replaced;
        QString expected;
    } cases[] = {
        {pending, {}, {}, pending},
        {pending, {"name", "address"}, {}, pending + " - entered name and address kept"},
        {completed, {}, {"name", "address"}, completed + " - host's name and address taken"},
        {pending, {"name"}, {"address"}, pending + " - owner values: see the error log"},
        {completed, {"name", "co-owner name", "address"}, {}, completed + " - entered values kept"},
        {completed, {}, {"name", "co-owner name", "address"}, completed + " - host's owner values taken"},
        {completed, {"name", "co-owner name"}, {"address"}, completed + " - owner values: see the error log"},
    };
    for (const Case& c : cases) {
        const QString said = RecoveredOwnerMessage(c.status, c.kept, c.replaced);
        EXPECT_EQ(said, c.expected);
        // The limit is checked apart from the text, so a reworded row that matches its result
        // still fails when it is too long.
        EXPECT_LE(said.size(), 80) << said.toStdString();
    }
}
