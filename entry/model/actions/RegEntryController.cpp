/*
 * Drives the entry form's life cycle, its deal list, page switching and repeat data on top of one
 * DealSession. The session's list and index say which deal is selected, and its snapshot holds the
 * values of the deal shown. Methods that rewrite a stored row save the shown deal first, change
 * the row, then set skipSave and call ControlComboChange, so that old screen values do not
 * overwrite the new row. The hostBusy and inCorrection flags live in the engine's context and
 * limit what the window may do meanwhile. Results reach the window as signals.
 */
#include "entry/model/actions/RegEntryController.h"

#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/fields/EntryKeys.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/ComboDefaults.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/FirstOpenPage.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

using F = FieldId;

namespace {

// The order in which ShowFirstVisiblePage searches when the active page is hidden. The first
// visible entry wins, so moving an entry changes where the form lands.
const QList<EntryPage>& sheetOrder() {
    static const QList<EntryPage> pages{EntryPage::Owner,      EntryPage::Lessee,           EntryPage::Vehicle,
                                        EntryPage::Lien,       EntryPage::TagSticker,       EntryPage::Duplicate,
                                        EntryPage::Renewal,    EntryPage::AdminFlags,       EntryPage::SafetyInspection,
                                        EntryPage::Beneficiary, EntryPage::Documents,       EntryPage::AddressChange};
    return pages;
}

// Looks at the first character of the status alone; an empty status matches no set of letters.
// With "IJNO", a status of "N" passes and "X" does not.
bool statusIn(const QString& status, const char* letters) {
    return !status.isEmpty() && QLatin1String(letters).contains(status.at(0));
}

} // namespace

RegEntryController::RegEntryController(DealSession& session, TRegDataModule& dataModule, QObject* parent)
    : QObject(parent), session_(session), dm_(dataModule) {
    session_.pageHooks().set(DealHook::ShowMessages, [this](const DealHookCall&) { ShowMessages(); });
    session_.pageHooks().set(DealHook::ShowFirstOpenPage, [this](const DealHookCall&) { ShowFirstOpenPage(); });
    ComboDefaults::Context defaults;
    defaults.bind(session_.model(), session_.snapshot(), session_.hooks());
    defaults.pageHooks = &session_.pageHooks();
    // The functions below keep the engine's address and read its context when they are called, so
    // a later change of company type or date is seen.
    ScreenStateEngine* engine = &session_.engine();
    defaults.companyType = [engine] { return engine->context().companyType; };
    defaults.valChange = [engine](FieldId sender) { engine->ValChange(sender); };
    defaults.today = [engine] {
        const QDate today = engine->context().today;
        // A date set in the context comes first; the clock serves when none is set.
        return today.isValid() ? today : plat::clock().today();
    };
    comboDefaults_ = std::make_unique<ComboDefaults>(std::move(defaults));
    comboDefaults_->install();
    connect(&session_, &DealSession::listChanged, this, &RegEntryController::listChanged);
    connect(&session_, &DealSession::closeRequested, this, &RegEntryController::closeRequested);
}

RegEntryController::~RegEntryController() = default;

bool RegEntryController::hostBusy() const { return session_.engine().context().hostBusy; }
void RegEntryController::setHostBusy(bool on) { session_.engine().context().hostBusy = on; }
bool RegEntryController::inCorrection() const { return session_.engine().context().inCorrection; }
void RegEntryController::setInCorrection(bool on) { session_.engine().context().inCorrection = on; }

// F::Count stands for a page that has no sheet name. pageOpen and PageBtnClick test for it before
// they ask the model about the sheet.
FieldId RegEntryController::sheetOf(EntryPage page) {
    const QString name = ControlRegistry::sheetName(page);
    return name.isEmpty() ? F::Count : ControlRegistry::idOf(name);
}

// Moves the deal table to `control` as a side effect, so a caller that was using another row must
// locate it again. The result is empty both for a deal that is not found and for an empty field.
QString RegEntryController::regtField(const QString& control, const QString& field) const {
    if (!session_.LocateDeal(control))
        return {};
    return ShownDeal::Table(dm_)[field].asString();
}

// ---- life cycle ---------------------------------------------------------------------------

