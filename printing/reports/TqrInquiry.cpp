/*
 * Prints the reply to each inquiry as a block of sections on its own page, built once in the
 * constructor and filled from the current row while printing. The vehicle band is the detail band,
 * and every further section is the child of the one before it, so the order of the calls in
 * buildSections is the order on paper. The lease flag is set once at report start, while the page
 * header's hook derives the title from the row it finds. The lienholder, condition and AF bands
 * decide for each row whether they print.
 */
#include "printing/reports/TqrInquiry.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "printing/hub/TdmReport.h"

#include <QDate>

using namespace rpt;

namespace {

constexpr double kInquiryLine = 14;
constexpr double kInquiryCaption = 195; // "Insurance Effective Date:" in 12-point Courier New
constexpr double kInquiryRight = 275;   // the second column of the owner section

// A blank-filled date counts as empty and does not reach FormatDate; other text is passed on
// without its outer blanks.
QString dateOrEmpty(const QString& yyyymmdd) {
    return yyyymmdd.trimmed().isEmpty() ? QString() : TdmReport::FormatDate(yyyymmdd.trimmed());
}

// Lines of a memo: the report's "\r\n" line ends, without a last empty line.
QString memoLines(QString text) {
    // The pairs are reduced to a single line feed first, so the loop finds them: "a\r\nb\r\n\r\n"
    // becomes "a\nb". All line ends at the tail go, while empty lines inside the text stay.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

ReportElement* heading(ReportBand* b, const QString& name, double y, const QString& text, double x = 0) {
    auto* e = b->addLabel(name, QRectF(x, y, 300, 18), text);
    e->font = QFont(QStringLiteral("Courier New"), 14, QFont::Bold);
    return e;
}

// The label keeps fn and calls it when it prints, long after the layout code has returned, so fn
// must not hold references to locals.
ReportElement* computed(ReportBand* b, const QString& name, const QRectF& r, std::function<QString()> fn) {
    auto* e = b->addLabel(name, r, QString());
    e->autoSize = false;
    e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
    return e;
}

// A caption and its value on one line of a section.
struct CaptionedValue {
    // Key and caption are used up while the layout is built; value is copied into the label and
    // runs for each row.
    const char* key;
    const char* caption;
    std::function<QString()> value;
};

// Places caption/value lines from `y` down; returns the band's height.
double placeLines(ReportBand* b, double y, const std::vector<CaptionedValue>& list) {
    // Each entry takes 14 and the foot adds 6: the 23 vehicle lines starting at 24 give a height
    // of 24 + 322 + 6 = 352. The key "VIN" names the elements lblVIN and qrlVIN.
    for (const CaptionedValue& l : list) {
        b->addLabel(QStringLiteral("lbl") + QString::fromLatin1(l.key), QRectF(0, y, kInquiryCaption, kInquiryLine),
                    QString::fromLatin1(l.caption));
        computed(b, QStringLiteral("qrl") + QString::fromLatin1(l.key),
                 QRectF(kInquiryCaption, y, 540 - kInquiryCaption, kInquiryLine), l.value);
        y += kInquiryLine;
    }
    return y + 6;
}

} // namespace

TqrInquiry::TqrInquiry(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrInquiry")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    printIfEmpty = false;

    // Report start: whether the inquiry is a lease is read from the first
    // row's conditions.
    beforePrint = [this](ReportForm&, bool&) {
        ReportDataSource* ds = dataSource();
        ds->first();
        // Cleared first, so an empty query or a repeated run does not keep an old value. The
        // search stops at the first of the ten conditions that contains LEASED in capitals, and
        // the result then holds for the whole run.
        Lease = false;
        if (!ds->eof())
            for (int i = 1; i <= 10 && !Lease; ++i)
                Lease = field(QStringLiteral("Cond%1").arg(i)).contains(QLatin1String("LEASED"));
    };
    buildHeader();
    buildSections();
}

// Reads the row the source stands on now, so it is meant for hooks and print closures.
QString TqrInquiry::field(const QString& name) const { return dataSource()->fieldText(name); }

// ---- value rules ---------------------------------------------------------------------

QString TqrInquiry::BeforeFirstComma(const QString& text) {
    // A comma at position 0 is treated like a missing one: "A, B" gives "A", while "A" and ",B"
    // both give an empty text.
    const int comma = text.indexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.left(comma).trimmed();
}

QString TqrInquiry::AfterFirstComma(const QString& text) {
    // Everything behind the first comma is kept, further commas included: "A,B,C" gives "B,C".
    const int comma = text.indexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.mid(comma + 1).trimmed();
}

QString TqrInquiry::AfterLastComma(const QString& text) {
    // Takes the last part only: "A,B,C" gives "C". With a single comma it agrees with
    // AfterFirstComma.
    const int comma = text.lastIndexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.mid(comma + 1).trimmed();
}

QString TqrInquiry::Title(const QString& tranType, const QString& vinReq, const QString& titleReq,
                          const QString& licenseReq, const QString& nameReq, const QString& companyCode,
                          const QString& companyName) {
    // Only the first four characters tell the kind, so anything that follows them in the
    // transaction type is ignored.
    const QString kind = tranType.left(4);
    const QString forCompany = QStringLiteral(" Inquiry Report for ") + companyCode + QStringLiteral(" - ") + companyName;
    if (kind == QLatin1String("NINQ"))
        return QStringLiteral("Name") + forCompany;
    if (kind == QLatin1String("TINQ")) {
        // The first filled request field wins, in the order VIN, title, plate, name; with all four
        // empty the word stays "Title". A plate request for company Q1 named Main reads "Plate
        // Inquiry Report for Q1 - Main".
        QString request = QStringLiteral("Title");
        if (!vinReq.isEmpty())
            request = QStringLiteral("VIN");
        else if (!titleReq.isEmpty())
            request = QStringLiteral("Title");
        else if (!licenseReq.isEmpty())
            request = QStringLiteral("Plate");
        else if (!nameReq.isEmpty())
            request = QStringLiteral("Name");
        return request + forCompany;
    }
    // Every kind other than NINQ and TINQ ends here, an empty one included.
    return QStringLiteral("Reserve") + forCompany;
}

QString TqrInquiry::DateOfBirth(const QString& ownDL1) {
    const QString text = ownDL1.trimmed();
    // The column is printed only if it holds a real calendar date as eight digits: "19800229"
    // passes, "19810229" and other text give an empty line.
    if (!QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        return QString();
    return TdmReport::FormatDate(text);
}

QString TqrInquiry::RenewalPeriod(const QString& regClassCode) {
    // Only the leading digit counts, so "10" is one year and "25" two; any other start leaves the
    // period empty.
    if (regClassCode.startsWith(QLatin1Char('1')))
        return QStringLiteral("1 year");
    if (regClassCode.startsWith(QLatin1Char('2')))
        return QStringLiteral("2 years");
    return QString();
}

// ---- layout --------------------------------------------------------------------------

void TqrInquiry::buildHeader() {
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 5 * kInquiryLine + 16);
    // The values are taken anew for each page header, so the title follows the inquiry being
    // printed when a run has several. Without an active company its code and name are empty and
    // the rest of the title still prints.
    h->beforePrint = [this](ReportBand&, bool&) {
        InquiryKind = field(QStringLiteral("TranType")).left(4);
        NameInquiry = InquiryKind == QLatin1String("NINQ");
        TitleInquiry = InquiryKind == QLatin1String("TINQ");
        Accepted = field(QStringLiteral("Status")) == QLatin1String("0");
        reportTitle = Title(field(QStringLiteral("TranType")), field(QStringLiteral("VINReq")),
                            field(QStringLiteral("TitleReq")), field(QStringLiteral("LicenseReq")),
                            field(QStringLiteral("NameReq")), ActiveCompany ? ActiveCompany->QELCode : QString(),
                            ActiveCompany ? ActiveCompany->Name1 : QString());
    };
    auto* title = h->addSysData(QStringLiteral("qrsTitle"), QRectF(0, 0, 540, 18), SysDataKind::ReportTitle);
    title->font = QFont(QStringLiteral("Courier New"), 12, QFont::Bold);
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    // The frame runs from 20 to 70 and holds three lines at 24, 38 and 52, the last ending at 66.
    // A fourth line would need a taller frame and a taller band.
    h->addShape(QStringLiteral("shpFrame"), QRectF(0, 20, 540, 3 * kInquiryLine + 8), ShapeKind::Rectangle);
    const double y = 24;
    h->addLabel(QStringLiteral("lblReference"), QRectF(4, y, 130, kInquiryLine), QStringLiteral("Control Number:"));
    h->addDBText(QStringLiteral("qrdReference"), QRectF(138, y, 140, kInquiryLine), QStringLiteral("Reference"))->autoSize = false;
    h->addLabel(QStringLiteral("lblDateTime"), QRectF(290, y, 90, kInquiryLine), QStringLiteral("Date/Time:"));
    h->addSysData(QStringLiteral("qrsDateTime"), QRectF(382, y, 156, kInquiryLine), SysDataKind::DateTime)->font.setPointSize(10);
    h->addLabel(QStringLiteral("lblRequest"), QRectF(4, y + kInquiryLine, 130, kInquiryLine), QStringLiteral("Request Number:"));
    h->addDBText(QStringLiteral("qrdRequest"), QRectF(138, y + kInquiryLine, 140, kInquiryLine), QStringLiteral("Request"))->autoSize = false;
    h->addSysData(QStringLiteral("qrsPage"), QRectF(290, y + kInquiryLine, 120, kInquiryLine), SysDataKind::PageNumber,
                  QStringLiteral("Page: "));
    h->addLabel(QStringLiteral("lblDealer"), QRectF(4, y + 2 * kInquiryLine, 130, kInquiryLine), QStringLiteral("Dealer:"));
    h->addDBText(QStringLiteral("qrdDealerNum"), QRectF(138, y + 2 * kInquiryLine, 140, kInquiryLine), QStringLiteral("DealerNum"))
        ->autoSize = false;
    h->addLabel(QStringLiteral("lblUserId"), QRectF(290, y + 2 * kInquiryLine, 110, kInquiryLine), QStringLiteral("Requested By:"));
    h->addDBText(QStringLiteral("qrdUserId"), QRectF(402, y + 2 * kInquiryLine, 130, kInquiryLine), QStringLiteral("UserId"));
}

void TqrInquiry::buildSections() {
    // Each call returns the band it added, and the next section hangs from that band. To move a
    // section, move its call and keep passing last along.
    ReportBand* last = addVehicleSection();
    last = addRegistrationSection(last);
    last = addInsuranceSection(last);
    last = addOwnerSection(last);
    last = addLienholderSection(last);
    last = addConditionsSection(last);
    addAdminFlagsSection(last);
}

std::function<QString()> TqrInquiry::columnOf(const char* name) const {
    // Holds the pointer only, so name has to be a string literal or outlive the form; dateOf is
    // bound by the same rule.
    return [this, name] { return field(name); };
}

std::function<QString()> TqrInquiry::dateOf(const char* name) const {
    return [this, name] { return dateOrEmpty(field(name)); };
}

// Vehicle information: each inquiry starts a new page.
ReportBand* TqrInquiry::addVehicleSection() {
    auto* vehicle = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 0);
    vehicle->forceNewPage = true;
    heading(vehicle, QStringLiteral("lblVehicleInfo"), 4, QStringLiteral("Vehicle Information"));
    // Caption and column name often differ (the vehicle type is read from EmisCert, the use type
    // from CurrentFee), so trace a value by its column. Some columns pack several values between
    // commas: a DealerNum of "5200,V6" gives the weight 5200 and the engine V6. The certificate
    // number is shown only when CurOdometer is exactly "PASS".
    vehicle->height = placeLines(vehicle, 24, {
        {"VIN", "VIN:", columnOf("VIN")},
        {"MakeBody", "Make/Body Type/Model:", columnOf("MakeBody")},
        {"VehicleType", "Vehicle Type:", columnOf("EmisCert")},
        {"Color", "Color:", columnOf("Color")},
        {"UseType", "Use Type:", columnOf("CurrentFee")},
        {"Class", "Class:", [this] { return BeforeFirstComma(field("Tax")); }},
        {"Weight", "GVW/GCW Weight:", columnOf("Weight")},
        {"ModelYear", "Model Year:", columnOf("ModelYear")},
        {"Odometer", "Current Odometer:", columnOf("Odometer")},
        {"FuelType", "Fuel Type:", columnOf("Power")},
        {"OdometerDate", "OdometerDate:", dateOf("TitleChgDate")},
        {"CalLev", "CAL LEV:", [this] { return BeforeFirstComma(field("Jurisdiction")); }},
        {"HovPermit", "Hov Permit Id:", columnOf("EmisStatus")},
        {"MfrWeight", "VehMfrWeight:", [this] { return BeforeFirstComma(field("DealerNum")); }},
        {"Engine", "Engine Information:", [this] {
             // An engine text of fewer than two characters is dropped, so a lone filler character
             // behind the comma prints nothing.
             const QString engine = AfterFirstComma(field("DealerNum"));
             return engine.size() < 2 ? QString() : engine;
         }},
        {"SaeLevel", "SaeLevel:", columnOf("Price")},
        {"StickerType", "StickerType:", [this] { return AfterLastComma(field("Jurisdiction")); }},
        {"ECertificate", "E Certificate Nummber:",
         [this] { return field("CurOdometer") == QLatin1String("PASS") ? field("EmisDate") : QString(); }},
        {"SafetyDate", "Safety Inspection Date:", dateOf("VehInsCode")},
        {"VeipDate", "Veip Inspection Date:", dateOf("TitleDate")},
        {"InsEffDate", "Insurance Effective Date:", dateOf("LicenseDate")},
        {"TitleRemoval", "Title Removal Date:", dateOf("Lien3Date")},
        {"OldTitleCount", "Old Title Count:", columnOf("Lien3Amt")},
    });
    return vehicle;
}

