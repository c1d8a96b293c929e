#include "entry/model/pages/DealSave.h"

#include "core/data/DealColumns.h"
#include "core/data/RestoreNote.h"
#include "core/MainWindowServices.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/DateMaskLogic.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/LesseePage.h"
#include "entry/model/rules/CodeSet.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <exception>
#include <utility>

using F = FieldId;
using CodeSet::in;

namespace {

// A number or an amount left empty is the same as 0.
bool sameHeld(const QString& shown, const QString& value) {
    return shown == value || (shown.trimmed().isEmpty() && value == QLatin1String("0"));
}

} // namespace

DealSave::DealSave(DealSession& session, TRegDataModule& dataModule,
                   std::function<void(const QString&)> showAgain)
    : s_(session), dm_(dataModule), showAgain_(std::move(showAgain)), model_(session.model()),
      snap_(session.snapshot()), hooks_(session.hooks()), loaders_(session.loaders()),
      regtRow_(ShownDeal::Table(dm_)), regt2Row_(ShownDeal::Detail(dm_)) {}

QString DealSave::regt(const QString& field) const { return regtRow_.fieldText(field); }

QString DealSave::regt2(const QString& field) const {
    return ShownDeal::Detail(dm_).active() && !ShownDeal::Detail(dm_).isEmpty() ? regt2Row_.fieldText(field)
                                                                                : QString();
}

void DealSave::followClerk() {
    connect(&model_, &FieldModel::moveBegins, this, [this] {
        if (moveDepth_++ == 0)
            untouchedAtMove_ = shown_ && !changedSinceShown();
    });
    connect(&model_, &FieldModel::moveEnds, this, [this] {
        if (moveDepth_ > 0 && --moveDepth_ == 0 && untouchedAtMove_ && shown_)
            capture();
    });
    connect(&model_, &FieldModel::valueChanged, this, [this](FieldId box, ChangeOrigin origin) {
        if (origin != ChangeOrigin::User || !shown_ || clerkTyped_)
            return;
        clerkTyped_ = true;
        beginWork(box);
    });
}

bool DealSave::derivedByLoad(FieldId box) {
    static const QList<FieldId> boxes{F::deDeliveryDate, F::de60dayPlateExpDate, F::mcbOwn1City, F::edOwn1State,
                                      F::cbOwn1County,   F::mcbOwn2City,         F::edOwn2State, F::cbOwn2County};
    return boxes.contains(box);
}

void DealSave::beginWork(FieldId changed) {
    workBegun_ = true;
    for (const HeldBack& h : std::exchange(heldBack_, {}))
        if (h.box != changed && model_.storage(h.box) == h.stored)
            model_.setStorage(h.box, h.derived);
    for (const auto& workBegins : workBegins_)
        workBegins();
}

void DealSave::dealShown() {
    // A box a rule keeps disabled and empty shows only what the deal holds,
    // never what the form looked up for it on the way (the co-owner's city
    // and county of a deal with one owner); one whose value the load
    // derived shows it too, until the clerk's work.
    heldBack_.clear();
    for (TLoader* loader : loadersInUse())
        for (TLoaderControlItem* item : loader->LoaderControls()) {
            const FieldId box = item->Control() ? ControlRegistry::idOf(item->Control()->controlName()) : F::Count;
            const bool kept = keptEmpty(item);
            const std::optional<QString> v = kept || derivedByLoad(box) ? itemValue(loader, item) : std::nullopt;
            if (!v || *v == rowOf(loader->row()).shownText(item->DataField()))
                continue;
            loader->LoadItem(item);
            if (!kept)
                heldBack_.append({box, *v, model_.storage(box)});
        }
    capture();
    shown_ = true;
}

void DealSave::rememberLoaded() {
    regtRow_.rememberShown();
    regt2Row_.rememberShown();
    restoreSeen_ = lastRestoreMark();
}

QString DealSave::lastRestoreMark() {
    const std::optional<RestoreNote> last = RestoreNote::Last(db::Database::dbCompany());
    return last ? last->mark : QString();
}

