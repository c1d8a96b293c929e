#pragma once

#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/DealLoaders.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSave.h"
#include "entry/model/rules/DealEditList.h"
#include "entry/model/rules/DealRules.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenStateEngine.h"

#include <QObject>
#include <QString>
#include <memory>

class AddressPages;
class DealLoaderEvents;
class PlatePage;
class RenewalPages;
class TRegDataModule;

// One deal at a time on the entry form, without widgets: the editing list,
// the deal switch, loading a deal (its Regt and Regt2 rows) into the field
// model through the loaders, saving it back, and the status letter that
// follows the form's validity. The window binds this class: ControlCombo to
// the edit list and selectDeal(), StatusLabel to statusText(), the pages to
// pages().
//
// A deal changes only by what the clerk does to it: what a save writes, and
// when another station's change refuses it, is DealSave's; what the loaders
// show of the deal's rows and derive back from the form is
// DealLoaderEvents'.
class DealSession : public QObject {
    Q_OBJECT
public:
    DealSession(TRegDataModule& dataModule, ScreenContext context = {}, QObject* parent = nullptr);
    ~DealSession() override;

    FieldModel& model() { return model_; }
    EntryHooks& hooks() { return hooks_; }
    DealLoaders& loaders() { return loaders_; }
    EntryValGroups& groups() { return groups_; }
    ScreenStateEngine& engine() { return engine_; }
    DealSnapshot& snapshot() { return snap_; }
    DealEditList& list() { return list_; }
    DealPageHooks& pageHooks() { return pageHooks_; }
    // The address blocks: ZIP fill, long city names, the Address Change page.
    AddressPages& addresses() { return *addresses_; }
    // The Renewal/Sub and Duplicate pages.
    RenewalPages& renewals() { return *renewals_; }
    // The Tag/Sticker page.
    PlatePage& plate() { return *plate_; }

    // ---- the deal list and the switch ----
    // The skip-save flag: the next deal switch does not save the shown deal.
    bool skipSave = false;
    int currentIndex() const { return current_; }
    // The selection of the control-number box, set by the program (no switch).
    void setCurrentIndex(int index);
    QString currentControl() const;
    // The clerk picks an item: the selection moves and the deal switch runs.
    void selectDeal(int index);
    // The deal switch: saves the shown deal (unless skip-save), loads the
    // selected one and lays the form out for it.
    void ControlComboChange();
    // Drop-down rows and ready count of the list, then the message area.
    void RefreshListState();
    int readyCount() const { return readyCount_; }
    // "3 of 7".
    QString recordStatusText() const { return recordStatus_; }

    // ---- loading and saving ----
    bool LocateDeal(const QString& control);
    // Locates the deal and chooses its loaders; false when it is not in Regt.
    bool SelectDealLoader(const QString& control);
    LoaderId primaryLoader() const { return primary_; }
    LoaderId secondaryLoader() const { return secondary_; }
    // Empties every field of the pages before a deal is loaded, so what no
    // loader item fills starts from its default, never from the deal shown
    // before.
    void ResetPageValues();
    using SaveReason = DealSave::SaveReason;
    using SaveResult = DealSave::SaveResult;
    // Saves the shown deal. A deal no longer in Regt and a refused save are
    // logged and shown to the clerk; after a refusal the deal is read again
    // and shown (the control-number box back on it). Database errors are
    // thrown to the caller. In every case but Saved nothing of the deal was
    // written.
    SaveResult saveShownDeal(SaveReason reason = SaveReason::Leave);
    // saveShownDeal() == Saved.
    bool SaveCurrentDeal(SaveReason reason = SaveReason::Leave);
    // True when a box holds what the deal cannot keep as typed (a date the
    // box cannot read whole, two lessee names too long for their column):
    // the clerk has been told which box and stays in it, and the command
    // that would leave it (a save, Exit) does not run.
    bool refuseUnkeptValue();
    // True while the shown deal is only looked at (DealSave::lookedAtOnly):
    // its boxes show what it holds, and a value its load derived is shown
    // and stored from the clerk's work on (a save, the send).
    bool lookedAtOnly() const;
    // Saves the shown deal through both loaders whatever its status (also
    // T, V and W), as the temporary-tag correction does; otherwise as
    // SaveCurrentDeal.
    bool SaveLoadersDirectly(SaveReason reason = SaveReason::Leave);
    // The writes of the pages' own save events (DealSave).
    void putDerived(LoaderRow* row, const QString& field, const QString& value) {
        save_->putDerived(row, field, value);
    }
    void putHeld(LoaderRow* row, const QString& field, const QString& value) { save_->putHeld(row, field, value); }
    void putWithWork(LoaderRow* row, const QString& field, const QString& value) {
        save_->putWithWork(row, field, value);
    }
    bool deriving() const { return save_->deriving(); }
    QString shownItemValue(LoaderId loader, FieldId control) const { return save_->shownItemValue(loader, control); }
    // A stock change of the clerk's (a plate class chosen) is refused while
    // another station changed the deal's stock since it was read (DealSave).
    bool stockChangedElsewhere() const { return save_->stockChangedElsewhere(); }
    void refuseStaleStockChange() { save_->refuseStaleStockChange(); }
    // The deal New has just made and shown: completed with the defaults the
    // form gives a new deal (those it gives as the clerk goes on, such as
    // the licence states of a temporary tag's owner) and stored so.
    void StoreNewDeal();
    // The status letters the edit list gives these deals (the deals shown
    // and left moved with their validity, not stored) are stored, where the
    // stored letter is still the one the deal was shown with: I or N, J or
    // O, P or R. For the deals a Send All hands to the host.
    void StoreListLetters(const QList<std::pair<QString, QChar>>& deals);
    // When the shown item is the snapshot's deal: its stored status letter.
    void RefreshDealStatus();
    // What closing the form does with the shown deal: the save, with the
    // status letter the form shows (a deal the clerk made ready is stored
    // ready, as the list then shows it and a later Send All counts it). A
    // save another station's change refused is told; with
    // `showAgainWhenRefused` the deal is read again and shown.
    SaveResult SaveOnClose(bool showAgainWhenRefused = false);

