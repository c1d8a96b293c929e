/*
 * Checks how TRegDataModule turns codes, names and weights into text, and how it answers lookups
 * from the database. The pure text rules are static functions, called directly with small tables
 * of inputs and expected results. The lookups run on the fixture: a test inserts rows by SQL or
 * adds a deal to the shown deal's table, then asks module_, which reads the same data. Some
 * answers also depend on the company loaded through company_. Statements within a test build on
 * each other through shared rows, the current deal and reused result variables, so moving one can
 * change what a later check sees.
 */
#include "tests/common/RegFixture.h"

#include "core/data/TRegRecord.h"
#include "core/shown/ShownDeal.h"

using LookupsTest = RegFixture;

// Both functions map a code to a text and must have an answer for unknown and empty input. A
// status that isn't known reads "Unknown", but an empty one stays empty, so a deal without a
// status shows nothing.
TEST(CodeTexts, StatusAndFormTransactionCodes) {
    EXPECT_EQ(TRegDataModule::StatusText("Z"), "Correction");
    EXPECT_EQ(TRegDataModule::StatusText("Y"), "Correction");
    EXPECT_EQ(TRegDataModule::StatusText("Q"), "Unknown");
    EXPECT_EQ(TRegDataModule::StatusText(""), "");
    // The first letter decides: "Pxx" reads the same as "P".
    EXPECT_EQ(TRegDataModule::StatusText("Pxx"), "Pending");

    struct Case {
        const char* code;
        const char* plateType;
        const char* oldPlateType;
        const char* emisTest;
        const char* emission;
        const char* out;
    };
    // Longer codes are told apart from their first letter: "LR" gives DT and "LG" gives SA, while
    // "LX" falls back to the T5 of a plain "L". For "N" the emission values choose: none gives T1,
    // emission alone T4, both T4's value and the test TM. For "T" the two plate types are
    // compared: PAS to PAS gives T2, PAS to TRK gives T3. Blank and unknown codes give an empty
    // string.
    for (const Case& c : {Case{"LR", "", "", "", "", "DT"}, Case{"LX", "", "", "", "", "T5"},
                          Case{"L", "", "", "", "", "T5"}, Case{"LG", "", "", "", "", "SA"},
                          Case{"CP", "", "", "", "", "PC"}, Case{"C", "", "", "", "", ""},
                          Case{"N", "", "", "", "y", "T4"}, Case{"N", "", "", "y", "y", "TM"},
                          Case{"NR", "", "", "", "", "NR"}, Case{"N", "", "", "", "", "T1"},
                          Case{"T", "PAS", "PAS", "", "", "T2"}, Case{"T", "PAS", "TRK", "", "", "T3"},
                          Case{"   ", "", "", "", "", ""}, Case{"GT", "", "", "", "", "TT"},
                          Case{"GW", "", "", "", "", "TR"}, Case{"SW", "", "", "", "", "RT"},
                          Case{"S", "", "", "", "", ""}, Case{"X", "", "", "", "", "TD"},
                          Case{"AF", "", "", "", "", "AF"}, Case{"Q", "", "", "", "", ""}})
        EXPECT_EQ(TRegDataModule::FormTransactionCode(c.code, c.plateType, c.oldPlateType, c.emisTest, c.emission),
                  c.out)
            << c.code;
}

