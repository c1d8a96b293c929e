#pragma once

#include "host/InventoryServices.h"

// The inventory data module (the global InvDM) as the inventory the host
// exchange and the windows below the inventory call. The main window registers
// one while InvDM lives.
class TInvServices : public InventoryServices {
public:
    bool SetRecStatus(QChar newStat, const TInvRec& rec, const QString& controlId) override;
    bool SetItemStatus(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                       const QString& reasonCode, const QString& controlId, const QDateTime& when) override;
    bool SetItemStatusQuiet(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                            const QString& reasonCode, const QString& controlId, const QDateTime& when) override;
    int DetailIdBySerial(const QString& serial, const QString& tagCode) override;
    bool InventoryEditing() override;
    int MasterIdOfDetail(int detailId) override;
    int SalvageCertSeries(int heldBatchId) override;
    QStringList AvailablePermits() override;
    bool ReserveRec(TInvRec& rec, const QString& controlId, int& failedText) override;
    bool ReserveInfo(TInvInfo& info, bool useChosen, const QString& controlId = QString()) override;
    QList<QPair<QString, int>> ListAvailableSerials(int seriesId) override;
    int SeriesId(const QString& kind, const QString& tagCode) override;
    int ReservePermit(const QString& serial, const QString& controlId = QString()) override;
    ItemHold HoldOf(int detailId) override;
    QList<int> ItemsReservedFor(const QString& controlId) override;
    // Through a private messenger, so an order conversation is never disturbed.
    bool QueryInventoryStatus(QStringList& lines, QString& transStat) override;
};
