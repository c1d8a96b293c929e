/*
 * Builds one work sheet a row from fixed positions on a single detail band, section by section
 * from the top. The constructor only places elements; their texts come from callbacks that read
 * the hub's current row when the band prints. Before each row the band's handler sets the ticket's
 * title and switches the tag section on or off by the plate tag code. The section functions share
 * the small Elements helper, which lives only as long as the constructor, while the callbacks it
 * stores hold the form itself.
 */
#include "printing/dealdocuments/TqrPullTicket.h"

#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TFeeBreakdown.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace R = DealDocumentRules;
namespace V = ReportValueRules;

namespace {
// Turns inches, the unit of the positions below, into page units.
QRectF ticketRect(double x, double y, double w, double h) { return QRectF(inch(x), inch(y), inch(w), inch(h)); }
} // namespace

// The list is built once and shared by all tickets. Each name must be that of an element added in
// addTagSection, because the band's handler looks it up and uses the result without a test.
const QStringList& TqrPullTicket::TagSection() {
    static const QStringList names = {
        "qrlSectionHeading", "qrlXferTagCaption", "qrlXferTag",     "qrlNewTagHeading", "qrlNewTagCaption",
        "qrlNewTag",         "qrlTagTypeCaption", "qrlTagType",     "qrlDecalHeading",  "qrlMonthCaption",
        "qrlMonthDecal",     "qrlVR1Caption",     "qrdVR1",         "qrlVR1ACaption",   "qrdVR1A",
    };
    return names;
}

// Places the ticket's elements in its one band, in Courier New 12.
class TqrPullTicket::Elements {
public:
    // The band is only borrowed. The helper is a local of the constructor, so callbacks must
    // capture the form or plain values and never this object.
    explicit Elements(ReportBand* band) : band(band) {}

    ReportElement* caption(const char* name, double x, double y, double w, const QString& text) const {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), ticketRect(x, y, w, 0.2), text);
        e->font = font;
        return e;
    }
    // Places an empty caption and lets `fn` give its text at each print, so the same element
    // serves one row after another.
    ReportElement* value(const char* name, double x, double y, double w, std::function<QString()> fn) const {
        ReportElement* e = caption(name, x, y, w, QString());
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    }

    ReportBand* band;
    const QFont font{QStringLiteral("Courier New"), 12};
};

// The report title is not set here, as it depends on the row; the band's handler sets it.
TqrPullTicket::TqrPullTicket(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrPullTicket")) {
    // The paper is whatever the printer is set to, so the band below has a fixed height and is not
    // worked out from the page. The lowest line, message 9, ends at 9.1 of its 9.8 inches.
    page.paper = PaperKind::PrinterDefault;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    // With no rows there is no ticket, not even an empty sheet.
    printIfEmpty = false;

    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand"), inch(9.8));
    band->forceNewPage = true;
    // Runs for each row ahead of the band's elements. It may be set before those exist, since it
    // looks them up only when printing.
    band->beforePrint = [this](ReportBand&, bool&) {
        const QString code = field("PlateTagCode");
        // The element "qrsTitle" prints the report title, so this has to be set before the band is
        // printed, or a ticket would carry the title of the one before it.
        reportTitle = R::PullTicketTitle(code, ActiveCompany ? ActiveCompany->Name1 : this->hub().CompanyName);
        // Set both ways for each row: the elements are shared, so after a title-only ticket the
        // section has to be switched on again for the next deal.
        const bool visible = !R::IsTitleOnly(code);
        for (const QString& name : TagSection())
            element(name)->enabled = visible;
    };

    // The sections stand at absolute positions, so the order of these calls does not decide where
    // anything prints.
    const Elements e(band);
    addHeading(e);
    addVehicle(e);
    addTagSection(e);
    addTitleAndAdminFlags(e);
    addFees(e);
    addMessages(e);
}

QString TqrPullTicket::plateTagCode() const { return field("PlateTagCode"); }

