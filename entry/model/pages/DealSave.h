#pragma once

#include "core/forms/loader/ShownDataSetRow.h"
#include "entry/model/fields/DealLoaders.h"
#include "entry/model/fields/EntryHooks.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class DealSession;
struct RestoreNote;
class FieldModel;
class TRegDataModule;
struct DealSnapshot;
namespace db {
class RecordChanged;
}

// The save of the deal shown on the entry form, and the shown state it
// compares with. A deal changes only by what the clerk does to it. When a
// deal has been shown, what every box and every derived field holds is taken
// as the deal's shown state (dealShown, capture). A save then writes:
//  - a box's field when the clerk changed the box since;
//  - a field the save derives from the form (owner names from the name
//    boxes, check boxes kept as Y/N, the beneficiary, the plate class ...)
//    when what it derives from changed since, or to complete a field the
//    deal holds empty (putDerived);
//  - the stock the deal holds (plate, sticker, their ids) whenever it
//    differs from what the row held (putHeld);
//  - with the clerk's work only (or when the deal goes to the host): the
//    status letter, the boxes the form completed when it showed the deal
//    (defaults, look-ups) and today's issue date of an unsent deal
//    (putWithWork; a title deal's issue date box shows it from the clerk's
//    first change on, whenWorkBegins).
// A box the screen rules keep disabled and empty (the co-owner's of a deal
// with one owner) shows only what the deal holds, never a look-up of the
// form's, and a save writes nothing from it unless the clerk's change
// emptied it; nor does a box the deal does not show, left empty.
// Leaving a deal the clerk only looked at (a switch, Exit, another window,
// Print, Correction) writes nothing; a deal that goes to the host (transmit,
// fee estimate) is saved as the form shows it.
//
// Every save first locates the snapshot's control number; a deal gone from
// Regt is not written. A save that finds the company restored by another
// station since the deal was read writes nothing until the clerk chose what
// becomes of the edit (meetRestore). The loaders' writes and the Regt2 write run in one
// transaction. A field the clerk changed is written only while its stored
// value is still the one shown (ShownDataSetRow); a save that changes the
// deal's stock also needs every stock field as shown. (A deal shown without
// its Regt2 row, one just imported, whose row another station made meanwhile
// is written into that row under the same check: nothing the clerk saw
// empty is written over unseen.) When another station changed a field the
// clerk changed, the save is refused with the table layer's text, nothing is
// written, and the deal is read again and shown, so the clerk sees the other
// station's values and makes the change again. A plate class the clerk
// chooses over another station's change of the deal's stock is refused the
// same way as it is chosen (refuseStaleStockChange).
class DealSave : public QObject {
public:
    // Why a deal is saved: the clerk leaves it or acts on it (a switch,
    // Exit, another window, New, Remove, Print, Correction), or it goes to
    // the host or the title service (transmit, fee estimate) and is stored
    // as the form shows it.
    enum class SaveReason { Leave, Send };
    // Why a save left the deal unwritten.
    enum class SaveResult {
        Saved,    // written, or nothing to save
        DealGone, // no longer in Regt
        Refused,  // another station changed a field the clerk changed, or
                  // the box being typed in holds a date it cannot read
    };

    // `showAgain` reads the deal with that control number again and shows
    // it (after a refused save).
    DealSave(DealSession& session, TRegDataModule& dataModule, std::function<void(const QString&)> showAgain);

    // The shown deal's Regt and Regt2 rows, as the loaders read and write them.
    ShownDataSetRow& regtRow() { return regtRow_; }
    ShownDataSetRow& regt2Row() { return regt2Row_; }
    QString regt(const QString& field) const;
    QString regt2(const QString& field) const;

