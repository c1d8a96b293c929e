// The state forms (report kinds 2, 15-18, 26 and 32) over deals of the shared
// fixture: values by element name, the rendered page read back with poppler
// (every value inside its box, nothing within a quarter inch of the paper's
// edge, no two texts overlapping), the form pictures, and the dispatcher's
// copies, printers and prompts.
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"

#include "host/ReportServices.h"
#include "host/workflow/transmit/ReplyHandling.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TRegDataModule.h"
#include "printing/stockforms/FormPictures.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/stockforms/TqrSalvageCertificate.h"
#include "printing/stockforms/TqrTitle.h"
#include "printing/stockforms/TqrVR18.h"
#include "printing/stockforms/TqrVR18Salvage.h"
#include "printing/stockforms/TqrVR28Salvage.h"
#include "printing/stockforms/TqrVR3.h"
#include "printing/stockforms/TqrVR9.h"
#include "printing/engine/ReportRenderer.h"

#include <QFile>
#include <QTemporaryDir>
#include <poppler-qt6.h>

using namespace rpt;
using dealfixture::DealBuilder;

namespace {

// A word poppler reads from a rendered page, in points from the page's top
// left.
struct TextBox {
    QString text;
    QRectF rect;
};

// Renders page 1 of `r` to PDF and lists poppler's words.
QList<TextBox> renderedBoxes(const PreparedReport& r, QByteArray* pdfOut = nullptr) {
    // The directory is declared first, so it is removed last, after `f`, `doc` and `page` have let
    // go of the PDF inside it.
    QTemporaryDir dir;
    const QString path = dir.filePath("page.pdf");
    ReportRenderer::writePdf(r, path);
    // The bytes are handed over before poppler opens the file, so a caller that asked for them
    // gets them even when the PDF cannot be parsed.
    if (pdfOut) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        *pdfOut = f.readAll();
    }
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    QList<TextBox> boxes;
    // A PDF that does not load gives an empty list, not a crash. expectLayout then reports the
    // non-blank elements as not read inside their boxes, so the failure still shows.
    if (!doc)
        return boxes;
    // `page` is declared after `doc` and so destroyed before it, as poppler requires. The list
    // holds copies of text and rectangle and outlives both.
    std::unique_ptr<Poppler::Page> page(doc->page(0));
    if (!page)
        return boxes;
    for (const auto& w : page->textList())
        boxes.push_back({w->text(), w->boundingBox()});
    return boxes;
}

// The page-1 text boxes of each form.
QList<TextBox> vr9Boxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> vr18Boxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> vr3Boxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> vr28SalvageBoxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> vr18SalvageBoxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> titleBoxes(const PreparedReport& r) { return renderedBoxes(r); }
QList<TextBox> salvageCertificateBoxes(const PreparedReport& r) { return renderedBoxes(r); }

// The layout rules of a state form's page 1: every word inside the paper
// less a quarter inch, no two words of different elements overlapping, and
// every printed value's words inside the element's box.
void expectLayout(const PreparedReport& r, const QList<TextBox>& words, const char* form) {
    // An ASSERT in a void helper leaves this helper alone; the calling test goes on after it.
    ASSERT_FALSE(r.pages.isEmpty()) << form;
    const PreparedPage& page = r.pages[0];
    // Positions are in points, 72 to the inch, so 18 is the quarter inch. On a letter page of 612
    // by 792 the words must lie between 18 and 594 across and 18 and 774 down.
    const QRectF inside = QRectF(QPointF(0, 0), page.size).adjusted(18, 18, -18, -18);
    for (const TextBox& w : words)
        EXPECT_TRUE(inside.contains(w.rect)) << form << ": \"" << w.text.toStdString() << "\" at " << w.rect.x()
                                             << "," << w.rect.y();
    // Which element each word belongs to: the text item whose box holds its
    // centre.
    auto owner = [&](const TextBox& w) -> const PreparedItem* {
        // The first text item in page order whose box, grown by a point, holds the word's centre
        // is its owner; null means no text item does. The centre is used so that a word slightly
        // past its edge still finds its own element, and its spill is reported by the value check
        // below.
        for (const PreparedItem& it : page.items)
            if (it.type == PreparedItem::Text && !it.text.isEmpty() &&
                it.rect.adjusted(-1, -1, 1, 1).contains(w.rect.center()))
                return &it;
        return nullptr;
    };
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size(); ++j) {
            const QRectF overlap = words[i].rect.intersected(words[j].rect);
            // Both sides must exceed half a point: boxes that share an edge or graze each other by
            // rounding do not count as overlapping. Words of one element may overlap, since they
            // have the same owner.
            if (overlap.width() > 0.5 && overlap.height() > 0.5) {
                EXPECT_EQ(owner(words[i]), owner(words[j]))
                    << form << ": \"" << words[i].text.toStdString() << "\" overlaps \""
                    << words[j].text.toStdString() << "\"";
            }
        }
    // Every value: each of its words is read inside its box.
    for (const PreparedItem& it : page.items) {
        if (it.type != PreparedItem::Text || it.text.trimmed().isEmpty())
            continue;
        // Poppler lists single words, so the value is split at its blanks and each part looked up
        // alone: "04    12     80" is searched as "04", "12" and "80".
        for (const QString& part : it.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool found = false;
            // Two tolerances work together. The centre within 1 point picks the word, so an "X"
            // printed in another box is not taken for this one. The whole word must then lie
            // within 1.5 points. A word that starts in its box and runs out is thus reported as
            // leaving it, one drawn elsewhere as not read there.
            for (const TextBox& w : words)
                if (w.text == part && it.rect.adjusted(-1, -1, 1, 1).contains(w.rect.center())) {
                    EXPECT_TRUE(it.rect.adjusted(-1.5, -1.5, 1.5, 1.5).contains(w.rect))
                        << form << ": " << it.name.toStdString() << " \"" << part.toStdString() << "\" leaves its box";
                    found = true;
                    break;
                }
            EXPECT_TRUE(found) << form << ": " << it.name.toStdString() << " \"" << part.toStdString()
                               << "\" not read inside its box";
        }
    }
}

