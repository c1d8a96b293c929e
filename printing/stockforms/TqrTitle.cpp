/*
 * Fills the application for title, printed together with its own picture on plain paper. Before a
 * print the form's handler applies the printer slot's page offsets once and draws the picture. For
 * each deal the band's handler then parses the fee text into fees_, which the tax boxes read, so
 * it has to run before their values are taken. The remaining boxes read the deal row, or the hub
 * for the dealer and the plate type. Check boxes are values too: an "X" when their condition
 * holds, else empty text.
 */
#include "printing/stockforms/TqrTitle.h"

#include "core/data/DealColumns.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;
using DealDocumentRules::FormatText;

// The same map places the values and is handed to drawPicture. The names are only keys and need
// not say what a box holds: QRLabel3 is the title-only check box and QRLabel4 the applicant's
// line. The last argument of each entry tells what is printed there.
const FormBoxMap& TqrTitle::Boxes() {
    static const FormBoxMap map(
        QStringLiteral("qrTitle"), QSizeF(inch(8.5), inch(11)),
        {
            // Vehicle
            checkBox("qrkNewVeh", 0.5, 1.05, "NEW"),
            checkBox("qrlUsedVeh", 1.3, 1.05, "USED"),
            inchBox("qrlVehModYr", 2.2, 1.05, 0.55, 0.2, "YEAR"),
            inchBox("qrlVehMake", 2.85, 1.05, 0.6, 0.2, "MAKE"),
            inchBox("QRDBText12", 3.55, 1.05, 0.9, 0.2, "BODY"),
            inchBox("qrlVIN", 4.55, 1.05, 2.5, 0.2, "VEHICLE IDENTIFICATION NUMBER"),
            inchBox("QRDBText6", 7.15, 1.05, 0.4, 0.2, "AXLES"),
            checkBox("TruckCheck", 0.5, 1.5, "TRUCK / TRACTOR"),
            inchBox("GVW", 2.0, 1.5, 0.8, 0.2, "GVWR"),
            inchBox("QRLabel1", 2.9, 1.5, 0.8, 0.2, "REGISTERED GVW"),
            inchBox("GCW", 3.8, 1.5, 0.8, 0.2, "GCWR"),
            inchBox("QRDBText11", 4.7, 1.5, 0.8, 0.2, "INSPECTION"),
            inchBox("Odom", 5.6, 1.5, 0.9, 0.2, "ODOMETER"),
            checkBox("qrlExcess", 6.6, 1.5, "EXCESS"),
            checkBox("qrlNotActual", 7.25, 1.5, "NOT ACTUAL"),
            // Owners
            inchBox("qrlOwn1Name", 0.5, 2.0, 4.0, 0.2, "OWNER NAME"),
            inchBox("OwnSupp1", 4.6, 2.0, 1.6, 0.2, "CUSTOMER NUMBER"),
            inchBox("qrlOwn1ID", 6.3, 2.0, 1.6, 0.2, "DATE OF BIRTH  MM  DD  YY"),
            inchBox("qrlOwn2Name", 0.5, 2.45, 4.0, 0.2, "CO-OWNER NAME"),
            inchBox("OwnSupp2", 4.6, 2.45, 1.6, 0.2, "CUSTOMER NUMBER"),
            inchBox("qrlOwn2ID", 6.3, 2.45, 1.6, 0.2, "DATE OF BIRTH  MM  DD  YY"),
            checkBox("qrlJointTenants", 0.5, 2.85, "JOINT TENANTS"),
            checkBox("qrlTenantsByEntireties", 2.3, 2.85, "TENANTS BY THE ENTIRETIES"),
            inchBox("QRDBText1", 0.5, 3.3, 3.2, 0.2, "MAILING ADDRESS"),
            inchBox("QRDBText2", 3.8, 3.3, 1.6, 0.2, "CITY"),
            inchBox("QRDBText3", 5.5, 3.3, 1.3, 0.2, "COUNTY"),
            inchBox("QRDBText4", 6.9, 3.3, 0.3, 0.2, "ST"),
            inchBox("QRDBText5", 7.25, 3.3, 0.7, 0.2, "ZIP"),
            inchBox("QRDBText7", 0.5, 3.75, 3.2, 0.2, "RESIDENCE ADDRESS"),
            inchBox("QRDBText8", 3.8, 3.75, 1.6, 0.2, "CITY"),
            inchBox("QRDBText13", 5.5, 3.75, 1.3, 0.2, "MAIL CITY"),
            inchBox("QRDBText9", 6.9, 3.75, 0.3, 0.2, "ST"),
            inchBox("QRDBText10", 7.25, 3.75, 0.7, 0.2, "ZIP"),
            // Security interest
            inchBox("qrlNameSecParty", 0.5, 4.25, 3.2, 0.2, "SECURED PARTY"),
            inchBox("qrlDateLien", 3.8, 4.25, 1.0, 0.2, "DATE OF LIEN"),
            inchBox("qrlAmountLien", 4.9, 4.25, 1.2, 0.2, "AMOUNT OF LIEN"),
            inchBox("qrlAddrSecParty", 0.5, 4.7, 3.2, 0.2, "ADDRESS"),
            inchBox("qrlSecPartyCity", 3.8, 4.7, 1.6, 0.2, "CITY"),
            inchBox("qrlSecPartyState", 5.5, 4.7, 0.3, 0.2, "ST"),
            inchBox("qrlSecpartyZIP", 5.9, 4.7, 0.9, 0.2, "ZIP"),
            // Registration
            checkBox("qrlNewRegPlates", 0.5, 5.15, "NEW PLATES"),
            checkBox("qrlTransferRegPlates", 2.0, 5.15, "TRANSFER PLATES"),
            checkBox("QRLabel3", 3.6, 5.15, "TITLE ONLY"),
            inchBox("Plate", 4.9, 5.15, 1.3, 0.2, "PLATE"),
            inchBox("Sticker", 6.3, 5.15, 1.3, 0.2, "STICKER"),
            checkBox("qrlShTermYes", 0.5, 5.55, "SHORT TERM RENTAL YES"),
            checkBox("qrlShTermNo", 2.6, 5.55, "NO"),
            inchBox("qrlInsCo", 0.5, 6.0, 2.6, 0.2, "INSURANCE COMPANY"),
            inchBox("qrlInsPolicy", 3.2, 6.0, 2.0, 0.2, "POLICY NUMBER"),
            inchBox("qrlInsAgent", 5.3, 6.0, 2.6, 0.2, "AGENT"),
            // Dealer's sale and tax
            inchBox("qrlDealer", 0.5, 6.5, 2.3, 0.2, "DEALER"),
            inchBox("qrlCompCode", 2.9, 6.5, 1.2, 0.2, "DEALER NUMBER"),
            inchBox("DelvDate", 4.2, 6.5, 1.0, 0.2, "DELIVERY DATE"),
            inchBox("qrlCost", 5.3, 6.5, 1.2, 0.2, "PURCHASE PRICE"),
            inchBox("SellingPrice", 0.5, 6.95, 1.2, 0.2, "SELLING PRICE"),
            inchBox("TradeAmount", 1.8, 6.95, 1.2, 0.2, "TRADE-IN ALLOWANCE"),
            inchBox("QRLabel2", 3.1, 6.95, 1.2, 0.2, "TAXABLE PRICE"),
            inchBox("qrdbTradeVin", 4.4, 6.95, 2.5, 0.2, "TRADE-IN VIN"),
            inchBox("GrossTax", 0.5, 7.4, 1.2, 0.2, "GROSS TAX"),
            inchBox("CollFee", 1.8, 7.4, 1.2, 0.2, "COLLECTION FEE"),
            inchBox("NetTax", 3.1, 7.4, 1.2, 0.2, "NET TAX"),
            // Signatures
            inchBox("QRLabel4", 0.5, 8.3, 3.5, 0.2, "APPLICANT"),
            inchBox("qrlCoApplicant", 4.3, 8.3, 3.5, 0.2, "CO-APPLICANT"),
        });
    return map;
}

