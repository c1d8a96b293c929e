/*
 * Connects the address boxes of the entry pages to the ZIP rules in PlaceLookup and to the deal's
 * load, validation and save. The constructor installs everything: events for long city names,
 * change and exit handlers for the ZIP boxes, and the Address Change page. Typing a ZIP runs a
 * change handler that fills the place and rechecks or revalidates where needed; leaving an emptied
 * ZIP box clears the place. After a load, stored addresses are merely completed. The session's
 * model and snapshot are the shared state, and inHandler_ keeps change handlers from nesting.
 */
#include "entry/model/pages/AddressPages.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/loader/LoaderRow.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/lookups/CityOverflow.h"
#include "entry/model/pages/DealSession.h"
#include "platform/db/Field.h"

using F = FieldId;

namespace {
// Gives PlaceLookup the lines of a reference file. Without AppPaths the result is empty, which
// leaves the county and state lists empty too.
QStringList tblsLines(const QString& fileName) {
    if (!AppPaths)
        return {};
    QString dir = AppPaths->TblsDir;
    // Either kind of slash at the end of the folder is accepted, so no second separator is added.
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return TextLines::Read(dir + fileName);
}
} // namespace

// The look-up function holds a reference to the data module, so the module must outlive this
// object.
AddressPages::AddressPages(DealSession& session, TRegDataModule& dataModule, QObject* parent)
    : QObject(parent), session_(session), dm_(dataModule),
      place_(session.model(),
             [&dataModule](const QString& zip, QStringList& cities, QString& county, QString& state) {
                 return dataModule.ZipLookup(zip, cities, county, state);
             },
             &tblsLines) {
    // The status is read from the snapshot at each call, so a change of status takes effect on the
    // next ZIP look-up.
    place_.dealStatus = [this] { return session_.snapshot().TransactionStatus.str(); };
    place_.recheck = [this](const QList<FieldId>& ids) { recheck(ids); };
    installCityEvents();
    installHandlers();
    installAddressChange();
}

// Two plate codes count as temporary tags. The answer is taken afresh from the snapshot on each
// call, because it decides how counties are shown and which exit path a ZIP box takes.
bool AddressPages::isTempTag() const {
    const QString c = session_.snapshot().PlateTagCode.str();
    return c == QLatin1String("X") || c == QLatin1String("XI");
}

QString AddressPages::licence1() const { return session_.model().code(F::mcb60dayOwn1License); }

void AddressPages::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

void AddressPages::valChange(FieldId sender) { session_.engine().ValChange(sender); }

// ---- long city names ----------------------------------------------------------------

void AddressPages::installCityEvents() {
    // Picks the bound fields whose names end in "City", whatever the case, so a newly bound city
    // with events gets the long-name handling without being named here.
    for (const BindingRow& r : DealBinding::rows()) {
        const QString field = QString::fromLatin1(r.field);
        if (!r.events || !field.endsWith(QLatin1String("City"), Qt::CaseInsensitive))
            continue;
        if (session_.hooks().loaderEvents(r.loader, r.control))
            continue; // a page's own events stay
        const QString key = CityOverflow::keyOf(field);
        EntryHooks::LoaderItemEvents ev;
        // The box shows what CityOverflow makes of the stored field and the deal's Section9 text;
        // with no active deal table, Section9 is passed as empty.
        ev.onLoad = [this, field](FieldModel& m, FieldId id, const QString& value) {
            const QString section9 =
                ShownDeal::Table(dm_).active() ? ShownDeal::Table(dm_)["Section9"].asString() : QString();
            m.setText(id, CityOverflow::loadCity(field, value, section9));
        };
        ev.onSaveEx = [this, key, loader = r.loader, box = r.control](TLoader* sender, EntryControl* control,
                                                                      QString& v, bool& save) {
            const QString city = control ? control->text() : QString();
            // The field itself takes at most FieldLength characters. The uncut city is kept in a
            // separate variable for Section9.
            v = city.left(CityOverflow::FieldLength);
            save = true;
            // The long name follows a city the save writes.
            if (key.isEmpty() || !sender || !sender->row() || session_.deriving()
                || v == session_.shownItemValue(loader, box))
                return;
            LoaderRow* row = sender->row();
            const QString before = row->fieldText(QStringLiteral("Section9"));
            const QString after = CityOverflow::section9WithCity(before, key, city);
            // Writing only a real difference keeps an unchanged Section9 from being set again.
            if (after != before)
                row->setFieldText(QStringLiteral("Section9"), after);
        };
        session_.hooks().setLoaderEvents(r.loader, r.control, ev);
    }
}

