// The pure rules of deal loading and saving: classification of a deal into
// loaders, page type, pages and validation groups; the status letter; and
// the values derived on load and save.

#include "entry/model/fields/DealBinding.h"
#include "entry/model/rules/DealRules.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace DealRules;

namespace {

// Turns the pages into one line of short names, so that a table row can state pages and their
// order as text, for instance "Own Veh Tag +Return". The return mark is not a page but a flag of
// DealPages, and is put last.
QString pageNames(const DealPages& p) {
    static const QHash<EntryPage, QString> names{
        {EntryPage::Owner, "Own"},       {EntryPage::Vehicle, "Veh"},     {EntryPage::Lien, "Lien"},
        {EntryPage::TagSticker, "Tag"},  {EntryPage::Duplicate, "Dup"},   {EntryPage::Renewal, "Ren"},
        {EntryPage::AdminFlags, "AF"},   {EntryPage::SafetyInspection, "SI"}, {EntryPage::Beneficiary, "Ben"},
        {EntryPage::Documents, "Docs"},  {EntryPage::AddressChange, "AC"}};
    QStringList out;
    // Keeps the order of p.shown, so a page in the wrong place fails the comparison. A page
    // missing from the names gives an empty word, which shows up as an extra blank.
    for (EntryPage page : p.shown)
        out << names.value(page);
    if (p.tagStickerReturn)
        out << "+Return";
    return out.join(' ');
}

} // namespace

// One deal type with what each classification step must give for it. The kind and the company
// belong to the key, because the same type can come out differently under another kind or company.
// A secondary of "-" means that the type has no second loader.
struct ClassRow {
    const char* type;
    TransTypeKind kind;
    char company;
    const char* primary;
    const char* secondary;
    int pageType;
    const char* pages;
    int groupSet;
    const char* groups;
};

