/*
 * Lays out the full deal log once, when the form is constructed, and leaves the values to column
 * bindings and closures that read the current row while printing. At report start the first row
 * settles the title and the fee-inquiry flag; then, for each deal, the main band's hook stores the
 * plate-tag code that later values and the bands below read. The static rules turn stored codes
 * into printed words and touch no form state. The main band has to be built first, because the
 * follower bands look it up by name and hang from it.
 */
#include "printing/reports/TqrFull.h"

#include "core/data/DealColumns.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TFeeBreakdown.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

constexpr double kFullLine = 12;      // one caption/value line
constexpr double kCaption = 78;   // caption width
constexpr double kColumn = 270;   // left edge of the right column
// The widths fit a 540-wide line: left values run from 78 to 263, clear of the right column at
// 270, and right values from 348 to 533. Adding more than 7 to kCaption or kValue makes the left
// values run into the right captions.
constexpr double kValue = 185;    // value width

// An empty code gives the null character, which matches no case label below, so the switches fall
// to their default. at(0) needs at least one character.
QChar firstOf(const QString& s) { return s.isEmpty() ? QChar() : s.at(0); }

} // namespace

// The hooks and value closures set up from here capture this, so the form has to stay at its
// address for as long as it can print.
TqrFull::TqrFull(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrFull")) {
    page.paper = PaperKind::PrinterDefault;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Arial"), 10);
    printIfEmpty = false;

    // Report start: the first row decides the title and the fee-inquiry flag
    // for the whole run.
    beforePrint = [this](ReportForm&, bool&) {
        // The source is rewound and tested for the end of data before a column is read, so an
        // empty query gives FeeInquiry false and the registration title.
        ReportDataSource* ds = dataSource();
        ds->first();
        FeeInquiry = !ds->eof() && field(QStringLiteral("TransType")) == QLatin1String("FINQ");
        reportTitle = FeeInquiry ? QStringLiteral("Fee Inquiry Only - Estimated Fees Shown")
                                 : QStringLiteral("REGISTRATION INFORMATION");
        // A blank matches none of the plate-tag rules, so a code left from an earlier run cannot
        // show before the first deal's band stores its own.
        PlateTagCode = QStringLiteral(" ");
    };
    buildMain();
    buildFollowers();
}

// Reads the row the source stands on at the moment of the call, so it belongs in hooks and print
// closures, not in code that builds the layout.
QString TqrFull::field(const QString& name) const { return dataSource()->fieldText(name); }

// ---- value rules ---------------------------------------------------------------------

QString TqrFull::StatusWord(const QString& s) {
    // Only the first character decides; whatever follows it is ignored. A code outside the list
    // leaves the status empty next to its caption.
    switch (firstOf(s).unicode()) {
    case 'I': case 'J': case 'N': case 'O': return QStringLiteral("INCOMPLETE");
    case 'P': return QStringLiteral("PENDING");
    case 'R': return QStringLiteral("READY");
    case 'T': return QStringLiteral("COMPLETE");
    case 'V': case 'W': return QStringLiteral("RESERVED");
    case 'X': return QStringLiteral("BACKOUT");
    case 'Z': return QStringLiteral("CORRECTION");
    default: return QString();
    }
}

QString TqrFull::SurvivorshipSuffix(const QString& s) {
    // This rule and BusinessPrefix read the same OwnSurvivor code and share no letter, so a code
    // adds a suffix to the first owner's last name or a prefix to the second's, never both. Keep
    // the two sets apart when adding a letter.
    switch (firstOf(s).unicode()) {
    case 'A': return QStringLiteral(",AND");
    case 'J': return QStringLiteral(",JTWROS");
    case 'O': return QStringLiteral(",OR");
    case 'P': return QStringLiteral(",P C");
    case 'R': return QStringLiteral(",ALL HER SUCCESSORS");
    case 'S': return QStringLiteral(",ALL HIS SUCCESSORS");
    case 'U': return QStringLiteral(",TRUST");
    case 'X': return QStringLiteral(",TRUSTEE");
    default: return QString();
    }
}

