// The temporary tags, in-transit tags and the temporary registration card
// (report kinds 27-31): the value rules as tables, the four tag variants, the
// forms over fixture deals (values by element name, poppler's text of the
// rendered PDF, the tag above the cut line, the white-on-black expiry), the
// colour table's failure, and the dispatcher's one-tag-a-run printing.
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/dealdocuments/TempTagRules.h"
#include "printing/dealdocuments/TqrpTempRegistration.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportRenderer.h"

#include <QFile>
#include <QTemporaryDir>
#include <poppler-qt6.h>

using namespace rpt;
using dealfixture::DealBuilder;
namespace T = TempTagRules;

namespace {

// ---- rules -----------------------------------------------------------------------------------

const QStringList kColors = {"BLACK|BLK", "RED|RED", "DARK BLUE|DBL", "no bar here", "SILVER|SIL"};

// The automobile column holds two three-letter codes back to back. "BLKRED" splits into "BLK" and
// "RED", and each part is looked up separately in the "name|code" table. A second colour needs a
// full code behind the first, so "BLKR" yields none.
TEST(TempTagPrintRules, AutomobileColours) {
    struct Case {
        // The table is part of the row, so one loop can cover both a full table and one that lacks
        // the second code.
        QStringList table;
        QString column, color1, color2;
    };
    const Case cases[] = {
        {kColors, "BLKRED", "BLACK", "RED"},
        {{"BLACK|BLK"}, "BLKRED", "BLACK", "RED"}, // unknown second code printed as stored
        {{"BLACK|BLK"}, "BLK", "BLACK", ""},       // one colour: no second
        {kColors, "XYZ", "XYZ", ""},               // unknown code kept
        {kColors, "BLKR", "BLACK", ""},            // four characters: no second colour
        {kColors, "", "", ""},
        {{"BLACK|blk"}, "BLK", "BLK", ""}, // codes match exactly
    };
    // Both functions run on the same column, so a row pins the pair: a wrong split shows up as a
    // wrong first or second name.
    for (const Case& c : cases) {
        EXPECT_EQ(T::AutoColor1(c.table, c.column), c.color1) << c.column.toStdString();
        EXPECT_EQ(T::AutoColor2(c.table, c.column), c.color2) << c.column.toStdString();
    }
}

// A motorcycle's column is looked up whole and not split. "BLKRED" finds no entry in kColors and
// comes back as stored, although BLK and RED are both there; it gets a name once an entry for
// "BLKRED" itself is added.
TEST(TempTagPrintRules, MotorcycleColourAndMake) {
    EXPECT_EQ(T::McColor(kColors, "BLKRED"), "BLKRED");
    EXPECT_EQ(T::McColor(QStringList(kColors) << "BLACK/RED|BLKRED", "BLKRED"), "BLACK/RED");
    EXPECT_EQ(T::McColor(kColors, "DBL"), "DARK BLUE");

    // The table's names carry the code in brackets; the lookup drops the bracket and the blank
    // before it, so "HARLEY-DAVIDSON (HD)" gives "HARLEY-DAVIDSON".
    const QStringList makes = {"HARLEY-DAVIDSON (HD)|HD", "HONDA (HOND)|HOND"};
    EXPECT_EQ(T::MakeFullName(makes, "HD"), "HARLEY-DAVIDSON");
    EXPECT_EQ(T::McMake(makes, "HOND"), "HONDA");
    // The two lookups differ only when the code is unknown: MakeFullName answers with an empty
    // text, McMake with the code itself. A caller that must not print a bare code needs the first.
    EXPECT_EQ(T::MakeFullName(makes, "KAWK"), "");
    EXPECT_EQ(T::McMake(makes, "KAWK"), "KAWK"); // not in the table: as stored
    // The card's make is the first four characters of the stored one; a shorter make such as "KIA"
    // passes unchanged.
    EXPECT_EQ(T::CardMake("CHEVROLET"), "CHEV");
    EXPECT_EQ(T::CardMake("KIA"), "KIA");
}

// After the first letter the text runs on until a character that is no letter, or no blank when
// blanks is true. It is then held to n characters and trimmed. In "  12-34 ABC-D" the first hyphen
// comes before any letter and stays, the second ends the text, and the leading blanks go: "12-34
// ABC".
TEST(TempTagPrintRules, CutToLetters) {
    struct Case {
        QString text;
        bool blanks;
        int n;
        QString expected;
    };
    const Case cases[] = {
        {"HARLEY-DAVIDSON", true, 21, "HARLEY"},
        {"DARK BLUE", false, 21, "DARK"},
        {"DARK BLUE", true, 21, "DARK BLUE"},
        {"  12-34 ABC-D", true, 21, "12-34 ABC"}, // text before the first letter stays
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, 21, "ABCDEFGHIJKLMNOPQRSTU"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, 22, "ABCDEFGHIJKLMNOPQRSTUV"},
        {"ABCDEFGHIJKLMNOPQRSTU VW", true, 22, "ABCDEFGHIJKLMNOPQRSTU"}, // cut blank trimmed
        {"", true, 21, ""},
        {"2007", true, 21, "2007"},
    };
    // The source text labels a failure, since several rows share the same limit and blank rule.
    for (const Case& c : cases)
        EXPECT_EQ(T::CutToLetters(c.text, c.blanks, c.n), c.expected) << c.text.toStdString();
}

