/*
 * Works out what the commit, address, name and admin-flags dialogs show, and turns the clerk's
 * answers into field changes. The view functions read rows and return text. The two Apply
 * functions each make one edit and post on the current reply row, taking entered values from the
 * deal row. Both rows must therefore stand on the same deal before a call. Money travels as whole
 * cents in text form and becomes dollars only for display. The control number functions at the end
 * go to the active company and its database instead of the rows.
 */
#include "host/workflow/transmit/TransmitDecisionRules.h"

#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace TransmitDecisionRules {

namespace {
QString valueOf(const db::DataSet& ds, const QString& name) {
    return ds[name].asString();
}
// Text that is not a whole number counts as 0, so an empty field or "12.50" gives 0, while " 1250
// " gives 1250.
qint64 cents(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

QString CentsText(qint64 value) {
    // 1205 splits into 12 and 5, and the two-digit format pads the 5 to give "12.05".
    const qint64 whole = value / 100;
    const qint64 rest = value % 100;
    return QString::asprintf("%lld.%2.2lld", static_cast<long long>(whole),
                             static_cast<long long>(rest < 0 ? -rest : rest));
}

QString CommitDealText(const QString& control, const db::DataSet* deal) {
    QString text = QStringLiteral("Deal ") + control;
    // The deal cursor may stand on another row. Comparing the control number keeps a different
    // owner's name out of the text.
    if (!deal || valueOf(*deal, "Control") != control)
        return text;
    QStringList name;
    // Blank parts are skipped, so an owner with only a last name gets no trailing comma.
    for (const char* field : {"Own1LastName", "Own1FirstName"})
        if (const QString part = valueOf(*deal, field).trimmed(); !part.isEmpty())
            name << part;
    if (!name.isEmpty())
        text += QStringLiteral(": ") + name.join(QStringLiteral(", "));
    return text;
}

CommitFees CommitFeeView(const db::DataSet& reply, const db::DataSet& deal, int companyType) {
    CommitFees view;
    view.plate = valueOf(reply, "Plate");
    // A temporary tag issues no sticker: its sticker is the one of the plate
    // it transfers.
    const QString kind = valueOf(reply, "PlateTagCode");
    if (kind != "X" && kind != "XI") view.sticker = valueOf(reply, DealColumns::Sticker);
    // RegFee lands in a different edit for kind "X" only; "XI" still uses edReg.
    const QString regEdit = kind == "X" ? "edTempTagFee" : "edReg";
    const QList<QPair<QString, QString>> mapping{{"EFTAmount", "edTotalFee"}, {"Fee3", "edTitleFee"},
                                                 {"RegFee", regEdit},         {"TransferFee", "edTransfer"},
                                                 {"LienFee", "edLien"},       {"Fee2", "edAdmin"},
                                                 {"Fee4", "edSurcharge"},     {"Fee5", "edMisc"},
                                                 {"LocalTax", "edExciseTax"}, {"Fee6", "edUnknown"}};
    // Every edit gets an entry first, in this order, so a fee the reply leaves empty still shows
    // as "0.00". An edit name in the mapping that is absent here would be dropped silently.
    for (const QString edit : {"edTitleFee", "edLien", "edTransfer", "edAdmin", "edMisc", "edReg",
                               "edSurcharge", "edTempTagFee", "edTotalFee", "edExciseTax", "edUnknown"})
        view.fees.append({edit, "0.00"});
    for (const auto& [field, edit] : mapping) {
        const QString value = valueOf(reply, field);
        if (value.isEmpty()) continue;
        for (auto& entry : view.fees)
            if (entry.first == edit) entry.second = CentsText(cents(value));
    }
    if (companyType == ctTitleService) {
        // The discount is computed from the deal's tax and body, not the reply's. Without Settings
        // it is 0, but it is still shown.
        const qint64 discount =
            Settings ? Settings->MvaDiscount(cents(valueOf(deal, "LocalTax")), valueOf(deal, "TradeBody")) : 0;
        view.showDiscount = true;
        // This text has no fixed decimals: 1250 cents reads "12.5" here, while the total goes
        // through CentsText. With an EFTAmount of 10000 the total becomes "112.50".
        view.discount = QString::number(double(discount) / 100.0);
        for (auto& entry : view.fees)
            if (entry.first == "edTotalFee")
                entry.second = CentsText(cents(valueOf(reply, "EFTAmount")) + discount);
    }
    return view;
}

QString OwnerLabel(const db::DataSet& reply) {
    // Only type "I" has its name parts joined; for other types the last name field alone is the
    // label.
    if (valueOf(reply, "Own1Type") == "I")
        return TRegDataModule::JoinNamesLastFirst(valueOf(reply, "Own1LastName"), valueOf(reply, "Own1FirstName"),
                                                  valueOf(reply, "Own1MiddleName"));
    return valueOf(reply, "Own1LastName");
}

QStringList AddressLines(const db::DataSet& row) {
    // The result has three lines even when fields are empty, and the separators of the third line
    // stay in place.
    return {valueOf(row, "OwnAddress1"), valueOf(row, "OwnAddress2"),
            valueOf(row, "OwnCity") + ", " + valueOf(row, "OwnCounty") + ", " + valueOf(row, "OwnState") + " " +
                valueOf(row, "OwnZIP")};
}

void ApplyAddressDecision(bool useEntered, const db::DataSet& deal, db::DataSet& reply) {
    reply.edit();
    if (useEntered) {
        // The reply's own address is overwritten only in this branch; otherwise the fields stay as
        // the host sent them.
        for (const char* f : {"OwnAddress1", "OwnAddress2", "OwnCity", "OwnCounty", "OwnState", "OwnZIP"})
            reply[f].setValue(deal[f].value());
        reply["OwnCheck"].setAsString("A");
    } else {
        reply["OwnCheck"].clear();
    }
    reply.post();
}

QStringList NameLines(const db::DataSet& row, int owner) {
    // Owners count from 0 but the field prefixes from 1, so owner 1 reads the Own2 fields.
    const QString p = owner == 1 ? "Own2" : "Own1";
    return {valueOf(row, p + "LastName"), valueOf(row, p + "FirstName"), valueOf(row, p + "MiddleName")};
}

QStringList NameReasons() {
    // The position in this list is the `reason` index that ApplyNameDecision turns into a code.
    // Reorder or extend both lists together.
    return {"Correction", "Divorce", "Married", "Add Name"};
}

bool NameExitEnabled(bool useDmv, int reason) {
    // Keeping the DMV name needs no reason. The entered name needs a chosen one, and -1 means none
    // is chosen.
    return useDmv || reason >= 0;
}

void ApplyNameDecision(int owner, bool useEntered, int reason, const db::DataSet& deal, db::DataSet& reply) {
    const QString p = owner == 1 ? "Own2" : "Own1";
    const QString change = owner == 1 ? "OwnChg2" : "OwnChg1";
    reply.edit();
    if (useEntered) {
        for (const QString part : {"LastName", "MiddleName", "FirstName"})
            reply[p + part].setValue(deal[p + part].value());
        static const QStringList codes{"A", "D", "M", "N"};
        // Reason 2 gives "M". An index outside the list, such as -1 or 4, gives "#" rather than
        // reading past its end.
        reply[change].setAsString(reason >= 0 && reason < codes.size() ? codes[reason] : "#");
    } else {
        reply[change].clear();
    }
    reply.post();
}

QString AdminFeesText(const QString& flagCount, const QString& feeCents) {
    const QString format =
        "There are %s Administrative Flags related to the VIN/Tag that has been supplied, which "
        "need to be cleared with a payment of %m before continuing with the transaction. Please "
        "selection one of the following options:";
    // The locale is fixed so that the workstation's regional settings don't alter the amount:
    // "123456" reads "$1,234.56".
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString money = us.toCurrencyString(double(cents(feeCents)) / 100.0, "$", 2);
    QString text = format;
    text.replace("%s", flagCount);
    text.replace("%m", money);
    return text;
}

QString TakeDefaultAdminControl() {
    if (!ActiveCompany || !ActiveCompany->UseAutoControl) return QString();
    return ActiveCompany->TakeControlNumber();
}

bool ControlNumberInUse(const QString& control) {
    // A blank number, or a missing data module, answers false without a query, so callers must
    // check for an empty number themselves.
    if (!RegDataModule || control.trimmed().isEmpty()) return false;
    db::Query q(db::Database::dbCompany());
    q.setSql("SELECT COUNT(*) AS N FROM Regt WHERE Control = :control");
    q.setParam("control", control.trimmed());
    q.open();
    // COUNT(*) returns one row even when nothing matches, so N can be read without testing for an
    // empty result.
    const bool used = q["N"].asInteger() > 0;
    q.close();
    return used;
}

} // namespace TransmitDecisionRules