// Follows the classification in the order its results build on each other: the type code gives the
// loaders; kind and code give the page type, which feeds the choice of pages; kind and code also
// give the group set, which becomes the enabled groups together with company and page type.
TEST(DealRulesClassification, OneTableOfTypeKindAndCompany) {
    using K = TransTypeKind;
    // Some rows are pairs that isolate one input. N for company S has the same page type and group
    // set as for D, yet loses the Tag and Ben pages and the lien and plate groups. SI has page
    // type 17 under both kinds, but group set 9 under Renc and 0 under Pend. LD and UN share group
    // set 4 and differ in the lien group, so the set alone does not decide the groups.
    const ClassRow rows[] = {
        {"N", K::Regt, 'D', "RegTitleLoader", "ldrRegTitle", 0, "Own Veh Lien Tag Ben", 0,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup LienValGroup PlateValGroup"},
        {"N", K::Regt, 'S', "RegTitleLoader", "ldrRegTitle", 0, "Own Veh Lien", 0,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup"},
        {"L", K::Pend, 'D', "RegTitleLoader", "ldrRegTitle", 8, "Own Veh Lien Ben", 3,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup LienValGroup"},
        {"LD", K::Regt, 'D', "RegTitleLoader", "ldrRegTitle", 9, "Own Veh Lien Ben", 4,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup"},
        {"UN", K::Regt, 'S', "RegTitleLoader", "ldrRegTitle", 0, "Own Veh Lien", 4,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup LienValGroup"},
        {"LR", K::Regt, 'D', "RegDuplicateTitleLoader", "-", 3, "Dup", 2, "DuplicateTitleValGroup"},
        {"NR", K::Regt, 'D', "RegTitleLoader", "ldrRegTitle", 12, "Own Veh Tag", 5,
         "OwnerValGroup VehicleValGroup PlateValGroup"},
        {"CP", K::Regt, 'D', "RegTitleLoader", "ldrRegTitle", 16, "Own Veh Tag +Return", 6,
         "OwnerValGroup VehicleValGroup PlateValGroup"},
        {"X", K::Regt, 'D', "RegTitle60dayTempTagLoader", "ldrRegTitle", 10, "Own Veh Tag", 7,
         "OwnerValGroup VehicleValGroup PlateValGroup"},
        {"XI", K::Regt, 'D', "RegTitle60dayTempTagLoader", "ldrRegTitle", 11, "Own Veh Tag", 8,
         "OwnerValGroup VehicleValGroup PlateValGroup"},
        {"GT", K::Regt, 'D', "RegTitleLoader", "ldrRegTitle", 18, "Own Veh Tag", 10,
         "OwnerValGroup VehicleValGroup PlateValGroup"},
        {"AF", K::Regt, 'D', "ldrAF", "-", 15, "AF", 0,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup LienValGroup PlateValGroup"},
        {"MA", K::Regt, 'D', "ldrAddCh", "ldrAddCh", 20, "AC", 11, "ACValidateGroup"},
        {"SR", K::Reni, 'D', "RegRenewalLoader", "-", 4, "Ren", 1, "RenewValGroup"},
        {"SI", K::Renc, 'D', "ldrSILoader", "-", 17, "SI", 9, "SIValidateGroup"},
        {"SI", K::Pend, 'D', "ldrSILoader", "-", 17, "SI", 0,
         "OwnerValGroup VehicleValGroup BeneficiaryValGroup LienValGroup PlateValGroup"},
    };
    for (const ClassRow& r : rows) {
        const QString code = QString::fromLatin1(r.type);
        SCOPED_TRACE(code.toStdString() + " kind " + std::to_string(int(r.kind)) + " company " + r.company);
        EXPECT_EQ(DealBinding::loaderName(DealBinding::primaryLoaderFor(code)), r.primary);
        const LoaderId second = DealBinding::secondaryLoaderFor(code);
        // LoaderId::Count stands for no loader. It is tested first, so loaderName is not asked for
        // a name it would have to invent.
        EXPECT_EQ(second == LoaderId::Count ? QString("-") : DealBinding::loaderName(second), r.secondary);
        const int t = DealPageType(r.kind, code);
        EXPECT_EQ(t, r.pageType);
        PageInputs in;
        // Uses the computed page type, not the one in the row, so the steps are tested as a chain:
        // a wrong page type can also show up as wrong pages and groups.
        in.pageType = t;
        in.plateTagCode = code;
        in.companyType = QChar(r.company);
        in.ownerTypeCode = "I";
        in.numberOfOwners = "1";
        in.status = "I";
        EXPECT_EQ(pageNames(ShowDealPages(in)), r.pages);
        const int g = DealGroupSet(r.kind, code);
        EXPECT_EQ(g, r.groupSet);
        EXPECT_EQ(EnabledGroups(g, QChar(r.company), t).join(' '), r.groups);
    }
}

// One set of inputs is changed step by step, so each expectation also rests on the values set
// before it. Fields not assigned here keep the defaults of PageInputs.
TEST(DealRulesClassification, BeneficiaryAndDocumentsFollowOwnersStatusAndStation) {
    PageInputs in;
    in.ownerTypeCode = "I";
    // With two owners the Ben page goes, and status T brings the Docs page.
    in.numberOfOwners = "2";
    in.status = "T";
    EXPECT_EQ(pageNames(ShowDealPages(in)), "Own Veh Lien Tag Docs");
    // Station type 1 takes the Docs page away again although the status is still T.
    in.stationType = 1;
    EXPECT_EQ(pageNames(ShowDealPages(in)), "Own Veh Lien Tag");
    // A single owner is not enough for the Ben page: with owner type L it stays away.
    in.ownerTypeCode = "L";
    in.numberOfOwners = "1";
    EXPECT_EQ(pageNames(ShowDealPages(in)), "Own Veh Lien Tag");
    // Back at station type 0 and still with status T, page type 10 shows no Docs page, so the
    // status alone does not bring it.
    in.pageType = 10;
    in.plateTagCode = "X";
    in.stationType = 0;
    EXPECT_EQ(pageNames(ShowDealPages(in)), "Own Veh Tag");
}

TEST(DealRulesStatus, TheLetterFollowsTheValidity) {
    struct Row {
        const char* from;
        bool valid;
        int station;
        bool correction;
        const char* to;
        // Not the same as a different letter: O, valid, stays O and is still reported as changed,
        // while N, valid, stays N and is not. Callers cannot derive it by comparing the two
        // letters.
        bool changed;
    };
    const Row rows[] = {
        {"T", true, 0, false, "T", false},  {"T", false, 0, false, "T", false},
        {"P", true, 1, false, "P", false},  {"P", false, 1, false, "P", false},
        {"I", true, 0, false, "N", true},   {"I", false, 0, false, "I", false},
        {"J", true, 0, false, "O", true},   {"J", false, 0, false, "J", false},
        {"N", true, 0, false, "N", false},  {"N", false, 0, false, "I", true},
        {"O", true, 0, false, "O", true},   {"O", false, 0, false, "J", true},
        {"P", true, 0, false, "R", true},   {"P", false, 0, false, "P", true},
        {"R", true, 0, false, "R", true},   {"R", false, 0, false, "P", true},
        {"Y", true, 0, true, "Z", true},    {"Y", false, 0, true, "Y", true},
        {"Z", true, 0, true, "Z", true},    {"Z", false, 0, true, "Y", true},
        {"Y", true, 0, false, "Y", false},  {"I", true, 0, true, "I", true},
        {"N", false, 0, true, "N", true},   {"X", true, 0, false, "X", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.from) + (r.valid ? " valid" : " invalid") + " station " + std::to_string(r.station)
                     + (r.correction ? " correction" : ""));
        const StatusMove m = UpdateDealStatusFromValidity(r.from, r.valid, r.station, r.correction);
        EXPECT_EQ(m.status, r.to);
        EXPECT_EQ(m.changed, r.changed);
    }
}

TEST(DealRulesStatus, EstimateFees) {
    EXPECT_TRUE(EstimatedFeesEnabled(true, "X", "N"));
    EXPECT_TRUE(EstimatedFeesEnabled(true, "XI", "I"));
    EXPECT_FALSE(EstimatedFeesEnabled(false, "X", "N"));
    EXPECT_FALSE(EstimatedFeesEnabled(true, "X", "T"));
    EXPECT_FALSE(EstimatedFeesEnabled(true, "N", "N"));
}

TEST(DealRulesDerivation, OwnerNamesOfElevenAndTwentyFiveCharacters) {
    const QString eleven = "JOHN ALBERT";
    // Five characters longer than the first-name field of owner 2 takes, so the split shows: the
    // first 20 letters, A to T, go to own2First and the remaining U to Y to own2Middle. The 11
    // characters of owner 1 fit into the first field and leave the middle one empty.
    const QString twentyFive = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    OwnerRow r = OwnerNamesToRow("I", {eleven, "SMITH", twentyFive, "JONES"}, false);
    EXPECT_EQ(r.own1First, eleven);
    EXPECT_EQ(r.own1Middle, "");
    EXPECT_EQ(r.own2First, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(r.own2Middle, "UVWXY");
    EXPECT_EQ(r.own1Last, "SMITH");
    EXPECT_EQ(r.own2Last, "JONES");
    // OwnerNamesToRow is not given the number of owners, so the row gets it here. Reading back
    // needs it: without two owners the names of owner 2 come back empty.
    r.ownNames = "2";
    const OwnerNames back = OwnerNamesFromRow(r);
    EXPECT_EQ(back.own1Name, eleven);
    // The 20 and 5 characters are joined with nothing between them; a blank added there would
    // break a name cut in the middle of a word.
    EXPECT_EQ(back.own2FirstMiddle, twentyFive);

    // A company: its name in Own1LastName, the continuation in Own2LastName;
    // owner 2 only with two owners, and emptied otherwise.
    OwnerRow c = OwnerNamesToRow("C", {"ACME LEASING", "OF MARYLAND", "BOB", "BROWN"}, false);
    // own2Last holds the company's continuation here, so the names given for owner 2 have no place
    // and are dropped.
    EXPECT_EQ(c.own1Last, "ACME LEASING");
    EXPECT_EQ(c.own2Last, "OF MARYLAND");
    EXPECT_EQ(c.own2First, "");
    // The count of owners was not set in this row. The continuation returns as owner 1's last name
    // and must not show up as owner 2's as well.
    const OwnerNames cn = OwnerNamesFromRow(c);
    EXPECT_EQ(cn.own1Name, "ACME LEASING");
    EXPECT_EQ(cn.own1Last, "OF MARYLAND");
    EXPECT_EQ(cn.own2FirstMiddle, "");
    EXPECT_EQ(cn.own2Last, "");
}

TEST(DealRulesDerivation, GrossWeightWarrantyAndColours) {
    // The sign is kept in the last digit of the stored number: 3700 is shown as -3700 and 3701 as
    // +3700. Storing reverses it, so +3700 becomes 3701 again.
    EXPECT_EQ(DealSnapshot::prevGrossWeightShown("3700"), "-3700");
    EXPECT_EQ(DealSnapshot::prevGrossWeightShown("3701"), "+3700");
    EXPECT_EQ(DealSnapshot::prevGrossWeightStored("-3700"), "3700");
    EXPECT_EQ(DealSnapshot::prevGrossWeightStored("+3700"), "3701");

    // The first two characters stay, and the third is Y for index 0, N for index 1 and absent for
    // -1. A stored value shorter than two characters is replaced by ZZ rather than filled up, so A
    // with index 0 gives ZZY, not AZY. An existing third letter is overwritten: ZZN becomes ZZY.
    struct W { const char* stored; int index; const char* saved; };
    for (const W& w : {W{"AB", 0, "ABY"}, W{"", 1, "ZZN"}, W{"A", 0, "ZZY"}, W{"ZZN", 0, "ZZY"}, W{"ABY", -1, "AB"}})
        EXPECT_EQ(WarrantyStored(w.stored, w.index), w.saved) << w.stored;
    // Reads the third letter back as the index. A missing letter and one that is neither Y nor N
    // both give -1, nothing picked.
    EXPECT_EQ(CourtesyDeliveryIndex("ZZY"), 0);
    EXPECT_EQ(CourtesyDeliveryIndex("ZZN"), 1);
    EXPECT_EQ(CourtesyDeliveryIndex("ZZ"), -1);
    EXPECT_EQ(CourtesyDeliveryIndex("ZZQ"), -1);

    // Each colour takes three characters of the field; a field of three has no second colour and
    // gives an empty one.
    EXPECT_EQ(ColorsFromField("BLKWHI"), std::make_pair(QString("BLK"), QString("WHI")));
    EXPECT_EQ(ColorsFromField("BLK"), std::make_pair(QString("BLK"), QString()));
    EXPECT_EQ(ColorsToField("BLK", "", false), "BLK");
    EXPECT_EQ(ColorsToField("BLK", "WHI", true), "BLKWHI");
}

TEST(DealRulesDerivation, LienNamesBeneficiaryAndCountries) {
    // The code is added in parentheses only when the last argument asks for it and there is a
    // name; an empty name stays empty instead of showing a bare code.
    EXPECT_EQ(LienNameShown("ACME BANK", "123", true), "ACME BANK (123)");
    EXPECT_EQ(LienNameShown("ACME BANK", "123", false), "ACME BANK");
    EXPECT_EQ(LienNameShown("", "123", true), "");
    // A name stored with the blank that stood before its code shows the list item again.
    EXPECT_EQ(LienNameShown("ACME BANK ", "123", true), "ACME BANK (123)");
    struct StoredCase {
        const char* boxText;
        QStringList items;
        const char* stored;
    };
    // The second item has parentheses inside its name as well as around its code, so cutting at
    // the first one would shorten the name to BANK.
    const QStringList items{"ACME BANK (123)", "BANK (USA) NA (B01)"};
    // Only the last parenthesis goes, with the blank before it: "BANK (USA) NA (B01)" is stored as
    // "BANK (USA) NA". It goes with an empty item list too, and also from typed text that matches
    // no item, as NEW LENDER shows.
    for (const StoredCase& c : {StoredCase{"ACME BANK (123)", items, "ACME BANK"},
                                StoredCase{"ACME BANK (123)", {}, "ACME BANK"},
                                StoredCase{"BANK (USA) NA (B01)", items, "BANK (USA) NA"},
                                StoredCase{"NEW LENDER (SEE NOTE)", items, "NEW LENDER"},
                                StoredCase{"ACME BANK", items, "ACME BANK"},
                                StoredCase{"", items, ""}})
        EXPECT_EQ(LienNameStored(c.boxText, c.items), c.stored) << c.boxText;

    // The first argument packs suffix, relation and date of birth with slashes between them.
    // Splitting it sets decoded and makes the beneficiary a person, type I.
    const Beneficiary b = BeneficiaryFromRow("JR/SON/20010101", "TOM", "SMITH");
    EXPECT_TRUE(b.decoded);
    EXPECT_EQ(b.suffix, "JR");
    EXPECT_EQ(b.relation, "SON");
    EXPECT_EQ(b.dob, "20010101");
    EXPECT_EQ(b.type, "I");
    EXPECT_EQ(b.first, "TOM");
    EXPECT_EQ(b.last, "SMITH");
    // With nothing packed and no first name, the row is read as a company, and its name moves from
    // the last-name column to first.
    const Beneficiary company = BeneficiaryFromRow("", "", "ACME TRUST");
    EXPECT_FALSE(company.decoded);
    EXPECT_EQ(company.type, "C");
    EXPECT_EQ(company.first, "ACME TRUST");
    const BeneficiaryRow br = BeneficiaryToRow("I", "TOM", "SMITH", "JR", "SON", "20010101");
    EXPECT_EQ(br.ownA2MiddleName, "JR/SON/20010101");
    EXPECT_EQ(br.timeAddress1, "TOM");
    EXPECT_EQ(br.timeAddress2, "SMITH");
    // The reverse of reading a company: the name goes to timeAddress2, and the last name passed
    // along is dropped. With an empty type, in the check further down, not even the name is
    // written.
    const BeneficiaryRow bc = BeneficiaryToRow("C", "ACME TRUST", "IGNORED", "", "", "");
    EXPECT_EQ(bc.timeAddress1, "");
    EXPECT_EQ(bc.timeAddress2, "ACME TRUST");
    EXPECT_EQ(BeneficiaryToRow("", "X", "Y", "", "", "").timeAddress2, "");

    // The bar separates the two countries. Without one the whole text is the first country, and a
    // leading bar means that just the second is given. Codes differ in length, so the split cannot
    // go by position.
    EXPECT_EQ(SplitInsAgentNo("CAN"), std::make_pair(QString("CAN"), QString()));
    EXPECT_EQ(SplitInsAgentNo("CAN|MEX"), std::make_pair(QString("CAN"), QString("MEX")));
    EXPECT_EQ(SplitInsAgentNo("|MEX"), std::make_pair(QString(), QString("MEX")));
    // Haiti's code has two letters, the US government agencies' four.
    EXPECT_EQ(SplitInsAgentNo("HA|CAN"), std::make_pair(QString("HA"), QString("CAN")));
    EXPECT_EQ(SplitInsAgentNo("USGA|HA"), std::make_pair(QString("USGA"), QString("HA")));
    // Each country comes with a flag. Where the flag is false, the value passed is ignored and
    // that part is taken from the old field, the last argument: CAN is not used and OLD stays in
    // front of MEX.
    EXPECT_EQ(JoinInsAgentNo(true, "CAN", true, "MEX", ""), "CAN|MEX");
    EXPECT_EQ(JoinInsAgentNo(false, "CAN", true, "MEX", "OLD"), "OLD|MEX");

    // The slash is written even when both parts are empty, so an empty pair is stored as "/" and
    // not as an empty text.
    EXPECT_EQ(SplitTradeBody("20240101/MD"), std::make_pair(QString("20240101"), QString("MD")));
    EXPECT_EQ(JoinTradeBody("20240101", "MD"), "20240101/MD");
    EXPECT_EQ(JoinTradeBody("", ""), "/");
}

TEST(DealRulesDerivation, AddressChangeCodesBothWays) {
    struct Load { const char* type; const char* check; const char* chg; bool owner; bool lessee; };
    for (const Load& l : {Load{"I", "B", "", true, false}, Load{"I", "A", "A", false, false},
                          Load{"C", "", "A", true, false},  Load{"C", "", "B", true, true},
                          Load{"C", "", "L", false, true},  Load{"L", "C", "B", false, true},
                          Load{"L", "", "A", true, false},  Load{"I", "", "", false, false}}) {
        const AddressBoxes b = AddressBoxesFromRow(l.type, l.check, l.chg);
        EXPECT_EQ(b.ownerA, l.owner) << l.type << l.check << l.chg;
        EXPECT_EQ(b.lesseeA, l.lessee) << l.type << l.check << l.chg;
    }
    struct Save { const char* type; bool owner; bool lessee; bool tempTag; const char* lesseeType; const char* n;
                  const char* check; const char* chg; };
    for (const Save& s : {Save{"I", true, false, false, "", "", "A", ""}, Save{"I", false, false, true, "", "", "A", ""},
                          Save{"I", false, false, false, "", "", "", ""}, Save{"C", true, false, false, "", "", "", "A"},
                          Save{"L", false, true, false, "I", "1", "C", ""}, Save{"L", true, true, false, "I", "1", "C", "A"},
                          Save{"L", true, true, false, "C", "1", "", "B"}, Save{"L", false, true, false, "I", "2", "", "L"},
                          Save{"L", true, false, false, "", "", "", "A"}}) {
        const AddressCodes c = AddressCodesToRow(s.type, {s.owner, s.lessee}, s.tempTag, s.lesseeType, s.n);
        EXPECT_EQ(c.ownCheck, s.check) << s.type << s.owner << s.lessee;
        EXPECT_EQ(c.ownChg1, s.chg) << s.type << s.owner << s.lessee;
    }
    // The mailing action: "Update Address" with U and a blank street gives D.
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, true, "U", "  "), "D");
    // The action is U, D or N, and the first flag being true is common to the lettered results.
    // With the second flag true, U gives F with a street and D without one, where blanks count as
    // no street, and D gives E. With it false, U gives H and D gives G. N leaves A standing, and
    // with both flags false the result is empty.
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, true, "U", "1 MAIN ST"), "F");
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, true, "D", ""), "E");
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, false, "U", ""), "H");
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, false, "D", ""), "G");
    EXPECT_EQ(OwnCheckAfterMailAction("A", true, false, "N", ""), "A");
    EXPECT_EQ(OwnCheckAfterMailAction("A", false, false, "N", ""), "");
    // D here is the stored letter, not the mailing action of the same name. It came from a ticked
    // "Update Address", G from an unticked one.
    EXPECT_TRUE(UpdateAddressChecked("D"));
    EXPECT_FALSE(UpdateAddressChecked("G"));
    // Finds the action in the stored letter again: H was made by U and E by D, and a plain A means
    // N.
    EXPECT_EQ(MailActionFromOwnCheck("H"), "U");
    EXPECT_EQ(MailActionFromOwnCheck("E"), "D");
    EXPECT_EQ(MailActionFromOwnCheck("A"), "N");
}