// Make, body and colour are joined with three blanks and cut, then the year is added outside the
// limit. "HARLEY-DAVIDSON   MC   DARK" has 27 characters; the cut also stops at the hyphen, so
// body and colour are lost and "HARLEY   2007" remains.
TEST(TempTagPrintRules, CombinedVehicleText) {
    // Longer than 21: cut to 21 characters and before the hyphen.
    EXPECT_EQ(T::CombinedVehicleText("HARLEY-DAVIDSON", "MC", "DARK BLUE", "2007"), "HARLEY   2007");
    // The colour is shortened to its first word before joining: "HONDA   MC   DARK" has 17
    // characters and fits within 21.
    EXPECT_EQ(T::CombinedVehicleText("HONDA", "MC", "DARK BLUE", "2007"), "HONDA   MC   DARK   2007");
    // An empty part takes its separator with it, so no run of blanks stands at the start or in the
    // middle.
    EXPECT_EQ(T::CombinedVehicleText("", "MC", "", "2007"), "MC   2007");
    EXPECT_EQ(T::CombinedVehicleText("", "", "", ""), "");
    // 22 characters fit on the automobile forms where 21 do not.
    EXPECT_EQ(T::CombinedVehicleText("ABCDEFGHIJ", "KLMN", "OPQR", "2001", 21),
              "ABCDEFGHIJ   KLMN   O   2001");
    // Ten letters, three blanks, four letters and three blanks make 20 characters, which leaves
    // one letter of "OPQR" at a limit of 21 and two at 22.
    EXPECT_EQ(T::CombinedVehicleText("ABCDEFGHIJ", "KLMN", "OPQR", "2001", 22),
              "ABCDEFGHIJ   KLMN   OP   2001");
}

// Lease columns and second-owner columns are filled together on purpose: the flags must decide
// which group is read, not which group happens to be filled.
TEST(TempTagPrintRules, CoOwnerOfALeaseAndOfOthers) {
    T::OwnerColumns c;
    c.individual = true;
    c.twoOwners = true;
    c.ownerName = "SMITH, JOHN Q";
    c.own2LastName = "SMITH";
    c.leaseName = "ALLY LEASING";
    c.lease1Id = "LS99";
    c.ownSupp2 = "S2";
    c.coOwnerName = "SMITH, MARY";
    c.leaseAddress = "1 LEASE WAY", c.leaseCity = "WILMINGTON", c.leaseState = "DE", c.leaseZip = "19801";
    c.ownAddress = "100 MAIN ST", c.ownCity = "ANNAPOLIS", c.ownState = "MD", c.ownZip = "21401";
    // With lease off, the lease name, id and address are ignored even though they hold values.
    EXPECT_EQ(T::Owner(c), "SMITH, JOHN Q");
    EXPECT_EQ(T::CoOwner(c), "SMITH, MARY");
    EXPECT_EQ(T::CoOwnerCustomerId(c), "S2");
    // The address is put together as street, city, then state and zip with no comma between the
    // last two.
    EXPECT_EQ(T::PurchaserAddress(c), "100 MAIN ST, ANNAPOLIS, MD 21401");
    // From here the same columns are read as a lease: name, customer id and address move together
    // to the lease group, while the owner still comes from ownerName.
    c.lease = true;
    c.individual = c.twoOwners = false;
    c.ownerName = "TOYOTA LEASE TRUST";
    // For a company of one owner this column is the continuation of its name, as the next test
    // shows, so "SMITH" must not stay behind from the first half.
    c.own2LastName.clear();
    EXPECT_EQ(T::Owner(c), "TOYOTA LEASE TRUST");
    EXPECT_EQ(T::CoOwner(c), "ALLY LEASING");
    // Two lessees are stored in one column joined by "#"; the co-owner is the part before it, so
    // the result equals that of the single name above.
    c.leaseName = "ALLY LEASING#BOB LESSEE";
    EXPECT_EQ(T::CoOwner(c), "ALLY LEASING");
    EXPECT_EQ(T::CoOwnerCustomerId(c), "LS99");
    EXPECT_EQ(T::PurchaserAddress(c), "1 LEASE WAY, WILMINGTON, DE 19801");
}

