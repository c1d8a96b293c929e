#include "entry/model/pages/DealSession.h"

#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/AdminFlagsPage.h"
#include "entry/model/pages/BeneficiaryPage.h"
#include "entry/model/pages/CustomerInquiry.h"
#include "entry/model/pages/CustomerLookup.h"
#include "entry/model/pages/InventoryIssue.h"
#include "entry/model/pages/LesseePage.h"
#include "entry/model/pages/LienPage.h"
#include "entry/model/pages/OwnerPage.h"
#include "entry/model/pages/PlatePage.h"
#include "entry/model/pages/TempTagPage.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/pages/RenewalPages.h"

#include "core/MainWindowServices.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QPointer>

using F = FieldId;

namespace {

using CodeSet::in;

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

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

QString yn(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

DealSession::DealSession(TRegDataModule& dataModule, ScreenContext context, QObject* parent)
    : QObject(parent), dm_(dataModule), loaders_(model_, &hooks_), groups_(model_, &hooks_),
      engine_(model_, snap_, std::move(context)), regtRow_(dm_.RegTbl), regt2Row_(dm_.Regt2Tbl) {
    loaders_.setRows(&regtRow_, &regt2Row_);
    engine_.useValidation(groups_);
    // Every change of an entry control re-applies the screen state first,
    // before the pages' own change handlers run.
    engine_.bindChangeEvents();
    if (!engine_.context().dealField) {
        engine_.context().dealField = [this](const QString& control, const QString& field) {
            return control == snap_.Control.str() && dm_.RegTbl.active() && !dm_.RegTbl.isEmpty()
                           && dm_.RegTbl["Control"].asString() == control
                       ? regt(field)
                       : QString();
        };
    }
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
    wireEvents();
    // The pages' enter, change and exit handlers follow the model's events.
    hooks_.attach(model_);
    addresses_ = std::make_unique<AddressPages>(*this, dm_);
    renewals_ = std::make_unique<RenewalPages>(*this, dm_, addresses_->place());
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

DealSession::~DealSession() = default;

QString DealSession::regt(const QString& field) const { return regtRow_.fieldText(field); }

QString DealSession::regt2(const QString& field) const {
    return dm_.Regt2Tbl.active() && !dm_.Regt2Tbl.isEmpty() ? regt2Row_.fieldText(field) : QString();
}

bool DealSession::isTempTagDeal() const { return in(snap_.PlateTagCode.str(), {"X", "XI"}); }

// ---- list and switch ----------------------------------------------------------

void DealSession::setCurrentIndex(int index) {
    current_ = index >= 0 && index < list_.count() ? index : -1;
}

QString DealSession::currentControl() const { return current_ >= 0 ? list_.at(current_).control : QString(); }

void DealSession::selectDeal(int index) {
    setCurrentIndex(index);
    ControlComboChange();
}

void DealSession::RefreshListState() {
    list_.refreshTypes();
    readyCount_ = list_.readyCount(stationType(), engine_.context().tempTagCorrection);
    emit listChanged();
    if (current_ >= 0)
        pageHooks_.call(DealHook::ShowMessages);
}

void DealSession::ControlComboChange() {
    // A refused save leaves the clerk on the refused deal, shown again.
    if (!skipSave && save(true) == SaveResult::Refused)
        return;
    skipSave = false;
    showCurrentDeal();
}

void DealSession::showCurrentDeal() {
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
            current_ = qMin(current_, list_.count() - 1);
            skipSave = true;
            ControlComboChange();
            return;
        }
        if (currentControl() != shownControl_)
            forgetShownDeal();
        shownControl_ = currentControl();
        snap_.Control = currentControl();
        engine_.SetScreenReady(false);
        ResetPageValues();
        loadShownDeal();
        // Items reserved for this deal number that its row does not hold (a
        // station stopped before saving them) go back to the stock.
        if (hooks_.giveBackOrphans)
            hooks_.giveBackOrphans(snap_.Control.str(), heldItems());
        retakeFocusedEntryValue();
        snap_.setTransTypeKind(snap_.TransType);
        recordStatus_ = QStringLiteral("%1 of %2").arg(current_ + 1).arg(list_.count());
        ShowDealPages();
        pageHooks_.call(DealHook::RefreshOwnerPage);
        model_.setEnabled(F::DeleteBtn, true);

        const QChar ct = companyType();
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

        retakeFocusedEntryValue();
        engine_.SetScreenReady(true);
        EnableDealGroups();
        groups_.status()->Validate();
        // The first open page by the validity of this deal's groups.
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
    }
    pageHooks_.call(DealHook::SetPrintButtonState);
    pageHooks_.call(DealHook::StartDocumentLoad);
    if (model_.activePage() == EntryPage::Documents)
        pageHooks_.call(DealHook::StartProgressWindow);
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
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page != EntryPage::Shell && ControlRegistry::holdsValue(def.type))
            model_.reset(def.id);
}

bool DealSession::LocateDeal(const QString& control) {
    db::Table& t = dm_.RegTbl;
    if (!t.active())
        t.open();
    if (t.isEmpty() || control.isEmpty())
        return false;
    return t.locate(QStringLiteral("Control"), control);
}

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
        CopyDealSnapshot();
    loaders_.loader(primary_)->Load();
    loaders_.loader(LoaderId::Regt2Loader)->Load();
    checking_ = true;
    rememberLoaded();
    emit dealLoaded();
}

void DealSession::rememberLoaded() {
    regtRow_.rememberShown();
    regt2Row_.rememberShown();
}

