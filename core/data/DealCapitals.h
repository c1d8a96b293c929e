#pragma once

#include <QString>
#include <QStringList>

// The deal's names, customer IDs, addresses (street, city, state, ZIP), tag
// numbers, policy and title numbers, which the state keeps in capitals and
// the host takes so: the entry form takes them
// in capitals as typed, and what an earlier version or an import stored in
// small letters is put in capitals with the clerk's next change of the deal
// or at its send, whichever comes first. A deal only shown keeps them as
// stored.
namespace DealCapitals {

// The Regt columns that hold them, by what they hold: the owners', lessees',
// mailing and lienholders' names, IDs, streets, cities, states and ZIP
// codes, the beneficiary's names, the tag numbers the clerk types (a
// renewal's current tag, a temporary tag's transfer tag, the dealer's and an
// offline temporary tag), the policy, title and certificate numbers.
const QStringList& Columns();

// `value` as the host keeps it: each letter in its capital where that is a
// character the host's Latin-1 message carries ("ÿ" and "µ" stay as they
// are, "ß" stays one character), so a value that could be sent still can.
QString Of(const QString& value);

} // namespace DealCapitals
