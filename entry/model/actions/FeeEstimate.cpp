#include "entry/model/actions/FeeEstimate.h"

#include "core/data/DealColumns.h"
#include "core/MainWindowServices.h"
#include "core/config/ErrorText.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <stdexcept>

namespace {

// The values every estimate sends whatever the deal holds (an owner-paid
// passenger car with the standard taxes and no warranty); the deal gets its
// own back afterwards, as it gets every other field back.
const char* const FixedFields[] = {"OwnExempt", "VehRecallInd", "VehType", "ExtraTax", "LocalTax", "Warranty"};
const char* const FixedValues[] = {"P", "Y", "A", "STNDRD", "120000", "ZZ"};

// The eight fields of a lienholder, "%1" its number.
const char* const LienFields[] = {"Lien%1LastName", "Lien%1Date", "Lien%1Code", "Lien%1Address",
                                  "Lien%1ZIP",      "Lien%1City", "Lien%1State", "Lien%1Amount"};

QString storageDate(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(); }

} // namespace

FeeEstimate::FeeEstimate(DealSession& session, RegEntryController& controller)
    : session_(session), controller_(controller) {}

QDate FeeEstimate::PlateExpDateOf(const QDate& date, int months) {
    // QDate::addMonths keeps the day, or takes the month's last day when the
    // day is not in it (29 February plus 12 months is 28 February).
    return date.isValid() ? date.addMonths(months) : QDate();
}

bool FeeEstimate::locate(const QString& control) { return deal_.Find(control); }

void FeeEstimate::setWindowEnabled(bool enabled) {
    if (port.setBarsEnabled)
        port.setBarsEnabled(enabled);
    MainWindow().SetNavigationEnabled(enabled);
}

void FeeEstimate::btnEstimatedFeesClick() {
    if (controller_.hostBusy())
        return;
    setWindowEnabled(false);
    KeptDealRows kept;
    bool restoreDue = false;
    bool shown = false;
    const auto fail = [&](const QString& what, bool show) {
        const QString text = ErrorText(std::current_exception());
        MainWindow().LogError(QStringLiteral("%1 of %2: %3").arg(what, kept.control, text));
        if (show && !shown) {
            shown = true;
            plat::ui().showMessage(QStringLiteral("The fee estimate could not be made: ") + text, plat::MsgIcon::Error);
        }
    };

    try {
        // The deal as the clerk sees it first (a deal gone meanwhile is
        // reported by the save).
        if (session_.SaveCurrentDeal(DealSession::SaveReason::Send)) {
            kept = KeptDealRows::Of(session_.snapshot().Control.str());
            if (kept.regt.isEmpty() || !locate(kept.control))
                throw std::runtime_error("the deal is no longer in the registration table");
            restoreDue = true;
            controller_.ClearMessages();

            const std::optional<FeeEstimateValues> values =
                port.askValues ? port.askValues(deal_, deal_.Deal()["Cost"].asString(),
                                                deal_.Deal()["TradeAmount"].asString())
                               : std::nullopt;
            if (values) {
                writeValues(*values);
                session_.model().setCaption(FieldId::lblTmpTagFeeEstMsg, QString());
                controller_.setHostBusy(true);
                markAndSend(kept);
            }
        }
    } catch (...) {
        fail(QStringLiteral("The fee estimate"), true);
    }

    if (restoreDue) {
        try {
            // The deal as it was before the estimate, field by field; the
            // host's message lines (the fee breakdown) stay.
            kept.putBack();
        } catch (...) {
            fail(QStringLiteral("The deal's values after the fee estimate"), true);
        }
    }
    // The window comes back whatever happened above.
    controller_.setHostBusy(false);
    if (restoreDue) {
        try {
            reload(kept);
        } catch (...) {
            fail(QStringLiteral("Reloading the deal after the fee estimate"), true);
        }
    }
    session_.setChecking(true);
    setWindowEnabled(true);
}