void DealSession::CopyDealSnapshot() {
    const auto r = [this](const char* f) { return regt(QString::fromLatin1(f)); };
    DealSnapshot& s = snap_;
    s.Control = r("Control");
    s.TransactionStatus = r("TransactionStatus");
    s.TransType = r("TransType");
    s.PlateTagCode = r("PlateTagCode");
    // The kind follows this deal's own type at every load.
    DealPredicates::SetDealKind(s);
    s.PrevVehEmptyWeight = r("PrevVehEmptyWeight");
    s.PlateIssueDate = r("PlateIssueDate");
    s.ExemptCode = r("ExemptCode");
    DealRules::OwnerRow row;
    row.own1Type = r("Own1Type");
    row.ownNames = r("OwnNames");
    row.own1First = r("Own1FirstName");
    row.own1Middle = r("Own1MiddleName");
    row.own1Last = r("Own1LastName");
    row.own2First = r("Own2FirstName");
    row.own2Middle = r("Own2MiddleName");
    row.own2Last = r("Own2LastName");
    const DealRules::OwnerNames names = DealRules::OwnerNamesFromRow(row);
    s.Own1Name = names.own1Name;
    s.Own1LastName = names.own1Last;
    s.Own1Type = row.own1Type;
    // Owner 2's names are emptied when the row gives none, so the previous
    // deal's names never reach this one.
    s.Own2FirstMiddle = names.own2FirstMiddle;
    s.Own2LastName = names.own2Last;
    s.VehMake = r("VehMake");
    s.InsCo = r("InsCo");
    s.InsCode = r("InsCode");
    s.EmisInspInd = r("EmisInspInd");
    s.PlateId = r("PlateId").toInt();
    s.StickerId = r("StickerId").toInt();
    s.UnstickerId = r("UnstickerId").toInt();
    s.Plate = r("Plate");
    s.Sticker = r("Lien1FirstName");
    s.Unsticker = r("Unsticker");
    s.PlateReserved = r("PlateReserved");
    if (s.PlateTagCode.str() == QLatin1String("UN")) {
        s.SalvageCertNumber = r("TitleNum");
        s.SalvageCertId = r("TradeTitle").trimmed().toInt();
    }
    if (s.PlateTagCode.str() == QLatin1String("CP")) {
        model_.setStorage(F::deTagStickerReturnExpirationDate, r("PlateExpDate"));
        s.PlateType = regt2(QStringLiteral("PlateType"));
        selectPlateTypes(F::mcbTagStickerReturnVehicleClass, s.PlateType);
    }
    s.PrevGrossWeight = DealSnapshot::prevGrossWeightShown(r("PrevVehGrossWeight"));
    for (int i = 0; i < 10; ++i)
        s.Msg[size_t(i)] = regt(QStringLiteral("Msg%1").arg(i + 1));
    s.setRepPlateType(r("RepPlateType"));
}

void DealSession::setBox(FieldId id, const QString& code) {
    if (code.isEmpty())
        model_.clear(id);
    else
        model_.selectCode(id, code);
}

void DealSession::selectPlateTypes(FieldId combo, const QString& code) {
    QStringList items;
    dm_.FillPlateTypes(items);
    if (!items.isEmpty())
        model_.setItems(combo, items);
    setBox(combo, code);
}

// ---- the title loaders' events ------------------------------------------------

void DealSession::wireEvents() {
    for (LoaderId id : {LoaderId::RegTitleLoader, LoaderId::RegTitle60dayTempTagLoader}) {
        TLoader* l = loaders_.loader(id);
        l->OnBeforeLoad = [this](TLoader*) { titleBeforeLoad(); };
        l->OnAfterLoad = [this](TLoader*) { titleAfterLoad(); };
        l->OnBeforeSave = [this](TLoader*) { titleBeforeSave(); };
        l->OnAfterSave = [this](TLoader*) { titleAfterSave(); };
    }
    loaders_.loader(LoaderId::ldrRegTitle)->OnAfterLoad = [this](TLoader*) { secondaryAfterLoad(); };
    loaders_.loader(LoaderId::ldrRegTitle)->OnBeforeSave = [this](TLoader*) { secondaryBeforeSave(); };
    loaders_.loader(LoaderId::Regt2Loader)->OnAfterLoad = [this](TLoader*) { regt2AfterLoad(); };
    loaders_.loader(LoaderId::Regt2Loader)->OnBeforeSave = [this](TLoader*) { regt2BeforeSave(); };

    // Lienholder names: "name (code)" for a private lienholder.
    for (const auto& item : {std::pair{F::cbLienholder1Name, "Lien1Code"}, std::pair{F::cbLienholder2Name, "Lien2Code"}}) {
        EntryHooks::LoaderItemEvents ev;
        const FieldId box = item.first;
        const QString code = QString::fromLatin1(item.second);
        ev.onLoad = [this, code](FieldModel& m, FieldId id, const QString& value) {
            const QString c = regt(code);
            m.setText(id, DealRules::LienNameShown(value, c, !value.isEmpty() && IsPrivateLienCode(c)));
        };
        ev.onSaveEx = [this, box](TLoader*, EntryControl*, QString& v, bool& save) {
            v = DealRules::LienNameStored(model_.text(box), model_.items(box));
            save = true;
        };
        hooks_.setLoaderEvents(LoaderId::RegTitleLoader, box, ev);
    }
    // Colours: a six-character value fills both boxes.
    {
        EntryHooks::LoaderItemEvents ev;
        ev.onLoad = [](FieldModel& m, FieldId, const QString& value) {
            const auto [first, second] = DealRules::ColorsFromField(value);
            if (first.isEmpty()) m.clear(F::mcbColor); else m.selectCode(F::mcbColor, first);
            if (second.isEmpty()) m.clear(F::mcbColor2); else m.selectCode(F::mcbColor2, second);
        };
        ev.onSaveEx = [this](TLoader*, EntryControl*, QString& v, bool& save) {
            const QString second = model_.code(F::mcbColor2);
            v = DealRules::ColorsToField(model_.code(F::mcbColor), second, !second.isEmpty());
            save = true;
        };
        hooks_.setLoaderEvents(LoaderId::RegTitleLoader, F::mcbColor, ev);
    }
    // Courtesy delivery in Warranty: the radio group's two items.
    model_.setItems(F::RadioGroupInStateOrOutOfState, {QStringLiteral("In State"), QStringLiteral("Out Of State")});
    {
        EntryHooks::LoaderItemEvents ev;
        ev.onLoad = [](FieldModel& m, FieldId id, const QString& value) {
            m.setIndex(id, DealRules::CourtesyDeliveryIndex(value));
        };
        ev.onSaveEx = [this](TLoader* sender, EntryControl*, QString& v, bool& save) {
            v = DealRules::WarrantyStored(sender->row()->fieldText(QStringLiteral("Warranty")),
                                          model_.index(F::RadioGroupInStateOrOutOfState));
            save = true;
        };
        hooks_.setLoaderEvents(LoaderId::RegTitleLoader, F::RadioGroupInStateOrOutOfState, ev);
    }
    // The beneficiary indicator box neither shows nor writes TradeYear.
    {
        EntryHooks::LoaderItemEvents ev;
        ev.onLoad = [](FieldModel&, FieldId, const QString&) {};
        ev.onSaveEx = [](TLoader*, EntryControl*, QString&, bool& save) { save = false; };
        hooks_.setLoaderEvents(LoaderId::ldrRegTitle, F::cbxBeneficiaryInd, ev);
    }
}

