#pragma once

#include "core/data/TRegDataModule.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <functional>

class DealSession;
class FieldModel;

// The entry form's look-ups of saved customers (Owner.db) on a deal
// session: by customer ID when an owner's or lessee's ID is left, by ID or
// exact name after a pick from the ID selection dialog, filling the owner's
// or the lessee's name and address. A look-up that finds nothing changes
// no field. The session owns it.
class CustomerLookup : public QObject {
    Q_OBJECT
public:
    CustomerLookup(DealSession& session, TRegDataModule& dataModule);

    // Whose boxes a found customer fills: owner 1's or the co-owner's on the
    // Owner page, the lessee's, or the owner's on the Address Change page.
    enum class Target { Owner, CoOwner, Lessee, AddressChange };

    // The ID selection dialog over the saved customers (the salvage
    // company's four-column one with `salvage`), pre-selecting `currentId`;
    // true with the chosen ID and name. The entry window registers it.
    // Default: none, a pick changes nothing.
    std::function<bool(bool salvage, const QString& currentId, QString& id, QString& name)> selectCustomerId;

    // The saved customer of the ID in `idEdit` (unless it is `before`) fills
    // the party, `replaced` emptied first; false, and no field changed, when
    // no customer has that ID.
    bool LookupCustomerById(Target target, FieldId idEdit, FieldId nameEdit, const QString& before,
                            const QList<FieldId>& replaced = {});
    bool LookupCustomerByName(Target target, FieldId nameEdit, FieldId idEdit, const QString& before);
    void FillOwnerFromRecord(const TNameAddressRec& rec);
    void FillLesseeFromRecord(const TNameAddressRec& rec);
    // The Address Change page's owner, filled as owner 1 is on the Owner page.
    void FillAddressChangeFromRecord(const TNameAddressRec& rec);

    // The owner pick: `byId` for the ID button and edit, else by name.
    void Own1NameIdClick(bool byId);
    void LesseePick(bool byId);
    // The ID exits: an ID left changed brings in the saved customer it
    // names, who replaces the party's name, date of birth and address. An
    // ID no customer has, typed over one whose saved customer the party's
    // boxes still show, empties the name, date of birth, street, ZIP and
    // state that customer filled, and the clerk is told; a party the clerk
    // typed stays as it is.
    void edOwn1SoundexExit();
    void edOwn2SoundexExit();
    void edLesseeSoundexExit();
    // The Address Change page: its CustomerID left changed brings in the
    // saved customer of that ID, in small letters or capitals. Its look-up
    // (the "..." buttons, a double-click on the CustomerID or the name)
    // opens no list: it finds the saved customer of the ID the box holds
    // (`byId`) or of the exact name typed, fills the page's owner with it,
    // then runs the page's ZIP exit; none found is told and changes nothing.
    void edtCustIdExit();
    void AddressChangeLookup(bool byId);

private:
    // The boxes of a party a found customer fills.
    struct PartyBoxes {
        FieldId name, continuation, street, city, state, zip, county;
    };
    static PartyBoxes boxesOf(Target target);
    void fill(Target target, const TNameAddressRec& rec);
    // The ID exit of `target`: the saved customer of the ID in `idEdit`
    // fills the party, `replaced` emptied first; or, for an ID no customer
    // has, emptyLookedUpParty.
    void idExit(Target target, FieldId idEdit, const QList<FieldId>& replaced);
    // `replaced` emptied when the party's boxes still show the saved
    // customer of `before` (the ID the box held when entered), with a word
    // to the clerk; true when they were.
    bool emptyLookedUpParty(Target target, FieldId idEdit, const QString& before, const QList<FieldId>& replaced);
    // The pick of `target` (its ID and name boxes), then its ZIP's exit.
    bool pick(Target target, FieldId idEdit, FieldId nameEdit, bool byId);
    // The saved customer whose ID `idEdit` holds; false when there is none.
    bool savedCustomer(FieldId idEdit, TNameAddressRec& rec) const;
    void recheck(const QList<FieldId>& ids);
    void showCounty(FieldId county, const QString& name);
    void showCity(FieldId city, const QString& name);
    bool salvageCompany() const;

    DealSession& session_;
    TRegDataModule& dm_;
    FieldModel& m_;
};
