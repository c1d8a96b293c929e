// The "New Transaction" dialog's rules without a screen: which deal types
// each station, company type and role may use, what replaces a type that is
// no longer usable, which fields the choices enable, what the preload asks
// and what Done and the fast entry write.
#include "host/workflow/newreg/RegNewRules.h"

#include <gtest/gtest.h>

using namespace RegNew;

namespace {

// Builds the context the rules work from. The defaults are the least restrictive ones used here:
// role YY, and processing type 2, which leaves the mode to the clerk. A test names just what it
// wants to differ.
Context station(int stationType, char company, const char* role = "YY", int regProc = 2) {
    Context c;
    c.stationType = stationType;
    c.companyType = QLatin1Char(company);
    c.role = QLatin1String(role);
    c.regProcTypeNew = regProc;
    return c;
}

// Keeps the visible types that are also enabled. VisibleTypes lists them in display order, so they
// are sorted here to let the table below be written in ascending order.
QList<int> enabledTypes(const Context& c) {
    QList<int> types;
    for (int t : VisibleTypes(c))
        if (TypeEnabled(c, t)) types << t;
    std::sort(types.begin(), types.end());
    return types;
}

// Update disables everything while the control number is empty. A state without one would make the
// other rules impossible to observe.
State withControl(int type) {
    State s;
    s.control = QStringLiteral("A0000001");
    s.type = type;
    return s;
}

} // namespace