// A deal the host holds pending says that a second Transmit completes it:
// status P, or R (ready again on the form) with the host's pending answer;
// an F&I station resends only temporary tags.
TEST(CodeTexts, StatusCaptionOfADealWaitingForItsSecondTransmit) {
    const QString waits = QStringLiteral(" - Transmit again to complete");
    struct Case {
        const char* status;
        const char* transStat;
        const char* plateTagCode;
        int station;
        QString caption;
    };
    // The rows pair up so that one input changes at a time. "R" with "0P" gets the added words,
    // while "R" with "" or "0R" does not. At station 1 a pending "N" loses them, but "X" and "XI"
    // keep them.
    const Case cases[] = {
        {"P", "", "N", 0, "Pending" + waits},  {"P", "0P", "T", 0, "Pending" + waits},
        {"R", "0P", "N", 0, "Ready" + waits},  {"R", "", "N", 0, "Ready"},
        {"R", "0R", "N", 0, "Ready"},          {"T", "0R", "N", 0, "Complete"},
        {"N", "", "N", 0, "IPending"},         {"P", "0P", "N", 1, "Pending"},
        {"P", "0P", "X", 1, "Pending" + waits}, {"P", "0P", "XI", 1, "Pending" + waits},
        {"", "", "N", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRegDataModule::StatusCaption(c.status, c.transStat, c.plateTagCode, c.station), c.caption)
            << c.status << "/" << c.transStat << "/" << c.plateTagCode << "/" << c.station;
}

// A first part that fills all 20 characters is taken as cut off there, so what follows is joined
// without a space. Shorter parts get a space between them.
TEST(CodeTexts, NamesAndPadding) {
    EXPECT_EQ(TRegDataModule::JoinNames("JOHN", "SMITH"), "JOHN SMITH");
    // Twenty letters reach the limit, so SMITH follows at once. JOHN in the line before is shorter
    // and gets its space.
    EXPECT_EQ(TRegDataModule::JoinNames(QString(20, 'A'), "SMITH"), QString(20, 'A') + "SMITH");
    EXPECT_EQ(TRegDataModule::JoinNamesSuffix("JOHN", "SMITH", "JR"), "JOHN SMITH JR");
    EXPECT_EQ(TRegDataModule::JoinNamesSuffix("JOHN", "SMITH", ""), "JOHN SMITH");
    // "CHRISTOPHER WELLINGTON" typed as first and middle name: stored as its
    // first 20 characters and the rest.
    const QString first = "CHRISTOPHER WELLINGT", middle = "ON", last = "WORTHINGTON-FITZGERALD";
    // "CHRISTOPHER WELLINGT" is 11 + 1 + 8 = 20 characters, so "ON" closes up to WELLINGTON. The
    // last name is still set apart by a space.
    EXPECT_EQ(TRegDataModule::JoinNamesSuffix(first, middle, last), "CHRISTOPHER WELLINGTON WORTHINGTON-FITZGERALD");
    EXPECT_EQ(TRegDataModule::JoinNamesLastFirst(last, first, middle), "WORTHINGTON-FITZGERALD, CHRISTOPHER WELLINGTON");
    EXPECT_EQ(TRegDataModule::JoinNamesLastFirst("SMITH", "JOHN", "Q"), "SMITH, JOHN Q");
    // The comma stays even when no first or middle name follows, but the space after it is
    // dropped.
    EXPECT_EQ(TRegDataModule::JoinNamesLastFirst("DOE", "", ""), "DOE,");
    // A split name comes back whole in the first place with an empty middle name, while a true
    // middle name such as "Q" stays separate.
    EXPECT_EQ(TRegDataModule::FirstAndMiddle(first, middle), std::make_pair(QString("CHRISTOPHER WELLINGTON"), QString()));
    EXPECT_EQ(TRegDataModule::FirstAndMiddle("JOHN", "Q"), std::make_pair(QString("JOHN"), QString("Q")));
    // The padding shrinks as the code grows, so the total width is not constant: no letters give
    // 10 spaces, two give 6, three give 4 and four give 1.
    EXPECT_EQ(TRegDataModule::PadCode("AB"), "AB      ");
    EXPECT_EQ(TRegDataModule::PadCode("ABC"), "ABC    ");
    EXPECT_EQ(TRegDataModule::PadCode(""), QString(10, ' '));
    EXPECT_EQ(TRegDataModule::PadCode("ABCD"), "ABCD ");
}

// The bounds are in thousands of pounds as listed, so 3 to 80 ends at 80000. Each item is the
// shown text, a bar and the stored value. A call replaces what the list held, which lets one list
// serve all three calls.
TEST(CodeTexts, GrossWeights) {
    QStringList list;
    TRegDataModule::ListGrossWeights(list, "", "", 3, 80, true);
    // The two 3700 entries come ahead of the range and share a shown figure, so the values 3701
    // and 3700 tell them apart. With the last argument true the value keeps its leading zero, as
    // in "03000|03000"; with false it becomes 3000.
    EXPECT_EQ(list.mid(0, 3), QStringList({"+3700|3701", "-3700|3700", "03000|03000"}));
    EXPECT_EQ(list.last(), "80000|80000");
    TRegDataModule::ListGrossWeights(list, "", "E", 3, 12, false);
    // With "E" the 8000 and 9000 steps are left out although they lie between 3 and 12, and the
    // list goes on at 10000. The 3700 entries are gone too, so it starts at 03000.
    EXPECT_FALSE(list.contains("08000|8000"));
    EXPECT_FALSE(list.contains("09000|9000"));
    EXPECT_TRUE(list.contains("10000|10000"));
    EXPECT_EQ(list.first(), "03000|3000");
    TRegDataModule::ListGrossWeights(list, "A", "", 3, 5, false);
    // With "A" just the two 3700 entries remain and the range from 3 to 5 adds nothing.
    EXPECT_EQ(list, QStringList({"+3700|3701", "-3700|3700"}));
}

// The first checks run before this test adds a deal, so the lookup must also work then. Codes are
// matched by case: "n" has no text although "N" does.
TEST_F(LookupsTest, PlateTagCodeTextReadsTheDealAndTheCompany) {
    EXPECT_EQ(module_->PlateTagCodeText("LD"), "Title Only");
    EXPECT_EQ(module_->PlateTagCodeText("n"), "");
    EXPECT_EQ(module_->PlateTagCodeText("GW"), "Tag Transfer Renewal");
    // Both emission fields are set to Y before "NR" and "N" are read, since the text may depend on
    // the deal as well as on the code.
    addDeal(ShownDeal::Table(*module_),
            {{"Control", "C1"}, {"EmisTestType", "Y"}, {"PlateEmissionCode", "Y"}});
    EXPECT_EQ(module_->PlateTagCodeText("NR"), "30 Day Metal Tag");
    EXPECT_EQ(module_->PlateTagCodeText("N"), "Temp Title Reg");
    // The same code LD read "Title Only" under the company loaded before, so the text must be
    // worked out from the company of the moment and not kept from an earlier call.
    company_->Load(2);
    EXPECT_EQ(module_->PlateTagCodeText("LD"), "Non-Sal");
}

// Reads the name from the current deal, so each change is wrapped in edit() and post() before the
// name is asked for again. The steps build on one record: JOHN is still in the first name when the
// type becomes "B", which shows that this type uses the last name alone.
TEST_F(LookupsTest, OwnerDisplayName) {
    addDeal(ShownDeal::Table(*module_),
            {{"Control", "C1"}, {"Own1Type", "I"}, {"Own1LastName", "SMITH"}, {"Own1FirstName", "JOHN"},
             {"Own1MiddleName", "A"}});
    EXPECT_EQ(module_->OwnerDisplayName(), "SMITH, JOHN A");
    ShownDeal::Table(*module_).edit();
    ShownDeal::Table(*module_)["Own1MiddleName"].clear();
    ShownDeal::Table(*module_).post();
    EXPECT_EQ(module_->OwnerDisplayName(), "SMITH, JOHN");
    ShownDeal::Table(*module_).edit();
    ShownDeal::Table(*module_)["Own1Type"].setAsString("B");
    ShownDeal::Table(*module_).post();
    EXPECT_EQ(module_->OwnerDisplayName(), "SMITH");
    ShownDeal::Table(*module_).edit();
    ShownDeal::Table(*module_)["Own1Type"].setAsString("I");
    ShownDeal::Table(*module_)["Own1FirstName"].setAsString("CHRISTOPHER WELLINGT");
    ShownDeal::Table(*module_)["Own1MiddleName"].setAsString("ON");
    ShownDeal::Table(*module_).post();
    EXPECT_EQ(module_->OwnerDisplayName(), "SMITH, CHRISTOPHER WELLINGTON");
}

// The list writes each deal's owner name into one string it keeps: the name
// is the same as the data module's rule gives, whatever the string held.
TEST(OwnerDisplayNameRule, WrittenIntoAKeptStringAsTheRuleGivesIt) {
    // The type counts as a person when it starts with a capital "I", so "Ind" does and "i" does
    // not; other types show the trimmed last name alone. An empty last name drops the comma. In
    // the row with spaces, those before SMITH and JOHN and after A go, while those after SMITH and
    // JOHN stay. WELLINGT ends at character 20 and joins with ON, but WELLING ends at 19 and keeps
    // its space before TON.
    const struct {
        const char *type, *last, *first, *middle, *shown;
    } cases[] = {
        {"I", "SMITH", "JOHN", "A", "SMITH, JOHN A"},
        {"I", "SMITH", "JOHN", "", "SMITH, JOHN"},
        {"I", "", "JOHN", "A", "JOHN A"},
        {"I", "", "", "", ""},
        {"I", "SMITH", "", "", "SMITH,"},
        {"I", "SMITH", "", "A", "SMITH, A"},
        {"I", "  SMITH ", "  JOHN  ", " A ", "SMITH , JOHN    A"},
        {"I", "SMITH", "CHRISTOPHER WELLINGT", "ON", "SMITH, CHRISTOPHER WELLINGTON"},
        {"I", "SMITH", "CHRISTOPHER WELLING", "TON", "SMITH, CHRISTOPHER WELLING TON"},
        {"Ind", "MÜLLER", "JÖRG", "", "MÜLLER, JÖRG"},
        {"B", "  ACME MOTORS  ", "X", "Y", "ACME MOTORS"},
        {"", " SMITH", "JOHN", "", "SMITH"},
        {"i", "SMITH", "JOHN", "", "SMITH"},
    };
    // It starts longer than any result, so characters left behind by a write that doesn't shorten
    // the string would show up.
    QString kept = QStringLiteral("a long name left from the deal before, longer than any of these");
    for (const auto& c : cases) {
        // The literals are decoded as UTF-8 so that the Ü and Ö of the MÜLLER row compare as
        // single characters.
        const QString type = QString::fromUtf8(c.type), last = QString::fromUtf8(c.last),
                      first = QString::fromUtf8(c.first), middle = QString::fromUtf8(c.middle);
        EXPECT_EQ(TRegDataModule::OwnerDisplayName(type, last, first, middle), QString::fromUtf8(c.shown))
            << c.last << '/' << c.first;
        // The string is not reset between rows: each write must replace the previous row's name,
        // including with an empty one.
        TRegDataModule::OwnerDisplayNameInto(kept, type, last, first, middle);
        EXPECT_EQ(kept, QString::fromUtf8(c.shown)) << c.last << '/' << c.first;
    }
}

// Typed text reaches the queries as a value, so quotes and wildcard signs in it are matched
// literally. What a miss returns differs by function: the make lookups hand back the text they
// were given, the body lookups an empty string or "Err".
TEST_F(LookupsTest, ReferenceLookupsBindTheirValues) {
    auto& tbls = db::Database::atPath(AppPaths->TblsDir);
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('FORD', 'FORD', 'FORD MOTOR')");
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('HOND', 'HOND', 'HONDA')");
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('H_X', 'HX', 'H_X MAKER')");
    // The first four characters are what is looked up: "FORDX" finds FORD, and four blanks
    // followed by "x" count as no code at all.
    EXPECT_EQ(module_->DmvMakeOfPolk("FORDX"), "FORD");
    EXPECT_EQ(module_->DmvMakeOfPolk("ZZZZ"), "ZZZZ");
    EXPECT_EQ(module_->DmvMakeOfPolk("    x"), "");
    EXPECT_EQ(module_->MakeFullName("HOND"), "HONDA");
    EXPECT_EQ(module_->MakeFullName("NOPEXYZ"), "NOPEXYZ");
    // A make is found by the start of its name, so "HON" reaches HONDA. As a wildcard, "H_" would
    // fit HONDA too.
    EXPECT_EQ(module_->DmvMakeOfName("HON"), "HOND");
    EXPECT_EQ(module_->DmvMakeOfName("H_"), "HX"); // "_" is literal, not a wildcard
    EXPECT_EQ(module_->DmvMakeOfName("%"), "%");
    EXPECT_EQ(module_->DmvMakeOfName("' OR 1=1 --"), "' OR 1=1 --");

    tbls.execSql("insert into Body (PolkBodyCode, DMVBodyCode, DMVBodyDesc, VehClass, QELBodyCode) "
                 "values ('SD', '4D', 'SEDAN 4 DOOR', '21', 'Q4D')");
    EXPECT_EQ(module_->BodyDmvCode("PolkBodyCode", "SD", false), "4D");
    // The last argument chooses the answer for a code that isn't found: "Err" when true, an empty
    // string when false.
    EXPECT_EQ(module_->BodyDmvCode("PolkBodyCode", "XX", true), "Err");
    EXPECT_EQ(module_->BodyDmvCode("PolkBodyCode", "\"SD\" or 1=1", false), "");
    // A column name can't be bound as a parameter the way a value can, so a text that is no column
    // must end in db::Error. The lookups after this still find the SD row, so the Body table is
    // intact.
    EXPECT_THROW(module_->BodyDmvCode("PolkBodyCode; drop table Body", "SD", false), db::Error);
    EXPECT_EQ(module_->BodyVehicleClass("DMVBodyCode", "4D"), "21");
    EXPECT_EQ(module_->QelBodyCodeOfDesc("SEDAN 4 DOOR"), "Q4D");
    EXPECT_EQ(module_->QelBodyCodeOfDesc("  "), "");
}

// The log-on's question whether a temporary tag waits to be completed: a
// 30-day tag (X) or an in-transit tag (XI) pending at the host (P) counts,
// wherever it stands among the company's other deals; the same tags in any
// other state and pending deals of other kinds do not. A database that
// cannot answer answers no.
TEST_F(LookupsTest, OpenTempTagsAreThePendingTemporaryTagsOnly) {
    struct Case {
        const char* plateTagCode;
        const char* status;
        bool counts;
    };
    const Case cases[] = {
        {"X", "P", true},   {"XI", "P", true},  {"X", "T", false}, {"XI", "T", false}, {"X", "R", false},
        {"XI", "I", false}, {"X", "N", false},  {"X", "", false},  {"N", "P", false},  {"NR", "P", false},
        {"", "P", false},
    };
    // Builds the field list of one deal; the tag code and status vary, and the control number
    // keeps the deals of a round apart.
    const auto deal = [](const QString& control, const QString& plateTagCode, const QString& status) {
        return QList<std::pair<QString, QString>>{{"Control", control},         {"StateCode", "MD01"},
                                                  {"TransType", "REGT"},         {"PlateTagCode", plateTagCode},
                                                  {"TransactionStatus", status}, {"Own1LastName", "TAGG"}};
    };
    for (const Case& c : cases) {
        // Without this the "X" and "P" deal of the first round would still be there and make every
        // later round answer true.
        db::Database::dbCompany().execSql("delete from Regt");
        // Deals of the company before it that do not count.
        addDeal(ShownDeal::Table(*module_), deal("C0000001", "X", "T"));
        // With the deal before it, the table now holds an "X" and a "P", but on different rows. A
        // check that didn't require both on the same deal would answer true here.
        addDeal(ShownDeal::Table(*module_), deal("C0000002", "N", "P"));
        addDeal(ShownDeal::Table(*module_), deal("C0000003", "", "I"));
        addDeal(ShownDeal::Table(*module_), deal("C0000004", c.plateTagCode, c.status));
        EXPECT_EQ(module_->HasOpenTempTags(), c.counts) << c.plateTagCode << "/" << c.status;
    }
    // Has to come last, because the rounds above need the table. The query now fails, and the
    // failure must come out as false instead of an exception.
    db::Database::dbCompany().execSql("drop table Regt");
    EXPECT_FALSE(module_->HasOpenTempTags());
}

// The three results are output variables used again in each call, so a failed lookup has to clear
// what the one before left in them.
TEST_F(LookupsTest, ZipLookup) {
    auto& tbls = db::Database::atPath(AppPaths->TblsDir);
    tbls.execSql("insert into ZipCity (ZipCode, City, County, State) values ('21201', 'BALTIMORE', 'BALTIMORE CITY', 'MD')");
    tbls.execSql("insert into ZipCity (ZipCode, City, County, State) values ('21201', 'BALTO', 'BALTIMORE CITY', 'MD')");
    QStringList cities;
    QString county, state;
    // The part after the first five digits is ignored. Both rows for 21201 add a city, while the
    // county and state they share are given once.
    EXPECT_TRUE(module_->ZipLookup("21201-1234", cities, county, state));
    EXPECT_EQ(cities, QStringList({"BALTIMORE", "BALTO"}));
    EXPECT_EQ(county, "BALTIMORE CITY");
    EXPECT_EQ(state, "MD");
    // Four digits are too few for a zip, so nothing is filled in.
    EXPECT_FALSE(module_->ZipLookup("2120", cities, county, state));
    EXPECT_TRUE(cities.isEmpty() && county.isEmpty() && state.isEmpty());
    // No row has this zip, so the call returns false, yet the state is still filled in. The
    // outputs were empty after the call before, so "MD" is no leftover.
    EXPECT_FALSE(module_->ZipLookup("21999", cities, county, state));
    EXPECT_EQ(state, "MD");
    EXPECT_TRUE(county.isEmpty());
}

// A lookup takes its key from the record and writes the answer into the same record. Finding
// nothing empties the name, which is how a caller sees the miss.
TEST_F(LookupsTest, NameAddressRecords) {
    auto& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("insert into Lien (Name, Address, City, State, Zip, LienCode, Private) "
                 "values ('PUBLIC BANK', '1 MAIN', 'TOWSON', 'MD', '21204', 'PB1', 0)");
    data.execSql("insert into Lien (Name, Address, City, State, Zip, LienCode, Private) "
                 "values ('PRIVATE BANK', '2 MAIN', 'TOWSON', 'MD', '21204', 'PV1', 1)");
    TNameAddressRec rec;
    rec.Name = "PUBLIC BANK";
    // The bank exists but has Private 0, so a search among private liens must not return it.
    module_->LookupNameAddress(NameAddressKind::PrivateLienByName, rec);
    EXPECT_TRUE(rec.Name.isEmpty());
    rec.Name = "PRIVATE BANK";
    rec.County = "KEEP";
    module_->LookupNameAddress(NameAddressKind::PrivateLienByName, rec);
    EXPECT_EQ(rec.Id, "PV1");
    // A successful lookup leaves the county as it was, since the lien row supplies none.
    EXPECT_EQ(rec.County, "KEEP");
    // The name still holds "PRIVATE BANK" from the lookup before, so the empty name below shows
    // that this miss cleared it.
    rec.Id = "' OR 1=1 --";
    module_->LookupNameAddress(NameAddressKind::LienByCode, rec);
    EXPECT_TRUE(rec.Name.isEmpty());

    TNameAddressRec owner;
    owner.Id = "C123";
    owner.Name = "JANE DOE";
    owner.City = "ROCKVILLE";
    owner.Continuation = "EAST DIV";
    module_->SaveOwner(owner);
    owner.City = "BETHESDA";
    // The second save under C123 must update the row and not add another, hence the count of 1 and
    // the new city.
    module_->SaveOwner(owner);
    EXPECT_EQ(data.scalar("select count(*) from Owner").toInt(), 1);
    // A fresh record with nothing but the ID, so the city and continuation must come from the
    // table.
    TNameAddressRec found;
    found.Id = "C123";
    module_->LookupNameAddress(NameAddressKind::OwnerById, found);
    EXPECT_EQ(found.City, "BETHESDA");
    EXPECT_EQ(found.Continuation, "EAST DIV");
    EXPECT_EQ(module_->OwnerName("C123"), "JANE DOE");
}

// A saved customer is found by its ID and by its name whatever letters the
// clerk types or an earlier version stored them in, the row in the letters
// given first; saved again under its ID in other letters it is the same
// customer, now with the ID as given. The ID stays a bound value.
TEST_F(LookupsTest, SavedCustomersAreFoundInAnyLetters) {
    auto& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("insert into Owner (CustomerID, Name, Address, City, State, Zip) "
                 "values ('s123456789012', 'acme trucking', '9 dock rd', 'baltimore', 'MD', '21230')");
    const struct {
        NameAddressKind kind;
        const char* typed;
    } typedAs[]{
        {NameAddressKind::OwnerById, "S123456789012"},
        {NameAddressKind::OwnerById, "s123456789012"},
        {NameAddressKind::OwnerByName, "ACME TRUCKING"},
        {NameAddressKind::OwnerByName, "Acme Trucking"},
    };
    // The typed text goes into the ID or the name, whichever the kind searches by; the other field
    // starts empty and has to be filled from the saved row.
    for (const auto& c : typedAs) {
        SCOPED_TRACE(c.typed);
        TNameAddressRec rec;
        (c.kind == NameAddressKind::OwnerById ? rec.Id : rec.Name) = c.typed;
        module_->LookupNameAddress(c.kind, rec);
        EXPECT_EQ(rec.Name, "acme trucking");
        EXPECT_EQ(rec.Id, "s123456789012") << "the record as saved";
        EXPECT_EQ(rec.City, "baltimore");
    }
    EXPECT_EQ(module_->OwnerName("S123456789012"), "acme trucking");
    // The last digit is missing. Letters may differ, but the ID must match in full, not just by
    // its start.
    EXPECT_EQ(module_->OwnerName("S12345678901"), "");
    TNameAddressRec injected;
    injected.Id = "' or 1=1 --";
    module_->LookupNameAddress(NameAddressKind::OwnerById, injected);
    EXPECT_TRUE(injected.Name.isEmpty());

    TNameAddressRec again;
    again.Id = "S123456789012";
    again.Name = "ACME TRUCKING";
    again.City = "BALTIMORE";
    module_->SaveOwner(again);
    // The row saved as s123456789012 is updated, not joined by a second one, and its ID and name
    // take the new letters.
    EXPECT_EQ(data.scalar("select count(*) from Owner").toInt(), 1);
    EXPECT_EQ(data.scalar("select CustomerID || '|' || Name from Owner").toString(), "S123456789012|ACME TRUCKING");

    // Two rows of one ID in different letters: the one in the letters given.
    data.execSql("insert into Owner (CustomerID, Name) values ('t1', 'small')");
    // Inserted by SQL because SaveOwner would treat "T1" as the customer already saved as "t1" and
    // leave one row.
    data.execSql("insert into Owner (CustomerID, Name) values ('T1', 'CAPITAL')");
    EXPECT_EQ(module_->OwnerName("T1"), "CAPITAL");
    EXPECT_EQ(module_->OwnerName("t1"), "small");
}

// Items are the shown text, with a bar and the code behind it where the caller needs one. Each
// call replaces the list, so one variable serves them all.
TEST_F(LookupsTest, ItemListsOrderAndFormat) {
    auto& tbls = db::Database::atPath(AppPaths->TblsDir);
    tbls.execSql("insert into Plate (CatCode, PlateCatDesc) values ('PAS', 'PASSENGER')");
    QStringList items;
    module_->FillPlateCategories(items);
    EXPECT_EQ(items, QStringList({"PAS     PASSENGER|PAS"}));
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('TOYT', 'TOYT', 'toyota')");
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('ACUR', 'ACUR', 'ACURA')");
    tbls.execSql("insert into Make (PolkMakeCode, DMVMakeCode, FullName) values ('ACUR', 'ACUR', 'ACURA')");
    // The repeated ACUR row gives one item, and ACURA comes before toyota though it was inserted
    // later. The flag decides whether "|ACUR" is added.
    module_->ListMakes(items, true);
    EXPECT_EQ(items, QStringList({"ACURA (ACUR)|ACUR", "toyota (TOYT)|TOYT"}));
    module_->ListMakes(items, false);
    EXPECT_EQ(items, QStringList({"ACURA (ACUR)", "toyota (TOYT)"}));

    auto& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("insert into Insco (Code, Name) values ('B1', 'BETA')");
    data.execSql("insert into Insco (Code, Name, Favorite) values ('Z9', 'ZETA', 'Y')");
    data.execSql("insert into Insco (Code, Name) values ('A1', 'ALPHA')");
    module_->ListInsurers("Code", items);
    // The favorite Z9 leads although its code sorts last; the others follow in order of the
    // requested column, not in the order they were inserted.
    EXPECT_EQ(items, QStringList({"Z9", "A1", "B1"}));
    module_->ListInsurers("Name", items);
    EXPECT_EQ(items, QStringList({"ZETA", "ALPHA", "BETA"}));

    tbls.execSql("insert into BodyUseClassWeightMapping (BodyCode, UseType, UseTypeDesc, VehicleClass, VehicleClassDesc) "
                 "values ('4D', 'LOANER', 'LOANER VEHICLE', '21', 'PASSENGER')");
    tbls.execSql("insert into BodyUseClassWeightMapping (BodyCode, UseType, UseTypeDesc, VehicleClass, VehicleClassDesc) "
                 "values ('4D', 'PRIVATE', 'PRIVATE USE', '21', 'PASSENGER')");
    module_->ListBodyUseTypes(items, "4D");
    EXPECT_EQ(items, QStringList({"LOANER VEHICLE|LOANER", "PRIVATE USE|PRIVATE"}));
    // The rows are unchanged, so it is the newly loaded company that removes the LOANER use from
    // the list.
    company_->Load(2);
    module_->ListBodyUseTypes(items, "4D");
    EXPECT_EQ(items, QStringList({"PRIVATE USE|PRIVATE"}));
    // No row has an empty body code, yet PRIVATE is listed: an empty code means no filter by body.
    // The company's rule still keeps LOANER out.
    module_->ListBodyUseTypes(items, "");
    EXPECT_EQ(items, QStringList({"PRIVATE USE|PRIVATE"}));
    module_->ListUseVehicleClasses(items, "4D", "PRIVATE");
    EXPECT_EQ(items, QStringList({"PASSENGER|21"}));
}
