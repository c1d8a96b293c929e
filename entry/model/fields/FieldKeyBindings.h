#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>

// Which of the entry form's field key handlers (EntryKeys) each field
// carries: the upper-case combo boxes and the policy number, the number-only
// edits, and the combo-box keys of every combo box on the pages.
class FieldKeyBindings {
public:
    enum Handler { None = 0, UpperCase = 1, NumericOnly = 2, ComboKeys = 4 };

    // The handlers bound to the field, an or of Handler.
    static int handlersOf(FieldId id);
    // The city, county, country and lienholder-name boxes (the owners' city
    // boxes among them), the makes, the insurer boxes of the Vehicle and
    // Renewal/Sub pages, the CAL LEV box, the beneficiary's suffix and
    // edVehPolicyNumber: typed letters become capitals.
    static const QList<FieldId>& upperCaseFields();
    // The edits whose text is upper case however it is typed or pasted: the
    // VINs, the trade-in titles, the model, the Maryland title number, a
    // returned tag number, the sticker numbers and the edits of
    // capitalBoxes. A value the program
    // puts there shows as it is (what the deal holds of it is capitalBoxes'
    // rule).
    static const QList<FieldId>& upperCaseEdits();
    // The boxes of the deal's names, customer IDs, streets, owner cities,
    // states, ZIP codes, typed tag numbers, policy, title and certificate
    // numbers (DealCapitals): the deal holds them in capitals from the
    // clerk's work on (CapitalBoxes), whoever filled them. A column one box
    // keeps in capitals is kept so by every box that writes it.
    static const QList<FieldId>& capitalBoxes();
    // FEIN, mileage, model year, weights, engine size and expiration year:
    // only digits and the editing control keys.
    static const QList<FieldId>& numericOnlyFields();
};
