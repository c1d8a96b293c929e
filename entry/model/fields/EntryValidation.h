#pragma once

#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class EntryHooks;
class FieldModel;
class TValControlItem;

// The shared validators of the entry form's validation groups.
class EntryValidators {
public:
    // Always optional.
    static TValStatus OptionalValidate(EntryControl* target);
    // The framework's blank test.
    static TValStatus NotNullRequired(EntryControl* target);
    // Valid for a number equal to zero, otherwise the blank test (which
    // counts "0" as blank): a trade-in mileage of "0" is valid.
    static TValStatus NotNullWithZeroValueRequired(EntryControl* target);
    // The loaner ID type: optional unless the use type code is "LOANER";
    // then invalid while nothing is selected.
    static TValStatus VehicleValGroupControls56Validate(const FieldModel& model);
    // The loaner ID: optional unless the use type code is "LOANER"; then
    // invalid while empty.
    static TValStatus VehicleValGroupControls57Validate(const FieldModel& model);

    // The controls the optional rule is bound to.
    static const QList<FieldId>& optionalControls();
};

// The validation groups of the entry form under the master group
// StatusValGroup, whose validity drives the deal's status letter:
// OwnerValGroup, VehicleValGroup, BeneficiaryValGroup, LienValGroup,
// PlateValGroup, RenewValGroup, DuplicateTitleValGroup, SIValidateGroup,
// ACValidateGroup and LesseeValGroup.
//
// Until a page registers its own validators (EntryHooks), every control a
// loader binds is an item of its page's group, required while enabled (the
// blank test) unless a shared validator is named for it; the optional
// controls are items with the optional rule. A field's hook validator, when
// registered, replaces the default.
class EntryValGroups : public QObject {
    Q_OBJECT
public:
    EntryValGroups(FieldModel& model, EntryHooks* hooks, QObject* parent = nullptr);

    TValMasterGroup* status() const { return status_; }
    TValGroup* group(const QString& name) const { return groups_.value(name); }
    static const QStringList& groupNames();
    // The item of a field (nullptr when the field is in no group).
    TValControlItem* item(FieldId id) const { return items_.value(int(id)); }
    // The fields whose last check found them invalid, in the enabled
    // groups, by page and then in registry order.
    QList<FieldId> invalidFields() const;
    // Re-checks one field and lets its group and the master roll up
    // (what RecheckControl does for a widget).
    bool recheck(FieldId id);

    // What the fields hold that a host message cannot carry, one sentence a
    // field ("’ in the owner name cannot be sent; use '"). Such a field is
    // invalid whatever its own rule says, so the deal is not ready to send;
    // the sentence is its hint and shows in the status line when it appears.
    QStringList unsendableTexts() const;
    bool hasUnsendableText(FieldId id) const { return unsendable_.contains(int(id)); }

    // The handlers of the loaner fields: re-check the changed control.
    void mcbLoanerIdTypeChange() { recheck(FieldId::mcbLoanerIdType); }
    void edLoanerIdChange() { recheck(FieldId::edLoanerId); }

private:
    TValControlItem* addItem(FieldId id);
    // The deal field a control edits; empty for a control bound to none.
    static QString boundField(FieldId id);
    void checkSendable(FieldId id, const QString& field, EntryControl* target, TValStatus& status);
    // A box holding a name its list does not offer is invalid (EntryHooks::unlistedChoice).
    void checkListed(FieldId id, TValStatus& status);

    FieldModel& model_;
    EntryHooks* hooks_;
    TValMasterGroup* status_;
    QHash<QString, TValGroup*> groups_;
    QHash<int, TValControlItem*> items_;
    QHash<int, QString> unsendable_; // by field: the sentence of its unsendable character
    QHash<int, QString> unlisted_;   // by field: the sentence of the name its list lacks
};
