/*
 * Looks up the title of a trade-in VIN when the clerk leaves its box and, if the clerk accepts,
 * ticks the title check box and fills the title number. The exit handler compares the box with the
 * VIN that VinEntry remembered at entry, so an unchanged or blank VIN sends nothing. Two static
 * key filters go with it.
 */
#include "entry/model/vehicle/TradeIns.h"

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/vehicle/VinEntry.h"
#include "platform/UiServices.h"

using F = FieldId;

namespace {
bool controlKey(QChar key) {
    const ushort u = key.unicode();
    return u == 8 || u == 3 || u == 22 || u == 24 || u == 26;
}
} // namespace

TradeIns::TradeIns(FieldModel& model, EntryHooks& hooks, VinEntry& vin, QObject* parent)
    : QObject(parent), model_(model), hooks_(hooks), vin_(vin) {}

void TradeIns::install() {
    for (FieldId id : {F::edtTrade1Vin, F::edtTrade2Vin})
        hooks_.addExitHandler(id, [this](FieldModel&, FieldId edit) { tradeVinExit(edit); });
}

bool TradeIns::AlphaNumericKey(QChar key) {
    const ushort u = key.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || controlKey(key);
}

bool TradeIns::TradeTitleKey(QChar key) {
    const ushort u = key.unicode();
    if ((u >= '0' && u <= '9') || controlKey(key))
        return true;
    // Codes from 128 up are refused before the letter test; a typed 'e' passes as 'E'.
    return u < 128 && QStringLiteral("EMPT").contains(key.toUpper());
}

void TradeIns::tradeVinExit(FieldId edit) {
    const QString text = model_.text(edit);
    if (text != vin_.vinAtEntry() && !text.trimmed().isEmpty())
        tradeVINInquiry(edit);
    // Cleared after every exit, inquiry or not, so one box's VIN is not compared with the other's.
    vin_.clearVinAtEntry();
}

QString TradeIns::OfferText(const TradeTitleAnswer& a) {
    const QString owner = a.cond1 == QLatin1String("LEASED") ? a.ownLine6 : a.ownLine1;
    return QStringList{QStringLiteral("MD Title found for VIN# ") + a.vin, QStringLiteral("Title# ") + a.title,
                       QStringLiteral("Owner ") + owner, QString(), QStringLiteral("Do you want to use this?")}
        .join(QLatin1Char('\n'));
}

bool TradeIns::tradeVINInquiry(FieldId edit) {
    // Counts attempts, including those where no session opens.
    ++sent_;
    const TradeTitleAnswer a = hooks_.vehicle.TradeTitleInquiry(model_.text(edit).trimmed());
    if (!a.sessionOpened || a.title.isEmpty())
        return false;
    const plat::UiButton answer =
        plat::ui().ask(OfferText(a), plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel, plat::BtnOk);
    if (answer != plat::BtnOk)
        return false;
    if (edit == F::edtTrade1Vin) {
        model_.setChecked(F::chkMDTitle1, true);
        model_.setText(F::edtTrade1Title, a.title);
    } else {
        model_.setChecked(F::chkMDTitle2, true);
        model_.setText(F::edtTrade2Title, a.title);
    }
    return true;
}
