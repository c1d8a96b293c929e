/*
 * Keeps a deal's plate class, registration period and expiration dates in step with its type of
 * registration. The type decides the lists of periods and classes, the period decides the new
 * expiration, and the handlers then let the engine lay out the screen and recheck the fields
 * concerned. Changes that no longer fit the plates held release them, and leaving the class box
 * issues stock again, both through session hooks that may be unset. The methods share the deal
 * snapshot and the model's entry value, the text a box is compared with to see whether it changed.
 * The kind of deal is derived from the snapshot's type, so the type must be written there first.
 */
#include "entry/model/pages/PlatePage.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/pages/PlateClassStock.h"
#include "entry/model/pages/PlateRules.h"
#include "entry/model/pages/TempTagPage.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/EntryFieldHandlers.h"
#include "entry/model/rules/RenewalRules.h"
#include "platform/UiServices.h"

#include <QScopeGuard>

using F = FieldId;
using CodeSet::in;
using namespace DealPredicates;

const char* const PlatePage::kExpiredTooLong =
    "Registrations expired for more than 12 months cannot be transferred or renewed.";
const char* const PlatePage::kExpiredRenew = "Registrations expired. Please renew transfer the registration.";
const char* const PlatePage::kTooFarAhead =
    "Current expiration date cannot be more than 11 months in the future.\rChange Type of Registration to Transfer.";
const char* const PlatePage::kExpiresSoon =
    "Registrations expires in 2 months. Do you want to renew transfer the registration?";
const char* const PlatePage::kNotValidDate = "Value is not a valid date";
const char* const PlatePage::kMustBeRenewed = "This registration must be renewed";

namespace {

const QString kPlateDateFormat = QStringLiteral("yyyyMMdd");

// Empty or malformed text gives an invalid QDate, which callers test with isValid().
QDate plateDate(const QString& yyyymmdd) { return QDate::fromString(yyyymmdd.trimmed(), kPlateDateFormat); }

const QString kPlateItemDelimiter = QStringLiteral("|");

// The deal type's own registration periods (the box's design items).
const QStringList& platePeriodItems() {
    // CURRENT and NONEXP have the codes 0 and 00, equal as numbers, so codes must be compared as
    // text.
    static const QStringList items{QStringLiteral("1 YEAR|12"), QStringLiteral("2 YEAR|24"),
                                   QStringLiteral("3 YEAR|36"), QStringLiteral("CURRENT|0"),
                                   QStringLiteral("NONEXP|00")};
    return items;
}

// Whether a deal kind is one of `kinds`.
bool plateKindIn(quint8 kind, std::initializer_list<DealPredicates::Kind> kinds) {
    for (DealPredicates::Kind k : kinds)
        if (kind == k)
            return true;
    return false;
}

} // namespace

// The session is the QObject parent and deletes the page. The data module may be null: the class
// list is then empty and no class counts as one to switch.
PlatePage::PlatePage(DealSession& session, TRegDataModule* dataModule)
    : QObject(&session), s_(session), m_(session.model()), dm_(dataModule) {
    // The previous plate's gross weight is shown, never typed.
    m_.setEnabled(F::edTagStickerPlateGVW, false);
    m_.setHint(F::deTagStickerNewExpirationDate, QStringLiteral("Enter new expiration date (must within 3 to 27 months)"));
    installHandlers();
    installValidators();
}

// ---- helpers ----------------------------------------------------------------------------------

QDate PlatePage::today() const { return s_.engine().today(); }

// Works the kind out anew at each call and stores it in the snapshot, so a kind read earlier is
// stale once PlateTagCode changes.
quint8 PlatePage::dealKind() {
    SetDealKind(s_.snapshot());
    return s_.snapshot().DealKind;
}

QString PlatePage::status() const { return s_.snapshot().TransactionStatus.str().left(1); }

// A deal without a status counts as I: statusIn("IJNO") is true for it and statusIn("PTR") false.
bool PlatePage::statusIn(const char* letters) const {
    const QString st = status();
    return st.isEmpty() ? QByteArray(letters).contains('I') : QString::fromLatin1(letters).contains(st.at(0));
}

bool PlatePage::temporaryTitle() const {
    return s_.engine().dealField(QStringLiteral("PlateEmissionCode")) == QLatin1String("Y")
           || s_.engine().dealField(QStringLiteral("EmisTestType")) == QLatin1String("Y");
}

// Y and N both count: the test is whether the field holds an answer, not which one.
bool PlatePage::backedOut() const {
    return in(s_.engine().dealField(QStringLiteral("VehTransmissionType")), {"Y", "N"});
}

bool PlatePage::inventoryHeld() const { return InventoryChange::Held(s_); }

bool PlatePage::laserRegCert() const { return Settings ? Settings->LaserRegCert() : true; }

bool PlatePage::periodShown() const { return m_.effectivelyVisible(F::mcbTagStickerCurrentRegistrationPeriod); }

// Rechecks first, so the status belongs to the present content. Only vsValid passes: an optional
// field left blank does not, nor a field without a validation item.
bool PlatePage::countsAsValid(FieldId id) {
    s_.groups().recheck(id);
    const TValControlItem* item = s_.groups().item(id);
    return item && item->lastStatus() == vsValid;
}

QDate PlatePage::dateOf(FieldId id) const { return plateDate(m_.storage(id)); }

// An invalid date empties the box, so callers can pass on a missing date without a test of their
// own.
void PlatePage::setDate(FieldId id, const QDate& date) {
    if (date.isValid())
        m_.setStorage(id, date.toString(kPlateDateFormat));
    else
        m_.clear(id);
}