// A deal with every column the state forms read filled.
DealBuilder fullDeal(const QString& control) {
    // Returned as a builder so that a test can go on chaining: a later set() of the same column
    // replaces the value given here. Amounts are whole cents (Cost 1500000 prints as 15,000.00)
    // and dates are year, month, day without separators. Changing a value here changes the
    // expected texts of many tests below.
    return DealBuilder(control)
        .coOwner("MARY", "ANN", "SMITH")
        .set("Own1ID", "19800412")
        .set("Own2ID", "19820530")
        .set("OwnSupp2", "S530987654321")
        .set("OwnCounty", "ANNE ARUNDEL")
        .set("OwnDwellAddr1", "22 SHORE RD")
        .set("OwnDwellAddr2", "APT 4")
        .set("OwnDwellCity", "EDGEWATER")
        .set("OwnDwellState", "MD")
        .set("OwnDwellZIP", "21037")
        .set("OwnMailCity", "ANNAPOLIS")
        .set("OwnSurvivor", "J")
        .set("VehicleStatus", "U")
        .set("VehOdom", "45210")
        .set("VehOdomStatus", "A")
        .set("VehAxle", "2")
        .set("VehGVW", "5000")
        .set("VehType", "A")
        .set("SafetyInspCode", "A123")
        .set("SafetyInspDate", "20250110")
        .set("Lien1Address", "1 BANK PLAZA")
        .set("Lien1City", "BALTIMORE")
        .set("Lien1State", "MD")
        .set("Lien1Zip", "21201")
        .set("Lien1Date", "20250112")
        .set("Lien1Amount", "1250000")
        .set("Cost", "1500000")
        .set("TradeAmount", "500000")
        .set("TradeVIN", "2T1BR32E54C123456")
        .set("LocalTax", "60000")
        .set("Msg1", QString());
}

// Gives each test an empty picture folder of its own and a cleared picture log, so a test sees
// sample pictures unless it writes its own, and the log counts do not depend on which tests ran
// before.
class StateForms : public DealFixture {
protected:
    // The base runs first because `hub_` is used below. The picture log is reset since a missing
    // picture is reported once for the run: without the reset, a test counting `errors_` would
    // depend on its predecessors.
    void SetUp() override {
        DealFixture::SetUp();
        FormPictures::ResetLogged();
        FormPictures::FolderOverride() = pictures_.path() + "/";
        hub_->LoadCompanyHeader();
    }
    // Printout registrations and the folder override are static and would outlast the test, so
    // they are undone here. A form added to these tests needs its kind in this list. The base goes
    // last, mirroring SetUp.
    void TearDown() override {
        for (TReportKind kind : {rkTitle, rkVR9, rkVR18, rkVR3, rkVR28Salvage, rkVR18Salvage, rkSalvageCertificate})
            TdmReport::UnregisterPrintout(kind);
        FormPictures::FolderOverride().clear();
        DealFixture::TearDown();
    }
    // The one text of an element on page 1.
    static QString text(const PreparedReport& r, const char* element) {
        // The two placeholders keep a missing page and a missing element apart from an element
        // that prints an empty text. An expected "" therefore says that the element is on the page
        // and blank.
        if (r.pages.isEmpty())
            return QStringLiteral("<no page>");
        const QStringList t = r.pages[0].textsOf(QString::fromLatin1(element));
        return t.isEmpty() ? QStringLiteral("<none>") : t.first();
    }
    // Destroyed with the test object, after TearDown has cleared the override, so the override
    // does not point at a removed folder.
    QTemporaryDir pictures_;
};

} // namespace

// ---- VR-9 ---------------------------------------------------------------------------------

TEST_F(StateForms, VR9MarksTheSubstituteBoxAndNamesTheOwners) {
    struct Case {
        const char* code;
        const char *st, *ss, *d;
    };
    // "SR" is the case that marks none of the three boxes. All three are compared for each code,
    // so a second box marked by mistake fails too.
    const Case cases[] = {{"ST", "X", "", ""}, {"SS", "", "X", ""}, {"D", "", "", "X"}, {"SR", "", "", ""}};
    for (const Case& c : cases) {
        const PreparedReport r = previewDeal(rkVR9, DealBuilder("V1").plateTagCode(c.code));
        EXPECT_EQ(text(r, "TagST"), c.st) << c.code;
        EXPECT_EQ(text(r, "TagSS"), c.ss) << c.code;
        EXPECT_EQ(text(r, "TagD"), c.d) << c.code;
    }

    // An individual: first, middle and last name; a business: its name alone.
    PreparedReport r = previewDeal(rkVR9, DealBuilder("V2").coOwner("MARY", "", "SMITH").regt2("MPV"));
    EXPECT_EQ(text(r, "Owner1Name"), "JOHN Q SMITH");
    // The empty middle name leaves one blank between the names, not two.
    EXPECT_EQ(text(r, "Owner2Name"), "MARY SMITH");
    EXPECT_EQ(text(r, "Soundex"), "S530123456789");
    EXPECT_EQ(text(r, "QRLabel1"), "MPV");
    // The make is expected in its short form here and on the VR-18; the salvage VR-18 further down
    // prints HONDA.
    EXPECT_EQ(text(r, "VehMake"), "HOND");
    EXPECT_EQ(text(r, "PlateExpDate"), "01/31/2027");
    EXPECT_EQ(text(r, "Sticker"), "1234567");
    EXPECT_EQ(text(r, "VehGVW"), "3700");
    // The first name is filled on purpose: a business must print without it, so "JOE ACME LEASING"
    // would be the failure caught here.
    r = previewDeal(rkVR9, DealBuilder("V3").business("ACME LEASING", "").set("Own1FirstName", "JOE"));
    EXPECT_EQ(text(r, "Owner1Name"), "ACME LEASING");
}

TEST_F(StateForms, VR9TotalFeesAddTheDealerTaxAllowance) {
    // The allowance is tested for a dealer company, so the type has to be set before the first
    // preview.
    setCompanyType(dealfixture::Dealer);
    // No trade-in date: no allowance.
    PreparedReport r = previewDeal(rkVR9, DealBuilder("V1").set("EFTAmount", "183900").set("LocalTax", "150000"));
    // EFTAmount is in cents: 183900 prints as 1839.00, and the LocalTax of 150000 adds nothing
    // while no trade-in date is given.
    EXPECT_EQ(text(r, "TotalFees"), "1839.00");
    // A trade-in before June 2020: 150000 * 6 / 994 = 905 cents more.
    r = previewDeal(rkVR9, DealBuilder("V2").set("EFTAmount", "183900").set("LocalTax", "150000").set("TradeBody",
                                                                                                     "20200115/X"));
    // The date is the part of TradeBody before the slash. 150000 * 6 / 994 is 905.43, taken as 905
    // cents, and 183900 + 905 = 184805 prints as 1848.05.
    EXPECT_EQ(text(r, "TotalFees"), "1848.05");
    // A prefix that is no date gives none; the deal is named in the log.
    r = previewDeal(rkVR9, DealBuilder("V3").set("EFTAmount", "100").set("TradeBody", "2020AB15/X"));
    EXPECT_EQ(text(r, "TotalFees"), "1.00");
    // The errors add up over the previews of a test, so a count of one also says that the two
    // deals before, without a date and with a good one, logged nothing.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("V3"));
}

