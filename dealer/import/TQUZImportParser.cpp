/*
 * Maps one deal of the service to registration fields by the rules of an INI file. The constructor
 * loads the map's sections once; then, for each deal, SetDealLine stores its name and value pairs
 * and Parse runs the sections in order, copying values or handing them to ComputeField. Both ways
 * end in Assign, which keeps one value per field and remembers which fields hold an ID or date.
 * After the sections, Parse settles the lessee names and, for a lease, the owner and lessee
 * counts, using those finished values.
 */
#include "dealer/import/TQUZImportParser.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/LesseeColumns.h"
#include "platform/Clock.h"
#include "services/web/TCIParams.h"

#include <QDate>
#include <QFileInfo>
#include <stdexcept>

namespace {

// The order matters: Parse follows it, and a later section overrides what an earlier one gave the
// same field.
const char* const kSections[] = {"FieldMap", "LeaseOwner", "CoOwner1", "CoOwner2", "CalcFields"};

QString withoutDashes(QString text) {
    return text.remove(QLatin1Char('-'));
}

} // namespace

QStringList ReadIniSectionLines(const QString& path, const QString& section) {
    QStringList lines;
    if (!TextLines::Read(path, lines))
        return {};
    QStringList result;
    bool inSection = false;
    // Lines before the first section header are dropped, and a section that occurs twice gives the
    // lines of both.
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Blanks inside the brackets and letter case do not count, so "[ fieldmap ]" opens
            // FieldMap.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection)
            result << line;
    }
    return result;
}

QString TQUZImportParser::DefaultIniFileName() {
    // The name is appended without a separator, so AppDir has to end with one. Without AppPaths
    // the bare file name is left, which is looked up in the current directory.
    return (AppPaths ? AppPaths->AppDir : QString()) + QStringLiteral("QUZImport.ini");
}

TQUZImportParser::TQUZImportParser(const QString& iniFileName) : iniFileName_(iniFileName) {
    missing_ = !QFileInfo(iniFileName_).isFile();
    // A missing file still gives all the sections, each with no lines.
    for (const char* name : kSections)
        sections_.append({QLatin1String(name), ReadIniSectionLines(iniFileName_, QLatin1String(name))});
}

// FieldValues keeps the previous deal's output until Parse is called.
void TQUZImportParser::SetDealLine(const QString& line) {
    dealValues_ = ResultLinePairs(line);
}

