/*
 * Holds the rules behind the import options, apart from the widgets that show them. The free
 * functions turn stored settings into radio codes, list items and box states, with list items
 * written as "description|code" and taken apart by CodeOf. DirectImport keeps the systems read by
 * LoadList and refers to them by index, so the list must be loaded before a selection means
 * anything, and an index holds only until the next load. Its other methods read and write one
 * company's direct import settings through the global Settings.
 */
#include "shell/admin/options/ImportOptions.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace ImportOptions {

// A stored "0" depends on the flag: F when it is set, otherwise N. An empty value also counts as
// N. Any other unknown value gives an empty string, which CloseStep takes as leave the stored type
// alone.
QString RadioOfImportType(const QString& stored, bool fnIImport) {
    if (stored == QLatin1String("0")) return fnIImport ? QStringLiteral("F") : QStringLiteral("N");
    if (stored.isEmpty() || stored == QLatin1String("N")) return QStringLiteral("N");
    if (stored == QLatin1String("F") || stored == QLatin1String("D")) return stored;
    return {};
}

void CloseStep(const QString& radio) {
    if (Settings->ImportExtension() == QLatin1String("REY")) {
        const QString folder = Settings->ReyImportFolder();
        // mkpath also creates missing parent folders. A failure is only reported; the import type
        // below is stored all the same.
        if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkpath(folder))
            plat::ui().showMessage(
                QStringLiteral("Cannot create REY import folder under %1, Please contact your administrator.")
                    .arg(QDir::toNativeSeparators(folder)),
                plat::MsgIcon::Error);
    }
    if (!radio.isEmpty()) Settings->SetImportType(radio);
}

namespace {

// Every type a default-import-type list may offer.
const char* const kImportTypeItems[] = {
    "Title and Registration|N", "Duplicate Title|LR", "Renewal|SR",      "Duplicate Registration|D",
    "Tag Only|NR",              "60 Day Temp Tag|X",  "Title Only|L",    "Substitute Tag|ST",
    "Substitute Sticker|SS",    "In-Transit|XI",      "Salvage Certificate|LG",
};

// A code missing from the table serves as its own description, so "ZZ" becomes "ZZ|ZZ" and can
// still be listed and chosen.
QString importTypeItem(const QString& code) {
    for (const char* item : kImportTypeItems)
        if (CodeOf(QLatin1String(item)) == code) return QLatin1String(item);
    return code + QLatin1Char('|') + code;
}

} // namespace

// The offer depends on company type, station type and whether the role starts with Y. For an
// out-of-state company at station type 1 with role "Y" it collects N, LR, SR, D, NR and X; sorted
// by description that reads X, D, LR, SR, NR, N.
QStringList DefaultImportTypes(int companyType, int stationType, const QString& role, const QString& stored) {
    QStringList items;
    const auto add = [&items](const char* code) { items << importTypeItem(QLatin1String(code)); };
    if (companyType == ctSalvage) {
        add("LR");
        add("LG");
    } else {
        const bool titleService = companyType == ctTitleService;
        const bool outOfState = companyType == ctOutOfState;
        const bool roleY = role.startsWith(QLatin1Char('Y'));
        for (const char* code : {"N", "LR", "SR", "D"}) add(code);
        if (stationType == 1) {
            if (outOfState) add("NR");
            if (roleY && !titleService) add("X");
        } else {
            for (const char* code : {"L", "ST", "SS", "NR"}) add(code);
            if (!titleService && !outOfState && roleY) add("X");
        }
        if (titleService) add("XI");
    }
    // A stored code that these rules would not offer is added anyway, so the current setting does
    // not vanish from the box.
    const bool listed =
        std::any_of(items.begin(), items.end(), [&](const QString& item) { return CodeOf(item) == stored; });
    if (!stored.isEmpty() && !listed) items << importTypeItem(stored);
    // Both boxes are sorted by description.
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('|'), 0, 0).compare(b.section(QLatin1Char('|'), 0, 0), Qt::CaseInsensitive) <
               0;
    });
    return items;
}