// What the save makes of the type depends on the company. For S a picked salvage kind replaces N,
// but CP and X keep their own code. For F a D turns L into LD and its absence turns LD back into
// L, while N ignores it.
TEST(DealRulesDerivation, DealTypeAndOwnerTypeAfterSave) {
    EXPECT_EQ(PlateTagCodeAfterSave("N", 'S', "N", "LG", ""), "LG");
    EXPECT_EQ(PlateTagCodeAfterSave("CP", 'S', "CP", "LG", ""), "CP");
    EXPECT_EQ(PlateTagCodeAfterSave("LG", 'S', "LG", "", ""), "LG"); // no salvage kind picked: kept
    EXPECT_EQ(PlateTagCodeAfterSave("L", 'F', "L", "", "D"), "LD");
    EXPECT_EQ(PlateTagCodeAfterSave("LD", 'F', "LD", "", ""), "L");
    EXPECT_EQ(PlateTagCodeAfterSave("N", 'F', "N", "", "D"), "N");
    EXPECT_EQ(PlateTagCodeAfterSave("X", 'S', "X", "LG", ""), "X");
    // A second owner beside a company is stored as a person. With one owner, or with owner type L,
    // the second type is emptied.
    EXPECT_EQ(Own2TypeAfterSave("2", "C"), "I");
    EXPECT_EQ(Own2TypeAfterSave("1", "I"), "");
    EXPECT_EQ(Own2TypeAfterSave("2", "L"), "");
}
