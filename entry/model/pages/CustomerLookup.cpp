#include "entry/model/pages/CustomerLookup.h"

#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"

using F = FieldId;

CustomerLookup::CustomerLookup(DealSession& session, TRegDataModule& dataModule)
    : QObject(&session), session_(session), dm_(dataModule), m_(session.model()) {
    EntryHooks& h = session.hooks();
    h.addExitHandler(F::edOwn1Soundex, [this](FieldModel&, FieldId) { edOwn1SoundexExit(); });
    h.addExitHandler(F::edOwn2Soundex, [this](FieldModel&, FieldId) { edOwn2SoundexExit(); });
    h.addExitHandler(F::edLesseeSoundex, [this](FieldModel&, FieldId) { edLesseeSoundexExit(); });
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
    return !rec.Name.isEmpty();
}

bool CustomerLookup::LookupCustomerById(Target target, FieldId idEdit, FieldId nameEdit, const QString& before,
                                        const QList<FieldId>& replaced) {
    TNameAddressRec rec;
    if (m_.text(idEdit).trimmed() == before || !savedCustomer(idEdit, rec))
        return false;
    for (FieldId id : replaced)
        m_.clear(id);
    m_.setText(nameEdit, rec.Name);
    if (target == Target::Owner)
        FillOwnerFromRecord(rec);
    else
        FillLesseeFromRecord(rec);
    return true;
}

bool CustomerLookup::LookupCustomerByName(Target target, FieldId nameEdit, FieldId idEdit, const QString& before) {
    const QString name = m_.text(nameEdit);
    if (name.isEmpty() || name == before)
        return false;
    TNameAddressRec rec;
    rec.Name = name;
    dm_.LookupNameAddress(NameAddressKind::OwnerByName, rec);
    if (rec.Name.isEmpty())
        return false;
    m_.setText(idEdit, rec.Id);
    if (target == Target::Owner)
        FillOwnerFromRecord(rec);
    else
        FillLesseeFromRecord(rec);
    return true;
}

void CustomerLookup::showCity(FieldId city, const QString& name) {
    const QStringList items = m_.items(city);
    const int at = items.indexOf(name);
    if (at >= 0)
        m_.setIndex(city, at);
    else
        m_.setText(city, name);
}

void CustomerLookup::showCounty(FieldId county, const QString& name) {
    if (m_.items(county).isEmpty())
        session_.hooks().buildList(m_, county);
    showCity(county, name);
}

void CustomerLookup::FillOwnerFromRecord(const TNameAddressRec& rec) {
    m_.setText(F::edOwn1FirstMiddleCompany, rec.Name);
    m_.setText(F::edOwn1LastNameContinuation, rec.Continuation);
    m_.setText(F::edOwn1Street, rec.Address);
    showCity(F::mcbOwn1City, rec.City);
    m_.setText(F::edOwn1State, rec.State);
    m_.setText(F::edOwn1Zip, rec.Zip);
    if (rec.State == QLatin1String("MD"))
        showCounty(F::cbOwn1County, rec.County);
    else
        m_.setText(F::cbOwn1County, rec.County);
    recheck({F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street, F::mcbOwn1City,
             F::edOwn1State, F::cbOwn1County});
}

void CustomerLookup::FillLesseeFromRecord(const TNameAddressRec& rec) {
    m_.setText(F::edLesseeLastName, rec.Name + rec.Continuation);
    m_.setText(F::edLesseeMailStreet, rec.Address);
    showCity(F::cbLesseeCity, rec.City);
    m_.setText(F::edLesseeState, rec.State);
    m_.setText(F::edLesseeZip, rec.Zip);
    if (rec.State == QLatin1String("MD"))
        showCounty(F::cbLesseeCounty, rec.County);
    else
        m_.setText(F::cbLesseeCounty, rec.County);
    recheck({F::edLesseeLastName, F::edLesseeMailStreet, F::cbLesseeCity, F::edLesseeState, F::cbLesseeCounty});
}