void DealSession::titleBeforeLoad() {
    checking_ = false;
    LocateDeal(currentControl());
    const QString status = regt(QStringLiteral("TransactionStatus"));
    if (status.startsWith(u'I') || status.startsWith(u'J')) {
        // Posted at once, as its own write of this one field.
        const QString now = today();
        if (regt(QStringLiteral("PlateIssueDate")) != now) {
            dm_.RegTbl.edit();
            dm_.RegTbl["PlateIssueDate"].setAsString(now);
            dm_.RegTbl.post();
        }
        // Editing the deal starts its detail row; nothing was written there.
        if (dm_.Regt2Tbl.active() && dm_.Regt2Tbl.state() != db::DataSetState::Browse)
            dm_.Regt2Tbl.cancel();
    }
    if (companyType() == u'S')
        setBox(F::mcbVehSalvageType, regt(QStringLiteral("PlateTagCode")));
    CopyDealSnapshot();

    model_.setItems(F::mcbLienNames, {QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("NONE|N")});

    pageHooks_.call(DealHook::FillFromZip, F::cbLienholder1City, regt(QStringLiteral("Lien1Zip")));
    QString bodyClass;
    try {
        bodyClass = dm_.BodyVehicleClass(QStringLiteral("QELBodyCode"), regt(QStringLiteral("VehBody")));
    } catch (const db::Error&) {
        bodyClass.clear(); // no body table: the class list is built without it
    }
    pageHooks_.call(DealHook::FillVehicleClassList, regt(QStringLiteral("VehType")) + u'/' + bodyClass);
    pageHooks_.call(DealHook::FillMakeList);
    pageHooks_.call(DealHook::BuildRegistrationTypeList,
                    snap_.PlateTagCode.str() + u'/' + regt(QStringLiteral("VehicleClass")));

    const DealRules::AddressBoxes boxes = DealRules::AddressBoxesFromRow(
        snap_.Own1Type, regt(QStringLiteral("OwnCheck")), regt(QStringLiteral("OwnChg1")));
    setBox(F::mcbOwn1AddrChgNewSoundex, boxes.ownerA ? QStringLiteral("A") : QString());
    setBox(F::mcbNewLesseeSoundex, boxes.lesseeA ? QStringLiteral("A") : QString());

    pageHooks_.call(DealHook::FillGvwList);
    if (regt(QStringLiteral("ExtraTax")) == QLatin1String("LOANER"))
        model_.setItems(F::mcbVehTaxExempt, {QStringLiteral("LOANER|LOANER")});
    else if (hooks_.fillTaxExemptList) // the normal list again after a loaner deal
        hooks_.fillTaxExemptList();
    selectPlateTypes(F::mcbTagStickerPreviousVehicleClass, regt(QStringLiteral("TradePlateType")));
    hooks_.buildList(model_, F::cbLienholder1Name);
    hooks_.buildList(model_, F::cbLienholder2Name);

    model_.setChecked(F::ckbVehCond, regt(QStringLiteral("VehCond")) == QLatin1String("Y"));
    model_.setChecked(F::ckbEmisInspInd, regt(QStringLiteral("EmisInspInd")) == QLatin1String("Y"));
    model_.setChecked(F::cbxHOV, regt(QStringLiteral("Lien1Chg")) == QLatin1String("Y"));
    model_.setChecked(F::cbxDirtBike, regt(QStringLiteral("Own2Sex")) == QLatin1String("Y"));
    model_.setChecked(F::ckbInsOverride, regt(QStringLiteral("TradeCond")) == QLatin1String("Y"));

    pageHooks_.call(DealHook::LoadCalLevList);
    {
        QStringList plateTypes;
        dm_.FillPlateTypes(plateTypes);
        if (!plateTypes.isEmpty())
            model_.setItems(F::mcbTempTagTransferTagType, plateTypes);
    }
    QStringList statuses;
    if (regt(QStringLiteral("Lease2NameType")) != QLatin1String("2"))
        statuses << QStringLiteral("Correction|8") << QStringLiteral("Reissue|2");
    statuses << QStringLiteral("Stolen|5");
    model_.setItems(F::mcb60dayNewStatus, statuses);

    const QString ownCheck = regt(QStringLiteral("OwnCheck"));
    model_.setChecked(F::ckbUpdateAddressP, DealRules::UpdateAddressChecked(ownCheck));
    model_.selectCode(F::UDMailAdd, DealRules::MailActionFromOwnCheck(ownCheck));
}