void PlatePage::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        s_.groups().recheck(id);
}

// This and the two methods below do nothing while their hook is unset.
void PlatePage::release() {
    const EntryHooks& h = s_.hooks();
    if (h.releaseDealInventory)
        h.releaseDealInventory();
}

void PlatePage::issue() {
    if (s_.hooks().issueInventory)
        s_.hooks().issueInventory();
}

void PlatePage::markUnstickerUnassigned() {
    if (s_.hooks().markUnstickerUnassigned)
        s_.hooks().markUnstickerUnassigned();
}

bool PlatePage::InventoryFromHost() const {
    const ScreenStateEngine& e = s_.engine();
    // The qualified name is needed: the member of the same name hides the namespace's function.
    return DealPredicates::InventoryFromHost(e.dealField(QStringLiteral("Own1Sex")), s_.snapshot().PlateIssueDate,
                                             status(), e.dealField(QStringLiteral("LienA1MiddleName")));
}

// ---- the deal-type list and the page ---------------------------------------------------------

void PlatePage::BuildRegistrationTypeList(const QString& code, const QString& specialUse) {
    // Transfer types are withheld from a temporary title and from special use L.
    const bool transferAllowed = !temporaryTitle() && specialUse != QLatin1String("L");
    m_.setItems(F::mcbPlateTagCode, PlateRules::RegistrationTypeItems(code, transferAllowed));
    m_.selectCode(F::mcbPlateTagCode, code);
    // The periods of the deal type, before the deal's own period is loaded
    // into the box; a tag-only deal outside a title service offers neither
    // CURRENT nor NONEXP.
    m_.setItems(F::mcbTagStickerCurrentRegistrationPeriod, PeriodItems(code));
    EntryFieldHandlers::filterRegistrationPeriods(m_, code, TCompany::TypeOfLetter(s_.engine().context().companyType));
}

// Brings lists, dates and group visibility in line with the deal shown. It runs when the page
// becomes active and through the TagStickerSheetShow hook; without a current deal it does nothing.
void PlatePage::TagStickerSheetShow() {
    if (showing_ || s_.currentIndex() < 0)
        return;
    // The steps below set fields and lay out the screen, which may call for the page again; the
    // flag stops that second pass. The scope guard lowers it on an exception too.
    showing_ = true;
    const auto done = qScopeGuard([this] { showing_ = false; });
    DealSnapshot& snap = s_.snapshot();
    BuildRegistrationTypeList(snap.PlateTagCode, m_.code(F::mcbVehSpecial));
    recheck({F::mcbPlateTagCode});
    const bool fromHost = InventoryFromHost();
    // An unsent deal is issued today: its dates follow from today, and its
    // issue date box shows the date once the clerk works on the deal.
    if (statusIn("IJ") && !fromHost) {
        // Must be set before the two calls: both can end in applyPeriod, which then counts from
        // today although the issue date box is left unwritten. The second call is needed because
        // ResetIssueDate returns early for transfers and renewals, before it sets a period.
        issuedToday_ = true;
        ResetIssueDate(false);
        DefaultRegistrationPeriod();
    }
    // Issues only while the deal has no sticker, so showing the page again does not issue a second
    // time.
    if (fromHost && statusIn("IJNO") && snap.Sticker.isEmpty() && in(snap.PlateTagCode, {"N", "W"})
        && !m_.code(F::mcbTagStickerCurrentRegistrationPeriod).isEmpty())
        issue();
    if (s_.hooks().showIssuedInventory)
        s_.hooks().showIssuedInventory();
    // CP shows the return group in place of the other three; X and XI show none of the four.
    const bool plateGroups = !in(snap.PlateTagCode, {"CP", "X", "XI"});
    for (FieldId g : {F::gbTagStickerCurrent, F::gbTagStickerPrevious, F::gbTagStickerNew})
        m_.setVisible(g, plateGroups);
    m_.setVisible(F::gbTagStickerReturn, snap.PlateTagCode.str() == QLatin1String("CP"));
    s_.engine().ApplyDealStateToScreen();
}

// Entering the page counts as a change of period, so the new expiration is worked out again from
// the deal's present dates.
void PlatePage::TagStickerSheetEnter() { mcbTagStickerCurrentRegistrationPeriodChange(); }

// Takes today as the issue date, written to the box only with showDate, and sets the period that
// follows from it. Transfers, renewals and KindL get no more than the date.
void PlatePage::ResetIssueDate(bool showDate) {
    const QDate now = today();
    if (showDate)
        setDate(F::dePlateIssueDate, now);
    const quint8 k = dealKind();
    // Without a deal type there is no registration to date yet.
    if (s_.snapshot().PlateTagCode.isEmpty() || plateKindIn(k, {KindT, KindW, KindL, KindGT, KindGW}))
        return;
    const int group = s_.engine().ClassGroupOf();
    const int weight = m_.text(F::edVehGVW).trimmed().toInt(); // 0 when not a number
    // Above 10000 (exactly 10000 does not count) a new expiration is set first.
    // DefaultRegistrationPeriod hands it to NewIssuePeriodCode, and applyPeriod may then write
    // over it.
    if (group != GroupG && group != GroupGF && weight > 10000) {
        const QDate current = dateOf(F::deTagStickerCurrentExpirationDate);
        const bool longExpired = current.isValid() && RenewalRules::MonthsFromNow(current, now) < -9;
        // A MonthsFromNow of -10 gives 24 months and -9 gives 12. KindN and KindNR get 12 whatever
        // the current expiration.
        const int months = longExpired && k != KindN && k != KindNR ? 24 : 12;
        setDate(F::deTagStickerNewExpirationDate, RenewalRules::EndOfMonthAfter(months, now));
    }
    DefaultRegistrationPeriod();
}

