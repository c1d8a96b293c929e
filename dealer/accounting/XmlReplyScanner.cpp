/*
 * Turns an XML text into name/value pairs with libxml2's pull reader. Scan starts the library once
 * and hands over to the recursive scan, which walks the nodes and stores attributes, element texts
 * and Name=Value tokens through ReplyValueList::Set. A later value under the same name replaces
 * the earlier one, so document order matters. Pairs stored before a parse error stay in the list
 * although the result is false.
 */
#include "dealer/accounting/XmlReplyScanner.h"

#include "platform/XmlLibrary.h"

#include <QStringList>

int ReplyValueList::indexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A name stored again keeps its place and its first spelling; just the value changes.
void ReplyValueList::Set(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    if (value.isEmpty()) {
        if (i >= 0) items_.removeAt(i);
        return;
    }
    if (i >= 0)
        items_[i].second = value;
    else
        items_.append({name, value});
}

// Since Set stores no empty value, an empty result means that the name is absent.
QString ReplyValueList::Value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : items_[i].second;
}

bool ReplyValueList::Contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

namespace XmlReplyScanner {
namespace {

const plat::XmlLibrary& libxml() { return plat::xmlLibrary(); }

QString str(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

void storeAttributes(xmlTextReaderPtr reader, const QString& prefix, ReplyValueList& values)
{
    if (libxml().xmlTextReaderHasAttributes(reader) != 1) return;
    while (libxml().xmlTextReaderMoveToNextAttribute(reader) == 1)
        values.Set(prefix + str(libxml().xmlTextReaderConstName(reader)), str(libxml().xmlTextReaderConstValue(reader)));
    // Returns from the last attribute to its element, so that the reader stands on the element
    // node again.
    libxml().xmlTextReaderMoveToElement(reader);
}

void storeTokens(const QString& text, const QString& prefix, ReplyValueList& values)
{
    for (const QString& token : text.split(QLatin1Char(' '))) {
        // "A=1 B=2  C=3" stores A and B; the double blank yields an empty token, which ends the
        // reading before C.
        if (token.isEmpty()) break;
        const int eq = token.indexOf(QLatin1Char('='));
        // The first "=" divides the token, so "A=b=c" stores "b=c" under A. A token without "=" or
        // without a name before it is skipped.
        if (eq > 0) values.Set(prefix + token.left(eq), token.mid(eq + 1));
    }
}

void silenceStructured(void*, xmlErrorPtr) {}

bool scan(const QByteArray& text, const QString& prefix, bool anyTag, ReplyValueList& values, int depth)
{
    if (text.trimmed().isEmpty()) return true;
    // No network, no DTD loading, no entity substitution; errors are not
    // printed (the caller reports the failed scan).
    xmlTextReaderPtr reader = libxml().xmlReaderForMemory(text.constData(), int(text.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader) return false;
    libxml().xmlTextReaderSetErrorHandler(reader, nullptr, nullptr);
    libxml().xmlTextReaderSetStructuredErrorHandler(reader, silenceStructured, nullptr);
    // Names of the elements still open, the innermost last: text is stored under that one.
    // Empty-element tags are not added, because the reader reports no end node for them.
    QStringList open;
    int rc;
    bool ok = true;
    while ((rc = libxml().xmlTextReaderRead(reader)) == 1) {
        const int type = libxml().xmlTextReaderNodeType(reader);
        switch (type) {
        case XML_READER_TYPE_ELEMENT: {
            const QString name = str(libxml().xmlTextReaderConstName(reader));
            if (libxml().xmlTextReaderIsEmptyElement(reader) == 1) {
                storeAttributes(reader, prefix, values);
            } else {
                if (anyTag || name == QLatin1String("StartWIP") || name == QLatin1String("PostWIP"))
                    storeAttributes(reader, prefix, values);
                open << name;
            }
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            if (!open.isEmpty()) open.removeLast();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            if (open.isEmpty()) break;
            const QString value = str(libxml().xmlTextReaderConstValue(reader)).trimmed();
            if (value.isEmpty()) break;
            // Text on both sides of a child element arrives as two nodes, and the second wins:
            // <a>x<b/>y</a> leaves "y" under a.
            values.Set(prefix + open.last(), value);
            if (anyTag || open.last() == QLatin1String("Echo")) storeTokens(value, prefix, values);
            break;
        }
        case XML_READER_TYPE_CDATA: {
            // The fragment is read inside a root of its own so that several
            // elements side by side make one document.
            if (depth > 8) break;
            // Plain text in the section ends up under the name "CDATA", the name of this added
            // root.
            const QByteArray inner = QByteArray("<CDATA>") +
                                     QByteArray(reinterpret_cast<const char*>(libxml().xmlTextReaderConstValue(reader))) +
                                     QByteArray("</CDATA>");
            if (!scan(inner, prefix, anyTag, values, depth + 1)) ok = false;
            break;
        }
        default:
            break;
        }
    }
    libxml().xmlFreeTextReader(reader);
    // The reader returns 0 at the end of the text and -1 on an error. A failed CDATA section makes
    // the whole result false too, although the outer text was read on.
    return ok && rc == 0;
}

} // namespace

bool Scan(const QByteArray& text, const QString& prefix, bool anyTagAttributes, ReplyValueList& values)
{
    // A static local is initialised once, even when several threads make the first call together.
    static const bool initialised = [] {
        libxml().xmlInitParser();
        return true;
    }();
    (void)initialised;
    return scan(text, prefix, anyTagAttributes, values, 0);
}

} // namespace XmlReplyScanner