// ---- ZIP handlers -----------------------------------------------------------------------

void AddressPages::edOwn1ZipChange(bool sender) {
    FieldModel& m = session_.model();
    if (!sender && m.focused() != F::edOwn1Zip)
        return;
    const QString zip = m.text(F::edOwn1Zip);
    const QString lic = licence1();
    // Runs before FillFromZip, which may select the ZIP's single city; clearing afterwards would
    // wipe that choice. Waiting for 5 or 9 characters keeps the city while the ZIP is half typed.
    // Licence state "OC" leaves the city alone.
    if ((zip.size() == 5 || zip.size() == 9) && lic != QLatin1String("OC"))
        place_.ClearCityIfZipChanged(F::mcbOwn1City, zip, m.entryValue());
    const bool changed = zip != m.entryValue();
    const bool x = isTempTag();
    // On a temporary tag with a visible licence box, any licence state but "MD" keeps the ZIP from
    // setting the county: "VA" gives false. Otherwise the county is set when the ZIP differs from
    // its value on entry or the county box is empty.
    const bool setCounty = !(x && m.visible(F::mcb60dayOwn1License) && lic != QLatin1String("MD")) &&
                           (changed || m.text(F::cbOwn1County).isEmpty());
    if (lic != QLatin1String("OC"))
        place_.FillFromZip(zip, F::mcbOwn1City, setCounty, true, F::edOwn1State, F::cbOwn1County);
    // FillFromZip returns early on a blank ZIP without emptying anything, so the old place is
    // cleared here.
    if (zip.trimmed().isEmpty() && lic != QLatin1String("OC"))
        place_.ClearPlace(F::edOwn1Zip, F::mcbOwn1City, F::edOwn1State, F::cbOwn1County);
    recheck({F::edOwn1Zip, F::edOwn1Street, F::mcbOwn1City, F::edOwn1State, F::cbOwn1County});
    // Comes after the fill, so the refresh of the state to be titled and the two validations work
    // with the state just found.
    if (x && zip.size() == 5) {
        session_.pageHooks().call(DealHook::RefreshStateToBeTitled);
        valChange(F::mcbStateToBeTitled);
        valChange(F::edOwn1Soundex);
    }
}

void AddressPages::edOwn1ZipExit() {
    FieldModel& m = session_.model();
    // On a temporary tag, leaving the ZIP settles the county box by owner state and licence state,
    // and the clearing below is skipped.
    if (isTempTag()) {
        ApplyTempTagOwnerCounty();
        return;
    }
    // The change handler is called with true because the focus may already have left the box, and
    // it would otherwise return at once.
    if (emptiedByClerk(F::edOwn1Zip)) {
        place_.ClearPlace(F::edOwn1Zip, F::mcbOwn1City, F::edOwn1State, F::cbOwn1County);
        edOwn1ZipChange(true);
    }
}