QString TqrFull::BusinessPrefix(const QString& s) {
    // The trailing blank is part of the prefix, because the caller joins prefix and name without a
    // separator: 'D' turns "HILL" into "DBA HILL".
    switch (firstOf(s).unicode()) {
    case 'D': return QStringLiteral("DBA ");
    case 'T': return QStringLiteral("T/A ");
    case 'V': return QStringLiteral("DIV OF ");
    default: return QString();
    }
}

QString TqrFull::TitleAndLog(const QString& titleNum, const QString& qelRef) {
    const QString title = titleNum.isEmpty() ? QStringLiteral("NO TITLE") : titleNum;
    const QString log = qelRef.size() >= 4 ? qelRef.right(4) : QString();
    // Title "55123" with reference "AB7890" gives "55123/7890"; an empty title with "789" gives
    // "NO TITLE/", since the slash prints even when the log part is empty.
    return title + QLatin1Char('/') + log;
}

QString TqrFull::IssueStatus(const QString& code) {
    // ST and SW need both characters, as S alone stands for nothing here: "S" or "SA" ends in the
    // empty text. For the one-letter codes the rest is ignored, so "NX" is still a new issue.
    if (code.startsWith(QLatin1String("ST")))
        return QStringLiteral("SUBSTITUTION");
    if (code.startsWith(QLatin1String("SW")))
        return QStringLiteral("RENEWAL W/REPLACEMENT");
    switch (firstOf(code).unicode()) {
    case 'N': return QStringLiteral("NEW ISSUE");
    case 'R': return QStringLiteral("RESERVE");
    case 'T': return QStringLiteral("TRANSFER");
    case 'W': return QStringLiteral("RENEWAL");
    default: return QString();
    }
}

QStringList TqrFull::DatePairs(const QString& code, const QString& expDate, const QString& issueDate) {
    const QString exp = QStringLiteral("Expiration:");
    const QString iss = QStringLiteral("Issue Dt:");
    const QChar c = firstOf(code);
    // These codes print the expiration first; R, T and W print the issue date first. Each caption
    // sits directly before its date, so pair i is always found in entries 2i and 2i + 1.
    if (c == QLatin1Char('N') || code.startsWith(QLatin1String("ST")) || code.startsWith(QLatin1String("SW")))
        return {exp, expDate, iss, issueDate};
    if (c == QLatin1Char('R') || c == QLatin1Char('T') || c == QLatin1Char('W'))
        return {iss, issueDate, exp, expDate};
    // Four empty entries and not an empty list: the print closures index up to entry 3 without
    // checking the size.
    return {QString(), QString(), QString(), QString()};
}

QString TqrFull::PlateNumber(const QString& code, const QString& plate, const QString& plateReserved) {
    const QChar c = firstOf(code);
    // The codes handled here are the same as in IssueStatus and DatePairs. A new code has to be
    // added to all three, or its status, dates and plate number will not agree.
    if (c == QLatin1Char('N') || c == QLatin1Char('T') || c == QLatin1Char('W') ||
        code.startsWith(QLatin1String("ST")) || code.startsWith(QLatin1String("SW")))
        return plate;
    if (c == QLatin1Char('R'))
        return plateReserved;
    return QString();
}

QString TqrFull::HeldPlateTagCode(const QString& code) {
    // Two characters are enough to tell ST from SW: "STX" is held as "ST", while "N" stays "N".
    return code.isEmpty() ? QStringLiteral(" ") : code.left(2);
}

QString TqrFull::GrossWeightText(const QString& w) {
    // Only an empty text or exactly "0" is replaced; a value such as "00" prints as stored.
    return (w.isEmpty() || w == QLatin1String("0")) ? QStringLiteral("00N/A") : w;
}

// ---- layout --------------------------------------------------------------------------

// Places captions and values line by line in one band.
class TqrFull::Layout {
public:
    // Begins at the top of the band. Several layouts may work on one band, each with its own
    // position, so a later one has to be moved down with next() before it places anything.
    explicit Layout(ReportBand* band) : band_(band) {}

