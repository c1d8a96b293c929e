#pragma once

#include "host/exchange/HostRow.h"
#include "platform/db/Error.h"

#include <QList>
#include <QString>
#include <functional>

// The byte that names a host message's field table.
enum THostMessageKind : quint8 {
    hmkTransaction = 0,     // deals, corrections, document notices, recovery requests
    hmkInquiry = 1,         // record inquiries
    hmkCustomerInquiry = 2, // customer inquiries ("NINQ")
    hmkRecoveryList = 3,    // recovery list request ("RLST")
    hmkInventoryList = 4,   // defined; nothing sends it
    hmkInventory = 5,       // inventory and purchase-order messages
};

// One entry of a field table: the value at field `field` of record group
// `group` comes from (or goes to) the row's field `name`.
struct THostField {
    quint8 group;
    quint8 field;
    QString name; // at most 25 characters
};

// A host message that cannot be built: a value holds a character that the
// message layout reserves or the host's character set lacks, or the message
// is too long. Raised before anything is sent. For a character, `field` and
// `character` name it (empty otherwise).
class HostMessageError : public db::Error {
public:
    using db::Error::Error;
    HostMessageError(const QString& message, const QString& field, QChar character)
        : db::Error(message), field_(field), character_(character) {}
    const QString& field() const { return field_; }
    QChar character() const { return character_; }

private:
    QString field_;
    QChar character_;
};

// The host-message codec. A message is text of record groups and fields:
// each value is followed by "$", a new group starts with one "^" per group
// number advanced, empty trailing fields and groups are dropped and "%" ends
// the message. The layout of each message kind is a fixed field table.
//
// All field access goes through SetFieldText and GetFieldText, so a
// descendant can redirect it. The host password (field `Password`) never
// travels through a row: the builder takes it from the password source (the
// field goes out empty without one), and the parser never writes it into the
// row. The host session sets no source: the library authenticates the
// session by its token.
class TParse {
public:
    using PasswordSource = std::function<QString()>;

    TParse() = default;
    virtual ~TParse() = default;

    // The field `fieldName` of the row takes `text`.
    virtual void SetFieldText(host::HostRow& row, const QString& fieldName, const QString& text) const;
    // `text` := the field's value; empty when the row lacks the field or it
    // cannot be read.
    virtual void GetFieldText(const host::HostRow& row, const QString& fieldName, QString& text) const;

    // Renders the row by the table of `kind` into `text` (emptied first). An
    // unknown kind gives an empty text. Throws HostMessageError when a value
    // contains "^", "$" or "%" ("$" is allowed in a memo group), or a
    // character outside Latin-1 (the host's character set), naming the field.
    void Build(const host::HostRow& row, QString& text, quint8 kind) const;
    // Stores the values of `text` into the row by the table of `kind`. A value
    // whose entry names a field the row lacks raises the row's error; values
    // stored before stay. An unknown kind stores nothing.
    void Parse(host::HostRow& row, const QString& text, quint8 kind) const;

    // The password the builder puts into the `Password` field; without a
    // source the field goes out empty.
    void setPasswordSource(PasswordSource source) { password_ = std::move(source); }

    // The two class operations, on a plain codec.
    static void BuildMessage(const host::HostRow& row, QString& text, quint8 kind);
    static void ParseMessage(host::HostRow& row, const QString& text, quint8 kind);

    // Whether a value of a field can carry `c`: Latin-1 (the host's character
    // set) and none of the markers "^", "$", "%" ("$" is allowed in a memo
    // group).
    static bool Carries(QChar c, bool memoGroup);

    // The field table of a kind (empty for an unknown kind).
    static const QList<THostField>& FieldTable(quint8 kind);
    // The name of the header field that carries the host password.
    static bool IsPasswordField(const QString& fieldName);

private:
    PasswordSource password_;
};