// Has no sender flag, so even the clerk's typing counts only while the box has the focus. Its fill
// and recheck follow the first owner's pattern, with differences in the city and county
// conditions.
void AddressPages::edOwn2ZipChange() {
    FieldModel& m = session_.model();
    if (m.focused() != F::edOwn2Zip)
        return;
    const QString zip = m.text(F::edOwn2Zip);
    // Here a ZIP of exactly 5 characters clears the city; the first owner's handler also does so
    // at 9.
    if (zip.size() == 5)
        place_.ClearCityIfZipChanged(F::mcbOwn2City, zip, m.entryValue());
    const bool changed = zip != m.entryValue();
    // On a temporary tag a county box already in free text is not overwritten from the ZIP. In a
    // list box, or on other deals, the ZIP sets it when the ZIP has changed or the county is
    // empty.
    const bool setCounty = (!isTempTag() || m.comboStyle(F::cbOwn2County) != ComboStyle::FreeText) &&
                           (changed || m.text(F::cbOwn2County).isEmpty());
    // Licence state "OC" stops the fill only; a blank ZIP still clears the place below.
    if (m.code(F::mcb60dayOwn2License) != QLatin1String("OC"))
        place_.FillFromZip(zip, F::mcbOwn2City, setCounty, true, F::edOwn2State, F::cbOwn2County);
    if (zip.trimmed().isEmpty())
        place_.ClearPlace(F::edOwn2Zip, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County);
    recheck({F::edOwn2Zip, F::edOwn2Street, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County});
}

void AddressPages::edOwn2ZipExit() {
    if (!isTempTag() && emptiedByClerk(F::edOwn2Zip)) {
        place_.ClearPlace(F::edOwn2Zip, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County);
        edOwn2ZipChange();
    }
}

// Works like the first owner's handler but without licence conditions: the lessee's ZIP fills the
// place whatever the licence state is.
void AddressPages::edLesseeZipChange(bool sender) {
    FieldModel& m = session_.model();
    if (!sender && m.focused() != F::edLesseeZip)
        return;
    const QString zip = m.text(F::edLesseeZip);
    if (zip.size() == 5 || zip.size() == 9)
        place_.ClearCityIfZipChanged(F::cbLesseeCity, zip, m.entryValue());
    // With the ZIP unchanged since entry, a county already in the box stays; an empty one is
    // filled.
    const bool setCounty = zip != m.entryValue() || m.text(F::cbLesseeCounty).isEmpty();
    place_.FillFromZip(zip, F::cbLesseeCity, setCounty, true, F::edLesseeState, F::cbLesseeCounty);
    if (zip.trimmed().isEmpty())
        place_.ClearPlace(F::edLesseeZip, F::cbLesseeCity, F::edLesseeState, F::cbLesseeCounty);
    recheck({F::edLesseeZip, F::edLesseeMailStreet, F::cbLesseeCity, F::edLesseeState, F::cbLesseeCounty});
    if (isTempTag() && zip.size() == 5) {
        session_.pageHooks().call(DealHook::RefreshStateToBeTitled);
        valChange(F::edOwn1Soundex);
        valChange(F::mcbStateToBeTitled);
    }
}

void AddressPages::edLesseeZipExit() {
    // A temporary tag shows the lessee's county by the lessee's state instead of clearing the
    // place.
    if (isTempTag()) {
        ApplyTempTagLesseeCounty();
        return;
    }
    if (emptiedByClerk(F::edLesseeZip)) {
        place_.ClearPlace(F::edLesseeZip, F::cbLesseeCity, F::edLesseeState, F::cbLesseeCounty);
        edLesseeZipChange(true);
    }
}

// Any number other than 1 means the second lienholder. Lienholders have no county box, so none is
// passed and setCounty is false.
void AddressPages::edLienholderZipChange(int which) {
    FieldModel& m = session_.model();
    const F zipBox = which == 1 ? F::edLienholder1Zip : F::edLienholder2Zip;
    const F city = which == 1 ? F::cbLienholder1City : F::cbLienholder2City;
    const F state = which == 1 ? F::edLienholder1State : F::edLienholder2State;
    const QString zip = m.text(zipBox);
    if (zip.size() == 5)
        place_.ClearCityIfZipChanged(city, zip, m.entryValue());
    // An unknown ZIP of 5 or more characters also acts here: it empties the city and writes the
    // state the look-up offers.
    place_.FillFromZip(zip, city, false, true, state);
    recheck({zipBox, city, state});
}