ShownDataSetRow& DealSave::rowOf(LoaderRow* row) { return row == &regt2Row_ ? regt2Row_ : regtRow_; }

QString DealSave::keyOf(const ShownDataSetRow& row, const QString& field) const {
    return (&row == &regt2Row_ ? QStringLiteral("regt2.") : QStringLiteral("regt.")) + field.toLower();
}

void DealSave::putDerived(LoaderRow* target, const QString& field, const QString& value) {
    ShownDataSetRow& row = rowOf(target);
    const QString key = keyOf(row, field);
    if (deriving_) {
        deriving_->derived.insert(key, value);
        return;
    }
    // Unchanged since shown, it only completes a field the deal left empty.
    const auto shown = derivedShown_.derived.constFind(key);
    if (shown != derivedShown_.derived.cend() && *shown == value && !row.shownText(field).isEmpty())
        return;
    if (row.fieldText(field) != value)
        row.setFieldText(field, value);
}

void DealSave::putDerivedTogether(LoaderRow* target, const QList<std::pair<QString, QString>>& fields) {
    ShownDataSetRow& row = rowOf(target);
    bool changed = false;
    for (const auto& [field, value] : fields) {
        const QString key = keyOf(row, field);
        if (deriving_)
            deriving_->derived.insert(key, value);
        else if (derivedShown_.derived.value(key) != value || !derivedShown_.derived.contains(key))
            changed = true;
    }
    if (changed)
        for (const auto& [field, value] : fields)
            if (row.fieldText(field) != value)
                row.setFieldText(field, value);
}

void DealSave::putHeld(LoaderRow* target, const QString& field, const QString& value) {
    ShownDataSetRow& row = rowOf(target);
    if (deriving_) {
        deriving_->held.insert(keyOf(row, field), value);
        return;
    }
    // A save that changes the stock also needs the rest of it as shown.
    if (stockChanging_)
        row.expectUnchanged(field);
    if (!sameHeld(row.shownText(field), value) && row.fieldText(field) != value)
        row.setFieldText(field, value);
}

void DealSave::putWithWork(LoaderRow* target, const QString& field, const QString& value) {
    if (deriving_)
        return;
    ShownDataSetRow& row = rowOf(target);
    if (row.fieldText(field) != value)
        row.setFieldText(field, value);
}

QList<TLoader*> DealSave::loadersInUse() const {
    QList<TLoader*> out{loaders_.loader(s_.primaryLoader())};
    if (DealBinding::isTitleLoader(s_.primaryLoader()))
        out << loaders_.loader(s_.secondaryLoader()) << loaders_.loader(LoaderId::ldrLessee);
    out << loaders_.loader(LoaderId::Regt2Loader);
    return out;
}

std::optional<QString> DealSave::itemValue(TLoader* loader, TLoaderControlItem* item) {
    if (!item->DoEvents)
        return std::nullopt;
    if (item->OnSaveEx) {
        bool save = true;
        QString value;
        const QScopedValueRollback reading(readingItems_, true);
        item->OnSaveEx(loader, item->Control(), value, save);
        return save ? std::optional<QString>(value) : std::nullopt;
    }
    if (EntryControl* control = item->Control())
        return control->storageValue();
    return std::nullopt;
}

