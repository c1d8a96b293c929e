#pragma once

#include "services/web/WebServiceFrame.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>

class TCacheValues;

// Centralized inventory (operation CentralizedInv): the serials of one
// inventory range (request 4) or the inventory changes between two dates
// (request 5). One object per request, created and freed by the caller.
class TCIParams : public TWebServiceSlots<29> {
public:
    explicit TCIParams(TCacheValues& cache);
    ~TCIParams();
    TCIParams(const TCIParams&) = delete;
    TCIParams& operator=(const TCIParams&) = delete;

    PLOVAN_WS_SLOT(Jurisdiction, 10)
    PLOVAN_WS_SLOT(CMF, 11)
    PLOVAN_WS_SLOT(UserID, 12)
    PLOVAN_WS_SLOT(AppCredential, 13)
    PLOVAN_WS_SLOT(Password, 14)
    PLOVAN_WS_SLOT(RegistryKey, 15)
    PLOVAN_WS_SLOT(Ticket, 16)
    PLOVAN_WS_SLOT(Token, 17)
    PLOVAN_WS_SLOT(Slot18, 18)
    PLOVAN_WS_SLOT(InventoryType, 19)
    PLOVAN_WS_SLOT(SerialBegin, 22)
    PLOVAN_WS_SLOT(SerialEnd, 23)
    PLOVAN_WS_SLOT(Count, 24)
    PLOVAN_WS_SLOT(ResultCode, 25)
    PLOVAN_WS_SLOT(FromDate, 26)
    PLOVAN_WS_SLOT(ToDate, 27)
    PLOVAN_WS_SLOT(RequestDate, 28)
    PLOVAN_WS_SLOT(ResultMessage, 29)

    // 4 = the serials of one range; 5 = the changes between FromDate and ToDate.
    quint8 RequestType = 0;
    bool ResultListReady = false;
    // The lines of "RESULTLIST.TXT".
    QStringList ResultList;

    // The single-level wrapper (at most two library calls). A library error
    // passes to the caller after the object took the cache's CMF and token.
    void ExecuteCall();
    // Shows the outcome unless Silent.
    void ShowResult(bool silent);
    void RequestSerials(bool silent);
    void RequestChanges(bool silent);

    TCacheValues& cache() { return cache_; }

private:
    void request(bool silent);
    TCacheValues& cache_;
};

// The inventory changes since the last daily processing (request 5); empty
// when the request failed. Library errors pass to the caller.
QStringList RequestInventoryChanges(TCacheValues& cache, const QDate& lastProcessed);
// The serials of one inventory range (request 4), for a change line whose
// Count is not 1; empty when the request failed. `lastProcessed` is the date
// of the last daily processing run, as for the changes.
QStringList RequestInventorySerials(TCacheValues& cache, const QString& inventoryType, const QString& serialBegin,
                                    const QString& serialEnd, const QString& count,
                                    const QDate& lastProcessed = QDate());
// A "NAME=VALUE,NAME=VALUE" line of RESULTLIST.TXT: the value of Name (empty
// when missing). Names match without regard to case. A value in double
// quotes may hold commas and equals signs ("SMITH, JR"); a double quote
// inside it is written twice.
QString ResultLineValue(const QString& line, const QString& name);
// Every NAME=VALUE pair of a result line, in order (quoted values as written
// between the quotes, others trimmed).
QList<QPair<QString, QString>> ResultLinePairs(const QString& line);
// One NAME=VALUE pair as a result line carries it: the value is quoted when
// it holds a comma, a double quote or leading or trailing blanks.
QString ResultLinePair(const QString& name, const QString& value);
