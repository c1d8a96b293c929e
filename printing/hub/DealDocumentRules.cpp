/*
 * Holds the value rules as free functions with no shared state, so the caller may ask for the
 * boxes of a document in whatever order it likes. FormatText is the single formatter behind the
 * city line, the fee and the scan line, so a change to its padding or precision moves all three.
 * The pull ticket rules TransferTag, NewTag and MonthDecal share isSwitch and firstUpper, which
 * keeps their boxes in step for one plate-tag code. Where a rule does not apply, the usual answer
 * is an empty string, which leaves the box blank.
 */
#include "printing/hub/DealDocumentRules.h"

#include "core/data/LesseeColumns.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

namespace DealDocumentRules {

namespace {

// Nothing is cut here: text at or over the width comes back unchanged. With width 7, "ABC" becomes
// "ABC" and four blanks when left-justified, or four blanks and "ABC" otherwise.
QString pad(const QString& text, int width, bool left) {
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return left ? text + fill : fill + text;
}

// An empty text gives a null QChar, which equals no letter. A test for equality with 'N' therefore
// fails for an empty code, but a test for inequality succeeds and needs its own check for empty.
QChar firstUpper(const QString& s) { return s.isEmpty() ? QChar() : s[0].toUpper(); }

} // namespace

// Walks the pattern once and takes one argument per directive, in order. With 5 as the argument,
// "%2.2d" reads width 2 and precision 2, fills the digits to "05" and finds nothing left to pad.
QString FormatText(const QString& pattern, const QVariantList& args) {
    QString out;
    int arg = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false;
        if (j < pattern.size() && pattern[j] == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = 0;
        // A leading zero is read as part of the width and is no fill flag, so "%05d" pads with
        // blanks. Zeros come only from a precision.
        while (j < pattern.size() && pattern[j].isDigit())
            width = width * 10 + pattern[j++].digitValue();
        // -1 stands for no precision given, while a bare "." means 0, which cuts a text down to
        // nothing.
        int precision = -1;
        if (j < pattern.size() && pattern[j] == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < pattern.size() && pattern[j].isDigit())
                precision = precision * 10 + pattern[j++].digitValue();
        }
        if (j >= pattern.size()) { // an unfinished directive prints as written
            out += pattern.mid(i);
            break;
        }
        // The letter is matched in either case, and whatever is not "d" is formatted as text.
        const QChar type = pattern[j].toLower();
        // Leaves i on the type letter so that the loop's own increment steps past the whole
        // directive. This must happen before the missing-argument check, or the rest of the
        // directive would print as plain text.
        i = j;
        if (arg >= args.size())
            continue;
        const QVariant& value = args[arg++];
        QString text;
        if (type == QLatin1Char('d')) {
            const qlonglong n = value.toLongLong();
            QString digits = QString::number(n < 0 ? -n : n);
            if (precision > digits.size())
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
            // The sign goes on after the zero filling, so precision counts digits only: -5 under
            // ".2" gives "-05".
            text = (n < 0 ? QStringLiteral("-") : QString()) + digits;
        } else {
            text = value.toString();
            if (precision >= 0)
                text = text.left(precision);
        }
        out += pad(text, width, left);
    }
    return out;
}

// The two blanks are part of the pattern, so three empty values give a text of two blanks, not an
// empty string.
QString CertCityLine(const QString& city, const QString& state, const QString& zip) {
    return FormatText(QStringLiteral("%s %s %s"), {city, state, zip});
}

// Own1Type's letter chooses the arrangement, and the unused lines stay at the bottom. For "C", a
// filled own2LastName takes the second line and pushes address and city down by one.
std::array<QString, 4> OwnerLines(const OwnerValues& v, bool layout2011) {
    const QString cityLine = CertCityLine(v.city, v.state, v.zip);
    if (v.ownerKind == QLatin1String("C")) {
        const bool second = !v.own2LastName.isEmpty();
        return {v.ownerName, second ? v.own2LastName : v.address, second ? v.address : cityLine,
                second ? cityLine : QString()};
    }
    if (v.ownerKind == QLatin1String("I")) {
        // The twoOwners flag decides here, not the name, so a flagged deal with an empty co-owner
        // name keeps a blank second line.
        if (v.twoOwners)
            return {v.ownerName, v.coOwnerName, v.address, cityLine};
        return {v.ownerName, v.address, cityLine, QString()};
    }
    if (v.ownerKind == QLatin1String("L")) {
        const QString line2 = layout2011 ? ReportValueRules::CareOfLessee(v.leaseName)
                                         : LesseeColumns::FirstNamedLessee(v.leaseName);
        // The lease street alone decides which address prints. City, state and zip then come from
        // the same side, so the two addresses are never mixed.
        const bool leaseAddress = !v.leaseAddress.isEmpty();
        return {v.ownerName, line2, leaseAddress ? v.leaseAddress : v.address,
                leaseAddress ? CertCityLine(v.leaseCity, v.leaseState, v.leaseZip) : cityLine};
    }
    // An unknown or empty owner kind prints the first owner's name and no address.
    return {v.ownerName, QString(), QString(), QString()};
}