    // A width of 250 lets a heading at 0 end before the right column at 270, so two headings can
    // share a line. Neither this method nor the other placing methods move down; the caller does
    // that with next().
    void heading(const QString& name, const QString& text, double x = 0) {
        auto* e = band_->addLabel(name, QRectF(x, y_, 250, kFullLine + 2), text);
        e->font.setBold(true);
    }
    void caption(const QString& name, const QString& text, double x) {
        band_->addLabel(name, QRectF(x, y_, kCaption, kFullLine), text);
    }
    // The element keeps fn and calls it at print time, when this Layout is gone, so fn may capture
    // the form or copies but no reference to a local. With autoSize off the box keeps its width
    // whatever text arrives.
    ReportElement* value(const QString& name, double x, std::function<QString()> fn, double w = kValue) {
        auto* e = band_->addLabel(name, QRectF(x, y_, w, kFullLine), QString());
        e->autoSize = false;
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    }
    // For text that prints as the column holds it; anything combined or translated goes through
    // value() instead.
    ReportElement* data(const QString& name, double x, const QString& column, double w = kValue) {
        auto* e = band_->addDBText(name, QRectF(x, y_, w, kFullLine), column);
        e->autoSize = false;
        return e;
    }
    // A caption with a computed value, in the column starting at x.
    void pair(const QString& key, const QString& text, double x, std::function<QString()> fn) {
        // The value starts kCaption to the right of the caption: at x = 270 the caption begins at
        // 270 and the value at 348.
        caption(QStringLiteral("lbl") + key, text, x);
        value(QStringLiteral("qrl") + key, x + kCaption, std::move(fn));
    }
    // A caption with a column value.
    void pairData(const QString& key, const QString& text, double x, const QString& column) {
        caption(QStringLiteral("lbl") + key, text, x);
        data(QStringLiteral("qrd") + key, x + kCaption, column);
    }
    // Fractions are allowed: 1.5 lines leave a gap of half a line, 6 units, before the next
    // section, and y / kFullLine lines bring a fresh layout level with another.
    void next(double lines = 1) { y_ += kFullLine * lines; }
    double y() const { return y_; }

private:
    ReportBand* band_;
    double y_ = 0;
};


void TqrFull::buildMain() {
    // The height is 0 until the sections below have shown how far down they reach.
    auto* main = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 0);
    // Each deal starts its own page block.
    main->forceNewPage = true;
    main->beforePrint = [this](ReportBand&, bool&) {
        // The issue status, the dates, the plate number and the follower bands read this copy, not
        // the column; without this step they would show the code of the deal before.
        PlateTagCode = HeldPlateTagCode(field(QStringLiteral("PlateTagCode")));
    };
    Layout l(main);
    // Each section starts where the one before left l, so the order of these calls is the order on
    // the page.
    addHeading(l, main);
    addOwners(l, main);
    addAddresses(l);
    addLienholders(l, main);
    addVehicle(l);
    // With the present lines the taller registration column ends at 648, which makes the band 654
    // high with the half line of space at its foot.
    main->height = addRegistration(l, main) + kFullLine / 2;
}

std::function<QString()> TqrFull::moneyOf(const char* name) const {
    // The closure keeps the pointer and not a copy of the name, so name has to be a string literal
    // or live as long as the form. dateOf has the same rule.
    return [this, name] { return rv::MoneyText(field(name)); };
}

std::function<QString()> TqrFull::dateOf(const char* name) const {
    return [this, name] { return rv::DateText(field(name)); };
}

