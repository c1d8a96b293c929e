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

QString dateOrEmpty(const QString& yyyymmdd) {
    return yyyymmdd.trimmed().isEmpty() ? QString() : TdmReport::FormatDate(yyyymmdd.trimmed());
}

// Lines of a memo: the report's "\r\n" line ends, without a last empty line.
QString memoLines(QString text) {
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

ReportElement* computed(ReportBand* b, const QString& name, const QRectF& r, std::function<QString()> fn) {
    auto* e = b->addLabel(name, r, QString());
    e->autoSize = false;
    e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
    return e;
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
        Lease = false;
        if (!ds->eof())
            for (int i = 1; i <= 10 && !Lease; ++i)
                Lease = field(QStringLiteral("Cond%1").arg(i)).contains(QLatin1String("LEASED"));
    };
    buildHeader();
    buildSections();
}

QString TqrInquiry::field(const QString& name) const { return dataSource()->fieldText(name); }

// ---- value rules ---------------------------------------------------------------------

QString TqrInquiry::BeforeFirstComma(const QString& text) {
    const int comma = text.indexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.left(comma).trimmed();
}

QString TqrInquiry::AfterFirstComma(const QString& text) {
    const int comma = text.indexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.mid(comma + 1).trimmed();
}

QString TqrInquiry::AfterLastComma(const QString& text) {
    const int comma = text.lastIndexOf(QLatin1Char(','));
    return comma <= 0 ? QString() : text.mid(comma + 1).trimmed();
}