void RegEntryController::FormCreate(int mainWindowFlag) {
    documentLoadTag = mainWindowFlag != 0 ? 1 : 0;
    // Starts as true so that FormCloseQuery does not hold the window open for a document load that
    // has not begun.
    ImagesLoaded = true;
    setInCorrection(false);
    setHostBusy(false);
    addressFollowUpPending = false;
    addressFollowUp.clear();
    session_.skipSave = false;
    session_.engine().SetScreenReady(false);
}

// Takes over a handed-over list if there is one, chooses the deal to show and loads it from its
// row. The deal shown before is kept when it is still in the list; otherwise the first one is
// taken, and an empty list gives index -1.
void RegEntryController::FormActivate() {
    if (closing_ || hostBusy())
        return;
    DealSession& s = session_;
    const QString remembered = s.snapshot().Control.str();
    // The registration list hands its marked deals over on the clerk's
    // command (Open, Transmit, New) and marks the hand-over ready; a plain
    // switch of windows hands nothing over.
    const bool handedOver = dm_.EditListReady;
    if (handedOver)
        s.list().assign(dm_.EditList);
    // A correction runs on the deal shown: it stays shown until the clerk
    // ends it, whatever deals the list handed over meanwhile.
    if (inCorrection() && !remembered.isEmpty() && s.list().indexOf(remembered) < 0) {
        const QString status = s.snapshot().TransactionStatus.str();
        s.list().insert(remembered, status.isEmpty() ? QChar() : status.at(0));
    }
    int index = -1;
    if (!s.list().isEmpty()) {
        if (!remembered.isEmpty())
            index = s.list().indexOf(remembered);
        if (index < 0)
            index = 0;
    }
    s.setCurrentIndex(index);
    s.RefreshListState();
    if (index >= 0)
        s.snapshot().Control = s.currentControl();
    // Control may just have been pointed at another deal while the fields still hold the earlier
    // one's values, so the change of deal must not save them.
    s.skipSave = true;
    s.ControlComboChange();
    // Cleared once the list has been taken and the deal shown, so the next plain switch of windows
    // keeps the session's own list.
    if (handedOver)
        dm_.EditListReady = false;
    emit listChanged();
}

void RegEntryController::FormDeactivate() {
    // While the host run works on the deals the form shows what they were
    // before it (saved as the run began): leaving then writes nothing.
    if (closing_ || hostBusy())
        return;
    session_.SaveCurrentDeal();
}

bool RegEntryController::FormCloseQuery() {
    if (hostBusy() || inCorrection() || addressFollowUpPending || !session_.model().enabled(F::ExitBtn))
        return false;
    if (!ImagesLoaded) {
        plat::ui().ask(QStringLiteral("Documents are getting loaded. Please re-try once done."),
                       plat::MsgIcon::Information, plat::BtnOk | plat::BtnCancel, plat::BtnOk);
        return false;
    }
    // The shown deal is saved before the window goes. When another station
    // changed it meanwhile the save is refused: the window stays open on the
    // deal as stored now, so the clerk sees the other station's values and
    // makes the change again. Daily processing closes the window whatever
    // happens (the close's own save logs a refusal).
    if (!(unattended && unattended()) && session_.SaveOnClose(true) == DealSession::SaveResult::Refused)
        return false;
    // Set only after every refusal has been ruled out, because from here on FormActivate and
    // FormDeactivate do nothing. Set earlier, a refused close would leave an open window that no
    // longer saves when the clerk leaves it.
    closing_ = true;
    if (endProgressWindow)
        endProgressWindow();
    return true;
}

// The order matters: the workers stop first, then the owner offer and the save run while the deal
// is still selected, and only then are the list and index cleared.
void RegEntryController::FormClose() {
    closing_ = true;
    if (stopWorkers)
        stopWorkers();
    // Shell is not the Owner page, so this counts as leaving Owner when that page is active. With
    // the index already at -1 the offer would not be made.
    OwnerSaveOffer(EntryPage::Shell);
    session_.SaveOnClose();
    addressFollowUp.clear();
    session_.list().assign({});
    session_.setCurrentIndex(-1);
    dm_.EditList.clear();
    // Marks the emptied list as a hand-over, so a form activated next starts without deals unless
    // the list is filled again first.
    dm_.EditListReady = true;
}