// A ZIP box that was already blank on entry clears nothing, so a city typed without a ZIP survives
// a visit to the box.
void AddressPages::edLienholderZipExit(int which) {
    if (which == 1 && emptiedByClerk(F::edLienholder1Zip))
        place_.ClearPlace(F::edLienholder1Zip, F::cbLienholder1City, F::edLienholder1State);
    else if (which == 2 && emptiedByClerk(F::edLienholder2Zip))
        place_.ClearPlace(F::edLienholder2Zip, F::cbLienholder2City, F::edLienholder2State);
}

void AddressPages::edtOwnLocZipChange() {
    FieldModel& m = session_.model();
    const QString zip = m.text(F::edOwn1MZip);
    // Any length from 5 up counts as complete, so "21201" clears the old city and "2120" does not.
    if (zip.size() > 4)
        place_.ClearCityIfZipChanged(F::cbOwn1MCity, zip, m.entryValue());
    place_.FillFromZip(zip, F::cbOwn1MCity, false, true, F::edOwn1MState);
}

void AddressPages::edtOwnLocZipExit() {
    if (emptiedByClerk(F::edOwn1MZip))
        place_.ClearPlace(F::edOwn1MZip, F::cbOwn1MCity, F::edOwn1MState);
}

void AddressPages::edtACZipChange() {
    FieldModel& m = session_.model();
    // Does nothing unless the ZIP is blank. In that case the place is emptied first, and
    // FillFromZip then returns early because the ZIP is too short.
    place_.ClearPlace(F::edtACZip, F::cbbACCity, F::edtACState, F::cbbACCounty);
    const QString zip = m.text(F::edtACZip);
    // Read after the clearing above, so a county it has just emptied counts as blank.
    const bool setCounty = zip != m.entryValue() || m.text(F::cbbACCounty).isEmpty();
    place_.FillFromZip(zip, F::cbbACCity, setCounty, true, F::edtACState, F::cbbACCounty);
    recheck({F::edtACZip, F::edtACStreet, F::cbbACCity, F::edtACState, F::cbbACCounty});
}

// Tells a ZIP the clerk has deleted from one that was blank all along: "21201" on entry and "" now
// gives true, "" and "" gives false. Spaces count as blank. It relies on entryValue still being
// that of the box being left, so call it from that box's exit handler.
bool AddressPages::emptiedByClerk(FieldId zip) const {
    const FieldModel& m = session_.model();
    return m.text(zip).trimmed().isEmpty() && !m.entryValue().trimmed().isEmpty();
}

void AddressPages::edtACZipExit() {
    if (emptiedByClerk(F::edtACZip)) {
        place_.ClearPlace(F::edtACZip, F::cbbACCity, F::edtACState, F::cbbACCounty);
        edtACZipChange();
    }
}

void AddressPages::edtACMZIPChange() {
    FieldModel& m = session_.model();
    const QString zip = m.text(F::edtACMZIP);
    if (zip.size() > 4)
        place_.ClearCityIfZipChanged(F::cbbACMCity, zip, m.entryValue());
    // The mailing address has no county, so only city and state are filled. Validation of the ZIP
    // follows once both are in place.
    place_.FillFromZip(zip, F::cbbACMCity, false, true, F::edtACMState);
    valChange(F::edtACMZIP);
}

void AddressPages::edtACMZIPExit() {
    if (emptiedByClerk(F::edtACMZIP))
        place_.ClearPlace(F::edtACMZIP, F::cbbACMCity, F::edtACMState);
}

