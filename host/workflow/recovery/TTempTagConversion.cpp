#include "host/workflow/recovery/TTempTagConversion.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/recovery/TRecovery.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

namespace {

bool holds(db::Table& t, const QString& control) {
    if (!t.active()) t.open();
    return !t.isEmpty() && t.locate(QStringLiteral("Control"), control);
}

// Closes and empties RegtComm and closes the archive whatever happened.
struct ConversionTables {
    TRegDataModule& m;
    ~ConversionTables() {
        try {
            if (!m.RegCommTbl.active()) m.RegCommTbl.open();
            m.EmptyRegtComm();
            m.RegCommTbl.close();
            m.RegPurgeTbl.close();
        } catch (const std::exception&) {
            // the tables are re-opened by their next user
        }
    }
};

} // namespace

bool TTempTagConversion::RecoverDeal(const QString& control) {
    if (!RegDataModule) return false;
    db::Table& comm = RegDataModule->RegCommTbl;
    // Re-entrant inside Run, which holds the lock already.
    const TransmitRunLock runLock(comm.database().path());
    if (!runLock.ownsOrTellBusy()) return false;
    if (!comm.active()) comm.open();
    TRecovery::AppendRequestRow(comm, control);
    struct Session {
        ~Session() { HostClose(); }
    } session;
    bool accepted = false;
    if (HostOpen(ActiveCompany ? ActiveCompany->QELCode : QString(), 0) == 0) {
        TRecovery::SetRecoveryTables(&comm, &RegDataModule->RegTbl);
        // No pending list: the daily processing's list file is not this
        // request's to rewrite.
        TRecovery::SendRecoveryRequests(nullptr);
        TRecovery::SetRecoveryTables(nullptr, nullptr);
        accepted = holds(comm, control) && comm["TransStat"].asString().startsWith(u'0');
    }
    if (!accepted) {
        const QString msg2 = holds(comm, control) ? comm["Msg2"].asString() : QString();
        plat::ui().showMessage(QStringLiteral("Recovery Failed\n") + msg2, plat::MsgIcon::Error);
    }
    return accepted;
}

QString TTempTagConversion::Run(const QString& old, const QString& control, bool confirmed) {
    if (!RegDataModule) return {};
    TRegDataModule& m = *RegDataModule;
    const bool converting = control != old;
    if (converting && !confirmed) return {};
    if (control.isEmpty() || holds(m.RegTbl, control)) {
        if (converting) {
            plat::ui().showMessage(QLatin1String(DuplicateText), plat::MsgIcon::Error);
            return {};
        }
        return control; // a correction of a deal this station holds: simply opened
    }

    // Held until after the cleanup below has emptied RegtComm again.
    const TransmitRunLock runLock(m.RegCommTbl.database().path());
    if (!runLock.ownsOrTellBusy()) return {};
    ConversionTables cleanup{m};
    if (!m.RegCommTbl.active()) m.RegCommTbl.open();
    m.EmptyRegtComm();
    if (!RecoverDeal(old)) return {};

    db::Table& comm = m.RegCommTbl;
    holds(comm, old);
    const bool found = holds(m.RegTbl, old);
    if (converting && found) {
        m.RegTbl.edit();
        m.RegTbl["LeaseCheck"].setAsString(QStringLiteral("7"));
        m.RegTbl["UnUsed"].setAsString(QStringLiteral("N"));
        m.RegTbl.post();
        TRecUtils::CopyRecord(m.RegTbl, comm);
    }
    if (converting && holds(m.RegPurgeTbl, old)) {
        m.RegPurgeTbl.edit();
        m.RegPurgeTbl["LeaseCheck"].setAsString(QStringLiteral("7"));
        m.RegPurgeTbl.post();
    }
    if (converting && found) {
        const bool pend = Settings && (Settings->RegProcType_New() == 1 || Settings->StationType() == 1);
        comm.edit();
        comm["Control"].setAsString(control);
        comm["TransactionStatus"].setAsString(QStringLiteral("J"));
        comm["RepPlate"].setAsString(old);
        comm["TransType"].setAsString(pend ? QStringLiteral("PEND") : QStringLiteral("REGT"));
        for (const char* f :
             {"PlateTagCode", "Plate", "Lien1FirstName", "PlateExpDate", "LeaseCheck", "RetiredCode",
              "Lease2NameType", "Lease2DOB", "Own1TimeState", "Lease2FirstName", "Lease2MiddleName",
              "Lease2Sex", "UnUsed", "LienA1MiddleName"})
            comm[f].clear();
        comm.post();
        // Another station may have taken the number while the host answered.
        db::Transaction tx(m.RegTbl.database());
        if (holds(m.RegTbl, control)) {
            plat::ui().showMessage(QLatin1String(DuplicateText), plat::MsgIcon::Error);
            return {};
        }
        TRecUtils::AppendRecord(comm, m.RegTbl);
        tx.commit();
        return control;
    }
    if (!converting && holds(m.RegTbl, old)) {
        m.RegTbl.edit();
        m.RegTbl["UnUsed"].setAsString(QStringLiteral("N"));
        m.RegTbl.post();
        return old;
    }
    return converting ? QString() : old;
}