// Gives a callback that formats one amount column of the row being printed. Only the pointer is
// kept, so `name` must be a string literal.
std::function<QString()> TqrPullTicket::moneyOf(const char* name) const {
    return [this, name] { return V::MoneyText(field(name)); };
}

// The tax in cents after the dealer's allowance, the base from which the fee section derives the
// sales tax, the discount and the total.
int TqrPullTicket::localTax() const { return V::CentsOf(field("LocalTax")); }

// The title, the control number and date, the owners, the user and the offline mark.
void TqrPullTicket::addHeading(const Elements& e) {
    // System data does not go through the caption helper, so its font has to be set by hand, here
    // and for the date.
    e.band->addSysData(QStringLiteral("qrsTitle"), ticketRect(0, 0, 7.5, 0.25), SysDataKind::ReportTitle)->font = e.font;
    e.caption("qrlControlCaption", 0, 0.4, 2.0, QStringLiteral("Control Number:"));
    e.value("qrdControl", 2.1, 0.4, 1.5, [this] { return field("Control"); });
    e.caption("qrlDateCaption", 4.5, 0.4, 0.7, QStringLiteral("Date:"));
    // The date is supplied by the report itself and not by a column of the deal.
    e.band->addSysData(QStringLiteral("qrsDate"), ticketRect(5.3, 0.4, 1.5, 0.2), SysDataKind::Date)->font = e.font;
    e.caption("qrlOwnerCaption", 0, 0.7, 1.0, QStringLiteral("Owner:"));
    e.value("qrlOwner", 1.1, 0.7, 5.0, [this] {
        return V::NameInReadingOrder(field("Own1FirstName"), field("Own1MiddleName"), field("Own1LastName"));
    });
    // Works out both lines below the owner from the owner type, the second owner and the lessee.
    // It is called once for each line and must return two entries for any deal.
    auto ownerLines = [this] {
        return R::PullTicketOwnerLines(
            field("Own1Type"),
            V::NameInReadingOrder(field("Own2FirstName"), field("Own2MiddleName"), field("Own2LastName")),
            field("LeaseName"));
    };
    e.value("qrlOwner2", 1.1, 0.9, 5.0, [ownerLines] { return ownerLines()[0]; });
    e.value("qrlOwner3", 1.1, 1.1, 5.0, [ownerLines] { return ownerLines()[1]; });
    e.caption("qrlUserCaption", 0, 1.4, 1.2, QStringLiteral("User ID:"));
    e.value("qrdUserID", 1.3, 1.4, 1.5, [this] { return field("UserID"); });
    e.value("qrlOffline", 4.5, 1.4, 1.5, [this] { return R::OfflineMark(field("PlateTagCode"), field("TransactionStatus")); });
}

void TqrPullTicket::addVehicle(const Elements& e) {
    e.caption("qrlVehicleHeading", 0, 1.8, 2.0, QStringLiteral("VEHICLE"));
    e.caption("qrlStockCaption", 0.3, 2.0, 1.9, QStringLiteral("Stock Number:"));
    e.value("qrdRepDecal", 2.3, 2.0, 2.0, [this] { return field("RepDecal"); });
    e.caption("qrlVINCaption", 0.3, 2.2, 1.9, QStringLiteral("VIN/Make:"));
    // The slash is printed even if a side is empty: a blank VIN with make "FORD" gives "/FORD".
    e.value("qrlVINMake", 2.3, 2.2, 4.5, [this] { return field("VehVIN") + QLatin1Char('/') + field("VehMake"); });
    e.caption("qrlBodyCaption", 0.3, 2.4, 1.9, QStringLiteral("Body Type:"));
    e.value("qrlBody", 2.3, 2.4, 1.0, [this] { return TdmReport::DmvBodyCode(field("VehBody")); });
}