void FeeEstimate::writeValues(const FeeEstimateValues& v) {
    const QString control = session_.snapshot().Control.str();
    db::Table& t = deal_.Deal();
    db::Table& t2 = deal_.Detail();
    db::Transaction tx(t.database());
    if (!locate(control))
        throw std::runtime_error("the deal is no longer in the registration table");
    t.edit();
    try {
        const auto set = [&t](const char* field, const QString& value) {
            t[QString::fromLatin1(field)].setAsString(value);
        };
        const bool detail = t2.active() && t2.state() != db::DataSetState::Browse;
        const auto setDetail = [&](const char* field, const QString& value) {
            if (detail)
                t2[QString::fromLatin1(field)].setAsString(value);
        };
        const QString today = storageDate(plat::clock().today());

        set("PlateTagCode", v.plateTagCode);
        set("Cost", v.cost);
        set("TradeAmount", v.tradeAmount);
        set("ExemptNumber", v.exemptNumber);
        set("LienNames", v.lienNames);
        set("VehGrossWeight", v.grossWeight);
        set("Lien2FirstName", v.transferVin);
        set("LienCheck", v.lienCheck);
        set("Lien1MiddleName", v.ownershipDocType);
        set("Lien2MiddleName", v.ownershipDocJurisdiction);
        set("OutOfStateTitle", v.previousTitle);
        set("Lien1Id", v.acquisitionType);
        // The delivery date for a dealer acquisition, the paperwork-received
        // date for any other.
        if (v.acquisitionType == QLatin1String("MDDLR") || v.acquisitionType == QLatin1String("OOSDLR"))
            set("NotaryDate", today);
        else if (!v.acquisitionType.isEmpty())
            set("InsAgentPhone", today);

        set("Plate", v.plate);
        for (size_t i = 0; i < std::size(FixedFields); ++i)
            set(FixedFields[i], QString::fromLatin1(FixedValues[i]));
        set("RegMonths", v.regMonths);
        set(DealColumns::Sticker, v.sticker);
        setDetail("PlateType", v.newClass);

        if (v.lienNames == QLatin1String("1")) {
            writeLienholder(1, v.lien1Code);
        } else if (v.lienNames == QLatin1String("2")) {
            writeLienholder(1, v.lien1Code);
            writeLienholder(2, v.lien2Code);
        } else {
            for (int which : {1, 2})
                for (const char* field : LienFields)
                    t[QString::fromLatin1(field).arg(which)].clear();
        }

        const QDate expires = PlateExpDateOf(v.expirationDate, v.regMonths.trimmed().toInt());
        if (expires.isValid())
            set("PlateExpDate", storageDate(expires));
        const QString type = v.plateTagCode.trimmed().toUpper();
        if (type == QLatin1String("T") || type == QLatin1String("W")) {
            set("MultiExpDate", storageDate(v.expirationDate));
            setDetail("OldPlateType", v.previousClass);
            set("Unsticker", QStringLiteral("Unassigned"));
        }
        set("TradePlateType", v.previousClass);
        setDetail("PlateType", v.newClass);

        if (detail)
            t2.post();
        t.post();
    } catch (...) {
        if (t.state() != db::DataSetState::Browse)
            t.cancel();
        if (t2.active() && t2.state() != db::DataSetState::Browse)
            t2.cancel();
        throw;
    }
    tx.commit();
}

void FeeEstimate::writeLienholder(int which, const QString& code) {
    // The lienholder table is read with the code bound; a code it does not
    // hold leaves the deal's lienholder as it was.
    if (code.trimmed().isEmpty())
        return;
    db::Query q(QString::fromLatin1(db::Database::BaseAlias));
    q.addSql(QStringLiteral("select Name, Address, Zip, City, State, LienCode from Lien where LienCode = :Code"));
    q.setParam(QStringLiteral("Code"), code.trimmed());
    q.open();
    if (q.isEmpty()) {
        q.close();
        return;
    }
    db::Table& t = deal_.Deal();
    const auto set = [&t, which](const char* field, const QString& value) {
        t[QString::fromLatin1(field).arg(which)].setAsString(value);
    };
    set("Lien%1LastName", q["Name"].asString());
    set("Lien%1Date", storageDate(plat::clock().today()));
    set("Lien%1Code", q["LienCode"].asString());
    set("Lien%1Address", q["Address"].asString());
    set("Lien%1ZIP", q["Zip"].asString());
    set("Lien%1City", q["City"].asString());
    set("Lien%1State", q["State"].asString());
    set("Lien%1Amount", LienAmount());
    q.close();
}

void FeeEstimate::markAndSend(const KeptDealRows& kept) {
    db::Table& t = deal_.Deal();
    if (!locate(kept.control))
        throw std::runtime_error("the deal is no longer in the registration table");
    t.edit();
    try {
        t["TransType"].setAsString(QStringLiteral("PRLM"));
        t["Own1TimeState"].setAsString(QStringLiteral("FEE"));
        if (deal_.Detail().active() && deal_.Detail().state() != db::DataSetState::Browse)
            deal_.Detail().cancel(); // nothing of the second row changes here
        t.post();
    } catch (...) {
        if (t.state() != db::DataSetState::Browse)
            t.cancel();
        throw;
    }
    QStringList controls{kept.control};
    try {
        if (port.transmit)
            port.transmit(controls);
    } catch (...) {
        // The host shows its own errors; the restore still runs.
        MainWindow().LogError(QStringLiteral("The fee estimate of %1 was not sent: %2")
                                  .arg(kept.control, ErrorText(std::current_exception())));
    }
}

void FeeEstimate::reload(const KeptDealRows& kept) {
    // Both loaders fill the form again from the deal as the host left it;
    // nothing of the form is saved first (the deal holds what it should).
    if (session_.currentControl() != kept.control)
        return;
    session_.skipSave = true;
    session_.ControlComboChange();
    controller_.ShowMessages();
}