QString TqrTitle::IdText(const QString& id) {
    // "19620315" is cut into "03", "15" and "62"; the century is dropped. QString::mid gives empty
    // text past the end, so a short or empty ID leaves parts blank instead of failing.
    return FormatText(QStringLiteral("%2.2s    %2.2s     %2.2s"), {id.mid(4, 2), id.mid(6, 2), id.mid(2, 2)});
}

QString TqrTitle::MoneyText(const QString& cents) {
    // An empty column leaves its box blank instead of being formatted as an amount. A stored "0"
    // is not empty and does go on to FormatMoney.
    if (cents.isEmpty())
        return QString();
    return TdmReport::FormatMoney(cents, false, true, false);
}

QString TqrTitle::TaxablePrice(const QString& cost, const QString& tradeAmount) {
    // Without a cost the box stays blank even when there is a trade-in.
    if (cost.isEmpty())
        return QString();
    // The sum is done in cents: a cost of 2500000 less a trade of 800000 gives 1700000. An empty
    // trade counts as zero. The result is not held at zero, so 500000 less 800000 gives -300000.
    const qint64 price = V::NumberOf(cost) - (tradeAmount.isEmpty() ? 0 : V::NumberOf(tradeAmount));
    return TdmReport::FormatMoney(QString::number(price), false, true, false);
}

