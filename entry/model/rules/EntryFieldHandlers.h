#pragma once

#include "core/data/TCompany.h"

#include <QStringList>

class FieldModel;

// Small field handlers of the entry form shared by several pages.
class EntryFieldHandlers {
public:
    // The Owner page's mailing-address action box, rebuilt each time its list
    // drops down: "NONE|N" and "UPDATE MAILING ADDRESS|U" while the mailing
    // street (trimmed) is not empty, else "NONE|N" and
    // "DELETE EXISTING MAILING ADDRESS|D".
    static QStringList mailAddressActions(const QString& mailingStreet);
    static void UDMailAddDropDown(FieldModel& model);

    // The registration periods offered for a deal type: for "NR" at a
    // company other than a title service every item whose text contains
    // "CURRENT" or "NONEXP" is removed.
    static QStringList registrationPeriods(const QStringList& items, const QString& plateTagCode,
                                           TCompanyType companyType);
    // Applies that filter to the current registration period box.
    static void filterRegistrationPeriods(FieldModel& model, const QString& plateTagCode, TCompanyType companyType);
};