TEST_F(StateForms, VR9ShowsTheDealsOwnVehicleTypeOrNone) {
    // Two deals, the second without a Regt2 row: it prints no vehicle type,
    // never the first deal's.
    DealBuilder("V1").regt2("TRK").insert();
    // The builder writes a Regt2 row with the deal, which is why V2's is deleted afterwards
    // instead of just left out.
    DealBuilder("V2").insert();
    db::Database::dbCompany().execSql("delete from Regt2 where Control = 'V2'");
    selectDeals();
    const PreparedReport r = preview(rkVR9);
    // Both deals go through one report, a page for each, because a value carried over from the row
    // before can show up only on a later page of the same run.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].textsOf("QRLabel1"), QStringList{"TRK"});
    // The list holds one empty text: the element must be on the page and blank. An empty list
    // would mean that it is missing.
    EXPECT_EQ(r.pages[1].textsOf("QRLabel1"), QStringList{""});
}

// ---- VR-18 and VR-3 -----------------------------------------------------------------------

TEST_F(StateForms, VR18AndVR3LeaveOutAMissingLienholderAndKeepBlanksInJoins) {
    // A lienholder's last name of a lone comma counts as no lienholder, so neither the comma nor
    // the ", " of the city line may reach the page.
    DealBuilder deal = DealBuilder("D1")
                           .set("Lien1LastName", ",")
                           .set("Lien1Address", "")
                           .set("Lien1City", "")
                           .set("Lien1State", "")
                           .set("Lien1Zip", "")
                           .set("OwnCounty", "")
                           .set("Own1ID", "19800412");
    PreparedReport r = previewDeal(rkVR18, deal);
    EXPECT_EQ(text(r, "qrlLienName"), "");
    EXPECT_EQ(text(r, "qrlLienCSZ"), "");
    // The two blanks before MD are expected: the empty county keeps its own separator. With a
    // county the same join reads like the "ANNAPOLIS ANNE ARUNDEL MD 21401" of the salvage VR-18
    // test.
    EXPECT_EQ(text(r, "qrlOwnAddress"), "100 MAIN ST ANNAPOLIS  MD 21401");
    EXPECT_EQ(text(r, "qrlOwn1FirstMiddleName"), "JOHN Q");
    EXPECT_EQ(text(r, "QRDBText8"), "04/12/1980");
    EXPECT_EQ(text(r, "QRDBText17"), "HOND");

    r = previewDeal(rkVR3, deal);
    EXPECT_EQ(text(r, "qrlLienName"), "");
    EXPECT_EQ(text(r, "qrlLienCSZ"), "");
    EXPECT_EQ(text(r, "qrlCompanyInfo"), ""); // no dwelling address
    EXPECT_EQ(text(r, "qrlOwnAddress"), "100 MAIN ST ANNAPOLIS  MD 21401");
    EXPECT_EQ(text(r, "qrlOwner1Name"), "JOHN Q SMITH");

    // A business: no first name, the last name alone.
    r = previewDeal(rkVR3, DealBuilder("D2").business("ACME LEASING").set("Own1MiddleName", "X"));
    // The middle name "X" was set to show that it is dropped for a business along with the first
    // name.
    EXPECT_EQ(text(r, "qrlOwner1Name"), "ACME LEASING");

    // A lienholder and a dwelling address.
    r = previewDeal(rkVR3, fullDeal("D3"));
    EXPECT_EQ(text(r, "qrlLienCSZ"), "1 BANK PLAZA BALTIMORE, MD 21201");
    // The second address line comes before the first in this join, so "APT 4" leads.
    EXPECT_EQ(text(r, "qrlCompanyInfo"), "APT 4 22 SHORE RD EDGEWATER, MD 21037");
}

TEST_F(StateForms, VR3MarksTheOdometerBoxes) {
    struct Case {
        const char *status, *exceeds, *notActual;
    };
    // Both boxes are compared for each status, so a status that marks its own box and the other
    // one as well fails. "A" is the case with neither marked.
    for (const Case& c : {Case{"E", "X", ""}, Case{"N", "", "X"}, Case{"A", "", ""}}) {
        const PreparedReport r = previewDeal(rkVR3, DealBuilder("D1").set("VehOdomStatus", c.status));
        EXPECT_EQ(text(r, "qrlVehOdomStatus1"), c.exceeds) << c.status;
        EXPECT_EQ(text(r, "qrlVehOdomStatus2"), c.notActual) << c.status;
    }
}

// ---- salvage VR-28 and VR-18 ---------------------------------------------------------------

TEST_F(StateForms, VR28MarksTheDamageBoxOfItsCode) {
    setCompanyType(dealfixture::Salvage);
    QStringList codes;
    // The codes come from the form's own table, so a box added there is covered without a change
    // here. LL and LD are run besides, whether or not the table has a row for them: a code without
    // a row must leave the table's boxes empty.
    for (const auto& [box, code] : TqrVR28Salvage::DamageBoxes())
        codes << code;
    codes << "LL" << "LD";
    for (const QString& code : codes) {
        const PreparedReport r = previewDeal(rkVR28Salvage, DealBuilder("S1").plateTagCode(code));
        ASSERT_EQ(r.pageCount(), 1);
        for (const auto& [box, boxCode] : TqrVR28Salvage::DamageBoxes())
            EXPECT_EQ(text(r, box.toLatin1().constData()), boxCode == code ? "X" : "")
                << code.toStdString() << " " << box.toStdString();
        // The two fixed boxes print on every form.
        EXPECT_EQ(text(r, "QRLabel1"), "X");
        EXPECT_EQ(text(r, "QRLabel2"), "X");
    }
    // "LV" marks the box named for LL.
    const PreparedReport r = previewDeal(rkVR28Salvage, DealBuilder("S2").plateTagCode("LV"));
    // Box name and code differ here: the element is called qrlPTCLL, but it is the code LV that
    // must mark it. The table, not the name, decides.
    EXPECT_EQ(text(r, "qrlPTCLL"), "X");
}