// ---- list ---------------------------------------------------------------------------------

void RegEntryController::RefreshControlList() {
    DealSession& s = session_;
    if (s.list().isEmpty()) {
        emit closeRequested();
        return;
    }
    // Rebuilds the list from the rows as stored now. Deals that can no longer be found drop out,
    // and the status letters are read afresh.
    QMap<QString, QChar> kept;
    for (int i = 0; i < s.list().count(); ++i) {
        const QString control = s.list().at(i).control;
        if (!s.LocateDeal(control))
            continue;
        // A deal whose TransStat starts with 0 leaves the list, except during a correction, when
        // the deal being corrected must stay.
        if (!inCorrection() && ShownDeal::Table(dm_)["TransStat"].asString().startsWith(u'0'))
            continue;
        const QString status = ShownDeal::Table(dm_)["TransactionStatus"].asString();
        kept.insert(control, status.isEmpty() ? QChar() : status.at(0));
    }
    s.list().assign(kept);
    // This is -1 when the shown deal has just dropped out of the list; the first remaining deal is
    // then selected below.
    const int index = s.list().indexOf(s.snapshot().Control.str());
    s.setCurrentIndex(index);
    s.RefreshListState();
    if (s.list().isEmpty()) {
        emit closeRequested();
        return;
    }
    if (index >= 0) {
        // The loop above left the table on the last deal it looked up, so it is moved back to the
        // current one.
        s.LocateDeal(s.currentControl());
    } else {
        // The fields still hold the deal that dropped out, and its values must not be saved when
        // the first deal is shown.
        s.skipSave = true;
        s.selectDeal(0);
    }
    emit listChanged();
}

void RegEntryController::ShowMessages() {
    if (session_.currentIndex() < 0)
        return;
    messages_.clear();
    for (const auto& line : session_.snapshot().Msg) {
        const QString text = line.str();
        // Leaves out empty lines and those whose fifth character is D: "1234D text" is dropped and
        // "1234E text" is shown. A line shorter than five characters is shown as it is.
        if (!text.isEmpty() && !(text.size() >= 5 && text.at(4) == u'D'))
            messages_ << text;
    }
    emit messagesChanged();
}

// Empties the displayed lines only. The snapshot keeps its messages, so the next ShowMessages
// brings them back.
void RegEntryController::ClearMessages() {
    messages_.clear();
    emit messagesChanged();
}

QString RegEntryController::readyText() const {
    return QStringLiteral("%1 ready to transmit").arg(session_.readyCount());
}

// ---- pop-up menu ------------------------------------------------------------------------

RegEntryController::PopupState RegEntryController::popRegPopup() const {
    const QString status = session_.snapshot().TransactionStatus.str();
    PopupState p;
    p.repeatData = statusIn(status, "IJ");
    p.changeControlNumber = statusIn(status, "IJNO");
    p.saveAsRepeat = true;
    return p;
}

// The repeat data is read from the stored row, not from the screen, so the deal is saved first to
// include the latest edits. When the save fails, nothing is taken over.
void RegEntryController::itmSaveAsRepeatClick() {
    if (session_.currentIndex() < 0)
        return;
    if (!session_.SaveCurrentDeal())
        return;
    if (!session_.LocateDeal(session_.currentControl()))
        return;
    SaveRepeatData(ShownDeal::Table(dm_));
}

// Renames the stored deal, then moves its list entry and the snapshot to the new number and shows
// it again. Returns false, with the list untouched, when a number is empty, the save fails or the
// database refuses the rename.
bool RegEntryController::ChangeControlNumber(const QString& newNumber) {
    DealSession& s = session_;
    const QString old = s.currentControl();
    if (newNumber.isEmpty() || old.isEmpty())
        return false;
    // The deal is saved first, so the rename carries every edit.
    if (!s.SaveCurrentDeal())
        return false;
    try {
        dm_.RenameDeal(old, newNumber, s.snapshot().TransactionStatus.str());
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        return false;
    }
    const QString status = s.snapshot().TransactionStatus.str();
    s.list().removeAt(s.currentIndex());
    const int index = s.list().insert(newNumber, status.isEmpty() ? QChar() : status.at(0));
    // Must come before RefreshControlList, which looks for the shown deal by this value. With the
    // old number it would find nothing and switch to the first deal.
    s.snapshot().Control = newNumber;
    s.setCurrentIndex(index);
    RefreshControlList();
    // The deal is shown again under its new number, without a save of the old one.
    if (s.currentControl() == newNumber) {
        s.skipSave = true;
        s.ControlComboChange();
    }
    return true;
}