void CustomerLookup::Own1NameIdClick(bool byId) {
    if (!selectCustomerId || !(m_.effectivelyEnabled(F::sbtnOwn1Soundex) || m_.effectivelyEnabled(F::sbtnOwn1FirstMiddleCompany)))
        return;
    const QString idBefore = m_.text(F::edOwn1Soundex);
    const QString nameBefore = m_.text(F::edOwn1FirstMiddleCompany);
    QString id, name;
    if (!selectCustomerId(salvageCompany(), idBefore, id, name))
        return;
    m_.setText(F::edOwn1Soundex, id);
    m_.setText(F::edOwn1FirstMiddleCompany, name);
    recheck({F::edOwn1Soundex});
    if (byId)
        LookupCustomerById(Target::Owner, F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, QString(u'\x01'));
    else
        LookupCustomerByName(Target::Owner, F::edOwn1FirstMiddleCompany, F::edOwn1Soundex, QString(u'\x01'));
    session_.addresses().edOwn1ZipExit();
}

void CustomerLookup::LesseePick(bool byId) {
    if (!selectCustomerId || !(m_.effectivelyEnabled(F::sbtnLesseeSoundex) || m_.effectivelyEnabled(F::sbtnLesseeName)))
        return;
    QString id, name;
    if (!selectCustomerId(salvageCompany(), m_.text(F::edLesseeSoundex), id, name))
        return;
    m_.setText(F::edLesseeSoundex, id);
    m_.setText(F::edLesseeLastName, name);
    recheck({F::edLesseeSoundex});
    if (byId)
        LookupCustomerById(Target::Lessee, F::edLesseeSoundex, F::edLesseeLastName, QString(u'\x01'));
    else
        LookupCustomerByName(Target::Lessee, F::edLesseeLastName, F::edLesseeSoundex, QString(u'\x01'));
    session_.addresses().edLesseeZipExit();
}

// An ID left changed brings in the saved customer it names, who replaces
// the party's name, date of birth and address; an ID no customer has (or
// none) leaves what the clerk typed for the party as it is.
void CustomerLookup::edOwn1SoundexExit() {
    if (m_.code(F::mcbOwnType) == QLatin1String("I") || !m_.changedSinceEntry(F::edOwn1Soundex))
        return;
    LookupCustomerById(Target::Owner, F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, m_.entryValue(),
                       {F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation,
                        F::edOwn1Street, F::edOwn1Zip, F::edOwn1State});
}

void CustomerLookup::edOwn2SoundexExit() {
    if (m_.code(F::mcbOwnType) == QLatin1String("I") || !m_.changedSinceEntry(F::edOwn2Soundex))
        return;
    // The co-owner's own fields: a found customer's name and address go to
    // the co-owner, never over owner 1.
    TNameAddressRec rec;
    if (!savedCustomer(F::edOwn2Soundex, rec))
        return;
    m_.clear(F::deOwn2DateOfBirth);
    m_.setText(F::edOwn2FirstMiddle, rec.Name);
    m_.setText(F::edOwn2LastName, rec.Continuation);
    m_.setText(F::edOwn2Street, rec.Address);
    showCity(F::mcbOwn2City, rec.City);
    m_.setText(F::edOwn2State, rec.State);
    m_.setText(F::edOwn2Zip, rec.Zip);
    if (rec.State == QLatin1String("MD"))
        showCounty(F::cbOwn2County, rec.County);
    else
        m_.setText(F::cbOwn2County, rec.County);
    recheck({F::edOwn2FirstMiddle, F::edOwn2LastName, F::edOwn2Street, F::mcbOwn2City, F::edOwn2State,
             F::cbOwn2County});
}

void CustomerLookup::edLesseeSoundexExit() {
    if (m_.code(F::mcbLesseeType) == QLatin1String("I") || !m_.changedSinceEntry(F::edLesseeSoundex))
        return;
    LookupCustomerById(Target::Lessee, F::edLesseeSoundex, F::edLesseeLastName, m_.entryValue(),
                       {F::deLesseeDateOfBirth, F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip,
                        F::edLesseeState});
}