    // A focus move or a page change of the clerk's while the deal is as it
    // was shown changes nothing it holds: what the handlers of the move
    // complete is taken into the shown state. Run once, before the pages
    // follow the model's events.
    void followClerk();
    // `workBegins` is called, after those given before, when the clerk's
    // work on the shown deal begins (the first box the clerk changes since
    // it was shown or saved) and before a save that writes: what the deal
    // takes with the clerk's work (an unsent deal's issue date, what its
    // load left to derive, its names in capitals) is shown from then on.
    void whenWorkBegins(std::function<void()> workBegins) { workBegins_.append(std::move(workBegins)); }
    // True while the shown deal is only looked at: shown, and the clerk's
    // work on it (or a save that writes) not begun. Its boxes show what it
    // holds; a rule that derives a value from others waits for the work.
    bool lookedAtOnly() const { return shown_ && !workBegun_; }
    // True once the clerk's work on the shown deal began: what the form puts
    // in its boxes from then on is the deal's.
    bool workBegun() const { return shown_ && workBegun_; }
    // A deal is being loaded: no shown state until dealShown.
    void dealLoading() {
        shown_ = false;
        workBegun_ = false;
        heldBack_.clear();
    }
    // The deal is shown: what it shows now is its shown state. A box whose
    // value its load derived instead of reading it (a 60-day tag's delivery
    // date and expiration, the owners' city, state and county from their
    // ZIPs) shows what the deal holds; the derived value is held back and
    // shown with the clerk's work (whenWorkBegins), unless the clerk changed
    // the box first.
    void dealShown();
    // The rows take what they hold now as their shown values.
    void rememberLoaded();
    // What the deal shows now becomes its shown state: the next save writes
    // what changes from here.
    void capture();

    // Saves the shown deal (see the class comment). A deal no longer in Regt
    // and a refused save are logged and shown to the clerk; with
    // `showAgainWhenRefused` a refused deal is read again and shown. Database
    // errors are thrown to the caller. In every case but Saved nothing of the
    // deal was written.
    SaveResult save(bool showAgainWhenRefused, SaveReason reason);
    // As save(true, reason), whatever the deal's status (also T, V and W).
    SaveResult saveAnyStatus(SaveReason reason);
    // A date typed into a box that cannot be read whole (the box being typed
    // in first, else any other) is stored neither as typed nor as no date:
    // the clerk is told which box and the text stays as typed (true), for
    // as long as the box holds it; a save then writes nothing of the deal.
    bool refuseUnreadableDate();
    // Either of the two below (a date first): what the clerk typed cannot be
    // kept as typed, and the deal is not saved.
    bool refuseUnkeptValue();
    // Two lessee names that do not fit LeaseName together are not saved cut:
    // the clerk is told (LesseePage::NamesRefusal) and the save writes
    // nothing (true).
    bool refuseUnkeptLesseeNames();