TEST_F(StateForms, VR28PrintsTwoDigitYearsAndItsFixedTexts) {
    PreparedReport r = previewDeal(rkVR28Salvage, DealBuilder("S1").set("VehYear", "2012").set("VehOdomStatus", "E"));
    // A four-digit year is cut to its last two digits, 2012 to 12; the second deal below stores
    // "12" already and must come out unchanged.
    EXPECT_EQ(text(r, "QRDBText18"), "12");
    EXPECT_EQ(text(r, "QRLabel8"), "X");
    EXPECT_EQ(text(r, "QRLabel9"), "");
    // The blank at the end belongs to the expected value. The title application prints the same
    // name without it.
    EXPECT_EQ(text(r, "qrlCompanyInfo"), "First Motors ");
    EXPECT_EQ(text(r, "qrlFormNumber"), "VR-028 (10-10)");
    EXPECT_EQ(text(r, "qrlCallUs"), "For more informantion, please call:");
    EXPECT_EQ(text(r, "qrlFormFoot"), "QEL-SA028 (10-10)");
    // Compared with the setting, not with a literal, so the test holds for whatever address is
    // configured.
    EXPECT_EQ(text(r, "qrlWebAddress"), Settings->MVAWebAddress());
    EXPECT_TRUE(r.pages[0].item("qrlWebAddress")->font.bold());
    EXPECT_EQ(text(r, "qrlTextLS"), "Damage is greater than 75% of the fair market value and the damage to the "
                                    "vehicle is cosmetic only. (obsolete as of October 1, 2010)");
    // Landscape letter.
    EXPECT_EQ(r.pages[0].size, QSizeF(inch(11), inch(8.5)));

    r = previewDeal(rkVR28Salvage, DealBuilder("S2").set("VehYear", "12").set("VehOdomStatus", "N"));
    EXPECT_EQ(text(r, "QRDBText18"), "12");
    EXPECT_EQ(text(r, "QRLabel9"), "X");
}

TEST_F(StateForms, VR28OverAnEmptySelectionPrintsOnlyWhenRunAlone) {
    // A selection without rows makes the dispatcher return 2 and show no preview; 0 is the result
    // of a report that ran.
    selectDeals("Control = 'none'");
    EXPECT_EQ(hub_->PrintReport(rkVR28Salvage, 0), 2);
    EXPECT_TRUE(previews_.shown.isEmpty());

    hub_->Query.open();
    // Building the form directly goes past the dispatcher and its check for rows. The query has to
    // be open before that. The page then carries its picture and fixed texts, with the data
    // elements blank.
    TqrVR28Salvage form(*hub_);
    const PreparedReport r = form.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_FALSE(r.pages[0].item("QRImage1")->image.isNull());
    EXPECT_EQ(text(r, "qrlFormNumber"), "VR-028 (10-10)");
    EXPECT_EQ(text(r, "QRDBText3"), "");
}

TEST_F(StateForms, VR18SalvageAddressRule) {
    setCompanyType(dealfixture::Salvage);
    PreparedReport r = previewDeal(rkVR18Salvage, fullDeal("S1"));
    // A filled second dwelling line selects the dwelling address and marks QRLabel1, though that
    // line, "APT 4", is not part of the printed text.
    EXPECT_EQ(text(r, "qrlOwnAddress"), "22 SHORE RD EDGEWATER MD 21037");
    EXPECT_EQ(text(r, "QRLabel1"), "X");
    EXPECT_EQ(text(r, "QRDBText10"), "05/30/1982");
    EXPECT_EQ(text(r, "qrlOwn2FirstMiddleName"), "MARY ANN");

    // Only OwnDwellAddr2 differs from the deal before in what the rule reads. Emptying it switches
    // to the owner's main address, now with the county, and clears the mark, although the other
    // dwelling columns are still filled.
    r = previewDeal(rkVR18Salvage, fullDeal("S2").set("OwnDwellAddr2", ""));
    EXPECT_EQ(text(r, "qrlOwnAddress"), "100 MAIN ST ANNAPOLIS ANNE ARUNDEL MD 21401");
    EXPECT_EQ(text(r, "QRLabel1"), "");
    EXPECT_EQ(text(r, "QRDBText17"), "HONDA");
}

TEST_F(StateForms, FormPictureOfTheSiteOrTheLoggedSample) {
    // No picture of the site: the sample, logged once for the run.
    PreparedReport r = previewDeal(rkVR18Salvage, fullDeal("S1"));
    // The folder is still empty, so this must be the sample. Its one-bit format is what tells a
    // sample from a site's picture in the checks below.
    const QImage sample = r.pages[0].item("QRImage1")->image;
    EXPECT_EQ(sample.format(), QImage::Format_Mono);
    // The sample depends on nothing but the box map and the title, so a second one built here can
    // be compared picture by picture.
    EXPECT_EQ(sample, FormPictures::Sample(TqrVR18Salvage::Boxes(), "APPLICATION FOR DUPLICATE CERTIFICATE OF TITLE"));
    // Previewed again for the log alone: the count must stay at one after a second missing picture
    // of the same form.
    previewDeal(rkVR18Salvage, fullDeal("S1"));
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("VR18Salvage")) << errors_[0].toStdString();

    // An unreadable one: the sample, logged once.
    {
        // The inner scope closes the file, and so writes out its buffer, before the preview tries
        // to read it.
        QFile bad(pictures_.filePath("VR28Salvage.png"));
        bad.open(QIODevice::WriteOnly);
        bad.write("not a picture");
    }
    r = previewDeal(rkVR28Salvage, fullDeal("S2"));
    EXPECT_EQ(r.pages[0].item("QRImage1")->image.format(), QImage::Format_Mono);
    // One entry from the missing VR-18 picture and one from this unreadable VR-28 picture: a
    // report already logged for one form does not silence the next form.
    ASSERT_EQ(errors_.size(), 2);
    EXPECT_TRUE(errors_[1].contains("cannot be read")) << errors_[1].toStdString();

    // The site's own picture, of the page's shape, replaces the sample.
    QImage own(850, 1100, QImage::Format_RGB32);
    own.fill(Qt::yellow);
    ASSERT_TRUE(own.save(pictures_.filePath("TitleApplication.png")));
    r = previewDeal(rkTitle, fullDeal("S3"));
    // The size identifies the site's picture. 850 by 1100 has the proportions of a letter page,
    // 8.5 by 11 inches. The unchanged error count below shows that using it logs nothing.
    EXPECT_EQ(r.pages[0].item("QRImage1")->image.size(), QSize(850, 1100));
    EXPECT_EQ(errors_.size(), 2);
}

TEST_F(StateForms, SamplePicturesAreMarkedAndPrintLossless) {
    const PreparedReport r = previewDeal(rkVR28Salvage, fullDeal("S1"));
    QByteArray pdf;
    renderedBoxes(r, &pdf);
    // DCTDecode is the PDF filter for JPEG data, which would blur the thin lines of a form;
    // FlateDecode is lossless. The first check is the decisive one, since other streams of a PDF
    // may be deflated as well.
    EXPECT_FALSE(pdf.contains("/DCTDecode"));
    EXPECT_TRUE(pdf.contains("/FlateDecode"));
    // The mark is drawn into the picture (not text of the page).
    EXPECT_EQ(FormPictures::SampleMark(), "SAMPLE - NOT A STATE FORM");
    for (const FormBoxMap* map : {&TqrVR28Salvage::Boxes(), &TqrVR18Salvage::Boxes(), &TqrTitle::Boxes()}) {
        const QImage sample = FormPictures::Sample(*map, "FORM");
        // The sample must have the proportions of its page, within 0.01, or the printed boxes
        // would be stretched away from the values placed by the same map.
        EXPECT_NEAR(double(sample.width()) / sample.height(), map->pageSize().width() / map->pageSize().height(),
                    0.01);
        // Some ink, mostly paper.
        const QImage gray = sample.convertToFormat(QImage::Format_Grayscale8);
        qint64 dark = 0;
        for (int y = 0; y < gray.height(); ++y) {
            // Grayscale8 holds one byte a pixel, so width() bytes of a line are pixels; the lines
            // may be padded beyond that, which is why they are fetched one by one.
            const uchar* line = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); ++x)
                dark += line[x] < 128;
        }
        EXPECT_GT(dark, 1000);
        // Less than a tenth may be dark: a sample of 850 by 1100 dots could hold at most 93,499
        // such pixels. This catches an inverted or filled picture, the lower bound above an empty
        // one.
        EXPECT_LT(dark, qint64(gray.width()) * gray.height() / 10);
    }
}

