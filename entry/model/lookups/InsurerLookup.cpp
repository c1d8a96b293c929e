/*
 * Translates between an insurer's name and code through the data module and keeps a page's two
 * boxes on the same insurer. FillBoxes comes first, since ShowKept reads the item lists when it
 * selects, and LeaveBox when it completes a beginning. LeaveBox asks the table only through the
 * Finder it is given, so other functions can stand in for those of FinderOn.
 */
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
    // An empty name after the look-up counts as unknown, so an Id is returned only together with a
    // name.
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

InsurerLookup::Finder InsurerLookup::FinderOn(TRegDataModule& dm) {
    // The functions hold this pointer, so the data module must outlive the Finder.
    TRegDataModule* data = &dm;
    return {[data](const QString& name) { return CodeOfName(*data, name); },
            [data](const QString& code) { return NameOfCode(*data, code); }};
}

QString InsurerLookup::LeaveBox(FieldModel& model, FieldId nameBox, FieldId codeBox, bool byName, bool changed,
                                const Finder& find) {
    // Leaving an untouched box must change nothing, or a kept insurer missing from the table would
    // lose its other half just by tabbing through.
    if (!changed)
        return {};
    const FieldId left = byName ? nameBox : codeBox;
    const FieldId other = byName ? codeBox : nameBox;
    // A code counts by its first 13 characters.
    const QString typed = byName ? model.text(left).trimmed() : model.text(left).trimmed().left(13);
    if (typed.isEmpty()) {
        model.clear(other);
        return {};
    }
    // What the clerk began to type stands for the first insurer of the box's
    // list it begins (the one the box completes it to).
    QString whole = typed;
    // The full text is tried before any completion, so an insurer "Acme" is found as typed even
    // when "Acme Mutual" stands earlier in the list. A Finder function that is not set counts as
    // finding nothing.
    const bool exact = byName ? !(find.codeOfName ? find.codeOfName(typed) : QString()).isEmpty()
                              : !(find.nameOfCode ? find.nameOfCode(typed) : QString()).isEmpty();
    if (!exact)
        for (const QString& item : model.items(left))
            if (item.startsWith(typed, Qt::CaseInsensitive)) {
                whole = item;
                break;
            }
    QString name;
    QString code;
    if (byName) {
        code = find.codeOfName ? find.codeOfName(whole) : QString();
        // The name is read back through the code to get the table's spelling; if that gives none,
        // the typed or completed text stands.
        if (!code.isEmpty())
            name = find.nameOfCode ? find.nameOfCode(code) : QString();
        if (name.isEmpty())
            name = whole;
    } else {
        name = find.nameOfCode ? find.nameOfCode(whole) : QString();
        if (!name.isEmpty()) {
            // The way back through the name gives the code in the table's letters: "ab1" becomes
            // "AB1". If the name leads to another code, the typed one is put back.
            code = find.codeOfName ? find.codeOfName(name) : QString();
            // Two insurers of one name: the code typed is the one meant.
            if (code.compare(whole, Qt::CaseInsensitive) != 0)
                code = whole;
        }
    }
    // By name, only the code can be empty here, as the name falls back to the text; by code, an
    // unknown code leaves both empty. The message quotes what was typed, not its completion.
    if (code.isEmpty() || name.isEmpty()) {
        model.clear(other);
        return byName ? QStringLiteral("No insurer of the insurer list is named \"%1\".\nType the insurer's name as "
                                       "the list has it, or its MVA Insurance Code.")
                            .arg(typed)
                      : QStringLiteral("No insurer of the insurer list has the MVA Insurance Code \"%1\".\nType the "
                                       "code as the list has it, or the insurer's name.")
                            .arg(typed);
    }
    model.selectCode(nameBox, name);
    model.selectCode(codeBox, code);
    return {};
}
