/*
 * Keeps the entry form on one deal of a list: it saves the deal being left, finds the next one in
 * Regt, loads it into the shared field model and sets up pages, defaults and validation for it. A
 * switch runs from ControlComboChange to showCurrentDeal, with DealSave deciding whether the old
 * deal may be left. The snapshot names the deal on the screen, while current_ is the place in the
 * list, and the two differ during a switch. Validity changes come back through
 * StatusValGroupValChange and move the status letter in the snapshot and the list.
 */
#include "entry/model/pages/DealSession.h"

#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/AdminFlagsPage.h"
#include "entry/model/pages/BeneficiaryPage.h"
#include "entry/model/pages/CustomerInquiry.h"
#include "entry/model/pages/CustomerLookup.h"
#include "entry/model/pages/CapitalBoxes.h"
#include "entry/model/pages/DealLoaderEvents.h"
#include "entry/model/pages/InventoryIssue.h"
#include "entry/model/pages/LesseePage.h"
#include "entry/model/pages/LienPage.h"
#include "entry/model/pages/OwnerPage.h"
#include "entry/model/pages/PlatePage.h"
#include "entry/model/pages/RenewalPages.h"
#include "entry/model/pages/TempTagPage.h"

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QScopedValueRollback>

using F = FieldId;

namespace {

// Shell has no sheet of its own and gives FieldId::Count, which pageOpen reads as a page that
// cannot be open.
FieldId sheetOf(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return F::OwnerSheet;
    case EntryPage::Lessee: return F::LesseeSheet;
    case EntryPage::Vehicle: return F::VehicleSheet;
    case EntryPage::Lien: return F::LienSheet;
    case EntryPage::TagSticker: return F::TagStickerSheet;
    case EntryPage::Duplicate: return F::DuplicateTitleSheet;
    case EntryPage::Renewal: return F::RenewSheet;
    case EntryPage::AdminFlags: return F::shtAdminFees;
    case EntryPage::SafetyInspection: return F::SafetyInspectionSheet;
    case EntryPage::Beneficiary: return F::BeneficiarySheet;
    case EntryPage::Documents: return F::DocumentsSheet;
    case EntryPage::AddressChange: return F::tsAddCh;
    case EntryPage::Shell: break;
    }
    return F::Count;
}

// The pages ShowDealPages switches (the Lessee page follows the owner type).
const QList<EntryPage>& dealPageList() {
    static const QList<EntryPage> pages{EntryPage::Owner,      EntryPage::Vehicle,          EntryPage::Lien,
                                        EntryPage::TagSticker, EntryPage::Duplicate,        EntryPage::Renewal,
                                        EntryPage::AdminFlags, EntryPage::SafetyInspection, EntryPage::Beneficiary,
                                        EntryPage::Documents,  EntryPage::AddressChange};
    return pages;
}

// The nine company types (CompType letters).
bool knownCompanyType(QChar type) { return !type.isNull() && QStringLiteral("DRFLSVMBN").contains(type); }

} // namespace

