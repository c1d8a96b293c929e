#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The name/value pairs read from posting requests and dealer-system replies.
// Names compare without regard to case; storing an empty value removes the
// name.
class ReplyValueList {
public:
    void Set(const QString& name, const QString& value);
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const;
    bool IsEmpty() const { return items_.isEmpty(); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    QList<std::pair<QString, QString>> items_;
    int indexOf(const QString& name) const;
};

// Reads an XML text into a ReplyValueList, every name prefixed:
//  - the attributes of a start tag when the tag is "StartWIP" or "PostWIP",
//    or of any start tag when `anyTagAttributes` (the R&R system);
//  - the attributes of every empty-element tag (<a/>, not <a></a>);
//  - an element's text (trimmed) under the element's name; the text of
//    "Echo" (of any element with `anyTagAttributes`) is also split at single
//    blanks into Name=Value tokens, up to the first empty token;
//  - a CDATA section is read again as an XML text of its own.
// Nothing is fetched: no network, no DTD, no entity is expanded.
namespace XmlReplyScanner {
// True when the text was read to its end (an empty text reads as nothing).
bool Scan(const QByteArray& text, const QString& prefix, bool anyTagAttributes, ReplyValueList& values);
} // namespace XmlReplyScanner