// Who the certificate names as owner and co-owner, by the owner's kind and
// the number of owners. A company of one owner keeps its name's continuation
// in the second owner's last name: it follows the name and is no co-owner.
TEST(TempTagPrintRules, ContinuationFollowsTheOwnersNameAndOnlyASecondOwnerIsTheCoOwner) {
    // The inputs come first, then the three expected results. An empty expected text means that
    // nothing is printed for that value, not that the row skips it.
    struct Case {
        const char* what;
        bool individual, twoOwners;
        const char* ownerName;
        const char* own2LastName;
        const char* coOwnerName;
        const char* owner;
        const char* coOwner;
        const char* coOwnerId;
    };
    const Case cases[] = {
        {"company with a continuation", false, false, "ACME TRUCKING", "EAST DIV", "EAST DIV",
         "ACME TRUCKING EAST DIV", "", ""},
        {"company without a continuation", false, false, "ACME TRUCKING", "", "", "ACME TRUCKING", "", ""},
        {"company and a second owner", false, true, "ACME TRUCKING", "JONES", "JONES, MARY", "ACME TRUCKING",
         "JONES, MARY", "S2"},
        {"two individuals", true, true, "SMITH, JOHN Q", "JONES", "JONES, MARY", "SMITH, JOHN Q",
         "JONES, MARY", "S2"},
        {"one individual, a co-owner's name left over", true, false, "SMITH, JOHN Q", "JONES", "JONES, MARY",
         "SMITH, JOHN Q", "", ""},
    };
    for (const Case& k : cases) {
        // The trace puts the row's description into any failure below, as the compared values
        // alone do not tell which kind of owner was tried.
        SCOPED_TRACE(k.what);
        T::OwnerColumns c;
        c.individual = k.individual;
        c.twoOwners = k.twoOwners;
        c.ownerName = k.ownerName;
        c.own2LastName = k.own2LastName;
        c.coOwnerName = k.coOwnerName;
        // The id is filled in for every row, also where no co-owner is expected. An empty result
        // there proves that the id is withheld together with the name and is not just missing.
        c.ownSupp2 = "S2";
        EXPECT_EQ(T::Owner(c), k.owner);
        EXPECT_EQ(T::CoOwner(c), k.coOwner);
        EXPECT_EQ(T::CoOwnerCustomerId(c), k.coOwnerId);
    }
}

// The loader looks for VehColor.txt but must accept the name in other case, which matters on file
// systems that tell case apart.
TEST(TempTagPrintRules, ColourTableFileIsFoundWhateverItsCase) {
    QTemporaryDir dir;
    // The directory is still empty here, so the load must throw. The second call below repeats it
    // to read the message, which has to name the missing file.
    EXPECT_THROW(T::LoadColorTable(dir.path()), ReportError);
    try {
        T::LoadColorTable(dir.path());
    } catch (const ReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("VehColor.txt"));
    }
    QFile f(dir.filePath("VEHCOLOR.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BLACK|BLK\nnonsense\nRED|RED\n");
    // The file has to be closed before the load: QFile buffers what is written, and the loader
    // opens the file by itself.
    f.close();
    const QStringList table = T::LoadColorTable(dir.path());
    EXPECT_EQ(T::ColorName(table, "RED"), "RED");
    // The line without a bar does not stop the load, but it never matches as a code, so the lookup
    // finds nothing.
    EXPECT_EQ(T::ColorName(table, "nonsense"), "");
}

// ---- forms -----------------------------------------------------------------------------------

QString pdfTextOf(const PreparedReport& r, int page = 0) {
    // The directory and the PDF in it are deleted on return. It is declared before the document
    // and the page, which are therefore destroyed first and do not outlive the file they were read
    // from.
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    ReportRenderer::writePdf(r, path);
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    // A PDF that poppler cannot load gives a marker text instead of a crash; the caller's
    // contains() checks then fail and print it.
    if (!doc) return "<no pdf>";
    std::unique_ptr<Poppler::Page> p(doc->page(page));
    // An empty rectangle asks poppler for the whole page. simplified() turns line breaks and runs
    // of blanks into single blanks, so expected phrases match even where the text was wrapped.
    return p ? p->text(QRectF()).simplified() : QString();
}

