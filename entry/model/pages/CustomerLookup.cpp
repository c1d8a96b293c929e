/*
 * Fills a party's name and address from the saved customers, found by ID or by name. Leaving an ID
 * box, picking from the selection window and the Address Change look-up buttons all lead to
 * LookupCustomerById or LookupCustomerByName, and these pass a found record to fill, which writes
 * the boxes that boxesOf names for the target. When a changed ID finds nobody, emptyLookedUpParty
 * removes the previous customer's details if they are still untouched. The pick and Address Change
 * paths run the ZIP exit afterwards, so it works on the new address.
 */
#include "entry/model/pages/CustomerLookup.h"

#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"

using F = FieldId;

CustomerLookup::CustomerLookup(DealSession& session, TRegDataModule& dataModule)
    : QObject(&session), session_(session), dm_(dataModule), m_(session.model()) {
    EntryHooks& h = session.hooks();
    h.addExitHandler(F::edOwn1Soundex, [this](FieldModel&, FieldId) { edOwn1SoundexExit(); });
    h.addExitHandler(F::edOwn2Soundex, [this](FieldModel&, FieldId) { edOwn2SoundexExit(); });
    h.addExitHandler(F::edLesseeSoundex, [this](FieldModel&, FieldId) { edLesseeSoundexExit(); });
    h.addExitHandler(F::edtCustId, [this](FieldModel&, FieldId) { edtCustIdExit(); });
}

bool CustomerLookup::salvageCompany() const { return session_.engine().context().companyType == QLatin1Char('S'); }

void CustomerLookup::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

bool CustomerLookup::savedCustomer(FieldId idEdit, TNameAddressRec& rec) const {
    rec.Id = m_.text(idEdit).trimmed();
    if (rec.Id.isEmpty())
        return false;
    dm_.LookupNameAddress(NameAddressKind::OwnerById, rec);
    // A blank name is how a miss is recognised; the record starts with no name, so only the
    // look-up can supply one.
    return !rec.Name.isEmpty();
}

bool CustomerLookup::LookupCustomerById(Target target, FieldId idEdit, FieldId nameEdit, const QString& before,
                                        const QList<FieldId>& replaced) {
    TNameAddressRec rec;
    // The ID is compared with its value on entry first, so an unchanged ID costs no look-up and
    // does not overwrite the clerk's edits.
    if (m_.text(idEdit).trimmed() == before || !savedCustomer(idEdit, rec))
        return false;
    // Clearing waits until a record is found, so a miss leaves these boxes as they are. It comes
    // before the fill, which would otherwise be wiped out.
    for (FieldId id : replaced)
        m_.clear(id);
    m_.setText(nameEdit, rec.Name);
    fill(target, rec);
    return true;
}

bool CustomerLookup::LookupCustomerByName(Target target, FieldId nameEdit, FieldId idEdit, const QString& before) {
    const QString name = m_.text(nameEdit);
    // The name is compared untrimmed, unlike the ID, so an added blank counts as a change.
    if (name.isEmpty() || name == before)
        return false;
    TNameAddressRec rec;
    rec.Name = name;
    dm_.LookupNameAddress(NameAddressKind::OwnerByName, rec);
    // The record went in with the typed name, so an empty name now means that the look-up found no
    // one.
    if (rec.Name.isEmpty())
        return false;
    m_.setText(idEdit, rec.Id);
    fill(target, rec);
    return true;
}

void CustomerLookup::showCity(FieldId city, const QString& name) {
    const QStringList items = m_.items(city);
    const int at = items.indexOf(name);
    // Picking by index keeps the list selection in step; a name the list lacks is still shown as
    // text.
    if (at >= 0)
        m_.setIndex(city, at);
    else
        m_.setText(city, name);
}

void CustomerLookup::showCounty(FieldId county, const QString& name) {
    // The list is built on first need, as the search in showCity would otherwise find no items.
    if (m_.items(county).isEmpty())
        session_.hooks().buildList(m_, county);
    showCity(county, name);
}

CustomerLookup::PartyBoxes CustomerLookup::boxesOf(Target target) {
    switch (target) {
    // The second entry is the continuation box; Count there makes fill join both parts in the name
    // box.
    case Target::Lessee:
        // The lessee's name box holds the name and its continuation.
        return {F::edLesseeLastName,  F::Count,          F::edLesseeMailStreet, F::cbLesseeCity,
                F::edLesseeState,     F::edLesseeZip,    F::cbLesseeCounty};
    case Target::AddressChange:
        return {F::edtACFirstMiddle, F::edtACLast, F::edtACStreet, F::cbbACCity,
                F::edtACState,       F::edtACZip,  F::cbbACCounty};
    case Target::CoOwner:
        return {F::edOwn2FirstMiddle, F::edOwn2LastName, F::edOwn2Street, F::mcbOwn2City,
                F::edOwn2State,       F::edOwn2Zip,      F::cbOwn2County};
    case Target::Owner:
        break;
    }
    return {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street, F::mcbOwn1City,
            F::edOwn1State,              F::edOwn1Zip,                  F::cbOwn1County};
}

