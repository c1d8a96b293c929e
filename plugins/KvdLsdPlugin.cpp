/*
 * Sets a TQelImport up from the first line of a definition file, then reshapes each deal row while
 * the importer runs. ConfigureImport hangs two callbacks on the importer, so Run calls Execute
 * only after it. The first callback rewrites single values by data type as they arrive, dates
 * going through NormalizeLsdDate. The second works on the whole row just before it is posted: it
 * derives name counts and type codes and passes a lease to LeaseRewrite. The steps hand results to
 * one another only through the table's current row, so their order matters.
 */
#include "plugins/KvdLsdPlugin.h"

#include "plugins/ImportTable.h"
#include "plugins/ImportedName.h"
#include "plugins/TQelImport.h"

#include <QDate>
#include <QStringList>
#include <stdexcept>

namespace {

QString token(const QString& line, int n) { return TQelImport::GetField(line, n, QLatin1Char(',')); }

// ScanNumber: optional blanks, then 1 to 4 ASCII digits.
bool datePart(QString part, int* number, int* digits) {
    part = part.trimmed();
    if (part.isEmpty() || part.size() > 4)
        return false;
    // Compared by code, so that digits of other scripts, which QChar::isDigit accepts, are
    // refused.
    for (QChar c : part)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    *number = part.toInt();
    *digits = int(part.size());
    return true;
}

} // namespace

int KvdLsdPlugin::CurrentYear() { return QDate::currentDate().year(); }

QString KvdLsdPlugin::NormalizeLsdDate(const QString& input, int currentYear) {
    QString value = input;
    // The second position counts the slash just put in: 070421 becomes 07/0421, then 07/04/21.
    if (!value.contains(QLatin1Char('/')) && (value.size() == 6 || value.size() == 8)) {
        value.insert(2, QLatin1Char('/'));
        value.insert(5, QLatin1Char('/'));
    }
    if (!value.contains(QLatin1Char('/')))
        return value;
    // Month, day, year as the short date format orders them.
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 3)
        return value;
    // A date without a year part keeps these defaults: 7/4 with currentYear 2024 gives 20240704.
    int month = 0, day = 0, year = currentYear, digits = 4, ignored = 0;
    if (!datePart(parts[0], &month, &ignored) || !datePart(parts[1], &day, &ignored))
        return value;
    if (parts.size() == 3) {
        if (!datePart(parts[2], &year, &digits))
            return value;
        // With currentYear 2024 the pivot is 1934 and its century 1900: 34 gives 1934 and stays,
        // while 21 gives 1921, which lies before the pivot, and becomes 2021. Years of three or
        // four digits are taken as written.
        if (digits <= 2) {
            const int pivot = currentYear - 90;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
    }
    // Refuses days the calendar lacks, so 02/30/2021 comes back as text. QDate accepts negative
    // years and has no year 0.
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return value;
    return QString::asprintf("%4.4d%2.2d%2.2d", year, month, day);
}