void DealSession::titleAfterLoad() {
    loaders_.loader(secondary_)->Load();
    loaders_.loader(LoaderId::ldrLessee)->Load();

    pageHooks_.call(DealHook::ShowMakeText, snap_.VehMake.str());
    pageHooks_.call(DealHook::FillInsurers);
    pageHooks_.call(DealHook::FillSpecialList, regt(QStringLiteral("VehicleClass")));
    pageHooks_.call(DealHook::FillPurposeList, regt(QStringLiteral("VINOverride")));
    pageHooks_.call(DealHook::LoadVehBodyList, regt(QStringLiteral("VehBody")));
    pageHooks_.call(DealHook::BuildVehicleUseTypeList, regt(QStringLiteral("ExtraTax")));

    const qint64 t1 = model_.storage(F::ceTrade1Amt).toLongLong();
    const qint64 t2 = model_.storage(F::ceTrade2Amt).toLongLong();
    model_.setStorage(F::ceVehTradein, QString::number(qMax(t1, t2)));

    const bool individualOrCompany = in(snap_.Own1Type.str(), {"I", "C"});
    model_.setStorage(individualOrCompany ? F::deOwn2DateOfBirth : F::deLesseeDateOfBirth, regt(QStringLiteral("Own2ID")));

    const bool x = isTempTagDeal();
    model_.setChecked(x ? F::cbx60dayIssueNewTag : F::CheckBoxAffidavitInLieu,
                      regt(QStringLiteral("Lease1Sex")) == QLatin1String("Y"));
    const QString leaseNames = regt(QStringLiteral("LeaseNames"));
    if (snap_.PlateTagCode.str() == QLatin1String("CP")) {
        // The combo lists "description|code" items; the code is selected.
        const QStringList items{QStringLiteral("FRONT|A"), QStringLiteral("BACK|B"), QStringLiteral("BOTH|C")};
        for (const QString& item : items)
            if (item.section(u'|', 1) == leaseNames)
                model_.setText(F::cbTagStickerReturnNumberOfTagsReturned, item.section(u'|', 0, 0));
    } else {
        setBox(F::mcbNumOfLessee, leaseNames);
    }

    pageHooks_.call(DealHook::PlateGvwChange);
    if (x && model_.storage(F::deDeliveryDate).isEmpty())
        model_.setStorage(F::deDeliveryDate, today());

    if (snap_.TransactionStatus.str() == QLatin1String("T") && (snap_.DealKind == 8 || snap_.DealKind == 15)
        && in(regt(QStringLiteral("VehBody")),
              {"AT", "CO", "MS", "DT", "MN", "SS", "OAT", "OCO", "ODT", "OMN", "OMS", "OSS"}))
        model_.setText(F::cbATVPermit, regt(QStringLiteral("Lien1FirstName")));

    model_.setChecked(F::chkMDTitle1, !model_.text(F::edtTrade1Title).trimmed().isEmpty());
    model_.setChecked(F::chkMDTitle2, !model_.text(F::edtTrade2Title).trimmed().isEmpty());

    pageHooks_.call(DealHook::LoadCalLevList);
    pageHooks_.call(DealHook::RebuildPlateTypeList);

    const bool held = snap_.PlateId || snap_.StickerId || snap_.UnstickerId || snap_.SalvageCertId;
    if (snap_.PlateTagCode.str() == QLatin1String("UN") && !held && snap_.TransactionStatus.str() != QLatin1String("T"))
        pageHooks_.call(DealHook::IssueSalvageCertInventory);

    checking_ = true;
    pageHooks_.call(DealHook::RefreshOwnerPage);
    pageHooks_.call(DealHook::EstimateExciseTax);
    setBox(F::mcbVehicleType, regt(QStringLiteral("OwnExempt")));

    const DealRules::Beneficiary b = DealRules::BeneficiaryFromRow(
        regt(QStringLiteral("OwnA2MiddleName")), regt(QStringLiteral("Own1TimeAddress1")),
        regt(QStringLiteral("Own1TimeAddress2")));
    if (b.decoded) {
        model_.setText(F::cbBeneSuffix, b.suffix);
        setBox(F::mcbBeneRelation, b.relation);
        model_.setStorage(F::deBeneDOB, b.dob);
    } else {
        model_.clear(F::mcbBeneType);
        model_.clear(F::mcbBeneRelation);
        model_.clear(F::cbBeneSuffix);
    }
    if (b.type == QLatin1String("I")) {
        setBox(F::mcbBeneType, b.type);
        model_.setText(F::edBeneFName, b.first);
        model_.setText(F::edBeneLName, b.last);
    } else if (b.type == QLatin1String("C")) {
        setBox(F::mcbBeneType, b.type);
        model_.setText(F::edBeneFName, b.first);
    }

    const QString countries = regt(QStringLiteral("InsAgentNo"));
    if (x && !countries.isEmpty()) {
        const auto [c1, c2] = DealRules::SplitInsAgentNo(countries);
        if (!c1.isEmpty())
            setBox(F::cbbCountry, c1);
        if (countries.contains(u'|'))
            setBox(F::cbCountry2, c2);
    }
}