QString StubSecondNameLine(const OwnerValues& v) {
    if (v.ownerKind == QLatin1String("C"))
        return v.coOwnerName;
    if (v.ownerKind == QLatin1String("I"))
        return v.twoOwners ? v.coOwnerName : QString();
    if (v.ownerKind == QLatin1String("L"))
        return ReportValueRules::CareOfLessee(v.leaseName);
    return QString();
}

QString Sticker2011(const Sticker2011Values& v) {
    // The unsticker is compared with the literal word "Unassigned", so an empty unsticker does not
    // count as unassigned here.
    const bool transferWithoutUnsticker = (v.plateTagCode == QLatin1String("T") || v.plateTagCode == QLatin1String("D")) &&
                                          v.unsticker == QLatin1String("Unassigned") && v.laserRegCert;
    // All four conditions must hold to suppress the number. Status "P", transmission empty, output
    // 1 and code "N" print nothing; the same deal under any other output mode prints its sticker.
    const bool blank = v.transactionStatus != QLatin1String("Z") && v.transmissionType != QLatin1String("Y") &&
                       v.outputMode == 1 && !transferWithoutUnsticker;
    return blank ? QString() : v.sticker;
}

QString StickerOlderCard(const QString& sticker, const QString& unsticker) {
    return unsticker.isEmpty() ? QString() : sticker;
}

QString GrossWeightText(const std::function<QString(const QString& name)>& field, bool emptyAsNA) {
    namespace V = ReportValueRules;
    return V::StoredWeightText(
        field(QStringLiteral("VehGrossWeight")), field(QStringLiteral("VehGVW")),
        [&field] {
            // The callback holds field by reference, so it has to run before GrossWeightText
            // returns.
            return V::WeightVehicleClass(field(QStringLiteral("VehType")), field(QStringLiteral("VehBody")),
                                         QStringLiteral("control ") + field(QStringLiteral("Control")));
        },
        emptyAsNA);
}

QString CombWeightText(const QString& stored) { return stored.isEmpty() ? QStringLiteral("00N/A") : stored; }

// 12345 gives "123:45" and 5 gives "00:05". Negative amounts are treated like unreadable ones.
QString RegCertFeeText(const QString& centsText) {
    bool ok = false;
    const qlonglong cents = centsText.trimmed().toLongLong(&ok);
    if (!ok || cents < 0)
        return QStringLiteral("00:00");
    return FormatText(QStringLiteral("%2.2d:%2.2d"), {cents / 100, cents % 100});
}

QString TemporaryText(const QString& plateEmissionCode, const QString& emisTestType) {
    return (plateEmissionCode == QLatin1String("Y") || emisTestType == QLatin1String("Y")) ? QStringLiteral("TEMPORARY")
                                                                                             : QString();
}

QString TwoDigitYear(const QString& year) { return year.size() == 4 ? year.right(2) : year; }

// A plate type that starts with a blank yields an empty class, since the text is not trimmed
// first.
QString ClassOfPlateType(const QString& plateType) {
    const int blank = plateType.indexOf(QLatin1Char(' '));
    return blank < 0 ? plateType : plateType.left(blank);
}

QString ExceptText(const QString& dmvBodyCode, const QString& color) {
    return dmvBodyCode.trimmed().toUpper() == QLatin1String("AU") ? QStringLiteral("A") : color;
}

QString OwnershipExceptionCode(const QString& ownSurvivor) {
    // Mapping an empty text to 0 keeps the index below from reading past the end. The letters are
    // case-sensitive, so "j" falls to "N/A".
    switch (ownSurvivor.isEmpty() ? 0 : ownSurvivor[0].unicode()) {
    case 'J': return QStringLiteral("JT");
    case 'T': return QStringLiteral("TBE");
    default: return QStringLiteral("N/A");
    }
}

QString ScanLine(const QString& plateClass, const QString& exceptionCode, const QString& plate,
                 const QString& titleNum, int amountCents, const QString& multiExpDate) {
    // "20250331" gives "03" and "25", so "0325".
    const QString expiry = multiExpDate.size() == 8 ? multiExpDate.mid(4, 2) + multiExpDate.mid(2, 2) : QString();
    // The widths add up to 31 characters, which makes a line of 6 + 31 + 31 = 68. A missing expiry
    // is still padded to four blanks, but a plate over seven or a title number over eight
    // characters shifts what follows it. An amount of 4550 prints as "004550".
    const QString record = FormatText(QStringLiteral("%-3s%-3s%-7s%-8s%6.6d%4.4s"),
                                      {plateClass, exceptionCode, plate, titleNum, amountCents, expiry});
    return QStringLiteral("1  0  ") + record + record;
}

QString TransNumber(const QString& dealer, const QString& tradeTitle) {
    return QStringLiteral("QE") + dealer.right(4) + tradeTitle;
}

QString ShortDate(const QDate& date) { return date.toString(QStringLiteral("yyMMdd")); }

