#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// What happens to the host's replies after the deals of a transmit run were
// sent (THost::SendDeal appends one reply row to RegtComm per send): the
// clerk settles name and address differences, the accepted transactions get
// their print-outs, registration cards and temporary tags, each accepted
// reply is moved into its deal with the final transaction type and status,
// and the plate and sticker inventory is updated. Void deals are handled on
// their own.
//
// The deal is the current row of `deal`, the run's own cursor on Regt (a
// RunDealCursor's table, never the windows' cursor: see
// core/data/RunDealCursor.h), which the routines move to each deal they
// handle by its key; the reply is the current row of the registration data
// module's RegCommTbl (RegtComm). Both open. GUI thread only; the decisions
// go through TransmitDecisions, prints through ReportServices, inventory
// through InventoryServices, so each can be replaced in tests.

// One entry of the transmit run's accepted or void list. `mark` 4: the clerk
// chose the entered address for the deal (the address follow-up).
struct TransmitListEntry {
    QString control;
    int mark = 0;
};
using TransmitList = QList<TransmitListEntry>;

// The deal row `deal` stands on takes Msg1..Msg10 of the current reply row
// (posted); when the reply's OwnNames is "2", the reply's OwnConnect := its
// OwnSurvivor (posted).
void CopyMessages(db::Table& deal);

// The post-processing of accepted deals: decisions over every accepted reply,
// the printing steps (errors swallowed, each logged to the error log with its
// step; the salvage certificates by SalvageCertificates::PrintAfterSend),
// then the final state of each entry of `accepted` (below). Entries whose
// deal chose the entered address get mark 4.
void ProcessAcceptedDeals(db::Table& deal, TransmitList& accepted);

// The final-state step alone, for each entry whose deal and reply row are both
// found (a preliminary answer, reply TransType "PRLM", is passed over: it
// registers nothing, so it never finishes a deal). Accepted replies ("0..."): the reply takes Version, PlateId,
// StickerId, UnstickerId, TradeTitle, QEL1..QEL3 from the deal; by the reply's
// TransType the inventory letter, new TransType and TransactionStatus:
//   PEND P/REGT/P, RENI P/RENC/P, PNDR and PNDS P/REGT/P, FINQ -/REGT/same,
//   UPDT -/REGT/(R stays R, else T), any other T/same/T;
// posted, then copied over the deal ("Exception in CopyRecord: %s" shown on a
// failure, the loop goes on). Other replies: the deal's V becomes N (PEND,
// RENI) or R, W becomes O. Both: a non-empty QEL1 moves into PlateType.
void ApplyFinalState(db::Table& deal, const TransmitList& accepted);

// For each control of `voidList` whose deal and reply exist and whose reply
// TransStat begins with "0": the reply is copied over the deal (a failure is
// shown and the loop goes on).
void ProcessVoidDeals(db::Table& deal, const TransmitList& voidList);

// The warning for a temporary-tag deal whose reply confirms no tag of its
// plate (control, the reply's tag number, the plate): nothing was printed.
inline constexpr const char* TempTagNotPrintedText =
    "The temporary tag of control %1 was not printed: the host's answer confirms tag \"%2\", the deal's "
    "plate is \"%3\". Reprint it from the deal once the tag number is right.";

// From the current reply row to the end of RegtComm, each accepted reply of
// a registered transaction (TransStat "0...", not a preliminary "PRLM"): a deal without a
// registration card file (Regt2.CertFile) whose reply OwnA2Suffix equals its
// Plate gets its temporary tag printed (X: 60-day, XI: in-transit; auto, or
// motorcycle when OwnExempt is "M"), one whose reply does not (or that has no
// plate) is told with TempTagNotPrintedText; a deal with one fetches the card from
// the host into DataRoot/RegCertificates/ and opens it. The file name from
// the host is used only as a bare name; the card is opened only when the host
// delivered it (200) and it is a PDF, TIFF, PNG or JPEG file; a card that is
// not opened is said to the clerk with where it was saved.
void FetchRegistrationCards();

// The registration card `certFile` (Regt2.CertFile) fetched from the host as
// FetchRegistrationCards does, without error boxes: its local path when the
// host delivered it (200); empty for an empty or refused name or any other
// answer (the caller then asks the host for the card again).
QString FetchRegistrationCard(const QString& certFile);
// Shows a fetched card: a PDF in the program's own viewer (the companion
// library Folvex in the program folder, modal), a TIFF, PNG or JPEG card with
// the desktop. Empty when it was shown; otherwise why not, in the clerk's
// words (the viewer is missing, the file is of another kind), naming where
// the card was saved.
QString ShowCardInViewer(const QString& path);

// Inventory update of the current reply row: TInvRec from PlateId, StickerId,
// UnstickerId, TradeTitle (as a whole number, 0 when none) and, when Own1Sex is
// "1", Plate and Sticker; InventoryServices::SetRecStatus(letter, rec, first 8
// characters of Control). Its result is not used.
void UpdateInventoryStatus(QChar letter);

// The report query texts of the printing steps (table names without
// extension; "<> ''" became "IS NOT NULL").
namespace ReplyQueries {
extern const char* const PullTicketFirst;
extern const char* const PullTicketSecond;
extern const char* const Receipt;
extern const char* const RegCards;
extern const char* const VR18;
extern const char* const VR3;
extern const char* const VR28;
extern const char* const TagReturnReceipt;
extern const QString TempTagsNotDealer;
extern const QString TempTagsDealer;
// One reply's temporary tag (parameter :control), as the two above select it.
extern const QString TempTagOfReply;
extern const char* const TempRegistration;
} // namespace ReplyQueries