// Cuts at the first bar: "Renewal|SR" gives "SR". An item without a bar has no code and gives an
// empty string.
QString CodeOf(const QString& item) {
    const int bar = item.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : item.mid(bar + 1);
}

QStringList Extensions(const QString& importDir, const QString& stored) {
    // The three characters after "kvd_" are the extension, whatever follows them:
    // "KVD_abc_v2.XSLT" gives ABC. A name such as "kvd_ab.csv" does not match, because its third
    // character would have to be the dot that the file ending needs.
    static const QRegularExpression re(QStringLiteral("^kvd_(.{3}).*\\.(xslt|csv)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList files = QDir(importDir).entryList(QDir::Files);
    for (const QString& f : files) {
        const QRegularExpressionMatch m = re.match(f);
        if (!m.hasMatch()) continue;
        const QString ext = m.captured(1).toUpper();
        if (!out.contains(ext)) out << ext;
    }
    if (!stored.isEmpty() && !out.contains(stored)) out << stored;
    out.sort();
    return out;
}

// The boxes form a chain: logging needs an XSLT, the list box needs logging, and retain needs the
// list box checked. A disabled box is also unchecked. With an XSLT in use, fromSettings false and
// listChecked false, the list box is enabled but unchecked, and retain is disabled.
XmlOptions XmlOptionsOf(bool xsltEnabled, const QString& xslt, bool fromSettings, bool listChecked) {
    XmlOptions o;
    o.loggingEnabled = xsltEnabled && !xslt.isEmpty();
    o.loggingChecked = o.loggingEnabled && Settings->ImportXMLLogging();
    o.listEnabled = o.loggingEnabled;
    o.listChecked = o.listEnabled && (fromSettings ? Settings->ImportDialogSetting() : listChecked);
    o.retainEnabled = o.loggingEnabled && o.listChecked;
    o.retainChecked = o.retainEnabled && !Settings->ImportFlushAfter();
    return o;
}

// Each line is one entry of comma-separated name=value pairs in any order; blank lines and those
// starting with a semicolon are skipped. If the file cannot be opened the list stays empty.
void DirectImport::LoadList(const QString& file) {
    list_.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        Dms d;
        for (const QString& pair : line.split(QLatin1Char(','))) {
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed();
            // Takes everything after the first equals sign, so a value may itself contain one,
            // though not a comma.
            const QString value = pair.section(QLatin1Char('='), 1).trimmed();
            if (name.compare(QLatin1String("QuzDealImportDesc"), Qt::CaseInsensitive) == 0) d.description = value;
            if (name.compare(QLatin1String("QuzDealImportType"), Qt::CaseInsensitive) == 0) d.type = value;
            if (name.compare(QLatin1String("Extn"), Qt::CaseInsensitive) == 0) d.extension = value;
        }
        // Only the description is required; type and extension may be empty here.
        if (!d.description.isEmpty()) list_ << d;
    }
}

// Types must match exactly, whereas IndexOfExtension ignores case and outer blanks of the
// extension sought.
int DirectImport::IndexOfType(const QString& type) const {
    for (int i = 0; i < list_.size(); ++i)
        if (list_[i].type == type) return i;
    return -1;
}

int DirectImport::IndexOfExtension(const QString& extension) const {
    if (extension.trimmed().isEmpty()) return -1;
    for (int i = 0; i < list_.size(); ++i)
        if (list_[i].extension.compare(extension.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

DirectShown DirectImport::Select(const QString& code) const {
    DirectShown shown;
    if (code.trimmed().isEmpty()) return shown;
    const QString dms = Settings->QuzImpDms(code);
    QString extn = Settings->DMSExtn(code);
    // A type stored without an extension is looked up by type, and the extension found is saved
    // with the company's other values, so the next call takes the branch below. An unknown type
    // gives -1 and saves nothing. With both blank, the lookup by extension gives -1 too.
    if (extn.trimmed().isEmpty() && !dms.trimmed().isEmpty()) {
        shown.dms = IndexOfType(dms);
        if (shown.dms >= 0) {
            extn = list_[shown.dms].extension;
            Settings->SaveDirectImportSettings(code, dms, extn, Settings->EnterpriseID(code), Settings->StoreID(code),
                                               Settings->MultiStoreDirectImport(code));
        }
    } else {
        shown.dms = IndexOfExtension(extn);
    }
    // Read last because it needs the extension settled above, which may just have come from the
    // list.
    Settings->ReadQuzIniStore(code, extn, shown.enterpriseId, shown.storeId, shown.multiStore);
    return shown;
}

// Type and extension are stored first, so that Select finds the new entry and reads the store
// values for its extension; these are then saved together with it. An index outside the list
// changes no choice and just shows what is stored.
DirectShown DirectImport::ChangeDms(const QString& code, int dms) const {
    if (code.trimmed().isEmpty() || dms < 0 || dms >= list_.size()) return Select(code);
    Settings->SetQuzImpDms(code, list_[dms].type);
    Settings->SetDMSExtn(code, list_[dms].extension);
    DirectShown shown = Select(code);
    Settings->SaveDirectImportSettings(code, list_[dms].type, list_[dms].extension, shown.enterpriseId,
                                       shown.storeId, shown.multiStore);
    return shown;
}

bool DirectImport::Save(const QString& code, int dms, const QString& ent, const QString& store,
                        bool multiStore) const {
    if (code.trimmed().isEmpty()) return false;
    // A store id may be blank only when multiStore is set; the enterprise id is always needed. The
    // range check also protects the list_[dms] access in the save below.
    const bool complete = dms >= 0 && dms < list_.size() && !list_[dms].type.trimmed().isEmpty() &&
                          !ent.trimmed().isEmpty() && (!store.trimmed().isEmpty() || multiStore);
    if (!complete) {
        plat::ui().showMessage(QStringLiteral("Please Enter all the configuaration data for Direct Import"),
                               plat::MsgIcon::Error);
        return false;
    }
    if (!Settings->SaveDirectImportSettings(code, list_[dms].type, list_[dms].extension, ent, store, multiStore))
        return false;
    plat::ui().showMessage(QStringLiteral("Direct Import Configuration is Saved!"), plat::MsgIcon::Information);
    return true;
}

// True lets the caller go on: nothing was changed, or the user chose not to save. False comes only
// from a Save that was asked for and did not succeed, for example because the store id was
// missing.
bool DirectImport::KeepTypedOnOk(const QString& code, const QString& companyName, const DirectShown& typed,
                                 const DirectShown& stored) const {
    if (code.trimmed().isEmpty() || typed == stored) return true;
    const QString question = QStringLiteral("The Direct Import configuration typed for %1 is not saved. Save it now?")
                                 .arg(companyName.trimmed());
    if (plat::ui().ask(question, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) != plat::BtnYes)
        return true;
    return Save(code, typed.dms, typed.enterpriseId, typed.storeId, typed.multiStore);
}

// The settings are overwritten with empty values first; if that fails, the ini section is left as
// it was. An index outside the list passes an empty extension to the erase.
bool DirectImport::Delete(const QString& code, int dms) const {
    if (code.trimmed().isEmpty()) return false;
    if (!Settings->SaveDirectImportSettings(code, QString(), QString(), QString(), QString(), false)) return false;
    const QString extn = dms >= 0 && dms < list_.size() ? list_[dms].extension : QString();
    Settings->EraseQuzIniSection(code, extn);
    plat::ui().showMessage(QStringLiteral("Direct Import Configuration is Deleted!"), plat::MsgIcon::Information);
    return true;
}

} // namespace ImportOptions