// own2LastName decides whether there is a co-owner, although the line itself prints coOwnerName.
std::array<QString, 2> RenewalOwnerLines(const QString& ownerName, const QString& coOwnerName,
                                         const QString& own2LastName) {
    if (own2LastName.isEmpty())
        return {QString(), ownerName};
    return {ownerName, coOwnerName};
}

bool IsTitleOnly(const QString& plateTagCode) { return plateTagCode == QLatin1String("L"); }

QString PullTicketTitle(const QString& plateTagCode, const QString& companyName) {
    return (IsTitleOnly(plateTagCode) ? QStringLiteral("Title Only for ") : QStringLiteral("Tag Pull/Transfer Request for ")) +
           companyName;
}

std::array<QString, 2> PullTicketOwnerLines(const QString& ownerKind, const QString& coOwnerName,
                                            const QString& leaseName) {
    if (ownerKind != QLatin1String("L"))
        return {coOwnerName, QString()};
    const QStringList lessees = LesseeColumns::NamedLessees(leaseName);
    // value() gives an empty string past the end of the list, so a lease with one lessee or none
    // needs no check. A third lessee is not printed.
    return {lessees.value(0), lessees.value(1)};
}

QString OfflineMark(const QString& plateTagCode, const QString& transactionStatus) {
    return ((plateTagCode == QLatin1String("X") || plateTagCode == QLatin1String("XI")) &&
            transactionStatus == QLatin1String("P"))
               ? QStringLiteral("OFFLINE")
               : QString();
}

QString SectionHeading(const QString& plateTagCode) {
    return plateTagCode == QLatin1String("SR") ? QStringLiteral("RENEWED TAG") : QStringLiteral("TRANSFER TAG FROM VEHICLE");
}

namespace {
bool isSwitch(const QString& code) { return code == QLatin1String("SW") || code == QLatin1String("ST"); }
} // namespace

// The switch codes are tested first because they do not start with "N" and would otherwise print
// the plate. "SW" gives tradeMake, "T" gives the plate, and "N" or an empty code gives nothing.
QString TransferTag(const QString& plateTagCode, const QString& tradeMake, const QString& plate) {
    if (isSwitch(plateTagCode))
        return tradeMake;
    if (!plateTagCode.isEmpty() && firstUpper(plateTagCode) != QLatin1Char('N'))
        return plate;
    return QString();
}

// For a filled code that is no switch, the plate lands in exactly one of NewTag and TransferTag. A
// switch fills both, with the plate here and tradeMake there.
QString NewTag(const QString& plateTagCode, const QString& plate) {
    return (firstUpper(plateTagCode) == QLatin1Char('N') || isSwitch(plateTagCode)) ? plate : QString();
}

QString MonthDecal(const QString& plateTagCode, const QString& plateExpDate) {
    const QChar first = firstUpper(plateTagCode);
    if (first != QLatin1Char('N') && first != QLatin1Char('W') && !isSwitch(plateTagCode))
        return QString();
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const QDate date = QDate::fromString(plateExpDate.trimmed(), QStringLiteral("yyyyMMdd"));
    // The validity check also guards the array: an invalid date has month 0 and would index -1.
    // "20250331" picks months[2], "March".
    return date.isValid() ? QString::fromLatin1(months[date.month() - 1]) : QString();
}

QString TempTagCaption(const QString& plateTagCode) {
    return (plateTagCode == QLatin1String("XI") || plateTagCode == QLatin1String("XU")) ? QStringLiteral("In-Transit")
                                                                                          : QStringLiteral("Temp Tag");
}

// Pairs with RegAmount so that the fee shows in one box and "0.00" in the other. Only the exact
// code "X" moves it here; "XI" and "XU" change the caption but leave the fee under RegAmount.
QString TempTagAmount(const QString& plateTagCode, const QString& regFeeCents) {
    return plateTagCode == QLatin1String("X") ? ReportValueRules::MoneyText(regFeeCents) : QStringLiteral("0.00");
}

QString RegAmount(const QString& plateTagCode, const QString& regFeeCents) {
    return plateTagCode == QLatin1String("X") ? QStringLiteral("0.00") : ReportValueRules::MoneyText(regFeeCents);
}

// Only the first letter counts, so "SW", "ST" and "SR" all print the sticker. Unlike NewTag, a
// small letter matches nothing.
QString ReceiptSticker(const QString& plateTagCode, const QString& unsticker, const QString& sticker) {
    switch (plateTagCode.isEmpty() ? 0 : plateTagCode[0].unicode()) {
    case 'D':
    case 'T': return ReportValueRules::StickerNumber(unsticker);
    case 'N':
    case 'S':
    case 'W': return sticker;
    default: return QString();
    }
}

// For type 3 both tests must pass, the listed code and the courtesy class. Company types other
// than 0 and 3 never print the date.
bool DeliveryDateHolds(int companyType, const QString& plateTagCode, const QString& vehicleClass) {
    switch (companyType) {
    case 0: return TdmReport::IsListedPlateTagCode(plateTagCode);
    case 3: return TdmReport::IsListedPlateTagCode(plateTagCode) && TdmReport::IsCourtesyClass(vehicleClass);
    default: return false;
    }
}

} // namespace DealDocumentRules
