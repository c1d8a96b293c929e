/*
 * Holds the active company's row in memory and reads or changes the Company table through
 * WithTable, which opens the table for one piece of work and closes it again. Loading a company
 * fills the fields from its row, then Activate sets the folder and tells the listeners. The
 * control-number methods work from the counter stored in the table rather than the copy in memory,
 * as other stations may move it. Deleting a company removes its folder tree and its row.
 */
#include "core/data/TCompany.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

TCompany* ActiveCompany = nullptr;

namespace {
// A letter's position is the value of its TCompanyType, D being 0 and R 1, so the order here must
// stay in step with that enumeration.
constexpr char TypeLetters[] = "DRFLSVMBN";
constexpr char CompanyTable[] = "Company";

// The first character decides: "True" and "yes" are true, while "1" and empty text are false.
bool textAsBoolean(const QString& text) {
    return !text.isEmpty() && QString("TtYy").contains(text[0]);
}

void reportMissing(int id) {
    plat::ui().showMessage(QString::asprintf("Company #%d not found!", id), plat::MsgIcon::Error);
}
} // namespace

TCompany::TCompany(bool loadSaved) {
    if (loadSaved)
        LoadSaved();
}

void TCompany::LoadSaved() {
    const int saved = Settings->ActiveCompanyId();
    // Zero or less means no company was saved, so none is loaded and the settings stay as they
    // are.
    if (saved <= 0)
        return;
    bool found = false;
    // The row found is the row loaded, in one reading of the table.
    WithTable([&](db::Table& t) {
        found = t.locate("CompanyId", saved);
        if (found)
            ReadRow(t);
    });
    if (found) {
        Activate(true);
    } else {
        // The saved company is gone from the table: its id is forgotten, so the next start does
        // not look for it again, and the next daily processing time is dropped with it.
        Settings->SetActiveCompanyId(0);
        ConfigIniFile()->DeleteValue(QStringLiteral("NextDailyProcessingTime"));
    }
}

TCompany::~TCompany() {
    // An object that is not the active company leaves the global pointer and the settings source
    // alone. For the active one the source must go too, since it reads through that pointer.
    if (ActiveCompany != this)
        return;
    ActiveCompany = nullptr;
    if (Settings)
        Settings->SetActiveCompanySource(nullptr);
}

// The order matters: the object is created without loading, so that the pointer and the settings
// source are in place before LoadSaved reads the company and runs Activate.
TCompany* CreateActiveCompany() {
    ActiveCompany = new TCompany(false);
    Settings->SetActiveCompanySource([] {
        // Type -1 says that no company is loaded; CompType alone could not, as 0 is a real type.
        return TActiveCompanyRef{ActiveCompany->QELCode, ActiveCompany->CompanyId > 0 ? int(ActiveCompany->CompType) : -1};
    });
    ActiveCompany->LoadSaved();
    return ActiveCompany;
}

QString TCompany::FolderOf(int companyId) { return AppPaths->DataDir + "Company " + QString::number(companyId); }

QString TCompany::SettingsKeyOf(const QString& qelCode) { return qelCode.trimmed(); }

// `work` must not keep the table or its fields, which end with this call. Results are passed out
// through variables the caller's lambda captures.
void TCompany::WithTable(const std::function<void(db::Table&)>& work) const {
    db::Table table(AppPaths->DataDir, CompanyTable);
    table.open();
    work(table);
    table.close();
}

void TCompany::ReadRow(const db::Table& t) {
    CompanyId = t["CompanyId"].asInteger();
    const QString letter = t["CompType"].asString();
    CompType = TypeOfLetter(letter.isEmpty() ? QChar() : letter[0]);
    QELCode = t["QELCode"].asString();
    DMVCode = t["DMVCode"].asString();
    DMVLicense = t["DMVLicense"].asString();
    Name1 = t["Name1"].asString();
    Name2 = t["Name2"].asString();
    Address1 = t["Address1"].asString();
    Address2 = t["Address2"].asString();
    City = t["City"].asString();
    County = t["County"].asString();
    State = t["State"].asString();
    Zip = t["ZIP"].asString();
    PhoneModem = t["PhoneModem"].asString();
    Contact = t["Contact"].asString();
    Phone = t["Phone"].asString();
    PhoneFax = t["PhoneFax"].asString();
    MaxPrice = t["MaxPrice"].asString();
    CompM1 = t["CompM1"].asString();
    CompL1 = t["CompL1"].asString();
    CompS2 = textAsBoolean(t["CompS2"].asString());
    // "20240131" becomes 31 January 2024; empty or other text gives an invalid QDate.
    CompM2 = QDate::fromString(t["CompM2"].asString(), "yyyyMMdd");
    UseAutoControl = t["UseAutoControl"].asBoolean();
}