// The title, the company, the control number, the DMV code and the deal's status.
void TqrFull::addHeading(Layout& l, ReportBand* main) {
    // Prints reportTitle as the report-start hook has set it. The title is 16 high, so the 1.5
    // lines that follow (18) clear it.
    auto* title = main->addSysData(QStringLiteral("qrsTitle"), QRectF(0, 0, 540, 16), SysDataKind::ReportTitle);
    title->font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    l.next(1.5);
    // The active company is looked up when the value prints, not when the form is built; with none
    // active the value stays empty.
    l.pair(QStringLiteral("Company"), QStringLiteral("Company:"), 0,
           [] { return ActiveCompany ? ActiveCompany->Name1 : QString(); });
    l.pairData(QStringLiteral("Control"), QStringLiteral("Control:"), kColumn, QStringLiteral("Control"));
    l.next();
    l.pairData(QStringLiteral("DMVCode"), QStringLiteral("DMV Code:"), 0, QStringLiteral("Dealer"));
    l.pair(QStringLiteral("Status"), QStringLiteral("Status:"), kColumn,
           [this] { return StatusWord(field("TransactionStatus")); });
    l.next(1.5);
}

// Owner and co-owner side by side.
void TqrFull::addOwners(Layout& l, ReportBand* main) {
    l.heading(QStringLiteral("lblOwnerInfo"), QStringLiteral("OWNER INFORMATION"));
    l.next();
    // The column heads stand over the values and not over the captions, hence the offset by
    // kCaption that twin uses as well.
    main->addLabel(QStringLiteral("lblOwnerCol"), QRectF(kCaption, l.y(), 120, kFullLine), QStringLiteral("OWNER"));
    main->addLabel(QStringLiteral("lblCoOwnerCol"), QRectF(kColumn + kCaption, l.y(), 120, kFullLine),
                   QStringLiteral("CO-OWNER"));
    l.next();
    // One caption serves both owners, and the endings 1 and 2 keep the value names apart.
    // Capturing by reference works because twin runs only inside addOwners; the closures passed to
    // it run later and hold this or copies.
    auto twin = [&](const QString& key, const QString& text, std::function<QString()> a, std::function<QString()> b) {
        l.caption(QStringLiteral("lbl") + key, text, 0);
        l.value(QStringLiteral("qrl") + key + QStringLiteral("1"), kCaption, std::move(a));
        l.value(QStringLiteral("qrl") + key + QStringLiteral("2"), kColumn + kCaption, std::move(b));
        l.next();
    };
    twin(
        QStringLiteral("IdType"), QStringLiteral("ID Type:"), [this] { return field("Own1Type"); },
        [this] { return field("Own2Type"); });
    twin(QStringLiteral("Number"), QStringLiteral("Number:"), [this] { return rv::CustomerNumber(field("OwnSupp1")); },
         [this] { return rv::CustomerNumber(field("OwnSupp2")); });
    // A first name the entry form cut at its 20th character prints whole.
    auto firstAndMiddle = [this](const char* first, const char* middle) {
        // One call returns both parts, so the First and Middle rows pass the same two columns and
        // each takes its half, which keeps the split the same in both. The rows capture this
        // lambda by value, because it is gone when they print.
        return TRegDataModule::FirstAndMiddle(field(first), field(middle));
    };
    twin(QStringLiteral("First"), QStringLiteral("First:"),
         [firstAndMiddle] { return firstAndMiddle("Own1FirstName", "Own1MiddleName").first; },
         [firstAndMiddle] { return firstAndMiddle("Own2FirstName", "Own2MiddleName").first; });
    twin(QStringLiteral("Middle"), QStringLiteral("Middle:"),
         [firstAndMiddle] { return firstAndMiddle("Own1FirstName", "Own1MiddleName").second; },
         [firstAndMiddle] { return firstAndMiddle("Own2FirstName", "Own2MiddleName").second; });
    twin(QStringLiteral("Last"), QStringLiteral("Last:"),
         [this] { return field("Own1LastName") + SurvivorshipSuffix(field("OwnSurvivor")); },
         [this] { return BusinessPrefix(field("OwnSurvivor")) + field("Own2LastName"); });
    twin(
        QStringLiteral("NameChg"), QStringLiteral("Name Chg:"), [this] { return field("OwnChg1"); },
        [this] { return field("OwnChg2"); });
    l.pairData(QStringLiteral("Military"), QStringLiteral("Military:"), 0, QStringLiteral("OwnExempt"));
    l.next(1.5);
}