void KvdLsdPlugin::ConfigureImport(TQelImport& importer, ImportTable& table, const QString& importFile,
                                   const QString& dataDefFile) {
    QList<QByteArray> first;
    if (!ReadTextLines(dataDefFile, &first, 1))
        throw std::runtime_error("Unable to read the definition file");
    const QString line = first.isEmpty() ? QString() : TQelImport::DecodeText(first.first());
    // Set before the delimiter check, because LogError finds the log's folder through this path.
    importer.ImportFileName = importFile;
    // Without a PROFILE line these two values hold, and Encrypted and both delimiters stay as the
    // importer already has them.
    importer.FieldsQuoted = true;
    importer.Line1FieldNames = false;
    if (token(line, 1).toUpper() == QLatin1String("PROFILE")) {
        importer.Encrypted = token(line, 2).toUpper() == QLatin1String("ENCRYPTED");
        importer.FieldsQuoted = token(line, 3).toUpper() == QLatin1String("DOUBLE");
        const QString field = token(line, 4);
        const QString record = token(line, 5);
        // Token 4's second character is the field delimiter; token 5's second
        // and third characters the record delimiter's code. A token too short
        // to hold one is refused rather than read as a delimiter of code 0.
        if (field.size() < 2 || record.size() < 2 || field.at(1).unicode() > 0xFF) {
            const QString message = QStringLiteral("Invalid delimiters in definition file: ") + dataDefFile;
            importer.LogError(message);
            throw std::runtime_error(message.toStdString());
        }
        importer.FieldDelimiter = static_cast<char>(field.at(1).unicode());
        bool ok = false;
        // The token's first character is skipped and at most two are read, so a token x13 gives
        // code 13.
        const int code = record.mid(1, 2).toInt(&ok);
        importer.RecordDelimiter = static_cast<char>(ok && code >= 0 ? code : 0);
    }
    importer.DataDefFilename = dataDefFile;
    importer.Table = &table;
    // Both callbacks hold `this` and the first also the table by reference, so plug-in and table
    // must outlive the importer's Execute.
    importer.OnChangeFieldValue = [this, &table](QString& value, QString& fieldName, QChar dataType) {
        FieldValueHook(table, value, fieldName, dataType);
    };
    importer.OnBeforePost = [this](ImportTable& t, bool& cancel) { BeforePostHook(t, cancel); };
}

void KvdLsdPlugin::Run(TQelImport& importer, ImportTable& table, const QString& importFile,
                       const QString& dataDefFile) {
    ConfigureImport(importer, table, importFile, dataDefFile);
    importer.Execute();
}

void KvdLsdPlugin::FieldValueHook(ImportTable& table, QString& value, QString& fieldName, QChar dataType) {
    switch (dataType.unicode()) {
    case 'A': {
        // 00120 becomes 120, and a value of zeros alone becomes empty.
        qsizetype zeros = 0;
        while (zeros < value.size() && value.at(zeros) == QLatin1Char('0'))
            ++zeros;
        value.remove(0, zeros);
        break;
    }
    case 'D':
        value = NormalizeLsdDate(value, CurrentYear());
        break;
    // Adds the value to the last name already in the row. The column must therefore come after the
    // Own1LastName column in the definition file; otherwise the later plain store of that field
    // replaces the joined text.
    case 'x':
        if (!value.isEmpty())
            table.setFieldText(QStringLiteral("Own1LastName"),
                               table.fieldText(QStringLiteral("Own1LastName")) + QLatin1Char(' ') + value);
        break;
    default:
        break;
    }
}

