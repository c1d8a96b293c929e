#include "printing/dealdocuments/TempTagRules.h"

#include "core/data/LesseeColumns.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace TempTagRules {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString leftTrimmed(const QString& s) {
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

} // namespace

QStringList LoadColorTable(const QString& tblsDir) {
    static const QString name = QStringLiteral("VehColor.txt");
    const QDir dir(tblsDir);
    QString path;
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            path = dir.filePath(entry);
            if (entry == name) break; // the exact spelling wins over another case
        }
    if (path.isEmpty())
        throw rpt::ReportError(QStringLiteral("The colour table %1 is missing").arg(dir.filePath(name)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw rpt::ReportError(
            QStringLiteral("The colour table %1 cannot be read: %2").arg(path, file.errorString()));
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

QString ColorName(const QStringList& colors, const QString& code) {
    for (const QString& line : colors) {
        const int bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0) continue;
        if (line.mid(bar + 1) == code) return line.left(bar);
    }
    return QString();
}

QString MakeFullName(const QStringList& makes, const QString& code) {
    for (const QString& item : makes) {
        const int bar = item.lastIndexOf(QLatin1Char('|'));
        if (bar < 0 || item.mid(bar + 1) != code) continue;
        const int paren = item.indexOf(QLatin1Char('('));
        return (paren < 0 ? item.left(bar) : item.left(paren)).trimmed();
    }
    return QString();
}

QString AutoColor1(const QStringList& colors, const QString& lease2Character) {
    const QString code = lease2Character.left(3);
    const QString name = ColorName(colors, code);
    return name.isEmpty() ? code : name;
}

QString AutoColor2(const QStringList& colors, const QString& lease2Character) {
    if (lease2Character.size() != 6) return QString();
    const QString code = lease2Character.mid(3, 3);
    const QString name = ColorName(colors, code);
    return name.isEmpty() ? code : name;
}

QString McColor(const QStringList& colors, const QString& lease2Character) {
    const QString name = ColorName(colors, lease2Character);
    return name.isEmpty() ? lease2Character : name;
}

QString McMake(const QStringList& makes, const QString& vehMake) {
    const QString name = MakeFullName(makes, vehMake);
    return name.isEmpty() ? vehMake : name;
}

QString CutToLetters(const QString& text, bool withBlanks, int n) {
    QString s = text.trimmed().left(n);
    int first = 0;
    while (first < s.size() && !isAsciiLetter(s.at(first)))
        ++first;
    for (int i = first + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!isAsciiLetter(c) && !(withBlanks && c == QLatin1Char(' '))) {
            s.truncate(i);
            break;
        }
    }
    return s.trimmed();
}

QString CombinedVehicleText(const QString& makeFullName, const QString& bodyDmvCode, const QString& colorName,
                            const QString& year, int n) {
    static const QString gap = QStringLiteral("   ");
    const QString color = CutToLetters(colorName.trimmed(), false, n).trimmed();
    QString text = (leftTrimmed(makeFullName.trimmed() + gap) + leftTrimmed(bodyDmvCode.trimmed() + gap) +
                    leftTrimmed(color))
                       .trimmed();
    if (text.size() > n) text = CutToLetters(text.left(n), true, n);
    return leftTrimmed(text + gap + leftTrimmed(year)).trimmed();
}

QString Owner(const OwnerColumns& c) {
    const QString continuation = c.individual || c.twoOwners ? QString() : c.own2LastName.trimmed();
    return continuation.isEmpty() ? c.ownerName : c.ownerName + QLatin1Char(' ') + continuation;
}

QString CoOwner(const OwnerColumns& c) {
    if (!c.lease && !c.twoOwners) return QString();
    return c.lease ? LesseeColumns::FirstNamedLessee(c.leaseName) : c.coOwnerName;
}

QString CoOwnerCustomerId(const OwnerColumns& c) {
    if (!c.lease && !c.twoOwners) return QString();
    return c.lease ? c.lease1Id : c.ownSupp2;
}

