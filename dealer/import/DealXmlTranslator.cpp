/*
 * Reads a mapping file into a Mapping and applies it to the text of a deal file, giving an XML
 * document in memory. LoadMapping comes first: it checks the element names and settings, so ToXml
 * writes them without testing again. ToXml walks the text line by line, has SplitLine cut each
 * record into fields, and pairs fields with columns by position. The Mapping passed along is all
 * that links the steps.
 */
#include "dealer/import/DealXmlTranslator.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace {

// The reason continues the sentence that starts with the path, so callers pass a predicate such as
// "cannot be read.". Both texts go in by one arg call, so a percent sign in the path is not taken
// for a placeholder.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("The mapping file %1 %2").arg(path, why).toStdString());
}

// Whatever is not one of these four words counts as No, an empty value included; Quoted=On
// therefore turns quoting off.
bool yes(const QString& value) {
    const QString v = value.trimmed().toUpper();
    return v == QLatin1String("YES") || v == QLatin1String("Y") || v == QLatin1String("1") ||
           v == QLatin1String("TRUE");
}

} // namespace

bool DealXmlTranslator::ValidElementName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.\\-]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

DealXmlTranslator::Mapping DealXmlTranslator::LoadMapping(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(path, QStringLiteral("cannot be read."));
    Mapping m;
    int lineNo = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // The first equals sign divides the line, so a value may itself hold one: Delimiter==
        // makes the equals sign the delimiter.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) fail(path, QStringLiteral("has no \"Name=Value\" in line %1.").arg(lineNo));
        const QString name = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        auto element = [&](const QString& v) {
            if (!ValidElementName(v))
                fail(path, QStringLiteral("names an element \"%1\" that is no XML name (line %2).")
                               .arg(v)
                               .arg(lineNo));
            return v;
        };
        if (name == QLatin1String("ROOT")) {
            m.root = element(value);
        } else if (name == QLatin1String("RECORD")) {
            m.record = element(value);
        } else if (name == QLatin1String("DELIMITER")) {
            const QString d = line.mid(eq + 1); // a blank may be the delimiter
            if (d.trimmed().compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
                m.delimiter = QLatin1Char('\t');
            else if (d.size() == 1)
                m.delimiter = d.at(0);
            else
                fail(path,
                     QStringLiteral("has a delimiter of more than one character (line %1).").arg(lineNo));
        } else if (name == QLatin1String("QUOTED")) {
            m.quoted = yes(value);
        } else if (name == QLatin1String("SKIPLINES")) {
            bool ok = false;
            m.skipLines = value.toInt(&ok);
            if (!ok || m.skipLines < 0)
                fail(path, QStringLiteral("has a bad SkipLines value (line %1).").arg(lineNo));
        } else if (name == QLatin1String("COLUMN")) {
            // An unnamed column still takes its place in the list; without it the later names
            // would each move one field to the left.
            m.columns << (value.isEmpty() ? QString() : element(value));
        } else {
            fail(path, QStringLiteral("has an unknown setting \"%1\" (line %2).")
                           .arg(line.left(eq).trimmed())
                           .arg(lineNo));
        }
    }
    if (m.columns.isEmpty()) fail(path, QStringLiteral("maps no column."));
    return m;
}

QStringList DealXmlTranslator::SplitLine(const QString& line, const Mapping& mapping) {
    QStringList fields;
    QString current;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (mapping.quoted && c == QLatin1Char('"')) {
            // The doubled quote must be tested before the toggle: "Smith ""Al""",12 gives the
            // fields Smith "Al" and 12.
            if (inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == mapping.delimiter && !inQuotes) {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no delimiter after it, so it is added here. Even an empty line gives one
    // field, and an unclosed quote takes in the rest of the line.
    fields << current;
    return fields;
}

QByteArray DealXmlTranslator::ToXml(const QString& text, const Mapping& mapping) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(mapping.root);
    // Lines are cut before quotes are looked at, so a quoted value cannot run over a line end.
    QStringList lines = text.split(QLatin1Char('\n'));
    int skipped = 0;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Skipped lines are counted before the blank test, so blank lines at the top use up
        // SkipLines as well.
        if (skipped < mapping.skipLines) {
            ++skipped;
            continue;
        }
        if (line.trimmed().isEmpty()) continue;
        const QStringList fields = SplitLine(line, mapping);
        xml.writeStartElement(mapping.record);
        for (qsizetype i = 0; i < mapping.columns.size() && i < fields.size(); ++i) {
            if (mapping.columns.at(i).isEmpty()) continue;
            // Control characters have no place in XML 1.0 text.
            QString value = fields.at(i);
            for (QChar& ch : value)
                if (ch.unicode() < 0x20 && ch != QLatin1Char('\t')) ch = QLatin1Char(' ');
            xml.writeTextElement(mapping.columns.at(i), value.trimmed());
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
