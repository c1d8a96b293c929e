#pragma once

#include <QString>
#include <QStringList>

namespace db {
class DataSet;
class Table;
} // namespace db

// Sends inquiry rows to the host and takes the answers in. An inquiry asks the
// state, through the host, for the record of a title, a tag, a VIN or a
// customer; the answer comes back into the same row. Accepted answers
// (`Status` exactly "0") are carried into the deal their `Requestor` names
// (TInqTransfer) and moved to the archive `InquiryArch.db`.
//
// Calling order: HostOpen; any number of SendOne; HostClose; then, outside
// the session, TransferAnswers (the vehicle-class inquiry of the transfer
// opens a session of its own). Send does all of it.
//
// A reply never changes the inquiry's `Reference` or `Requestor`: the
// request's values are kept, so an answer can only reach the deal the clerk
// asked for.
//
// Class methods only; GUI thread only. Database errors are not caught here:
// they reach the caller.
class TInqHost {
public:
    // One host session for the whole list. The rows of `table` named in
    // `references` are sent in list order (a reference without a row is
    // skipped and stays in the list). When at least one answer was accepted,
    // TransferAnswers runs after the session and the entries it emptied are
    // removed from the list. Returns whether the session opened; when it did
    // not, nothing is sent and neither rows nor list change.
    static bool Send(QStringList& references, db::Table& table);

    // Exchanges the current row of `table` with the host inside the caller's
    // session. The row's messages are cleared first. True only when the reply
    // came back with `Status` "0" and, for an admin-flags inquiry
    // (`ReasonCode` "AF"), with a positive `LsrNameType`; the row is then
    // marked ("M"). An error text (or the admin-flags text "No Admin Flags
    // inquiry data returned.") goes into `Msg1`; no answer leaves the
    // messages empty.
    static bool SendOne(db::Table& table);

    // Carries the accepted answers named in `references` into their deals and
    // archives them; used by Send. An entry whose answer was not accepted is
    // emptied (its row stays). A reference the archive already holds is
    // archived as its first 7 characters plus the first free letter "A".."Z"
    // (the row and the entry take it). When all 26 are taken the answer is
    // neither transferred nor archived: it stays in its table, an error
    // naming the reference is shown and logged, and the entry is emptied.
    // Each move to the archive is one transaction: a row is never in both
    // tables or in neither.
    static void TransferAnswers(QStringList& references, db::Table& table);

    // The reference an answer is archived under: `reference` when the archive
    // does not hold it, else its first 7 characters plus the first free
    // letter; empty when all 26 letters are taken.
    static QString FreeArchiveReference(db::Table& archive, const QString& reference);

    static constexpr const char* AdminFlagsNoData = "No Admin Flags inquiry data returned.";
};
