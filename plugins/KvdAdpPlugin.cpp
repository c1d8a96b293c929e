/*
 * Turns a dealer's deal file into rows of the import table. Run() first rewrites a file that opens
 * with a HEADER: line into plain comma lines, then sets up the importer and its three hooks, then
 * starts it. FieldValueHook() reshapes values by their data type and keeps flags and name suffixes
 * in the plug-in; BeforePostHook() works them into the row together with the owner, lienholder and
 * lease fields. That state belongs to one record, so ResetRecordState() has to clear it before the
 * next.
 */
#include "plugins/KvdAdpPlugin.h"

#include "plugins/ImportTable.h"
#include "plugins/ImportedName.h"
#include "plugins/TQelImport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace {

const QByteArray kHeader = QByteArrayLiteral("HEADER:");
const QByteArray kDealData = QByteArrayLiteral("DEAL DATA:");

// Copy(s, index, count) with a 1-based index, cut at the string's end.
QString copy(const QString& s, qsizetype index, qsizetype count) {
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0)
        return {};
    return s.mid(index - 1, count);
}

// Format("%w.ws"): at most w characters, right-aligned in w.
QString fixedWidth(const QString& s, int width) { return s.left(width).rightJustified(width, QLatin1Char(' ')); }

// Any other character, the null QChar of an empty value included, leaves the X in TradeModel.
bool countsAsFlag(QChar c) { return c == QLatin1Char('A') || c == QLatin1Char('C'); }

} // namespace

// One object for all callers, made at the first call. Its flags and suffixes are shared too, so
// two imports through it must not overlap.
KvdAdpPlugin& AdpPluginState() {
    static KvdAdpPlugin state;
    return state;
}

void KvdAdpPlugin::PrepareDealFile(const QString& importFile) {
    QList<QByteArray> first;
    if (!ReadTextLines(importFile, &first, 1))
        throw std::runtime_error("Unable to read the import file");
    if (!first.isEmpty() && first.first().startsWith(kHeader))
        ConvertDealFile(importFile);
}

// Writes one output line per deal line, led by the value of the last header above it: with AB from
// the header, "DEAL DATA:1,2" becomes "AB,1,2". Lines with neither mark are dropped. The whole
// result is built in memory before the file is replaced.
void KvdAdpPlugin::ConvertDealFile(const QString& path) {
    QList<QByteArray> lines;
    if (!ReadTextLines(path, &lines))
        throw std::runtime_error("Unable to read the import file");
    QByteArray prefix;
    QByteArray output;
    for (const QByteArray& line : lines) {
        if (line.startsWith(kHeader)) {
            const QString value = TQelImport::GetField(QString::fromLatin1(line), 4, QLatin1Char('"'));
            prefix = value.toLatin1() + ',';
        } else if (line.startsWith(kDealData)) {
            output += prefix;
            output += line.mid(kDealData.size());
            output += "\r\n";
        }
    }
    // Unbuffered, so that a short write (disk full, size limit) is seen here:
    // a buffered QSaveFile may commit a cut file.
    QSaveFile file(path);
    // The old file stays in place until commit() succeeds, so a failure here leaves the deal file
    // as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(output) != output.size() ||
        !file.commit())
        throw std::runtime_error("Unable to rewrite the import file");
}

void KvdAdpPlugin::ConfigureImport(TQelImport& importer, ImportTable& table, const QString& importFile,
                                   const QString& dataDefFile) {
    QList<QByteArray> first;
    if (!ReadTextLines(dataDefFile, &first, 1))
        throw std::runtime_error("Unable to read the definition file");
    const QString line = first.isEmpty() ? QString() : TQelImport::DecodeText(first.first());
    importer.FieldsQuoted = true;
    if (TQelImport::GetField(line, 1, QLatin1Char(',')).toUpper() == QLatin1String("PROFILE")) {
        importer.Encrypted = TQelImport::GetField(line, 2, QLatin1Char(',')).toUpper() == QLatin1String("ENCRYPTED");
        importer.FieldsQuoted = TQelImport::GetField(line, 3, QLatin1Char(',')).toUpper() == QLatin1String("DOUBLE");
        importer.Line1FieldNames = true;
    }
    importer.DataDefFilename = dataDefFile;
    importer.Table = &table;
    importer.ImportFileName = importFile;
    // The hooks keep references to this plug-in and to `table`, so both must live until the
    // importer has finished.
    importer.OnNewRecord = [this](ImportTable&) { ResetRecordState(); };
    importer.OnChangeFieldValue = [this, &table](QString& value, QString& fieldName, QChar dataType) {
        FieldValueHook(table, value, fieldName, dataType);
    };
    importer.OnBeforePost = [this](ImportTable& t, bool& cancel) { BeforePostHook(t, cancel); };
}

// The conversion replaces the file under its own name, so it has to be done before Execute() reads
// it.
void KvdAdpPlugin::Run(TQelImport& importer, ImportTable& table, const QString& importFile,
                       const QString& dataDefFile) {
    PrepareDealFile(importFile);
    ConfigureImport(importer, table, importFile, dataDefFile);
    importer.Execute();
}

