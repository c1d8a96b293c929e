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

    enum class Target { Owner, Lessee };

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

    // The owner pick: `byId` for the ID button and edit, else by name.
    void Own1NameIdClick(bool byId);
    void LesseePick(bool byId);
    void edOwn1SoundexExit();
    void edOwn2SoundexExit();
    void edLesseeSoundexExit();

private:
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
