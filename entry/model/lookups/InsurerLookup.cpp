#include "entry/model/lookups/InsurerLookup.h"

#include "core/data/TRegDataModule.h"
#include "entry/model/fields/FieldModel.h"

QString InsurerLookup::NameOfCode(TRegDataModule& dm, const QString& code) {
    TNameAddressRec rec;
    rec.Id = code.trimmed().left(13);
    if (rec.Id.isEmpty())
        return {};
    dm.LookupNameAddress(NameAddressKind::InsurerByCode, rec);
    return rec.Name;
}

QString InsurerLookup::CodeOfName(TRegDataModule& dm, const QString& name) {
    TNameAddressRec rec;
    rec.Name = name.trimmed();
    if (rec.Name.isEmpty())
        return {};
    dm.LookupNameAddress(NameAddressKind::InsurerByName, rec);
    return rec.Name.isEmpty() ? QString() : rec.Id;
}

QStringList InsurerLookup::ListNames(TRegDataModule& dm) {
    QStringList list;
    dm.ListInsurers(QStringLiteral("Name"), list);
    return list;
}

QStringList InsurerLookup::ListCodes(TRegDataModule& dm) {
    QStringList list;
    dm.ListInsurers(QStringLiteral("Code"), list);
    return list;
}

void InsurerLookup::FillBoxes(TRegDataModule& dm, FieldModel& model, FieldId nameBox, FieldId codeBox) {
    // The boxes accept a kept insurer that is not (or no longer) listed.
    model.setComboStyle(nameBox, ComboStyle::DropDown);
    model.setComboStyle(codeBox, ComboStyle::DropDown);
    model.setItems(nameBox, ListNames(dm));
    model.setItems(codeBox, ListCodes(dm));
}

void InsurerLookup::ShowKept(TRegDataModule& dm, FieldModel& model, FieldId nameBox, FieldId codeBox,
                             const QString& name, const QString& code, bool write) {
    if (write) {
        model.setText(nameBox, name);
        model.setText(codeBox, code);
        return;
    }
    model.selectCode(nameBox, name);
    model.selectCode(codeBox, code);
    if (!code.isEmpty() && model.items(codeBox).contains(code) && !model.items(nameBox).contains(name)) {
        const QString found = NameOfCode(dm, code);
        if (!found.isEmpty())
            model.selectCode(nameBox, found);
    }
}