// Gives the category number that ApplyRepeatData takes for a page. The numbers do not follow
// sheetOrder: Renewal is 6 and Duplicate 7, although Duplicate comes first there.
int RegEntryController::RepeatCategory(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return 1;
    case EntryPage::Lessee: return 2;
    case EntryPage::Vehicle: return 3;
    case EntryPage::Lien: return 4;
    case EntryPage::TagSticker: return 5;
    case EntryPage::Renewal: return 6;
    case EntryPage::Duplicate: return 7;
    // Derived from the enum's value, so a page inserted earlier in EntryPage would shift these
    // categories.
    default: return int(page) - 1;
    }
}

// Asking for all pages gives Owner to Tag/Sticker, whichever page is active: from Renewal the
// result is 1 to 5, without Renewal's own 6. Lessee and AdminFlags give just their own category
// even then.
QList<int> RegEntryController::RepeatCategories(EntryPage page, bool allPages) {
    if (!allPages || page == EntryPage::Lessee || page == EntryPage::AdminFlags)
        return {RepeatCategory(page)};
    return {1, 2, 3, 4, 5};
}

// Writes the repeat data into the stored row rather than into the screen fields, then loads the
// deal again. The save beforehand keeps the clerk's edits and must succeed, or the reload would
// lose them.
void RegEntryController::RepeatDataClick(bool allPages) {
    DealSession& s = session_;
    if (s.currentIndex() < 0)
        return;
    const QList<int> categories = RepeatCategories(s.model().activePage(), allPages);
    if (!s.SaveCurrentDeal() || !s.LocateDeal(s.currentControl()))
        return;
    db::Table& deal = ShownDeal::Table(dm_);
    deal.edit();
    try {
        ApplyRepeatData(deal, categories);
        // Runs after the repeat data is applied, so a plate code that came with it is kept and
        // only an empty one is filled in.
        if (s.snapshot().DealKind == DealPredicates::KindNR && deal["PlateTagCode"].asString().isEmpty())
            deal["PlateTagCode"].setAsString(QStringLiteral("NR"));
        deal.post();
    } catch (const ENoRepeatData& e) {
        // Nothing is lost: the deal was saved just before.
        deal.cancel();
        plat::ui().showMessage(e.message(), plat::MsgIcon::Information);
    } catch (...) {
        // The failure may have come when the row was no longer being edited, so the cancel depends
        // on the state.
        if (deal.state() != db::DataSetState::Browse)
            deal.cancel();
        throw;
    }
    // The deal is shown again from its row, with its layout and status.
    s.skipSave = true;
    s.ControlComboChange();
}

// ---- pages and keys ---------------------------------------------------------------------

bool RegEntryController::pageOpen(EntryPage page) const {
    const FieldId sheet = sheetOf(page);
    return sheet != F::Count && session_.model().visible(sheet) && session_.model().enabled(sheet);
}

void RegEntryController::PageBtnClick(EntryPage page) {
    FieldModel& m = session_.model();
    // Focusing the deal box takes the focus off the field being edited before its page goes away.
    // While the box is disabled, pages can be switched only during a correction.
    if (m.enabled(F::ControlCombo))
        m.focus(F::ControlCombo);
    else if (!inCorrection())
        return;
    // Must run before the active page changes, since the offer is made only while Owner is still
    // the active page.
    OwnerSaveOffer(page);
    const FieldId sheet = sheetOf(page);
    if (sheet == F::Count || !m.visible(sheet))
        return;
    m.setActivePage(page);
    emit pageSelected(page);
}