// The tag, decal and certificate section (see TagSection).
void TqrPullTicket::addTagSection(const Elements& e) {
    // An element added to this section must also be named in TagSection, or it would stay visible
    // on a title-only ticket.
    e.value("qrlSectionHeading", 0, 2.8, 4.5, [this] { return R::SectionHeading(plateTagCode()); });
    e.caption("qrlXferTagCaption", 0.3, 3.0, 1.9, QStringLiteral("Tag Number:"));
    // The lines for a transferred tag and for a new tag are both placed on the sheet and both are
    // given the plate; the rule functions choose their text from the plate tag code.
    e.value("qrlXferTag", 2.3, 3.0, 2.0, [this] { return R::TransferTag(plateTagCode(), field("TradeMake"), field("Plate")); });
    e.caption("qrlNewTagHeading", 0, 3.4, 3.0, QStringLiteral("ISSUE NEW TAG"));
    e.caption("qrlNewTagCaption", 0.3, 3.6, 1.9, QStringLiteral("Tag Number:"));
    e.value("qrlNewTag", 2.3, 3.6, 2.0, [this] { return R::NewTag(plateTagCode(), field("Plate")); });
    e.caption("qrlTagTypeCaption", 0.3, 3.8, 1.9, QStringLiteral("Tag Type:"));
    // The type comes from the hub and not from the row's columns.
    e.value("qrlTagType", 2.3, 3.8, 2.0, [this] { return this->hub().PlateType; });
    e.caption("qrlDecalHeading", 0, 4.2, 6.0, QStringLiteral("ISSUE DECALS/REGISTRATION CERTIFICATE"));
    e.caption("qrlMonthCaption", 0.3, 4.4, 2.5, QStringLiteral("Month Decal:"));
    e.value("qrlMonthDecal", 2.9, 4.4, 2.0, [this] { return R::MonthDecal(plateTagCode(), field("PlateExpDate")); });
    e.caption("qrlVR1Caption", 0.3, 4.6, 2.5, QStringLiteral("Reg Cert (VR-1):"));
    // The VR-1 number is the sticker column, while the VR-1A number below it is read from
    // "Unsticker".
    e.value("qrdVR1", 2.9, 4.6, 2.0, [this] { return field(DealColumns::Sticker); });
    e.caption("qrlVR1ACaption", 0.3, 4.8, 2.5, QStringLiteral("Reg Cert (VR-1A):"));
    e.value("qrdVR1A", 2.9, 4.8, 2.0, [this] { return field("Unsticker"); });
}

void TqrPullTicket::addTitleAndAdminFlags(const Elements& e) {
    e.caption("qrlTitleCaption", 0, 5.2, 2.0, QStringLiteral("TITLE NUMBER"));
    e.value("qrdTitleNum", 2.1, 5.2, 2.0, [this] { return field("TitleNum"); });
    e.caption("qrlAdminHeading", 0, 5.5, 2.0, QStringLiteral("ADMIN FLAGS"));
    e.caption("qrlCountCaption", 0.3, 5.7, 1.0, QStringLiteral("Count:"));
    e.value("qrdDisabledCode", 1.4, 5.7, 1.0, [this] { return field("DisabledCode"); });
    e.caption("qrlAmountCaption", 2.6, 5.7, 1.0, QStringLiteral("Amount:"));
    // The same "Fee2" appears again as "Admin" among the fees.
    e.value("qrlAdminAmount", 3.7, 5.7, 1.2, moneyOf("Fee2"));
}