QString PurchaserAddress(const OwnerColumns& c) {
    const QString pattern = QStringLiteral("%1, %2, %3 %4");
    return c.lease ? pattern.arg(c.leaseAddress, c.leaseCity, c.leaseState, c.leaseZip)
                   : pattern.arg(c.ownAddress, c.ownCity, c.ownState, c.ownZip);
}

const TagVariant* VariantOf(std::uint8_t kind) {
    static const TagVariant variants[] = {
        {27,
         "qrp60dayTempTagAuto",
         false,
         true,
         nullptr,
         "Maryland Temporary Registration Certificate (VR-007)",
         "Valid for 60 Days",
         "CustomerID:",
         {QStringLiteral(
              "I certify under penalty of law that the vehicle noted on the face hereof is covered by at "
              "least the minimum amounts of insurance required by the Maryland Motor Vehicle Laws and that "
              "I have no"),
          QStringLiteral(
              "outstanding violations with the Motor Vehicle Administration. I further certify under "
              "penalty of perjury, that the statements made herein are true and correct to the best of my "
              "knowledge,"),
          QStringLiteral("information and belief.")},
         {140, 64, 40, 15}},
        {28,
         "qrp60dayTempTagMC",
         true,
         true,
         nullptr,
         "Maryland Temporary Registration Certificate (VR-007)",
         "Valid for 60 Days",
         "CustomerID:",
         {QStringLiteral(
              "I/we certify under penalty of law that the vehicle noted on the face hereof is covered by at "
              "least the minimum amounts of insurance required by the"),
          QStringLiteral(
              "Maryland Motor Vehicle Laws and that we have no outstanding violations with the Motor "
              "Vehicle Administration. We further certify under penalty of"),
          QStringLiteral(
              "perjury, that the statements made herein are true and correct to the best of our knowledge, "
              "information and belief.")},
         {90, 40, 22, 14}},
        {29,
         "qrpInTransitAuto",
         false,
         false,
         "IN-TRANSIT TAG",
         "Maryland In-Transit Registration Certificate (VR-502)",
         "Valid for 14 Days",
         "Customer ID Number:",
         {QStringLiteral(
              "I/We certify under penalty of law that the vehicle noted on the face hereof is covered by at "
              "least the minimum amounts of insurance required by the Maryland Motor Vehicle Laws and that "
              "we "),
          QStringLiteral(
              "have no outstanding violations with the Motor Vehicle Administration. I/We further certify "
              "under penalty of perjury, that the statements made herein are true and correct to the best "
              "of our "),
          QStringLiteral("knowledge, information and belief.")},
         {140, 64, 40, 15}},
        {30,
         "qrpInTransitMC",
         true,
         false,
         "IN-TRANSIT REGISTRATION",
         "Maryland In-Transit Registration Certificate (VR-501)",
         "Valid for 14 Days",
         "Customer ID Number:",
         {QStringLiteral(
              "I/We certify under penalty of law that the vehicle noted on the face hereof is covered by at "
              "least the minimum amounts of insurance required by the"),
          QStringLiteral(
              "Maryland Motor Vehicle Laws and that we have no outstanding violations with the Motor "
              "Vehicle Administration. I/We further certify under penalty of"),
          QStringLiteral(
              "perjury, that the statements made herein are true and correct to the best of our knowledge, "
              "information and belief.")},
         {90, 40, 22, 14}},
    };
    for (const TagVariant& v : variants)
        if (v.kind == kind) return &v;
    return nullptr;
}

QString TagLine(const TagVariant& v, const QString& dealerName) {
    return v.fixedTagLine ? QString::fromLatin1(v.fixedTagLine) : QStringLiteral("SOLD BY: ") + dealerName;
}

QString CardMake(const QString& vehMake) {
    return vehMake.left(4);
}

} // namespace TempTagRules