// Prefers the stored ZIP of the active deal table and falls back on the box. CompleteFromZip fills
// blanks alone, so a stored lessee city, state or county is not overwritten.
void AddressPages::ldrLesseeAfterLoad() {
    FieldModel& m = session_.model();
    const QString zip = ShownDeal::Table(dm_).active() ? ShownDeal::Table(dm_)["LeaseZIP"].asString()
                                                       : m.text(F::edLesseeZip);
    place_.CompleteFromZip(zip, F::cbLesseeCity, F::edLesseeState, F::cbLesseeCounty);
}

void AddressPages::mcbLienNamesChange() {
    valChange(F::mcbLienNames);
    const QString code = session_.model().code(F::mcbLienNames);
    // Code "1" keeps the first lienholder's place and clears the second's, "2" keeps both, and any
    // other code clears both. ClearPlace still leaves a lienholder alone when its ZIP box holds
    // text.
    if (code != QLatin1String("1") && code != QLatin1String("2"))
        place_.ClearPlace(F::edLienholder1Zip, F::cbLienholder1City, F::edLienholder1State);
    if (code != QLatin1String("2"))
        place_.ClearPlace(F::edLienholder2Zip, F::cbLienholder2City, F::edLienholder2State);
}

void AddressPages::ShowTempTagAddressBox() {
    FieldModel& m = session_.model();
    m.setVisible(F::cbxTempTagAddrChange, isTempTag() && m.code(F::mcbOwnType) == QLatin1String("I"));
}

// The same control is passed as panel and as tick box, so for anything but an individual on a
// temporary tag it is hidden and unticked together.
void AddressPages::ApplyTempTagOwnerCounty() {
    FieldModel& m = session_.model();
    place_.ApplyTempTagOwnerCounty(isTempTag(), m.code(F::mcbOwnType), m.text(F::edOwn1State).trimmed(), licence1(),
                                   F::cbOwn1County, F::cbxTempTagAddrChange, F::cbxTempTagAddrChange);
}

void AddressPages::ApplyTempTagLesseeCounty() {
    FieldModel& m = session_.model();
    // Outside this case the county box keeps what the load or the ZIP put there.
    if (!isTempTag() || m.code(F::mcbLesseeType) != QLatin1String("I"))
        return;
    // The county comes from the deal table where one is active, because the box may have been
    // changed since the load.
    const QString stored = ShownDeal::Table(dm_).active() ? ShownDeal::Table(dm_)["LeaseCounty"].asString()
                                                          : m.text(F::cbLesseeCounty);
    place_.ApplyTempTagLesseeCounty(m.text(F::edLesseeState).trimmed(), stored, F::cbLesseeCounty);
}