// The mailing address (left), the dwelling address (right) and the registration mailing address.
void TqrFull::addAddresses(Layout& l) {
    l.heading(QStringLiteral("lblMailing"), QStringLiteral("MAILING ADDRESS"));
    l.heading(QStringLiteral("lblDwelling"), QStringLiteral("DWELLING ADDRESS"), kColumn);
    l.next();
    l.pairData(QStringLiteral("Address"), QStringLiteral("Address:"), 0, QStringLiteral("OwnAddress1"));
    // Dwelling lines have no caption and start at the edge of the column, so they can be 260 wide
    // and still end at 530.
    l.data(QStringLiteral("qrdDwellAddr1"), kColumn, QStringLiteral("OwnDwellAddr1"), 260);
    l.next();
    l.pairData(QStringLiteral("Cont"), QStringLiteral("Cont:"), 0, QStringLiteral("OwnAddress2"));
    l.data(QStringLiteral("qrdDwellAddr2"), kColumn, QStringLiteral("OwnDwellAddr2"), 260);
    l.next();
    l.pair(QStringLiteral("CitySt"), QStringLiteral("City St:"), 0,
           [this] { return rv::CityLine(field("OwnCity"), field("OwnState"), field("OwnZIP")); });
    l.value(QStringLiteral("qrlDwellCity"), kColumn, [this] {
        return rv::CityLine(field("OwnDwellCity"), field("OwnDwellState"), field("OwnDwellZIP"), true);
    }, 260);
    l.next();
    l.pairData(QStringLiteral("AddrChg"), QStringLiteral("Addr Chg:"), 0, QStringLiteral("OwnCheck"));
    l.pairData(QStringLiteral("Survivor"), QStringLiteral("Survivor:"), kColumn, QStringLiteral("OwnSurvivor"));
    l.next();
    l.pairData(QStringLiteral("ResJur"), QStringLiteral("Res Jur:"), 0, QStringLiteral("OwnMailCity"));
    l.pairData(QStringLiteral("County"), QStringLiteral("County:"), kColumn, QStringLiteral("OwnCounty"));
    l.next(1.5);

    // Registration mailing address
    l.heading(QStringLiteral("lblRegMailing"), QStringLiteral("REGISTRATION MAILING ADDRESS"));
    l.next();
    // One line for the lessee: the first one LeaseName names.
    l.caption(QStringLiteral("lblLeaseName"), QStringLiteral("Name:"), 0);
    l.value(QStringLiteral("qrdLeaseName"), kCaption,
            [this] { return LesseeColumns::FirstNamedLessee(field(LesseeColumns::Names)); });
    l.next();
    l.pairData(QStringLiteral("LeaseAddress"), QStringLiteral("Address:"), 0, QStringLiteral("LeaseAddress"));
    l.next();
    l.pair(QStringLiteral("LeaseCity"), QStringLiteral("City St:"), 0,
           [this] { return rv::CityLine(field("LeaseCity"), field("LeaseState"), field("LeaseZIP")); });
    l.next(1.5);
}

// The first lienholder (left) and the second (right).
void TqrFull::addLienholders(Layout& l, ReportBand* main) {
    l.heading(QStringLiteral("lblLienInfo"), QStringLiteral("LIENHOLDER INFORMATION"));
    l.next();
    for (int i = 1; i <= 2; ++i) {
        const double x = i == 1 ? 0 : kColumn;
        const QString n = QString::number(i);
        // The prefix is copied into each closure, since i and n no longer exist at print time.
        // With i = 2 the date closure reads "Lien2Date".
        const QByteArray p = "Lien" + n.toLatin1();
        Layout c(main);
        // Brings the new layout level with l: at 306 that is 306 / 12 = 25.5 lines. A layout for
        // each lienholder makes both columns start at the same height.
        c.next(l.y() / kFullLine);
        c.pair(QStringLiteral("LienDate") + n, QStringLiteral("Date:"), x,
               [this, p] { return rv::DateText(field((p + "Date").constData())); });
        c.next();
        c.pair(QStringLiteral("LienCompany") + n, QStringLiteral("Company:"), x,
               [this, p] { return field((p + "LastName").constData()); });
        c.next();
        c.pair(QStringLiteral("LienAddress") + n, QStringLiteral("Address:"), x,
               [this, p] { return field((p + "Address").constData()); });
        c.next();
        c.pair(QStringLiteral("LienCity") + n, QStringLiteral("City ST:"), x, [this, p] {
            return rv::CityLine(field((p + "City").constData()), field((p + "State").constData()),
                                field((p + "ZIP").constData()), true);
        });
    }
    // The columns moved only their own positions, so l still stands at their first line. Four
    // lines and a half-line gap take it past them; a line added to the loop has to be added here
    // too.
    l.next(4.5);
}