// Captions over values, six columns, two rows.
void TqrPullTicket::addFees(const Elements& e) {
    e.caption("qrlFeesHeading", 0, 6.1, 1.0, QStringLiteral("FEES"));
    // Captions are callbacks as well, because the one over the temporary tag amount changes with
    // the plate tag code.
    struct Fee {
        const char* captionName;
        const char* valueName;
        std::function<QString()> captionText;
        std::function<QString()> valueText;
    };
    // Wraps an unchanging caption as a callback, so that it fits the same table as the changing
    // one.
    auto fixed = [](const char* t) { return [t] { return QString::fromLatin1(t); }; };
    // "Net" is the stored tax; "Sales" and "MVA Discount" are computed from it. "RegFee" feeds two
    // boxes, the temporary tag amount here and "Reg" in the second row, and each passes the plate
    // tag code along to its rule.
    const Fee row1[] = {
        {"qrlSalesCaption", "qrlSales", fixed("Sales"), [this] { return CentsToText(V::TotalTax(this->hub(), localTax())); }},
        {"qrlDiscountCaption", "qrlDiscount", fixed("MVA Discount"),
         [this] { return CentsToText(this->hub().DealerTaxAllowance(localTax())); }},
        {"qrlNetCaption", "qrlNet", fixed("Net"), moneyOf("LocalTax")},
        {"qrlTitleFeeCaption", "qrlTitleFee", fixed("Title"), moneyOf("Fee3")},
        {"qrlLienCaption", "qrlLien", fixed("Lien"), moneyOf("LienFee")},
        {"qrlTempTagCaption", "qrlTempTag", [this] { return R::TempTagCaption(plateTagCode()); },
         [this] { return R::TempTagAmount(plateTagCode(), field("RegFee")); }},
    };
    const Fee row2[] = {
        {"qrlXferCaption", "qrlXfer", fixed("Xfer"), moneyOf("TransferFee")},
        {"qrlAdminCaption", "qrlAdmin", fixed("Admin"), moneyOf("Fee2")},
        {"qrlMiscCaption", "qrlMisc", fixed("Misc"), moneyOf("Fee5")},
        {"qrlRegCaption", "qrlReg", fixed("Reg"), [this] { return R::RegAmount(plateTagCode(), field("RegFee")); }},
        {"qrlSrchrgCaption", "qrlSrchrg", fixed("Srchrg"), moneyOf("Fee4")},
        {"qrlTotFeesCaption", "qrlTotFees", fixed("Tot Cust Fees"),
         [this] {
             // Starts from "EFTAmount" in cents and also needs the tax, which the shared rule
             // takes together with the hub.
             return CentsToText(V::TotalCustomerFees(this->hub(), V::CentsOf(field("EFTAmount")), localTax()));
         }},
    };
    // The table arrives as a bare pointer without its length, so each row must have exactly six
    // entries. Six columns of 1.25 inches fill the 7.5 inches of the ticket.
    auto feeRow = [&](const Fee* fees, double y) {
        for (int i = 0; i < 6; ++i) {
            e.value(fees[i].captionName, 1.25 * i, y, 1.25, fees[i].captionText);
            e.value(fees[i].valueName, 1.25 * i, y + 0.2, 1.25, fees[i].valueText);
        }
    };
    // Captions stand at 6.3 with their values at 6.5, then at 6.8 and 7.0, which ends just above
    // the messages heading at 7.3.
    feeRow(row1, 6.3);
    feeRow(row2, 6.8);
}

// The host's messages 2 to 9.
void TqrPullTicket::addMessages(const Elements& e) {
    e.caption("qrlMessagesHeading", 0, 7.3, 2.0, QStringLiteral("MESSAGES"));
    // Message 2 stands at 7.5 inches and message 9 at 7.5 + 0.2 * 7 = 8.9.
    for (int i = 2; i <= 9; ++i) {
        // The buffer lives only for this turn of the loop, which is enough since the element
        // copies the name. The column name is needed again at print time, so it is a string
        // captured by value.
        const QByteArray name = "qrdMsg" + QByteArray::number(i);
        const QString column = QStringLiteral("Msg%1").arg(i);
        e.value(name.constData(), 0, 7.5 + 0.2 * (i - 2), 7.5, [this, column] {
            return this->hub().Query.fieldByName(column).asString();
        });
    }
}

// Reads the shared query's current row; call it from callbacks that run while printing, not while
// the form is being built.
QString TqrPullTicket::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}