void AddressPages::installHandlers() {
    EntryHooks& h = session_.hooks();
    FieldModel& m = session_.model();
    // The ZIP boxes: the clerk's typing is the sender; a program set runs
    // only the handlers that act while the box has the focus.
    connect(&m, &FieldModel::changeEvent, this, [this](FieldId id, ChangeOrigin origin) {
        // The handlers write to the model themselves, which can raise further change events. Those
        // are ignored, so a handler must do all its follow-up work itself and not count on another
        // box's handler running.
        if (inHandler_)
            return;
        inHandler_ = true;
        const bool user = origin == ChangeOrigin::User;
        // The ZIPs a deal's load sets are not the clerk's: with the focus
        // left in a ZIP box they would fill the stored address.
        const bool loading = !user && !session_.engine().screenReady();
        // The owner and lessee ZIPs also accept program sets once the screen is ready, subject to
        // their focus tests. The lienholder choice reacts to any origin, even during a load. The
        // remaining boxes react to the clerk alone.
        switch (id) {
        case F::edOwn1Zip: if (!loading) edOwn1ZipChange(user); break;
        case F::edOwn2Zip: if (!loading) edOwn2ZipChange(); break;
        case F::edLesseeZip: if (!loading) edLesseeZipChange(user); break;
        case F::edLienholder1Zip: if (user) edLienholderZipChange(1); break;
        case F::edLienholder2Zip: if (user) edLienholderZipChange(2); break;
        case F::edOwn1MZip: if (user) edtOwnLocZipChange(); break;
        case F::edtACZip: if (user) edtACZipChange(); break;
        case F::edtACMZIP: if (user) edtACMZIPChange(); break;
        case F::mcbLienNames: mcbLienNamesChange(); break;
        case F::mcbACOwnerType: if (user) mcbACOwnerTypeChange(); break;
        case F::chkDEMA: if (user) chkDEMAClick(); break;
        default: break;
        }
        inHandler_ = false;
    });
    h.addExitHandler(F::edOwn1Zip, [this](FieldModel&, FieldId) { edOwn1ZipExit(); });
    h.addExitHandler(F::edOwn2Zip, [this](FieldModel&, FieldId) { edOwn2ZipExit(); });
    h.addExitHandler(F::edLesseeZip, [this](FieldModel&, FieldId) { edLesseeZipExit(); });
    h.addExitHandler(F::edLienholder1Zip, [this](FieldModel&, FieldId) { edLienholderZipExit(1); });
    h.addExitHandler(F::edLienholder2Zip, [this](FieldModel&, FieldId) { edLienholderZipExit(2); });
    h.addExitHandler(F::edOwn1MZip, [this](FieldModel&, FieldId) { edtOwnLocZipExit(); });
    h.addExitHandler(F::edtACZip, [this](FieldModel&, FieldId) { edtACZipExit(); });
    h.addExitHandler(F::edtACMZIP, [this](FieldModel&, FieldId) { edtACMZIPExit(); });
    h.addExitHandler(F::mcbACOwnerType, [this](FieldModel&, FieldId) { mcbACOwnerTypeExit(); });
    // The temporary-tag address box ("New Address") and the owner's county
    // follow the owner type and the licence state.
    for (FieldId id : {F::mcbOwnType, F::mcb60dayOwn1License})
        h.addExitHandler(id, [this](FieldModel&, FieldId) { ApplyTempTagOwnerCounty(); });

    // The Maryland county boxes and the state-code boxes.
    for (FieldId county : {F::cbOwn1County, F::cbOwn2County, F::cbLesseeCounty, F::cbbACCounty})
        h.setListBuilder(county, [this](FieldModel& model, FieldId id) {
            // A free-text box is skipped, because turning it into the Maryland list would be wrong
            // for an address in another state.
            if (model.items(id).isEmpty() && model.comboStyle(id) != ComboStyle::FreeText)
                place_.MakeCountyList(id);
        });
    // A Maryland county the list names otherwise (a deal brought in from a
    // dealer system) stays shown and keeps the deal from being ready until
    // the clerk chooses it from the list.
    h.unlistedChoice = [this](FieldId id) {
        // Pairs each county box with the state box of the same address, since UnlistedCounty
        // judges a name only when that state is "MD". Other boxes give an empty text, meaning no
        // objection. A new county box needs a case here and an entry in the list builder loop
        // above.
        switch (id) {
        case F::cbOwn1County: return place_.UnlistedCounty(id, F::edOwn1State);
        case F::cbOwn2County: return place_.UnlistedCounty(id, F::edOwn2State);
        case F::cbLesseeCounty: return place_.UnlistedCounty(id, F::edLesseeState);
        case F::cbbACCounty: return place_.UnlistedCounty(id, F::edtACState);
        default: return QString();
        }
    };
    for (FieldId box : {F::mcb60dayOwn1License, F::mcb60dayOwn2License, F::mcbOwnershipDocJurisdiction,
                        F::mcbAcquJudiriction, F::mcbStateToBeTitled})
        h.setListBuilder(box, [this](FieldModel&, FieldId id) { place_.loadStateCodeList(id); });

    // The deal's stored ZIP offers its cities in the owner and lienholder
    // city boxes after a load and fills what is blank; a stored city, state
    // or county stays.
    session_.pageHooks().set(DealHook::FillFromZip, [this](const DealHookCall& call) {
        // A deal sent to the host keeps its place as stored: its city box
        // only gets the ZIP's cities to show its own among.
        const QString status = session_.snapshot().TransactionStatus.str();
        // For these three statuses F::Count stands in for the state and county boxes, and
        // CompleteFromZip then skips them. The city text is not filled either, as none of the
        // three letters allows a single city to be selected.
        const bool sent = status == QLatin1String("P") || status == QLatin1String("R") || status == QLatin1String("T");
        // The call's field tells which address is meant. The first lienholder gets its cities
        // without state or county, and a call for any other field does nothing.
        if (call.field == F::mcbOwn1City)
            place_.CompleteFromZip(call.arg, F::mcbOwn1City, sent ? F::Count : F::edOwn1State,
                                   sent ? F::Count : F::cbOwn1County);
        else if (call.field == F::mcbOwn2City)
            place_.CompleteFromZip(call.arg, F::mcbOwn2City, sent ? F::Count : F::edOwn2State,
                                   sent ? F::Count : F::cbOwn2County);
        else if (call.field == F::cbLienholder1City)
            place_.CompleteFromZip(call.arg, F::cbLienholder1City);
    });

    TLoader* lessee = session_.loaders().loader(LoaderId::ldrLessee);
    // The handler already on the loader is kept and run first, so its work is done before blanks
    // are filled from the ZIP. Assigning without this copy would drop it.
    auto previous = lessee->OnAfterLoad;
    lessee->OnAfterLoad = [this, previous](TLoader* l) {
        if (previous)
            previous(l);
        ldrLesseeAfterLoad();
    };
}

