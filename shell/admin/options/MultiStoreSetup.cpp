/*
 * Keeps the stores of one company as the key lines of one INI section and answers each refused
 * change with a message and the field at fault. Add and Edit first pass their texts through
 * checkText, then compare with the section, and write only when nothing was refused. No list is
 * held in memory: each call goes to the TQELIniFile made in the constructor.
 */
#include "shell/admin/options/MultiStoreSetup.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"

MultiStoreSetup::MultiStoreSetup(const QString& companyCode, const QString& fileName)
    : section_(companyCode),
      ini_(std::make_unique<TQELIniFile>(0, QString(), fileName.isEmpty() ? DefaultFileName() : fileName)) {}

// Defined here because the header only forward-declares TQELIniFile, and unique_ptr needs the
// complete type to delete it.
MultiStoreSetup::~MultiStoreSetup() = default;

QString MultiStoreSetup::DefaultFileName() {
    // The file name is joined straight onto DataRoot, so DataRoot has to end with its separator.
    return plat::ciPath(AppPaths->DataRoot + QStringLiteral("STOREIDSETUP.INI"));
}

QList<MultiStoreSetup::Store> MultiStoreSetup::Stores() {
    QList<Store> stores;
    for (const QString& key : ini_->ReadSection(section_))
        stores.append({key, ini_->ReadString(section_, key, QString())});
    return stores;
}

MultiStoreSetup::Refusal MultiStoreSetup::checkText(const QString& name, const QString& id) {
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Please Enter Store Name"), Field::Name};
    if (id.trimmed().isEmpty())
        return {QStringLiteral("Please Enter Store ID"), Field::Id};
    // The name is the key of an INI line: these would turn the line into
    // something else (a value split, a section heading, a comment).
    const QString key = name.trimmed();
    // The test runs on the trimmed name, so " [A" is refused too, while "A;B" passes because only
    // a leading ";" counts.
    if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        return {QStringLiteral("A store name may not contain \"=\" nor start with \"[\" or \";\". "
                               "Please enter another store name"),
                Field::Name};
    return {};
}

MultiStoreSetup::Refusal MultiStoreSetup::Add(const QString& name, const QString& id) {
    if (Refusal r = checkText(name, id); r.refused())
        return r;
    const QString key = name.trimmed();
    const QString value = id.trimmed();
    if (ini_->KeyExists(section_, key))
        return {QStringLiteral("Store Name exists. Please enter an unique store name"), Field::Name};
    // IDs are compared exactly, including case: "a1" and "A1" count as two IDs.
    for (const Store& store : Stores())
        if (store.id == value)
            return {QStringLiteral("Store ID exists. Please enter an unique store ID"), Field::Id};
    ini_->WriteString(section_, key, value);
    return {};
}

MultiStoreSetup::Refusal MultiStoreSetup::Edit(const QString& oldName, const QString& name, const QString& id) {
    if (Refusal r = checkText(name, id); r.refused())
        return r;
    const QString key = name.trimmed();
    // A change of case alone is no rename: "Main" to "MAIN" skips both the name test and the
    // delete.
    const bool renamed = key.compare(oldName, Qt::CaseInsensitive) != 0;
    if (renamed && ini_->KeyExists(section_, key))
        return {QStringLiteral("Store Name exists. Please enter an unique store name"), Field::Name};
    // The old key goes only after the last refusal, so a refused edit leaves the section as it
    // was.
    if (renamed)
        ini_->DeleteKey(section_, oldName);
    ini_->WriteString(section_, key, id.trimmed());
    return {};
}

void MultiStoreSetup::Delete(const QString& name) { ini_->DeleteKey(section_, name); }