// Registration information
ReportBand* TqrInquiry::addRegistrationSection(ReportBand* above) {
    auto* reg = addChild(above, QStringLiteral("RegistrationBand"), 0);
    heading(reg, QStringLiteral("lblRegInfo"), 4, QStringLiteral("Registration Information"));
    // Eight lines from 24 make this band 24 + 112 + 6 = 142 high.
    reg->height = placeLines(reg, 24, {
        {"TitleNumber", "Title Number:", columnOf("Title")},
        {"TagNumber", "Tag Number:", columnOf("License")},
        {"TagType", "Tag Type:", columnOf("DealerReq")},
        {"PlateSticker", "Plate Sticker:", columnOf("DecalYearNum")},
        {"DupCorr", "Dup/Corr:", columnOf("Lien4Status")},
        {"ExpDate", "Expiration Date:", dateOf("ExpDate")},
        {"RenewalPeriod", "Renewal Period:", [this] { return RenewalPeriod(field("RegClassCode")); }},
        {"SalesPrice", "Sales Price:", [this] {
             // A blank price stays empty and is not handed to FormatMoney.
             const QString price = field("Price");
             return price.trimmed().isEmpty() ? QString() : TdmReport::FormatMoney(price, true, true, false);
         }},
    });
    return reg;
}

