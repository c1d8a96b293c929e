#pragma once

#include "host/standin/PostingGenerator.h"

#include <QByteArray>
#include <QString>

class HostStore;
class StandInFaults;
class StandInState;

// The store collection (HostStore records, keyed by tag) holding each
// company's accounting settings and posting template texts.
inline constexpr const char* kStandInAcctTables = "AcctTables";

// The stand-in host's side of the accounting interface: the accounting
// tables a company sends and fetches (their password columns kept sealed)
// and the day's posting requests made from them (PostingGenerator). Not
// locked itself: HostStandIn calls it holding HostStore::stateMutex().
class StandInPosting {
public:
    // `secretKey` (32 bytes) seals the password columns; empty: the
    // station's key from the settings (SecretCipher::Key), read when a table
    // is sent or fetched.
    StandInPosting(StandInState& state, StandInFaults& faults, HostStore& store, const QByteArray& secretKey)
        : state_(state), faults_(faults), store_(store), secretKey_(secretKey) {}

    // Keeps the table of `file` under `tag` (ADP, RR, DEF, HDR, DTL): 0 kept,
    // 1 with `errorText`, or the AcctTableResult fault.
    int sendTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText);
    // Writes the kept table to `file`: 0, 2 none on file, 1 not written.
    int getTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText);
    // The request files of the day `date` ("yyyyMMdd") for `system` (ADP or
    // RR); 0, 3 nothing to post, 1 with `errorText`.
    int generate(const QString& companyCode, const QString& date, const QString& system, const PostingGenerator::Files& files,
                 QString& errorText);

private:
    // The AcctTableResult fault of `tag`: its number (0: none) with its text.
    int forcedTableResult(const QString& tag, QString& errorText);

    StandInState& state_;
    StandInFaults& faults_;
    HostStore& store_;
    QByteArray secretKey_;
};
