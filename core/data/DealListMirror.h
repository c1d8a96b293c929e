#pragma once

#include <QString>

namespace db {
class TextMirror;
}

// The deal fields the registration list shows and sorts by, kept packed
// beside the deal table (Regt) in a mirror of its own ("plovan_reglist",
// see db::TextMirror), so the list's first read of a dealership's deals
// takes one value per deal from a narrow table instead of eighteen from
// the deal's row of some 250 fields. The deal table stays the record: the
// mirror is kept in step by triggers, and where it is not there (a data
// root before the next start, a restore that left it out) the list reads
// the deal table as it stands.
const db::TextMirror& DealListMirror();

// Makes the mirror in the database of `companyFolder` when it holds a deal
// table and the mirror is not in step there. The mirror only saves time, so
// a file another station keeps busy, or one that cannot be written, is left
// as it is (the list reads the deal table) and tried again at the next
// start.
void EstablishDealListMirror(const QString& companyFolder);