void TCompany::Load(int companyId) { LoadCompany(companyId, true); }

void TCompany::Visit(int companyId) { LoadCompany(companyId, false); }

// Load and Visit differ only in `clerksChoice`, which decides whether the id is saved as the
// active company. When the id is not found, the fields, folder and listeners are left as they
// were.
void TCompany::LoadCompany(int companyId, bool clerksChoice) {
    bool found = false;
    WithTable([&](db::Table& t) {
        if (!t.locate("CompanyId", companyId))
            return;
        found = true;
        ReadRow(t);
    });
    if (!found) {
        // Reported after WithTable has returned, so the table is not held open while the message
        // is shown.
        reportMissing(companyId);
        return;
    }
    Activate(clerksChoice);
}

void TCompany::Activate(bool clerksChoice) {
    if (clerksChoice)
        Settings->SetActiveCompanyId(CompanyId);
    // The row and the folder are both set before the listeners run, so they see the new company
    // complete.
    Folder = FolderOf(CompanyId);
    for (auto& [slot, listener] : listeners_)
        if (listener)
            listener(*this);
}

// Refreshes the fields without Activate, so no listener is told. False means that no row was read:
// no company loaded, its row gone, or the table unreadable.
bool TCompany::Reread() {
    if (CompanyId <= 0)
        return false;
    bool read = false;
    try {
        WithTable([&](db::Table& t) {
            // A company another station deleted keeps the values last read;
            // the next load reports it.
            if (t.locate("CompanyId", CompanyId)) {
                ReadRow(t);
                read = true;
            }
        });
    } catch (const std::exception&) {
        // The table is busy or damaged: the values last read stand.
    }
    return read;
}

// One listener per slot: a new one replaces the old, and an empty one clears the slot.
void TCompany::SetLoadListener(LoadListener slot, Listener listener) {
    if (listener)
        listeners_[slot] = std::move(listener);
    else
        listeners_.erase(slot);
}

// Both lists are filled in the same pass, so a name and its id share one index.
void TCompany::ListCompanies(QStringList& names, QList<int>& ids) const {
    names.clear();
    ids.clear();
    WithTable([&](db::Table& t) {
        for (t.first(); !t.eof(); t.next()) {
            names << t["Name1"].asString();
            ids << t["CompanyId"].asInteger();
        }
    });
}

int TCompany::Count() const {
    int count = 0;
    WithTable([&](db::Table& t) { count = t.recordCount(); });
    return count;
}

// Ids 1, 2 and 4 in three rows give 3; ids 1, 2 and 3 give 4. The search can stop at the row
// count: n rows hold at most n different ids, so if 1 to n are taken, n + 1 is free.
int TCompany::NextFreeId() const {
    QSet<int> taken;
    int rows = 0;
    WithTable([&](db::Table& t) {
        for (t.first(); !t.eof(); t.next(), ++rows)
            taken.insert(t["CompanyId"].asInteger());
    });
    for (int id = 1; id <= rows; ++id)
        if (!taken.contains(id))
            return id;
    return rows + 1;
}

bool TCompany::QelCodeExists(const QString& code) const {
    bool exists = false;
    WithTable([&](db::Table& t) { exists = t.locate("QELCode", code); });
    return exists;
}

// Returns 0 when no company has that name; with several of the same name, the one locate finds.
int TCompany::IdOfName(const QString& name1) const {
    int id = 0;
    WithTable([&](db::Table& t) {
        if (t.locate("Name1", name1))
            id = t["CompanyId"].asInteger();
    });
    return id;
}