    // ---- layout and status ----
    int dealPageType() const;
    const DealRules::DealPages& pages() const { return pages_; }
    void ShowDealPages();
    void EnableDealGroups();
    void UpdateDealStatusFromValidity(bool valid);
    void StatusValGroupValChange(bool valid);
    // The form's validation checking: off while the loaders run; while it is
    // off the status letter does not follow the form's validity.
    bool checking() const { return checking_; }
    void setChecking(bool on) { checking_ = on; }
    QString statusText() const { return statusText_; }

    // A Lien.db row with that code marked private.
    static bool IsPrivateLienCode(const QString& code);

signals:
    // The items or their letters changed (the control-number box repaints).
    void listChanged();
    // The status label's text or the estimate-fees button changed.
    void statusChanged();
    // The edit list became empty: the form closes.
    void closeRequested();
    // Another deal than the one shown before is about to be loaded: what the
    // form held for the deal before (a correction begun, a page's entry) is
    // forgotten, so nothing of it acts on this one.
    void anotherDealShown();
    // A deal's rows were loaded into the form, before its screen state is
    // laid out.
    void dealLoaded();

private:
    QString regt(const QString& field) const;
    QChar companyType() const { return engine_.context().companyType; }
    int stationType() const { return engine_.context().settings.stationType; }
    // The deal switch after the save: loads the selected deal and lays the
    // form out for it.
    void showCurrentDeal();
    // After a refused save: the deal read again and shown, the
    // control-number box back on it, the clerk on the page they were on.
    void showAgain(const QString& control);
    // The page's tab is shown and can be clicked for the shown deal.
    bool pageOpen(EntryPage page) const;
    // Forgets what belonged to the deal shown before (anotherDealShown).
    void forgetShownDeal();
    void loadShownDeal();
    void retakeFocusedEntryValue();

    TRegDataModule& dm_;
    FieldModel model_;
    EntryHooks hooks_;
    DealSnapshot snap_;
    DealLoaders loaders_;
    EntryValGroups groups_;
    ScreenStateEngine engine_;
    DealEditList list_;
    DealPageHooks pageHooks_;
    std::unique_ptr<DealSave> save_;
    std::unique_ptr<DealLoaderEvents> events_;
    LoaderId primary_ = LoaderId::RegTitleLoader;
    LoaderId secondary_ = LoaderId::ldrRegTitle;
    int current_ = -1;
    // The deal showCurrentDeal showed last.
    QString shownControl_;
    // The page a deal shown again keeps (Shell: none, the first open page).
    EntryPage keptPage_ = EntryPage::Shell;
    bool checking_ = true;
    DealRules::DealPages pages_;
    QString statusText_;
    QString recordStatus_;
    int readyCount_ = 0;
    std::unique_ptr<AddressPages> addresses_;
    std::unique_ptr<RenewalPages> renewals_;
    PlatePage* plate_ = nullptr; // a child of the session
};