DealSession::DealSession(TRegDataModule& dataModule, ScreenContext context, QObject* parent)
    : QObject(parent), dm_(dataModule), loaders_(model_, &hooks_), groups_(model_, &hooks_),
      engine_(model_, snap_, std::move(context)) {
    // Made before the loaders get their rows, because both rows live inside the DealSave object.
    // The callback lets a refused save have its deal read and shown again through this session.
    save_ = std::make_unique<DealSave>(*this, dm_, [this](const QString& control) { showAgain(control); });
    loaders_.setRows(&save_->regtRow(), &save_->regt2Row());
    engine_.useValidation(groups_);
    // Every change of an entry control re-applies the screen state first,
    // before the pages' own change handlers run.
    engine_.bindChangeEvents();
    // A reader the caller supplied is kept. The default one answers only for the deal in the
    // snapshot, and only while the Regt table stands on that same row; for any other control
    // number it gives an empty string rather than another deal's value.
    if (!engine_.context().dealField) {
        engine_.context().dealField = [this](const QString& control, const QString& field) {
            return control == snap_.Control.str() && ShownDeal::Table(dm_).active() &&
                           !ShownDeal::Table(dm_).isEmpty() &&
                           ShownDeal::Table(dm_)["Control"].asString() == control
                       ? regt(field)
                       : QString();
        };
    }
    // Gives the list the PlateTagCode of each control number it asks about. Three numbers give
    // "where Control in (:c0,:c1,:c2)" with c0 to c2 bound below. An empty list returns early,
    // since "in ()" is not valid SQL, and a number no longer in Regt is simply absent from the
    // map.
    list_.setTypeReader([](const QStringList& controls) {
        QMap<QString, QString> out;
        if (controls.isEmpty())
            return out;
        db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
        q.addSql(QStringLiteral("select Control, PlateTagCode from Regt"));
        // One read for the whole list, with every number bound.
        QStringList marks;
        for (int i = 0; i < controls.size(); ++i)
            marks << QStringLiteral(":c%1").arg(i);
        q.addSql(QStringLiteral("where Control in (%1)").arg(marks.join(u',')));
        for (int i = 0; i < controls.size(); ++i)
            q.setParam(QStringLiteral("c%1").arg(i), controls[i]);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out.insert(q["Control"].asString(), q["PlateTagCode"].asString());
        q.close();
        return out;
    });
    groups_.status()->OnValChange = [this](QObject*, bool valid) { StatusValGroupValChange(valid); };
    events_ = std::make_unique<DealLoaderEvents>(*this, dm_, *save_);
    // Has to come before hooks_.attach: DealSave must see a focus move before the page handlers
    // do, so that it can tell what those handlers complete from what the clerk changed.
    save_->followClerk();
    new CapitalBoxes(*this, *save_);
    // The pages' enter, change and exit handlers follow the model's events.
    hooks_.attach(model_);
    // Made before the renewal pages, which are given its place() object.
    addresses_ = std::make_unique<AddressPages>(*this, dm_);
    renewals_ = std::make_unique<RenewalPages>(*this, dm_, addresses_->place());
    // StoreNewDeal looks this page up with findChild, so it has to remain a QObject child of the
    // session.
    new OwnerPage(*this);
    plate_ = new PlatePage(*this, &dm_);
    new LesseePage(*this);
    new LienPage(*this, dm_);
    new BeneficiaryPage(*this);
    new CustomerLookup(*this, dm_);
    new CustomerInquiry(*this);
    new InventoryIssue(*this);
    new AdminFlagsPage(*this, dm_);
    new TempTagPage(*this, dm_);
}

// Defined here, where the classes held by unique_ptr are complete, as deleting them requires.
DealSession::~DealSession() = default;

QString DealSession::regt(const QString& field) const { return save_->regt(field); }

// ---- list and switch ----------------------------------------------------------

void DealSession::setCurrentIndex(int index) {
    // An index outside the list becomes -1, meaning no current deal. This only moves the index;
    // selectDeal also saves the old deal and shows the new one.
    current_ = index >= 0 && index < list_.count() ? index : -1;
}

QString DealSession::currentControl() const { return current_ >= 0 ? list_.at(current_).control : QString(); }

// The index moves before the save. The save still concerns the deal named by the snapshot, which
// changes only once the new deal has been found in Regt.
void DealSession::selectDeal(int index) {
    setCurrentIndex(index);
    ControlComboChange();
}

// The types are read again before counting, so that the ready count is taken from the list as
// refreshed.
void DealSession::RefreshListState() {
    list_.refreshTypes();
    readyCount_ = list_.readyCount(stationType(), engine_.context().tempTagCorrection);
    emit listChanged();
    if (current_ >= 0)
        pageHooks_.call(DealHook::ShowMessages);
}

void DealSession::ControlComboChange() {
    // A refused save leaves the clerk on the refused deal, shown again (or
    // still shown, in the box whose date it could not read).
    if (!skipSave && save_->save(true, SaveReason::Leave) == SaveResult::Refused) {
        // The list already points at the deal the clerk picked, so it is set back to the one still
        // on the screen. Example: the form shows item 2, the clerk picks item 5 and the save is
        // refused; current_ returns from 5 to 2. When showAgain has already moved it back, nothing
        // more is emitted.
        if (const int shown = list_.indexOf(snap_.Control.str()); shown >= 0 && shown != current_) {
            current_ = shown;
            emit listChanged();
        }
        return;
    }
    // skipSave holds for one switch only. A save that ends in DealGone also gets here, so the
    // picked deal is shown although the old one was not written.
    skipSave = false;
    showCurrentDeal();
}