// Insurance information
ReportBand* TqrInquiry::addInsuranceSection(ReportBand* above) {
    // The height covers the heading, one line of captions and one line of values. The three
    // columns start at 0, 95 and 360 in both lines, so captions and values have to be moved
    // together.
    auto* ins = addChild(above, QStringLiteral("InsuranceBand"), 24 + 2 * kInquiryLine + 6);
    heading(ins, QStringLiteral("lblInsInfo"), 4, QStringLiteral("Insurance Information"));
    ins->addLabel(QStringLiteral("lblInsCode"), QRectF(0, 24, 90, kInquiryLine), QStringLiteral("Code"));
    ins->addLabel(QStringLiteral("lblInsName"), QRectF(95, 24, 260, kInquiryLine), QStringLiteral("Company"));
    ins->addLabel(QStringLiteral("lblInsPolicy"), QRectF(360, 24, 180, kInquiryLine), QStringLiteral("Policy #"));
    ins->addDBText(QStringLiteral("qrdInsCode"), QRectF(0, 24 + kInquiryLine, 90, kInquiryLine), QStringLiteral("InsCode"))->autoSize = false;
    ins->addDBText(QStringLiteral("qrdInsName"), QRectF(95, 24 + kInquiryLine, 260, kInquiryLine), QStringLiteral("InsName"))->autoSize = false;
    ins->addDBText(QStringLiteral("qrdInsPolicy"), QRectF(360, 24 + kInquiryLine, 180, kInquiryLine), QStringLiteral("InsPolicy"))
        ->autoSize = false;
    return ins;
}