QString TqrTitle::NetTaxText(int localTaxCents) { return CentsToText(localTaxCents); }

// With a LocalTax of 150000 cents and a fee of 1800 the gross box shows 151800 cents, while the
// net box shows the 150000 alone.
QString TqrTitle::GrossTaxText(int localTaxCents, int collectionFeeCents) {
    return CentsToText(localTaxCents + collectionFeeCents);
}

TqrTitle::TqrTitle(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrTitle")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Application for Certificate of Title");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    const FormBoxMap& map = Boxes();
    ReportBand* band = addPictureBand(QStringLiteral("qrlApplicant"), map);
    // This runs before each print of the form, while the band's own handler below runs for the
    // band.
    beforePrint = [this](ReportForm&, bool&) {
        // The title-application slot moves the page: hundredths of an inch
        // added to the margins and the length, once for this form however
        // often it is run.
        if (!slotApplied_) {
            // Without a setting for the slot the page stays as it was set up. The flag is set all
            // the same, so a setting that turns up later does not move this form object.
            if (TWOXPrinterSetting* s = GetPrinterSetting(3))
                page.adjust(s->LeftMargin(), s->TopMargin(), s->PaperLength());
            slotApplied_ = true;
        }
        // This stands outside the slotApplied_ test, so the picture is filled again on a repeated
        // run.
        drawPicture(Boxes(), PictureName(), QStringLiteral("APPLICATION FOR CERTIFICATE OF TITLE"));
    };
    // Parsed afresh for the band because Msg1 belongs to the deal row. Without this the collection
    // fee and gross tax boxes would go on using the amounts of an earlier deal.
    band->beforePrint = [this](ReportBand&, bool&) { fees_ = ParseFeeBreakdown(field("Msg1")); };

    const BoxValues value(map, band, font);
    // The helpers from here on are locals of the constructor, while the value functions built from
    // them run later. They are therefore captured by copy; a capture by reference would be left
    // dangling when the constructor returns.
    auto x = [](bool on) { return on ? QStringLiteral("X") : QString(); };
    // Case is ignored, so "n" matches "N". An empty column matches no letter, which leaves the
    // check box blank.
    auto is = [this](const char* col, const char* letter) {
        return field(col).compare(QLatin1String(letter), Qt::CaseInsensitive) == 0;
    };
    // The plate type comes from the hub, not from the deal row, and is looked up at each call. It
    // must be exactly "EPO" in capitals.
    auto epo = [this] { return this->hub().PlateType == QLatin1String("EPO"); };
    // The inner function keeps only the pointers to the column names. That holds for string
    // literals, which live as long as the program, but not for a buffer built on the spot.
    auto name = [this](const char* first, const char* middle, const char* last) {
        return [this, first, middle, last] { return TRegDataModule::JoinNamesSuffix(field(first), field(middle), field(last)); };
    };
    auto money = [this](const char* col) { return [this, col] { return MoneyText(field(col)); }; };

    value("qrlOwn1Name", name("Own1FirstName", "Own1MiddleName", "Own1LastName"));
    value("QRLabel4", name("Own1FirstName", "Own1MiddleName", "Own1LastName"));
    value("qrlOwn2Name", name("Own2FirstName", "Own2MiddleName", "Own2LastName"));
    value("qrlCoApplicant", name("Own2FirstName", "Own2MiddleName", "Own2LastName"));
    value("qrlOwn1ID", [this] { return IdText(field("Own1Id")); });
    // The co-owner's date prints only when there is also a co-owner's last name, so an ID left in
    // the row without one stays off the form. The first owner's date has no such condition.
    value("qrlOwn2ID", [this] {
        return isNull("Own2LastName") || isNull("Own2Id") ? QString() : IdText(field("Own2Id"));
    });
    value("OwnSupp1", column("OwnSupp1"));
    value("OwnSupp2", column("OwnSupp2"));
    value("QRDBText1", column("OwnAddress1"));
    value("QRDBText2", column("OwnCity"));
    value("QRDBText3", column("OwnCounty"));
    value("QRDBText4", column("OwnState"));
    value("QRDBText5", column("OwnZip"));
    value("QRDBText7", column("OwnDwellAddr1"));
    value("QRDBText8", column("OwnDwellCity"));
    value("QRDBText9", column("OwnDwellState"));
    value("QRDBText10", column("OwnDwellZip"));
    value("QRDBText13", column("OwnMailCity"));
    // The two survivorship boxes exclude each other, as both test the same column; a value other
    // than J or T leaves both blank.
    value("qrlJointTenants", [is, x] { return x(is("OwnSurvivor", "J")); });
    value("qrlTenantsByEntireties", [is, x] { return x(is("OwnSurvivor", "T")); });
    value("qrkNewVeh", [is, x] { return x(is("VehicleStatus", "N")); });
    value("qrlUsedVeh", [is, x] { return x(is("VehicleStatus", "U")); });
    value("qrlVehModYr", column("VehYear"));
    value("qrlVIN", column("VehVIN"));
    value("QRDBText12", column("VehBody"));
    // Only the first four characters fit the form's make box, so "CHEVROLET" prints as "CHEV".
    value("qrlVehMake", [this] { return field("VehMake").left(4); });
    // The truck mark and the three weight boxes below share the plate type test, so they are
    // filled or blank together.
    value("TruckCheck", [epo, x] { return x(epo()); });
    value("GVW", [this, epo] { return epo() ? field("VehGVW") : QString(); });
    value("QRLabel1", [this, epo] { return epo() ? field("VehGVW") : QString(); });
    value("GCW", [this, epo] { return epo() ? field("VehGrossCombWeight") : QString(); });
    value("QRDBText6", column("VehAxle"));
    value("QRDBText11", column("SafetyInspCode"));
    value("qrlNameSecParty", [this] { return field("Lien1LastName").left(29); });
    value("qrlAddrSecParty", column("Lien1Address"));
    value("qrlSecPartyCity", column("Lien1City"));
    value("qrlSecPartyState", column("Lien1State"));
    value("qrlSecpartyZIP", column("Lien1Zip"));
    value("qrlDateLien", [this] { return V::DateText(field("Lien1Date")); });
    value("qrlAmountLien", money("Lien1Amount"));
    value("qrlCost", money("Cost"));
    value("SellingPrice", money("Cost"));
    value("TradeAmount", money("TradeAmount"));
    // This takes the stored cents of both columns, not the formatted text of the price and trade
    // boxes.
    value("QRLabel2", [this] { return TaxablePrice(field("Cost"), field("TradeAmount")); });
    value("qrdbTradeVin", column("TradeVIN"));
    value("DelvDate", [this] { return V::DateText(field("NotaryDate")); });
    // The dealer's name and number come from the hub, so they are the same whichever deal row is
    // current.
    value("qrlDealer", [this] { return this->hub().CompanyName.left(20); });
    value("qrlCompCode", [this] { return this->hub().CompanyDMVLicense; });
    // Relies on fees_ having been filled by the band's handler for this same row.
    value("GrossTax", [this] { return GrossTaxText(V::CentsOf(field("LocalTax")), fees_.Amount2); });
    value("NetTax", [this] { return NetTaxText(V::CentsOf(field("LocalTax"))); });
    value("CollFee", [this] { return CentsToText(fees_.Amount2); });
    // Only the first letter of the tag code counts, in either case. N marks new plates, L title
    // only, and any other letter a transfer, so "t1" is a transfer. An empty code marks none of
    // the three.
    auto plateFirst = [this] { return field("PlateTagCode").left(1).toUpper(); };
    value("qrlNewRegPlates", [plateFirst, x] { return x(plateFirst() == QLatin1String("N")); });
    value("QRLabel3", [plateFirst, x] { return x(plateFirst() == QLatin1String("L")); });
    value("qrlTransferRegPlates", [plateFirst, x] {
        const QString c = plateFirst();
        return x(!c.isEmpty() && c != QLatin1String("N") && c != QLatin1String("L"));
    });
    value("Plate", column("Plate"));
    value("Sticker", column(DealColumns::Sticker));
    // Class R or B means yes. The "no" box is the plain opposite, so one of the two is marked even
    // when the class is empty.
    auto shortTerm = [is] { return is("VehicleClass", "R") || is("VehicleClass", "B"); };
    value("qrlShTermYes", [shortTerm, x] { return x(shortTerm()); });
    value("qrlShTermNo", [shortTerm, x] { return x(!shortTerm()); });
    value("Odom", column("VehOdom"));
    // Both odometer marks test one status column, E for excess and N for not actual; any other
    // status leaves both blank.
    value("qrlExcess", [is, x] { return x(is("VehOdomStatus", "E")); });
    value("qrlNotActual", [is, x] { return x(is("VehOdomStatus", "N")); });
    value("qrlInsCo", column("InsCo"));
    value("qrlInsPolicy", column("InsPolicy"));
    value("qrlInsAgent", column("InsAgent"));
}

// True also for a column holding empty text, not just a database null. A closed or empty query is
// answered before fieldByName is called, so callers need not check for a row first.
bool TqrTitle::isNull(const char* name) const {
    db::Query& q = hub().Query;
    if (!q.active() || q.isEmpty())
        return true;
    const db::Field& f = q.fieldByName(QString::fromLatin1(name));
    return f.isNull() || f.asString().isEmpty();
}
