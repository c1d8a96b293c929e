#pragma once

#include "host/exchange/HostRow.h"

#include <QDateTime>
#include <QList>
#include <QString>

class HostStore;
class StandInState;
struct HostDealRecord;
struct StandInExchange;

// One request as the stand-in received it (its password masked).
struct StandInRequest {
    qint64 id = 0;
    QDateTime at;
    int kind = 0;
    QString transType;
    QString control;
    QString hostCode;
    QString messageType;
    QString request;
    QString reply;
    int result = 0;
};

// What the stand-in host records of its exchanges: every exchange in the
// request list and the communication log (any password masked), and every
// deal it accepted by a rule or the plain acceptance in the host store. Not
// locked itself: HostStandIn calls it holding HostStore::stateMutex().
class StandInRecorder {
public:
    StandInRecorder(StandInState& state, HostStore& store) : state_(state), store_(store) {}

    // The exchange into the request list and the communication log.
    struct RecordedExchange {
        int kind = 0;
        QString transType, control, hostCode, messageType, request, reply;
        int result = 0;
    };
    void recordExchange(const RecordedExchange& exchange);
    QList<StandInRequest> requests();
    void clearRequests();

    // The deal of an accepted request of kind 0 (not a recovery request
    // "RCVR" nor a document notice "DOCU"): control, state (the second
    // character of the reply status), reference, fees, inventory numbers,
    // last request and answer. A reply that is no acceptance keeps nothing.
    void recordDeal(const StandInExchange& exchange, const QString& reply);

    // Keeps the fees of the accepted `answer` (cents, as the deal holds
    // them) in `deal` as money text ("135.00"), each under the deal field
    // that carries it: Fee3 the title fee, RegFee the registration (a
    // temporary tag's fee), TransferFee, LienFee, Fee2 the administrative
    // fee, Fee4 the surcharge, Fee5 the miscellaneous fee, Fee6 fees of no
    // kind, LocalTax the excise tax collected and EFTAmount the amount drawn.
    // Fields the answer leaves empty are dropped.
    static void KeepDealFees(HostDealRecord& deal, const host::MemoryRow& answer);
    // A row for reading a request of `kind`: every field of its table, the
    // memo fields of the record layouts as memos.
    static host::MemoryRow RowForKind(int kind);

private:
    StandInState& state_;
    HostStore& store_;
};