// Fixture for the form tests: it adds the lookup tables and the dealer licence to the base fixture
// and offers one automobile and one motorcycle deal, which the tests vary by overriding single
// columns.
class TempTags : public DealFixture {
protected:
    // The base set-up has to run first, because the lines after it already write below
    // AppPaths->TblsDir and into ActiveCompany.
    void SetUp() override {
        DealFixture::SetUp();
        writeColors({"BLACK|BLK", "RED|RED", "DARK BLUE|DBL"});
        db::Table make(AppPaths->TblsDir, "Make");
        make.open();
        for (const auto& [name, code] :
             {std::pair{"HARLEY-DAVIDSON", "HD"}, std::pair{"CHEVROLET", "CHEV"}}) {
            // A new record opens with append() and is stored with post(), so both belong inside
            // the loop, once for each make.
            make.append();
            make["FullName"].setAsString(name);
            make["DMVMakeCode"].setAsString(code);
            make.post();
        }
        db::Table body(AppPaths->TblsDir, "Body");
        body.open();
        body.append();
        // This row translates the deal's body code "MCY" to "MC", the value the motorcycle forms
        // print as the model.
        body["POLKBodyCode"].setAsString("MCY");
        body["DMVBodyCode"].setAsString("MC");
        body.post();
        // This licence is what the dealer box of the 60-day tags must show as the dealer number.
        ActiveCompany->DMVLicense = "D4711";
    }
    // Truncate makes a call replace the whole table instead of adding to it. A failed assertion in
    // here ends this helper only; the calling test runs on.
    void writeColors(const QStringList& lines) {
        QFile f(AppPaths->TblsDir + "VehColor.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join('\n') + '\n').toLatin1());
    }
    // The deal is only described here, not stored, so a test can still change columns before it
    // passes the builder on or calls insert(). Lease2Character carries the colour codes and
    // OwnSupp2 the co-owner's customer id.
    static DealBuilder car(const QString& control) {
        return DealBuilder(control)
            .set("Plate", "T123456")
            .set("Lease2Character", "BLKRED")
            .set("VehOdom", "12")
            .set("LeaseMailState", "MD")
            .set("Own1TimeState", "MD")
            .coOwner("MARY", "", "JONES")
            .set("Own2Type", "I")
            .set("OwnSupp2", "J99");
    }
    // Starts from the automobile deal and sets some columns again; the later value counts. The
    // colour becomes the single code "DBL", because a motorcycle's column is not split in two.
    static DealBuilder motorcycle(const QString& control) {
        return car(control)
            .set("VehMake", "HD")
            .set("VehBody", "MCY")
            .set("Lease2Character", "DBL")
            .set("VehYear", "2007");
    }
};

TEST_F(TempTags, TheFourTagKinds) {
    // dealerBox separates the 60-day tags from the in-transit ones: one flag decides which of
    // several items must be on the page and which must be absent.
    struct Case {
        TReportKind kind;
        const char* title;
        const char* validity;
        const char* tagLine;
        bool dealerBox;
        const char* idCaption;
    };
    const Case cases[] = {
        {rk60dayTempTagAuto, "Maryland Temporary Registration Certificate (VR-007)", "Valid for 60 Days",
         "SOLD BY: First Motors", true, "CustomerID:"},
        {rk60dayTempTagMC, "Maryland Temporary Registration Certificate (VR-007)", "Valid for 60 Days",
         "SOLD BY: First Motors", true, "CustomerID:"},
        {rkInTransitAuto, "Maryland In-Transit Registration Certificate (VR-502)", "Valid for 14 Days",
         "IN-TRANSIT TAG", false, "Customer ID Number:"},
        {rkInTransitMC, "Maryland In-Transit Registration Certificate (VR-501)", "Valid for 14 Days",
         "IN-TRANSIT REGISTRATION", false, "Customer ID Number:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const T::TagVariant* v = T::VariantOf(c.kind);
        // Fatal on purpose: v is dereferenced further down for the font sizes and the
        // certification lines.
        ASSERT_TRUE(v);
        const bool mc = c.kind == rk60dayTempTagMC || c.kind == rkInTransitMC;
        const PreparedReport r = previewDeal(c.kind, mc ? motorcycle("D1") : car("D1"));
        // The page count has to hold before pages[0] is read, so this too ends the test on
        // failure.
        ASSERT_EQ(r.pageCount(), 1);
        const PreparedPage& p = r.pages[0];
        EXPECT_GT(p.size.width(), p.size.height()); // landscape letter
        EXPECT_NEAR(p.size.width(), inch(11), 1);
        EXPECT_EQ(p.textsOf("qrlCertTitle"), QStringList{c.title});
        EXPECT_EQ(p.textsOf("qrlValidity"), QStringList{c.validity});
        EXPECT_EQ(p.textsOf("qrlTagLine"), QStringList{c.tagLine});
        EXPECT_EQ(p.textsOf("qrdPlate"), QStringList{"T123456"});
        EXPECT_EQ(p.textsOf("qrlExpDate"), QStringList{"Exp: 01/31/2027"});
        EXPECT_EQ(p.textsOf("qrlOwnerIdCaption"), QStringList{c.idCaption});
        // Comparing presence with the flag checks both directions at once: the 60-day tags must
        // have the dealer items, the in-transit tags must not. The signature date caption below
        // follows the opposite rule.
        EXPECT_EQ(p.item("qrlDealerName") != nullptr, c.dealerBox);
        EXPECT_EQ(p.item("shpDealerBoxHeading") != nullptr, c.dealerBox);
        EXPECT_EQ(p.item("qrlDeliveryDate") != nullptr, c.dealerBox);
        EXPECT_EQ(p.item("qrlSigDate1Caption") == nullptr, c.dealerBox);
        if (c.dealerBox) {
            EXPECT_EQ(p.textsOf("qrlDealerNumber"), QStringList{"D4711"});
            EXPECT_EQ(p.textsOf("qrlDeliveryDate"), QStringList{"01/14/2025"});
        }
        EXPECT_EQ(p.item("qrdPlate")->font.pointSize(), v->sizes.tagNumber);
        EXPECT_EQ(p.item("qrlState1")->font.pointSize(), v->sizes.stateLetters);
        EXPECT_EQ(p.item("qrlExpDate")->font.pointSize(), v->sizes.expiration);
        // The state's name is eight separate items of one letter each, qrlState1 to qrlState8;
        // joining them in order also shows a missing or swapped letter.
        QStringList letters;
        for (int i = 1; i <= 8; ++i)
            letters << p.textsOf(QStringLiteral("qrlState%1").arg(i));
        EXPECT_EQ(letters.join(""), "MARYLAND");

        // The tag above the cut line, the certificate below it.
        const double cut = p.item("shpCutLine")->rect.top();
        // The lower edge is compared, so the whole box must clear the cut line and not just its
        // start; for the certificate below, the upper edge is compared for the same reason.
        for (const char* above : {"qrdPlate", "qrlExpDate", "qrlTagLine", "qrlState1", "imgState"})
            EXPECT_LT(p.item(above)->rect.bottom(), cut) << above;
        for (const char* below :
             {"qrlOwner", "qrlCoOwner", "qrlAddress", "qrmCertification", "qrlSigOwnerCaption"})
            EXPECT_GT(p.item(below)->rect.top(), cut) << below;
        // Every text inside the page less a quarter inch.
        const QRectF inside =
            QRectF(QPointF(0, 0), p.size)
                .adjusted(inch(0.25) - 0.5, inch(0.25) - 0.5, 0.5 - inch(0.25), 0.5 - inch(0.25));
        // The allowed area reaches half a point into the margin, 17.5 points from the edge instead
        // of 18, so that rounding does not fail a box that sits exactly on the margin.
        for (const PreparedItem& item : p.items) {
            if (item.type == PreparedItem::Text) {
                EXPECT_TRUE(inside.contains(item.rect)) << item.name.toStdString();
            }
        }

        // No two texts overlap (a memo's lines are one box).
        QList<const PreparedItem*> texts;
        // Empty texts are left out, since a box that prints nothing cannot cover another. The
        // pointers stay valid because the report is constant and lives to the end of the loop
        // body.
        for (const PreparedItem& item : p.items)
            if (item.type == PreparedItem::Text && !item.text.isEmpty()) texts << &item;
        // Starting j at i + 1 compares a pair once and never a box with itself. The first box is
        // shrunk by half a point on each side, so neighbours that merely touch do not count as
        // overlapping.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(texts[j]->rect))
                    << texts[i]->name.toStdString() << " / " << texts[j]->name.toStdString();

        // What a reader of the PDF finds.
        const QString text = pdfTextOf(r);
        for (const QString& expected :
             {QString("T123456"), QString("Exp: 01/31/2027"), QString("SMITH, JOHN Q"),
              QString("JONES, MARY"), QString(c.title), QString(c.tagLine)})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // Only the first four words and the last word of a line are looked for, so this check does
        // not depend on how the text between them is broken up in the PDF.
        for (const QString& line : v->certificationLines) {
            const QStringList words = line.simplified().split(' ');
            EXPECT_TRUE(text.contains(words.mid(0, 4).join(' '))) << line.toStdString();
            EXPECT_TRUE(text.contains(words.last())) << line.toStdString();
        }

        // The expiry bar is black with white text pixels inside.
        const QImage png = ReportRenderer::renderPage(p, 100);
        // Item boxes are in points, 72 to the inch, while the picture has 100 pixels to the inch.
        // A bar 144 points wide covers 200 pixels; two are left out at either end, so 196 are
        // counted and blurred edges stay outside.
        const QRectF bar = p.item("shpExpBar")->rect;
        const QRect px(int(bar.left() * 100 / 72) + 2, int(bar.top() * 100 / 72) + 2,
                       int(bar.width() * 100 / 72) - 4, int(bar.height() * 100 / 72) - 4);
        int black = 0, white = 0;
        // QRect::bottom() and right() name the last pixel inside the rectangle, hence the
        // comparison with <=.
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                // Grey values from 64 to 192, such as the smoothed edges of letters, count as
                // neither black nor white.
                const int g = qGray(png.pixel(x, y));
                black += g < 64;
                white += g > 192;
            }
        // More than half of the pixels must be black and more than a fiftieth white. For an area
        // of 200 by 40 pixels that means over 4000 black and over 160 white, so a plain black bar
        // without letters fails.
        EXPECT_GT(black, px.width() * px.height() / 2);
        EXPECT_GT(white, px.width() * px.height() / 50);
    }
    // A kind that is not one of the four tags has no variant, so callers must expect a null
    // pointer.
    EXPECT_EQ(T::VariantOf(31), nullptr);
}

TEST_F(TempTags, AutomobileValues) {
    const PreparedReport r = previewDeal(rk60dayTempTagAuto, car("D1").set("PlateExpDate", ""));
    const PreparedPage& p = r.pages[0];
    // Without an expiry date the caption still prints, with its trailing blank and nothing after
    // it.
    EXPECT_EQ(p.textsOf("qrlExpDate"), QStringList{"Exp: "});
    EXPECT_EQ(p.textsOf("qrlColor1"), QStringList{"BLACK"});
    EXPECT_EQ(p.textsOf("qrlColor2"), QStringList{"RED"});
    // The certificate shows the stored codes unsplit, while the two colour items above show the
    // names looked up for each half.
    EXPECT_EQ(p.textsOf("qrlVehColor"), QStringList{"BLKRED"});
    EXPECT_EQ(p.textsOf("qrlMake"), QStringList{"HONDA"});
    // A list with one empty text means that the item is on the page but blank; an item that is not
    // on the form at all is tested with item() and nullptr, as done for qrlVehicleText below.
    EXPECT_EQ(p.textsOf("qrlModel"), QStringList{""});
    EXPECT_EQ(p.textsOf("qrlCoOwnerId"), QStringList{"J99"});
    EXPECT_EQ(p.textsOf("qrlAddress"), QStringList{"100 MAIN ST, ANNAPOLIS, MD 21401"});
    EXPECT_EQ(p.item("qrlVehicleText"), nullptr);
    // A long value is clipped at its box, never shrunk.
    EXPECT_TRUE(p.item("qrlOwner")->clip);
}

// A lease prints its lessee as the co-owner: of two lessees (stored joined
// by "#") the first, on every tag form, the one co-owner line never
// carrying the join. The co-owner's licence state is the tag's own column,
// never the second lessee's date of birth beside it.
TEST_F(TempTags, LeaseRowPrintsTheLessee) {
    for (TReportKind kind : {rk60dayTempTagAuto, rk60dayTempTagMC, rkInTransitAuto, rkInTransitMC}) {
        // The second lessee's columns are filled and Own1TimeZIP is emptied, so a form that read
        // the neighbouring date of birth would print it where a blank is expected.
        const PreparedReport r =
            previewDeal(kind, car("D1")
                                  .lease("ANN B LESSEE#BOB LESSEE", "1 LEASE WAY")
                                  .set("LeaseNames", "2")
                                  .set("Lease2Name", "DOE")
                                  .set("Lease2DOB", "19800101")
                                  .set("Own1TimeZIP", ""));
        ASSERT_EQ(r.pageCount(), 1) << int(kind);
        const PreparedPage& p = r.pages[0];
        EXPECT_EQ(p.textsOf("qrlCoOwner"), QStringList{"ANN B LESSEE"}) << int(kind);
        // car() sets the co-owner's id to "J99"; on a lease the lessee's id must take its place.
        EXPECT_EQ(p.textsOf("qrlCoOwnerId"), QStringList{"LS99"}) << int(kind);
        EXPECT_EQ(p.textsOf("qrdOwn1TimeZIP"), QStringList{""}) << int(kind);
        EXPECT_EQ(p.textsOf("qrlAddress"), QStringList{"1 LEASE WAY, WILMINGTON, DE 19801"}) << int(kind);
        // Beyond the co-owner's own item, the page's texts are searched for the joined form, which
        // would contain "LESSEE#" from "ANN B LESSEE#BOB LESSEE".
        for (const QString& text : p.texts())
            EXPECT_FALSE(text.contains("LESSEE#")) << int(kind) << ": " << text.toStdString();
    }
}

// A company's continuation on the 60-day and the in-transit tags, as the
// entry form stores it: after the company's name on the owner's line, no
// co-owner printed; a company with a second owner prints that owner as the
// co-owner.
TEST_F(TempTags, ACompanysContinuationFollowsItsNameOnEveryTag) {
    // The first deal has to blank Own2Type, Own2FirstName and OwnSupp2, because car() already
    // filled them for a second owner; the second deal names that owner again after turning the
    // first into a company.
    const struct {
        const char* what;
        DealBuilder deal;
        const char* owner;
        const char* coOwner;
        const char* coOwnerId;
    } deals[] = {
        {"one owner",
         car("D1")
             .business("ACME TRUCKING", "EAST DIV")
             .set("OwnNames", "1")
             .set("Own2Type", "")
             .set("Own2FirstName", "")
             .set("OwnSupp2", ""),
         "ACME TRUCKING EAST DIV", "", ""},
        {"a second owner", car("D1").business("ACME TRUCKING").coOwner("MARY", "", "JONES"), "ACME TRUCKING",
         "JONES, MARY", "J99"},
    };
    // The same two deals run through the four tag kinds, so the naming rule is shown not to depend
    // on the form.
    for (TReportKind kind : {rk60dayTempTagAuto, rk60dayTempTagMC, rkInTransitAuto, rkInTransitMC})
        for (const auto& d : deals) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << d.what);
            const PreparedReport r = previewDeal(kind, d.deal);
            const PreparedPage& p = r.pages[0];
            EXPECT_EQ(p.textsOf("qrlOwner"), QStringList{d.owner});
            EXPECT_EQ(p.textsOf("qrlCoOwner"), QStringList{d.coOwner});
            EXPECT_EQ(p.textsOf("qrlCoOwnerId"), QStringList{d.coOwnerId});
            const QString text = pdfTextOf(r);
            EXPECT_TRUE(text.contains(d.owner)) << text.toStdString();
            // *d.coOwner is the terminating zero when no co-owner is expected. The continuation
            // must then appear exactly once on the page, after the company's name and not again as
            // a co-owner; with a real co-owner it must not appear at all.
            EXPECT_EQ(text.count("EAST DIV"), *d.coOwner ? 0 : 1) << text.toStdString();
        }
}