void DealSession::secondaryAfterLoad() {
    // The owners' city boxes offer the cities of the stored ZIP; a deal sent
    // to the host (P, R, T) gets the list only, so that its stored city
    // shows, and nothing filled from the ZIP.
    if (knownCompanyType(companyType())) {
        if (model_.code(F::mcb60dayOwn1License) != QLatin1String("OC"))
            pageHooks_.call(DealHook::FillFromZip, F::mcbOwn1City, regt(QStringLiteral("OwnZip")));
        if (model_.code(F::mcb60dayOwn2License) != QLatin1String("OC"))
            pageHooks_.call(DealHook::FillFromZip, F::mcbOwn2City, regt(QStringLiteral("OwnDwellZip")));
    }
    model_.setText(F::edOwn1FirstMiddleCompany, snap_.Own1Name);
    model_.setText(F::edOwn2FirstMiddle, snap_.Own2FirstMiddle);
    model_.setText(F::edOwn1LastNameContinuation, snap_.Own1LastName);
    if (in(model_.code(F::mcbOwnType), {"I", "C"}))
        model_.setText(F::edOwn2LastName, snap_.Own2LastName);
    setBox(F::mcbAcquisitionRelation, snap_.RepPlateType[3].str().trimmed());
    const auto [date, jurisdiction] = DealRules::SplitTradeBody(regt(QStringLiteral("TradeBody")));
    model_.setStorage(F::deAcquisitionDate, date);
    setBox(F::mcbAcquJudiriction, jurisdiction);
    model_.setChecked(F::cbxTempTagAddrChange, !regt(QStringLiteral("OwnCheck")).trimmed().isEmpty());
}

void DealSession::regt2AfterLoad() {
    const QString plateType = regt2(QStringLiteral("PlateType"));
    const QString ptc = snap_.PlateTagCode;
    switch (primary_) {
    case LoaderId::RegTitleLoader:
        model_.setChecked(F::chkMDTitle1, !model_.text(F::edtTrade1Title).trimmed().isEmpty());
        model_.setChecked(F::chkMDTitle2, !model_.text(F::edtTrade2Title).trimmed().isEmpty());
        snap_.PlateType = plateType;
        selectPlateTypes(F::mcbTagStickerReturnVehicleClass, plateType);
        selectPlateTypes(F::mcbTagStickerPreviousVehicleClass, regt2(QStringLiteral("OldPlateType")));
        if (model_.enabled(F::gbCoSigner))
            model_.setChecked(F::chkOOS, regt2(QStringLiteral("CSIdType")) == QLatin1String("1"));
        break;
    case LoaderId::RegTitle60dayTempTagLoader:
        // The deal's own plate class, so a save without a tag-type change
        // writes back what the deal had.
        snap_.PlateType = plateType;
        break;
    case LoaderId::ldrAF: {
        hooks_.buildList(model_, F::mcbAFTagType);
        static const int width = [] {
            // The definition is held while its field is read: field() points into it.
            const db::TableDef regtDef = TableDefs::Definition(TableDefs::tiRegt);
            const db::FieldDef* f = regtDef.field(QStringLiteral("PlateType"));
            return f ? f->size : 0;
        }();
        setBox(F::mcbAFTagType,
               AdminFlagsPage::TagTypeCode(model_.items(F::mcbAFTagType), regt(QStringLiteral("PlateType")), width));
        break;
    }
    case LoaderId::ldrSILoader: setBox(F::mcbSITagType, plateType); break;
    case LoaderId::RegRenewalLoader:
        if (in(ptc, {"SS", "D"})) {
            setBox(F::mcbRenCurrentTagType, plateType);
        } else if (in(ptc, {"SR", "SW"})) {
            setBox(F::mcbRenCurrentTagType, regt2(QStringLiteral("OldPlateType")));
        } else if (ptc == QLatin1String("ST")) {
            setBox(F::mcbRenCurrentTagType, plateType);
            QStringList items = model_.items(F::mcbRenTagType);
            items << model_.text(F::mcbRenCurrentTagType) + QStringLiteral(" |") + plateType;
            model_.setItems(F::mcbRenTagType, items);
            setBox(F::mcbRenCurrentTagType, regt2(QStringLiteral("OldPlateType")));
            setBox(F::mcbRenTagType, plateType);
        }
        break;
    default: break;
    }
}

// ---- saving -------------------------------------------------------------------

void DealSession::put(ShownDataSetRow& row, const QString& field, const QString& value) {
    if (row.shownText(field) != value)
        row.setFieldText(field, value);
}

bool DealSession::SaveCurrentDeal() { return save(true) == SaveResult::Saved; }

DealSession::SaveResult DealSession::saveShownDeal() { return save(true); }

