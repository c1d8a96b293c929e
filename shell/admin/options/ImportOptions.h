#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the options dialog's " Import/Export " group: the import-type
// radios, the default-import-type lists, the dealer-system extension list,
// the XML option chain and the per-company direct-import configuration.
namespace ImportOptions {

// The radio checked for a stored ImportType: "N", "F", "D", or empty (none;
// an absent key reads as "False"). "0" is the old form: "F" with FnIImport
// set, else "N".
QString RadioOfImportType(const QString& stored, bool fnIImport);
// The close step, on OK and Cancel alike: with the "REY" extension the
// ReyImportFolder is made when missing (an error box when that fails), then
// ImportType is written from the radio ("N", "F", "D"; nothing when empty).
void CloseStep(const QString& radio);

// "description|code" items of the default-import-type lists by company type
// (TCompanyType), station type and user role, sorted by description, and the
// box's `stored` code (when not empty) although they do not hold it (set by a
// user of another role, on another station type, or the fresh store's "X"):
// the box shows the setting as it is, and OK without a change keeps it
// rather than storing an empty type that imported deals would take.
QStringList DefaultImportTypes(int companyType, int stationType, const QString& role,
                               const QString& stored = QString());
// The code of a "description|code" item.
QString CodeOf(const QString& item);

// The dealer-system extensions offered for file import, sorted: the three
// characters after "Kvd_" of every "Kvd_*.xslt" mapping and every "Kvd_*.csv"
// plug-in definition in `importDir`, upper-cased, without case in the names,
// and the `stored` one (when not empty) although no file there names it: the
// box shows the setting as it is, and OK without a change keeps it rather
// than storing an empty extension that stops Get Deals.
QStringList Extensions(const QString& importDir, const QString& stored);

// The XML option chain.
struct XmlOptions {
    bool loggingEnabled = false, loggingChecked = false;
    bool listEnabled = false, listChecked = false;
    bool retainEnabled = false, retainChecked = false;
};
// `xsltEnabled`/`xslt`: the XSLT box; `listChecked`: the "Show Import
// Registration List" box as shown (used when `fromSettings` is false, the
// click on that box); the checks otherwise come from the settings.
XmlOptions XmlOptionsOf(bool xsltEnabled, const QString& xslt, bool fromSettings, bool listChecked);

// One dealer system of the direct import.
struct Dms {
    QString description, type, extension;
    QString item() const { return description + QLatin1Char('|') + type; }
};

// What the direct-import page shows for a company.
struct DirectShown {
    int dms = -1; // index into the list, -1 none
    QString enterpriseId, storeId;
    bool multiStore = false;
    bool operator==(const DirectShown&) const = default;
};

class DirectImport {
public:
    // Reads "QuzDirectImportExtn.txt" (nothing when missing).
    void LoadList(const QString& file);
    const QList<Dms>& List() const { return list_; }
    int IndexOfType(const QString& type) const;
    int IndexOfExtension(const QString& extension) const;

    // Selecting a company (blank code: nothing). A company whose DMSExtn is
    // blank but whose QUZIMPDMS is set gets the extension of that system
    // written back with its whole set.
    DirectShown Select(const QString& companyCode) const;
    // A new system chosen: stored for the company, the boxes re-read for it
    // and the shown set saved.
    DirectShown ChangeDms(const QString& companyCode, int dms) const;
    // "Save": refuses an incomplete set with an error box; true when saved
    // (the information box shown).
    bool Save(const QString& companyCode, int dms, const QString& enterpriseId, const QString& storeId,
              bool multiStore) const;
    // "Delete": empties the company's set and erases its side-file section.
    bool Delete(const QString& companyCode, int dms) const;
    // The options closed with OK while the page shows `typed` for the
    // company `companyName` and the set stored is `stored`: the set is
    // written only by the page's Save, so a set typed and not saved is
    // offered to the clerk ("Save it now?") rather than dropped without a
    // word. Yes saves it as Save does. True when the options may close:
    // nothing typed, the clerk said No, or the set was saved; false (the
    // options stay open) when the typed set is incomplete.
    bool KeepTypedOnOk(const QString& companyCode, const QString& companyName, const DirectShown& typed,
                       const DirectShown& stored) const;

private:
    QList<Dms> list_;
};

} // namespace ImportOptions
