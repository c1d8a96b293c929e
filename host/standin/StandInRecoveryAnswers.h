#pragma once

#include "host/standin/HostStandIn.h"

#include <optional>

// The stand-in host's default answers to the recovery conversations, from the
// deals the host store holds for the requesting account (so every station on
// one stand-in folder sees the same deals):
//
// - Recovery request (kind 0, TransType "RCVR"): the recorded deal of
//   `Control` is returned whole (its last answer) with TransStat "0" + the
//   state the host recorded; an unknown number gets TransStat "1" and Msg1
//   "CONTROL NUMBER NOT FOUND".
// - Recovery list (kind 3, "RLST"): the recorded controls whose last answer
//   lies in [FromDate, ToDate] ("yyyymmdd") and whose state fits ReqTransType
//   (P pending, R completed, A any), oldest first, in 8-character
//   blank-padded slots closed by "*", in batches of the store setting
//   "RecoveryBatchSize" (collection "Settings"; 1 to 255, default 255). The
//   batch asked for is RegCertFee (empty: the first). TransStat "4" with the
//   next batch number in RegCertFee while more follow, "0" for the last, "3"
//   when nothing matches; dates that cannot be read (or From after To) "1".
// - The down switch (record "Down" of "Settings", as for deals): "2"/"2R"
//   answer TransStat "2"; "silence" answers with an error text (result 2).
class StandInRecoveryAnswers {
public:
    static constexpr const char* NotFoundText = "CONTROL NUMBER NOT FOUND";
    static constexpr const char* BatchSizeKey = "RecoveryBatchSize";

    static std::optional<int> AnswerRecovery(StandInExchange& exchange, HostStore& store, QString& reply);
    static std::optional<int> AnswerList(StandInExchange& exchange, HostStore& store, QString& reply);
    // Registers the list answer for kind 3 (the recovery request is answered
    // through the deal answers of kind 0).
    static void Install();
    static void Uninstall();
    static void SetBatchSize(HostStore& store, const QString& account, int size);
};
