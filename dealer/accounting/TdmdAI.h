#pragma once

#include "platform/Clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TLogFile;
namespace db {
class Database;
}

// The accounting interface's company tables and the rules every window and
// the daily processing apply to them: which system is switched on, whether it
// posts overnight, the default rows, the version stamp that says which
// settings and templates still have to reach the host, element descriptions,
// the in-use check of template elements and the purge of old status rows.
//
// All six tables live in the active company's folder. Each operation works
// through bound SQL on the shared database, so a change made by another
// station is seen at the next call and nothing is held between calls.
class TdmdAI {
public:
    TdmdAI();
    ~TdmdAI();
    TdmdAI(const TdmdAI&) = delete;
    TdmdAI& operator=(const TdmdAI&) = delete;

    // The six tables in their opening order.
    enum class Tbl { Adp, Rr, Def, Dtl, Hdr, Status };
    static QString TableName(Tbl t);
    static QString FileVersionMark() { return QStringLiteral("MD01"); }

    // Creates missing tables (ADP, RR, definitions, detail, header, status)
    // and makes sure of their file version; errors are logged and ignored.
    void OpenTables();
    void CloseTables();
    void CloseAdpTable() {}
    void CloseRrTable() {}

    // Setting AcctIntrfcType: "ADP", "RR" or empty.
    static QString AccountingSystem();
    bool InterfaceEnabled();
    bool PostsOvernight();
    // Enabled := the required connection fields of each settings row are filled.
    void UpdateEnabled();
    // What the night needs before it can post the company: the captions (as
    // the options page shows them) of the required connection fields of the
    // station's system that the company's settings row leaves empty (every
    // one without a row). A row set up from nothing is switched on with none
    // of them filled, and nothing can be posted through it. Empty when the
    // station posts to no system, the company posts by hand, or all are
    // filled.
    QStringList MissingSettings();
    // The first row's `field` of the settings table `t` (empty without the
    // table or a company).
    static QString SettingOf(Tbl t, const QString& field);
    // Keeps the user name the DMS answered its validation with as the ADP
    // settings row's LoginName, name + "*QEL", stamping the table when it
    // changed (an empty name changes nothing).
    static void StoreAdpLoginName(const QString& userName);

    // Marks a settings or template table as changed: CMF, a new Version and
    // the file version on its first row (for the element table the row SeqNo
    // 1), appending that row when the table is empty.
    void StampVersion(Tbl t);
    // The version following `oldVersion` on `today`: "yyyymmdd" plus a running
    // number 1..99 taken from characters 9-10 of the old value.
    static qint64 NextVersionNumber(const QString& oldVersion, const QDate& today);
    static constexpr qint64 FallbackVersion = 200702281;
    // Stamps the table when its first row lacks a file version.
    void EnsureFileVersion(Tbl t);
    // Creates the table when its file is missing, then EnsureFileVersion.
    void CreateMissingTable(Tbl t);
    // Every element row of the element table of a company folder gets that
    // company's host code, after a stamp (table creation).
    static void StampTemplateCmfIn(const QString& companyFolder);

    bool ElementInUse(int seqNo);
    int NextSeqNo();
    bool IsCashDisbursement();
    void ClearUnusedHeaderFields();
    void ClearUnusedDetailFields();
    static QStringList ExtractTaggedValues(const QString& text, const QString& closeMarker,
                                           const QString& openMarker);
    // Deletes status rows older than AcctPurgeDays of the company folder.
    void PurgePostingStatus(const QString& companyFolder, TLogFile& log, const QDate& today = plat::clock().today());

    QString SeqNoDescription(const QString& seqNo);
    QString SeqNoListDescriptions(const QString& list);
    static QString ElementTypeText(const QString& code);
    static const QStringList& ElementTypeCodes();

    // Data root + "AcctgIntrfc/" (made when missing).
    static QString WSXMLPath();
    static constexpr int HelpContextRecover = 120;

    // The columns of the table that hold sealed passwords (SecretCipher).
    static QStringList SecretFields(Tbl t);
    // Widens password columns of a table made before sealing (rows kept) and
    // seals any clear password left in them.
    void SealSecrets(Tbl t);

    // Default values of a new row of the table (CMF included; passwords clear).
    QList<std::pair<QString, QVariant>> DefaultRow(Tbl t) const;

private:
    db::Database& database();
    QString hostCode() const;
    bool tableExists(Tbl t);
    void insertDefaultRow(Tbl t);
};

// The one module of the running program (made by the main window).
extern TdmdAI* dmdAI;