// ---- the Address Change page ------------------------------------------------------------

QStringList AddressPages::ownerNameCaptions(const QString& ownerType) {
    // Both branches return four texts in the same order: first label, its hint, second label, its
    // hint. The caller takes positions 0 and 2, so the order and the count must stay equal.
    if (ownerType == QLatin1String("I"))
        return {QStringLiteral("First Middle:"), QStringLiteral("Enter Owner First and Middle Name"),
                QStringLiteral("Last Name:"), QStringLiteral("Enter Owner Last Name")};
    return {QStringLiteral("Company:"), QStringLiteral("Enter Company Name"), QStringLiteral("Continuation:"),
            QStringLiteral("Enter Continuation of Company Name")};
}

// Runs whenever the page becomes active. It selects the snapshot's owner type first, because the
// captions are then derived from the code selected in the box.
void AddressPages::tsAddChShow() {
    session_.model().selectCode(F::mcbACOwnerType, session_.snapshot().Own1Type.str());
    mcbACOwnerTypeExit();
}

void AddressPages::mcbACOwnerTypeChange() {
    // The snapshot is updated before validation, so anything valChange sets off finds the new
    // owner type there.
    session_.snapshot().Own1Type = session_.model().code(F::mcbACOwnerType);
    valChange(F::mcbACOwnerType);
}

// The captions follow the type when the clerk leaves the box, or when the page is shown, and not
// at the moment of choosing.
void AddressPages::mcbACOwnerTypeExit() {
    const QStringList c = ownerNameCaptions(session_.model().code(F::mcbACOwnerType));
    FieldModel& m = session_.model();
    m.setCaption(F::edtACFirstMiddle, c.at(0));
    m.setCaption(F::edtACLast, c.at(2));
}

// Ticking and unticking both empty the mailing address, since the state of the box is not tested.
// The offered cities go too, so none from the former ZIP remain to choose from.
void AddressPages::chkDEMAClick() {
    FieldModel& m = session_.model();
    m.clear(F::edtACMAdd);
    m.clear(F::edtACMZIP);
    m.setItems(F::cbbACMCity, {});
    m.clear(F::cbbACMCity);
    m.clear(F::edtACMState);
    valChange(F::chkDEMA);
    recheck({F::edtACMAdd});
}