    // The writes of the loaders' save events (see the class comment).
    void putDerived(LoaderRow* row, const QString& field, const QString& value);
    // Fields derived together (the owners' names from their boxes): all are
    // written once one of them changes.
    void putDerivedTogether(LoaderRow* row, const QList<std::pair<QString, QString>>& fields);
    void putHeld(LoaderRow* row, const QString& field, const QString& value);
    void putWithWork(LoaderRow* row, const QString& field, const QString& value);
    // True while the save events run only to learn what they would write
    // (nothing is written then): collecting() for the whole run, or one
    // item's save event read alone.
    bool deriving() const { return collecting() || readingItems_; }
    bool collecting() const { return deriving_ != nullptr; }
    // The save under way changes the deal's stock.
    bool stockChanging() const { return stockChanging_; }
    // The value a loader item's box had in the deal's shown state.
    QString shownItemValue(LoaderId loader, FieldId control) const;
    // The stock items the shown deal holds.
    EntryHooks::DealItems heldItems() const;
    // Whether another station changed the shown deal's stock (its plate
    // class, plate, sticker or unsticker) since this window read it.
    bool stockChangedElsewhere() const;
    // A change of the shown deal's stock made on what another station has
    // changed meanwhile is refused as a save would be: once the events under
    // way have run, what this edit reserved goes back, the deal is read
    // again and shown, and the clerk is told.
    void refuseStaleStockChange();

private:
    // What the save events derive and the stock they write, keyed
    // "regt.field" / "regt2.field".
    struct Derived {
        QHash<QString, QString> derived;
        QHash<QString, QString> held;
    };
    Derived derivedNow();
    QList<TLoader*> loadersInUse() const;
    // What a loader item would write; none for an item that writes nothing.
    std::optional<QString> itemValue(TLoader* loader, TLoaderControlItem* item);
    bool heldChanged(const Derived& now) const;
    // The item's box is one the screen rules keep disabled and empty.
    bool keptEmpty(const TLoaderControlItem* item) const;
    // The item's box is one the shown deal does not show, and empty: left so
    // since shown, it empties nothing (the field is the save's own, such as
    // a substitute sticker's expiration, written before the items).
    bool hiddenAndEmpty(const TLoaderControlItem* item, const QString& value) const;
    // Whether a save would write anything of the clerk's (see the class comment).
    bool changedSinceShown();
    ShownDataSetRow& rowOf(LoaderRow* row);
    QString keyOf(const ShownDataSetRow& row, const QString& field) const;
    // The clerk's work on the shown deal begins (see whenWorkBegins): the
    // values held back are shown, but for the box the clerk's change began
    // it in (`changed`), which keeps the clerk's keys.
    void beginWork(FieldId changed = FieldId::Count);
    // The boxes whose load derives a value the deal may not hold.
    static bool derivedByLoad(FieldId box);
    // The box being typed in is checked and stored before the deal is read.
    void exitFocusedBox();
    void saveLoaders();
    // Tells the clerk that the deal is no longer in Regt (`why`, else that it
    // is gone); the items the form held for it go back to the stock.
    SaveResult dealGone(const QString& why = QString());
    // The mark of the last restore of the company's database (empty: none).
    static QString lastRestoreMark();
    // Another station's restore, committed since the deal was read, meets
    // the save: nothing is written, and the clerk is told once what happened
    // (the station, the archive, when) and chooses: the changes written into
    // the deal as restored, or the deal shown as restored without them.
    // The edit stays on the screen until the clerk has chosen. Of a deal the
    // restore took away the clerk chooses as meetRestoreWithoutDeal says.
    SaveResult meetRestore(const RestoreNote& restored, bool showAgainWhenRefused, SaveReason reason);
    // The restore took the deal away (`what` says how): the clerk chooses
    // between storing it again under its control number, as this station
    // last stored it with the changes on the screen, and dropping it (its
    // stock goes back; later saves of it say nothing more).
    SaveResult meetRestoreWithoutDeal(const QString& what, bool showAgainWhenRefused, SaveReason reason);
    // Inserts the row as this station knows it stored (none when the deal
    // had no row in `table`).
    static void storeRowAgain(const QString& table, const ShownDataSetRow& row);
    // Those its stored row holds (a salvage certificate only on a UN deal,
    // whose TradeTitle keeps it).
    EntryHooks::DealItems storedItems(const QString& control) const;
    // The items of a refused edit that the stored row does not hold go back.
    void giveBackUnsaved(const EntryHooks::DealItems& held, const QString& control);
    // The items the stored row holds that were given back meanwhile (by the
    // refused edit) are reserved for the deal again.
    void retakeStoredItems(const QString& control);
    // Before a save: items of the deal given back meanwhile are taken again;
    // those another deal holds now leave the deal (returned as texts to tell).
    QStringList retakeHeldItems();
    // Tells the clerk that another station changed the deal; with
    // `showAgain` the deal is read again and shown first.
    void refuseSave(const db::RecordChanged& refusal, bool showAgain);

    DealSession& s_;
    TRegDataModule& dm_;
    std::function<void(const QString&)> showAgain_;
    QList<std::function<void()>> workBegins_;
    FieldModel& model_;
    DealSnapshot& snap_;
    EntryHooks& hooks_;
    DealLoaders& loaders_;
    ShownDataSetRow regtRow_;
    ShownDataSetRow regt2Row_;
    bool saveDirect_ = false;      // saveAnyStatus is running
    Derived derivedShown_;
    Derived* deriving_ = nullptr;
    bool readingItems_ = false;
    bool stockChanging_ = false;   // the save under way changes the deal's stock
    QSet<QString> savedDeals_;     // the deals this window saved
    bool shown_ = false;           // the shown deal's state is taken (not while it loads)
    int moveDepth_ = 0;            // nested focus moves and page changes
    bool untouchedAtMove_ = false; // the deal was as shown when the move began
    bool clerkTyped_ = false;      // the clerk changed a box since the shown state was taken
    bool workBegun_ = false;       // the clerk's work on the shown deal began (see lookedAtOnly)
    struct HeldBack {
        FieldId box;
        QString derived; // what the load derived
        QString stored;  // what the box shows instead: the deal's own
    };
    QList<HeldBack> heldBack_;     // the load's derived values, shown with the work
    bool staleRefusal_ = false;    // a refused stock change waits to show the deal again
    QString restoreSeen_;          // the last restore of the company when the deal was read
    QSet<QString> dropped_;        // deals a restore took away that the clerk chose to drop
};
