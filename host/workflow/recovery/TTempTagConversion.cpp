#include "host/workflow/recovery/TTempTagConversion.h"

#include "core/data/DealColumns.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TempTagColumns.h"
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

// A deal's row of one table as stored before a step that may rewrite it.
struct StoredRow {
    bool held = false;
    QList<QVariant> values;
};

StoredRow storedRow(db::Table& t, const QString& control) {
    StoredRow row;
    if (!holds(t, control)) return row;
    row.held = true;
    for (int i = 0; i < t.fieldCount(); ++i) row.values << t.field(i).value();
    return row;
}

// Puts the row back as it was stored (removed when there was none).
void restoreRow(db::Table& t, const QString& control, const StoredRow& before) {
    const bool now = holds(t, control);
    if (!before.held) {
        if (now) t.deleteRecord();
        return;
    }
    if (now)
        t.edit();
    else
        t.append();
    for (int i = 0; i < t.fieldCount() && i < before.values.size(); ++i) t.field(i).setValue(before.values.at(i));
    t.post();
}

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
        // The deal brought back is written by its key through a cursor of
        // the recovery's own.
        RunDealCursor deals;
        deals.Deal().open();
        TRecovery::SetRecoveryTables(&comm, &deals.Deal());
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
    // The conversion's deals, found and written by their keys through a
    // cursor of its own: the host's session and the questions between its
    // steps cannot move it.
    RunDealCursor run;
    db::Table& deals = run.Deal();
    if (control.isEmpty() || holds(deals, control)) {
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
    if (!converting) {
        if (!RecoverDeal(old)) return {};
        if (!holds(deals, old)) return old;
        deals.edit();
        deals["UnUsed"].setAsString(QStringLiteral("N"));
        deals.post();
        return old;
    }

    // The recovery writes the host's copy of the tag over the station's (and
    // its document bundle into Regt2): a conversion refused after it puts
    // both back, so it changes nothing.
    db::Table details(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("Regt2"));
    const StoredRow dealBefore = storedRow(deals, old);
    const StoredRow detailsBefore = storedRow(details, old);
    if (!RecoverDeal(old)) return {};

    db::Table& comm = m.RegCommTbl;
    QString refusal;
    {
        // The number is checked before anything is marked, in one piece of
        // work with the marks and the new deal: another station may have
        // taken it while the host answered.
        db::Transaction tx(deals.database());
        if (holds(deals, control))
            refusal = QLatin1String(DuplicateText);
        else if (!holds(deals, old) || !holds(comm, old))
            refusal = QStringLiteral("Temporary tag %1 was not brought back to this station (%2); nothing was "
                                     "converted.")
                          .arg(old, holds(comm, old) && !comm["Msg10"].asString().trimmed().isEmpty()
                                        ? comm["Msg10"].asString().trimmed()
                                        : QStringLiteral("the host's copy was not written"));
        if (!refusal.isEmpty()) {
            restoreRow(deals, old, dealBefore);
            restoreRow(details, old, detailsBefore);
            tx.commit();
        } else {
            holds(deals, old);
            deals.edit();
            deals["LeaseCheck"].setAsString(QStringLiteral("7"));
            deals["UnUsed"].setAsString(QStringLiteral("N"));
            deals.post();
            holds(comm, old);
            TRecUtils::CopyRecord(deals, comm);
            if (holds(m.RegPurgeTbl, old)) {
                m.RegPurgeTbl.edit();
                m.RegPurgeTbl["LeaseCheck"].setAsString(QStringLiteral("7"));
                m.RegPurgeTbl.post();
            }
            const bool pend = Settings && (Settings->RegProcType_New() == 1 || Settings->StationType() == 1);
            comm.edit();
            comm["Control"].setAsString(control);
            comm["TransactionStatus"].setAsString(QStringLiteral("J"));
            comm["RepPlate"].setAsString(old);
            comm["TransType"].setAsString(pend ? QStringLiteral("PEND") : QStringLiteral("REGT"));
            for (const char* f :
                 {"PlateTagCode", "Plate", DealColumns::Sticker, "PlateExpDate", "LeaseCheck", "RetiredCode",
                  TempTagColumns::CurrentStatus, TempTagColumns::CoOwnerLicence, "Own1TimeState",
                  TempTagColumns::PoliceJurisdiction, TempTagColumns::PoliceReport, "Lease2Sex", "UnUsed",
                  "LienA1MiddleName"})
                comm[f].clear();
            comm.post();
            TRecUtils::AppendRecord(comm, deals);
            tx.commit();
        }
    }
    if (!refusal.isEmpty()) {
        plat::ui().showMessage(refusal, plat::MsgIcon::Error);
        return {};
    }
    return control;
}