void DealSession::showCurrentDeal() {
    // Comes first, so that box changes made while loading are not counted as the clerk's work. The
    // matching dealShown is near the end of this method.
    save_->dealLoading();
    if (current_ >= 0) {
        pageHooks_.call(DealHook::ClearPlatePage);
        if (!SelectDealLoader(currentControl())) {
            // The deal left Regt since the list was made: it leaves the list
            // and the next item is shown, or the form closes on an empty list.
            list_.removeAt(current_);
            emit listChanged();
            if (list_.isEmpty()) {
                current_ = -1;
                emit closeRequested();
                return;
            }
            // After the removal the same index already names the next deal; only a removed last
            // item needs the step back. Example: of three deals the one at index 2 goes, two are
            // left, and qMin(2, 1) gives 1.
            current_ = qMin(current_, list_.count() - 1);
            // The nested call goes straight to showing, without another save of the deal being
            // left. Each round takes one item off the list, so the recursion ends at a deal that
            // is found or at an empty list.
            skipSave = true;
            ControlComboChange();
            return;
        }
        // Showing the same deal again, as after a refused save, keeps its correction and notice
        // flags; only a different control number clears them. The test must therefore run before
        // shownControl_ is overwritten.
        if (currentControl() != shownControl_)
            forgetShownDeal();
        shownControl_ = currentControl();
        snap_.Control = currentControl();
        // The screen stays not ready until the values, pages and defaults below are in place; it
        // is set ready again just before the groups are validated.
        engine_.SetScreenReady(false);
        // Clears the boxes before the load, so that a box the loaders do not fill does not keep
        // the previous deal's value.
        ResetPageValues();
        loadShownDeal();
        // Items reserved for this deal number that its row does not hold (a
        // station stopped before saving them) go back to the stock.
        if (hooks_.giveBackOrphans)
            hooks_.giveBackOrphans(snap_.Control.str(), save_->heldItems());
        retakeFocusedEntryValue();
        snap_.setTransTypeKind(snap_.TransType);
        // The index counts from 0 and the text from 1: current_ 2 in a list of 12 reads "3 of 12".
        recordStatus_ = QStringLiteral("%1 of %2").arg(current_ + 1).arg(list_.count());
        ShowDealPages();
        pageHooks_.call(DealHook::RefreshOwnerPage);
        model_.setEnabled(F::DeleteBtn, true);

        const QChar ct = companyType();
        // For type S the owner type and owner count get their defaults before UpdateLesseePage,
        // because the Lessee page follows the owner type. The other known types update that page
        // first and then take their own set of defaults. Type B and unknown letters get none.
        if (ct == u'S') {
            pageHooks_.call(DealHook::ApplyComboDefault, F::mcbOwnType);
            pageHooks_.call(DealHook::ApplyComboDefault, F::mcbNumOfOwners);
            engine_.UpdateLesseePage();
            for (F id : {F::mcbVehType, F::mcbVehSalvageType, F::mcbVehSpecial, F::mcbVehicleClass,
                         F::mcbVehPrevTitleState, F::mcbLienNames})
                pageHooks_.call(DealHook::ApplyComboDefault, id);
        } else if (ct != u'B' && knownCompanyType(ct)) {
            engine_.UpdateLesseePage();
            for (F id : {F::mcbVehType, F::mcbVehicleClass, F::mcbNumOfOwners, F::mcbVehPrevTitleState,
                         F::mcbVehSpecial, F::mcbNumOfTradeIn})
                pageHooks_.call(DealHook::ApplyComboDefault, id);
        }

        // Done a second time because the defaults and page changes above may have altered the
        // focused box since the first call.
        retakeFocusedEntryValue();
        engine_.SetScreenReady(true);
        // The groups are switched before Validate, so that the result rests on the groups this
        // deal uses and not on those of the deal shown before.
        EnableDealGroups();
        groups_.status()->Validate();
        // The first open page by the validity of this deal's groups; a deal
        // shown again after its save was refused keeps the clerk on the page
        // they were on, while the deal still shows it.
        if (keptPage_ == EntryPage::Shell || model_.activePage() != keptPage_ || !pageOpen(keptPage_))
            pageHooks_.call(DealHook::ShowFirstOpenPage);
        pageHooks_.call(DealHook::ShowMessages);
        model_.setCaption(F::lblTmpTagFeeEstMsg, hooks_.FeeEstimateRequired()
                                                     ? QStringLiteral("Fee Estimate must be completed before Transmit.")
                                                     : QString());
        pageHooks_.call(DealHook::RefreshStateToBeTitled);
        if (snap_.isRenewal()) {
            pageHooks_.call(DealHook::SetRenewalCaptions);
        } else {
            const quint8 k = snap_.DealKind;
            model_.setCaption(F::dePlateIssueDate, k == 1 || k == 5 ? QStringLiteral("Transfer Date:")
                                                   : k == 4         ? QStringLiteral("   Return Date:")
                                                                    : QStringLiteral("    Issue Date:"));
            pageHooks_.call(DealHook::TagStickerSheetShow);
        }
        // Must stay after the defaults, captions and page hooks above: what they put in the boxes
        // becomes part of the shown state. Taken earlier, those values would look like changes
        // made since the deal was shown.
        save_->dealShown();
    }
    pageHooks_.call(DealHook::SetPrintButtonState);
    pageHooks_.call(DealHook::StartDocumentLoad);
    if (model_.activePage() == EntryPage::Documents)
        pageHooks_.call(DealHook::StartProgressWindow);
}