void CustomerLookup::fill(Target target, const TNameAddressRec& rec) {
    const PartyBoxes b = boxesOf(target);
    if (b.continuation == F::Count) {
        // The two parts are joined with no blank between them, so any space must already be in the
        // record. emptyLookedUpParty builds its comparison the same way, and the two must change
        // together.
        m_.setText(b.name, rec.Name + rec.Continuation);
    } else {
        m_.setText(b.name, rec.Name);
        m_.setText(b.continuation, rec.Continuation);
    }
    m_.setText(b.street, rec.Address);
    showCity(b.city, rec.City);
    m_.setText(b.state, rec.State);
    m_.setText(b.zip, rec.Zip);
    // Only a Maryland address goes through the county list; for other states the county is plain
    // text and no list is built for it.
    if (rec.State == QLatin1String("MD"))
        showCounty(b.county, rec.County);
    else
        m_.setText(b.county, rec.County);
    QList<FieldId> filled{b.name, b.street, b.city, b.state, b.county};
    // The continuation is inserted right after the name, so the boxes are rechecked in the order
    // they are shown in PartyBoxes; Count must never reach recheck.
    if (b.continuation != F::Count)
        filled.insert(1, b.continuation);
    recheck(filled);
}

void CustomerLookup::FillOwnerFromRecord(const TNameAddressRec& rec) { fill(Target::Owner, rec); }

void CustomerLookup::FillLesseeFromRecord(const TNameAddressRec& rec) { fill(Target::Lessee, rec); }

void CustomerLookup::FillAddressChangeFromRecord(const TNameAddressRec& rec) { fill(Target::AddressChange, rec); }

bool CustomerLookup::pick(Target target, FieldId idEdit, FieldId nameEdit, bool byId) {
    QString id, name;
    // False means that nothing was picked, and the boxes are still untouched at this point.
    if (!selectCustomerId(salvageCompany(), m_.text(idEdit), id, name))
        return false;
    m_.setText(idEdit, id);
    // The name must be in its box before the look-up, because the search by name reads it from
    // there.
    m_.setText(nameEdit, name);
    recheck({idEdit});
    if (byId)
        LookupCustomerById(target, idEdit, nameEdit, QString(u'\x01'));
    else
        LookupCustomerByName(target, nameEdit, idEdit, QString(u'\x01'));
    // The look-up's own result is not passed on: a picked ID and name stay in the boxes without a
    // full record, and the caller still runs the ZIP exit.
    return true;
}

void CustomerLookup::Own1NameIdClick(bool byId) {
    // pick calls selectCustomerId without testing it, so the test belongs here. Either button
    // being enabled is enough.
    if (!selectCustomerId || !(m_.effectivelyEnabled(F::sbtnOwn1Soundex) || m_.effectivelyEnabled(F::sbtnOwn1FirstMiddleCompany)))
        return;
    if (pick(Target::Owner, F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, byId))
        session_.addresses().edOwn1ZipExit();
}

void CustomerLookup::LesseePick(bool byId) {
    if (!selectCustomerId || !(m_.effectivelyEnabled(F::sbtnLesseeSoundex) || m_.effectivelyEnabled(F::sbtnLesseeName)))
        return;
    if (pick(Target::Lessee, F::edLesseeSoundex, F::edLesseeLastName, byId))
        session_.addresses().edLesseeZipExit();
}

void CustomerLookup::AddressChangeLookup(bool byId) {
    if (!(m_.effectivelyEnabled(F::btnCustIdH) || m_.effectivelyEnabled(F::btnACOwn1FirstMiddleCompany)))
        return;
    // The clerk asked for it: the look-up runs even when the box is as it
    // was entered.
    const QString always(u'\x01');
    const bool found = byId ? LookupCustomerById(Target::AddressChange, F::edtCustId, F::edtACFirstMiddle, always)
                            : LookupCustomerByName(Target::AddressChange, F::edtACFirstMiddle, F::edtCustId, always);
    // The ID box is not among those fill rechecks, so it is rechecked here before the ZIP exit
    // runs on the new address.
    if (found) {
        recheck({F::edtCustId});
        session_.addresses().edtACZipExit();
        return;
    }
    // The look-up fails both for an empty box and for an unknown customer; the typed text decides
    // which message fits.
    const QString typed = m_.text(byId ? F::edtCustId : F::edtACFirstMiddle).trimmed();
    if (typed.isEmpty())
        plat::ui().showMessage(byId ? QStringLiteral("Type the customer's ID in CustomerID first, then look it up.")
                                    : QStringLiteral("Type the customer's name in the name box first, then look it up."),
                               plat::MsgIcon::Warning);
    else
        plat::ui().showMessage(byId ? QStringLiteral("No saved customer has the ID \"%1\".\nCheck the ID, or type the "
                                                     "customer's name and address.")
                                          .arg(typed)
                                    : QStringLiteral("No saved customer is named \"%1\".\nType the name as it was "
                                                     "saved, or the customer's ID.")
                                          .arg(typed),
                               plat::MsgIcon::Warning);
}