DealSave::Derived DealSave::derivedNow() {
    Derived out;
    deriving_ = &out;
    const bool wasChecking = s_.checking();
    // The save events stand the windows' deal cursor on the shown deal to
    // read it. No run writes through that cursor (core/shown/ShownDeal.h),
    // but a window may stand on another deal (the list on the deal marked)
    // when a focus move in the form runs this: learning what a save would
    // write leaves the cursor where it was.
    db::Table& deals = ShownDeal::Table(dm_);
    const db::Bookmark stoodOn =
        deals.active() && deals.state() == db::DataSetState::Browse ? deals.bookmark() : db::Bookmark();
    struct Done {
        DealSave& save;
        bool checking;
        db::Table& deals;
        db::Bookmark stoodOn;
        ~Done() {
            save.deriving_ = nullptr;
            save.s_.setChecking(checking);
            if (!stoodOn.isValid() || !deals.active() || deals.state() != db::DataSetState::Browse
                || deals.bookmark() == stoodOn)
                return;
            try {
                deals.gotoBookmark(stoodOn);
            } catch (const std::exception& e) {
                MainWindow().LogError(QStringLiteral("The deal table could not be put back on the deal it stood on: %1")
                                          .arg(QString::fromLocal8Bit(e.what())));
            }
        }
    } done{*this, wasChecking, deals, stoodOn};
    // The save events as a save runs them: the primary loader's, the title
    // loaders' after-save event, and the Regt2 loader's.
    TLoader* primary = loaders_.loader(s_.primaryLoader());
    if (primary->OnBeforeSave)
        primary->OnBeforeSave(primary);
    if (DealBinding::isTitleLoader(s_.primaryLoader()) && primary->OnAfterSave)
        primary->OnAfterSave(primary);
    TLoader* regt2 = loaders_.loader(LoaderId::Regt2Loader);
    if (regt2->OnBeforeSave)
        regt2->OnBeforeSave(regt2);
    return out;
}

void DealSave::capture() {
    clerkTyped_ = false;
    for (TLoader* loader : loadersInUse())
        for (TLoaderControlItem* item : loader->LoaderControls())
            if (const std::optional<QString> v = itemValue(loader, item))
                item->OriValue = *v;
    derivedShown_ = derivedNow();
}

bool DealSave::hiddenAndEmpty(const TLoaderControlItem* item, const QString& value) const {
    const EntryControl* control = item->Control();
    return control && value.isEmpty() && !model_.effectivelyVisible(ControlRegistry::idOf(control->controlName()));
}

bool DealSave::keptEmpty(const TLoaderControlItem* item) const {
    const EntryControl* control = item->Control();
    return control && s_.engine().keptEmpty(ControlRegistry::idOf(control->controlName()));
}

bool DealSave::heldChanged(const Derived& now) const {
    for (auto it = now.held.cbegin(); it != now.held.cend(); ++it) {
        const ShownDataSetRow& row = it.key().startsWith(QLatin1String("regt2.")) ? regt2Row_ : regtRow_;
        if (!sameHeld(row.shownText(it.key().section(u'.', 1)), it.value()))
            return true;
    }
    return false;
}

bool DealSave::changedSinceShown() {
    if (clerkTyped_)
        return true;
    for (TLoader* loader : loadersInUse())
        for (TLoaderControlItem* item : loader->LoaderControls()) {
            const std::optional<QString> v = itemValue(loader, item);
            if (v && *v != item->OriValue)
                return true;
        }
    const Derived now = derivedNow();
    return now.derived != derivedShown_.derived || heldChanged(now);
}

QString DealSave::shownItemValue(LoaderId loader, FieldId control) const {
    for (TLoaderControlItem* item : loaders_.loader(loader)->LoaderControls())
        if (item->Control() == model_.control(control))
            return item->OriValue;
    return {};
}