// The vehicle in two columns, then its insurance.
void TqrFull::addVehicle(Layout& l) {
    l.heading(QStringLiteral("lblVehicleInfo"), QStringLiteral("VEHICLE INFORMATION"));
    l.next();
    // To trace a printed value go by the column argument and not by the caption: the engine size,
    // for one, is read from SafetyInspCode.
    l.pairData(QStringLiteral("VehStatus"), QStringLiteral("Status:"), 0, QStringLiteral("VehicleStatus"));
    l.pairData(QStringLiteral("VIN"), QStringLiteral("VIN:"), kColumn, QStringLiteral("VehVIN"));
    l.next();
    l.pairData(QStringLiteral("Make"), QStringLiteral("Make:"), 0, QStringLiteral("VehMake"));
    l.pair(QStringLiteral("BodyTyp"), QStringLiteral("Body Typ:"), kColumn, [this] {
        return ReportLookups::BodyValue(QStringLiteral("DMVBodyCode"), QStringLiteral("POLKBodyCode"), field("VehBody"),
                                        QStringLiteral("control ") + field("Control"));
    });
    l.next();
    l.pairData(QStringLiteral("Class"), QStringLiteral("Class:"), 0, QStringLiteral("VehType"));
    l.pairData(QStringLiteral("Special"), QStringLiteral("Special:"), kColumn, QStringLiteral("VehicleClass"));
    l.next();
    l.pair(QStringLiteral("GVW"), QStringLiteral("GVW/GCW:"), 0, [this] {
        // Only the first weight has a replacement text: an empty gross weight with a combined
        // weight of 26000 prints "00N/A/26000".
        return GrossWeightText(field("VehGrossWeight")) + QLatin1Char('/') + field("VehGrossCombWeight");
    });
    l.pairData(QStringLiteral("Fuel"), QStringLiteral("Fuel:"), kColumn, QStringLiteral("VehFuel"));
    l.next();
    l.pairData(QStringLiteral("Odometer"), QStringLiteral("Odometer:"), 0, QStringLiteral("VehOdom"));
    l.pairData(QStringLiteral("OdomStatus"), QStringLiteral("Status:"), kColumn, QStringLiteral("VehOdomStatus"));
    l.next();
    l.pair(QStringLiteral("Axles"), QStringLiteral("Axles/Purpose:"), 0,
           [this] { return field("VehAxle") + QLatin1Char('/') + field("VINOverride"); });
    l.pairData(QStringLiteral("EngineSize"), QStringLiteral("Engine Size:"), kColumn, QStringLiteral("SafetyInspCode"));
    l.next();
    l.pairData(QStringLiteral("Emissions"), QStringLiteral("Emissions:"), 0, QStringLiteral("EmisInspInd"));
    l.pair(QStringLiteral("EmisDate"), QStringLiteral("Emis Date:"), kColumn, dateOf("EmisInspDate"));
    l.next();
    l.pairData(QStringLiteral("PrevTitleSt"), QStringLiteral("Prev Title St:"), 0, QStringLiteral("VehPrevTitleNum"));
    l.pairData(QStringLiteral("PrevTitle"), QStringLiteral("Prev Title:"), kColumn, QStringLiteral("OutOfStateTitle"));
    l.next();
    l.pair(QStringLiteral("PrevTitleDt"), QStringLiteral("Prev Title Dt:"), 0, dateOf("VehPrevTitleDate"));
    l.pairData(QStringLiteral("TempTag"), QStringLiteral("Temp Tag:"), kColumn, QStringLiteral("VINOverride"));
    l.next(1.5);

    // Insurance
    l.pair(QStringLiteral("InsCode"), QStringLiteral("Ins Code:"), 0,
           [this] { return field("InsCode") + QLatin1Char(' ') + field("InsCo"); });
    l.pairData(QStringLiteral("PolicyNum"), QStringLiteral("Policy Num:"), kColumn, QStringLiteral("InsPolicy"));
    l.next(1.5);
}