// Gives the period box the list and choice that fit the kind, then runs the box's change handler
// so that the new expiration follows. The lease period comes last and so wins over the kind's
// default, but only where the list offers it.
void PlatePage::DefaultRegistrationPeriod() {
    const F period = F::mcbTagStickerCurrentRegistrationPeriod;
    const quint8 k = dealKind();
    // A deal without a type yet (a new Title Registration) keeps the kind of
    // the deal shown before: it gets no period until the clerk chooses.
    if (s_.snapshot().PlateTagCode.isEmpty())
        return;
    if (k == KindN || k == KindNR) {
        // Stock from the host leaves period and expiration alone, and the lease period too.
        // Otherwise a list of fewer than 4 items is taken for a leftover: a transfer's has 1 and a
        // renewal's 3, a new issue's 5 before the company filter.
        if (InventoryFromHost())
            return;
        // Back from a transfer type on the same deal: the periods of a new issue again.
        if (m_.items(period).size() < 4)
            BuildRegistrationTypeList(s_.snapshot().PlateTagCode, m_.code(F::mcbVehSpecial));
        // The local name hides CodeSet::in up to the end of this block; the renewal branch below
        // uses the function again.
        PlateRules::PeriodInputs in;
        in.classGroup = s_.engine().ClassGroupOf();
        in.grossWeight = m_.text(F::edVehGVW).trimmed().toInt(); // 0 when not a number
        in.oneTonTruck = m_.checked(F::ckbEmisInspInd);
        in.newExpiration = dateOf(F::deTagStickerNewExpirationDate);
        in.today = today();
        const QString code = PlateRules::NewIssuePeriodCode(in);
        // The company filter may have removed the code from the list; the box is then emptied.
        if (MapItemList::indexOfCode(m_.items(period), code, kPlateItemDelimiter) >= 0)
            m_.selectCode(period, code);
        else
            m_.clear(period);
    } else if (k == KindT || k == KindGT) {
        m_.setItems(period, PeriodItems(QStringLiteral("T")));
        m_.selectCode(period, QStringLiteral("0"));
    } else if (k == KindW || k == KindGW) {
        // Read before the items are replaced. A choice of 12, 24 or 36 survives; another one, such
        // as 0 from a transfer, becomes 12.
        const QString kept = m_.code(period);
        m_.setItems(period, PeriodItems(QStringLiteral("W")));
        m_.selectCode(period, in(kept, {"12", "24", "36"}) ? kept : QStringLiteral("12"));
    }
    // Called outright for the kinds without a branch above as well: the expiration of X and XI is
    // set by way of it.
    mcbTagStickerCurrentRegistrationPeriodChange();
    if (s_.snapshot().Own1Type.str() == QLatin1String("L") && Settings) {
        const QString kept = m_.code(period);
        const QString lease = Settings->LeaseRegPeriod();
        if (!lease.isEmpty() && MapItemList::indexOfCode(m_.items(period), lease, kPlateItemDelimiter) >= 0) {
            m_.selectCode(period, lease);
            // The new expiration follows the lease period chosen.
            if (lease != kept)
                mcbTagStickerCurrentRegistrationPeriodChange();
        }
    }
}

QStringList PlatePage::PeriodItems(const QString& ptc) {
    if (ptc == QLatin1String("T") || ptc == QLatin1String("GT"))
        return {QStringLiteral("CURRENT|0")};
    // These labels lack the blank that the new issue's have (1YEAR, 1 YEAR), so compare periods by
    // code and not by text.
    if (ptc == QLatin1String("W") || ptc == QLatin1String("GW"))
        return {QStringLiteral("1YEAR|12"), QStringLiteral("2YEAR|24"), QStringLiteral("3YEAR|36")};
    return platePeriodItems();
}

void PlatePage::ClearPlatePage() {
    // The next deal counts from its own issue date until the page is shown for it as an unsent
    // deal.
    issuedToday_ = false;
    QList<FieldId> ids{F::mcbTagStickerCurrentRegistrationPeriod,
                       F::edTagStickerPlateGVW,
                       F::edTagStickerPlateGCW,
                       F::mcbTagStickerPreviousVehicleClass,
                       F::deTagStickerNewExpirationDate,
                       F::mcbTagStickerNewVehicleClass,
                       F::edTagStickerNewTagNumber,
                       F::edTagStickerSticker,
                       F::edTagStickerUnsticker,
                       F::deTagStickerCurrentExpirationDate,
                       F::edTagStickerCurrentTagNumber};
    if (s_.snapshot().PlateTagCode.str() == QLatin1String("UN"))
        ids << F::edtSalvageCertNum;
    // A disabled box keeps its content, as the gross weight does that the constructor disables.
    for (FieldId id : ids)
        if (m_.enabled(id))
            m_.clear(id);
}

QStringList PlatePage::plateTypes() const {
    QStringList types;
    if (dm_)
        dm_->FillPlateTypes(types);
    return types;
}

