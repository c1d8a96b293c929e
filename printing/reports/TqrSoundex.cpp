/*
 * Lays out one letter-size notice per row of the hub's query: a three-line heading, the customer
 * number, issue date and control, then the owner's name and address. The constructor only places
 * labels and attaches callbacks; the text is fetched when a label prints, so the values come from
 * the row the query stands on at that moment. The two static functions keep the wording and
 * address rules apart from the layout: AddressLines gets its columns through a function, so it
 * needs neither a form nor a query.
 */
#include "printing/reports/TqrSoundex.h"

#include "core/config/TGlobal.h"
#include "core/config/TStringLibrary.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kSoundexLine = 16;

using PrintoutElements::label;
using PrintoutElements::printed;

// Empty parts are dropped before joining, so a missing one leaves no double blank: "TOWSON", "",
// "21204" gives "TOWSON 21204".
QString joinedByBlanks(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QLatin1Char(' '));
}

} // namespace

QString TqrSoundex::ProgramLine(bool salvage) {
    const int id = salvage ? SalvageProgramTextId : DealerProgramTextId;
    // StringLib may be null, so the built-in wording below covers that case as well as a library
    // that lacks the text.
    if (StringLib && StringLib->hasText(id))
        return StringLib->text(id);
    return salvage ? QStringLiteral("ELECTRONIC SALVAGE TITLING PROGRAM")
                   : QStringLiteral("DEALER ELECTRONIC TITLING AND REGISTRATION PROGRAM");
}

// Every path returns exactly three strings, because the constructor indexes the result from 0 to
// 2; an unused line is an empty string.
QStringList TqrSoundex::AddressLines(const std::function<QString(const QString&)>& c) {
    const QString type = c(QStringLiteral("Own1Type")).left(1);
    const QString owners = c(QStringLiteral("OwnNames")).left(1);
    const QString ownCity = joinedByBlanks({c(QStringLiteral("OwnCity")), c(QStringLiteral("OwnState")),
                                            c(QStringLiteral("OwnZIP"))});
    if (type == QLatin1String("C"))
        return {c(QStringLiteral("OwnAddress1")), ownCity, QString()};
    if (type == QLatin1String("I")) {
        if (owners == QLatin1String("1"))
            return {c(QStringLiteral("OwnAddress1")), ownCity, QString()};
        // Any owner count other than "1", an empty one included, puts the second owner's name
        // above the address.
        const QString second = TRegDataModule::JoinNamesSuffix(
            c(QStringLiteral("Own2FirstName")), c(QStringLiteral("Own2MiddleName")), c(QStringLiteral("Own2LastName")));
        return {second, c(QStringLiteral("OwnAddress1")), ownCity};
    }
    if (type == QLatin1String("L")) {
        const QString leaseAddress = c(QStringLiteral("LeaseAddress"));
        const QString careOf = ReportValueRules::CareOfLessee(c(QString::fromLatin1(LesseeColumns::Names)));
        // Without a lease address the owner's is used. Street and city line switch together, so a
        // notice never mixes the two addresses.
        if (leaseAddress.isEmpty())
            return {careOf, c(QStringLiteral("OwnAddress1")), ownCity};
        return {careOf, leaseAddress,
                joinedByBlanks({c(QStringLiteral("LeaseCity")), c(QStringLiteral("LeaseState")),
                                c(QStringLiteral("LeaseZIP"))})};
    }
    return {QString(), QString(), QString()};
}

TqrSoundex::TqrSoundex(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrSoundex")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    printIfEmpty = true;
    reportTitle = QStringLiteral("CUSTOMER ID NOTICE");

    // A notice fills its page: each one after the first starts a new page.
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 20 * kSoundexLine);
    d->forceNewPage = true;
    auto centred = [d](const QString& name, double y, const QString& text = QString()) {
        auto* e = label(d, name, QRectF(0, y, 540, kSoundexLine), text);
        e->alignment = Qt::AlignHCenter | Qt::AlignTop;
        return e;
    };
    centred(QStringLiteral("lblHeading1"), 0, QStringLiteral("MARYLAND DEPARTMENT OF TRANSPORTATION"));
    centred(QStringLiteral("lblHeading2"), kSoundexLine, QStringLiteral("MOTOR VEHICLE REGISTRATION"));
    // Decided at print time: the active company's type counts first, the settings' only when there
    // is no active company; with neither, the dealer wording prints.
    printed(centred(QStringLiteral("qrlHeading3"), 2 * kSoundexLine), [] {
        const bool salvage = ActiveCompany ? ActiveCompany->CompType == ctSalvage
                                           : (Settings && Settings->ActiveCompany().CompanyType == ctSalvage);
        return ProgramLine(salvage);
    });
    auto pair = [d](const QString& caption, const QString& name, double y, std::function<QString()> value) {
        // mid(3) cuts off the "qrl" prefix, so "qrlControl" gets a caption label named
        // "lblControl".
        label(d, QStringLiteral("lbl") + name.mid(3), QRectF(0, y, 110, kSoundexLine), caption);
        printed(label(d, name, QRectF(116, y, 300, kSoundexLine)), std::move(value));
    };
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    pair(QStringLiteral("CustomerID:"), QStringLiteral("qrlCustomerId"), 5 * kSoundexLine,
         [f] { return TGlobal::MaskCustomerId(f("OwnSupp1")); });
    pair(QStringLiteral("ISSUED ON:"), QStringLiteral("qrlIssuedOn"), 6 * kSoundexLine,
         [f] { return TdmReport::FormatDate(f("PlateIssueDate")); });
    pair(QStringLiteral("CONTROL:"), QStringLiteral("qrlControl"), 7 * kSoundexLine, [f] { return f("Control"); });
    pair(QStringLiteral("TO:"), QStringLiteral("qrlTo"), 9 * kSoundexLine, [f] { return f("Own1LastName"); });
    // Each line evaluates AddressLines again and picks its own entry, so i must be captured by
    // value. The rows 10 to 12 continue directly under the name on row 9.
    for (int i = 0; i < 3; ++i)
        printed(label(d, QStringLiteral("qrlAddress%1").arg(i + 1), QRectF(116, (10 + i) * kSoundexLine, 400, kSoundexLine)),
                [this, i] { return AddressLines([this](const QString& n) { return field(n); })[i]; });
}

QString TqrSoundex::field(const QString& name) const { return hub().Query.fieldByName(name).asString(); }