TEST_F(TempTags, MotorcycleValues) {
    const PreparedReport r = previewDeal(rk60dayTempTagMC, motorcycle("D1"));
    const PreparedPage& p = r.pages[0];
    // The joined text is cut at the hyphen of "HARLEY-DAVIDSON", so body and colour drop out,
    // although the certificate's own items below show them in full.
    EXPECT_EQ(p.textsOf("qrlVehicleText"), QStringList{"HARLEY   2007"});
    EXPECT_EQ(p.textsOf("qrlMake"), QStringList{"HARLEY-DAVIDSON"});
    EXPECT_EQ(p.textsOf("qrlModel"), QStringList{"MC"});
    EXPECT_EQ(p.textsOf("qrlColor1"), QStringList{"DARK BLUE"});
    EXPECT_EQ(p.textsOf("qrlColor1Caption"), QStringList{"Color:"});
    // A motorcycle has one colour item, with the caption "Color:"; the second one is absent from
    // the form, not blank.
    EXPECT_EQ(p.item("qrlColor2"), nullptr);

    // An unknown make, body and colour print as stored; nothing for the model.
    const PreparedReport u = previewDeal(
        rkInTransitMC,
        motorcycle("D1").set("VehMake", "KAWK").set("VehBody", "ZZZ").set("Lease2Character", "BLKRED"));
    const PreparedPage& q = u.pages[0];
    EXPECT_EQ(q.textsOf("qrlMake"), QStringList{"KAWK"});
    EXPECT_EQ(q.textsOf("qrlModel"), QStringList{""});
    EXPECT_EQ(q.textsOf("qrlColor1"), QStringList{"BLKRED"});
    // The combined line takes only what the tables can translate. The unknown make and colour
    // print as codes in their own items but add nothing here, which leaves the year alone.
    EXPECT_EQ(q.textsOf("qrlVehicleText"), QStringList{"2007"});
}