// Does nothing when the control number is no longer in the list.
void DealSession::showAgain(const QString& control) {
    const int index = list_.indexOf(control);
    if (index >= 0) {
        current_ = index;
        // keptPage_ holds the clerk's page only while the deal is shown again and then returns to
        // its former value, so an ordinary switch still opens the first open page.
        const QScopedValueRollback kept(keptPage_, model_.activePage());
        showCurrentDeal();
        emit listChanged();
    }
}

bool DealSession::pageOpen(EntryPage page) const {
    const FieldId sheet = sheetOf(page);
    return sheet != F::Count && model_.visible(sheet) && model_.enabled(sheet);
}

void DealSession::forgetShownDeal() {
    ScreenContext& ctx = engine_.context();
    ctx.tempTagCorrection = false;
    ctx.historicNoticeShown = false;
    readyCount_ = list_.readyCount(stationType(), false);
    emit anotherDealShown();
}

// A deal shown while the focus stands in a box: leaving the box compares with
// what this deal holds there, not with what the form showed before it (an
// owner type or customer ID exit would otherwise clear the owner as if the
// clerk had changed it).
void DealSession::retakeFocusedEntryValue() {
    if (model_.focused() != FieldId::Count)
        model_.moveFocusQuietly(model_.focused());
}

// ---- locating, loading ----------------------------------------------------------

void DealSession::ResetPageValues() {
    // Shell controls belong to the form and not to a deal, so their values survive a switch.
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page != EntryPage::Shell && ControlRegistry::holdsValue(def.type))
            model_.reset(def.id);
}

// Success leaves the shared Regt table standing on the deal, and callers read its fields with
// regt() straight afterwards. An empty control number or an empty table counts as not found.
bool DealSession::LocateDeal(const QString& control) {
    db::Table& t = ShownDeal::Table(dm_);
    if (!t.active())
        t.open();
    if (t.isEmpty() || control.isEmpty())
        return false;
    return t.locate(QStringLiteral("Control"), control);
}

// The loaders are chosen only once the row is found; a deal missing from Regt leaves the previous
// choice as it was.
bool DealSession::SelectDealLoader(const QString& control) {
    if (!LocateDeal(control))
        return false;
    const QString code = regt(QStringLiteral("PlateTagCode"));
    primary_ = DealBinding::primaryLoaderFor(code);
    const LoaderId second = DealBinding::secondaryLoaderFor(code);
    if (second != LoaderId::Count)
        secondary_ = second;
    return true;
}