// New-issue kinds list the plate series in stock, or the data module's whole list once the status
// is P, T or R. Transfers and renewals take the whole list. The chosen code is read before the
// items are replaced and selected again after; kinds outside both groups leave the box as it is.
void PlatePage::RebuildPlateTypeList() {
    const F combo = F::mcbTagStickerNewVehicleClass;
    const DealSnapshot& snap = s_.snapshot();
    const quint8 k = dealKind();
    const bool fixedTypes = statusIn("PTR") && !status().isEmpty();
    if (plateKindIn(k, {KindN, KindNR, KindCP, KindSW, KindST})) {
        if (snap.PlateTagCode.isEmpty() && m_.activePage() == EntryPage::TagSticker) {
            // The deal type comes first.
            s_.engine().ValChange(F::mcbPlateTagCode);
            return;
        }
        const QStringList codes = PlateClassStock::AllowedTagCodes();
        if (codes.isEmpty()) {
            m_.setItems(combo, {});
            return;
        }
        const QString kept = m_.code(combo);
        if (fixedTypes) {
            m_.setItems(combo, plateTypes());
        } else {
            // This status comes from the deal row, not the snapshot. An empty one lists all series
            // here, unlike statusIn, where empty counts as I.
            const QString rowStatus = s_.engine().dealField(QStringLiteral("TransactionStatus"));
            const bool availableOnly = !rowStatus.isEmpty() && QStringLiteral("IJNO").contains(rowStatus.at(0));
            // The batch the deal's own plate came from. It keeps that series in the list when its
            // last item is the one held; without a plate id it is 0.
            const int heldBatch = s_.hooks().vehicle.masterIdOfDetail && snap.PlateId > 0
                                      ? s_.hooks().vehicle.masterIdOfDetail(snap.PlateId)
                                      : 0;
            QStringList items;
            QStringList offered;
            for (const PlateClassStock::Series& sr : PlateClassStock::PlateSeries(codes, availableOnly, heldBatch)) {
                items << sr.item;
                offered << sr.item.section(u'|', 1);
            }
            m_.setItems(combo, items);
            // The box tells the clerk which classes it cannot offer and why.
            m_.setHint(combo, PlateClassStock::StockHint(PlateClassStock::PlateStock(codes), offered));
        }
        if (kept.isEmpty())
            m_.clear(combo);
        else
            m_.selectCode(combo, kept);
        s_.engine().ValChange(combo);
    } else if (plateKindIn(k, {KindT, KindW, KindGT, KindGW})) {
        const QString kept = m_.code(combo);
        m_.setItems(combo, plateTypes());
        // The entry value still names the previous type here. The class is kept between transfer
        // and renewal types, and emptied when the deal comes from another type, whose class was
        // meant for a new plate.
        if (in(m_.entryValue(), {"RENEWAL TRANSFER", "TRANSFER", "TAG TRANSFER", "TAG TRANSFER RENEWAL"})
            && !kept.isEmpty())
            m_.selectCode(combo, kept);
        else
            m_.clear(combo);
        s_.engine().ValChange(combo);
    }
}

void PlatePage::SnapToMonthEnd(FieldId date) {
    const QString stored = m_.storage(date);
    if (stored.isEmpty())
        return;
    const QString snapped = RenewalRules::SnapToMonthEnd(stored);
    // Written only when the date moves, so a date already at its month's end causes no further
    // change: 20250214 becomes 20250228, and 20250228 stays.
    if (snapped != stored)
        m_.setStorage(date, snapped);
}

void PlatePage::CheckNewExpirationDate() {
    // Snapped before the tests, so they judge the date that will be stored.
    if (countsAsValid(F::deTagStickerNewExpirationDate))
        SnapToMonthEnd(F::deTagStickerNewExpirationDate);
    const QDate date = dateOf(F::deTagStickerNewExpirationDate);
    // Nothing entered is not an invalid date: the box's own check shows it.
    if (!date.isValid())
        return;
    QString refusal;
    // -121 months is refused as no valid date; -120 goes on to the test for the current month.
    if (RenewalRules::MonthsFromNow(date, today()) < -120)
        refusal = QString::fromLatin1(kNotValidDate);
    else if (PlateRules::MonthsBetween(date, today()) == 0)
        refusal = QString::fromLatin1(kMustBeRenewed);
    if (refusal.isEmpty())
        return;
    plat::ui().showMessage(refusal, plat::MsgIcon::Error);
    m_.refuseExit();
}

// ---- handlers -----------------------------------------------------------------------------

void PlatePage::mcbPlateTagCodeChange() {
    // Runs for the clerk's changes and for those made by code. The order matters: settle or undo
    // the change, write the type to the snapshot, derive the kind from it, and only then build
    // lists and dates.
    DealSnapshot& snap = s_.snapshot();
    // Without an entry value the deal's stored type stands in, so that a first change is noticed
    // too.
    if (m_.entryValue().isEmpty())
        m_.setEntryValue(PlateRules::EntryDescriptionOf(snap.PlateTagCode));
    const QString entered = m_.entryValue();
    if (m_.text(F::mcbPlateTagCode) != entered && !InventoryFromHost()) {
        const EntryHooks& h = s_.hooks();
        // An unset confirmation hook counts as a yes.
        const bool confirmed =
            !h.confirmInventoryChange || h.confirmInventoryChange(QStringLiteral("Type of Registration?"));
        if (confirmed) {
            if (h.clearIssuedNumbers)
                h.clearIssuedNumbers(false);
        } else {
            // Refused: the former type is selected again by its description. Should the list lack
            // it, the snapshot still holds the old code, since it is written only further down.
            const QString code = MapItemList::codeOfDescription(m_.items(F::mcbPlateTagCode), entered, kPlateItemDelimiter);
            if (!code.isEmpty())
                m_.selectCode(F::mcbPlateTagCode, code);
            else
                m_.selectCode(F::mcbPlateTagCode, snap.PlateTagCode);
        }
    }
    // A deal of type LD or L keeps its code whatever the box shows.
    if (!in(snap.PlateTagCode, {"LD", "L"}))
        snap.PlateTagCode = m_.code(F::mcbPlateTagCode);
    const quint8 k = dealKind();
    // Needs the focus as well as a new text, so a type selected while a deal loads does not count.
    // After a refusal the text equals the entry value again, and this is false.
    const bool clerksChange = m_.focused() == F::mcbPlateTagCode && m_.text(F::mcbPlateTagCode) != m_.entryValue();
    if (clerksChange) {
        // Before the entry value moves on, because the rebuild reads the previous type from it.
        RebuildPlateTypeList();
        m_.setEntryValue(m_.text(F::mcbPlateTagCode));
    }
    m_.setCaption(F::dePlateIssueDate, PlateRules::IssueDateCaption(k));
    DefaultRegistrationPeriod();
    // A new issue the clerk chose is dated today at once, as leaving the box
    // dates it: the period and new expiration shown are those the deal
    // stores, not ones worked out from the previous type's expiration.
    if (clerksChange && plateKindIn(k, {KindN, KindNR}))
        ResetIssueDate();
    s_.engine().ApplyDealStateToScreen();
    recheck({F::mcbPlateTagCode});
}