// Runs once the row's fields are set. The types in steps 2 and 3 are judged by the first names
// alone, so they must come before the middle names are joined. LeaseRewrite comes after both,
// since it moves the owner fields that those steps read.
void KvdLsdPlugin::BeforePostHook(ImportTable& t, bool& cancel) {
    auto get = [&t](const char* name) { return t.fieldText(QLatin1String(name)); };
    auto set = [&t](const char* name, const QString& v) { t.setFieldText(QLatin1String(name), v); };
    const QString L = QStringLiteral("L");

    // 1.
    set("MsgInd", QStringLiteral("D"));
    // 2. Owners.
    if (!get("Own2LastName").isEmpty() && get("Own1Type") != L) {
        set("OwnNames", QStringLiteral("2"));
        set("Own2Type", get("Own2FirstName").isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
    } else {
        set("OwnNames", get("Own1LastName").isEmpty() ? QString() : QStringLiteral("1"));
        set("Own2Type", QString());
    }
    // 3.
    if (get("Own1Type") != L)
        set("Own1Type", get("Own1FirstName").isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
    // 4. Lienholders.
    if (!get("Lien2LastName").isEmpty())
        set("LienNames", QStringLiteral("2"));
    else if (!get("Lien1LastName").isEmpty())
        set("LienNames", QStringLiteral("1"));
    else
        set("LienNames", QString());
    // 5.
    if (!get("TradeMake").isEmpty())
        set("PlateTagCode", QStringLiteral("T"));
    // 6.
    if (!get("VehOdom").isEmpty() && t.fieldIsNull(QStringLiteral("VehOdomStatus")))
        set("VehOdomStatus", QStringLiteral("A"));
    // 7., 8. Middle names join the first names.
    if (get("Own1Type") != L) {
        // A lease keeps its middle name apart here, because LeaseRewrite passes the three name
        // parts to ImportedFullName separately.
        if (!get("Own1MiddleName").isEmpty())
            set("Own1FirstName", get("Own1FirstName") + QLatin1Char(' ') + get("Own1MiddleName"));
        set("Own1MiddleName", QString());
    }
    if (get("Own2Type") != L) {
        if (!get("Own2MiddleName").isEmpty())
            set("Own2FirstName", get("Own2FirstName") + QLatin1Char(' ') + get("Own2MiddleName"));
        set("Own2MiddleName", QString());
    }
    // 9.
    if (get("Own1Type") == L)
        LeaseRewrite(t);
    // 10.
    const QString own1Type = get("Own1Type");
    // For a lease the second test holds as well, since LeaseRewrite has just emptied OwnSupp1.
    if ((own1Type.startsWith(QLatin1Char('C')) || own1Type.startsWith(QLatin1Char('L'))) &&
        get("OwnSupp1").isEmpty())
        set("OwnChg1", QStringLiteral("A"));
    cancel = false;
}

// Moves values along a chain: owner to lessee, then lienholder to owner, then the emptied sources.
// Each field must be copied out before its new value is written; with the first two stages
// swapped, the lessee would get the lienholder's address.
void KvdLsdPlugin::LeaseRewrite(ImportTable& t) {
    auto get = [&t](const char* name) { return t.fieldText(QLatin1String(name)); };
    auto set = [&t](const char* name, const QString& v) { t.setFieldText(QLatin1String(name), v); };

    const QString leaseName = ImportedFullName(get("Own1FirstName"), get("Own1MiddleName"), get("Own1LastName"));
    qsizetype lead = 0;
    while (lead < leaseName.size() && leaseName.at(lead).unicode() <= ' ')
        ++lead;
    set("LeaseName", leaseName.mid(lead));
    set("LeaseAddress", get("OwnAddress1"));
    set("LeaseCity", get("OwnCity"));
    set("LeaseState", get("OwnState"));
    set("LeaseZIP", get("OwnZIP"));
    // The customer's customer ID and date of birth are the lessee's, and a
    // co-owner is the second lessee, whom the import table keeps where the
    // ADP plug-in puts one; the deal made of the row shows that lessee on its
    // Lessee page.
    const bool coLessee = !get("Own2LastName").isEmpty();
    // Own2ID must be read here, because further down it is overwritten with Own1ID. That is also
    // why it is missing from the fields emptied at the end.
    if (coLessee) {
        set("Lease2NameType", get("Own2FirstName").isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
        set("Lease2FirstName", get("Own2FirstName"));
        set("Lease2Name", get("Own2LastName"));
        set("Lease2DOB", get("Own2ID"));
        set("Lease2ID", get("OwnSupp2"));
    }
    if (!get("LeaseName").isEmpty()) set("LeaseNames", coLessee ? QStringLiteral("2") : QStringLiteral("1"));
    set("Lease1Id", get("OwnSupp1"));
    set("Own2ID", get("Own1ID"));
    QString lessor = get("Lien1LastName").trimmed();
    // Cuts the name at the first parenthesis: "Bank (12)" becomes "Bank " with its blank. A name
    // that begins with the parenthesis stays whole.
    const qsizetype paren = lessor.indexOf(QLatin1Char('('));
    if (paren >= 1)
        lessor = lessor.left(paren);
    set("Own1LastName", lessor);
    set("OwnAddress1", get("Lien1Address"));
    set("OwnCity", get("Lien1City"));
    set("OwnState", get("Lien1State"));
    set("OwnZIP", get("Lien1ZIP"));
    for (const char* name : {"Own1FirstName", "Own1MiddleName", "OwnCounty", "Own1ID", "OwnSupp1",
                             "Own2FirstName", "Own2LastName", "Own2MiddleName", "OwnSupp2", "Lien1LastName",
                             "Lien1Address", "Lien1City", "Lien1State", "Lien1ZIP"})
        set(name, QString());
}