// ---- title application ---------------------------------------------------------------------

TEST_F(StateForms, TitleApplicationValues) {
    PreparedReport r = previewDeal(rkTitle, fullDeal("T1").set("Own2ID", ""));
    // The stored 19800412 is printed as month, day and two-digit year, with four and then five
    // blanks between them to reach the separate boxes of the form.
    EXPECT_EQ(text(r, "qrlOwn1ID"), "04    12     80");
    EXPECT_EQ(text(r, "qrlOwn2ID"), "");
    EXPECT_EQ(text(r, "qrlOwn1Name"), "JOHN Q SMITH");
    EXPECT_EQ(text(r, "QRLabel4"), "JOHN Q SMITH");
    EXPECT_EQ(text(r, "qrlCoApplicant"), "MARY ANN SMITH");
    EXPECT_EQ(text(r, "qrlCost"), "15,000.00");
    EXPECT_EQ(text(r, "SellingPrice"), "15,000.00");
    EXPECT_EQ(text(r, "TradeAmount"), "5,000.00");
    // The price less the trade-in: 1500000 - 500000 cents.
    EXPECT_EQ(text(r, "QRLabel2"), "10,000.00");
    EXPECT_EQ(text(r, "qrlAmountLien"), "12,500.00");
    EXPECT_EQ(text(r, "qrlDateLien"), "01/12/2025");
    EXPECT_EQ(text(r, "DelvDate"), "01/14/2025");
    EXPECT_EQ(text(r, "qrlDealer"), "First Motors");
    // The bank's name has 31 characters and is cut after 29, leaving "FIRST NATIONAL BANK OF
    // MARYLA".
    EXPECT_EQ(text(r, "qrlNameSecParty"), QString("FIRST NATIONAL BANK OF MARYLAND").left(29));
    EXPECT_EQ(text(r, "qrlJointTenants"), "X");
    EXPECT_EQ(text(r, "qrlTenantsByEntireties"), "");
    EXPECT_EQ(text(r, "qrlUsedVeh"), "X");
    EXPECT_EQ(text(r, "qrkNewVeh"), "");
    EXPECT_EQ(text(r, "TruckCheck"), "");
    // The deal does have a VehGVW of 5000. It stays off the page because the vehicle is not of
    // type EPO; the T4 deal below prints the same weight.
    EXPECT_EQ(text(r, "GVW"), "");
    // No collection fee: both tax boxes print LocalTax.
    EXPECT_EQ(text(r, "GrossTax"), "600.00");
    EXPECT_EQ(text(r, "NetTax"), "600.00");
    EXPECT_EQ(text(r, "CollFee"), "0.00");

    // Case rules: lower-case j, "JT" marks neither; "b" is short-term.
    r = previewDeal(rkTitle, fullDeal("T2").set("OwnSurvivor", "j").set("VehicleClass", "b"));
    EXPECT_EQ(text(r, "qrlJointTenants"), "X");
    EXPECT_EQ(text(r, "qrlShTermYes"), "X");
    EXPECT_EQ(text(r, "qrlShTermNo"), "");
    // The column holds one letter; a two-letter value comes from a selection.
    db::Database::dbCompany().execSql("delete from Regt");
    fullDeal("T3").insert();
    selectDeals();
    // Set after selectDeals so that it replaces the selection made there. The 'JT' stands ahead of
    // the row's own OwnSurvivor, which is "J": were that one read, the joint tenants box would
    // carry an X.
    hub_->Query.setSql(QStringList{"select 'JT' as OwnSurvivor, r.* from Regt r"});
    r = preview(rkTitle);
    EXPECT_EQ(text(r, "qrlJointTenants"), "");
    EXPECT_EQ(text(r, "qrlTenantsByEntireties"), "");
    EXPECT_EQ(text(r, "qrlShTermNo"), "X");

    // EPO vehicles: truck box and weights.
    r = previewDeal(rkTitle, fullDeal("T4").set("VehGrossCombWeight", "26000").regt2("EPO"));
    EXPECT_EQ(text(r, "TruckCheck"), "X");
    EXPECT_EQ(text(r, "GVW"), "5000");
    EXPECT_EQ(text(r, "QRLabel1"), "5000");
    EXPECT_EQ(text(r, "GCW"), "26000");

    // A trade above the cost; no cost at all.
    r = previewDeal(rkTitle, fullDeal("T5").set("Cost", "100000").set("TradeAmount", "250000"));
    // 100000 - 250000 cents: the difference is printed with its sign, not held at zero.
    EXPECT_EQ(text(r, "QRLabel2"), "-1,500.00");
    r = previewDeal(rkTitle, fullDeal("T6").set("Cost", "").set("Lien1Amount", ""));
    // The trade amount is still filled here, but without a cost the difference is left blank and
    // not shown as -5,000.00.
    EXPECT_EQ(text(r, "QRLabel2"), "");
    EXPECT_EQ(text(r, "qrlCost"), "");
    EXPECT_EQ(text(r, "qrlAmountLien"), "");
}

TEST_F(StateForms, TitleApplicationPlateBoxes) {
    struct Case {
        const char *code, *fresh, *titleOnly, *transfer;
    };
    // "nr" in lower case must mark the new-plates box, so case does not matter there, and an empty
    // code marks nothing. As the three boxes exclude each other, all are compared in each case.
    for (const Case& c : {Case{"LD", "", "X", ""}, Case{"T", "", "", "X"}, Case{"N", "X", "", ""},
                          Case{"nr", "X", "", ""}, Case{"", "", "", ""}}) {
        const PreparedReport r = previewDeal(rkTitle, fullDeal("T1").plateTagCode(c.code));
        EXPECT_EQ(text(r, "qrlNewRegPlates"), c.fresh) << c.code;
        EXPECT_EQ(text(r, "QRLabel3"), c.titleOnly) << c.code;
        EXPECT_EQ(text(r, "qrlTransferRegPlates"), c.transfer) << c.code;
    }
}

