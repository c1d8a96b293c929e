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
    // The city, county, country and lienholder-name boxes and
    // edVehPolicyNumber: typed letters become capitals.
    static const QList<FieldId>& upperCaseFields();
    // The edits whose text is upper case however it is typed or pasted: the
    // VINs, the trade-in titles, the model, the title and certificate
    // numbers of the vehicle and safety-inspection pages and the station's
    // ZIP. A value the program puts there stays as it is.
    static const QList<FieldId>& upperCaseEdits();
    // FEIN, mileage, model year, weights, engine size and expiration year:
    // only digits and the editing control keys.
    static const QList<FieldId>& numericOnlyFields();
};