void PlatePage::mcbPlateTagCodeExit() {
    const QString entered = m_.entryValue();
    const bool fromHost = InventoryFromHost();
    if (!entered.isEmpty() && entered != m_.text(F::mcbPlateTagCode) && !fromHost)
        release();
    const QString enteredCode = MapItemList::codeOfDescription(m_.items(F::mcbPlateTagCode), entered, kPlateItemDelimiter);
    // A second reason to release: type N or NR shows a new tag number while PlateId is 0 or less,
    // so no plate record stands behind the number.
    if (in(enteredCode, {"N", "NR"}) && !m_.text(F::edTagStickerNewTagNumber).isEmpty()
        && s_.snapshot().PlateId <= 0 && !fromHost)
        release();
    const quint8 k = dealKind();
    if (k == KindN) {
        ResetIssueDate();
    } else if (plateKindIn(k, {KindT, KindW, KindGT, KindGW})) {
        // The rule for the current expiration depends on the kind, so its last status may no
        // longer hold.
        recheck({F::deTagStickerCurrentExpirationDate, F::mcbTagStickerPreviousVehicleClass});
    } else if (k == KindNR) {
        ResetIssueDate();
        RebuildPlateTypeList();
    }
    if (fromHost && k == KindT && PlateRules::UnstickerNotFromInventory(QStringLiteral("UNSTICKER"), laserRegCert()))
        markUnstickerUnassigned();
}

// GT becomes GW and any other type W. The change handler is called outright, so the snapshot's
// type and the period list have followed before the caller goes on.
void PlatePage::switchTransferToRenewal() {
    const QString now = m_.code(F::mcbPlateTagCode);
    const QString renewal = now == QLatin1String("GT") ? QStringLiteral("GW") : QStringLiteral("W");
    m_.selectCode(F::mcbPlateTagCode, renewal);
    mcbPlateTagCodeChange();
}

// Typing only rechecks. Messages, the move to the month's end and the switch to a renewal wait
// until the box is left.
void PlatePage::deTagStickerCurrentExpirationDateChange() {
    recheck({F::deTagStickerCurrentExpirationDate, F::mcbTagStickerCurrentRegistrationPeriod,
             F::deTagStickerNewExpirationDate});
}

// Judges the date by its months from today, after moving it to the month's end. -13 is refused for
// each kind. On a transfer, -12 to -1 switches to a renewal with a notice, and 0 to 2 asks first.
// On a renewal, 12 or more is refused. Other combinations pass without a message.
void PlatePage::deTagStickerCurrentExpirationDateExit() {
    SnapToMonthEnd(F::deTagStickerCurrentExpirationDate);
    const QDate date = dateOf(F::deTagStickerCurrentExpirationDate);
    if (date.isValid()) {
        const int m = RenewalRules::MonthsFromNow(date, today());
        const quint8 k = dealKind();
        const bool transfer = k == KindT || k == KindGT;
        if (m < -12) {
            plat::ui().showMessage(QString::fromLatin1(kExpiredTooLong), plat::MsgIcon::Error);
            m_.refuseExit();
        } else if (m < 0 && transfer) {
            plat::ui().showMessage(QString::fromLatin1(kExpiredRenew), plat::MsgIcon::Information);
            switchTransferToRenewal();
        } else if (m >= 3) {
            if ((k == KindW || k == KindGW) && m > 11) {
                plat::ui().showMessage(QString::fromLatin1(kTooFarAhead), plat::MsgIcon::Error);
                m_.refuseExit();
            }
        } else if (m >= 0 && transfer) {
            if (plat::ui().ask(QString::fromLatin1(kExpiresSoon), plat::MsgIcon::Information,
                               plat::BtnOk | plat::BtnCancel, plat::BtnOk)
                == plat::BtnOk)
                switchTransferToRenewal();
        }
        if (m_.storage(F::deTagStickerCurrentExpirationDate) != m_.entryValue()) {
            // From here the entry value holds the text of the registration type instead of this
            // box's, the form in which RebuildPlateTypeList reads it.
            m_.setEntryValue(m_.text(F::mcbPlateTagCode));
            release();
        }
    }
    // Read again, since a transfer may have become a renewal above. Only a deal that is still a
    // transfer takes over the current expiration; without a valid one its new expiration is
    // emptied.
    const quint8 k = dealKind();
    if (k == KindT || k == KindGT)
        setDate(F::deTagStickerNewExpirationDate, dateOf(F::deTagStickerCurrentExpirationDate));
    recheck({F::mcbTagStickerCurrentRegistrationPeriod, F::edTagStickerCurrentTagNumber});
}