TEST_F(StateForms, TitleApplicationTaxBoxesAddUpWithACollectionFee) {
    // The host's fee breakdown: the collection fee is its second amount.
    TFeeBreakdown fees;
    fees.Amount2 = 1250;
    // Called directly, without a deal or a page. The gross box takes tax and fee together, 60000 +
    // 1250 = 61250 cents, while the net box stays at the tax alone, so net plus fee gives gross.
    EXPECT_EQ(TqrTitle::GrossTaxText(60000, fees.Amount2), "612.50");
    EXPECT_EQ(TqrTitle::NetTaxText(60000), "600.00");
    EXPECT_EQ(TqrTitle::GrossTaxText(60000, 0), "600.00");
    EXPECT_EQ(TqrTitle::IdText("19800412"), "04    12     80");
    // An empty date gives blanks of the same width as a filled one: 2 + 4 + 2 + 5 + 2 = 15.
    EXPECT_EQ(TqrTitle::IdText(""), QString(15, ' '));
}

TEST_F(StateForms, TitleApplicationMovesByItsSlotOnce) {
    // This pointer leads to the shared settings of slot 3, so what is set here reaches the form
    // and would also reach later tests.
    TWOXPrinterSetting* slot = GetPrinterSetting(3);
    slot->SetLeftMargin(25);
    slot->SetTopMargin(10);
    slot->SetPaperLength(0);
    fullDeal("T1").insert();
    selectDeals();
    hub_->Query.open();
    TqrTitle form(*hub_);
    const PreparedReport first = form.prepare();
    // The same form is prepared twice to show that the margins are added to the map's positions
    // each time and do not pile up: a second move on top of the first would put the element 36
    // points to the right, not 18.
    const PreparedReport again = form.prepare();
    // Put back before the first ASSERT, which could leave the test early and hand the margins on
    // to others.
    slot->SetLeftMargin(0);
    slot->SetTopMargin(0);
    const QRectF box = TqrTitle::Boxes().rect("qrlVIN");
    for (const PreparedReport* r : {&first, &again}) {
        ASSERT_EQ(r->pageCount(), 1);
        const PreparedItem* vin = r->pages[0].item("qrlVIN");
        // Margins count in hundredths of an inch: 25 is a quarter inch, 18 points, and the top
        // margin of 10 is 7.2 points. The map itself is not moved, so `box` is still the original
        // position.
        EXPECT_DOUBLE_EQ(vin->rect.left(), box.left() + 18);
        EXPECT_DOUBLE_EQ(vin->rect.top(), box.top() + 7.2);
        EXPECT_EQ(r->pages[0].size, QSizeF(inch(8.5), inch(11)));
    }
    expectLayout(first, titleBoxes(first), "title application, moved");
}

// ---- salvage certificate -------------------------------------------------------------------

TEST_F(StateForms, SalvageCertificateRules) {
    // The gross weight decides; the rated weight only where no gross weight
    // was typed (empty, 0 or not a number).
    struct Weight {
        const char *cls, *gross, *rated, *printed;
    };
    // Classes A and M print a side of 3700, and 3700 itself belongs to the lower side: 3700 gives
    // "-3700", 3701 gives "+3700". A1 and T print the figure. With a gross weight of 4200 the
    // rated 3197 is ignored, and the "x" without a rated weight ends as 0.
    for (const Weight& w : {Weight{"A", "3700", "", "-3700"}, Weight{"A", "3701", "", "+3700"},
                            Weight{"M", "12", "", "-3700"}, Weight{"A1", "3701", "", "3701"},
                            Weight{"T", "x", "", "0"}, Weight{"A", "", "4036", "+3700"},
                            Weight{"A", "0", "4036", "+3700"}, Weight{"A", "", "3197", "-3700"},
                            Weight{"A", "4200", "3197", "+3700"}, Weight{"A", "3700", "4036", "-3700"},
                            Weight{"T", "", "8600", "8600"}, Weight{"T", "9000", "8600", "9000"}})
        EXPECT_EQ(ReportValueRules::WeightClassText(w.cls, w.gross, w.rated), w.printed)
            << w.cls << " " << w.gross << " " << w.rated;
    EXPECT_EQ(TqrSalvageCertificate::ExceptionCodes().size(), 16);
    // Codes are trimmed before the lookup but compared with their case, so " SNO " is found and
    // "sno" is not. An unknown code prints N/A.
    EXPECT_EQ(TqrSalvageCertificate::ExceptionCode(" SNO "), "SNO");
    EXPECT_EQ(TqrSalvageCertificate::ExceptionCode("BLK"), "N/A");
    EXPECT_EQ(TqrSalvageCertificate::ExceptionCode("sno"), "N/A");
    EXPECT_EQ(TqrSalvageCertificate::OdometerBrand("E"), "B");
    EXPECT_EQ(TqrSalvageCertificate::OdometerBrand("N"), "C");
    EXPECT_EQ(TqrSalvageCertificate::OdometerBrand("A"), "A");
    // E and N are translated to B and C; other letters, like A and Z here, pass through as they
    // are.
    EXPECT_EQ(TqrSalvageCertificate::OdometerBrand("Z"), "Z");
    // A nine-digit ZIP gets its dash after the fifth digit; a five-digit one stays as typed.
    EXPECT_EQ(TqrSalvageCertificate::CityStateZip("ANNAPOLIS", "MD", "214011234"), "ANNAPOLIS, MD 21401-1234");
    EXPECT_EQ(TqrSalvageCertificate::CityStateZip("ANNAPOLIS", "MD", "21401"), "ANNAPOLIS, MD 21401");
    EXPECT_EQ(TqrSalvageCertificate::CombinationWeightText(""), "00N/A");
    // A value that is no date comes back untouched, blanks included, and is not trimmed to an
    // empty text.
    EXPECT_EQ(TqrSalvageCertificate::DateOrAsStored("  "), "  ");
}