TEST_F(TempTags, MissingColourTableFailsTheRun) {
    // SetUp has just written this file, so it must be removed before the run to bring about the
    // failure.
    QFile::remove(AppPaths->TblsDir + "VehColor.txt");
    DealBuilder("D1").insert();
    selectDeals();
    // The return value does not tell failure from success, as the successful run in the next test
    // also returns 0. The outcome is read from the previews, the error list and the message
    // instead.
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 0), 0);
    EXPECT_TRUE(previews_.shown.isEmpty());
    // Exactly one error is expected, and the check is fatal because errors_[0] is read next.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("VehColor.txt")) << errors_[0].toStdString();
    EXPECT_FALSE(ui_->texts().isEmpty()); // the dispatcher's message
}

TEST_F(TempTags, DispatcherPrintsOneTagARunAfterItsPrompt) {
    // Each setting is made through a separate temporary object, so the values must be kept outside
    // it; the jobs below show both the printer and the bin.
    TWOXPrinterSetting(5).SetPrinterName("Cards");
    TWOXPrinterSetting(5).SetPaperIndex(4);
    const QStringList plates = {"T100001", "T100002", "T100003"};
    for (int i = 0; i < 3; ++i)
        car(QStringLiteral("D%1").arg(i + 1)).set("Plate", plates[i]).insert();

    Settings->SetTempTagPrinterPrompt(true);
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 1), 0);
    // One prompt per tag, naming its plate and following the order of the deals, lets the user
    // match the tag to be inserted with the certificate.
    EXPECT_EQ(ui_->texts(), QStringList({"Insert Temp Tag #T100001", "Insert Temp Tag #T100002",
                                         "Insert Temp Tag #T100003"}));
    // Three deals give three jobs of one page, not one job of three pages; otherwise no prompt
    // could come between two tags.
    ASSERT_EQ(printers_->jobs().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& job = printers_->jobs()[i];
        EXPECT_EQ(job.job.printer, "Cards");
        EXPECT_EQ(job.job.paperBin, 4);
        EXPECT_EQ(job.job.pageCount, 1);
    }

    // Messages and jobs pile up over runs, so both are cleared before the next count.
    ui_->clear();
    printers_->clearJobs();
    Settings->SetTempTagPrinterPrompt(false);
    selectDeals();
    hub_->PrintReport(rkInTransitMC, 3);
    // Switching the prompt off removes the messages only; the tags are still printed one to a job.
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_EQ(printers_->jobs().size(), 3);

    // The prompt is on again, yet a preview must not ask for tags, and it shows the three deals as
    // pages of one report instead of separate runs.
    Settings->SetTempTagPrinterPrompt(true);
    selectDeals();
    const PreparedReport r = preview(rk60dayTempTagMC);
    EXPECT_TRUE(ui_->texts().isEmpty());
    ASSERT_EQ(r.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.pages[i].textsOf("qrdPlate"), QStringList{plates[i]});
}

