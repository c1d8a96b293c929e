// The send preparation over every kind row: a deal with every field filled is
// cleared, and the fields that became empty are compared with the lists of
// fields each kind must not carry (written out here from the rules, not taken
// from the code's tables).
#include "host/workflow/transmit/DealPreparation.h"

#include "tests/support/DealFixture.h"

#include <QSet>

namespace {

// clang-format off
const QStringList Lessee{"LeaseAddress", "LeaseCity",     "LeaseState",     "LeaseZIP",        "LeaseName",
                         "LeaseCounty",  "LeaseNameType", "LeaseFirstName", "LeaseMiddleName", "LeaseMail"};
// TradeVin, the tax, insurance and inspection fields go with the vehicle's own, so a kind sent
// without a vehicle loses them too. NR names VehicleClass, EmisInspDate, LocalTax and ExemptNumber
// one by one because it keeps the other fields of this list.
const QStringList Vehicle{"Cost",           "LocalTax",      "TradeVin",       "VehType",          "VehMake",
                          "VehBody",        "VehYear",       "VehEmptyWeight", "VehGrossWeight",   "VehFuel",
                          "VehAxle",        "VehCond",       "MotorHomeChassis", "MotorHomeBody",  "VehGVW",
                          "VehGrossCombWeight", "VehModel",  "EmisInspDate",   "VehColor",         "VehicleClass",
                          "ExemptNumber",   "LuxuryTax",     "InsExpDate",     "Certificate",      "DockTax",
                          "EmisInsExpDate"};
// The count LienNames is left out, since the case with no lien expects these seven fields empty
// while its count stays "N". Lien1FirstName is not here either: it carries a sticker number, and
// the rows that lose it name it themselves.
const QStringList Lien1{"Lien1Code", "Lien1LastName", "Lien1Address", "Lien1City", "Lien1State", "Lien1ZIP", "Lien1Date"};
const QStringList Lien1Count = Lien1 + QStringList{"LienNames"};
const QStringList Lien2{"Lien2Code", "Lien2LastName", "Lien2Address", "Lien2City", "Lien2State", "Lien2ZIP", "Lien2Date"};
const QStringList PlateRes{"PlateReserved", "TransferFee"};
// These constants are built at start-up in the order they are written, so the lists joined here
// have to be defined above this line. A name that ends up twice in a case does no harm, because
// the test turns the names into a set.
const QStringList Transfer = Lessee + Vehicle + Lien1Count + Lien2 + PlateRes;
// Own1Type stays out of this group: LR, SS and D name it beside the group, while SR, SW and ST
// lose the type and keep these five fields.
const QStringList Owner1{"OwnSupp1", "Own1ID", "Own1LastName", "Own1MiddleName", "Own1FirstName"};
// The co-owner group for an empty kind with a lessee owner ("L", lease name type "P").
const QStringList CoOwnerLessee{"OwnSupp2",      "Own2MiddleName", "Own2FirstName", "OwnDwellAddr1", "Own2Type",
                                "OwnDwellZIP",   "OwnDwellCity",   "OwnDwellState", "OwnMailCity",   "OwnSurvivor"};

// clang-format on

struct KindCase {
    const char* name;
    // Written after the base values and so replacing them: {"LienNames", "1"} turns the two liens
    // of the base into one.
    QList<std::pair<QString, QString>> deal; // over the base deal
    // The complete expectation, not a sample: a field emptied without being listed fails the case,
    // as does a listed field that keeps its value.
    QStringList cleared;
};

// addFullDeal posts a filled row, emptyFields reads the current row, and clearedBy takes the
// difference around one call of ClearFieldsForKind. None of them looks a deal up by its control
// number, so they depend on the row just added staying the current one.
class DealPreparationTest : public DealFixture {
protected:
    // Every field filled; a pending preliminary request of a lessee owner with
    // two owners and two liens, so only the kind row clears anything.
    void addFullDeal(const QList<std::pair<QString, QString>>& overrides) {
        db::Table& t = deals();
        t.append();
        // A field has to hold something before the call, or the test could not tell whether a row
        // clears it.
        for (db::Field* f : t.fields()) {
            switch (f->type()) {
            case db::FieldType::Integer:
            case db::FieldType::Short:
                f->setAsInteger(5);
                break;
            case db::FieldType::Date:
                f->setAsDate(QDate(2024, 1, 2));
                break;
            case db::FieldType::Alpha:
                // Cut to the field's size: a one-character field gets "V", one of 20 characters
                // gets "VVV".
                f->setAsString(QString(qMin(f->size(), 3), 'V'));
                break;
            default:
                // Fields of other types stay empty unless a value is written below. They are then
                // empty before the clearing as well, and the subtraction in clearedBy drops them.
                break;
            }
        }
        // The rules branch on these values. VehBody "XX" and Own2Sex "N" keep an L deal on its
        // plain row, Own1Type "L" protects the lessee fields, and the counts of two protect the
        // co-owner and the second lien. A change here shifts the expected lists of the cases that
        // do not override it.
        const QList<std::pair<QString, QString>> base{
            {"Control", "A1"},      {"TransactionStatus", "N"}, {"TransType", "PRLM"}, {"Own1Type", "L"},
            {"LeaseNameType", "P"}, {"OwnNames", "2"},          {"LienNames", "2"},    {"LeaseCheck", "1"},
            {"VehBody", "XX"},      {"Own2Sex", "N"},           {"Unsticker", "U123"}, {"Plate", "1AB2345"}};
        for (const auto& [field, value] : base)
            t[field].setAsString(value);
        for (const auto& [field, value] : overrides)
            t[field].setAsString(value);
        t.post();
    }
    // Names of the fields of the current deal that are empty.
    QSet<QString> emptyFields() {
        QSet<QString> empty;
        for (db::Field* f : deals().fields())
            if (f->isNull() && f->name() != "Ver001")
                empty << f->name().toUpper(); // names match without regard to case
        return empty;
    }
    QSet<QString> clearedBy(const QList<std::pair<QString, QString>>& overrides) {
        addFullDeal(overrides);
        // Taken after the overrides and before the call, so a field empty from the start is not
        // counted as cleared. The result tells nothing about a field that was changed to another
        // value; that needs a check on the value itself, as in the LeaseCheck test at the end.
        const QSet<QString> before = emptyFields();
        deals().edit();
        ClearFieldsForKind(deals(), false);
        deals().post();
        return emptyFields() - before;
    }
};

// Rows that leave TransType and TransactionStatus alone run as a first submission ("PRLM", "N");
// the others test the limits of that condition. W loses TitleNum as PRLM and nothing as REGT,
// while GT loses its liens even at status "R". Kind N with two liens expects an empty list, which
// shows that the base deal sets off no clearing by itself.
TEST_F(DealPreparationTest, EveryKindRowClearsItsFieldsAndKeepsTheRest) {
    // clang-format off
    const QList<KindCase> cases{
        {"NR", {{"PlateTagCode", "NR"}},
         PlateRes + Lien1Count + Lien2 + QStringList{"VehicleClass", "EmisInspDate", "VehPrevTitleNum", "LocalTax", "ExemptNumber"}},
        {"L plain", {{"PlateTagCode", "L"}},
         PlateRes + QStringList{"VehPrevTitleDate", "PlateExpDate", "Plate", "PlateType", "EmisStationNum", "Unsticker",
                                "PlateId", "UnstickerId", "TradeMake", "VehPrevTitleNum", "Lien1FirstName", "StickerId"}},
        {"L special body", {{"PlateTagCode", "L"}, {"VehBody", "OMS"}},
         PlateRes + QStringList{"VehPrevTitleDate", "PlateExpDate", "Plate", "PlateType", "EmisStationNum", "Unsticker",
                                "PlateId", "UnstickerId", "TradeMake", "VehPrevTitleNum"}},
        {"L special by Own2Sex", {{"PlateTagCode", "L"}, {"VehBody", "DT"}, {"Own2Sex", "Y"}},
         PlateRes + QStringList{"VehPrevTitleDate", "PlateExpDate", "Plate", "PlateType", "EmisStationNum", "Unsticker",
                                "PlateId", "UnstickerId", "TradeMake", "VehPrevTitleNum"}},
        {"SR", {{"PlateTagCode", "SR"}},
         Transfer + QStringList{"VehOdomStatus", "VehOdom", "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle",
                                "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate", "OwnNames",
                                "Own1Type", "Own2Type", "VehicleStatus", "TradeMake"}},
        {"SW", {{"PlateTagCode", "SW"}},
         CoOwnerLessee + Transfer +
             QStringList{"VehOdomStatus", "VehOdom", "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle",
                         "SafetyInspDate", "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate",
                         "OwnNames", "Own1Type", "OwnCheck", "VehicleStatus", "OwnAddress1", "OwnZIP", "OwnCity",
                         "OwnState"}},
        {"LR", {{"PlateTagCode", "LR"}},
         Owner1 + Lessee + Vehicle + QStringList{"InsCo", "InsPolicy", "InsCode"} + Lien1Count + Lien2 + PlateRes +
             QStringList{"VehPrevTitleDate", "SafetyInspCode", "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight",
                         "MultiExpDate", "BatchSeq", "PlateExpDate", "Plate", "Lien1FirstName", "Unsticker", "PlateType",
                         "TradeMake", "VINOverride", "OwnCheck", "PlateId", "StickerId", "UnstickerId", "OwnSupp2",
                         "Own2ID", "Own2LastName", "Own2MiddleName", "Own2FirstName", "OwnMailCity", "OwnSurvivor",
                         "EmisStationNum", "Own1Type", "OwnNames"}},
        {"ST", {{"PlateTagCode", "ST"}},
         CoOwnerLessee + Transfer +
             QStringList{"VehOdomStatus", "VehOdom", "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle",
                         "SafetyInspDate", "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate",
                         "OwnNames", "Own1Type", "Own2Type", "VehicleStatus", "VINOverride"}},
        {"SS", {{"PlateTagCode", "SS"}},
         Owner1 + CoOwnerLessee + Transfer +
             QStringList{"VehVIN", "VehOdomStatus", "VehOdom", "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle",
                         "SafetyInspDate", "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate",
                         "OwnCheck", "OwnNames", "Own1Type", "TradeMake", "VINOverride", "VehicleStatus",
                         "OwnAddress1", "OwnZIP", "OwnCity", "OwnState", "PlateExpDate"}},
        {"D", {{"PlateTagCode", "D"}},
         Owner1 + CoOwnerLessee + Transfer +
             QStringList{"VehVIN", "VehOdomStatus", "VehPrevTitleDate", "SafetyInspCode", "VehPrevTitleNum",
                         "OutOfStateTitle", "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate",
                         "OwnNames", "Own1Type", "TradeMake", "VINOverride", "VehicleStatus"}},
        // A temporary tag keeps its transfer tag's sticker (Lien1FirstName).
        {"X", {{"PlateTagCode", "X"}}, QStringList{"Plate"} + Lien1Count + Lien2},
        {"XI", {{"PlateTagCode", "XI"}}, QStringList{"Plate"} + Lien1Count + Lien2},
        {"SI first submission without PRLM", {{"PlateTagCode", "SI"}, {"TransType", "REGT"}},
         {"OwnNames", "Own1Type", "VehicleStatus", "VehOdomStatus"}},
        {"GT at any status", {{"PlateTagCode", "GT"}, {"TransactionStatus", "R"}}, Lien1Count + Lien2},
        {"GW", {{"PlateTagCode", "GW"}, {"TransType", "REGT"}}, Lien1Count + Lien2},
        {"other kind, two liens", {{"PlateTagCode", "N"}}, {}},
        {"other kind, one lien", {{"PlateTagCode", "N"}, {"LienNames", "1"}}, Lien2},
        {"other kind, no lien", {{"PlateTagCode", "N"}, {"LienNames", "N"}}, Lien1 + Lien2},
        {"W in first submission", {{"PlateTagCode", "W"}}, {"TitleNum"}},
        {"W sent again", {{"PlateTagCode", "W"}, {"TransType", "REGT"}}, {}},
        {"owner not a lessee", {{"PlateTagCode", "N"}, {"Own1Type", "C"}}, Lessee},
        {"one individual owner", {{"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}},
         Lessee + QStringList{"Own2LastName", "Own2ID"} + CoOwnerLessee},
        {"lessee company", {{"PlateTagCode", "N"}, {"OwnNames", "1"}, {"LeaseNameType", "C"}},
         QStringList{"Own2ID"} + CoOwnerLessee},
    };
    // clang-format on
    int control = 0;
    for (const KindCase& c : cases) {
        auto overrides = c.deal;
        // Comes last and so replaces the base "A1": each case adds a deal of its own, K1, K2 and
        // so on.
        overrides.append({"Control", QString("K%1").arg(++control)});
        const QSet<QString> cleared = clearedBy(overrides);
        // Upper case to match emptyFields, and a set so that overlaps collapse: ST has Own2Type
        // both in CoOwnerLessee and in its own list.
        QSet<QString> expected;
        for (const QString& name : c.cleared)
            expected << name.toUpper();
        // Both differences are printed, as a failed comparison alone would not say which field is
        // wrong. EXPECT lets the remaining kinds run after a failure.
        EXPECT_TRUE(cleared == expected)
            << c.name
            << "\n unexpected: " << QStringList((cleared - expected).values()).join(' ').toStdString()
            << "\n missing: " << QStringList((expected - cleared).values()).join(' ').toStdString();
    }
}

// Both deals are of kind NR with the base status "N", so the transaction type decides: PRLM runs
// the NR row, seen by the loss of VehicleClass, and REGT empties nothing.
TEST_F(DealPreparationTest, PreliminaryFirstSendIsClearedByItsRowTheSecondOnlyByTheUpdateRule) {
    const QSet<QString> first = clearedBy({{"Control", "P1"}, {"PlateTagCode", "NR"}, {"TransType", "PRLM"}});
    EXPECT_TRUE(first.contains("VEHICLECLASS"));
    const QSet<QString> second =
        clearedBy({{"Control", "P2"}, {"PlateTagCode", "NR"}, {"TransType", "REGT"}});
    EXPECT_TRUE(second.isEmpty()) << QStringList(second.values()).join(' ').toStdString();
}

// The L row clears the base value "U123" in the table test, so it is the value "Unassigned" that
// protects the field here. The empty Plate shows that the row did run.
TEST_F(DealPreparationTest, UnassignedUnstickerSurvivesARowThatClearsIt) {
    clearedBy({{"Control", "U1"}, {"PlateTagCode", "L"}, {"Unsticker", "Unassigned"}});
    EXPECT_EQ(deals()["Unsticker"].asString(), "Unassigned");
    EXPECT_TRUE(deals()["Plate"].isNull());
}

// The type and the clearing are separate effects. Either flag stops the kind row, so the liens
// stay even where LeaseCheck "2" keeps the type at REGT. The last case has both flags off and
// shows the ordinary outcome: type unchanged, liens gone.
TEST_F(DealPreparationTest, CardRequestOrTagReprintMakesAnUpdateUnlessLeaseCheckIsTwo) {
    struct Case {
        bool cardRequest, reprinting;
        QString leaseCheck, expected;
    };
    const QList<Case> cases{{true, false, "1", "UPDT"},
                            {false, true, "1", "UPDT"},
                            {true, false, "2", "REGT"},
                            {false, true, "2", "REGT"},
                            {false, false, "1", "REGT"}};
    int n = 0;
    for (const Case& c : cases) {
        Settings->RegCardRequest = c.cardRequest;
        entryForm_.reprinting = c.reprinting;
        // Kind X without liens normally loses Lien1Code, so that field tells whether the clearing
        // ran.
        addFullDeal({{"Control", QString("R%1").arg(++n)},
                     {"PlateTagCode", "X"},
                     {"TransType", "REGT"},
                     {"TransactionStatus", "P"},
                     {"LeaseCheck", c.leaseCheck},
                     {"LienNames", "N"}});
        PrepareDealForSend(deals());
        EXPECT_EQ(deals()["TransType"].asString(), c.expected) << n;
        // Nothing else is cleared under a reprint: the liens stay.
        if (c.cardRequest || c.reprinting)
            EXPECT_FALSE(deals()["Lien1Code"].isNull()) << n;
        else
            EXPECT_TRUE(deals()["Lien1Code"].isNull()) << n;
    }
    // The last case has already turned this off; the line keeps it off whichever case ends the
    // list.
    Settings->RegCardRequest = false;
}

TEST_F(DealPreparationTest, PrepareStampsIdentityAndClearsReplyFields) {
    addFullDeal({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "R"}});
    PrepareDealForSend(deals());
    EXPECT_EQ(deals()["CompanyCode"].asString(), "QEL00001");
    EXPECT_EQ(deals()["Dealer"].asString(), "LIC1");
    EXPECT_EQ(deals()["UserID"].asString(), "CLERK1");
    EXPECT_EQ(deals()["Version"].asString(), Settings->ProgramVersion().left(5));
    for (const char* f : {"DisabledCode", "Lien2Chg", "TransStat", "Msg1", "Msg5", "Msg10"})
        EXPECT_TRUE(deals()[f].isNull()) << f;
    // The changes are posted, not left pending in an open edit.
    EXPECT_EQ(deals().state(), db::DataSetState::Browse);
}

// A deal stored in small letters (an earlier version's, an import's) goes
// out with its names, IDs, streets, cities and tag numbers in capitals, and
// keeps them so; what holds no name keeps its letters ("Unassigned").
TEST_F(DealPreparationTest, NamesIdsAndPlacesGoOutInCapitals) {
    // With type REGT and status "R" the SR row does not run; it would empty LeaseName,
    // Lien1LastName and TradeMake, which are expected below. Apostrophe, hyphen and "#" must come
    // through the capitals unchanged.
    addFullDeal({{"PlateTagCode", "SR"}, {"TransType", "REGT"}, {"TransactionStatus", "R"},
                 {"Own1FirstName", "peter"}, {"Own1MiddleName", "k"}, {"Own1LastName", "o'lowe-smith"},
                 {"Own2FirstName", "ann"}, {"Own2LastName", "lowe"}, {"OwnSupp1", "l123456789012"},
                 {"OwnSupp2", "l210987654321"}, {"OwnAddress1", "5 elm st"}, {"OwnCity", "towson"},
                 {"OwnDwellCity", "bel air"}, {"LeaseName", "mary k jones#john jones"}, {"Lease1Id", "j1"},
                 {"Lien1LastName", "first bank"}, {"Plate", "2dx4817"}, {"TradeMake", "1ab2345"},
                 {"RepPlate", "9zz9999"}, {"Unsticker", "Unassigned"}, {"VehModel", "Camry"}});
    PrepareDealForSend(deals());
    const struct {
        const char* field;
        const char* sent;
    } expected[]{{"Own1FirstName", "PETER"},      {"Own1MiddleName", "K"},          {"Own1LastName", "O'LOWE-SMITH"},
                 {"Own2FirstName", "ANN"},        {"Own2LastName", "LOWE"},         {"OwnSupp1", "L123456789012"},
                 {"OwnSupp2", "L210987654321"},   {"OwnAddress1", "5 ELM ST"},      {"OwnCity", "TOWSON"},
                 {"OwnDwellCity", "BEL AIR"},     {"LeaseName", "MARY K JONES#JOHN JONES"}, {"Lease1Id", "J1"},
                 {"Lien1LastName", "FIRST BANK"}, {"Plate", "2DX4817"},         {"TradeMake", "1AB2345"},
                 {"RepPlate", "9ZZ9999"},         {"Unsticker", "Unassigned"},  {"VehModel", "Camry"}};
    db::Table& stored = deals();
    // Reads the row again, so that the comparison sees the saved values.
    stored.refresh();
    for (const auto& e : expected)
        EXPECT_EQ(stored[e.field].asString(), e.sent) << e.field;
    EXPECT_EQ(stored.state(), db::DataSetState::Browse);
}

TEST_F(DealPreparationTest, XDealWithPlateAndNoLeaseCheckGetsZero) {
    addFullDeal({{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"TransactionStatus", "P"}});
    deals().edit();
    // The base deal has LeaseCheck "1", so the field is emptied in the same edit, before the call;
    // otherwise the default "0" could not show.
    deals()["LeaseCheck"].clear();
    ClearFieldsForKind(deals(), false);
    deals().post();
    EXPECT_EQ(deals()["LeaseCheck"].asString(), "0");
}

} // namespace