void AddressPages::installAddressChange() {
    FieldModel& m = session_.model();
    connect(&m, &FieldModel::activePageChanged, this, [this](EntryPage page) {
        if (page == EntryPage::AddressChange)
            tsAddChShow();
    });
    // Names typed on the page go into the deal snapshot, which the save writes.
    connect(&m, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin origin) {
        // Values set by the program, as in a load, must not be written back into the snapshot or
        // set off the refresh.
        if (origin != ChangeOrigin::User)
            return;
        // The first name reaches the snapshot with each change the clerk makes, whereas the last
        // name waits for the exit handler below. Code that reads the last name from the snapshot
        // during typing still gets the earlier one.
        if (id == F::edtACFirstMiddle) {
            session_.snapshot().Own1Name = session_.model().text(id);
            valChange(id);
        } else if (id == F::edtACLast || id == F::edtCustId) {
            session_.pageHooks().call(DealHook::RefreshOwnerPage);
            recheck({id, F::edtACFirstMiddle});
        }
    });
    session_.hooks().addExitHandler(F::edtACLast, [this](FieldModel& model, FieldId id) {
        session_.snapshot().Own1LastName = model.text(id);
    });
    session_.hooks().addExitHandler(F::cbbACCity, [this](FieldModel&, FieldId) {
        recheck({F::edtACStreet, F::edtACZip, F::cbbACCity, F::cbbACCounty});
    });
    // The county is validated on leaving the box, not while the clerk is still typing or choosing.
    session_.hooks().addExitHandler(F::cbbACCounty, [this](FieldModel&, FieldId id) { valChange(id); });
    // The page's group requires the customer ID, street, ZIP, state and
    // owner type; the city is listed in it but not validated, and the names,
    // the county and the mailing address (an address change may leave the
    // mailing address as it is) are not in it.
    for (FieldId id : {F::cbbACCity, F::edtACFirstMiddle, F::edtACLast, F::cbbACCounty, F::edtACMAdd, F::edtACMZIP,
                       F::cbbACMCity, F::edtACMState})
        session_.hooks().setValidator(id, [](TValControlItem*, EntryControl*, TValStatus& s) { s = vsOptional; });

    TLoader* l = session_.loaders().loader(LoaderId::ldrAddCh);
    // Set outright, unlike the lessee loader's handler, which runs the previous one first. A
    // handler placed on this loader beforehand would no longer run.
    l->OnAfterLoad = [this](TLoader*) {
        const QString check =
            ShownDeal::Table(dm_).active() ? ShownDeal::Table(dm_)["OwnCheck"].asString() : QString();
        // "Y", "y" and " Y " tick the box; any other value, a blank one or an inactive deal table
        // leaves it unticked. Setting it here is not a click by the clerk, so the mailing address
        // is not emptied.
        session_.model().setChecked(F::chkDEMA, check.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
        recheck({F::cbbACMCity});
    };
    l->OnBeforeSave = [this](TLoader* sender) {
        // Without a row there is nothing to save into, so none of the fields below is set.
        LoaderRow* row = sender->row();
        if (!row)
            return;
        // Written as "Y" or "N" and never left blank, which matches the test made after a load.
        session_.putDerived(row, QStringLiteral("OwnCheck"),
                            session_.model().checked(F::chkDEMA) ? QStringLiteral("Y") : QStringLiteral("N"));
        // The status comes from the snapshot, so it must be up to date there before this loader
        // saves.
        session_.putWithWork(row, QStringLiteral("TransactionStatus"), session_.snapshot().TransactionStatus.str());
        // A notary date already in the row is kept; a blank one becomes today's date as eight
        // digits, year first.
        if (row->fieldText(QStringLiteral("NotaryDate")).trimmed().isEmpty())
            session_.putWithWork(row, QStringLiteral("NotaryDate"), today().toString(QStringLiteral("yyyyMMdd")));
    };
}
