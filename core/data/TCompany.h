#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace db {
class DataSet;
class Table;
} // namespace db

// The company type: the position of Company.db CompType in "DRFLSVMBN".
enum TCompanyType : int {
    ctDealer = 0,
    ctR = 1,
    ctF = 2,
    ctTitleService = 3,
    ctSalvage = 4,
    ctV = 5,
    ctM = 6,
    ctB = 7,
    ctOutOfState = 8,
};

// The dealer company in use: its Company.db row, its folder, its control-number
// counter, and the switch of the whole program to another company.
class TCompany {
public:
    // Who is told, in this order, when a company has been loaded.
    enum class LoadListener {
        RegistrationModule = 0, // re-points the company database, refreshes list windows
        Inventory = 1,          // reopens the inventory tables
        Pages = 2,              // the main window enables its process and report pages
        ReportHeader = 3,       // the report module reloads its company header
    };
    // Receives the loaded company (id 0 when none).
    using Listener = std::function<void(TCompany&)>;

    // With loadSaved, LoadSaved() at once.
    explicit TCompany(bool loadSaved = true);
    ~TCompany();

    int CompanyId = 0;
    TCompanyType CompType = ctDealer;
    QString QELCode;
    QString DMVCode;
    QString DMVLicense;
    QString Name1, Name2;
    QString Address1, Address2, City, County, State, Zip;
    QString PhoneModem, Contact, Phone, PhoneFax;
    QString MaxPrice;
    QString CompM1;
    QString CompL1;
    bool CompS2 = false;
    QDate CompM2;
    bool UseAutoControl = false;
    // DATA/Company <id>, no trailing "/"; empty while no company is loaded.
    QString Folder;

    // Loads the company of the setting ActiveCompanyId when Company.db has it;
    // otherwise resets that setting to 0 and drops NextDailyProcessingTime.
    void LoadSaved();
    // Makes that company the active one and tells the listeners. An unknown id
    // shows "Company #%d not found!" and leaves the previous company active.
    // It is the clerk's choice: the next start offers it (ActiveCompanyId).
    void Load(int companyId);
    // As Load, for work that goes through every company in turn (the start-up
    // table pass, the nightly run): the clerk's choice stays as it was, so a
    // pass cut off never leaves the next start on another dealership.
    void Visit(int companyId);
    // Reads the active company's row again, its values only (nothing is
    // re-pointed, nobody told): another station may have changed its price
    // limit, its control-number switch or its names since it was loaded.
    // False, the values last read kept, when the row cannot be read.
    bool Reread();
    // Registers (or replaces) the listener of a slot; nullptr removes it.
    void SetLoadListener(LoadListener slot, Listener listener);

    // Name1 of every company with its id, in table order.
    void ListCompanies(QStringList& names, QList<int>& ids) const;
    int Count() const;
    // The lowest id from 1 that no company has.
    int NextFreeId() const;
    bool QelCodeExists(const QString& code) const;
    int IdOfName(const QString& name1) const;
    QString QelCodeOfId(int companyId) const;
    bool GetOvernightDone() const;
    void SetCompS2(bool value);
    void SetNextControlNumber(const QString& value);
    // The number a new deal is offered with automatic control numbers: the
    // first number from the counter (CompM1) on that no deal of the company
    // holds, current or archived (imported deals and numbers typed by hand
    // take numbers the counter does not know of); the counter then stands
    // after it. Every place that offers a new control number takes it here.
    QString TakeControlNumber();
    // Gives a number TakeControlNumber offered back when it was not used:
    // only while the counter still stands right after it (no other number
    // was taken since). True when the counter was set back.
    bool GiveBackControlNumber(const QString& number);
    // Whether a deal of the company (Regt or its archive RegtPurge) holds
    // `control`.
    static bool DealHoldsControlNumber(const QString& control);

    static TCompanyType TypeOfLetter(QChar letter);
    static QString TypeCaptionOf(TCompanyType type);
    static QString TypeNameOf(TCompanyType type);
    QString TypeCaption() const { return TypeCaptionOf(CompType); }
    QString TypeName() const { return TypeNameOf(CompType); }

    // Deletes the company on which `dataSet` (a view of Company.db) stands,
    // with its folder, after asking. The active company is refused.
    void DeleteCompany(db::DataSet& dataSet);

    // The next value of an alphanumeric counter ("A0000009" -> "A0000010").
    static QString NextControlNumber(const QString& counter);
    // The folder of a company: DATA/Company <id>.
    static QString FolderOf(int companyId);
    // The name a company's direct-import settings are kept under (its
    // section of the settings store, of the direct-import side file and of
    // "STOREIDSETUP.INI"): its QELCode without surrounding blanks. Company.db
    // keeps the code as typed in a fixed-width field, so a code typed shorter
    // may carry trailing blanks; the options that write these settings and
    // the direct import that reads them both name the company by this key.
    static QString SettingsKeyOf(const QString& qelCode);

private:
    void LoadCompany(int companyId, bool clerksChoice);
    // The row read is the active company's now: its folder set, the
    // listeners told (and the clerk's choice kept for the next start).
    void Activate(bool clerksChoice);
    // The values of the row `t` stands on.
    void ReadRow(const db::Table& t);
    // Runs `work` on Company.db opened for the call.
    void WithTable(const std::function<void(db::Table&)>& work) const;
    // Writes one field of the active company's row; reports a missing row.
    void WriteActiveField(const std::function<void(db::Table&)>& assign);

    std::map<LoadListener, Listener> listeners_;
};

// The active company, made at start-up by the main window.
extern TCompany* ActiveCompany;
// Creates ActiveCompany (freed by its owner), lets the settings find the
// company's section through it, and loads the saved company (which may throw
// when the company table is missing; ActiveCompany stays made).
TCompany* CreateActiveCompany();

// Deletes every file and subfolder under folder, then folder itself. Refuses
// any folder that does not lie inside the DATA folder; a folder that cannot be
// removed raises an input/output error.
void DeleteFolderTree(const QString& folder);