QString TCompany::QelCodeOfId(int companyId) const {
    QString code;
    WithTable([&](db::Table& t) {
        if (t.locate("CompanyId", companyId))
            code = t["QELCode"].asString();
    });
    return code;
}

bool TCompany::GetOvernightDone() const {
    bool done = false;
    WithTable([&](db::Table& t) {
        if (t.locate("CompanyId", CompanyId))
            done = t["OvernightDone"].asBoolean();
    });
    return done;
}

// Finds the row by the active id again, since each call opens the table afresh, and puts the
// caller's assignment between edit and post.
void TCompany::WriteActiveField(const std::function<void(db::Table&)>& assign) {
    bool found = false;
    WithTable([&](db::Table& t) {
        if (!t.locate("CompanyId", CompanyId))
            return;
        found = true;
        t.edit();
        assign(t);
        t.post();
    });
    if (!found)
        reportMissing(CompanyId);
}

void TCompany::SetCompS2(bool value) {
    WriteActiveField([&](db::Table& t) { t["CompS2"].setAsString(value ? "T" : "F"); });
    // Set after the table was written, so an exception there leaves the value in memory unchanged.
    CompS2 = value;
}

void TCompany::SetNextControlNumber(const QString& value) {
    WriteActiveField([&](db::Table& t) { t["CompM1"].setAsString(value); });
    CompM1 = value;
}

// Looks among the current and the archived deals, so a number stays used after its deal is
// archived. A table the company does not have is passed over.
bool TCompany::DealHoldsControlNumber(const QString& control) {
    const QString number = control.trimmed();
    if (number.isEmpty()) return false;
    db::Database& company = db::Database::dbCompany();
    for (const char* table : {"Regt", "RegtPurge"})
        if (company.tableExists(QLatin1String(table)) &&
            company.scalar(QStringLiteral("select count(*) from %1 where Control = ?").arg(QLatin1String(table)),
                           {number})
                    .toInt() > 0)
            return true;
    return false;
}

// Hands out the first number from the stored counter on that no deal holds, and stores its
// successor. With "A0000009" stored and held by a deal, "A0000010" is returned and "A0000011"
// stored. The result is empty when the company's row is missing.
QString TCompany::TakeControlNumber() {
    QString taken;
    bool found = false;
    WithTable([&](db::Table& t) {
        if (!t.locate("CompanyId", CompanyId))
            return;
        found = true;
        // The stored counter: another station may have moved it.
        QString number = t["CompM1"].asString();
        // Every step passes a number some deal holds; there are never more
        // such numbers than rows, so the walk ends.
        for (int step = 0; step < 1000000 && DealHoldsControlNumber(number.left(8)); ++step) {
            const QString next = NextControlNumber(number);
            // An empty counter has no successor, and one that steps onto itself would repeat the
            // same check; either ends the walk.
            if (next == number || next.isEmpty())
                break;
            number = next;
        }
        t.edit();
        t["CompM1"].setAsString(NextControlNumber(number));
        t.post();
        CompM1 = NextControlNumber(number);
        taken = number;
    });
    if (!found)
        reportMissing(CompanyId);
    return taken;
}

// Undoes a take as long as no other number was taken since. After "00000012" was taken the counter
// stands at "00000013" and goes back to "00000012"; if it already reads "00000014", it stays and
// the result is false. The copy in memory takes the stored value in both cases.
bool TCompany::GiveBackControlNumber(const QString& number) {
    if (number.isEmpty())
        return false;
    bool given = false;
    WithTable([&](db::Table& t) {
        if (!t.locate("CompanyId", CompanyId))
            return;
        const QString stored = t["CompM1"].asString();
        CompM1 = stored;
        if (stored != NextControlNumber(number))
            return;
        t.edit();
        t["CompM1"].setAsString(number);
        t.post();
        CompM1 = number;
        given = true;
    });
    return given;
}

