/*
 * Connects the loaders that move a deal between its saved rows and the entry form's boxes with the
 * work that plain column-to-box copying can't do. On a load, titleBeforeLoad copies the row into
 * the session's snapshot and builds the lists, then titleAfterLoad runs the secondary and lessee
 * loaders and sets the boxes derived from packed or shared columns. On a save, titleBeforeSave
 * packs the snapshot and boxes back into columns, and titleAfterSave settles those that depend on
 * the row as stored. The Regt2 handlers do the same for the plate types, by primary loader. The
 * snapshot is shared through the session, and checking is off from each "before" handler to near
 * the end of its "after" handler.
 */
#include "entry/model/pages/DealLoaderEvents.h"

#include "core/data/DealColumns.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "core/data/TempTagColumns.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/pages/AdminFlagsPage.h"
#include "entry/model/pages/DealSave.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"

#include <QDate>

using F = FieldId;
using CodeSet::in;

namespace {

// The day in the yyyyMMdd form the date boxes are compared and set in, so stampIssueDate can
// compare plain strings.
QString loaderToday() { return plat::clock().today().toString(QStringLiteral("yyyyMMdd")); }

// The nine company types (CompType letters).
bool knownCompany(QChar type) { return !type.isNull() && QStringLiteral("DRFLSVMBN").contains(type); }

// For columns that store an explicit "N" when unchecked (Lien1Chg, Own2Sex). Others, such as
// Lease1Sex and TradeCond, store an empty string instead, so the two forms are not
// interchangeable.
QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

// Keeps references into the session, and the handlers set here capture this object, so it must
// live as long as the loaders, hooks and save can call them. When work on a deal begins, the issue
// date is stamped first and the hidden licence completed after it.
DealLoaderEvents::DealLoaderEvents(DealSession& session, TRegDataModule& dataModule, DealSave& save)
    : s_(session), dm_(dataModule), save_(save), model_(session.model()), snap_(session.snapshot()),
      hooks_(session.hooks()), pageHooks_(session.pageHooks()), loaders_(session.loaders()) {
    wire();
    save_.whenWorkBegins([this] {
        stampIssueDate();
        completeHiddenLicence();
    });
}

QString DealLoaderEvents::regt(const QString& field) const { return save_.regt(field); }

QString DealLoaderEvents::regt2(const QString& field) const { return save_.regt2(field); }

QChar DealLoaderEvents::companyType() const { return s_.engine().context().companyType; }

// Goes by the snapshot's tag code, so it answers for the loaded deal only once CopyDealSnapshot
// has run. Several columns change their box on its answer, among them Lease1Sex.
bool DealLoaderEvents::isTempTagDeal() const { return in(snap_.PlateTagCode.str(), {"X", "XI"}); }

// Takes the deal's values out of the row before the boxes are filled. titleBeforeSave writes many
// of them back from the snapshot, so a field saved there but not refreshed here would carry the
// previous deal's value into this one.
void DealLoaderEvents::CopyDealSnapshot() {
    const auto r = [this](const char* f) { return regt(QString::fromLatin1(f)); };
    DealSnapshot& s = snap_;
    // These are copied ahead of SetDealKind, which is given nothing but the snapshot: whatever it
    // reads there must already belong to this deal.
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
    // An empty or non-numeric id becomes 0, which titleAfterLoad takes to mean that nothing is
    // held.
    s.PlateId = r("PlateId").toInt();
    s.StickerId = r("StickerId").toInt();
    s.UnstickerId = r("UnstickerId").toInt();
    s.Plate = r("Plate");
    s.Sticker = r(DealColumns::Sticker);
    s.Unsticker = r("Unsticker");
    // On a UN deal TitleNum and TradeTitle hold the salvage certificate's number and id.
    // titleBeforeSave writes them back under the same condition, so the two tests must stay alike.
    if (s.PlateTagCode.str() == QLatin1String("UN")) {
        s.SalvageCertNumber = r("TitleNum");
        s.SalvageCertId = r("TradeTitle").trimmed().toInt();
    }
    // A CP deal's PlateExpDate belongs to the returned tag, so it goes to the return box. The
    // plate type is read from the Regt2 row here already; regt2AfterLoad selects it again when
    // that loader runs.
    if (s.PlateTagCode.str() == QLatin1String("CP")) {
        model_.setStorage(F::deTagStickerReturnExpirationDate, r("PlateExpDate"));
        s.PlateType = regt2(QStringLiteral("PlateType"));
        selectPlateTypes(F::mcbTagStickerReturnVehicleClass, s.PlateType);
    }
    s.PrevGrossWeight = DealSnapshot::prevGrossWeightShown(r("PrevVehGrossWeight"));
    // The columns count from 1 and the array from 0: Msg1 goes to Msg[0] and Msg10 to Msg[9].
    for (int i = 0; i < 10; ++i)
        s.Msg[size_t(i)] = regt(QStringLiteral("Msg%1").arg(i + 1));
    // One column holds several small values. secondaryAfterLoad shows one of its places, and
    // secondaryBeforeSave writes the column whole again from the snapshot.
    s.setRepPlateType(r("RepPlateType"));
}

// An empty code clears the box instead of being looked up as a code, so a value left from the
// previous deal does not stay.
void DealLoaderEvents::setBox(FieldId id, const QString& code) {
    if (code.isEmpty())
        model_.clear(id);
    else
        model_.selectCode(id, code);
}

// The items go in before the code, since the code is to be selected among them. When no plate
// types come back the box keeps the items it had.
void DealLoaderEvents::selectPlateTypes(FieldId combo, const QString& code) {
    QStringList items;
    dm_.FillPlateTypes(items);
    if (!items.isEmpty())
        model_.setItems(combo, items);
    setBox(combo, code);
}

// Called once, from the constructor. Both title loaders share the same four handlers, while the
// per-box events below are registered for RegTitleLoader, and in one case for ldrRegTitle.
void DealLoaderEvents::wire() {
    for (LoaderId id : {LoaderId::RegTitleLoader, LoaderId::RegTitle60dayTempTagLoader}) {
        TLoader* l = loaders_.loader(id);
        l->OnBeforeLoad = [this](TLoader*) { titleBeforeLoad(); };
        l->OnAfterLoad = [this](TLoader*) { titleAfterLoad(); };
        l->OnBeforeSave = [this](TLoader*) { titleBeforeSave(); };
        l->OnAfterSave = [this](TLoader*) { titleAfterSave(); };
    }
    loaders_.loader(LoaderId::ldrRegTitle)->OnAfterLoad = [this](TLoader*) { secondaryAfterLoad(); };
    // This fires when the loader itself saves; while a save is only collecting, titleBeforeSave
    // calls secondaryBeforeSave directly instead.
    loaders_.loader(LoaderId::ldrRegTitle)->OnBeforeSave = [this](TLoader*) { secondaryBeforeSave(); };
    loaders_.loader(LoaderId::Regt2Loader)->OnAfterLoad = [this](TLoader*) { regt2AfterLoad(); };
    loaders_.loader(LoaderId::Regt2Loader)->OnBeforeSave = [this](TLoader*) { regt2BeforeSave(); };

    // Lienholder names: "name (code)" for a private lienholder.
    for (const auto& item : {std::pair{F::cbLienholder1Name, "Lien1Code"}, std::pair{F::cbLienholder2Name, "Lien2Code"}}) {
        EntryHooks::LoaderItemEvents ev;
        const FieldId box = item.first;
        // The box and the column name are captured by value, because the handlers outlive the
        // loop's variables.
        const QString code = QString::fromLatin1(item.second);
        // The code comes from the row, not from a box, and is tested for a private lienholder only
        // when there is a name to show.
        ev.onLoad = [this, code](FieldModel& m, FieldId id, const QString& value) {
            const QString c = regt(code);
            m.setText(id, DealRules::LienNameShown(value, c, !value.isEmpty() && DealSession::IsPrivateLienCode(c)));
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
        // The item is registered for the first colour box but serves both. A value that yields no
        // second colour clears the second box, so the previous deal's colour does not remain.
        ev.onLoad = [](FieldModel& m, FieldId, const QString& value) {
            const auto [first, second] = DealRules::ColorsFromField(value);
            if (first.isEmpty()) m.clear(F::mcbColor); else m.selectCode(F::mcbColor, first);
            if (second.isEmpty()) m.clear(F::mcbColor2); else m.selectCode(F::mcbColor2, second);
        };
        // Both boxes go back into the one column; the last argument tells whether a second colour
        // is chosen at all.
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
        // The new value is worked out from what Warranty holds at this moment as well as from the
        // chosen item, so the row being saved is read, not the snapshot.
        ev.onSaveEx = [this](TLoader* sender, EntryControl*, QString& v, bool& save) {
            v = DealRules::WarrantyStored(sender->row()->fieldText(QStringLiteral("Warranty")),
                                          model_.index(F::RadioGroupInStateOrOutOfState));
            save = true;
        };
        hooks_.setLoaderEvents(LoaderId::RegTitleLoader, F::RadioGroupInStateOrOutOfState, ev);
    }
    // A tag return keeps the returned tag's expiration in PlateExpDate,
    // where other deals keep the new one: the new one's box, hidden on a
    // tag return, writes nothing over it.
    {
        EntryHooks::LoaderItemEvents ev;
        ev.onSaveEx = [this](TLoader*, EntryControl* control, QString& v, bool& save) {
            // A missing control also means no write, which keeps the next line from reading
            // through a null pointer.
            save = snap_.PlateTagCode.str() != QLatin1String("CP") && control;
            if (save)
                v = control->storageValue();
        };
        hooks_.setLoaderEvents(LoaderId::RegTitleLoader, F::deTagStickerNewExpirationDate, ev);
    }
    // The beneficiary indicator box neither shows nor writes TradeYear.
    {
        EntryHooks::LoaderItemEvents ev;
        ev.onLoad = [](FieldModel&, FieldId, const QString&) {};
        ev.onSaveEx = [](TLoader*, EntryControl*, QString&, bool& save) { save = false; };
        hooks_.setLoaderEvents(LoaderId::ldrRegTitle, F::cbxBeneficiaryInd, ev);
    }
}

// Runs before the loader fills its boxes. The deal is located first because everything below reads
// its row; the snapshot comes next because the list hooks are given values from it; the lists are
// then ready for the codes to be selected in them.
void DealLoaderEvents::titleBeforeLoad() {
    s_.setChecking(false);
    s_.LocateDeal(s_.currentControl());
    // An unsent deal is issued today: the date is the deal's from the
    // clerk's first change to it, or its send (stampIssueDate); until then
    // the issue date box shows what the deal holds.
    const QString status = regt(QStringLiteral("TransactionStatus"));
    // The first letter alone decides: a status of "I" or one beginning with "J" counts as unsent,
    // while "T" leaves the stored issue date alone.
    issuedToday_ = status.startsWith(u'I') || status.startsWith(u'J');
    // For company type S the tag code doubles as the salvage type. titleAfterSave hands this box's
    // code to the rule that settles PlateTagCode.
    if (companyType() == u'S')
        setBox(F::mcbVehSalvageType, regt(QStringLiteral("PlateTagCode")));
    CopyDealSnapshot();
    // Must follow CopyDealSnapshot, which would otherwise put the stored date back over today's.
    // Only the snapshot changes here, not the box.
    if (issuedToday_)
        snap_.PlateIssueDate = loaderToday();

    model_.setItems(F::mcbLienNames, {QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("NONE|N")});

    pageHooks_.call(DealHook::FillFromZip, F::cbLienholder1City, regt(QStringLiteral("Lien1Zip")));
    QString bodyClass;
    try {
        bodyClass = dm_.BodyVehicleClass(QStringLiteral("QELBodyCode"), regt(QStringLiteral("VehBody")));
    } catch (const db::Error&) {
        bodyClass.clear(); // no body table: the class list is built without it
    }
    // The hook takes one string with two parts around a slash: type "A" with class "B" is passed
    // as "A/B". With no class found it is "A/", so the slash is there either way.
    pageHooks_.call(DealHook::FillVehicleClassList, regt(QStringLiteral("VehType")) + u'/' + bodyClass);
    pageHooks_.call(DealHook::FillMakeList);
    pageHooks_.call(DealHook::BuildRegistrationTypeList,
                    snap_.PlateTagCode.str() + u'/' + regt(QStringLiteral("VehicleClass")));

    // Two boxes are derived from the owner type and two columns, and AddressCodesToRow turns them
    // back on a save. Both are set at each load, so an "A" from the last deal is cleared when this
    // one has none.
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

    // Only an exact "Y" checks a box; "N" or an empty column unchecks it. Some columns have names
    // that do not suggest their box, such as Lien1Chg for cbxHOV and Own2Sex for cbxDirtBike.
    // titleBeforeSave writes these same pairs, so change both sides together.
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
    // With a current status of "2" the list offers Stolen alone; with another status it offers
    // Correction, Reissue and Stolen, in that order.
    if (regt(QString::fromLatin1(TempTagColumns::CurrentStatus)) != QLatin1String("2"))
        statuses << QStringLiteral("Correction|8") << QStringLiteral("Reissue|2");
    statuses << QStringLiteral("Stolen|5");
    model_.setItems(F::mcb60dayNewStatus, statuses);

    // One column feeds both the address check box and the mail action. It is also read for the
    // address boxes above and for cbxTempTagAddrChange, so a save has to combine them all into a
    // single value.
    const QString ownCheck = regt(QStringLiteral("OwnCheck"));
    model_.setChecked(F::ckbUpdateAddressP, DealRules::UpdateAddressChecked(ownCheck));
    model_.selectCode(F::UDMailAdd, DealRules::MailActionFromOwnCheck(ownCheck));
}

// The day is taken when work begins, not when the deal was loaded: a deal opened before midnight
// and first changed after it gets the new day. A box already showing today is not set again, and a
// primary loader that is not a title loader is left alone.
void DealLoaderEvents::stampIssueDate() {
    if (issuedToday_ && DealBinding::isTitleLoader(s_.primaryLoader())
        && model_.storage(F::dePlateIssueDate) != loaderToday())
        model_.setStorage(F::dePlateIssueDate, loaderToday());
}

// Acts only on a temporary tag deal whose licence box is both hidden and empty. A visible empty
// box is left for the clerk to fill, and a code already there is kept.
void DealLoaderEvents::completeHiddenLicence() {
    if (!isTempTagDeal() || model_.visible(F::mcb60dayOwn1License) || !model_.code(F::mcb60dayOwn1License).isEmpty())
        return;
    model_.selectCode(F::mcb60dayOwn1License, QStringLiteral("MD"));
    // A box the program set fires no change: what it shows now is checked.
    s_.groups().recheck(F::mcb60dayOwn1License);
}

// Runs the secondary and lessee loaders to their end before anything else, so the boxes set below
// are not overwritten by them. The hooks that follow are given the row's stored values to build
// their lists around.
void DealLoaderEvents::titleAfterLoad() {
    loaders_.loader(s_.secondaryLoader())->Load();
    loaders_.loader(LoaderId::ldrLessee)->Load();

    pageHooks_.call(DealHook::ShowMakeText, snap_.VehMake.str());
    pageHooks_.call(DealHook::FillInsurers);
    pageHooks_.call(DealHook::FillSpecialList, regt(QStringLiteral("VehicleClass")));
    pageHooks_.call(DealHook::FillPurposeList, regt(QStringLiteral("VINOverride")));
    pageHooks_.call(DealHook::LoadVehBodyList, regt(QStringLiteral("VehBody")));
    pageHooks_.call(DealHook::BuildVehicleUseTypeList, regt(QStringLiteral("ExtraTax")));

    const qint64 t1 = model_.storage(F::ceTrade1Amt).toLongLong();
    const qint64 t2 = model_.storage(F::ceTrade2Amt).toLongLong();
    // The larger of the two trade amounts is shown: 1500 and 900 give 1500. An empty amount counts
    // as 0, so two empty boxes give "0".
    model_.setStorage(F::ceVehTradein, QString::number(qMax(t1, t2)));

    const bool individualOrCompany = in(snap_.Own1Type.str(), {"I", "C"});
    model_.setStorage(individualOrCompany ? F::deOwn2DateOfBirth : F::deLesseeDateOfBirth, regt(QStringLiteral("Own2ID")));

    const bool x = isTempTagDeal();
    // Lease1Sex holds one flag with two possible boxes: the new-tag box on a temporary tag deal,
    // the affidavit box on others. titleBeforeSave chooses between them by the same test.
    model_.setChecked(x ? F::cbx60dayIssueNewTag : F::CheckBoxAffidavitInLieu,
                      regt(QStringLiteral("Lease1Sex")) == QLatin1String("Y"));
    const QString leaseNames = regt(QStringLiteral("LeaseNames"));
    if (snap_.PlateTagCode.str() == QLatin1String("CP")) {
        // The combo lists "description|code" items; the code is selected.
        const QStringList items{QStringLiteral("FRONT|A"), QStringLiteral("BACK|B"), QStringLiteral("BOTH|C")};
        // A stored "B" matches "BACK|B", so the box shows BACK. On deals other than CP the same
        // column holds the number of lessees.
        for (const QString& item : items)
            if (item.section(u'|', 1) == leaseNames)
                model_.setText(F::cbTagStickerReturnNumberOfTagsReturned, item.section(u'|', 0, 0));
    } else {
        setBox(F::mcbNumOfLessee, leaseNames);
    }

    pageHooks_.call(DealHook::PlateGvwChange);
    // Only an empty delivery date is filled in; a stored one stays.
    if (x && model_.storage(F::deDeliveryDate).isEmpty())
        model_.setStorage(F::deDeliveryDate, loaderToday());

    if (snap_.TransactionStatus.str() == QLatin1String("T") && (snap_.DealKind == 8 || snap_.DealKind == 15)
        && in(regt(QStringLiteral("VehBody")),
              {"AT", "CO", "MS", "DT", "MN", "SS", "OAT", "OCO", "ODT", "OMN", "OMS", "OSS"}))
        model_.setText(F::cbATVPermit, regt(QString::fromLatin1(DealColumns::Sticker)));

    // The check boxes have no column read here: they follow from whether a title number is
    // present, and one made only of blanks counts as absent.
    model_.setChecked(F::chkMDTitle1, !model_.text(F::edtTrade1Title).trimmed().isEmpty());
    model_.setChecked(F::chkMDTitle2, !model_.text(F::edtTrade2Title).trimmed().isEmpty());

    pageHooks_.call(DealHook::LoadCalLevList);
    pageHooks_.call(DealHook::RebuildPlateTypeList);

    // Any nonzero id means the deal already holds stock. Without this test, reloading a UN deal
    // that has its certificate would ask for another one; a deal with status T never asks.
    const bool held = snap_.PlateId || snap_.StickerId || snap_.UnstickerId || snap_.SalvageCertId;
    if (snap_.PlateTagCode.str() == QLatin1String("UN") && !held && snap_.TransactionStatus.str() != QLatin1String("T"))
        pageHooks_.call(DealHook::IssueSalvageCertInventory);

    // Checking returns before the owner page is refreshed and the tax estimated, so those two run
    // with it on, as do the boxes set after them.
    s_.setChecking(true);
    pageHooks_.call(DealHook::RefreshOwnerPage);
    pageHooks_.call(DealHook::EstimateExciseTax);
    setBox(F::mcbVehicleType, regt(QStringLiteral("OwnExempt")));

    const DealRules::Beneficiary b = DealRules::BeneficiaryFromRow(
        regt(QStringLiteral("OwnA2MiddleName")), regt(QStringLiteral("Own1TimeAddress1")),
        regt(QStringLiteral("Own1TimeAddress2")));
    // Columns that do not decode as a beneficiary empty the type, relation and suffix, so the
    // previous deal's choices do not show on this one.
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

    // InsAgentNo carries the owners' countries on a temporary tag deal; other deals leave both
    // country boxes alone.
    const QString countries = regt(QStringLiteral("InsAgentNo"));
    if (x && !countries.isEmpty()) {
        const auto [c1, c2] = DealRules::SplitInsAgentNo(countries);
        if (!c1.isEmpty())
            setBox(F::cbbCountry, c1);
        // The bar shows that a second part was stored, even an empty one, which then clears the
        // second box. Without a bar that box is not touched.
        if (countries.contains(u'|'))
            setBox(F::cbCountry2, c2);
    }
}

void DealLoaderEvents::secondaryAfterLoad() {
    // The owners' city boxes offer the cities of the stored ZIP; a deal sent
    // to the host (P, R, T) gets the list only, so that its stored city
    // shows, and nothing filled from the ZIP.
    if (knownCompany(companyType())) {
        // The licence code OC goes with a country in place of a ZIP look-up: titleBeforeSave
        // stores the country boxes by the same code, so the city is not filled from the ZIP here.
        // Each owner is tested separately.
        if (model_.code(F::mcb60dayOwn1License) != QLatin1String("OC"))
            pageHooks_.call(DealHook::FillFromZip, F::mcbOwn1City, regt(QStringLiteral("OwnZip")));
        if (model_.code(F::mcb60dayOwn2License) != QLatin1String("OC"))
            pageHooks_.call(DealHook::FillFromZip, F::mcbOwn2City, regt(QStringLiteral("OwnDwellZip")));
    }
    // The names come from the snapshot, where CopyDealSnapshot has already turned the row's
    // separate first, middle and last columns into the form the boxes show. That copy must
    // therefore have run before this handler.
    model_.setText(F::edOwn1FirstMiddleCompany, snap_.Own1Name);
    model_.setText(F::edOwn2FirstMiddle, snap_.Own2FirstMiddle);
    model_.setText(F::edOwn1LastNameContinuation, snap_.Own1LastName);
    if (in(model_.code(F::mcbOwnType), {"I", "C"}))
        model_.setText(F::edOwn2LastName, snap_.Own2LastName);
    // The fourth place of the unpacked column, trimmed so that a blank filler reads as no code and
    // clears the box.
    setBox(F::mcbAcquisitionRelation, snap_.RepPlateType[3].str().trimmed());
    // TradeBody holds the acquisition date and the jurisdiction together; secondaryBeforeSave
    // joins them again.
    const auto [date, jurisdiction] = DealRules::SplitTradeBody(regt(QStringLiteral("TradeBody")));
    model_.setStorage(F::deAcquisitionDate, date);
    setBox(F::mcbAcquJudiriction, jurisdiction);
    model_.setChecked(F::cbxTempTagAddrChange, !regt(QStringLiteral("OwnCheck")).trimmed().isEmpty());
}

// The same Regt2 columns belong to different boxes depending on which loader is primary, so each
// case must agree with its counterpart in regt2BeforeSave.
void DealLoaderEvents::regt2AfterLoad() {
    const QString plateType = regt2(QStringLiteral("PlateType"));
    const QString ptc = snap_.PlateTagCode;
    switch (s_.primaryLoader()) {
    case LoaderId::RegTitleLoader:
        model_.setChecked(F::chkMDTitle1, !model_.text(F::edtTrade1Title).trimmed().isEmpty());
        model_.setChecked(F::chkMDTitle2, !model_.text(F::edtTrade2Title).trimmed().isEmpty());
        snap_.PlateType = plateType;
        selectPlateTypes(F::mcbTagStickerReturnVehicleClass, plateType);
        selectPlateTypes(F::mcbTagStickerPreviousVehicleClass, regt2(QStringLiteral("OldPlateType")));
        // The save applies the same test, so while the group is disabled the flag is neither shown
        // nor overwritten.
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
        // Worked out once, at the first load through this case, and kept for the rest of the run.
        // It is the defined size of Regt's PlateType column, or 0 when the definition has no such
        // field.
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
        // SS and D show the plate type itself as the current one, SR and SW show the old plate
        // type, and ST needs both: the old one as current and the other as the renewal type.
        if (in(ptc, {"SS", "D"})) {
            setBox(F::mcbRenCurrentTagType, plateType);
        } else if (in(ptc, {"SR", "SW"})) {
            setBox(F::mcbRenCurrentTagType, regt2(QStringLiteral("OldPlateType")));
        } else if (ptc == QLatin1String("ST")) {
            setBox(F::mcbRenCurrentTagType, plateType);
            // The renewal list gets an item for the deal's own type so that it can be selected.
            // The current-type box was set to that type just before only to borrow its wording:
            // for code "A" shown as "Car" the item is "Car |A". The box is then set to the old
            // type, so this order matters.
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

// Runs before the loader writes its own boxes, and adds the columns no single box owns. Checking
// stays off until titleAfterSave turns it back on.
void DealLoaderEvents::titleBeforeSave() {
    s_.setChecking(false);
    // The current row may have moved to another deal since the load; the puts below go to the
    // current row, so it is brought back to the snapshot's deal first.
    if (ShownDeal::Table(dm_)["Control"].asString() != snap_.Control.str())
        s_.LocateDeal(snap_.Control);
    const QString beneType = model_.code(F::mcbBeneType);
    const DealRules::BeneficiaryRow bene = DealRules::BeneficiaryToRow(
        beneType, model_.text(F::edBeneFName), model_.text(F::edBeneLName), model_.text(F::cbBeneSuffix),
        model_.code(F::mcbBeneRelation), model_.storage(F::deBeneDOB));

    // While collecting, no other loader is saved: only the secondary's derived columns are added
    // to the collection. In a real save both loaders run in full, with their own handlers.
    if (save_.collecting()) {
        secondaryBeforeSave();
    } else {
        loaders_.loader(s_.secondaryLoader())->Save();
        loaders_.loader(LoaderId::ldrLessee)->Save();
    }

    // Two ways to write: p for values worked out from the snapshot and boxes, held for the stock
    // the deal holds, meaning its plates, stickers and certificates. A new column has to go
    // through the one that suits it.
    auto p = [&](const char* field, const QString& v) { save_.putDerived(&save_.regtRow(), QString::fromLatin1(field), v); };
    auto held = [&](const char* field, const QString& v) { save_.putHeld(&save_.regtRow(), QString::fromLatin1(field), v); };
    p("TransType", snap_.TransType);
    save_.putWithWork(&save_.regtRow(), QStringLiteral("TransactionStatus"), snap_.TransactionStatus);
    p("ExemptCode", snap_.ExemptCode);
    // The beneficiary, and the owners' names, are written whole once any
    // part of them changes.
    save_.putDerivedTogether(&save_.regtRow(), {{QStringLiteral("OwnA2MiddleName"), bene.ownA2MiddleName},
                                   {QStringLiteral("Own1TimeAddress1"), bene.timeAddress1},
                                   {QStringLiteral("Own1TimeAddress2"), bene.timeAddress2}});

    // An empty owner type box falls back to the type the deal was loaded with, so the address
    // codes below are never worked out from no type at all.
    const QString ownerType = model_.code(F::mcbOwnType).isEmpty() ? snap_.Own1Type.str() : model_.code(F::mcbOwnType);
    const bool twoOwners = model_.code(F::mcbNumOfOwners) == QLatin1String("2");
    const DealRules::OwnerRow names = DealRules::OwnerNamesToRow(
        snap_.Own1Type, {snap_.Own1Name, snap_.Own1LastName, snap_.Own2FirstMiddle, snap_.Own2LastName}, twoOwners);
    const bool individual = snap_.Own1Type.str() == QLatin1String("I");
    // Unless owner 1 is an individual, the first and middle name columns are written empty, so no
    // part of a person's name stays beside another kind of owner's.
    save_.putDerivedTogether(&save_.regtRow(), {{QStringLiteral("Own1FirstName"), individual ? names.own1First : QString()},
                                   {QStringLiteral("Own1MiddleName"), individual ? names.own1Middle : QString()},
                                   {QStringLiteral("Own1LastName"), names.own1Last},
                                   {QStringLiteral("Own2FirstName"), names.own2First},
                                   {QStringLiteral("Own2MiddleName"), names.own2Middle},
                                   {QStringLiteral("Own2LastName"), names.own2Last}});
    p("Own2ID", individual || twoOwners ? model_.storage(F::deOwn2DateOfBirth) : model_.storage(F::deLesseeDateOfBirth));
    p("VehMake", snap_.VehMake);
    p("InsCo", snap_.InsCo);
    p("InsCode", snap_.InsCode);
    p("EmisInspInd", snap_.EmisInspInd);

    const bool x = isTempTagDeal();
    const bool cp = snap_.PlateTagCode.str() == QLatin1String("CP");
    // A temporary tag deal writes back only its plate and, in the Regt2 row, the plate type that
    // regt2AfterLoad kept. Its tag code and the inventory ids are not written here.
    if (!x) {
        p("PlateTagCode", snap_.PlateTagCode);
        held("PlateId", QString::number(snap_.PlateId));
        held("StickerId", QString::number(snap_.StickerId));
        held("UnstickerId", QString::number(snap_.UnstickerId));
        held("Plate", snap_.Plate);
        held(DealColumns::Sticker, snap_.Sticker);
        held("Unsticker", snap_.Unsticker);
        // PlateReserved is the clerk's Temporary Tag box, which its loader
        // item writes as typed whether or not the save changes the stock.
        if (snap_.PlateTagCode.str() == QLatin1String("UN")) {
            held("TitleNum", snap_.SalvageCertNumber);
            held("TradeTitle", QString::number(snap_.SalvageCertId));
        }
    } else {
        held("Plate", snap_.Plate);
        save_.putHeld(&save_.regt2Row(), QStringLiteral("PlateType"), snap_.PlateType);
    }
    if (!cp) {
        p("LeaseNames", model_.code(F::mcbNumOfLessee));
    } else {
        // The return box supplies PlateExpDate because the loader item for the new expiration date
        // holds back its own write on a CP deal.
        p("PlateExpDate", model_.storage(F::deTagStickerReturnExpirationDate));
        save_.putDerived(&save_.regt2Row(), QStringLiteral("PlateType"), model_.code(F::mcbTagStickerReturnVehicleClass));
        QString tags;
        const QString shown = model_.text(F::cbTagStickerReturnNumberOfTagsReturned);
        // The reverse of the load: the shown text BOTH is stored as "C". A text that matches no
        // item stores an empty value.
        for (const char* item : {"FRONT|A", "BACK|B", "BOTH|C"})
            if (QString::fromLatin1(item).section(u'|', 0, 0) == shown)
                tags = QString::fromLatin1(item).section(u'|', 1);
        p("LeaseNames", tags);
    }
    p("PrevVehGrossWeight", DealSnapshot::prevGrossWeightStored(snap_.PrevGrossWeight));
    p("Lease1Sex", model_.checked(x ? F::cbx60dayIssueNewTag : F::CheckBoxAffidavitInLieu) ? QStringLiteral("Y") : QString());
    p("Lien1Chg", yesNo(model_.checked(F::cbxHOV)));
    p("Own2Sex", yesNo(model_.checked(F::cbxDirtBike)));

    const DealRules::AddressBoxes boxes{model_.code(F::mcbOwn1AddrChgNewSoundex) == QLatin1String("A"),
                                        model_.code(F::mcbNewLesseeSoundex) == QLatin1String("A")};
    const bool tempTagAddr = model_.checked(F::cbxTempTagAddrChange);
    const DealRules::AddressCodes codes = DealRules::AddressCodesToRow(
        ownerType, boxes, tempTagAddr, model_.code(F::mcbLesseeType), model_.code(F::mcbNumOfLessee));
    p("OwnChg1", codes.ownChg1);
    p("TradeCond", model_.checked(F::ckbInsOverride) ? QStringLiteral("Y") : QString());
    // The code from the address boxes is passed through the mail action before the single write,
    // since OwnCheck serves both. Writing codes.ownCheck alone would lose the clerk's mail choice.
    p("OwnCheck", DealRules::OwnCheckAfterMailAction(codes.ownCheck, tempTagAddr, model_.checked(F::ckbUpdateAddressP),
                                                     model_.code(F::UDMailAdd), model_.text(F::edOwn1MAddress)));
    if (x) {
        // Each country is passed along with whether its owner's licence code is OC, and the stored
        // value goes in as well, so the result can take account of what the column already held.
        const QString v = DealRules::JoinInsAgentNo(
            model_.code(F::mcb60dayOwn1License) == QLatin1String("OC"), model_.code(F::cbbCountry),
            model_.code(F::mcb60dayOwn2License) == QLatin1String("OC"), model_.code(F::cbCountry2),
            regt(QStringLiteral("InsAgentNo")));
        p("InsAgentNo", v);
    }
}

// Reached from two places: the loader's own save event, and titleBeforeSave while collecting. It
// must therefore rely only on the boxes and the snapshot, not on the loader having run.
void DealLoaderEvents::secondaryBeforeSave() {
    save_.putDerived(&save_.regtRow(), QStringLiteral("TradeBody"),
               DealRules::JoinTradeBody(model_.storage(F::deAcquisitionDate), model_.code(F::mcbAcquJudiriction)));
    save_.putDerived(&save_.regtRow(), QStringLiteral("RepPlateType"), snap_.repPlateType());
}

void DealLoaderEvents::titleAfterSave() {
    // The loader has posted; what follows is read from the row as saved.
    auto p = [&](const char* field, const QString& v) { save_.putDerived(&save_.regtRow(), QString::fromLatin1(field), v); };
    const QString stored = regt(QStringLiteral("PlateTagCode"));
    // titleBeforeSave may already have written the snapshot's tag code; this second pass starts
    // from the stored one and also weighs the company type, the salvage type box and the exempt
    // code.
    p("PlateTagCode", DealRules::PlateTagCodeAfterSave(stored, companyType(), snap_.PlateTagCode,
                                                       model_.code(F::mcbVehSalvageType), snap_.ExemptCode));
    p("Own2Type", DealRules::Own2TypeAfterSave(regt(QStringLiteral("OwnNames")), regt(QStringLiteral("Own1Type"))));
    // For EmisInspInd the check box has the last word here, after the snapshot's value was written
    // in titleBeforeSave.
    p("VehCond", model_.checked(F::ckbVehCond) ? QStringLiteral("Y") : QString());
    p("EmisInspInd", model_.checked(F::ckbEmisInspInd) ? QStringLiteral("Y") : QString());
    // The puts above can leave the row in edit again after the loader's post, so it is posted once
    // more. While collecting nothing is posted.
    if (!save_.collecting() && save_.regtRow().isEditing())
        save_.regtRow().post();
    s_.setChecking(true);
}

void DealLoaderEvents::regt2BeforeSave() {
    // Asked for ahead of the status test below, so it covers a deal with status P, T or R as well.
    if (save_.stockChanging() && !save_.collecting())
        save_.regt2Row().expectUnchanged(QStringLiteral("PlateType"));
    // For these statuses the handler adds no plate type or co-signer flag, so those columns are
    // not rewritten from the boxes.
    if (in(snap_.TransactionStatus.str(), {"P", "T", "R"}))
        return;
    auto p = [&](const char* field, const QString& v) { save_.putDerived(&save_.regt2Row(), QString::fromLatin1(field), v); };
    const QString ptc = snap_.PlateTagCode;
    switch (s_.primaryLoader()) {
    case LoaderId::RegTitleLoader:
        // A tag return takes its class from the return box, any other deal from the new-tag box.
        // Both boxes go to the same column, so only the one in use may be read.
        p("PlateType",
          model_.code(ptc == QLatin1String("CP") ? F::mcbTagStickerReturnVehicleClass : F::mcbTagStickerNewVehicleClass));
        p("OldPlateType", model_.code(F::mcbTagStickerPreviousVehicleClass));
        if (model_.enabled(F::gbCoSigner))
            p("CSIdType", model_.checked(F::chkOOS) ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case LoaderId::RegRenewalLoader:
        // SW and ST change the type, so the renewal box gives the new one and the current box the
        // old. For other codes both columns receive the current type.
        p("PlateType", model_.code(in(ptc, {"SW", "ST"}) ? F::mcbRenTagType : F::mcbRenCurrentTagType));
        p("OldPlateType", model_.code(F::mcbRenCurrentTagType));
        break;
    case LoaderId::ldrAF:
        // A type the box could not name stays as the deal has it.
        if (!model_.code(F::mcbAFTagType).isEmpty())
            save_.putDerived(&save_.regtRow(), QStringLiteral("PlateType"), model_.code(F::mcbAFTagType));
        // This value went to the Regt row, not to the Regt2 row being saved, so that row needs its
        // own post here; a collecting save leaves it unposted.
        if (!save_.collecting() && save_.regtRow().isEditing())
            save_.regtRow().post();
        break;
    case LoaderId::ldrSILoader:
        p("PlateType", model_.code(F::mcbSITagType));
        break;
    default: break;
    }
}