// One row per station, company type and role: the enabled deal types.
TEST(RegNewRules, EnabledTypesByStationCompanyAndRole) {
    struct Case {
        int station;
        char company;
        const char* role;
        QList<int> enabled;
    };
    // Neighbouring rows differ in the point they check. Dealer D loses type 10 when the role
    // changes from YY to NN or NY. Company N has 10 at station 1 but not at station 0. Company S
    // has 9 in place of 8, and 13 and 14 appear for company L at station 0.
    const Case cases[] = {
        {1, 'D', "YY", {0, 3, 4, 7, 10, 16, 20}},
        {1, 'D', "NN", {0, 3, 4, 7, 16, 20}},
        {1, 'N', "YY", {0, 3, 4, 7, 10, 12, 16, 20}},
        {1, 'L', "YY", {0, 3, 4, 7, 11, 16, 20}},
        {0, 'D', "YY", {0, 3, 4, 5, 6, 7, 8, 10, 12, 15, 16, 18, 20}},
        {0, 'D', "NY", {0, 3, 4, 5, 6, 7, 8, 12, 15, 16, 18, 20}},
        {0, 'S', "YY", {3, 9, 15, 16, 20}},
        {0, 'L', "YY", {0, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 18, 20}},
        {0, 'N', "YY", {0, 3, 4, 5, 6, 7, 8, 12, 15, 16, 18, 20}},
        {0, 'R', "YY", {0, 3, 4, 5, 6, 7, 8, 15, 16, 20}},
        {0, 'B', "YY", {0, 3, 4, 5, 6, 7, 8, 15, 16, 20}},
        {0, 'F', "YY", {0, 3, 4, 5, 6, 7, 8, 15, 16, 18, 20}},
        {0, 'M', "YY", {0, 3, 4, 5, 6, 7, 8, 10, 12, 15, 16, 18, 20}},
        {0, 'V', "YY", {0, 3, 4, 5, 6, 7, 8, 10, 12, 15, 16, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabledTypes(station(c.station, c.company, c.role)), c.enabled)
            << "station " << c.station << " company " << c.company << " role " << c.role;
}

TEST(RegNewRules, RoleYNSeesThreeTypesInItsOwnOrder) {
    const Context c = station(0, 'D', "YN");
    // Compared unsorted, because for this role the order is part of the rule: the first usable
    // entry is also the fallback.
    EXPECT_EQ(VisibleTypes(c), (QList<int>{dtTempTag60, dtInTransit, dtTagReturn}));
    // A hidden remembered type gives the first usable visible one.
    EXPECT_EQ(InitialType(c, dtTitleRegistration), dtTempTag60);
}

TEST(RegNewRules, ADisabledTagOnlyIsReplacedAndHiddenTypesFallBack) {
    // A salvage company cannot use Tag Only: Title Only (Salvage Certificate) replaces it.
    State s = withControl(dtTagOnly);
    // Update does two jobs: it returns what is enabled, and it corrects the state passed in by
    // reference. Here only the corrected type matters, so the returned value is dropped.
    Update(station(0, 'S'), s);
    EXPECT_EQ(s.type, dtSalvageCertificate);
    // A dealer of type R: Title Registration.
    s = withControl(dtTagOnly);
    Update(station(0, 'R'), s);
    EXPECT_EQ(s.type, dtTitleRegistration);
    // Admin Flags at station type 1 is disabled: the first usable of the list.
    s = withControl(dtAdminFlags);
    Update(station(1, 'D'), s);
    EXPECT_EQ(s.type, dtTitleRegistration);
}

TEST(RegNewRules, RememberedTypeWithTheSalvageException) {
    const Context salvage = station(0, 'S');
    EXPECT_EQ(InitialType(salvage, dtDuplicateTitle), dtDuplicateTitle);
    EXPECT_EQ(InitialType(salvage, dtTagReturn), dtTagReturn);
    // Types 15 and 20 are enabled for a salvage company in the table above, yet a remembered 15 or
    // 20 still opens as Salvage Certificate. Being usable is not enough here; Duplicate Title and
    // Tag Return are the types kept.
    for (int remembered : {0, 4, 8, 9, 15, 20})
        EXPECT_EQ(InitialType(salvage, remembered), dtSalvageCertificate) << remembered;
    EXPECT_EQ(CaptionOf(TitleOnlyType(salvage)), "Salvage Certificate");
    // At station type 1 the caption stays and disabled types fall back.
    EXPECT_EQ(TitleOnlyType(station(1, 'S')), dtTitleOnly);
    EXPECT_EQ(InitialType(station(1, 'D'), dtAdminFlags), dtTitleRegistration);
    EXPECT_EQ(InitialType(station(0, 'D'), dtRenewal), dtRenewal);
}

TEST(RegNewRules, ProcessingModeRules) {
    // Station 1: 1-Step never, 2-Step unless a temporary tag or tag return.
    State s = withControl(dtTitleRegistration);
    Enabling e = Update(station(1, 'D'), s);
    EXPECT_FALSE(e.oneStep);
    EXPECT_TRUE(e.twoStep);
    s = withControl(dtTagReturn);
    EXPECT_FALSE(Update(station(1, 'D'), s).twoStep);
    // Other stations: both only with the clerk's choice (2) and a title type.
    s = withControl(dtTitleRegistration);
    e = Update(station(0, 'D', "YY", 2), s);
    EXPECT_TRUE(e.oneStep && e.twoStep && e.processingGroup);
    // The same state gives the opposite answer with processing type 1: the setting has already
    // decided the mode, so neither button is usable.
    e = Update(station(0, 'D', "YY", 1), s);
    EXPECT_FALSE(e.oneStep || e.twoStep);
    // Temporary Title Registration is the exception among the title types: 1-Step is open and
    // 2-Step is not.
    s = withControl(dtTemporaryTitleReg);
    e = Update(station(0, 'L', "YY", 2), s);
    EXPECT_TRUE(e.oneStep);
    EXPECT_FALSE(e.twoStep);
    s = withControl(dtRenewal);
    EXPECT_FALSE(Update(station(0, 'D'), s).processingGroup);
    // After a type change: the remembered mode for the title types only.
    Context c = station(0, 'D', "YY", 2);
    // A remembered 1 stands for 2-Step. It is applied after a type change only where the clerk may
    // choose the mode, which is why setting regProcTypeNew to 0 below makes it count for nothing.
    c.rememberedProc = 1;
    EXPECT_TRUE(TwoStepAfterTypeChange(c, dtTitleRegistration));
    EXPECT_TRUE(TwoStepAfterTypeChange(c, dtTitleOnly));
    EXPECT_FALSE(TwoStepAfterTypeChange(c, dtRenewal));
    c.regProcTypeNew = 0;
    EXPECT_FALSE(TwoStepAfterTypeChange(c, dtTitleRegistration));
}

TEST(RegNewRules, VinAndTitleExcludeEachOtherAndFeedPreload) {
    const Context c = station(0, 'D');
    State s = withControl(dtTitleRegistration);
    // With nothing entered, VIN, title and tag are all open. Preload stays off because there is
    // nothing to ask, and the tag type stays off because there is no tag.
    Enabling e = Update(c, s);
    EXPECT_TRUE(e.vin && e.title && e.tag);
    EXPECT_FALSE(e.preload || e.tagType || e.preloadOwnerId);
    s.vin = QStringLiteral("1FAHP2E86GG100247");
    e = Update(c, s);
    EXPECT_FALSE(e.title);
    EXPECT_TRUE(e.preload && e.inquiryResults);
    // The VIN has to be emptied before the title is set, since a filled VIN shuts the title box.
    s.vin.clear();
    s.title = QStringLiteral("MD160024");
    e = Update(c, s);
    EXPECT_FALSE(e.vin);
    EXPECT_TRUE(e.title);
    // Admin Flags: no title; Done disabled; the results choice stays usable.
    s = withControl(dtAdminFlags);
    // The title is put in on purpose: Update must empty it, not merely disable its box, or a value
    // the clerk can no longer reach would still be sent.
    s.title = QStringLiteral("MD160024");
    e = Update(c, s);
    EXPECT_TRUE(s.title.isEmpty());
    EXPECT_FALSE(e.done);
    EXPECT_TRUE(e.inquiryResults);
    // The tag type only with a tag; 60 Day Temp Tag asks for a customer ID.
    s = withControl(dtTitleRegistration);
    // A tag type without a tag is wiped by Update. That is why it is set a second time below, once
    // the tag is there.
    s.tagType = QStringLiteral("PA");
    e = Update(c, s);
    EXPECT_TRUE(s.tagType.isEmpty());
    s.tag = QStringLiteral("2DX4817");
    s.tagType = QStringLiteral("PA");
    EXPECT_TRUE(Update(c, s).tagType);
    s = withControl(dtTempTag60);
    s.tag = QStringLiteral("2DX4817");
    // For this type the tag is emptied and the customer ID box is shown and opened in its place.
    e = Update(c, s);
    EXPECT_TRUE(s.tag.isEmpty());
    EXPECT_TRUE(e.preloadOwnerId && e.ownerIdShown);
    // Without a control number nothing is usable.
    s = State{};
    e = Update(c, s);
    EXPECT_TRUE(e.allDisabled);
    EXPECT_FALSE(e.done || e.preload);
}

TEST(RegNewRules, FastEntryEnabling) {
    const Context c = station(0, 'D');
    State s = withControl(dtTitleRegistration);
    s.fastEntry = true;
    // A VIN in the ordinary box is emptied when fast entry is on, so an old value cannot reach the
    // deal beside those of the fast entry group.
    s.vin = QStringLiteral("1FAHP2E86GG100247");
    s.coOwnerId = QStringLiteral("X1");
    Enabling e = Update(c, s);
    EXPECT_TRUE(e.fastGroup);
    EXPECT_FALSE(e.ownerGroup || e.vehicleGroup || e.preload);
    EXPECT_TRUE(s.vin.isEmpty());
    // No owner type is chosen yet, so the owner ID is shut and the co-owner ID entered above is
    // emptied.
    EXPECT_FALSE(e.fastOwnerId);
    EXPECT_TRUE(s.coOwnerId.isEmpty());
    s.ownerType = QStringLiteral("C");
    e = Update(c, s);
    EXPECT_TRUE(e.fastOwnerId);
    EXPECT_FALSE(e.fastCoOwnerId);
    s.ownerType = QStringLiteral("I");
    EXPECT_TRUE(Update(c, s).fastCoOwnerId);
    s = withControl(dtRenewal);
    // The check box alone does not open the group; the deal type must support fast entry, and
    // Renewal does not.
    s.fastEntry = true;
    EXPECT_FALSE(Update(c, s).fastGroup);

    FastEntryLists l = FastEntryListsOf(dtMetalTag30);
    // An entry holds the shown text and its code, separated by a bar. This type has a single
    // entry, while Title Registration below has three and none preselected, so the clerk has to
    // pick.
    EXPECT_EQ(l.registrationTypes, QStringList{"TAG ONLY|NR"});
    EXPECT_EQ(l.vehicleSelected, "U");
    l = FastEntryListsOf(dtTagReturn);
    EXPECT_EQ(l.registrationSelected, "CP");
    l = FastEntryListsOf(dtTitleRegistration);
    EXPECT_EQ(l.registrationTypes.size(), 3);
    EXPECT_TRUE(l.registrationSelected.isEmpty() && l.vehicleSelected.isEmpty());
}

TEST(RegNewRules, KeyFilters) {
    // These characters are refused in the tag box. Hyphen, space, # and * in the next loop are
    // accepted, since tags may contain them.
    for (QChar c : QStringLiteral("%();<>@[\\]^_`{|}~"))
        EXPECT_FALSE(TagKeyAllowed(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("AZ09 -#*"))
        EXPECT_TRUE(TagKeyAllowed(c));
    for (QChar c : QStringLiteral("aZ5"))
        EXPECT_TRUE(FieldKeyAllowed(c));
    // Editing keys arrive as ASCII control codes: 8 is backspace, and 3, 22, 24 and 26 are Ctrl+C,
    // Ctrl+V, Ctrl+X and Ctrl+Z. A filter that refused them would stop the clerk from correcting
    // or pasting a value.
    for (ushort u : {8, 3, 22, 24, 26})
        EXPECT_TRUE(FieldKeyAllowed(QChar(u)));
    for (QChar c : QStringLiteral(" -.'?"))
        EXPECT_FALSE(FieldKeyAllowed(c));
}

TEST(RegNewRules, PreloadRows) {
    State s = withControl(dtRenewal);
    s.tag = QStringLiteral("2DX4817");
    s.tagType = QStringLiteral("PA");
    s.title = QStringLiteral("MD160024");
    // A tag and a title together give two rows, the tag first. Each reference is the control
    // number plus the letter that also goes into TransferOption, so A0000001 gives A0000001O and
    // A0000001V.
    QList<PreloadRow> rows = PreloadRows(s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].reference, "A0000001O");
    EXPECT_EQ(rows[0].fields.value("LicenseReq"), "2DX4817");
    EXPECT_EQ(rows[0].fields.value("DealerReq"), "PA");
    EXPECT_EQ(rows[0].fields.value("TransferOption"), "O");
    EXPECT_EQ(rows[0].fields.value("QEL7"), "SR");
    EXPECT_EQ(rows[1].reference, "A0000001V");
    EXPECT_EQ(rows[1].fields.value("TitleReq"), "MD160024");
    EXPECT_EQ(rows[1].fields.value("TransferOption"), "V");

    s = withControl(dtAdminFlags);
    s.vin = QStringLiteral("1FAHP2E86GG100247");
    rows = PreloadRows(s);
    ASSERT_EQ(rows.size(), 1);
    // Admin Flags go by the VIN as well, but with transfer option A and a reason code, which sets
    // them apart from an ordinary vehicle inquiry.
    EXPECT_EQ(rows[0].fields.value("TransferOption"), "A");
    EXPECT_EQ(rows[0].fields.value("ReasonCode"), "AF");
    s = withControl(dtTagOnly);
    s.title = QStringLiteral("MD160024");
    EXPECT_EQ(PreloadRows(s)[0].fields.value("QEL7"), "NR");
    s = withControl(dtTagReturn);
    s.tag = QStringLiteral("2DX4817");
    EXPECT_EQ(PreloadRows(s)[0].fields.value("ReasonCode"), "CP");
    s = withControl(dtInTransit);
    s.preloadOwnerId = QStringLiteral("J52018473629");
    // No tag is set here, yet a row with the O reference is made: a customer ID alone is enough,
    // and it travels in NameReq.
    rows = PreloadRows(s);
    EXPECT_EQ(rows[0].reference, "A0000001O");
    EXPECT_EQ(rows[0].fields.value("NameReq"), "J52018473629");
}

TEST(RegNewRules, DoneValuesByType) {
    struct Case {
        int type;
        bool twoStep;
        const char *transType, *status, *plateTagCode, *vehicleStatus;
    };
    // The 2-Step flag turns TransType from REGT into PEND for the title types, and Renewal has
    // RENC. KEPT is the plate code already in the deal: Title Registration leaves it as it is, and
    // the other rows replace it with their own code.
    const Case cases[] = {
        {dtTitleRegistration, true, "PEND", "J", "KEPT", ""}, {dtTitleRegistration, false, "REGT", "J", "KEPT", ""},
        {dtDuplicateTitle, false, "REGT", "J", "LR", ""},     {dtRenewal, false, "RENC", "J", "SR", ""},
        {dtSalvageCertificate, true, "PEND", "J", "LG", ""},   {dtTagOnly, false, "REGT", "J", "NR", "U"},
        {dtMetalTag30, false, "REGT", "J", "NR", "U"},        {dtAdminFlags, false, "REGT", "O", "AF", ""},
        {dtTagTransfer, false, "REGT", "J", "GT", "U"},       {dtAddressChange, false, "REGT", "J", "MA", ""},
    };
    for (const Case& c : cases) {
        const auto v = DoneValues(c.type, c.twoStep, false, "MANM", "KEPT");
        EXPECT_EQ(v.value("TransType"), c.transType) << c.type;
        EXPECT_EQ(v.value("TransactionStatus"), c.status) << c.type;
        EXPECT_EQ(v.value("PlateTagCode"), c.plateTagCode) << c.type;
        // value() gives an empty string for a missing key too, so an empty expectation here does
        // not tell a field left out from one written blank.
        EXPECT_EQ(v.value("VehicleStatus"), c.vehicleStatus) << c.type;
        EXPECT_EQ(v.value("MsgInd"), "MANM");
    }
    // The third argument says whether a preload succeeded. For Tag Return it decides between
    // MultiDate 20 and 21.
    EXPECT_EQ(DoneValues(dtTagReturn, false, true, "MANM", "").value("MultiDate"), "20");
    EXPECT_EQ(DoneValues(dtTagReturn, false, false, "MANM", "").value("MultiDate"), "21");
    EXPECT_EQ(DoneValues(dtTemporaryTitleReg, false, false, "MANM", "").value("PlateEmissionCode"), "Y");
    EXPECT_EQ(DoneValues(dtMetalTag30, false, false, "MANM", "").value("EmisTestType"), "Y");
    EXPECT_TRUE(RowOf(dtAdminFlags).noDefaults);
    EXPECT_TRUE(RowOf(dtDuplicateRegistration).renewalMaker);
}

TEST(RegNewRules, FastEntryValues) {
    State s = withControl(dtTitleRegistration);
    s.ownerType = QStringLiteral("L");
    s.vehicleType = QStringLiteral("U");
    s.lienholders = QStringLiteral("N");
    auto v = FastEntryValues(s);
    EXPECT_EQ(v.value("Own1Type"), "L");
    EXPECT_EQ(v.value("OwnChg1"), "A");
    EXPECT_EQ(v.value("OwnNames"), "1");
    // Asks for the key and not for an empty value: boxes left blank must contribute no field, or
    // they would overwrite what the deal already holds.
    EXPECT_FALSE(v.contains("OwnSupp1") || v.contains("VehVIN") || v.contains("PlateTagCode"));
    s.ownerType = QStringLiteral("I");
    s.ownerId = QStringLiteral("J52018473629");
    s.coOwnerId = QStringLiteral("S53091227731");
    v = FastEntryValues(s);
    EXPECT_EQ(v.value("OwnSupp1"), "J52018473629");
    EXPECT_FALSE(v.contains("OwnChg1"));
    // The count follows the co-owner ID: 1 without it, 2 once it is filled.
    EXPECT_EQ(v.value("OwnNames"), "2");
    EXPECT_EQ(v.value("OwnSupp2"), "S53091227731");
}

// Decodes with table look-ups that know make FORD -> FORD, bodies 4D (as
// Polk code) and CC (as DMV code), with classes A, M, T and X.
TEST(RegNewRules, DecodeValues) {
    DecodeLookups l;
    l.dmvMakeOfPolk = [](const QString& make) { return make == "FORD" ? QStringLiteral("FORD") : QString(); };
    l.bodyKnown = [](const QString& body) { return body == "4D" || body == "CC" || body == "MC" || body == "PK"; };
    // Bodies without a class of their own answer X, which the next look-up does not know. That is
    // how body CC is written to the deal while VehType is left out.
    l.bodyVehicleClass = [](const QString& body) {
        return body == "4D" ? QStringLiteral("A") : body == "MC" ? QStringLiteral("M") : body == "PK" ? QStringLiteral("T") : QStringLiteral("X");
    };
    l.vehicleClassKnown = [](const QString& c) { return c == "A" || c == "M" || c == "T"; };
    struct Case {
        Decode d;
        const char* rated;
        const char *make, *body, *type, *year, *gvw, *gross;
    };
    const char* none = "<none>";
    // Two-digit years split between 49, which gives 2049, and 51, which gives 1951; X1 gives a
    // blank. Without a rated weight, 3500 gives gross 3700 and 6000 gives 3701, while 9999 writes
    // neither weight. A typed weight takes precedence even when it is not a number: ABC gives 0,
    // not the decoded 5000. Body PK gets class T at 7000 but no class at 6000.
    const Case cases[] = {
        {{"FORD", "4D", "16", 9999, 0, true}, "4200", "FORD", "4D", "A", "2016", "4200", "3701"},
        {{"FORD", "4D", "49", 9999, 0, true}, "", "FORD", "4D", "A", "2049", none, none},
        {{"FORD", "CC", "51", 3500, 0, true}, "", "FORD", "CC", none, "1951", "3500", "3700"},
        {{"FORD", "ZZ", "X1", 0, 0, true}, "", "FORD", "", none, "", "0", none},
        {{"FORD", "MC", "20", 600, 0, true}, "", "FORD", "MC", "M", "2020", "600", "3700"},
        {{"FORD", "PK", "20", 7000, 0, true}, "", "FORD", "PK", "T", "2020", "7000", "3701"},
        {{"FORD", "PK", "20", 6000, 0, true}, "", "FORD", "PK", none, "2020", "6000", "3701"},
        {{"FORD", "4D", "20", 5000, 0, true}, "ABC", "FORD", "4D", "A", "2020", "0", none},
    };
    for (const Case& c : cases) {
        const auto v = DecodeValues(c.d, c.rated, l);
        // The marker separates a field that is not written from one written blank. Body ZZ, for
        // example, writes an empty VehBody but no VehType at all.
        const auto get = [&](const char* f) { return v.value(f, none); };
        EXPECT_EQ(get("VehMake"), c.make);
        EXPECT_EQ(get("VehBody"), c.body) << c.d.body.toStdString();
        EXPECT_EQ(get("VehType"), c.type) << c.d.body.toStdString();
        EXPECT_EQ(get("VehYear"), c.year) << c.d.year.toStdString();
        EXPECT_EQ(get("VehGVW"), c.gvw) << c.d.weight;
        EXPECT_EQ(get("VehGrossWeight"), c.gross) << c.d.weight;
    }
    // A decode that is not clean writes nothing.
    EXPECT_TRUE(DecodeValues({"FORD", "4D", "16", 3000, 1, false}, "", l).isEmpty());
}

// Preload keeps back the VIN its box's test calls invalid, with the words
// the inquiry window uses for its own VIN box; any other VIN goes.
TEST(RegNewRules, PreloadRefusesTheVinTheBoxCallsInvalid) {
    // Only `decoded` is set. Make, body and year stay empty and the remaining defaults do not
    // amount to a match, so this stands for a decoder that ran and found nothing.
    VinDecodeResult noMatch;
    noMatch.decoded = true;
    const auto unmatched = [noMatch](const QString&) { return std::optional<VinDecodeResult>(noMatch); };
    VinDecodeResult clean = noMatch;
    // Status 0 alone turns the result into an accepted one, even though make, body and year are
    // still empty.
    clean.status = 0;
    const auto decodes = [clean](const QString&) { return std::optional<VinDecodeResult>(clean); };
    EXPECT_EQ(PreloadVinRefusal("ZZZZZZZZZZZZZZZZZ", unmatched),
              "The VIN box holds ZZZZZZZZZZZZZZZZZ, which the VIN decoder cannot match to a vehicle. Correct the "
              "VIN, or clear the box, and press Preload again; nothing was sent.");
    // No decoder is passed: a question mark in the VIN is enough for a refusal, and it has its own
    // wording.
    EXPECT_EQ(PreloadVinRefusal("1FAHP2E8?GG100247", nullptr),
              "The VIN box holds 1FAHP2E8?GG100247, with a \"?\" for a character not known. Correct the VIN, or "
              "clear the box, and press Preload again; nothing was sent.");
    // These are let through: an empty box, a VIN too short to judge even though the decoder finds
    // no match, a VIN that decodes, and a full VIN when there is no decoder to ask.
    for (const auto& [vin, decode] :
         {std::pair<QString, std::function<std::optional<VinDecodeResult>(const QString&)>>{"", unmatched},
          {"1FAH", unmatched},
          {"1FAHP2E86GG100247", decodes},
          {"1FAHP2E86GG100247", nullptr}})
        EXPECT_TRUE(PreloadVinRefusal(vin, decode).isEmpty()) << vin.toStdString();
}

TEST(RegNewRules, VinTestAndRememberedChoices) {
    // A decode of the library: make, body, year, status, check digit.
    const auto decoder = [](const QString& make, const QString& body, const QString& year, int status,
                            bool checkDigit) {
        VinDecodeResult d;
        d.decoded = true;
        d.make = make;
        d.body = body;
        d.year = year;
        d.status = status;
        d.checkDigitValid = checkDigit;
        // The result is captured by value because `d` is gone once this lambda returns; a
        // reference would dangle when VinTest calls the decoder.
        return [d](const QString&) { return std::optional<VinDecodeResult>(d); };
    };
    // The answers are 2 for an empty box, 1 for an invalid VIN and 0 for one with no objection. A
    // short VIN gives 0, so the clerk is not stopped over it.
    EXPECT_EQ(VinTest("", nullptr), 2);
    EXPECT_EQ(VinTest("1FAHP2E8?GG100247", nullptr), 1);
    EXPECT_EQ(VinTest("1FAH", nullptr), 0);
    EXPECT_EQ(VinTest("1FAHP2E86GG100247", decoder("", "", "", 2, true)), 0);
    EXPECT_EQ(VinTest("1FAHP2E86GG100247", decoder("FORD", "4D", "16", 1, false)), 0);
    EXPECT_EQ(VinTest("1FAHP2E86GG100247", decoder("", "", "", 0, false)), 0);
    // A VIN is invalid when three things meet: a wrong check digit, a status other than 0, and a
    // gap in make, body or year. The cases above each lack one of them and give 0; the next has
    // make and year but no body, and gives 1.
    EXPECT_EQ(VinTest("1FAHP2E86GG100247", decoder("", "", "", 2, false)), 1);
    EXPECT_EQ(VinTest("1FAHP2E86GG100247", decoder("FORD", "", "16", 1, false)), 1);

    const Remembered created{0, 0, 0, 1};
    // The second value changes from 0 to 1, so the mode is written. The same change with Renewal
    // below is not, because that type has no mode to remember, while its other changed values are.
    RememberWrites w = ToRemember(created, {0, 1, 0, 1}, dtTitleRegistration);
    EXPECT_TRUE(w.transProc);
    EXPECT_FALSE(w.inqResults || w.defTemplate);
    w = ToRemember(created, {4, 1, 2, 0}, dtRenewal);
    EXPECT_FALSE(w.transProc);
    EXPECT_TRUE(w.inqResults && w.defTemplate);
    // The stored results choice and the print setting count in opposite directions: 0 and 2 change
    // places and 1 stays 1.
    EXPECT_EQ(PreloadPrintOf(0), 2);
    EXPECT_EQ(PreloadPrintOf(1), 1);
    EXPECT_EQ(PreloadPrintOf(2), 0);
}