// Counts up from the right, digits and capital letters carrying alike: "AZ9" becomes "BA0". Text
// beyond 10 characters is cut off first, and an empty counter stays empty.
QString TCompany::NextControlNumber(const QString& counter) {
    QString text = counter.left(10);
    bool carried = true;
    bool letterCarry = false;
    for (int i = text.size() - 1; i >= 0 && carried; --i) {
        const QChar c = text[i];
        if (c == '9') {
            text[i] = '0';
            letterCarry = false;
        } else if (c == 'Z') {
            text[i] = 'A';
            letterCarry = true;
        } else {
            text[i] = QChar(c.unicode() + 1);
            carried = false;
        }
    }
    // The carry ran past the left end, so a counter under 8 characters grows by one: "99" becomes
    // "100" and "ZZ" becomes "AAA". The leftmost character, handled last, decides between digit
    // and letter. At 8 or more it rolls over instead: "99999999" becomes "00000000".
    if (carried && !text.isEmpty() && text.size() < 8)
        text.prepend(letterCarry ? 'A' : '1');
    return text;
}

TCompanyType TCompany::TypeOfLetter(QChar letter) {
    // No letter, or one not in the list, falls back to type 0, the same as D.
    const int at = letter.isNull() ? -1 : QString(TypeLetters).indexOf(letter);
    return static_cast<TCompanyType>(at < 0 ? 0 : at);
}

QString TCompany::TypeCaptionOf(TCompanyType type) {
    switch (type) {
    case ctDealer: return QStringLiteral("DEALER");
    case ctTitleService: return QStringLiteral("TITLE SERVICE");
    case ctSalvage: return QStringLiteral("SALVAGE");
    case ctOutOfState: return QStringLiteral("NON MARRYLAND");
    // Types without a case of their own get empty text.
    default: return QString();
    }
}

QString TCompany::TypeNameOf(TCompanyType type) {
    switch (type) {
    case ctDealer: return QStringLiteral("Dealer");
    case ctTitleService: return QStringLiteral("TITLE_SERVICE");
    case ctSalvage: return QStringLiteral("Salvage");
    case ctOutOfState: return QStringLiteral("NonMD");
    default: return QString();
    }
}

// Refuses the active company, asks with No as the default, then removes the folder and the row. A
// folder failure is held back until the row is gone, so the company leaves the list even when
// files remain, and the caller still gets the error.
void TCompany::DeleteCompany(db::DataSet& dataSet) {
    const int id = dataSet["CompanyId"].asInteger();
    if (id == CompanyId) {
        plat::ui().showMessage("Cannot currently delete the active company.", plat::MsgIcon::Confirmation);
        return;
    }
    if (plat::ui().ask("Delete company?", plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) !=
        plat::BtnYes)
        return;
    plat::ui().setBusy(true);
    // Ends the busy state on each way out, the rethrow at the end included.
    struct BusyEnd {
        ~BusyEnd() { plat::ui().setBusy(false); }
    } busyEnd;
    std::exception_ptr folderError;
    if (id > 0) {
        try {
            DeleteFolderTree(FolderOf(id));
        } catch (...) {
            folderError = std::current_exception();
        }
    }
    // Located again by the id read at the start, so the row deleted is the one asked about
    // wherever the data set stands by now.
    if (dataSet.locate("CompanyId", id))
        dataSet.deleteRecord();
    if (folderError)
        std::rethrow_exception(folderError);
}

// Deletes depth first, as a folder must be empty before it can be removed. The check on the data
// folder is repeated at each level of the recursion.
void DeleteFolderTree(const QString& folder) {
    const QString dataDir = QDir::cleanPath(QFileInfo(AppPaths->DataDir).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Both paths are absolute and cleaned, so ".." cannot lead out of the data folder. The added
    // slash keeps a sibling such as "DATA2" from passing for "DATA", and also refuses the data
    // folder itself.
    if (!target.startsWith(dataDir + '/'))
        throw plat::IoError("Refusing to delete " + folder + ": it lies outside the data folder");
    QDir dir(target);
    if (!dir.exists())
        throw plat::IoError("I/O error removing " + folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link; following it would delete files elsewhere.
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // Results of the single file removals are not checked one by one: a file that stayed keeps the
    // folder from being removed, and the failure shows here.
    if (!QDir().rmdir(target))
        throw plat::IoError("I/O error removing " + folder);
}