TEST_F(TempTags, TemporaryRegistrationCard) {
    // The make is stored as a full name here and must come out cut to four letters.
    const PreparedReport r = previewDeal(rkTempRegistration, car("D1").set("VehMake", "CHEVROLET"));
    ASSERT_EQ(r.pageCount(), 1);
    const PreparedPage& p = r.pages[0];
    EXPECT_LT(p.size.width(), p.size.height()); // A4 portrait
    EXPECT_NEAR(p.size.width(), mm(210), 1);
    EXPECT_EQ(p.textsOf("qrlMake"), QStringList{"CHEV"});
    EXPECT_EQ(p.textsOf("qrdYear"), QStringList{"2003"});
    EXPECT_EQ(p.textsOf("qrdTitleNum"), QStringList{"12345678"});
    EXPECT_EQ(p.textsOf("qrlExpDate"), QStringList{"01/31/2027"});
    // Neither phone number has been set yet, so the line stays on the card but is blank. This has
    // to be checked before the settings are changed further down.
    EXPECT_EQ(p.textsOf("qrlInformation1"), QStringList{""}); // no number is made up
    const QString text = pdfTextOf(r);
    for (const char* expected :
         {"Temporary", "Registration", "EXPIRES ON", "Motor Vehicle Administration",
          "Please place this TEMPORARY REGISTRATION", "in the rear window of your vehicle."})
        EXPECT_TRUE(text.contains(expected)) << expected;

    // A line is made only for a number that is present: two empty numbers give none, one number
    // gives one.
    EXPECT_TRUE(TqrpTempRegistration::InformationLines("", "").isEmpty());
    EXPECT_EQ(TqrpTempRegistration::InformationLines("", "1-800-555-0100").size(), 1);
    // The two numbers differ so that a swap would show: the agent's belongs in the first
    // information line, the TTY number in the second.
    Settings->SetMVACustomerAgentPhone("1-800-555-0199");
    Settings->SetMVATtyPhone("1-800-555-0100");
    const PreparedReport s = previewDeal(rkTempRegistration, car("D1"));
    EXPECT_TRUE(s.pages[0].textsOf("qrlInformation1")[0].contains("1-800-555-0199"));
    EXPECT_TRUE(s.pages[0].textsOf("qrlInformation2")[0].contains("1-800-555-0100"));
}