// Owner information: the owner block (left) and the co-owner or
// lessee block (right).
ReportBand* TqrInquiry::addOwnerSection(ReportBand* above) {
    auto* owner = addChild(above, QStringLiteral("OwnerBand"), 24 + 7 * kInquiryLine + 6);
    heading(owner, QStringLiteral("lblOwnerInfo"), 4, QStringLiteral("Owner Information"));
    // Stricter than Lease, and tested on each row: Cond1 must be exactly LEASED apart from outer
    // blanks. "LEASED VEHICLE" sets Lease but does not pass here.
    auto leasedCond1 = [this] { return field("Cond1").trimmed() == QLatin1String("LEASED"); };
    // The second entry and the first entry of secondLines have opposite conditions, so OwnLine6
    // prints in exactly one of the two blocks: on the left when the row is not leased and OwnLine7
    // is empty, otherwise on the right. Change both conditions together. A filled OwnLine7 is also
    // joined to OwnLine1 with a slash.
    const std::function<QString()> ownerLines[] = {
        [this] { return field("OwnLine7").isEmpty() ? field("OwnLine1") : field("OwnLine1") + QLatin1Char('/') + field("OwnLine7"); },
        [this, leasedCond1] { return (!leasedCond1() && field("OwnLine7").isEmpty()) ? field("OwnLine6") : QString(); },
        [this] { return DateOfBirth(field("OwnDL1")); },
        columnOf("OwnLine2"),
        columnOf("OwnLine4"),
        columnOf("OwnLine3"),
    };
    for (int i = 0; i < 6; ++i)
        computed(owner, QStringLiteral("qrlOwner%1").arg(i + 1), QRectF(0, 24 + i * kInquiryLine, kInquiryRight - 5, kInquiryLine),
                 ownerLines[i]);
    owner->addLabel(QStringLiteral("lblBeneficiary"), QRectF(kInquiryRight, 24, 110, kInquiryLine), QStringLiteral("Beneficiary :"));
    computed(owner, QStringLiteral("qrlBeneficiary"), QRectF(kInquiryRight + 112, 24, 60, kInquiryLine), [this] {
        // Case and outer blanks are ignored; every value other than TOD, an empty one included,
        // prints NO, so the line is never left open.
        return field("OwnType1").trimmed().compare(QLatin1String("TOD"), Qt::CaseInsensitive) == 0 ? QStringLiteral("YES")
                                                                                              : QStringLiteral("NO");
    });
    auto* second = computed(owner, QStringLiteral("qrlSecondHeading"), QRectF(kInquiryRight, 24 + kInquiryLine, 540 - kInquiryRight, kInquiryLine),
                            [this] {
                                // The lease is tested first, so a leased inquiry keeps the lessee
                                // heading even when OwnLine7 is filled. With neither, the heading
                                // prints empty.
                                if (Lease)
                                    return QStringLiteral("Lessee Information");
                                return field("OwnLine7").isEmpty() ? QString() : QStringLiteral("Co-Owner Information");
                            });
    second->font.setBold(true);
    // The date in the second entry needs OwnLine7 as well as Lien4Date, so it does not appear
    // without a second party.
    const std::function<QString()> secondLines[] = {
        [this, leasedCond1] { return (leasedCond1() || !field("OwnLine7").isEmpty()) ? field("OwnLine6") : QString(); },
        [this] { return (!field("Lien4Date").isEmpty() && !field("OwnLine7").isEmpty()) ? dateOrEmpty(field("Lien4Date")) : QString(); },
        columnOf("OwnLine7"),
        columnOf("OwnLine8"),
    };
    // The offset of two lines skips the beneficiary line and the heading: the first entry stands
    // at 24 + 28 = 52, the fourth at 94, level with the last owner line.
    for (int i = 0; i < 4; ++i)
        computed(owner, QStringLiteral("qrlSecond%1").arg(i + 1),
                 QRectF(kInquiryRight, 24 + (i + 2) * kInquiryLine, 540 - kInquiryRight, kInquiryLine), secondLines[i]);
    return owner;
}