TEST_F(StateForms, SalvageCertificateValues) {
    setCompanyType(dealfixture::Salvage);
    // An empty type reads the body's class from the body table.
    db::Database::atPath(AppPaths->TblsDir)
        .execSql("insert into Body (QELBodyCode, POLKBodyCode, DMVBodyCode, VehClass) values ('MCY', 'MCY', 'MC', 'M')");
    PreparedReport r = previewDeal(rkSalvageCertificate, fullDeal("C1")
                                                             .set("VehType", "")
                                                             .set("VehBody", "MCY")
                                                             .set("VehGrossWeight", "4000")
                                                             .set("VehColor", " SNO ")
                                                             .set("VehOdomStatus", "E")
                                                             .set("Fee3", "2500")
                                                             .set("OwnZIP", "214011234"));
    ASSERT_EQ(r.pageCount(), 1);
    // VehType is empty, so the class M comes from the MCY row inserted into the body table, and a
    // gross weight of 4000 lies above 3700.
    EXPECT_EQ(text(r, "qrlGVW"), "+3700");
    EXPECT_EQ(text(r, "qrlException"), "SNO");
    EXPECT_EQ(text(r, "qrlOdometerBrand"), "B");
    // Fee3 is in cents: 2500 prints as 25.00.
    EXPECT_EQ(text(r, "qrlFee"), "25.00");
    EXPECT_EQ(text(r, "qrlGCW"), "00N/A");
    EXPECT_EQ(text(r, "qrlCityStateZip"), "ANNAPOLIS, MD 21401-1234");
    EXPECT_EQ(text(r, "qrlInspDate"), "01/10/2025");
    EXPECT_EQ(text(r, "qrlTransDate"), "01/15/2025");
    EXPECT_EQ(text(r, "qrlName2"), "SMITH");

    // The second name line: a co-owner of an individual, a business owner's
    // name continued; an individual alone on the deal prints none, even when
    // the co-owner's column still holds a name typed before the owners were
    // set back to one.
    const struct {
        DealBuilder deal;
        const char* name1;
        const char* name2;
    } owners[] = {
        {DealBuilder("C2").individual("JOHN", "Q", "SMITH"), "SMITH", ""},
        {DealBuilder("C3").individual("JOHN", "Q", "SMITH").set("Own2LastName", "SMITH"), "SMITH", ""},
        {DealBuilder("C4").individual("JOHN", "Q", "SMITH").coOwner("MARY", "", "JONES"), "SMITH", "JONES"},
        {DealBuilder("C5").business("CHESAPEAKE AUTO RECYCLERS AND", "SALVAGE INC"), "CHESAPEAKE AUTO RECYCLERS AND",
         "SALVAGE INC"},
    };
    for (const auto& o : owners) {
        // Names the deal in a failure, since the checks below are the same for all the owner
        // cases.
        SCOPED_TRACE(o.deal.control().toStdString());
        r = previewDeal(rkSalvageCertificate, o.deal);
        ASSERT_EQ(r.pageCount(), 1);
        EXPECT_EQ(text(r, "qrlName1"), o.name1);
        EXPECT_EQ(text(r, "qrlName2"), o.name2);
    }

    selectDeals("Control = 'none'");
    EXPECT_EQ(hub_->PrintReport(rkSalvageCertificate, 0), 2);
}

// ---- every form through the rendered page ---------------------------------------------------

TEST_F(StateForms, EveryFormsValuesLieInsideTheirBoxes) {
    // One row ties a report kind to its word reader and box map. The reader is a plain function of
    // one argument: renderedBoxes has a second, defaulted parameter, so its address does not fit
    // this pointer, which is what the small functions at the top are for.
    struct Form {
        TReportKind kind;
        QList<TextBox> (*boxes)(const PreparedReport&);
        const char* name;
        const FormBoxMap* map;
    };
    const Form forms[] = {
        {rkVR9, vr9Boxes, "VR-9", &TqrVR9::Boxes()},
        {rkVR18, vr18Boxes, "VR-18", &TqrVR18::Boxes()},
        {rkVR3, vr3Boxes, "VR-3", &TqrVR3::Boxes()},
        {rkVR28Salvage, vr28SalvageBoxes, "VR-28 salvage", &TqrVR28Salvage::Boxes()},
        {rkVR18Salvage, vr18SalvageBoxes, "VR-18 salvage", &TqrVR18Salvage::Boxes()},
        {rkTitle, titleBoxes, "title application", &TqrTitle::Boxes()},
        {rkSalvageCertificate, salvageCertificateBoxes, "salvage certificate", &TqrSalvageCertificate::Boxes()},
    };
    for (const Form& f : forms) {
        const PreparedReport r = previewDeal(f.kind, fullDeal("F1").set("VehColor", "ATV"));
        ASSERT_EQ(r.pageCount(), 1) << f.name;
        // Every element stands in its box of the map.
        for (const PreparedItem& it : r.pages[0].items)
            if (it.type == PreparedItem::Text) {
                // This checks the prepared page against the map; expectLayout then checks the
                // rendered PDF against the prepared page. Together they show whether a wrong
                // position comes from the form or from the rendering.
                EXPECT_EQ(it.rect, f.map->rect(it.name)) << f.name << " " << it.name.toStdString();
            }
        expectLayout(r, f.boxes(r), f.name);
    }
}

TEST_F(StateForms, AnOverLongValueIsCutAtItsBox) {
    const QString longName = QString(120, QLatin1Char('W'));
    const PreparedReport r = previewDeal(rkVR9, DealBuilder("L1").business(longName));
    const QString printed = text(r, "Owner1Name");
    EXPECT_FALSE(printed.isEmpty());
    // The cut is made in the prepared text itself: what is left must be a true beginning of the
    // name, not empty and shorter than the 120 letters. Since the item holds the cut text,
    // expectLayout can find it as a whole word.
    EXPECT_TRUE(longName.startsWith(printed));
    EXPECT_LT(printed.size(), longName.size());
    expectLayout(r, vr9Boxes(r), "VR-9, long name");
    // No ink right of the box on its line (the next box is Owner2Name).
    const QImage page = ReportRenderer::renderPage(r.pages[0], 72);
    const QRectF box = TqrVR9::Boxes().rect("Owner1Name");
    // At 72 dots an inch a pixel is a point, so the map's coordinates index the picture directly.
    // The rows keep a little clear of the box's top and bottom edges, and a gray above 200 counts
    // as paper.
    for (int y = int(box.top()) + 2; y < int(box.bottom()) - 1; ++y)
        for (int x = int(box.right()) + 1; x < int(TqrVR9::Boxes().rect("Owner2Name").left()); ++x)
            EXPECT_GT(qGray(page.pixel(x, y)), 200) << x << "," << y;
}

// ---- dispatcher ------------------------------------------------------------------------------