DealSave::SaveResult DealSave::save(bool showAgainWhenRefused, SaveReason reason) {
    // The screen state of keys typed just before is in place before the
    // deal's values are read.
    s_.engine().flushPending();
    if (s_.list().isEmpty() || snap_.Control.isEmpty())
        return SaveResult::Saved;
    if (!saveDirect_ && in(snap_.TransactionStatus.str(), {"T", "V", "W"}))
        return SaveResult::Saved;
    if (refuseUnkeptValue())
        return SaveResult::Refused;
    exitFocusedBox();
    // A deal the clerk only looked at is left as it is stored; one this
    // window saved is saved whole (its status letter with it).
    if (reason == SaveReason::Leave && !savedDeals_.contains(snap_.Control.str()) && !changedSinceShown())
        return SaveResult::Saved;
    beginWork();

    db::Transaction tx(ShownDeal::Table(dm_).database());
    // The write lock is this station's now: a restore another station was
    // making has committed, and is seen.
    if (const std::optional<RestoreNote> restored = RestoreNote::Last(db::Database::dbCompany());
        restored && restored->mark != restoreSeen_) {
        tx.rollback();
        return meetRestore(*restored, showAgainWhenRefused, reason);
    }
    if (!s_.LocateDeal(snap_.Control))
        return dropped_.contains(snap_.Control.str()) ? SaveResult::DealGone : dealGone();
    dm_.FollowStoredDealDetail();
    s_.setChecking(false);
    // The rows and the loaders take the saved values as the values shown;
    // when the transaction fails they go back to the old ones, so the next
    // save writes the clerk's changes again.
    const ShownDataSetRow::Values shownRegt = regtRow_.values();
    const ShownDataSetRow::Values shownRegt2 = regt2Row_.values();
    QList<std::pair<QPointer<TLoaderControlItem>, QString>> started;
    for (int i = 0; i < LoaderCount; ++i)
        for (TLoaderControlItem* item : loaders_.loader(LoaderId(i))->LoaderControls())
            started.append({item, item->OriValue});
    const auto rollBack = [&] {
        for (const auto& [item, value] : started)
            if (item)
                item->OriValue = value;
        regtRow_.restoreValues(shownRegt);
        regt2Row_.restoreValues(shownRegt2);
        for (db::DataSet* ds : {static_cast<db::DataSet*>(&ShownDeal::Detail(dm_)),
                                static_cast<db::DataSet*>(&ShownDeal::Table(dm_))})
            if (ds->active() && ds->state() != db::DataSetState::Browse)
                ds->cancel();
        tx.rollback();
        s_.setChecking(true);
    };
    const EntryHooks::DealItems held = heldItems();
    QStringList lost;
    try {
        // The stock the deal holds is written only by a save that changes it,
        // and only while no other station changed the deal's stock meanwhile:
        // no item stays reserved to a deal whose row does not hold it. The
        // stock fields' checks are named as the loaders write the rows.
        const Derived now = derivedNow();
        const QScopedValueRollback stock(stockChanging_, heldChanged(now));
        if (stockChanging_)
            lost = retakeHeldItems();
        // What the form shows beside the clerk's changes (the defaults and
        // look-ups it completed the deal with) goes in with the clerk's work.
        // A box a rule keeps disabled and empty completes nothing: its field
        // changes only when the clerk's change emptied it.
        for (TLoader* loader : loadersInUse())
            for (TLoaderControlItem* item : loader->LoaderControls()) {
                const QString stored = rowOf(loader->row()).shownText(item->DataField());
                const std::optional<QString> v = itemValue(loader, item);
                if (v && *v == item->OriValue && (keptEmpty(item) || hiddenAndEmpty(item, *v)))
                    continue;
                // A money box shows an empty amount as 0.
                const bool money = item->Control() && item->Control()->kind() == ControlKind::CurrencyEdit;
                item->OriValue = v && money && sameHeld(stored, *v) ? *v : stored;
            }
        saveLoaders();
        tx.commit();
    } catch (const db::RecordChanged& refusal) {
        rollBack();
        if (refusal.deleted())
            return dealGone();
        // What this station reserved in the refused edit goes back; what
        // the row holds and the edit gave back is the deal's again.
        giveBackUnsaved(held, snap_.Control.str());
        retakeStoredItems(snap_.Control.str());
        refuseSave(refusal, showAgainWhenRefused);
        return SaveResult::Refused;
    } catch (...) {
        rollBack();
        throw;
    }
    s_.setChecking(true);
    if (!lost.isEmpty()) {
        if (hooks_.showIssuedInventory)
            hooks_.showIssuedInventory();
        plat::ui().showMessage(lost.join(u'\n'), plat::MsgIcon::Warning);
    }
    // What was saved is what the deal shows now: the next save writes only
    // what changes from here.
    capture();
    savedDeals_.insert(snap_.Control.str());
    const int i = s_.list().indexOf(snap_.Control);
    if (i >= 0)
        s_.list().setPlateTagCode(i, regt(QStringLiteral("PlateTagCode")));
    return SaveResult::Saved;
}

EntryHooks::DealItems DealSave::heldItems() const {
    return {snap_.PlateId, snap_.StickerId, snap_.UnstickerId, snap_.SalvageCertId};
}