// The registration values (left) and the fees (right); the foot of the taller column.
double TqrFull::addRegistration(Layout& l, ReportBand* main) {
    l.heading(QStringLiteral("lblRegInfo"), QStringLiteral("REGISTRATION INFORMATION"));
    l.next();
    // Both columns start at this line and then move down independently of each other and of l.
    const double top = l.y();
    Layout left(main), right(main);
    left.next(top / kFullLine);
    right.next(top / kFullLine);
    // Read again for each deal. The total tax, the discount and the total customer fees all start
    // from this one amount, and their closures hold a copy of the lambda.
    auto localTax = [this] { return rv::CentsOf(field("LocalTax")); };
    left.pair(QStringLiteral("SalesPrice"), QStringLiteral("Sales Price:"), 0, moneyOf("Cost"));
    left.next();
    left.pair(QStringLiteral("SalesTax"), QStringLiteral("Sales Tax:"), 0,
              [this, localTax] { return CentsToText(rv::TotalTax(hub(), localTax())); });
    left.next();
    left.pair(QStringLiteral("MVADiscount"), QStringLiteral("MVA Discount:"), 0,
              [this, localTax] { return CentsToText(hub().DealerTaxAllowance(localTax())); });
    left.next();
    left.pair(QStringLiteral("TitleLog"), QStringLiteral("Title/Log:"), 0,
              [this] { return TitleAndLog(field("TitleNum"), field("QELRef")); });
    left.next();
    left.pair(QStringLiteral("IssueStatus"), QStringLiteral("Issue Status:"), 0,
              [this] { return IssueStatus(PlateTagCode); });
    left.next();
    left.pair(QStringLiteral("PurchaseDt"), QStringLiteral("Purchase Dt:"), 0, dateOf("NotaryDate"));
    left.next();
    // The captions are computed as well, because their order depends on the code. For "W" the
    // first line shows the issue date and the second the expiration; for "N" it is the other way
    // round.
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        left.value(QStringLiteral("qrlDateCaption") + n, 0, [this, i] {
            return DatePairs(PlateTagCode, field("PlateExpDate"), field("PlateIssueDate"))[2 * i];
        }, kCaption);
        left.value(QStringLiteral("qrlDate") + n, kCaption, [this, i] {
            return rv::DateText(DatePairs(PlateTagCode, field("PlateExpDate"), field("PlateIssueDate"))[2 * i + 1]);
        });
        left.next();
    }
    // In a fee inquiry the tag type, the tag number and the stickers stay empty while their
    // captions still print. The tag type comes from the hub, not from a column of the deal.
    left.pair(QStringLiteral("TagType"), QStringLiteral("Tag Type:"), 0,
              [this] { return FeeInquiry ? QString() : hub().PlateType; });
    left.next();
    left.pair(QStringLiteral("TagNo"), QStringLiteral("Tag No:"), 0, [this] {
        return FeeInquiry ? QString() : PlateNumber(PlateTagCode, field("Plate"), field("PlateReserved"));
    });
    left.next();
    left.pair(QStringLiteral("Stickers"), QStringLiteral("Mt/Yr Stickers:"), 0, [this] {
        return FeeInquiry ? QString() : field("Unsticker") + QLatin1Char('/') + field(DealColumns::Sticker);
    });
    left.next();

    // The array is gone after this method, but moneyOf keeps only the column pointers, and those
    // point to string literals, which last as long as the program.
    const struct {
        const char* key;
        const char* caption;
        const char* column;
    } fees[] = {{"TitleFee", "Title Fee:", "Fee3"},   {"Lien", "Lien:", "LienFee"},
                {"Transfer", "Transfer:", "TransferFee"}, {"Admin", "Admin:", "Fee2"},
                {"Misc", "Misc:", "Fee5"},            {"Registration", "Registration:", "RegFee"},
                {"Surcharge", "Surcharge:", "Fee4"}};
    for (const auto& fee : fees) {
        right.pair(QString::fromLatin1(fee.key), QString::fromLatin1(fee.caption), kColumn, moneyOf(fee.column));
        right.next();
    }
    // Not a sum of the lines printed above: it is worked out from the EFT amount and the local
    // tax, so a line added to the table does not enter it by itself.
    right.pair(QStringLiteral("TotCustFees"), QStringLiteral("Tot Cust Fees:"), kColumn, [this, localTax] {
        return CentsToText(rv::TotalCustomerFees(hub(), rv::CentsOf(field("EFTAmount")), localTax()));
    });
    right.next();
    right.pair(QStringLiteral("EFTAmount"), QStringLiteral("EFT Amount:"), kColumn, moneyOf("EFTAmount"));
    right.next();
    // The left column has eleven lines and the right one nine: from 516 they end at 648 and 624,
    // and the larger value keeps the band from cutting off the left one.
    return qMax(left.y(), right.y());
}