// Lienholders of an accepted title inquiry.
ReportBand* TqrInquiry::addLienholderSection(ReportBand* above) {
    auto* liens = addChild(above, QStringLiteral("LienholderBand"), 24 + kInquiryLine + 6);
    // All three conditions must hold. The first lienholder opens the band for the other two, so a
    // row without Lien1Line1 prints no lienholders.
    liens->beforePrint = [this](ReportBand&, bool& print) {
        print = field("TranType").left(4) == QLatin1String("TINQ") && field("Status") == QLatin1String("0") &&
                !field("Lien1Line1").isEmpty();
    };
    heading(liens, QStringLiteral("lblLienInfo"), 4, QStringLiteral("Lienholder Information"));
    auto* lienMemo = liens->addMemo(QStringLiteral("qrmLienholders"), QRectF(0, 24, 540, kInquiryLine), QString());
    lienMemo->autoStretch = true;
    lienMemo->onPrint = [this](ReportElement&, QString& v) {
        QStringList out;
        for (int i = 1; i <= 3; ++i) {
            const QByteArray p = "Lien" + QByteArray::number(i) + "Line";
            // A lienholder without a first line is skipped as a whole; the others take three lines
            // each, even where the second or third is empty.
            if (field((p + "1").constData()).isEmpty())
                continue;
            // One blank line separates a lienholder from the one above. With the first and third
            // filled the memo has 3 + 1 + 3 = 7 lines, and autoStretch lets it grow from its
            // height of one.
            if (i > 1)
                out << QStringLiteral(" ");
            for (int l = 1; l <= 3; ++l)
                out << field((p + QByteArray::number(l)).constData());
        }
        v = out.join(QLatin1Char('\n'));
    };
    return liens;
}