void CustomerLookup::idExit(Target target, FieldId idEdit, const QList<FieldId>& replaced) {
    const QString before = m_.entryValue();
    const FieldId name = boxesOf(target).name;
    // The second step runs only after a failed look-up, so a found customer's fresh data is not
    // emptied again.
    if (!LookupCustomerById(target, idEdit, name, before, replaced))
        emptyLookedUpParty(target, idEdit, before, replaced);
}

bool CustomerLookup::emptyLookedUpParty(Target target, FieldId idEdit, const QString& before,
                                        const QList<FieldId>& replaced) {
    const QString typed = m_.text(idEdit).trimmed();
    // Erasing the ID removes nothing, and without an earlier ID there is no former customer whose
    // details could be left behind.
    if (typed.isEmpty() || before.trimmed().isEmpty())
        return false;
    TNameAddressRec previous;
    previous.Id = before.trimmed();
    dm_.LookupNameAddress(NameAddressKind::OwnerById, previous);
    // If the earlier ID was not a saved customer either, the details did not come from a look-up
    // and stay.
    if (previous.Name.isEmpty())
        return false;
    // Only what that customer filled and the clerk left as it was.
    const PartyBoxes b = boxesOf(target);
    const QString name = b.continuation == F::Count ? previous.Name + previous.Continuation : previous.Name;
    // Both name and street must still equal the saved record. If the clerk corrected just the
    // street, say, the whole party is kept.
    if (m_.text(b.name) != name || m_.text(b.street) != previous.Address)
        return false;
    for (FieldId id : replaced)
        m_.clear(id);
    recheck(replaced);
    plat::ui().showMessage(QStringLiteral("No saved customer has the ID \"%1\". The name and address of the "
                                          "customer saved as \"%2\" were emptied: type this customer's name and "
                                          "address, or the ID of a saved customer.")
                               .arg(typed, previous.Id),
                           plat::MsgIcon::Warning);
    return true;
}

void CustomerLookup::edOwn1SoundexExit() {
    // An individual's ID starts no look-up on exit, and neither does an ID left as it was on
    // entry; the other exit handlers follow the same rule with their own type box.
    if (m_.code(F::mcbOwnType) == QLatin1String("I") || !m_.changedSinceEntry(F::edOwn1Soundex))
        return;
    idExit(Target::Owner, F::edOwn1Soundex,
           {F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street,
            F::edOwn1Zip, F::edOwn1State});
}

void CustomerLookup::edOwn2SoundexExit() {
    if (m_.code(F::mcbOwnType) == QLatin1String("I") || !m_.changedSinceEntry(F::edOwn2Soundex))
        return;
    // The co-owner's own fields: a found customer's name and address go to
    // the co-owner, never over owner 1.
    idExit(Target::CoOwner, F::edOwn2Soundex,
           {F::deOwn2DateOfBirth, F::edOwn2FirstMiddle, F::edOwn2LastName, F::edOwn2Street, F::edOwn2Zip,
            F::edOwn2State});
}

void CustomerLookup::edLesseeSoundexExit() {
    if (m_.code(F::mcbLesseeType) == QLatin1String("I") || !m_.changedSinceEntry(F::edLesseeSoundex))
        return;
    idExit(Target::Lessee, F::edLesseeSoundex,
           {F::deLesseeDateOfBirth, F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip, F::edLesseeState});
}

void CustomerLookup::edtCustIdExit() {
    if (m_.code(F::mcbACOwnerType) == QLatin1String("I") || !m_.changedSinceEntry(F::edtCustId))
        return;
    const QString before = m_.entryValue();
    const QList<FieldId> replaced{F::edtACFirstMiddle, F::edtACLast, F::edtACStreet, F::edtACZip};
    // Written out instead of calling idExit because the ZIP exit must follow here, and only when a
    // customer was found.
    if (LookupCustomerById(Target::AddressChange, F::edtCustId, F::edtACFirstMiddle, before, replaced))
        session_.addresses().edtACZipExit();
    else
        emptyLookedUpParty(Target::AddressChange, F::edtCustId, before, replaced);
}