void TqrFull::buildFollowers() {
    // Each new band becomes the child of the one before it, which fixes their order below the
    // deal: transfer, reserve, then the messages.
    ReportBand* last = band(QStringLiteral("DetailBand1"));

    auto* transfer = addChild(last, QStringLiteral("TransferBand"), kFullLine + 4);
    // The whole held code is compared, so "TX" does not print this band. As the next band asks for
    // "R", a deal gets at most one of the two.
    transfer->beforePrint = [this](ReportBand&, bool& print) { print = PlateTagCode == QLatin1String("T"); };
    {
        Layout l(transfer);
        l.pairData(QStringLiteral("EmptyWgt"), QStringLiteral("Empty Wgt:"), 0, QStringLiteral("VehEmptyWeight"));
        l.pairData(QStringLiteral("GrossWgt"), QStringLiteral("Gross Wgt:"), kColumn, QStringLiteral("VehGrossWeight"));
    }
    auto* reserve = addChild(transfer, QStringLiteral("ReserveBand"), kFullLine + 4);
    reserve->beforePrint = [this](ReportBand&, bool& print) { print = PlateTagCode == QLatin1String("R"); };
    {
        Layout l(reserve);
        l.pairData(QStringLiteral("MultiUse"), QStringLiteral("MultiUse:"), 0, QStringLiteral("Plate"));
    }

    last = reserve;
    for (int i = 2; i <= 10; ++i) {
        const QString column = QStringLiteral("Msg%1").arg(i);
        const bool first = i == 2;
        // The first message band also holds the rule and the heading: the rule runs from 2 to 6,
        // the heading from 8 to 22 and the text from 24 to 36. The others need one line.
        auto* b = addChild(last, QStringLiteral("MsgBand%1").arg(i), first ? 3 * kFullLine : kFullLine);
        // The column name is copied because it changes with each turn of the loop. An empty
        // message skips its band; the heading belongs to the band of Msg2 and prints only with it.
        b->beforePrint = [this, column](ReportBand&, bool& print) { print = !field(column).isEmpty(); };
        double y = 0;
        if (first) {
            b->addShape(QStringLiteral("shpMessages"), QRectF(0, 2, 540, 4), ShapeKind::HorLine);
            auto* cap = b->addLabel(QStringLiteral("lblMessages"), QRectF(0, 8, 200, kFullLine + 2),
                                    QStringLiteral("QEL MESSAGES"));
            cap->font.setBold(true);
            y = 2 * kFullLine;
        }
        auto* text = b->addDBText(QStringLiteral("qrd") + column, QRectF(0, y, 540, kFullLine), column);
        text->autoSize = false;
        // Moves the chain on, so that the next message hangs below this one and not beside it
        // under the reserve band.
        last = b;
    }
}
