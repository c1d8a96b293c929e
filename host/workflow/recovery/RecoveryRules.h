#pragma once

#include <QString>
#include <QStringList>

// The rules of recovering deals from the host, as plain functions over texts:
// reading the host's control list, the reply status of one recovered deal,
// the station filter and the normalisation of a returned deal's codes.

// The `index`-th (1-based) field of `text` split at `separator`; empty when
// the text has fewer fields or the index is below 1.
QString FilterField(const QString& text, int index, QChar separator);

// The control numbers of a recovery list text: 8-character slots from the
// start until "*" or the end of the text, at most 255. Each number is trimmed
// of the host's blank padding; an all-blank slot is skipped.
QStringList SplitControlBlob(const QString& blob);

// The most numbers one recovery list reply gives.
inline constexpr int RecoveryListBatchLimit = 255;

// The outcome of a recovery list reply status (first character of TransStat).
struct TRecoveryListStatus {
    bool ok = false;        // the exchange goes on / succeeded
    bool more = false;      // a further batch follows ("4")
    QString message;        // shown as information when interactive; empty: none
};
TRecoveryListStatus RecoveryListStatus(const QString& transStat);

// The continuation value sent back: a positive number, else empty.
bool IsPositiveContinuation(const QString& value);

// What the reply to one recovery request writes into its row.
struct TRecoveryReply {
    bool changed = false;
    QString msg10;
    QString transactionStatus; // empty: unchanged
    QString transType;         // empty: unchanged
    QString transStat;         // empty: unchanged
};
// `transStat` and `msg1` of the reply, `plateTagCode` the returned deal's.
TRecoveryReply RecoveryReplyStatus(const QString& transStat, const QString& msg1, const QString& plateTagCode);

// The returned deal's values the station filter reads.
struct TRecoveryFilterDeal {
    QString own1Type, vehicleStatus, plateTagCode, vehMake;
};
// The station filter: only a station of type 3 filters; four rules of five
// comma-separated fields each (owner type, new/used, kind, NOT flag, make).
bool RecoveryFilterAllows(const QString& filter, int stationType, const TRecoveryFilterDeal& deal);
inline constexpr const char* RecoveryFilterRefusal = "Can't recover to this station";

// The codes of a returned deal before they are written.
struct TRecoveredCodes {
    QString plateTagCode, vehType, plateType, vehGrossWeight;
};
// Kind code, vehicle type and weight as the program keeps them.
void NormalizeRecoveredCodes(TRecoveredCodes& codes);

// The inventory tag code of the returned deal's plate from its PlateType
// (already normalised). `plateTypeOut` receives the PlateType to store (the
// first five characters without blanks when the fifth is "B"; otherwise
// unchanged).
QString RecoveredPlateTagCode(const QString& plateType, bool afterCutoff, bool skip1812, QString& plateTypeOut);

// The plate's inventory status is set for these kinds only.
bool RecoveredPlateHasStatus(const QString& plateTagCode);

// The owner's values of a deal the station holds against the host's copy of
// it, one group at a time: the owner's name (its marker OwnChg1), the
// co-owner's name (OwnChg2), the owner's address (OwnCheck). The host keeps
// the state's record with a marker for a choice the clerk still had to
// make ("1" for a name, "1" to "3" for an address); a choice the clerk made
// is marked on the station's deal ("Entered Name" with its reason code,
// "Entered Address" with "A").
enum class RecoveredOwnerGroupKind { Name, Address };
enum class RecoveredOwnerGroup {
    HostsCopy,     // the host's copy is written: the same values, or none held
    KeptChoice,    // the clerk's "Entered" choice stays over the host's record
    KeptUndecided, // the host still waits on the clerk's choice: the entered values stay for it
    Replaced,      // the host's record replaces what the station held (said and logged)
};
// `held`/`returned`: the group's values on the station's deal and in the
// host's copy, in the same order; `pendingAtHost`: the host holds the deal
// pending, so its next transmit asks the clerk's choice again.
RecoveredOwnerGroup RecoveredOwnerGroupOutcome(RecoveredOwnerGroupKind kind, const QStringList& held,
                                               const QString& heldMarker, const QStringList& returned,
                                               const QString& returnedMarker, bool pendingAtHost);
// The deal's last message line (80 characters) after a recovery that kept
// the entered values of the groups named in `kept` and took the host's
// record for those in `replaced` (each in the clerk's words: "name",
// "co-owner name", "address").
QString RecoveredOwnerMessage(const QString& status, const QStringList& kept, const QStringList& replaced);

// What the night's window says of a deal the station held complete that a
// recovery changed: the status it has now (`newStatusText`, as the lists show
// it; empty when it stays complete) and the owner's values the host's record
// replaced (`replaced`, in the clerk's words: "name", "co-owner name",
// "address"). Empty when neither changed.
QString RecoveredCompleteDealNote(const QString& control, const QString& newStatusText, const QStringList& replaced);