// Without this, a record lacking a suffix or flag would take over the one of the record before it.
void KvdAdpPlugin::ResetRecordState() {
    FlagA = FlagB = FlagC = QChar();
    Own1Suffix.clear();
    Own2Suffix.clear();
}

// Anything but a whole 32-bit number gives "0" instead of an error: " 007" becomes "7", while
// "12.5", "12 " and "3000000000" become "0".
QString KvdAdpPlugin::IntegerText(const QString& value) {
    // StrToIntDef: leading blanks, an optional sign, decimal digits, 32 bits.
    bool ok = false;
    qsizetype i = 0;
    while (i < value.size() && value.at(i) == QLatin1Char(' '))
        ++i;
    const QString rest = value.mid(i);
    bool digits = !rest.isEmpty();
    for (qsizetype j = 0; j < rest.size(); ++j) {
        const QChar c = rest.at(j);
        // Checked here because toInt() alone would also accept blanks after the number. A sign
        // passes in first place only; a sign with no digits then fails in toInt().
        if (!(c.isDigit() && c.unicode() < 128) && !(j == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')))) {
            digits = false;
            break;
        }
    }
    const int number = digits ? rest.toInt(&ok) : 0;
    return QString::number(ok ? number : 0);
}

// Picks month, day and year by position, year first in the result: "03/15/2024" gives "20240315".
// Separators are not checked, and a missing part comes out as blanks, so the length is eight in
// any case.
QString KvdAdpPlugin::DateText(const QString& value) {
    return fixedWidth(copy(value, 7, 4), 4) + fixedWidth(copy(value, 1, 2), 2) + fixedWidth(copy(value, 4, 2), 2);
}

// Works back from the last blank before the ZIP. In "12 Elm St, Salem, OH 44460" that is position
// 21: the ZIP follows it, OH stands in the two places before it, and the first 17 characters part
// at the comma into 12 ELM ST and SALEM. `value` is left with the street alone.
void KvdAdpPlugin::SplitDwellAddress(ImportTable& table, QString& value) {
    const QString s = value.toUpper();
    qsizetype p = 0; // 1-based position of the blank
    for (qsizetype i = s.size() - 3; i >= 1; --i)
        if (s.at(i - 1) == QLatin1Char(' ')) {
            p = i;
            break;
        }
    // No blank, or at most two characters before it: there is no street or city to split off, so
    // nothing is stored and `value` stays.
    if (p <= 3)
        return;
    table.setFieldText(QStringLiteral("OwnDwellZIP"), copy(s, p + 1, 5));
    table.setFieldText(QStringLiteral("OwnDwellState"), copy(s, p - 2, 2));
    const QString streetAndCity = copy(s, 1, p - 4);
    const qsizetype comma = streetAndCity.indexOf(QLatin1Char(','));
    // Without a comma street and city cannot be told apart; ZIP and state are already stored, and
    // `value` keeps the whole address.
    if (comma < 0)
        return;
    const QString street = streetAndCity.left(comma).trimmed();
    table.setFieldText(QStringLiteral("OwnDwellAddr1"), street);
    value = street;
    QString city = streetAndCity.mid(comma + 1);
    const qsizetype second = city.indexOf(QLatin1Char(','));
    if (second >= 0)
        city = city.left(second);
    table.setFieldText(QStringLiteral("OwnDwellCity"), city.trimmed());
}

// Types 1 to 5 store into the plug-in and leave `value` as it is; A, D and s may change it. An
// empty value under 1 to 3 sets the flag to the null QChar.
void KvdAdpPlugin::FieldValueHook(ImportTable& table, QString& value, QString& fieldName, QChar dataType) {
    const QChar first = value.isEmpty() ? QChar() : value.at(0);
    switch (dataType.unicode()) {
    case '1':
        FlagB = first;
        break;
    case '2':
        FlagA = first;
        break;
    case '3':
        FlagC = first;
        break;
    case '4':
        Own1Suffix = value;
        break;
    case '5':
        Own2Suffix = value;
        break;
    case 'A':
        if (!value.isEmpty())
            value = IntegerText(value);
        break;
    case 'D':
        if (!value.isEmpty())
            value = DateText(value);
        break;
    case 's':
        if (value.isEmpty())
            break;
        if (fieldName == QLatin1String("OwnDwellAddr1")) {
            SplitDwellAddress(table, value);
        } else if (fieldName == QLatin1String("Own1FirstName") || fieldName == QLatin1String("Own2FirstName")) {
            // Trimmed first, or a leading blank would cut the name to nothing: " MARY ANN" becomes
            // "MARY".
            value = value.trimmed();
            const qsizetype blank = value.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                value = value.left(blank);
        }
        break;
    default:
        break;
    }
}

// The order of the steps matters: suffixes join the last names before a lease copies these to the
// lessee, step 6 counts the owners before LeaseNames takes that count, and `lease` is settled
// before step 10 empties Msg1 and Msg7.
void KvdAdpPlugin::BeforePostHook(ImportTable& t, bool& cancel) {
    auto get = [&t](const char* name) { return t.fieldText(QLatin1String(name)); };
    auto set = [&t](const char* name, const QString& v) { t.setFieldText(QLatin1String(name), v); };
    auto clear = [&t](std::initializer_list<const char*> names) {
        for (const char* n : names)
            t.setFieldText(QLatin1String(n), QString());
    };

    // 1. Apostrophes out of the county and the mailing city.
    for (const char* name : {"OwnCounty", "OwnMailCity"})
        if (!t.fieldIsNull(QLatin1String(name)))
            set(name, get(name).remove(QLatin1Char('\'')));
    // 2.
    set("MsgInd", QStringLiteral("P"));
    // 3.
    const bool lease = !t.fieldIsNull(QStringLiteral("Msg1")) || !t.fieldIsNull(QStringLiteral("Msg7"));
    // 4. Name suffixes.
    if (!Own1Suffix.isEmpty())
        set("Own1LastName", get("Own1LastName") + QLatin1Char(' ') + Own1Suffix);
    if (!Own2Suffix.isEmpty())
        set("Own2LastName", get("Own2LastName") + QLatin1Char(' ') + Own2Suffix);
    // 5. Trade-in flags.
    QString model(14, QLatin1Char('X'));
    // FlagC fills the first place and FlagB the second: with FlagC A and FlagB empty the text is A
    // and thirteen X.
    if (countsAsFlag(FlagC))
        model[0] = FlagC;
    if (countsAsFlag(FlagB))
        model[1] = FlagB;
    set("TradeModel", model);
    // 6. Owners.
    if (!get("Own2LastName").isEmpty()) {
        set("OwnNames", QStringLiteral("2"));
        set("Own2Type", get("Own2FirstName").isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
        set("OwnSurvivor", QStringLiteral("N"));
    } else {
        set("OwnNames", get("Own1LastName").isEmpty() ? QString() : QStringLiteral("1"));
        set("Own2Type", QString());
    }
    // 7. Lienholders.
    if (!get("Lien2LastName").isEmpty())
        set("LienNames", QStringLiteral("2"));
    else if (!get("Lien1LastName").isEmpty())
        set("LienNames", QStringLiteral("1"));
    else
        set("LienNames", QStringLiteral("N"));
    // 8.
    if (t.fieldIsNull(QStringLiteral("VehOdomStatus")))
        set("VehOdomStatus", QStringLiteral("A"));
    // 9.
    if (get("VehPrevTitleNum") != QLatin1String("NC"))
        set("OutOfStateTitle", QString());
    // 10. A lease: the owners become the lessees, the lessor the owner.
    if (lease) {
        set("LeaseNames", get("OwnNames"));
        set("Own1Type", QStringLiteral("L"));
        set("LeaseName", ImportedFullName(get("Own1FirstName"), get("Own1MiddleName"), get("Own1LastName")));
        set("LeaseAddress", get("OwnAddress1"));
        set("LeaseCity", get("OwnCity"));
        set("LeaseState", get("OwnState"));
        set("LeaseZIP", get("OwnZIP"));
        set("Own2ID", get("Own1ID"));
        set("Lease1Id", get("OwnSupp1"));
        set("OwnSurvivor", QString());
        if (get("LeaseNames") == QLatin1String("2")) {
            set("Lease2NameType", get("Own2Type"));
            set("Lease2FirstName", get("Own2FirstName"));
            set("Lease2MiddleName", get("OwnA2MiddleName"));
            set("Lease2Name", get("Own2LastName"));
            set("LeaseSupp2", get("Own2ID"));
            set("Lease2DOB", get("Own2MiddleName"));
            set("Lease2ID", get("OwnSupp2"));
        }
        set("OwnNames", QStringLiteral("1"));
        set("Own1LastName", get("Msg1"));
        set("OwnAddress1", get("Msg2"));
        set("OwnCity", get("Msg3"));
        set("OwnState", get("Msg4"));
        set("OwnZIP", get("Msg5"));
        set("OwnSupp1", get("Msg7"));
        // Has to come last in this step, since the copies above still read these fields.
        // Own1LastName is left out because it now holds the text of Msg1.
        clear({"Own1FirstName", "OwnA1MiddleName", "Own1MiddleName", "OwnCounty", "Own2FirstName", "Own2LastName",
               "OwnA2MiddleName", "OwnSupp2", "OwnChg2", "Msg1", "Msg2", "Msg3", "Msg4", "Msg5", "Msg7"});
    }
    // 11.
    const QString own1Type = get("Own1Type");
    // Looked at after step 10, so on a lease the type is L and OwnSupp1 holds what Msg7 held: a
    // lease known by Msg1 alone gets A.
    if ((own1Type.startsWith(QLatin1Char('C')) || own1Type.startsWith(QLatin1Char('L'))) &&
        get("OwnSupp1").isEmpty())
        set("OwnChg1", QStringLiteral("A"));
    else
        set("OwnChg1", QString());
    cancel = false;
}