// Offers to keep a company owner for later when the clerk leaves the Owner page. The offer needs a
// selected deal, an owner type other than INDIVIDUAL, and a name and an id that the owner file
// does not hold yet.
void RegEntryController::OwnerSaveOffer(EntryPage target) {
    FieldModel& m = session_.model();
    if (m.activePage() != EntryPage::Owner || target == EntryPage::Owner || session_.currentIndex() < 0)
        return;
    const QString name = m.text(F::edOwn1FirstMiddleCompany);
    if (m.text(F::mcbOwnType) == QLatin1String("INDIVIDUAL") || name.isEmpty() || !dm_.OwnerName(name).isEmpty())
        return;
    const QString id = m.text(F::edOwn1Soundex);
    // The id must have exactly 13 characters; with 12 no question is asked.
    if (id.size() != 13 || !dm_.OwnerName(id).isEmpty())
        return;
    // Nobody is there to answer in an unattended run, so the owner is not stored.
    if (unattended && unattended())
        return;
    if (plat::ui().ask(QStringLiteral("Save owner information for future use?"), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes)
        SaveOwnerRecord();
}

// Repeats the type and name tests itself, but not the id's length or the search for an existing
// owner. Those are made in OwnerSaveOffer.
void RegEntryController::SaveOwnerRecord() {
    FieldModel& m = session_.model();
    if (m.text(F::mcbOwnType) == QLatin1String("INDIVIDUAL") || m.text(F::edOwn1FirstMiddleCompany).isEmpty())
        return;
    TNameAddressRec rec;
    rec.Id = m.text(F::edOwn1Soundex);
    rec.Name = m.text(F::edOwn1FirstMiddleCompany);
    rec.Continuation = m.text(F::edOwn1LastNameContinuation);
    rec.Address = m.text(F::edOwn1Street);
    rec.City = m.text(F::mcbOwn1City);
    rec.State = m.text(F::edOwn1State);
    rec.Zip = m.text(F::edOwn1Zip);
    rec.County = m.text(F::cbOwn1County);
    rec.Fit();
    dm_.SaveOwner(rec);
}

// Chooses the page that follows the active one. A lease deal with all pages open goes from Owner
// to Lessee, Vehicle, Lien and Tag/Sticker; other deals skip Lessee. Pages outside this chain lead
// back to Owner.
EntryPage RegEntryController::JumpTarget() const {
    const EntryPage active = session_.model().activePage();
    const QString control = session_.currentControl();
    const QString status = control.isEmpty() ? QString() : regtField(control, QStringLiteral("TransactionStatus"));
    // The status comes from the stored row. For a deal with another status, or with no deal at
    // all, the jump stays on the active page.
    if (!statusIn(status, "IJNO"))
        return active;
    const bool lease = session_.engine().IsLeaseDeal();
    switch (active) {
    case EntryPage::Owner: return lease ? EntryPage::Lessee : EntryPage::Vehicle;
    case EntryPage::Lessee: {
        const QString ptc = session_.snapshot().PlateTagCode.str();
        // A lease deal with plate code X or XI ends its chain here and stays on Lessee.
        return (ptc == QLatin1String("X") || ptc == QLatin1String("XI")) && lease ? EntryPage::Lessee
                                                                                  : EntryPage::Vehicle;
    }
    case EntryPage::Vehicle:
        // Takes the first open page of Lien and Tag/Sticker. When both are closed the chain starts
        // again at Owner.
        return pageOpen(EntryPage::Lien)         ? EntryPage::Lien
               : pageOpen(EntryPage::TagSticker) ? EntryPage::TagSticker
                                                 : EntryPage::Owner;
    case EntryPage::Lien: return pageOpen(EntryPage::TagSticker) ? EntryPage::TagSticker : EntryPage::Owner;
    case EntryPage::TagSticker: return EntryPage::TagSticker;
    default: return EntryPage::Owner;
    }
}

void RegEntryController::JumpPanelEnter() {
    const EntryPage target = JumpTarget();
    // JumpTarget returns Documents only when that page is already active and the status is not one
    // of I, J, N or O.
    if (target == EntryPage::Documents && !ImagesLoaded)
        session_.pageHooks().call(DealHook::StartProgressWindow);
    session_.model().setActivePage(target);
    emit pageSelected(target);
}

// Steps to the previous or next deal and stops at the ends: with three deals, PageDown at index 2
// stays there. Returns false only when the deal box is disabled; a refused date or a step past the
// end still gives true.
bool RegEntryController::FormKeyDown(StepKey key) {
    DealSession& s = session_;
    FieldModel& m = s.model();
    if (!m.enabled(F::ControlCombo))
        return false;
    // A date the box being typed in cannot read keeps the clerk there: the
    // switch would leave the box unread and save the deal without its date.
    if (s.refuseUnkeptValue())
        return true;
    m.focus(F::ControlCombo);
    int index = s.currentIndex();
    if (key == StepKey::PageUp && index > 0)
        --index;
    else if (key == StepKey::PageDown && index >= 0 && index < s.list().count() - 1)
        ++index;
    if (index != s.currentIndex()) {
        s.setCurrentIndex(index);
        // A deal that is already in the snapshot is not loaded again; the list signal is sent
        // either way.
        if (s.currentControl() != s.snapshot().Control.str())
            s.ControlComboChange();
        emit listChanged();
    }
    return true;
}

bool RegEntryController::KeyPasses(QChar c, FieldId focused) { return EntryKeys::formKeyPasses(focused, c); }

bool RegEntryController::NumericOnlyPasses(QChar c) { return EntryKeys::numericOnlyPasses(c); }

// The images come in pairs, the valid one directly after the invalid one: Vehicle has 8 for
// invalid and 9 for valid. Owner, Lessee, Beneficiary and AddressChange share a pair, and pages
// without one give -1.
int RegEntryController::TabImage(EntryPage page, bool valid) {
    switch (page) {
    case EntryPage::Owner:
    case EntryPage::Beneficiary:
    case EntryPage::Lessee: return valid ? 5 : 4;
    case EntryPage::Vehicle: return valid ? 9 : 8;
    case EntryPage::Lien: return valid ? 1 : 0;
    case EntryPage::TagSticker: return valid ? 3 : 2;
    case EntryPage::Renewal: return valid ? 7 : 6;
    case EntryPage::Duplicate: return valid ? 11 : 10;
    case EntryPage::AddressChange: return valid ? 5 : 4;
    case EntryPage::SafetyInspection: return valid ? 19 : 18;
    default: return -1;
    }
}

void RegEntryController::ShowFirstOpenPage() {
    // Documents being looked through stay shown from deal to deal (the
    // switch then shows the progress program again).
    if (session_.model().activePage() == EntryPage::Documents && pageOpen(EntryPage::Documents))
        return;
    const EntryValGroups& groups = session_.groups();
    const auto valid = [&groups](const char* name) {
        const TValGroup* g = groups.group(QString::fromLatin1(name));
        // A group that does not exist counts as valid.
        return !g || g->Valid();
    };
    FirstOpenPage::Inputs in;
    in.plateTagCode = session_.snapshot().PlateTagCode.str();
    in.adminFlagsEnabled = session_.model().enabled(F::shtAdminFees) && session_.model().visible(F::shtAdminFees);
    in.ownerValid = valid("OwnerValGroup");
    in.lessorOwner = session_.model().code(F::mcbOwnType) == QLatin1String("L");
    in.lesseeValid = valid("LesseeValGroup");
    in.vehicleValid = valid("VehicleValGroup");
    in.lienValid = valid("LienValGroup");
    // The pages are tried in turn through PageBtnClick, which ignores those it cannot show. Each
    // success replaces the one before, so the last page that can be shown stays active.
    for (EntryPage page : FirstOpenPage::Pages(in))
        PageBtnClick(page);
    ShowFirstVisiblePage();
}

// Keeps the active page when its sheet is visible and otherwise moves to the first visible one.
// With no sheet visible, nothing changes and no signal is sent.
void RegEntryController::ShowFirstVisiblePage() {
    FieldModel& m = session_.model();
    const EntryPage active = m.activePage();
    const FieldId sheet = sheetOf(active);
    if (sheet != F::Count && m.visible(sheet))
        return;
    for (EntryPage page : sheetOrder())
        if (m.visible(sheetOf(page))) {
            m.setActivePage(page);
            emit pageSelected(page);
            return;
        }
}