void DealSession::loadShownDeal() {
    // The title loaders copy the snapshot in their before-load event; for the
    // other loaders it is copied here, so the snapshot always names the deal
    // shown and a later save never goes into the previous deal.
    if (!DealBinding::isTitleLoader(primary_))
        events_->CopyDealSnapshot();
    loaders_.loader(primary_)->Load();
    loaders_.loader(LoaderId::Regt2Loader)->Load();
    // Lets StatusValGroupValChange act from now on; validity changes that arrive before the first
    // deal is loaded are ignored there.
    checking_ = true;
    // Runs after both loaders, so that the two rows remember complete values, and before
    // dealLoaded, so that listeners find the remembered values in place.
    save_->rememberLoaded();
    emit dealLoaded();
}

// ---- saving -------------------------------------------------------------------

bool DealSession::SaveCurrentDeal(SaveReason reason) { return save_->save(true, reason) == SaveResult::Saved; }

DealSession::SaveResult DealSession::saveShownDeal(SaveReason reason) { return save_->save(true, reason); }

bool DealSession::refuseUnkeptValue() { return save_->refuseUnkeptValue(); }

bool DealSession::lookedAtOnly() const { return save_->lookedAtOnly(); }

bool DealSession::SaveLoadersDirectly(SaveReason reason) { return save_->saveAnyStatus(reason) == SaveResult::Saved; }

void DealSession::StoreNewDeal() {
    if (current_ < 0)
        return;
    pageHooks_.call(DealHook::RefreshOwnerPage);
    if (auto* owner = findChild<OwnerPage*>())
        owner->ApplyOwnerTypeLayout(true);
    // What the defaults make required or optional is checked again.
    groups_.status()->Validate();
    // Send stores the deal as the form shows it, including the defaults just applied. With Leave,
    // values the form completed by itself would not count as a reason to write.
    SaveCurrentDeal(SaveReason::Send);
}

void DealSession::StoreListLetters(const QList<std::pair<QString, QChar>>& deals) {
    static const QStringList moves{QStringLiteral("IN"), QStringLiteral("JO"), QStringLiteral("PR")};
    const auto sameStep = [](QChar a, QChar b) {
        for (const QString& m : moves)
            if (m.contains(a) && m.contains(b))
                return true;
        return false;
    };
    db::Database& company = db::Database::dbCompany();
    for (const auto& [control, letter] : deals) {
        const QString stored = company.scalar(QStringLiteral("select TransactionStatus from Regt where Control = ?"),
                                              {control}).toString();
        // A deal no longer in Regt yields an empty string and is skipped by the size test, which
        // also keeps at(0) within the text.
        if (stored.size() != 1 || stored.at(0) == letter || !sameStep(stored.at(0), letter))
            continue;
        // Only while the deal still stands where it was shown.
        company.execSql(QStringLiteral("update Regt set TransactionStatus = ? where Control = ? and TransactionStatus = ?"),
                        {QString(letter), control, stored});
    }
}

void DealSession::RefreshDealStatus() {
    // While the list already points at another deal than the snapshot, the status is left alone;
    // otherwise one deal's letter would land in the other's snapshot.
    if (currentControl() != snap_.Control.str() || !LocateDeal(snap_.Control))
        return;
    snap_.TransactionStatus = regt(QStringLiteral("TransactionStatus"));
}

DealSession::SaveResult DealSession::SaveOnClose(bool showAgainWhenRefused) {
    // With no current deal there is nothing to write, and Saved lets the close go on.
    if (current_ < 0)
        return SaveResult::Saved;
    return save_->save(showAgainWhenRefused, SaveReason::Leave);
}

// ---- layout and status -----------------------------------------------------------

int DealSession::dealPageType() const { return DealRules::DealPageType(snap_.Kind, snap_.PlateTagCode); }