// Conditions and messages
ReportBand* TqrInquiry::addConditionsSection(ReportBand* above) {
    auto* conds = addChild(above, QStringLiteral("ConditionsBand"), 24 + kInquiryLine + 6);
    conds->beforePrint = [this](ReportBand&, bool& print) {
        const bool nameInquiry = field("TranType").left(4) == QLatin1String("NINQ");
        // Conditions count only for an accepted inquiry that is not a name inquiry, but a filled
        // Msg1 prints the band for any kind and status. Both headings then appear, even if one
        // side has no text.
        print = (!nameInquiry && field("Status") == QLatin1String("0") && !field("Cond1").isEmpty()) || !field("Msg1").isEmpty();
    };
    heading(conds, QStringLiteral("lblConditions"), 4, QStringLiteral("Conditions"));
    heading(conds, QStringLiteral("lblMessages"), 4, QStringLiteral("Messages"), kInquiryRight);
    auto* condMemo = conds->addMemo(QStringLiteral("qrmConditions"), QRectF(0, 24, kInquiryRight - 5, kInquiryLine), QString());
    condMemo->autoStretch = true;
    condMemo->onPrint = [this](ReportElement&, QString& v) {
        QStringList out;
        // All ten entries are joined, empty ones included, so each condition keeps its own line
        // and the memo always has ten.
        for (int i = 1; i <= 10; ++i)
            out << field(("Cond" + QByteArray::number(i)).constData());
        v = out.join(QLatin1Char('\n'));
    };
    // The box is 265 wide, so long messages wrap, and the smaller type gets more of them on a
    // line.
    auto* msgMemo = conds->addMemo(QStringLiteral("qrmMessages"), QRectF(kInquiryRight, 24, 540 - kInquiryRight, kInquiryLine), QString());
    msgMemo->autoStretch = true;
    msgMemo->wordWrap = true;
    msgMemo->font.setPointSize(10);
    // Trailing line ends are removed because the memo stretches with its text and would otherwise
    // add empty space at the foot.
    msgMemo->onPrint = [this](ReportElement&, QString& v) { v = memoLines(TGlobal::AtListValues(field("Section9"))); };
    return conds;
}

// Administrative flags
ReportBand* TqrInquiry::addAdminFlagsSection(ReportBand* above) {
    auto* af = addChild(above, QStringLiteral("AFBand"), 24 + 2 * kInquiryLine + 6);
    // The same LsrNameType that prints as the number of stops is also passed to the rule that
    // decides whether the band prints.
    af->beforePrint = [this](ReportBand&, bool& print) { print = TGlobal::ShowAFBand(field("ReasonCode"), field("LsrNameType")); };
    heading(af, QStringLiteral("lblAFInfo"), 4, QStringLiteral("AF Information:"));
    // The returned height is not needed: the band was created with 24 + 28 + 6 = 58, the same sum
    // for two lines. A third line needs a change of that height too.
    placeLines(af, 24, {
        {"AFStops", "No of AF Stops:", columnOf("LsrNameType")},
        {"AFAmount", "AF Amount Due:", [this] {
             // As with the sales price, a blank amount prints empty and is not formatted as money.
             const QString due = field("LsrCode");
             return due.trimmed().isEmpty() ? QString() : TdmReport::FormatMoney(due, true, true, false);
         }},
    });
    return af;
}