bool DealSave::stockChangedElsewhere() const {
    const QString control = snap_.Control.str();
    if (!shown_ || control.isEmpty())
        return false;
    static const QStringList regtStock{QStringLiteral("PlateId"),   QStringLiteral("Plate"),
                                       QStringLiteral("StickerId"), QString::fromLatin1(DealColumns::Sticker),
                                       QStringLiteral("UnstickerId"), QStringLiteral("Unsticker")};
    db::Database& company = db::Database::dbCompany();
    const auto differs = [](const QVariant& stored, const QString& known) {
        const QString now = stored.toString().trimmed();
        return !sameHeld(known.trimmed(), now) && !sameHeld(now, known.trimmed());
    };
    for (const QString& field : regtStock)
        if (differs(company.scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control}),
                    regtRow_.knownText(field)))
            return true;
    return ShownDeal::Detail(dm_).active() && !ShownDeal::Detail(dm_).isEmpty()
           && differs(company.scalar(QStringLiteral("select PlateType from Regt2 where Control = ?"), {control}),
                      regt2Row_.knownText(QStringLiteral("PlateType")));
}

void DealSave::refuseStaleStockChange() {
    if (staleRefusal_)
        return;
    staleRefusal_ = true;
    const QString control = snap_.Control.str();
    QTimer::singleShot(0, this, [this, control] {
        staleRefusal_ = false;
        if (snap_.Control.str() != control)
            return;
        giveBackUnsaved(heldItems(), control);
        retakeStoredItems(control);
        // The tables' rows are read again: the deal's detail row stays where
        // it was (the same deal) and would show what it held before.
        for (db::DataSet* ds : {static_cast<db::DataSet*>(&ShownDeal::Table(dm_)),
                                static_cast<db::DataSet*>(&ShownDeal::Detail(dm_))})
            if (ds->active() && ds->state() == db::DataSetState::Browse)
                ds->refresh();
        refuseSave(db::RecordChanged(false), true);
    });
}

EntryHooks::DealItems DealSave::storedItems(const QString& control) const {
    const QVariant row = db::Database::dbCompany().scalar(
        QStringLiteral("select coalesce(PlateId, '') || char(9) || coalesce(StickerId, '') || char(9) || "
                       "coalesce(UnstickerId, '') || char(9) || coalesce(PlateTagCode, '') || char(9) || "
                       "coalesce(TradeTitle, '') from Regt where Control = ?"),
        {control});
    if (!row.isValid() || row.isNull())
        return {};
    const QStringList v = row.toString().split(u'\t');
    const auto id = [&v](int i) { return v.value(i).trimmed().toInt(); };
    return {id(0), id(1), id(2), v.value(3).trimmed() == QLatin1String("UN") ? id(4) : 0};
}

void DealSave::giveBackUnsaved(const EntryHooks::DealItems& held, const QString& control) {
    if (!hooks_.giveBackHeldItems || held == EntryHooks::DealItems())
        return;
    const EntryHooks::DealItems stored = storedItems(control);
    const QList<int> kept{stored.plateId, stored.stickerId, stored.unstickerId, stored.otherId};
    const auto unsaved = [&kept](int id) { return id > 0 && !kept.contains(id) ? id : 0; };
    const EntryHooks::DealItems back{unsaved(held.plateId), unsaved(held.stickerId), unsaved(held.unstickerId),
                                     unsaved(held.otherId)};
    if (back != EntryHooks::DealItems())
        hooks_.giveBackHeldItems(back, control);
}

void DealSave::retakeStoredItems(const QString& control) {
    const EntryHooks::DealItems stored = storedItems(control);
    if (!hooks_.retakeDealItems || stored == EntryHooks::DealItems())
        return;
    const QList<int> gone = hooks_.retakeDealItems(stored, control);
    if (!gone.isEmpty())
        MainWindow().LogError(QStringLiteral("Deal %1 holds stock another deal has reserved meanwhile (item %2).")
                                  .arg(control, QString::number(gone.first())));
}

