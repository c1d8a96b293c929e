#pragma once

#include "host/exchange/HostRow.h"

#include <QList>
#include <QString>

// Characters a host message cannot carry, found before anything is sent and
// named in the clerk's words.
//
// The host reads Latin-1 text whose fields are ended by "$", groups started by
// "^" and the message by "%" (TParse): a value holding a character beyond
// Latin-1 or one of the markers cannot go out, and the codec refuses the whole
// request. Clerks meet this mostly through typographic characters that word
// processors and dealer systems put in names (O’BRIEN), so each is said with
// the plain character to type instead:
//   "’ in the owner name cannot be sent; use '"
// A character without a plain twin is to be removed.
struct UnsendableCharacter {
    QString field;   // the row's field name
    QChar character; // the first character of the value that cannot go out
};

class HostCharacterCheck {
public:
    // The first character of each value of `row` that the message of `kind`
    // cannot carry, in the message's field order (empty: the row can go out).
    // The password field is not looked at: it never travels in a message.
    static QList<UnsendableCharacter> InRow(const host::HostRow& row, quint8 kind);
    // The first character of `value` that field `field` of a deal cannot carry
    // (a null QChar when every character can go). Only fields of the deal
    // message are checked; any other field can hold any character.
    static QChar InDealValue(const QString& field, const QString& value);

    // The clerk's sentence for one character: "’ in the owner name cannot be
    // sent; use '", or "... cannot be sent; remove it".
    static QString Text(const UnsendableCharacter& found);
    // The plain text to type for `c` ("'" for a curly apostrophe, "..." for an
    // ellipsis); empty when there is none.
    static QString PlainTwin(QChar c);
    // A deal field in the clerk's words ("the owner name", "the first
    // lienholder"); "the field <name>" for a field without its own words.
    static QString FieldCaption(const QString& field);
};