// Owner type and owner count are read from the boxes, not from the snapshot, so this has to run
// after the loaders have filled them.
void DealSession::ShowDealPages() {
    DealRules::PageInputs in_;
    in_.pageType = dealPageType();
    in_.plateTagCode = snap_.PlateTagCode;
    in_.companyType = companyType();
    in_.ownerTypeCode = model_.code(F::mcbOwnType);
    in_.numberOfOwners = model_.code(F::mcbNumOfOwners);
    in_.status = snap_.TransactionStatus;
    in_.stationType = stationType();
    pages_ = DealRules::ShowDealPages(in_);
    engine_.context().beneficiaryAllowed = pages_.contains(EntryPage::Beneficiary);
    for (EntryPage page : dealPageList()) {
        const FieldId sheet = sheetOf(page);
        const bool on = pages_.contains(page);
        model_.setVisible(sheet, on);
        model_.setEnabled(sheet, on);
    }
    model_.setVisible(F::gbTagStickerReturn, pages_.tagStickerReturn);
    const bool docs = pages_.contains(EntryPage::Documents);
    model_.setEnabled(F::ManualDocumentTransmitBtn, docs);
    const EntryPage active = model_.activePage();
    // Moves the clerk off a page this deal does not show. Lessee is excepted because its sheet is
    // not switched in the loop above.
    if (active != EntryPage::Lessee && !pages_.contains(active) && !pages_.shown.isEmpty())
        model_.setActivePage(pages_.shown.first());
}

void DealSession::EnableDealGroups() {
    const int set = DealRules::DealGroupSet(snap_.Kind, snap_.PlateTagCode);
    // A negative set means there is no group set for this kind of deal, and the groups stay as
    // they are.
    if (set < 0)
        return;
    const QStringList on = DealRules::EnabledGroups(set, companyType(), dealPageType());
    // Goes through every group name and not just those to enable, so that groups left on by the
    // previous deal are switched off.
    for (const QString& name : DealRules::DealGroupNames())
        if (TValGroup* g = groups_.group(name))
            g->SetEnabled(on.contains(name));
}

void DealSession::UpdateDealStatusFromValidity(bool valid) {
    const DealRules::StatusMove move = DealRules::UpdateDealStatusFromValidity(
        snap_.TransactionStatus, valid, stationType(), engine_.context().inCorrection);
    snap_.TransactionStatus = move.status;
    // During a temporary tag correction the list is refreshed even when the letter stays the same,
    // because the ready count also depends on that flag.
    if (move.changed || engine_.context().tempTagCorrection) {
        if (current_ >= 0 && !move.status.isEmpty())
            list_.setStatus(current_, move.status.at(0));
        RefreshListState();
    }
}

void DealSession::StatusValGroupValChange(bool valid) {
    if (!checking_ || snap_.Control.isEmpty())
        return;
    // The status of an AF deal does not follow validity; its caption and the fee button below are
    // still brought up to date.
    if (snap_.PlateTagCode.str() != QLatin1String("AF"))
        UpdateDealStatusFromValidity(valid);
    // Read after the move above, so that the caption shows the new letter.
    statusText_ = TRegDataModule::StatusCaption(snap_.TransactionStatus, regt(QStringLiteral("TransStat")),
                                                snap_.PlateTagCode, stationType());
    model_.setCaption(F::StatusLabel, statusText_);
    model_.setEnabled(F::btnEstimatedFees,
                      DealRules::EstimatedFeesEnabled(valid, snap_.PlateTagCode, snap_.TransactionStatus));
    emit statusChanged();
    emit listChanged(); // the control-number box repaints
}

bool DealSession::IsPrivateLienCode(const QString& code) {
    // A blank code is answered without a query.
    if (code.trimmed().isEmpty())
        return false;
    db::Query q(QString::fromLatin1(db::Database::BaseAlias));
    q.addSql(QStringLiteral("select count(*) as N from Lien where LienCode = :Code and Private = 1"));
    q.setParam(QStringLiteral("Code"), code);
    q.open();
    // A count(*) without grouping returns exactly one row, so N can be read without an end check;
    // an unknown code gives 0 and therefore false.
    const bool found = q["N"].asInteger() > 0;
    q.close();
    return found;
}
