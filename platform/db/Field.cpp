/*
 * Converts between the values a dataset holds for its current row and the types callers read and
 * write. The getters take the stored value through fieldCurrent, answer null with an empty, zero
 * or false result, and convert by the field's type. The setters bring a value to the field's
 * natural type, mostly through fieldNatural, and hand it to the dataset's setFieldValue, with
 * blank input becoming null. Input that does not convert ends in badValue, which throws. Labels,
 * widths and visibility live in the dataset's attribute map under the lower-case field name.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

#include <cmath>

namespace db {

namespace {

// Text of a number without trailing zeros. Fifteen significant digits hide binary rounding: 0.1 +
// 0.2 gives "0.3", not "0.30000000000000004".
QString shortestNumber(double d)
{
    // The limit keeps the cast inside the 64-bit range. NaN fails the first test and infinity the
    // second, so neither is ever cast.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', 15);
}

QDate parseDateText(const QString& t)
{
    // The first format that fits wins, and month comes before day: "03/04/2024" is March 4. When
    // none fits the result is an invalid date, which the callers turn into an error.
    for (const char* f : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return QDate();
}

QTime parseTimeText(const QString& t)
{
    // Seconds may be left out and then count as zero: "9:05" gives 09:05:00.
    for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid())
            return tm;
    }
    return QTime();
}

QDateTime parseDateTimeText(const QString& t)
{
    // The date alone comes last in the list and gives midnight.
    for (const char* f : {"MM/dd/yyyy HH:mm:ss", "M/d/yyyy H:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                          "MM/dd/yyyy HH:mm", "MM/dd/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // ISO text, such as the form with a "T" between date and time, is tried only after the fixed
    // formats. The result may still be invalid, so the caller must test it.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    return iso;
}

// Never returns, which is why callers such as Field::asDate can end with it instead of a return
// statement.
[[noreturn]] void badValue(const QString& text, const char* kind, const QString& field)
{
    throw Error(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, QLatin1String(kind), field),
                ErrorCode::Conversion);
}

} // namespace

// Text of a stored value, as asString shows it.
QString fieldText(FieldType type, const QVariant& v)
{
    // Null and empty text look the same in the result; Field::isNull tells whether a value is
    // there.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        // Text is held as QString: shared without a conversion.
        if (v.metaType().id() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        return v.toString();
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        return QString::number(v.toLongLong());
    case FieldType::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Money:
    case FieldType::Number:
        return shortestNumber(v.toDouble());
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    case FieldType::Blob:
        // One character for each byte, so fieldNatural, which turns text into Latin-1 bytes for a
        // Blob, gives the same bytes back.
        return QString::fromLatin1(v.toByteArray());
    }
    return v.toString();
}

namespace {

bool isTextValue(int t)
{
    return t == QMetaType::QString || t == QMetaType::QChar || t == QMetaType::QByteArray;
}

// Formats a value of another type as fieldText would show it, so a date put into a text field can
// be read again by asDate. The text is neither trimmed nor cut to the field's width here.
QVariant naturalText(const QVariant& v)
{
    QString s;
    switch (v.typeId()) {
    case QMetaType::Bool: s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
    case QMetaType::Double:
    case QMetaType::Float: s = shortestNumber(v.toDouble()); break;
    case QMetaType::QDate: s = v.toDate().toString(QStringLiteral("MM/dd/yyyy")); break;
    case QMetaType::QDateTime: s = v.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")); break;
    case QMetaType::QTime: s = v.toTime().toString(QStringLiteral("HH:mm:ss")); break;
    default: s = v.toString(); break;
    }
    // Empty text is stored as null, so a text field set this way has one blank state, not two. An
    // invalid date or time also ends here, because its text is empty.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Text must be a whole number once trimmed: "12.5" throws, while the double 12.5 is rounded to 13.
// The range of the field is not tested here; that is the work of checkRange.
QVariant naturalInteger(const FieldDef& def, const QVariant& v)
{
    const int t = v.typeId();
    if (isTextValue(t)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            badValue(s, "integer", def.name);
        return QVariant(n);
    }
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (t == QMetaType::Double || t == QMetaType::Float)
        return QVariant(qlonglong(std::llround(v.toDouble())));
    if (t == QMetaType::Bool)
        return QVariant(qlonglong(v.toBool() ? 1 : 0));
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        badValue(v.toString(), "integer", def.name);
    return QVariant(n);
}

QVariant naturalLogical(const FieldDef& def, const QVariant& v)
{
    if (isTextValue(v.typeId())) {
        const QString s = v.toString().trimmed().toUpper();
        if (s.isEmpty())
            return QVariant();
        // Only the first letter counts, in either case, so "t", "True" and "yes" all give true.
        // The digit must be the whole text: "10" matches neither test and throws.
        if (s.startsWith('T') || s.startsWith('Y') || s == QLatin1String("1"))
            return QVariant(true);
        if (s.startsWith('F') || s.startsWith('N') || s == QLatin1String("0"))
            return QVariant(false);
        badValue(v.toString(), "boolean", def.name);
    }
    return QVariant(v.toBool());
}

QVariant naturalNumber(const FieldDef& def, const QVariant& v)
{
    const bool text = isTextValue(v.typeId());
    const QString s = text ? v.toString().trimmed() : QString();
    if (text && s.isEmpty())
        return QVariant();
    bool ok = false;
    const double d = text ? s.toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        badValue(text ? s : v.toString(), "floating point", def.name);
    return QVariant(d);
}

QVariant naturalDate(const FieldDef& def, const QVariant& v)
{
    const int t = v.typeId();
    // An invalid date means blank and is stored as null rather than refused; only text that cannot
    // be read throws.
    if (t == QMetaType::QDate)
        return v.toDate().isValid() ? v : QVariant();
    if (t == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? QVariant(v.toDateTime().date()) : QVariant();
    // Values of other types are read through their text as well: the integer 20240304 becomes
    // "20240304", which the last format of parseDateText takes as March 4, 2024.
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QVariant();
    const QDate d = parseDateText(s);
    if (!d.isValid())
        badValue(s, "date", def.name);
    return QVariant(d);
}

QVariant naturalTime(const FieldDef& def, const QVariant& v)
{
    const int t = v.typeId();
    if (t == QMetaType::QTime)
        return v.toTime().isValid() ? v : QVariant();
    // Keeps the time of day and drops the date.
    if (t == QMetaType::QDateTime)
        return QVariant(v.toDateTime().time());
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QVariant();
    const QTime tm = parseTimeText(s);
    if (!tm.isValid())
        badValue(s, "time", def.name);
    return QVariant(tm);
}

QVariant naturalDateTime(const FieldDef& def, const QVariant& v)
{
    const int t = v.typeId();
    if (t == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? v : QVariant();
    // A date alone becomes the first moment of that day in local time.
    if (t == QMetaType::QDate)
        return v.toDate().isValid() ? QVariant(v.toDate().startOfDay()) : QVariant();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QVariant();
    const QDateTime dt = parseDateTimeText(s);
    if (!dt.isValid())
        badValue(s, "date and time", def.name);
    return QVariant(dt);
}

} // namespace

// Refuses a value out of the range of a 16- or 32-bit integer field.
void checkRange(const FieldDef& def, const QVariant& v)
{
    // AutoInc is a whole number too but passes unchecked, as do the other types. The value should
    // already have been through fieldNatural, since it is read with toLongLong and a failed
    // conversion is not noticed here.
    if (def.type != FieldType::Integer && def.type != FieldType::Short)
        return;
    if (!v.isValid() || v.isNull())
        return;
    const qlonglong n = v.toLongLong();
    const bool is16 = def.type == FieldType::Short;
    // Both bounds are allowed values: a Short takes 32767 and refuses 32768.
    const qlonglong lo = is16 ? -32768 : -2147483648LL;
    const qlonglong hi = is16 ? 32767 : 2147483647LL;
    if (n < lo || n > hi)
        throw Error(QStringLiteral("%1 is out of range for field '%2' (%3 to %4).").arg(n).arg(def.name).arg(lo).arg(hi),
                    ErrorCode::OutOfRange);
}

// Converts any value to the natural type of a field (null for blank).
QVariant fieldNatural(const FieldDef& def, const QVariant& v)
{
    // Null needs no conversion and is the same for every type. Neither width nor range is checked
    // in this function, so a result can still be too long or too large for the field.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::Alpha:
    case FieldType::Memo: return naturalText(v);
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc: return naturalInteger(def, v);
    case FieldType::Logical: return naturalLogical(def, v);
    case FieldType::Money:
    case FieldType::Number: return naturalNumber(def, v);
    case FieldType::Date: return naturalDate(def, v);
    case FieldType::Time: return naturalTime(def, v);
    case FieldType::DateTime: return naturalDateTime(def, v);
    case FieldType::Blob: {
        const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    return v;
}

const QVariant& fieldCurrent(const DataSet& ds, int index);

bool Field::isNull() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    return !v.isValid() || v.isNull();
}

QString Field::asString() const { return fieldText(def_.type, fieldCurrent(*ds_, index_)); }

// Narrows to int; a value that may need more than 32 bits has to be read with asLargeInt.
int Field::asInteger() const { return int(asLargeInt()); }

// Null reads as 0, so a caller that must tell it from a stored zero asks isNull first. Numbers are
// rounded, but text has to be whole: a Number of 12.5 gives 13, the text "12.5" throws.
qint64 Field::asLargeInt() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return 0;
    switch (def_.type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            badValue(v.toString(), "integer", def_.name);
        return n;
    }
    case FieldType::Money:
    case FieldType::Number: return std::llround(v.toDouble());
    case FieldType::Logical: return v.toBool() ? 1 : 0;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    // No break is needed before the default case because badValue does not return.
    case FieldType::Blob: badValue(asString(), "integer", def_.name);
    default: return v.toLongLong();
    }
}

double Field::asFloat() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (def_.type == FieldType::Alpha || def_.type == FieldType::Memo) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            badValue(v.toString(), "floating point", def_.name);
        return d;
    }
    // Dates, times and blobs have no numeric reading and throw even when their content looks like
    // a number. Logical and the integer types go on to the plain conversion below.
    if (def_.type == FieldType::Date || def_.type == FieldType::Time || def_.type == FieldType::DateTime
        || def_.type == FieldType::Blob)
        badValue(asString(), "floating point", def_.name);
    return v.toDouble();
}

qint64 Field::asCents() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return 0;
    // Whole units are multiplied as integers, so large values lose no digits in a double.
    if (def_.type == FieldType::Integer || def_.type == FieldType::Short || def_.type == FieldType::AutoInc)
        return v.toLongLong() * 100;
    // Rounding is needed because amounts are binary fractions: 19.99 * 100 comes out slightly
    // below 1999, and a plain cast would lose a cent.
    return std::llround(asFloat() * 100.0);
}

bool Field::asBoolean() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return false;
    if (def_.type == FieldType::Alpha || def_.type == FieldType::Memo) {
        // Follows the same words as naturalLogical, so text means the same whether it is read from
        // a text field or written to a Logical one.
        const QString s = v.toString().trimmed().toUpper();
        if (s.startsWith('T') || s.startsWith('Y') || s == QLatin1String("1"))
            return true;
        if (s.startsWith('F') || s.startsWith('N') || s == QLatin1String("0"))
            return false;
        badValue(v.toString(), "boolean", def_.name);
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return QDate();
    if (def_.type == FieldType::Date)
        return v.toDate();
    if (def_.type == FieldType::DateTime)
        return v.toDateTime().date();
    if (def_.type == FieldType::Alpha || def_.type == FieldType::Memo) {
        const QDate d = parseDateText(v.toString().trimmed());
        if (!d.isValid())
            badValue(v.toString(), "date", def_.name);
        return d;
    }
    // Reached by types that hold no date, Time among them; a null field of such a type has already
    // returned an invalid date above.
    badValue(asString(), "date", def_.name);
}

QByteArray Field::asBytes() const
{
    const QVariant& v = fieldCurrent(*ds_, index_);
    if (!v.isValid() || v.isNull())
        return QByteArray();
    if (def_.type == FieldType::Blob)
        return v.toByteArray();
    // Other types give the UTF-8 bytes of their shown text, so a date yields the ten bytes of
    // "03/04/2024".
    return asString().toUtf8();
}

// Returns a copy, which stays as it was when the dataset moves on, unlike the reference the
// getters work with.
QVariant Field::value() const { return fieldCurrent(*ds_, index_); }

void Field::clear() { ds_->setFieldValue(index_, QVariant()); }
// The conversion runs before setFieldValue is called, so text that does not fit the type throws
// without reaching the dataset. The other setters that use fieldNatural behave alike.
void Field::setAsString(const QString& v) { ds_->setFieldValue(index_, fieldNatural(def_, QVariant(v))); }
void Field::setAsInteger(qint64 v) { ds_->setFieldValue(index_, fieldNatural(def_, QVariant(qlonglong(v)))); }
void Field::setAsFloat(double v) { ds_->setFieldValue(index_, fieldNatural(def_, QVariant(v))); }
void Field::setCents(qint64 cents)
{
    // The value is already the double these types hold, so fieldNatural is skipped: 1234 cents are
    // stored as 12.34.
    if (def_.type == FieldType::Money || def_.type == FieldType::Number)
        ds_->setFieldValue(index_, QVariant(double(cents) / 100.0));
    else if (def_.type == FieldType::Alpha || def_.type == FieldType::Memo)
        ds_->setFieldValue(index_, fieldNatural(def_, QVariant(QString::number(cents))));
    else
        ds_->setFieldValue(index_, fieldNatural(def_, QVariant(double(cents) / 100.0)));
}
void Field::setAsBoolean(bool v) { ds_->setFieldValue(index_, fieldNatural(def_, QVariant(v))); }
void Field::setAsDate(const QDate& v)
{
    // An invalid date clears the field whatever its type. Without this test fieldNatural would try
    // to convert it, and a numeric field would throw.
    ds_->setFieldValue(index_, v.isValid() ? fieldNatural(def_, QVariant(v)) : QVariant());
}
void Field::setAsTime(const QTime& v)
{
    ds_->setFieldValue(index_, v.isValid() ? fieldNatural(def_, QVariant(v)) : QVariant());
}
void Field::setAsDateTime(const QDateTime& v)
{
    // A Date field keeps only the date part and a Time field only the time.
    ds_->setFieldValue(index_, v.isValid() ? fieldNatural(def_, QVariant(v)) : QVariant());
}
void Field::setValue(const QVariant& v) { ds_->setFieldValue(index_, fieldNatural(def_, v)); }

QString Field::displayLabel() const
{
    const auto it = ds_->attrs_.constFind(def_.name.toLower());
    // A missing entry and an empty label both fall back to the field's name, so setting an empty
    // label restores the default.
    return it != ds_->attrs_.constEnd() && !it->label.isEmpty() ? it->label : def_.name;
}
// Creates the attribute entry when there is none; its other attributes then start at their
// defaults.
void Field::setDisplayLabel(const QString& label) { ds_->attrs_[def_.name.toLower()].label = label; }

int Field::displayWidth() const
{
    const auto it = ds_->attrs_.constFind(def_.name.toLower());
    // A negative width means not set; 0 is a real setting and is returned.
    if (it != ds_->attrs_.constEnd() && it->width >= 0)
        return it->width;
    // Default widths in characters follow the texts of fieldText: 10 for "MM/dd/yyyy", 19 with the
    // time, 8 for "HH:mm:ss", 5 for "False". An Alpha field without a size still gets 1.
    switch (def_.type) {
    case FieldType::Alpha: return std::max<int>(def_.size, 1);
    case FieldType::Memo: return 10;
    case FieldType::Logical: return 5;
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 19;
    case FieldType::Time: return 8;
    default: return 10;
    }
}

bool Field::visible() const
{
    const auto it = ds_->attrs_.constFind(def_.name.toLower());
    // A field without an attribute entry is visible, and looking it up with constFind adds none.
    return it == ds_->attrs_.constEnd() || it->visible;
}

bool Field::readOnly() const { return readOnly_; }

} // namespace db