TEST_F(StateForms, DispatcherCopiesPrintersAndPrompts) {
    Settings->SetVR28Copies(3);
    Settings->SetVR18Copies(2);
    fullDeal("P1").set("TitleNum", "SC100").insert();
    fullDeal("P2").set("TitleNum", "SC101").insert();

    selectDeals();
    // Output 1 prints and 0 previews. Both deals go into one job as its two pages; the three
    // copies are a property of that job and do not multiply the page count.
    EXPECT_EQ(hub_->PrintReport(rkVR28Salvage, 1), 0);
    ASSERT_EQ(printers_->jobs().size(), 1);
    EXPECT_EQ(printers_->jobs()[0].job.copies, 3);
    EXPECT_TRUE(printers_->jobs()[0].job.landscape);
    EXPECT_EQ(printers_->jobs()[0].job.pageCount, 2);

    // Emptied so that jobs()[0] is the next report's job, and the selection is made anew before
    // each run.
    printers_->clearJobs();
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkVR18Salvage, 1), 0);
    ASSERT_EQ(printers_->jobs().size(), 1);
    EXPECT_EQ(printers_->jobs()[0].job.copies, 2);
    EXPECT_FALSE(printers_->jobs()[0].job.landscape);

    // Salvage certificates: slot 6's printer and bin, one prompt and one
    // one-page job a row; no prompt without prompts.
    TWOXPrinterSetting(6).SetPrinterName("Cards");
    TWOXPrinterSetting(6).SetPaperIndex(4);
    Settings->SetSalvCertPrinterPrompt(true);
    // Output 3 prints like 1 but without prompts, even with the prompt setting switched on. The
    // jobs must be the same either way, so just the prompts differ by output.
    for (TReportOutput out : {TReportOutput(1), TReportOutput(3)}) {
        printers_->clearJobs();
        ui_->clear();
        selectDeals();
        EXPECT_EQ(hub_->PrintReport(rkSalvageCertificate, out), 0);
        EXPECT_EQ(ui_->texts(), out == 1 ? QStringList({"Insert Salvage Certificate #SC100",
                                                       "Insert Salvage Certificate #SC101"})
                                        : QStringList())
            << int(out);
        // Two jobs of one page, unlike the single two-page job of the VR-28, because a certificate
        // is inserted by hand for each row.
        ASSERT_EQ(printers_->jobs().size(), 2);
        for (const auto& job : printers_->jobs()) {
            EXPECT_EQ(job.job.printer, "Cards");
            EXPECT_EQ(job.job.paperBin, 4);
            EXPECT_EQ(job.job.pageCount, 1);
        }
    }
}

TEST_F(StateForms, TransmitSelectionsReadTheirDealsVehicleTypes) {
    // The printing after a transmit reads RegtComm: its rows are deals too.
    DealBuilder("R1").regt2("TRK").insert();
    // Made as a copy of Regt so that it has the same columns and holds the deal R1.
    db::Database::dbCompany().execSql("drop table if exists RegtComm");
    db::Database::dbCompany().execSql("create table RegtComm as select * from Regt");
    HubReportServices services(*hub_);
    // A value that must be gone after the next call: it shows that opening the query reads the
    // vehicle type afresh from the deal's Regt2 row.
    hub_->PlateType = "OLD";
    ASSERT_TRUE(services.OpenReportQuery("select * from RegtComm"));
    EXPECT_EQ(hub_->PlateType, "TRK");
    EXPECT_EQ(services.PrintReport(ReportServices::rkVR3, 0), 0);
    ASSERT_FALSE(previews_.shown.isEmpty());
    // Closed after the printing, which works on the query opened above.
    services.CloseReportQuery();
}

// Page 1 of each form as printed over its sample picture, against its
// reviewed reference (its texts are checked by PrintoutValuesTest).
TEST_F(StateForms, PrintedPagesMatchTheirReferences) {
    const std::pair<TReportKind, const char*> kinds[] = {
        {rkVR9, "VR9"},          {rkVR18, "VR18"},         {rkVR3, "VR3"},
        {rkVR28Salvage, "VR28"}, {rkVR18Salvage, "VR18S"}, {rkTitle, "TitleApplication"},
        {rkSalvageCertificate, "SalvageCertificate"},
    };
    for (const auto& [kind, reference] : kinds) {
        SCOPED_TRACE(reference);
        const PrintoutCheck check(previewDeal(kind, fullDeal("P1").plateTagCode("LG")));
        // Checked before page 0 is compared. As an ASSERT it ends the test, so the kinds after a
        // failing one are not compared in that run.
        ASSERT_GE(check.pageCount(), 1);
        EXPECT_TRUE(check.matchesReference(0, reference));
    }
}

// ---- the printing after a transmit -------------------------------------------------------

TEST_F(StateForms, AnAcceptedDamageDealPrintsItsVR28AfterTheTransmit) {
    setCompanyType(dealfixture::Salvage);
    Settings->SetReportPrinterPrintVR28(true);
    // Pull ticket and receipt are off so that the one prompt and the one job expected below can
    // come from nothing but the VR-28.
    Settings->SetReportPrinterPrintPullTicket(false);
    Settings->SetReportPrinterPrintReceipt(false);
    Settings->SetVR28Copies(2);
    fullDeal("LD1").plateTagCode("LD").set("VehYear", "2012").regt2("TRK").insert();
    // The host's accepted reply, as the transmit leaves it in RegtComm.
    db::Table reply(QString::fromLatin1(db::Database::CompanyAlias), "RegtComm");
    // The row is appended, filled and posted, and the table closed again, before the data module
    // opens RegtComm for the processing below; without post() it would find no reply.
    reply.open();
    reply.append();
    for (const auto& [column, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Control", "LD1"}, {"TransStat", "0R"}, {"TransType", "PEND"}, {"TransactionStatus", "N"},
             {"PlateTagCode", "LD"}, {"Own1LastName", "SMITH"}, {"VehYear", "2012"}, {"TitleNum", "T555"}})
        reply[column].setAsString(value);
    reply.post();
    reply.close();
    RunDealCursor deal("LD1");
    RegDataModule->RegCommTbl.open();
    // The processing reaches the reports through the installed services, so they have to be in
    // place before the call. They are removed right after it and before any ASSERT, so that a
    // failing check cannot leave them installed on this test's hub.
    InstallHubReportServices(*hub_);
    TransmitList accepted{{"LD1", 0}};
    ProcessAcceptedDeals(deal.Deal(), accepted);
    RemoveHubReportServices();

    EXPECT_EQ(ui_->texts(), QStringList{"Hit OK when printer is ready for VR-28 Forms"});
    // On failure the logged errors are shown, as they are the likeliest hint why nothing was
    // printed.
    ASSERT_EQ(printers_->jobs().size(), 1) << errors_.join("; ").toStdString();
    const auto& job = printers_->jobs()[0];
    EXPECT_TRUE(job.job.landscape);
    EXPECT_EQ(job.job.copies, 2);
    EXPECT_EQ(job.job.pageCount, 1);
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(job.pdf));
    ASSERT_TRUE(doc);
    std::unique_ptr<Poppler::Page> page(doc->page(0));
    // An empty rectangle asks poppler for the text of the whole page. The local name hides the
    // fixture's text() for the rest of this test.
    const QString text = page->text(QRectF());
    // T555 is written in this test into the reply row alone, so finding it on the page shows that
    // the form was filled from RegtComm and not from the deal as entered.
    EXPECT_TRUE(text.contains("T555")) << text.toStdString();
    EXPECT_TRUE(text.contains("VR-028 (10-10)"));
}