// Works out the new expiration from the period code and a base date. A new issue counts from the
// issue date. Transfers and renewals count from the current expiration, so code 24 on a W deal
// adds its 24 months to that date; when the plate must be switched they count from the issue date
// instead.
void PlatePage::applyPeriod() {
    if (s_.snapshot().PlateTagCode.isEmpty())
        return;
    const QString code = m_.code(F::mcbTagStickerCurrentRegistrationPeriod);
    // Both 0 and 00 give 0 months, so the branches below test the code's text.
    const int months = code.toInt();
    const quint8 k = dealKind();
    const QDate now = today();
    const bool temp = temporaryTitle();
    // Showing an unsent deal leaves the issue date box unwritten, so today stands in for it.
    const QDate issueDate = issuedToday_ ? now : dateOf(F::dePlateIssueDate);
    const QDate current = dateOf(F::deTagStickerCurrentExpirationDate);
    const F next = F::deTagStickerNewExpirationDate;
    if (k == KindN || k == KindNR) {
        // A new issue without expiry has no date to show.
        if (code == QLatin1String("00"))
            m_.clear(next);
        else
            setDate(next, PlateRules::NewExpirationFrom(months, issueDate, temp, now));
    } else if (plateKindIn(k, {KindT, KindW, KindGT, KindGW})) {
        if (plateSwitchNeeded()) {
            // Only CURRENT keeps to the old expiration when the plate is switched. A yearly period
            // counts from the issue date, and while the period box is hidden the date is emptied.
            if (code == QLatin1String("0"))
                setDate(next, PlateRules::NewExpirationFrom(0, current, temp, now));
            else if (periodShown())
                setDate(next, PlateRules::NewExpirationFrom(months, issueDate, temp, now));
            else
                m_.clear(next);
        } else {
            // Without a switch the bases are the other way round: 00 takes the issue date with 0
            // months, a yearly period the current expiration.
            if (code == QLatin1String("00"))
                setDate(next, PlateRules::NewExpirationFrom(0, issueDate, temp, now));
            else if (periodShown())
                setDate(next, PlateRules::NewExpirationFrom(months, current, temp, now));
            else
                m_.clear(next);
        }
    } else if ((k == KindX || k == KindXI) && !s_.lookedAtOnly()) {
        // A 60-day tag only looked at shows the expiration it holds (a page
        // entered does not move it); it follows the delivery date with the
        // clerk's work.
        const QDate expires = TempTagPage::Expiration(k == KindXI ? QStringLiteral("XI") : QStringLiteral("X"),
                                                      dateOf(F::deDeliveryDate), m_.code(F::mcb60dayNewStatus));
        // Tested here because setDate would empty the box on an invalid date; the expiration shown
        // is to stay.
        if (expires.isValid())
            setDate(F::de60dayPlateExpDate, expires);
    }
}

