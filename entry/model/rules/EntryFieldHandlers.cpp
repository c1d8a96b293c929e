/*
 * Works out the item lists of two boxes from plain values, with thin wrappers that read the values
 * from the field model and write the lists back.
 */
#include "entry/model/rules/EntryFieldHandlers.h"

#include "entry/model/fields/FieldModel.h"

QStringList EntryFieldHandlers::mailAddressActions(const QString& mailingStreet) {
    if (!mailingStreet.trimmed().isEmpty())
        return {QStringLiteral("NONE|N"), QStringLiteral("UPDATE MAILING ADDRESS|U")};
    return {QStringLiteral("NONE|N"), QStringLiteral("DELETE EXISTING MAILING ADDRESS|D")};
}

void EntryFieldHandlers::UDMailAddDropDown(FieldModel& model) {
    model.setItems(FieldId::UDMailAdd, mailAddressActions(model.text(FieldId::edOwn1MAddress)));
}

QStringList EntryFieldHandlers::registrationPeriods(const QStringList& items, const QString& plateTagCode,
                                                    TCompanyType companyType) {
    // Title services and other deal types get the list back unchanged.
    if (plateTagCode != QLatin1String("NR") || companyType == ctTitleService)
        return items;
    QStringList kept;
    for (const QString& item : items)
        if (!item.contains(QLatin1String("CURRENT")) && !item.contains(QLatin1String("NONEXP")))
            kept << item;
    return kept;
}

void EntryFieldHandlers::filterRegistrationPeriods(FieldModel& model, const QString& plateTagCode,
                                                   TCompanyType companyType) {
    const FieldId id = FieldId::mcbTagStickerCurrentRegistrationPeriod;
    // Filters the list the box holds now, so removed items do not come back when the deal type
    // changes; the full list must be set again first.
    model.setItems(id, registrationPeriods(model.items(id), plateTagCode, companyType));
}
