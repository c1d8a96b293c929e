#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQELIniFile;

// The stores of one dealer company whose deals the direct import may fetch:
// the company's section (named by its host code) of "STOREIDSETUP.INI" in the
// data root, one "store name=store ID" line per store in the order written.
// Every change is written at once (the file is replaced whole, so a station
// reading it meanwhile sees the old or the new list, never a mix) and every
// read sees what another station wrote last. The direct-import dialog reads
// the same section (dealer/import/TfrmQUZDirectImport).
class MultiStoreSetup {
public:
    struct Store {
        QString name;
        QString id;
    };
    // Which edit box a refusal concerns, so the dialog can put the focus there.
    enum class Field { None, Name, Id };
    struct Refusal {
        QString message; // empty: the change was written
        Field field = Field::None;
        bool refused() const { return !message.isEmpty(); }
    };

    // The section `companyCode` of `fileName` (empty: DefaultFileName()).
    explicit MultiStoreSetup(const QString& companyCode, const QString& fileName = QString());
    ~MultiStoreSetup();

    // The data root's "STOREIDSETUP.INI" (an existing spelling in another
    // case is used).
    static QString DefaultFileName();

    // The section's stores in file order.
    QList<Store> Stores();
    // A new store: name and ID trimmed and required, the name not yet in the
    // section, the ID not carried by another store.
    Refusal Add(const QString& name, const QString& id);
    // Changes the store `oldName`: name and ID trimmed and required; a new
    // name replaces the old key but may not take the name of another store
    // (that would overwrite the other store's line).
    Refusal Edit(const QString& oldName, const QString& name, const QString& id);
    // Removes the store `name` (nothing when it is not there).
    void Delete(const QString& name);

private:
    static Refusal checkText(const QString& name, const QString& id);

    QString section_;
    std::unique_ptr<TQELIniFile> ini_;
};
