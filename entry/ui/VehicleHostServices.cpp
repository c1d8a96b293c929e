/*
 * Runs VIN decodes and host inquiries for the vehicle page and hands them to the entry form as
 * hooks, next to thin forwards to the inventory services. Both inquiries go through inquire, which
 * stores a temporary row, has the host answer into it, lets a callback copy the values out and
 * then deletes the row. Standard exceptions are logged and turned into a default answer, so the
 * form need not handle them.
 */
#include "entry/ui/VehicleHostServices.h"

#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/data/TRegRecord.h"
#include "entry/model/fields/EntryHooks.h"
#include "host/InventoryServices.h"
#include "host/VinServices.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <exception>

namespace {

bool editing(const db::DataSet& ds) {
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// One inquiry row for `vin`: added, sent inside its own session, read by
// `read` when the session opened (with whether the answer was accepted),
// and deleted on every path. Returns whether the session opened. Three
// commits: the row with its request, the answer, the delete.
template <typename Read>
bool inquire(const QString& reference, const QString& requestor, const QString& vin, Read read) {
    db::Table inquiries(db::Database::CompanyAlias, "Inquiry");
    inquiries.open();
    // Stays invalid until the row is committed, so a failure before that point makes the cleanup
    // below skip the delete.
    db::Bookmark own;
    bool opened = false;
    try {
        {
            // The row and its request values are stored in one commit: another
            // station reading the inquiries sees the row whole or not at all.
            // The host is asked outside the transaction, so no lock on the
            // company's tables is held while it answers.
            db::Transaction tx(inquiries.database());
            TRegRecord::NewInquiry(inquiries, reference, requestor);
            inquiries.edit();
            inquiries["VINReq"].setAsString(vin);
            inquiries["Request"].setAsString(vin);
            inquiries["MakeReq"].setAsString(QString());
            inquiries["BatchSeq"].setAsString("M");
            inquiries["QEL4"].setAsString("F");
            inquiries["QEL5"].setAsString("F");
            inquiries.post();
            tx.commit();
            own = inquiries.bookmark();
        }

        // Zero from HostOpen means the session opened. Without an active company an empty code is
        // passed.
        opened = HostOpen(ActiveCompany ? ActiveCompany->QELCode : QString(), 0) == 0;
        bool accepted = false;
        // This inner try covers the send alone, so HostClose runs once whether SendOne returns or
        // throws; an exception from read comes after the close and reaches only the outer handler.
        try {
            if (opened)
                accepted = TInqHost::SendOne(inquiries);
        } catch (...) {
            HostClose();
            throw;
        }
        HostClose();
        // The session is already closed here, but the row still exists: read has to copy what it
        // needs before the delete below.
        if (opened)
            read(inquiries, accepted);
    } catch (...) {
        // A failure can leave the table in the middle of an edit; that is dropped before moving to
        // the row to be deleted.
        if (editing(inquiries))
            inquiries.cancel();
        if (own.isValid() && inquiries.gotoBookmark(own))
            inquiries.deleteRecord();
        throw;
    }
    if (own.isValid() && inquiries.gotoBookmark(own))
        inquiries.deleteRecord();
    inquiries.close();
    return opened;
}

} // namespace

VinDecodeValues VehicleHostServices::Decode(const QString& vin) {
    VinDecodeValues v;
    try {
        const VinDecodeResult r = ExplodeVin(vin);
        v.checkDigitValid = r.checkDigitValid;
        v.noMatch = r.noMatch;
        v.make = r.make.trimmed();
        v.body = r.body.trimmed();
        v.year = r.year.trimmed();
        v.model = r.model.trimmed();
        v.fuel = r.fuel.trimmed();
        v.vehicleType = r.vehicleType.trimmed();
        v.weight = r.weight;
    } catch (const std::exception& e) {
        MainWindow().LogError(
            QStringLiteral("The VIN %1 could not be decoded: %2").arg(vin, QString::fromLocal8Bit(e.what())));
        // Drops values copied before the failure, so the caller never gets a half-filled decode.
        v = VinDecodeValues();
    } catch (...) {
        MainWindow().LogError(QStringLiteral("The VIN %1 could not be decoded.").arg(vin));
        v = VinDecodeValues();
    }
    return v;
}

VinInquiryAnswer VehicleHostServices::VinInquiry(const QString& control, const QString& vin) {
    VinInquiryAnswer a;
    try {
        // The caller can tell three outcomes apart: no session, a session with a refused answer
        // (accepted false, the values left at their defaults), and an accepted answer with its
        // values.
        a.sessionOpened = inquire(control, control, vin, [&a](db::Table& row, bool accepted) {
            a.accepted = accepted;
            if (!accepted)
                return;
            a.odometer = row["Odometer"].asString();
            // The use type comes from the CurrentFee column and, below, the fuel from Power; the
            // names differ between row and answer.
            a.useType = row["CurrentFee"].asString().trimmed();
            a.fuel = row["Power"].asString().trimmed();
            a.color = row["Color"].asString().trimmed();
        });
    } catch (const std::exception& e) {
        MainWindow().LogError(
            QStringLiteral("The VIN inquiry for %1 failed: %2").arg(vin, QString::fromLocal8Bit(e.what())));
        // The callback may have filled the answer before the row's deletion failed, so the whole
        // answer is reset, sessionOpened included.
        a = VinInquiryAnswer();
    }
    return a;
}

TradeTitleAnswer VehicleHostServices::TradeTitleInquiry(const QString& vin) {
    TradeTitleAnswer a;
    const QString testInq = QStringLiteral("TESTINQ");
    try {
        a.sessionOpened = inquire(testInq, testInq, vin, [&a](db::Table& row, bool accepted) {
            // TradeTitleAnswer is given no accepted flag here: after a refusal sessionOpened is
            // true and the title and owner fields keep their defaults.
            if (!accepted)
                return;
            a.title = row["Title"].asString().trimmed();
            a.vin = row["VIN"].asString().trimmed();
            a.cond1 = row["Cond1"].asString().trimmed();
            a.ownLine1 = row["OwnLine1"].asString().trimmed();
            a.ownLine6 = row["OwnLine6"].asString().trimmed();
        });
    } catch (const std::exception& e) {
        MainWindow().LogError(
            QStringLiteral("The title inquiry for %1 failed: %2").arg(vin, QString::fromLocal8Bit(e.what())));
        a = TradeTitleAnswer();
    }
    return a;
}

void VehicleHostServices::Install(EntryHooks& hooks) {
    hooks.vehicle.decode = &VehicleHostServices::Decode;
    hooks.vehicle.vinInquiry = &VehicleHostServices::VinInquiry;
    hooks.vehicle.tradeTitleInquiry = &VehicleHostServices::TradeTitleInquiry;
    // Each hook asks for inventoryServices() when it is called, so nothing is held from the time
    // of Install.
    hooks.vehicle.masterIdOfDetail = [](int detailId) { return inventoryServices().MasterIdOfDetail(detailId); };
    hooks.vehicle.salvageCertSeries = [](int heldBatch) { return inventoryServices().SalvageCertSeries(heldBatch); };
    // serial and detailId are passed on by reference, so what the service writes to them reaches
    // the caller.
    hooks.vehicle.reserveNext = [](int series, QString& serial, int& detailId, const QString& control) {
        return inventoryServices().ReserveNextOfSeries(series, serial, detailId, control);
    };
    // Through the deal give-back, as the fourth item of a record of its own.
    hooks.vehicle.releaseItem = [](int detailId, const QString& control) {
        // The hook reports success as a bool: a result of 1 gives true, 0 gives false.
        return inventoryServices().ReleaseDealItems(DealItemsOf(0, 0, 0, detailId), control) > 0;
    };
    hooks.vehicle.availablePermits = [] { return inventoryServices().AvailablePermits(); };
    hooks.vehicle.reservePermit = [](const QString& serial, const QString& control) {
        return inventoryServices().ReservePermit(serial, control);
    };
}