DealSession::SaveResult DealSession::save(bool showAgainWhenRefused) {
    // The screen state of keys typed just before is in place before the
    // deal's values are read.
    engine_.flushPending();
    if (list_.isEmpty() || snap_.Control.isEmpty())
        return SaveResult::Saved;
    if (!saveDirect_ && in(snap_.TransactionStatus.str(), {"T", "V", "W"}))
        return SaveResult::Saved;
    const FieldId focused = model_.focused();
    if (focused != F::Count) {
        const ControlType t = ControlRegistry::def(focused).type;
        if (t == ControlType::Edit || t == ControlType::DateEdit || t == ControlType::Combo
            || t == ControlType::MapCombo)
            hooks_.runExit(model_, focused);
    }

    db::Transaction tx(dm_.RegTbl.database());
    if (!LocateDeal(snap_.Control))
        return dealGone();
    checking_ = false;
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
        for (db::DataSet* ds : {static_cast<db::DataSet*>(&dm_.Regt2Tbl), static_cast<db::DataSet*>(&dm_.RegTbl)})
            if (ds->active() && ds->state() != db::DataSetState::Browse)
                ds->cancel();
        tx.rollback();
        checking_ = true;
    };
    const EntryHooks::DealItems held = heldItems();
    QStringList lost;
    try {
        lost = retakeHeldItems();
        saveLoaders();
        tx.commit();
    } catch (const db::RecordChanged& refusal) {
        rollBack();
        if (refusal.deleted())
            return dealGone();
        // What this station reserved in the refused edit goes back.
        giveBackUnsaved(held, snap_.Control.str());
        refuseSave(refusal, showAgainWhenRefused);
        return SaveResult::Refused;
    } catch (...) {
        rollBack();
        throw;
    }
    checking_ = true;
    if (!lost.isEmpty()) {
        if (hooks_.showIssuedInventory)
            hooks_.showIssuedInventory();
        plat::ui().showMessage(lost.join(u'\n'), plat::MsgIcon::Warning);
    }
    // A loader item writes when the form differs from the value shown, not
    // from what another station stored meanwhile in a box the clerk left.
    for (int i = 0; i < LoaderCount; ++i) {
        TLoader* loader = loaders_.loader(LoaderId(i));
        const ShownDataSetRow& row = loader->row() == &regt2Row_ ? regt2Row_ : regtRow_;
        for (TLoaderControlItem* item : loader->LoaderControls())
            item->OriValue = row.shownText(item->DataField());
    }
    const int i = list_.indexOf(snap_.Control);
    if (i >= 0)
        list_.setPlateTagCode(i, regt(QStringLiteral("PlateTagCode")));
    return SaveResult::Saved;
}

EntryHooks::DealItems DealSession::heldItems() const {
    return {snap_.PlateId, snap_.StickerId, snap_.UnstickerId, snap_.SalvageCertId};
}

