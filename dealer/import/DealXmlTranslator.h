#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Turns a delimited deal file into XML by a mapping file: one record element
// per line, inside one root element, holding one element per mapped column.
//
// The mapping file is plain text, one setting per line ("Name=Value"; lines
// starting with ";" or "#" and empty lines are comments):
//
//   Root=DEALS          the document element (default "DEALS")
//   Record=DEAL         the element of one line (default "DEAL")
//   Delimiter=,         the field delimiter: one character, or TAB (default ",")
//   Quoted=Yes          a double quote starts and ends a quoted stretch in which
//                       the delimiter does not count; "" inside it is one quote
//                       (Yes/No, default Yes)
//   SkipLines=0         lines at the top of the file that are no records
//   Column=DealNumber   one line per column of the file, in column order; an
//   Column=             empty name reads the column but writes no element
//
// Element names must be XML names of letters, digits, "_", "-" and "." that
// start with a letter or "_". Empty lines of the input are no records; columns
// beyond the mapped ones are ignored, missing ones give no element. Values are
// written as they are (XML-escaped); the file is read as text lines.
class DealXmlTranslator {
public:
    struct Mapping {
        QString root = QStringLiteral("DEALS");
        QString record = QStringLiteral("DEAL");
        QChar delimiter = QLatin1Char(',');
        bool quoted = true;
        int skipLines = 0;
        QStringList columns;
    };

    // Reads a mapping file; throws std::runtime_error naming the file and the
    // fault (missing file, unknown setting, bad element name, no column).
    static Mapping LoadMapping(const QString& path);
    // Splits one line into its fields by the mapping's delimiter and quoting.
    static QStringList SplitLine(const QString& line, const Mapping& mapping);
    // The XML document (UTF-8) of `text`.
    static QByteArray ToXml(const QString& text, const Mapping& mapping);
    static bool ValidElementName(const QString& name);
};