// Each kind as printed: poppler reads the named values inside their boxes,
// the tag above the cut line and the certificate below, the expiry bar black
// with white letters, the layout rules, and page 1 against its reference.
TEST_F(TempTags, PrintedPagesThroughPrintoutCheck) {
    // The second value names the stored reference for page 1 and also serves as the trace text.
    const std::pair<TReportKind, const char*> kinds[] = {{rk60dayTempTagAuto, "TempTag60dayAuto"},
                                                         {rk60dayTempTagMC, "TempTag60dayMC"},
                                                         {rkInTransitAuto, "InTransitAuto"},
                                                         {rkInTransitMC, "InTransitMC"},
                                                         {rkTempRegistration, "TempRegistration"}};
    for (const auto& [kind, reference] : kinds) {
        SCOPED_TRACE(reference);
        const bool mc = kind == rk60dayTempTagMC || kind == rkInTransitMC;
        const PrintoutCheck check(previewDeal(kind, mc ? motorcycle("D1") : car("D1")));
        ASSERT_EQ(check.pageCount(), 1);
        EXPECT_TRUE(check.layoutRules(0));
        EXPECT_TRUE(check.matchesReference(0, reference));
        // The card is checked on its own and leaves the loop body early, because the checks after
        // this block need a TagVariant and the tag's items.
        if (kind == rkTempRegistration) {
            EXPECT_FALSE(check.landscape(0)); // A4 portrait
            EXPECT_NEAR(check.pageSize(0).width(), mm(210), 1);
            EXPECT_NEAR(check.pageSize(0).height(), mm(297), 1);
            EXPECT_TRUE(check.valueInBox(0, "qrdTitleNum", "12345678"));
            EXPECT_TRUE(check.valueInBox(0, "qrlExpDate", "01/31/2027"));
            // The deal's make is HONDA, which the card shortens to "HOND".
            EXPECT_TRUE(check.valueInBox(0, "qrlMake", "HOND"));
            continue;
        }
        EXPECT_TRUE(check.landscape(0)); // landscape letter
        EXPECT_NEAR(check.pageSize(0).width(), inch(11), 1);
        EXPECT_NEAR(check.pageSize(0).height(), inch(8.5), 1);
        // The report's items supply the boxes and the check supplies what poppler reads from the
        // PDF, so a text drawn outside its intended box is noticed.
        const PreparedPage& p = check.report().pages[0];
        EXPECT_TRUE(check.valueInBox(0, "qrdPlate", "T123456"));
        EXPECT_TRUE(check.valueInBox(0, "qrlExpDate", "Exp: 01/31/2027"));
        EXPECT_TRUE(check.valueInBox(0, "qrlOwner", "SMITH, JOHN Q"));
        EXPECT_TRUE(check.valueInBox(0, "qrlCoOwner", "JONES, MARY"));
        // Whole certification lines are compared here, with blanks evened out, which is stricter
        // than the match on first and last words used for the four tag kinds above.
        const QString text = check.text(0);
        for (const QString& line : T::VariantOf(kind)->certificationLines)
            EXPECT_TRUE(text.contains(line.simplified())) << line.toStdString();

        // What poppler reads of the tag lies above the cut line, what it reads
        // of the certificate below it.
        const double cut = p.item("shpCutLine")->rect.top();
        for (const char* above : {"qrdPlate", "qrlExpDate", "qrlTagLine", "qrlState1"}) {
            const auto words = check.wordsIn(0, p.item(above)->rect);
            // Without this check an item that printed nothing would pass, since the loop over its
            // words would have nothing to compare.
            ASSERT_FALSE(words.isEmpty()) << above;
            for (const auto& w : words)
                EXPECT_LT(w.box.bottom(), cut) << above;
        }
        for (const char* below : {"qrlOwner", "qrlCoOwner", "qrlAddress", "qrlCertTitle"}) {
            const auto words = check.wordsIn(0, p.item(below)->rect);
            ASSERT_FALSE(words.isEmpty()) << below;
            // The upper edge of a word as read from the PDF is measured, not the item's planned
            // box, so text that strays upwards across the cut line is caught.
            for (const auto& w : words)
                EXPECT_GT(w.box.top(), cut) << below;
        }

        // The expiry bar of the printed page: black, with white letters.
        const QImage picture = check.picture(0, 100);
        const QRectF bar = p.item("shpExpBar")->rect;
        // The area is worked out as for the rendered page in the earlier test: points to pixels at
        // 100 per inch, less two pixels on each side.
        const QRect px(int(bar.left() * 100 / 72) + 2, int(bar.top() * 100 / 72) + 2,
                       int(bar.width() * 100 / 72) - 4, int(bar.height() * 100 / 72) - 4);
        int black = 0, white = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                const int g = qGray(picture.pixel(x, y));
                black += g < 64;
                white += g > 192;
            }
        // The same thresholds apply as before, now to the picture that PrintoutCheck supplies:
        // over half black for the bar, over a fiftieth white for its letters.
        EXPECT_GT(black, px.width() * px.height() / 2);
        EXPECT_GT(white, px.width() * px.height() / 50);
    }
}

} // namespace