QString TQUZImportParser::DealValue(const QString& name) const {
    // The first pair of that name wins if the line repeats it. Only the name asked for is trimmed,
    // not the deal's own keys.
    for (const auto& [key, value] : dealValues_)
        if (key.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

QString TQUZImportParser::FieldValue(const QString& field) const {
    for (const auto& [key, value] : fieldValues_)
        if (key.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

// Sets a field or replaces its value in place, so a field appears once, at the position and in the
// spelling of its first assignment. The kind follows the last assignment: a plain mapping after a
// date function removes the mark, and KeepLesseeNameWhole then treats the value as a name.
void TQUZImportParser::Assign(const QString& field, const QString& value, Kind kind) {
    if (kind == Kind::IdOrDate)
        idsAndDates_.insert(field.toLower());
    else
        idsAndDates_.remove(field.toLower());
    for (auto& pair : fieldValues_)
        if (pair.first.compare(field, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    fieldValues_.append({field, value});
}

bool TQUZImportParser::IsLease() const {
    // The comparison is exact: "true" or "1" counts as no lease.
    return DealValue(QStringLiteral("IsLeaseDeal")) == QLatin1String("True");
}

bool TQUZImportParser::Parse() {
    fieldValues_.clear();
    idsAndDates_.clear();
    error_.clear();
    const bool lease = IsLease();
    try {
        for (const auto& [section, lines] : sections_) {
            if (section == QLatin1String("LeaseOwner") && !lease)
                continue;
            if (section == QLatin1String("CoOwner1") && lease)
                continue;
            const bool calc = section == QLatin1String("CalcFields");
            for (const QString& line : lines) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    continue;
                // The two sides change roles: in CalcFields the left side is the registration
                // field, in the other sections it is the deal value's name and the right side is
                // the field.
                const QString key = line.left(eq).trimmed();
                const QString value = line.mid(eq + 1).trimmed();
                if (calc)
                    ComputeField(key, value);
                else
                    Assign(value, DealValue(key));
            }
        }
    } catch (const std::exception& e) {
        // The fields assigned before the failure stay in fieldValues_, so the caller must look at
        // the result before using them.
        error_ = QString::fromUtf8(e.what());
        return false;
    }
    KeepLesseeNameWhole();
    if (lease)
        KeepLeaseCounts();
    return true;
}

void TQUZImportParser::KeepLeaseCounts() {
    // Only a count the map assigned is changed; the field is not added when the map leaves it out.
    for (auto& [field, value] : fieldValues_)
        if (field.compare(QLatin1String("OwnNames"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("1");
    // The second test covers names too long to share one column: there LeaseName holds the lessee
    // alone and the co-lessee stands in the imported columns. LeaseNames is set even if the map
    // never names it.
    if (!LesseeColumns::SecondLesseeName(FieldValue(QString::fromLatin1(LesseeColumns::Names))).isEmpty() ||
        !FieldValue(QString::fromLatin1(LesseeColumns::ImportedSecondLastName)).isEmpty())
        Assign(QStringLiteral("LeaseNames"), QStringLiteral("2"));
}

// Takes unmarked values out of the two columns and joins them in front of the names: "CHIDI" and
// "A" before "OKAFOR" give "CHIDI A OKAFOR". It runs after all sections because only then are the
// final value and kind of each column known.
void TQUZImportParser::KeepLesseeNameWhole() {
    const char* const columns[] = {LesseeColumns::SecondCustomerId, LesseeColumns::SecondBirthDate};
    QString parts[2];
    bool named = false;
    for (int i = 0; i < 2; ++i)
        for (qsizetype at = 0; at < fieldValues_.size(); ++at)
            if (fieldValues_.at(at).first.compare(QLatin1String(columns[i]), Qt::CaseInsensitive) == 0 &&
                !idsAndDates_.contains(fieldValues_.at(at).first.toLower())) {
                parts[i] = fieldValues_.takeAt(at).second;
                named = true;
                // Assign keeps one entry per field, so no second match can follow; leaving the
                // loop also avoids going on with an index that takeAt has shifted.
                break;
            }
    if (named) {
        const QString names = QString::fromLatin1(LesseeColumns::Names);
        Assign(names, LesseeColumns::WholeName(parts[0], parts[1], FieldValue(names)));
    }
}

// Works digit by digit in whole numbers, so no binary fraction can distort an amount. The third
// decimal alone decides the rounding, away from zero: "19.995" gives 2000, "-19.995" gives -2000
// and "0.0049" gives 0.
qint64 TQUZImportParser::Cents(const QString& amount) {
    const QString text = amount.trimmed();
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) {
        negative = text.at(0) == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i, ++digits) {
        whole = whole * 10 + text.at(i).digitValue();
        // Checked at each digit, which keeps both this product and the later multiplication by 100
        // far inside 64 bits.
        if (whole > 1'000'000'000'000LL)
            throw std::invalid_argument("'" + text.toStdString() + "' is too large an amount");
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text.at(i).isDigit(); ++i, ++fractionDigits) {
            if (fractionDigits < 2)
                fraction = fraction * 10 + text.at(i).digitValue();
            else if (fractionDigits == 2)
                roundUp = text.at(i).digitValue() >= 5;
        }
    }
    // Text left over, such as the comma in "1,500", or a sign or point without digits is refused;
    // "5." and ".5" pass.
    if (i != text.size() || digits + fractionDigits == 0)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
    // A single decimal means tenths: "1500.5" has fraction 5, which becomes 50, and the result is
    // 150050.
    if (fractionDigits == 1)
        fraction *= 10;
    const qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

// Cuts by position and does not check the digits: "07042023" as MMDDYYYY gives "20230704". Text
// behind the date is ignored, and a value that is too short gives a shorter result instead of an
// error.
QString TQUZImportParser::ConvertDate(const QString& value, const QString& sourceFormat,
                                      const QString& targetFormat) {
    if (targetFormat != QLatin1String("YYYYMMDD"))
        return value;
    QString year, month, day;
    if (sourceFormat == QLatin1String("MMDDYYYY")) {
        month = value.mid(0, 2);
        day = value.mid(2, 2);
        year = value.mid(4, 4);
    } else if (sourceFormat == QLatin1String("YYYY-MM-DD")) {
        year = value.mid(0, 4);
        month = value.mid(5, 2);
        day = value.mid(8, 2);
    }
    return year + month + day;
}

QString TQUZImportParser::YearToCurrDateStr(const QString& year, const QString& targetFormat) {
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok || y < 1 || y > 9999)
        throw std::invalid_argument("'" + year.toStdString() + "' is not a valid year");
    if (targetFormat != QLatin1String("YYYYMMDD"))
        return QString();
    const QDate today = plat::clock().today();
    int d = today.day();
    // On 29 February 2024 the year 2023 gives "20230228", as "20230229" would be no date.
    if (today.month() == 2 && d == 29 && !QDate::isLeapYear(y))
        d = 28;
    return QStringLiteral("%1%2%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

// Splits at the first comma into function and arguments, which are separated by "|". Most
// arguments name deal values, others are literal flags or formats. A missing argument reads as
// empty, and an unknown function assigns nothing.
void TQUZImportParser::ComputeField(const QString& field, const QString& definition) {
    const qsizetype comma = definition.indexOf(QLatin1Char(','));
    const QString function = (comma < 0 ? definition : definition.left(comma)).trimmed();
    const QStringList args = comma < 0 ? QStringList() : definition.mid(comma + 1).split(QLatin1Char('|'));
    auto arg = [&args](int i) { return i < args.size() ? args.at(i).trimmed() : QString(); };
    auto value = [this, &arg](int i) { return DealValue(arg(i)); };
    // The flag says which deals the rule is for: "L" for a lease, "X" for any other. When it does
    // not fit, the result is empty and is still assigned, replacing an earlier value of the field.
    auto secondOwner = [this, &arg, &value]() {
        const QString flag = arg(1);
        const bool wanted = IsLease() ? flag == QLatin1String("L") : flag == QLatin1String("X");
        return wanted ? withoutDashes(value(0)) : QString();
    };

    if (function == QLatin1String("ComputeTradeAmount")) {
        // Amounts are written as whole cents: "1200.50" and "-200" give "100050". Two blank
        // amounts give "0", whereas ComputeCost leaves the field alone for a blank one.
        Assign(field, QString::number(Cents(value(0)) + Cents(value(1))));
    } else if (function == QLatin1String("ConvertDateSTD")) {
        Assign(field, ConvertDate(value(0), arg(1), arg(2)), Kind::IdOrDate);
    } else if (function == QLatin1String("YearToCurrDateStr")) {
        // A blank year is skipped here because YearToCurrDateStr would raise on it, and Parse
        // would then give up the whole deal.
        if (!value(0).trimmed().isEmpty())
            Assign(field, YearToCurrDateStr(value(0), arg(1)), Kind::IdOrDate);
    } else if (function == QLatin1String("ComputeCost")) {
        if (!value(0).trimmed().isEmpty())
            Assign(field, QString::number(Cents(value(0))));
    } else if (function == QLatin1String("GetLastName")) {
        Assign(field, value(0).trimmed() == QLatin1String("I") ? value(1) : value(2));
    } else if (function == QLatin1String("FormatSoundex")) {
        Assign(field, withoutDashes(value(0)), Kind::IdOrDate);
    } else if (function == QLatin1String("FormatZip")) {
        Assign(field, withoutDashes(value(0)));
    } else if (function == QLatin1String("FormatSecondOwnerSoundex")) {
        Assign(field, secondOwner(), Kind::IdOrDate);
    } else if (function == QLatin1String("FormatSecondOwnerZip")) {
        Assign(field, secondOwner());
    } else if (function == QLatin1String("TradeInDate")) {
        // The second value only decides whether the date is wanted; the date itself comes from the
        // first.
        if (!value(1).trimmed().isEmpty())
            Assign(field, ConvertDate(value(0), arg(2), arg(3)), Kind::IdOrDate);
    } else if (function == QLatin1String("GetFullName")) {
        QString name;
        // Empty parts add no blank, so "ADA", "" and "OKAFOR" give "ADA OKAFOR".
        for (int i = 0; i < 3; ++i)
            if (!value(i).isEmpty())
                name += value(i) + QLatin1Char(' ');
        Assign(field, name.trimmed());
    } else if (function == QLatin1String("GetLesseeNames")) {
        if (!IsLease())
            return;
        const QString names = LesseeNames(value(0), value(1), value(2), value(3), value(4), value(5));
        const QString lessee = LesseeColumns::WholeName(value(0), value(1), value(2));
        // The names are tested as a pair, because it is their joined length that has to fit the
        // column.
        if (LesseeColumns::NamesFit(lessee, LesseeColumns::SecondLesseeName(names))) {
            Assign(field, names);
            return;
        }
        // Too long together for LeaseName: the co-lessee goes whole where
        // a deal-file import leaves a second lessee, and the run tells the
        // clerk, instead of the column cutting it.
        Assign(field, lessee);
        Assign(QString::fromLatin1(LesseeColumns::ImportedSecondType), QStringLiteral("I"));
        Assign(QString::fromLatin1(LesseeColumns::ImportedSecondFirstName), value(3).trimmed());
        Assign(QString::fromLatin1(LesseeColumns::ImportedSecondMiddleName), value(4).trimmed());
        Assign(QString::fromLatin1(LesseeColumns::ImportedSecondLastName), value(5).trimmed());
    }
}

QString TQUZImportParser::LesseeNames(const QString& first, const QString& middle, const QString& last,
                                      const QString& coFirst, const QString& coMiddle,
                                      const QString& coLast) {
    // Without a co-lessee no "#" is written, since the text behind it is read as the second
    // lessee.
    const QString lessee = LesseeColumns::WholeName(first, middle, last);
    const QString coLessee = LesseeColumns::WholeName(coFirst, coMiddle, coLast);
    return coLessee.isEmpty() ? lessee : lessee + QLatin1Char('#') + coLessee;
}