QString TqrInquiry::Title(const QString& tranType, const QString& vinReq, const QString& titleReq,
                          const QString& licenseReq, const QString& nameReq, const QString& companyCode,
                          const QString& companyName) {
    const QString kind = tranType.left(4);
    const QString forCompany = QStringLiteral(" Inquiry Report for ") + companyCode + QStringLiteral(" - ") + companyName;
    if (kind == QLatin1String("NINQ"))
        return QStringLiteral("Name") + forCompany;
    if (kind == QLatin1String("TINQ")) {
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
    return QStringLiteral("Reserve") + forCompany;
}

QString TqrInquiry::DateOfBirth(const QString& ownDL1) {
    const QString text = ownDL1.trimmed();
    if (!QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        return QString();
    return TdmReport::FormatDate(text);
}

QString TqrInquiry::RenewalPeriod(const QString& regClassCode) {
    if (regClassCode.startsWith(QLatin1Char('1')))
        return QStringLiteral("1 year");
    if (regClassCode.startsWith(QLatin1Char('2')))
        return QStringLiteral("2 years");
    return QString();
}

// ---- layout --------------------------------------------------------------------------

void TqrInquiry::buildHeader() {
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 5 * kInquiryLine + 16);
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
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    auto date = [f](const char* name) { return [f, name] { return dateOrEmpty(f(name)); }; };
    auto column = [f](const char* name) { return [f, name] { return f(name); }; };

    struct Line {
        const char* key;
        const char* caption;
        std::function<QString()> value;
    };
    // Places caption/value lines under a heading; returns the band's height.
    auto lines = [](ReportBand* b, double y, const std::vector<Line>& list) {
        for (const Line& l : list) {
            b->addLabel(QStringLiteral("lbl") + QString::fromLatin1(l.key), QRectF(0, y, kInquiryCaption, kInquiryLine),
                        QString::fromLatin1(l.caption));
            computed(b, QStringLiteral("qrl") + QString::fromLatin1(l.key), QRectF(kInquiryCaption, y, 540 - kInquiryCaption, kInquiryLine),
                     l.value);
            y += kInquiryLine;
        }
        return y + 6;
    };

    // 1. Vehicle information: each inquiry starts a new page.
    auto* vehicle = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 0);
    vehicle->forceNewPage = true;
    heading(vehicle, QStringLiteral("lblVehicleInfo"), 4, QStringLiteral("Vehicle Information"));
    vehicle->height = lines(vehicle, 24, {
        {"VIN", "VIN:", column("VIN")},
        {"MakeBody", "Make/Body Type/Model:", column("MakeBody")},
        {"VehicleType", "Vehicle Type:", column("EmisCert")},
        {"Color", "Color:", column("Color")},
        {"UseType", "Use Type:", column("CurrentFee")},
        {"Class", "Class:", [f] { return BeforeFirstComma(f("Tax")); }},
        {"Weight", "GVW/GCW Weight:", column("Weight")},
        {"ModelYear", "Model Year:", column("ModelYear")},
        {"Odometer", "Current Odometer:", column("Odometer")},
        {"FuelType", "Fuel Type:", column("Power")},
        {"OdometerDate", "OdometerDate:", date("TitleChgDate")},
        {"CalLev", "CAL LEV:", [f] { return BeforeFirstComma(f("Jurisdiction")); }},
        {"HovPermit", "Hov Permit Id:", column("EmisStatus")},
        {"MfrWeight", "VehMfrWeight:", [f] { return BeforeFirstComma(f("DealerNum")); }},
        {"Engine", "Engine Information:", [f] {
             const QString engine = AfterFirstComma(f("DealerNum"));
             return engine.size() < 2 ? QString() : engine;
         }},
        {"SaeLevel", "SaeLevel:", column("Price")},
        {"StickerType", "StickerType:", [f] { return AfterLastComma(f("Jurisdiction")); }},
        {"ECertificate", "E Certificate Nummber:",
         [f] { return f("CurOdometer") == QLatin1String("PASS") ? f("EmisDate") : QString(); }},
        {"SafetyDate", "Safety Inspection Date:", date("VehInsCode")},
        {"VeipDate", "Veip Inspection Date:", date("TitleDate")},
        {"InsEffDate", "Insurance Effective Date:", date("LicenseDate")},
        {"TitleRemoval", "Title Removal Date:", date("Lien3Date")},
        {"OldTitleCount", "Old Title Count:", column("Lien3Amt")},
    });

    // 2. Registration information
    auto* reg = addChild(vehicle, QStringLiteral("RegistrationBand"), 0);
    heading(reg, QStringLiteral("lblRegInfo"), 4, QStringLiteral("Registration Information"));
    reg->height = lines(reg, 24, {
        {"TitleNumber", "Title Number:", column("Title")},
        {"TagNumber", "Tag Number:", column("License")},
        {"TagType", "Tag Type:", column("DealerReq")},
        {"PlateSticker", "Plate Sticker:", column("DecalYearNum")},
        {"DupCorr", "Dup/Corr:", column("Lien4Status")},
        {"ExpDate", "Expiration Date:", date("ExpDate")},
        {"RenewalPeriod", "Renewal Period:", [f] { return RenewalPeriod(f("RegClassCode")); }},
        {"SalesPrice", "Sales Price:", [f] {
             const QString price = f("Price");
             return price.trimmed().isEmpty() ? QString() : TdmReport::FormatMoney(price, true, true, false);
         }},
    });

    // 3. Insurance information
    auto* ins = addChild(reg, QStringLiteral("InsuranceBand"), 24 + 2 * kInquiryLine + 6);
    heading(ins, QStringLiteral("lblInsInfo"), 4, QStringLiteral("Insurance Information"));
    ins->addLabel(QStringLiteral("lblInsCode"), QRectF(0, 24, 90, kInquiryLine), QStringLiteral("Code"));
    ins->addLabel(QStringLiteral("lblInsName"), QRectF(95, 24, 260, kInquiryLine), QStringLiteral("Company"));
    ins->addLabel(QStringLiteral("lblInsPolicy"), QRectF(360, 24, 180, kInquiryLine), QStringLiteral("Policy #"));
    ins->addDBText(QStringLiteral("qrdInsCode"), QRectF(0, 24 + kInquiryLine, 90, kInquiryLine), QStringLiteral("InsCode"))->autoSize = false;
    ins->addDBText(QStringLiteral("qrdInsName"), QRectF(95, 24 + kInquiryLine, 260, kInquiryLine), QStringLiteral("InsName"))->autoSize = false;
    ins->addDBText(QStringLiteral("qrdInsPolicy"), QRectF(360, 24 + kInquiryLine, 180, kInquiryLine), QStringLiteral("InsPolicy"))
        ->autoSize = false;

    // 4. Owner information: the owner block (left) and the co-owner or
    // lessee block (right).
    auto* owner = addChild(ins, QStringLiteral("OwnerBand"), 24 + 7 * kInquiryLine + 6);
    heading(owner, QStringLiteral("lblOwnerInfo"), 4, QStringLiteral("Owner Information"));
    auto leasedCond1 = [f] { return f("Cond1").trimmed() == QLatin1String("LEASED"); };
    const std::function<QString()> ownerLines[] = {
        [f] { return f("OwnLine7").isEmpty() ? f("OwnLine1") : f("OwnLine1") + QLatin1Char('/') + f("OwnLine7"); },
        [f, leasedCond1] { return (!leasedCond1() && f("OwnLine7").isEmpty()) ? f("OwnLine6") : QString(); },
        [f] { return DateOfBirth(f("OwnDL1")); },
        column("OwnLine2"),
        column("OwnLine4"),
        column("OwnLine3"),
    };
    for (int i = 0; i < 6; ++i)
        computed(owner, QStringLiteral("qrlOwner%1").arg(i + 1), QRectF(0, 24 + i * kInquiryLine, kInquiryRight - 5, kInquiryLine),
                 ownerLines[i]);
    owner->addLabel(QStringLiteral("lblBeneficiary"), QRectF(kInquiryRight, 24, 110, kInquiryLine), QStringLiteral("Beneficiary :"));
    computed(owner, QStringLiteral("qrlBeneficiary"), QRectF(kInquiryRight + 112, 24, 60, kInquiryLine), [f] {
        return f("OwnType1").trimmed().compare(QLatin1String("TOD"), Qt::CaseInsensitive) == 0 ? QStringLiteral("YES")
                                                                                              : QStringLiteral("NO");
    });
    auto* second = computed(owner, QStringLiteral("qrlSecondHeading"), QRectF(kInquiryRight, 24 + kInquiryLine, 540 - kInquiryRight, kInquiryLine),
                            [this, f] {
                                if (Lease)
                                    return QStringLiteral("Lessee Information");
                                return f("OwnLine7").isEmpty() ? QString() : QStringLiteral("Co-Owner Information");
                            });
    second->font.setBold(true);
    const std::function<QString()> secondLines[] = {
        [f, leasedCond1] { return (leasedCond1() || !f("OwnLine7").isEmpty()) ? f("OwnLine6") : QString(); },
        [f] { return (!f("Lien4Date").isEmpty() && !f("OwnLine7").isEmpty()) ? dateOrEmpty(f("Lien4Date")) : QString(); },
        column("OwnLine7"),
        column("OwnLine8"),
    };
    for (int i = 0; i < 4; ++i)
        computed(owner, QStringLiteral("qrlSecond%1").arg(i + 1),
                 QRectF(kInquiryRight, 24 + (i + 2) * kInquiryLine, 540 - kInquiryRight, kInquiryLine), secondLines[i]);

    // 5. Lienholders of an accepted title inquiry.
    auto* liens = addChild(owner, QStringLiteral("LienholderBand"), 24 + kInquiryLine + 6);
    liens->beforePrint = [this, f](ReportBand&, bool& print) {
        print = f("TranType").left(4) == QLatin1String("TINQ") && f("Status") == QLatin1String("0") &&
                !f("Lien1Line1").isEmpty();
    };
    heading(liens, QStringLiteral("lblLienInfo"), 4, QStringLiteral("Lienholder Information"));
    auto* lienMemo = liens->addMemo(QStringLiteral("qrmLienholders"), QRectF(0, 24, 540, kInquiryLine), QString());
    lienMemo->autoStretch = true;
    lienMemo->onPrint = [f](ReportElement&, QString& v) {
        QStringList out;
        for (int i = 1; i <= 3; ++i) {
            const QByteArray p = "Lien" + QByteArray::number(i) + "Line";
            if (f((p + "1").constData()).isEmpty())
                continue;
            if (i > 1)
                out << QStringLiteral(" ");
            for (int l = 1; l <= 3; ++l)
                out << f((p + QByteArray::number(l)).constData());
        }
        v = out.join(QLatin1Char('\n'));
    };

    // 6. Conditions and messages
    auto* conds = addChild(liens, QStringLiteral("ConditionsBand"), 24 + kInquiryLine + 6);
    conds->beforePrint = [f](ReportBand&, bool& print) {
        const bool nameInquiry = f("TranType").left(4) == QLatin1String("NINQ");
        print = (!nameInquiry && f("Status") == QLatin1String("0") && !f("Cond1").isEmpty()) || !f("Msg1").isEmpty();
    };
    heading(conds, QStringLiteral("lblConditions"), 4, QStringLiteral("Conditions"));
    heading(conds, QStringLiteral("lblMessages"), 4, QStringLiteral("Messages"), kInquiryRight);
    auto* condMemo = conds->addMemo(QStringLiteral("qrmConditions"), QRectF(0, 24, kInquiryRight - 5, kInquiryLine), QString());
    condMemo->autoStretch = true;
    condMemo->onPrint = [f](ReportElement&, QString& v) {
        QStringList out;
        for (int i = 1; i <= 10; ++i)
            out << f(("Cond" + QByteArray::number(i)).constData());
        v = out.join(QLatin1Char('\n'));
    };
    auto* msgMemo = conds->addMemo(QStringLiteral("qrmMessages"), QRectF(kInquiryRight, 24, 540 - kInquiryRight, kInquiryLine), QString());
    msgMemo->autoStretch = true;
    msgMemo->wordWrap = true;
    msgMemo->font.setPointSize(10);
    msgMemo->onPrint = [f](ReportElement&, QString& v) { v = memoLines(TGlobal::AtListValues(f("Section9"))); };

    // 7. Administrative flags
    auto* af = addChild(conds, QStringLiteral("AFBand"), 24 + 2 * kInquiryLine + 6);
    af->beforePrint = [f](ReportBand&, bool& print) { print = TGlobal::ShowAFBand(f("ReasonCode"), f("LsrNameType")); };
    heading(af, QStringLiteral("lblAFInfo"), 4, QStringLiteral("AF Information:"));
    lines(af, 24, {
        {"AFStops", "No of AF Stops:", column("LsrNameType")},
        {"AFAmount", "AF Amount Due:", [f] {
             const QString due = f("LsrCode");
             return due.trimmed().isEmpty() ? QString() : TdmReport::FormatMoney(due, true, true, false);
         }},
    });
}