// Whether the previous class calls for a new plate. An empty previous class, or one of the same
// family as the vehicle's, answers no before the list is read.
bool PlatePage::plateSwitchNeeded() const {
    const QString previous = m_.code(F::mcbTagStickerPreviousVehicleClass);
    if (previous.isEmpty() || SameClassFamily(m_.code(F::mcbVehicleClass), previous) || !dm_)
        return false;
    try {
        return dm_->IsPlateSwitchCode(previous);
    } catch (const std::exception& e) {
        // Without the list no class counts as one to switch; the log says why.
        MainWindow().LogError(QStringLiteral("The plate-switch list could not be read: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void PlatePage::mcbTagStickerCurrentRegistrationPeriodChange() {
    // Deals in another status keep the dates they hold, also when the page is merely entered.
    if (!statusIn("IJNO"))
        return;
    applyPeriod();
    s_.engine().ApplyDealStateToScreen();
    // After applyPeriod, so that the rules judge the new expiration and not the one before it.
    recheck({F::mcbTagStickerCurrentRegistrationPeriod, F::deTagStickerNewExpirationDate});
}

void PlatePage::mcbTagStickerCurrentRegistrationPeriodExit() {
    // A new issue is not checked: its expiration was worked out from the period.
    if (dealKind() != KindN && periodShown())
        CheckNewExpirationDate();
    if (m_.text(F::mcbTagStickerCurrentRegistrationPeriod) != m_.entryValue()) {
        m_.setEntryValue(m_.text(F::mcbPlateTagCode));
        // The numbers held were issued for the old period, so they go back before new ones are
        // taken. Here only host stock of type N or W is issued again at once; otherwise leaving
        // the class box does it.
        release();
        if (InventoryFromHost() && statusIn("IJNO") && !m_.code(F::mcbTagStickerCurrentRegistrationPeriod).isEmpty()
            && in(s_.snapshot().PlateTagCode, {"N", "W"}))
            issue();
    }
}

void PlatePage::deTagStickerNewExpirationDateExit() {
    // Moved before the comparison, so another day of the same month is no change: with 20250630 on
    // entry, typing 20250612 ends at 20250630 again and nothing is released.
    SnapToMonthEnd(F::deTagStickerNewExpirationDate);
    if (m_.storage(F::deTagStickerNewExpirationDate) != m_.entryValue()) {
        m_.setEntryValue(m_.text(F::mcbPlateTagCode));
        release();
    }
    const quint8 k = dealKind();
    if (k != KindN && k != KindNR && periodShown())
        CheckNewExpirationDate();
}

// A new class gives back the stock held for the old one. A backed-out new issue also takes its
// replacement at once, by the correction chosen; other deals wait until the box is left.
void PlatePage::mcbTagStickerNewVehicleClassChange() {
    if (m_.text(F::mcbTagStickerNewVehicleClass) != m_.entryValue()) {
        // A class chosen over the stock another station gave the deal
        // meanwhile is refused before any of it changes here: the deal is
        // shown again as stored.
        if (s_.stockChangedElsewhere()) {
            for (FieldId id : {F::edTagStickerNewTagNumber, F::edTagStickerSticker, F::edTagStickerUnsticker})
                m_.clear(id);
            s_.refuseStaleStockChange();
            return;
        }
        m_.setEntryValue(m_.text(F::mcbPlateTagCode));
        if (inventoryHeld())
            release();
        if (backedOut() && dealKind() == KindN && !m_.code(F::mcbTagStickerNewVehicleClass).isEmpty()) {
            const QString correction = m_.text(F::cbCorrectionInv);
            m_.setEntryValue(correction);
            const bool scenarioZero =
                InventoryScenario(s_.snapshot().TransType, s_.snapshot().PlateTagCode) == Scenario::NewIssue;
            // An unsticker that does not come from inventory is only marked. In the new-issue
            // scenario the rest must still be issued, which the block below does.
            if (PlateRules::UnstickerNotFromInventory(correction, laserRegCert())) {
                markUnstickerUnassigned();
                if (scenarioZero) {
                    // The box reads STICKER only for the length of the issue. Both ways out set
                    // UNSTICKER again, so a failing issue does not leave the passing value behind.
                    m_.setText(F::cbCorrectionInv, QStringLiteral("STICKER"));
                    try {
                        issue();
                    } catch (...) {
                        m_.setText(F::cbCorrectionInv, QStringLiteral("UNSTICKER"));
                        throw;
                    }
                    m_.setText(F::cbCorrectionInv, QStringLiteral("UNSTICKER"));
                }
            } else if (scenarioZero) {
                issue();
            }
            recheck({F::cbCorrectionInv});
        }
    }
    recheck({F::mcbTagStickerNewVehicleClass});
}

// Stores the class and issues stock, provided the date that governs the kind is valid: the current
// expiration for renewals, transfers and backed-out new issues, the new expiration for the others.
// A date that is merely optional does not pass.
void PlatePage::mcbTagStickerNewVehicleClassExit() {
    const quint8 k = dealKind();
    DealSnapshot& snap = s_.snapshot();
    const QString code = m_.code(F::mcbTagStickerNewVehicleClass);
    if (k == KindW || k == KindGW) {
        // Stored ahead of the date test, so the snapshot has the class even when nothing is
        // issued.
        snap.PlateType = code;
        if (countsAsValid(F::deTagStickerCurrentExpirationDate))
            issue();
    } else if (k == KindT || k == KindGT || (k == KindN && backedOut())) {
        snap.PlateType = code;
        if (countsAsValid(F::deTagStickerCurrentExpirationDate)) {
            // The deal gets either the mark or an issue, not both.
            if (PlateRules::UnstickerNotFromInventory(QStringLiteral("UNSTICKER"), laserRegCert()))
                markUnstickerUnassigned();
            else
                issue();
        }
    } else if (countsAsValid(F::deTagStickerNewExpirationDate)) {
        issue();
    }
}

void PlatePage::edTagStickerNewTagNumberExit() { s_.snapshot().Plate = m_.text(F::edTagStickerNewTagNumber); }

// Writes the same snapshot field as the new tag number's exit, so the box left last decides.
// Leaving the reprint count runs it too.
void PlatePage::edTagStickerCurrentTagNumberExit() {
    s_.snapshot().Plate = m_.text(F::edTagStickerCurrentTagNumber);
}

void PlatePage::edTagStickerPlateGVWChange() {
    const QString shown = s_.snapshot().PrevGrossWeight;
    // The comparison ends the loop: setting the text may bring this handler back, and the second
    // time the texts agree.
    if (m_.text(F::edTagStickerPlateGVW) != shown)
        m_.setText(F::edTagStickerPlateGVW, shown);
}

// ---- installation --------------------------------------------------------------------------

void PlatePage::installHandlers() {
    // The lambdas keep a plain this in the session's hooks, so the page must live as long as those
    // hooks can be called.
    DealPageHooks& ph = s_.pageHooks();
    EntryHooks& h = s_.hooks();
    ph.set(DealHook::ClearPlatePage, [this](const DealHookCall&) { ClearPlatePage(); });
    // The Admin Flags page names the deal's tag type from the same list.
    h.tagTypeList = [this] { return plateTypes(); };
    h.plateSwitchNeeded = [this] { return plateSwitchNeeded(); };
    // The argument is "code/special use": "N/L" gives N and L, and without a slash the special use
    // is empty.
    ph.set(DealHook::BuildRegistrationTypeList, [this](const DealHookCall& c) {
        BuildRegistrationTypeList(c.arg.section(u'/', 0, 0), c.arg.section(u'/', 1, 1));
    });
    ph.set(DealHook::TagStickerSheetShow, [this](const DealHookCall&) { TagStickerSheetShow(); });
    ph.set(DealHook::PlateGvwChange, [this](const DealHookCall&) { edTagStickerPlateGVWChange(); });
    ph.set(DealHook::RebuildPlateTypeList, [this](const DealHookCall&) { RebuildPlateTypeList(); });

    // The page shown by the clerk: its lists and dates for the deal.
    connect(&m_, &FieldModel::activePageChanged, this, [this](EntryPage page) {
        if (page == EntryPage::TagSticker && s_.engine().screenReady())
            TagStickerSheetShow();
    });
    // Entering the page from a field of another page.
    connect(&m_, &FieldModel::fieldEntered, this, [this](FieldId id) {
        const EntryPage page = ControlRegistry::def(id).page;
        // Only crossing over from another page counts as entering; moving between fields of this
        // page does not. The last page must be stored after the test.
        if (page == EntryPage::TagSticker && lastPage_ != EntryPage::TagSticker && s_.currentIndex() >= 0)
            TagStickerSheetEnter();
        lastPage_ = page;
    });
    // Another deal's first field of the page is an entry of the page again.
    connect(&s_, &DealSession::anotherDealShown, this, [this] { lastPage_ = EntryPage::Shell; });

    h.addChangeHandler(F::mcbPlateTagCode, [this](FieldModel&, FieldId) { mcbPlateTagCodeChange(); });
    h.addExitHandler(F::mcbPlateTagCode, [this](FieldModel&, FieldId) { mcbPlateTagCodeExit(); });
    h.addChangeHandler(F::deTagStickerCurrentExpirationDate,
                       [this](FieldModel&, FieldId) { deTagStickerCurrentExpirationDateChange(); });
    h.addExitHandler(F::deTagStickerCurrentExpirationDate,
                     [this](FieldModel&, FieldId) { deTagStickerCurrentExpirationDateExit(); });
    h.addChangeHandler(F::mcbTagStickerCurrentRegistrationPeriod,
                       [this](FieldModel&, FieldId) { mcbTagStickerCurrentRegistrationPeriodChange(); });
    h.addExitHandler(F::mcbTagStickerCurrentRegistrationPeriod,
                     [this](FieldModel&, FieldId) { mcbTagStickerCurrentRegistrationPeriodExit(); });
    h.addExitHandler(F::deTagStickerNewExpirationDate,
                     [this](FieldModel&, FieldId) { deTagStickerNewExpirationDateExit(); });
    h.addChangeHandler(F::mcbTagStickerNewVehicleClass,
                       [this](FieldModel&, FieldId) { mcbTagStickerNewVehicleClassChange(); });
    h.addExitHandler(F::mcbTagStickerNewVehicleClass,
                     [this](FieldModel&, FieldId) { mcbTagStickerNewVehicleClassExit(); });
    h.addExitHandler(F::edTagStickerNewTagNumber, [this](FieldModel&, FieldId) { edTagStickerNewTagNumberExit(); });
    // A returned tag expires, as every expiration on the page, at its month's end.
    h.addExitHandler(F::deTagStickerReturnExpirationDate, [this](FieldModel&, FieldId id) { SnapToMonthEnd(id); });
    // The current tag number and the reprint count of the transferred plate.
    for (FieldId id : {F::edTagStickerCurrentTagNumber, F::edNumberofReprints})
        h.addExitHandler(id, [this](FieldModel&, FieldId) { edTagStickerCurrentTagNumberExit(); });
    h.addChangeHandler(F::edTagStickerPlateGVW, [this](FieldModel&, FieldId) { edTagStickerPlateGVWChange(); });
    // A temporary tag's expiration follows its delivery date.
    h.addExitHandler(F::deDeliveryDate, [this](FieldModel&, FieldId) {
        // Only these types take their expiration from the delivery date. Going through the
        // period's handler keeps its status test, layout and recheck.
        if (in(s_.snapshot().PlateTagCode, {"X", "XI"}))
            mcbTagStickerCurrentRegistrationPeriodChange();
    });
}

// These rules run when a field is rechecked. They read the boxes at that moment and only report a
// status, so a handler must write its fields before it asks for the recheck.
void PlatePage::installValidators() {
    EntryHooks& h = s_.hooks();
    h.setValidator(F::deTagStickerNewExpirationDate, [this](TValControlItem*, EntryControl*, TValStatus& st) {
        st = PlateRules::NewExpirationStatus(m_.storage(F::deTagStickerNewExpirationDate));
    });
    h.setValidator(F::deTagStickerCurrentExpirationDate, [this](TValControlItem*, EntryControl*, TValStatus& st) {
        PlateRules::CurrentExpirationInputs in;
        in.dealKind = dealKind();
        // The text goes along with the date because an empty box and a malformed entry both give
        // an invalid date; only the text tells them apart.
        in.text = m_.storage(F::deTagStickerCurrentExpirationDate);
        in.date = dateOf(F::deTagStickerCurrentExpirationDate);
        in.previousClass = m_.code(F::mcbTagStickerPreviousVehicleClass);
        in.newClass = m_.code(F::mcbTagStickerNewVehicleClass);
        in.vehicleClass = m_.code(F::mcbVehicleClass);
        in.today = today();
        st = PlateRules::CurrentExpirationStatus(in);
    });
    h.setValidator(F::mcbTagStickerNewVehicleClass, [this](TValControlItem*, EntryControl*, TValStatus& st) {
        PlateRules::NewClassInputs in;
        in.dealKind = dealKind();
        // The rule gets only whether a class is chosen, not which one.
        in.classChosen = !m_.code(F::mcbTagStickerNewVehicleClass).isEmpty();
        in.inventoryHeld = inventoryHeld();
        in.backedOut = backedOut();
        in.laserRegCert = laserRegCert();
        st = PlateRules::NewClassStatus(in);
    });
    h.setValidator(F::edVINOriginal, [this](TValControlItem*, EntryControl* c, TValStatus& st) {
        // The type comes from the snapshot, so mcbPlateTagCodeChange must have stored it before
        // this rule is asked. GT and GW may leave the box blank.
        st = in(s_.snapshot().PlateTagCode, {"GT", "GW"}) ? vsOptional : TValControlItem::BlankStatus(c);
    });
}