QStringList DealSave::retakeHeldItems() {
    QStringList lost;
    if (!hooks_.retakeDealItems || heldItems() == EntryHooks::DealItems())
        return lost;
    const QList<int> gone = hooks_.retakeDealItems(heldItems(), snap_.Control.str());
    const QString text = QStringLiteral("Deal %1 no longer holds %2 %3: another station gave it to another deal "
                                        "meanwhile. Choose it again.");
    const auto drop = [&](int& id, auto& number, const char* kind) {
        if (id <= 0 || !gone.contains(id))
            return;
        lost << text.arg(snap_.Control.str(), QLatin1String(kind), number.str());
        id = 0;
        number = QString();
    };
    drop(snap_.PlateId, snap_.Plate, "plate");
    drop(snap_.StickerId, snap_.Sticker, "sticker");
    drop(snap_.UnstickerId, snap_.Unsticker, "unsticker");
    drop(snap_.SalvageCertId, snap_.SalvageCertNumber, "salvage certificate");
    return lost;
}

void DealSave::exitFocusedBox() {
    // A box left as it was entered has nothing to check.
    const FieldId focused = model_.focused();
    if (focused != F::Count && model_.changedSinceEntry(focused)) {
        const ControlType t = ControlRegistry::def(focused).type;
        if (t == ControlType::Edit || t == ControlType::DateEdit || t == ControlType::Combo
            || t == ControlType::MapCombo)
            hooks_.runExit(model_, focused);
    }
}

bool DealSave::refuseUnreadableDate() {
    FieldId unreadable = model_.focused();
    if (unreadable == F::Count || !model_.unreadableDate(unreadable)) {
        // A box the clerk can mend, left with such a date by a way its check
        // missed, is refused all the same: saved, the deal would lose its date.
        unreadable = F::Count;
        for (int id = 0; id < int(F::Count) && unreadable == F::Count; ++id)
            if (model_.unreadableDate(FieldId(id)) && model_.effectivelyEnabled(FieldId(id)))
                unreadable = FieldId(id);
    }
    if (unreadable == F::Count)
        return false;
    const QString text =
        DateMaskLogic::refusalText(model_.text(unreadable).trimmed(), ControlCaption::Of(model_, unreadable), false);
    plat::ui().showMessage(text, plat::MsgIcon::Error);
    model_.askRetyping(unreadable);
    return true;
}

bool DealSave::refuseUnkeptValue() { return refuseUnreadableDate() || refuseUnkeptLesseeNames(); }

bool DealSave::refuseUnkeptLesseeNames() {
    const LesseePage* lessees = s_.findChild<LesseePage*>();
    const QString text = lessees ? lessees->NamesRefusal() : QString();
    if (text.isEmpty())
        return false;
    plat::ui().showMessage(text, plat::MsgIcon::Error);
    return true;
}

DealSave::SaveResult DealSave::dealGone(const QString& why) {
    // Whatever the form held for the deal goes back: no row holds it now.
    if (hooks_.giveBackHeldItems && heldItems() != EntryHooks::DealItems())
        hooks_.giveBackHeldItems(heldItems(), snap_.Control.str());
    if (hooks_.giveBackOrphans)
        hooks_.giveBackOrphans(snap_.Control.str(), {});
    const QString text = why.isEmpty() ? QStringLiteral("Deal %1 was not saved: it is no longer in the registration "
                                                        "table.")
                                             .arg(snap_.Control.str())
                                       : why;
    MainWindow().LogError(text);
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
    return SaveResult::DealGone;
}