EntryHooks::DealItems DealSession::storedItems(const QString& control) const {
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

void DealSession::giveBackUnsaved(const EntryHooks::DealItems& held, const QString& control) {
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

QStringList DealSession::retakeHeldItems() {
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

DealSession::SaveResult DealSession::dealGone() {
    // Whatever the form held for the deal goes back: no row holds it now.
    if (hooks_.giveBackHeldItems && heldItems() != EntryHooks::DealItems())
        hooks_.giveBackHeldItems(heldItems(), snap_.Control.str());
    if (hooks_.giveBackOrphans)
        hooks_.giveBackOrphans(snap_.Control.str(), {});
    const QString text = QStringLiteral("Deal %1 was not saved: it is no longer in the registration table.")
                             .arg(snap_.Control.str());
    MainWindow().LogError(text);
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
    return SaveResult::DealGone;
}

void DealSession::refuseSave(const db::RecordChanged& refusal, bool showAgain) {
    const QString control = snap_.Control.str();
    const QString text = refusal.message();
    MainWindow().LogError(QStringLiteral("Deal %1 was not saved: %2").arg(control, text));
    if (showAgain) {
        // The deal as stored now, with the other station's values.
        const int index = list_.indexOf(control);
        if (index >= 0) {
            current_ = index;
            showCurrentDeal();
            emit listChanged();
        }
    }
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
}

bool DealSession::SaveLoadersDirectly() {
    saveDirect_ = true;
    try {
        const bool saved = SaveCurrentDeal();
        saveDirect_ = false;
        return saved;
    } catch (...) {
        saveDirect_ = false;
        throw;
    }
}

void DealSession::saveLoaders() {
    loaders_.loader(primary_)->Save();
    loaders_.loader(LoaderId::Regt2Loader)->Save();
}

void DealSession::titleBeforeSave() {
    checking_ = false;
    if (dm_.RegTbl["Control"].asString() != snap_.Control.str())
        LocateDeal(snap_.Control);
    const QString beneType = model_.code(F::mcbBeneType);
    const DealRules::BeneficiaryRow bene = DealRules::BeneficiaryToRow(
        beneType, model_.text(F::edBeneFName), model_.text(F::edBeneLName), model_.text(F::cbBeneSuffix),
        model_.code(F::mcbBeneRelation), model_.storage(F::deBeneDOB));

    loaders_.loader(secondary_)->Save();
    loaders_.loader(LoaderId::ldrLessee)->Save();

    auto p = [&](const char* field, const QString& v) { put(regtRow_, QString::fromLatin1(field), v); };
    p("TransType", snap_.TransType);
    p("TransactionStatus", snap_.TransactionStatus);
    p("ExemptCode", snap_.ExemptCode);
    p("OwnA2MiddleName", bene.ownA2MiddleName);
    p("Own1TimeAddress1", bene.timeAddress1);
    p("Own1TimeAddress2", bene.timeAddress2);

    const QString ownerType = model_.code(F::mcbOwnType).isEmpty() ? snap_.Own1Type.str() : model_.code(F::mcbOwnType);
    const bool twoOwners = model_.code(F::mcbNumOfOwners) == QLatin1String("2");
    const DealRules::OwnerRow names = DealRules::OwnerNamesToRow(
        snap_.Own1Type, {snap_.Own1Name, snap_.Own1LastName, snap_.Own2FirstMiddle, snap_.Own2LastName}, twoOwners);
    if (snap_.Own1Type.str() != QLatin1String("I")) {
        p("Own1FirstName", QString());
        p("Own1MiddleName", QString());
        p("Own1LastName", names.own1Last);
        p("Own2FirstName", names.own2First);
        p("Own2MiddleName", names.own2Middle);
        p("Own2LastName", names.own2Last);
        p("Own2ID", twoOwners ? model_.storage(F::deOwn2DateOfBirth) : model_.storage(F::deLesseeDateOfBirth));
    } else {
        p("Own1FirstName", names.own1First);
        p("Own1MiddleName", names.own1Middle);
        p("Own2FirstName", names.own2First);
        p("Own2MiddleName", names.own2Middle);
        p("Own1LastName", names.own1Last);
        p("Own2LastName", names.own2Last);
        p("Own2ID", model_.storage(F::deOwn2DateOfBirth));
    }
    p("VehMake", snap_.VehMake);
    p("InsCo", snap_.InsCo);
    p("InsCode", snap_.InsCode);
    p("EmisInspInd", snap_.EmisInspInd);

    const bool x = isTempTagDeal();
    const bool cp = snap_.PlateTagCode.str() == QLatin1String("CP");
    if (!x) {
        p("PlateTagCode", snap_.PlateTagCode);
        p("PlateId", QString::number(snap_.PlateId));
        p("StickerId", QString::number(snap_.StickerId));
        p("UnstickerId", QString::number(snap_.UnstickerId));
        p("Plate", snap_.Plate);
        p("Lien1FirstName", snap_.Sticker);
        p("Unsticker", snap_.Unsticker);
        p("PlateReserved", snap_.PlateReserved);
        if (snap_.PlateTagCode.str() == QLatin1String("UN")) {
            p("TitleNum", snap_.SalvageCertNumber);
            p("TradeTitle", QString::number(snap_.SalvageCertId));
        }
    } else {
        p("Plate", snap_.Plate);
        put(regt2Row_, QStringLiteral("PlateType"), snap_.PlateType);
    }
    if (!cp) {
        p("LeaseNames", model_.code(F::mcbNumOfLessee));
    } else {
        p("PlateExpDate", model_.storage(F::deTagStickerReturnExpirationDate));
        put(regt2Row_, QStringLiteral("PlateType"), model_.code(F::mcbTagStickerReturnVehicleClass));
        QString tags;
        const QString shown = model_.text(F::cbTagStickerReturnNumberOfTagsReturned);
        for (const char* item : {"FRONT|A", "BACK|B", "BOTH|C"})
            if (QString::fromLatin1(item).section(u'|', 0, 0) == shown)
                tags = QString::fromLatin1(item).section(u'|', 1);
        p("LeaseNames", tags);
    }
    p("PrevVehGrossWeight", DealSnapshot::prevGrossWeightStored(snap_.PrevGrossWeight));
    p("Lease1Sex", model_.checked(x ? F::cbx60dayIssueNewTag : F::CheckBoxAffidavitInLieu) ? QStringLiteral("Y") : QString());
    p("Lien1Chg", yn(model_.checked(F::cbxHOV)));
    p("Own2Sex", yn(model_.checked(F::cbxDirtBike)));

    const DealRules::AddressBoxes boxes{model_.code(F::mcbOwn1AddrChgNewSoundex) == QLatin1String("A"),
                                        model_.code(F::mcbNewLesseeSoundex) == QLatin1String("A")};
    const bool tempTagAddr = model_.checked(F::cbxTempTagAddrChange);
    const DealRules::AddressCodes codes = DealRules::AddressCodesToRow(
        ownerType, boxes, tempTagAddr, model_.code(F::mcbLesseeType), model_.code(F::mcbNumOfLessee));
    p("OwnChg1", codes.ownChg1);
    p("TradeCond", model_.checked(F::ckbInsOverride) ? QStringLiteral("Y") : QString());
    p("OwnCheck", DealRules::OwnCheckAfterMailAction(codes.ownCheck, tempTagAddr, model_.checked(F::ckbUpdateAddressP),
                                                     model_.code(F::UDMailAdd), model_.text(F::edOwn1MAddress)));
    if (x) {
        const QString v = DealRules::JoinInsAgentNo(
            model_.code(F::mcb60dayOwn1License) == QLatin1String("OC"), model_.code(F::cbbCountry),
            model_.code(F::mcb60dayOwn2License) == QLatin1String("OC"), model_.code(F::cbCountry2),
            regt(QStringLiteral("InsAgentNo")));
        p("InsAgentNo", v);
    }
}

void DealSession::secondaryBeforeSave() {
    put(regtRow_, QStringLiteral("TradeBody"),
        DealRules::JoinTradeBody(model_.storage(F::deAcquisitionDate), model_.code(F::mcbAcquJudiriction)));
    put(regtRow_, QStringLiteral("RepPlateType"), snap_.repPlateType());
}

void DealSession::titleAfterSave() {
    ShownDataSetRow& r = regtRow_;
    // The loader has posted. A field follows the form when the form's value
    // differs from the stored one and from the value the deal showed (so
    // another station's write to a box the clerk left alone stays); the deal
    // type is this save's own rule and always follows.
    auto p = [&](const char* field, const QString& v, bool force = false) {
        const QString name = QString::fromLatin1(field);
        if (r.fieldText(name) == v || (!force && r.shownText(name) == v))
            return;
        r.setFieldText(name, v);
    };
    const QString stored = regt(QStringLiteral("PlateTagCode"));
    p("PlateTagCode", DealRules::PlateTagCodeAfterSave(stored, companyType(), snap_.PlateTagCode,
                                                       model_.code(F::mcbVehSalvageType), snap_.ExemptCode),
      true);
    p("Own2Type", DealRules::Own2TypeAfterSave(regt(QStringLiteral("OwnNames")), regt(QStringLiteral("Own1Type"))));
    p("VehCond", model_.checked(F::ckbVehCond) ? QStringLiteral("Y") : QString());
    p("EmisInspInd", model_.checked(F::ckbEmisInspInd) ? QStringLiteral("Y") : QString());
    if (r.isEditing())
        r.post();
    checking_ = true;
}

void DealSession::regt2BeforeSave() {
    if (in(snap_.TransactionStatus.str(), {"P", "T", "R"}))
        return;
    ShownDataSetRow& r = regt2Row_;
    const QString ptc = snap_.PlateTagCode;
    switch (primary_) {
    case LoaderId::RegTitleLoader:
        put(r, QStringLiteral("PlateType"),
            model_.code(ptc == QLatin1String("CP") ? F::mcbTagStickerReturnVehicleClass : F::mcbTagStickerNewVehicleClass));
        put(r, QStringLiteral("OldPlateType"), model_.code(F::mcbTagStickerPreviousVehicleClass));
        if (model_.enabled(F::gbCoSigner))
            put(r, QStringLiteral("CSIdType"), model_.checked(F::chkOOS) ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case LoaderId::RegRenewalLoader:
        put(r, QStringLiteral("PlateType"),
            model_.code(in(ptc, {"SW", "ST"}) ? F::mcbRenTagType : F::mcbRenCurrentTagType));
        put(r, QStringLiteral("OldPlateType"), model_.code(F::mcbRenCurrentTagType));
        break;
    case LoaderId::ldrAF:
        // A type the box could not name stays as the deal has it.
        if (!model_.code(F::mcbAFTagType).isEmpty())
            put(regtRow_, QStringLiteral("PlateType"), model_.code(F::mcbAFTagType));
        if (regtRow_.isEditing())
            regtRow_.post();
        break;
    case LoaderId::ldrSILoader:
        put(r, QStringLiteral("PlateType"), model_.code(F::mcbSITagType));
        break;
    default: break;
    }
}

void DealSession::RefreshDealStatus() {
    if (currentControl() != snap_.Control.str() || !LocateDeal(snap_.Control))
        return;
    snap_.TransactionStatus = regt(QStringLiteral("TransactionStatus"));
}

DealSession::SaveResult DealSession::SaveOnClose(bool showAgainWhenRefused) {
    if (current_ < 0)
        return SaveResult::Saved;
    snap_.TransactionStatus = DealRules::StatusOnClose(snap_.TransactionStatus, snap_.PlateTagCode);
    return save(showAgainWhenRefused);
}

// ---- layout and status -----------------------------------------------------------

int DealSession::dealPageType() const { return DealRules::DealPageType(snap_.Kind, snap_.PlateTagCode); }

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
    if (active != EntryPage::Lessee && !pages_.contains(active) && !pages_.shown.isEmpty())
        model_.setActivePage(pages_.shown.first());
}

void DealSession::EnableDealGroups() {
    const int set = DealRules::DealGroupSet(snap_.Kind, snap_.PlateTagCode);
    if (set < 0)
        return;
    const QStringList on = DealRules::EnabledGroups(set, companyType(), dealPageType());
    for (const QString& name : DealRules::DealGroupNames())
        if (TValGroup* g = groups_.group(name))
            g->SetEnabled(on.contains(name));
}

void DealSession::UpdateDealStatusFromValidity(bool valid) {
    const DealRules::StatusMove move = DealRules::UpdateDealStatusFromValidity(
        snap_.TransactionStatus, valid, stationType(), engine_.context().inCorrection);
    snap_.TransactionStatus = move.status;
    if (move.changed || engine_.context().tempTagCorrection) {
        if (current_ >= 0 && !move.status.isEmpty())
            list_.setStatus(current_, move.status.at(0));
        RefreshListState();
    }
}

void DealSession::StatusValGroupValChange(bool valid) {
    if (!checking_ || snap_.Control.isEmpty())
        return;
    if (snap_.PlateTagCode.str() != QLatin1String("AF"))
        UpdateDealStatusFromValidity(valid);
    statusText_ = TRegDataModule::StatusCaption(snap_.TransactionStatus, regt(QStringLiteral("TransStat")),
                                                snap_.PlateTagCode, stationType());
    model_.setCaption(F::StatusLabel, statusText_);
    model_.setEnabled(F::btnEstimatedFees,
                      DealRules::EstimatedFeesEnabled(valid, snap_.PlateTagCode, snap_.TransactionStatus));
    emit statusChanged();
    emit listChanged(); // the control-number box repaints
}

bool DealSession::IsPrivateLienCode(const QString& code) {
    if (code.trimmed().isEmpty())
        return false;
    db::Query q(QString::fromLatin1(db::Database::BaseAlias));
    q.addSql(QStringLiteral("select count(*) as N from Lien where LienCode = :Code and Private = 1"));
    q.setParam(QStringLiteral("Code"), code);
    q.open();
    const bool found = q["N"].asInteger() > 0;
    q.close();
    return found;
}