DealSave::SaveResult DealSave::meetRestore(const RestoreNote& restored, bool showAgainWhenRefused,
                                           SaveReason reason) {
    restoreSeen_ = restored.mark;
    const QString control = snap_.Control.str();
    // The rows as the restore left them.
    dm_.RereadShownDeal();
    const QString what =
        QStringLiteral("Deal %1 was not saved: %2 restored the company's data from the backup %3 at %4 while the "
                       "deal was open here.")
            .arg(control, restored.station.isEmpty() ? QStringLiteral("another station") : restored.station,
                 restored.archive, restored.at.toString(QStringLiteral("MM/dd/yyyy h:mm AP")));
    MainWindow().LogError(what);
    if (!s_.LocateDeal(snap_.Control))
        return meetRestoreWithoutDeal(what, showAgainWhenRefused, reason);
    dm_.FollowStoredDealDetail();
    const QString question =
        what + QStringLiteral(" The deal is now as that backup holds it; your changes are still on the screen.\n\n"
                              "Save your changes into the deal as restored?\n"
                              "(No shows the deal as restored, without your changes.)");
    if (plat::ui().ask(question, plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes) {
        // The clerk's changes over what the restore stored: the rows' known
        // values are the restored ones now.
        regtRow_.knowStored();
        regt2Row_.knowStored();
        return save(showAgainWhenRefused, reason);
    }
    showAgain_(control); // the deal as restored
    return SaveResult::Refused;
}

DealSave::SaveResult DealSave::meetRestoreWithoutDeal(const QString& what, bool showAgainWhenRefused,
                                                      SaveReason reason) {
    const QString control = snap_.Control.str();
    const QString question =
        what + QStringLiteral(" That backup does not hold the deal: it is no longer stored, but your changes are "
                              "still on the screen.\n\n"
                              "Store the deal again as it is on the screen, as deal %1?\n"
                              "(No drops the deal and your changes.)")
                   .arg(control);
    if (plat::ui().ask(question, plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) != plat::BtnYes) {
        // Whatever the form held for the deal goes back: no row holds it.
        if (hooks_.giveBackHeldItems && heldItems() != EntryHooks::DealItems())
            hooks_.giveBackHeldItems(heldItems(), control);
        if (hooks_.giveBackOrphans)
            hooks_.giveBackOrphans(control, {});
        dropped_.insert(control);
        MainWindow().LogError(QStringLiteral("Deal %1 was dropped by the clerk after the restore.").arg(control));
        return SaveResult::DealGone;
    }
    {
        // The rows as this station last stored them; the save below writes
        // the clerk's changes over them.
        db::Database& company = db::Database::dbCompany();
        db::Transaction tx(company);
        storeRowAgain(QStringLiteral("Regt"), regtRow_);
        storeRowAgain(QStringLiteral("Regt2"), regt2Row_);
        tx.commit();
    }
    dm_.RereadShownDeal();
    if (!s_.LocateDeal(snap_.Control))
        return dealGone();
    dm_.FollowStoredDealDetail();
    regtRow_.knowStored();
    regt2Row_.knowStored();
    // The stock the restore gave back is the deal's again; what another deal
    // took meanwhile leaves it, and the clerk is told.
    const QStringList lost = retakeHeldItems();
    const SaveResult saved = save(showAgainWhenRefused, reason);
    if (!lost.isEmpty()) {
        if (hooks_.showIssuedInventory)
            hooks_.showIssuedInventory();
        plat::ui().showMessage(lost.join(u'\n'), plat::MsgIcon::Warning);
    }
    return saved;
}

void DealSave::storeRowAgain(const QString& table, const ShownDataSetRow& row) {
    db::Database& company = db::Database::dbCompany();
    const QHash<QString, QVariant>& known = row.values().known;
    if (known.value(QStringLiteral("control")).toString().trimmed().isEmpty())
        return; // the deal had no such row
    QStringList columns;
    QVariantList values;
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        if (!it.value().isNull()) {
            columns << it.key();
            values << it.value();
        }
    company.execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                    values);
}

void DealSave::refuseSave(const db::RecordChanged& refusal, bool showAgain) {
    const QString control = snap_.Control.str();
    const QString text = refusal.message();
    MainWindow().LogError(QStringLiteral("Deal %1 was not saved: %2").arg(control, text));
    if (showAgain)
        showAgain_(control); // the deal as stored now, with the other station's values
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
}

void DealSave::saveLoaders() {
    loaders_.loader(s_.primaryLoader())->Save();
    loaders_.loader(LoaderId::Regt2Loader)->Save();
}

DealSave::SaveResult DealSave::saveAnyStatus(SaveReason reason) {
    const QScopedValueRollback direct(saveDirect_, true);
    return save(true, reason);
}
