#pragma once

#include "core/config/TQELIniFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

// Status text used by inventory and transaction entry.
inline constexpr char UnassignedText[] = "Unassigned";
// Marker text used by inventory and transaction entry.
inline constexpr char UnStickerText[] = "UNSTICKER";
// Field name used in inventory queries.
inline constexpr char WarrantyText[] = "Warranty";
// The two-letter code of a text shorter than 2 characters.
inline constexpr char ShortCodeDefault[] = "ZZ";
inline constexpr char YesText[] = "Y";
inline constexpr char NoText[] = "N";
// Radio-group item index of "Y", of "N", of anything else.
inline constexpr int YesIndex = 0;
inline constexpr int NoIndex = 1;
inline constexpr int NoAnswerIndex = -1;
// A two-letter code is characters CodeStart..CodeStart+CodeLength-1 of a text
// at least 2 long; a one-letter flag is character FlagPosition of a text
// longer than 2 (positions count from 1).
inline constexpr int CodeStart = 1;
inline constexpr int CodeLength = 2;
inline constexpr int FlagPosition = 3;
inline constexpr int FlagLength = 1;
// The inventory compares dates with it.
inline const QDate DocCutOffDate{2016, 9, 25};

// Where a key lives: [APPLICATION], the company's section (named by its host
// code), [APPLICATION] under the key name followed by the station type, or
// the station's own section "Station <name>" (a key that describes one of
// the stations sharing the data root). A Station key is written to
// [APPLICATION] as well, the last value of any station, which a station
// without a value of its own reads (so does the first start after a version
// that kept only that one). A StationOwn key is never written there: a
// station without a value of its own reads the one a version that kept one
// for every station left (or the data root's first, where a setter says
// so), never another station's later choice.
enum class TSettingScope { Application, Company, StationType, Station, StationOwn };

// One key of the configuration store with its default.
struct TSettingKey {
    const char* name;
    TIniValueKind kind;
    QVariant (*defaultValue)(); // nullptr: the key has no getter of its own
    TSettingScope scope;
};

// What the settings need to know of the active company.
struct TActiveCompanyRef {
    QString HostCode;     // QELCode: the section of the company's settings
    int CompanyType = -1; // position of CompType in "DRFLSVMBN"; -1 none
};

// The settings object: the only way the program reads and writes its
// settings. Every getter reads the configuration store afresh and never fails
// on a missing key (its default applies); every setter writes the store at
// once. Per-company accessors take the company's host code first.
class TGlobal {
public:
    TGlobal() = default;

    // --- run-time fields (never stored) ---
    // The user's role as the host library reports it (two characters).
    QString Role;
    // Set while the registration list transmits a registration-card request.
    bool RegCardRequest = false;
    // Total size of the logs for the daily log trimming; nothing sets it.
    qint64 LogSizeTotal = 0;
    // True when the deal's document list holds LIENUPDT YES.
    bool LienUpdate = false;

    // The active company, as the company object reports it. Until a source is
    // set there is none (empty host code, type -1).
    void SetActiveCompanySource(std::function<TActiveCompanyRef()> source) { companySource_ = std::move(source); }
    TActiveCompanyRef ActiveCompany() const;

    // Every key with its default, for the options and the tests.
    static const std::vector<const TSettingKey*>& Keys();
    // The default of a key as its getter applies it.
    static QVariant DefaultOf(const TSettingKey& key);

    // --- [APPLICATION] ---
    // The company this station works in, the host user of its last log-on
    // (scope Station), its role among the stations and its nightly schedule
    // with the day of its last nightly run (scope StationOwn): each station
    // sharing the data root keeps them in its own section "Station <name>"
    // (StationSection). A station runs its own night at its own time.
    int ActiveCompanyId() const;
    void SetActiveCompanyId(int value);
    // "Station " + plat::stationName().
    static QString StationSection();
    QString UserID() const;
    void SetUserID(const QString& value);
    int StationType() const;
    void SetStationType(int value);
    // Default tomorrow 00:00:02.592; the setter stores the value + 2.592 s
    // (NextDailyOffsetMs). The first schedule and day any station stores are
    // also the data root's ([APPLICATION]): the start-up takes them as the
    // sign of a data root set up before, and a station without its own
    // starts from them.
    static constexpr qint64 NextDailyOffsetMs = 2592;
    QDateTime NextDailyProcessingTime() const;
    void SetNextDailyProcessingTime(const QDateTime& value);
    QDateTime LastDateProcessed() const;
    void SetLastDateProcessed(const QDateTime& value);
    int RegProcType_New() const;
    void SetRegProcType_New(int value);
    int FilePurgeDays() const;
    void SetFilePurgeDays(int value);
    int ReportsPurgeDays() const;
    void SetReportsPurgeDays(int value);
    int InventoryPurgeDays() const;
    void SetInventoryPurgeDays(int value);
    int RegPurgeDays() const;
    void SetRegPurgeDays(int value);
    // The days the night keeps answered inquiries (30 when none is stored,
    // as the data maintenance reads the key).
    int InquiryPurgeDays() const;
    void SetInquiryPurgeDays(int value);
    int AcctPurgeDays() const;
    void SetAcctPurgeDays(int value);
    // Default product server password of a new ADP accounting settings row.
    QString AdpProductServerPassword() const;
    // The hex key that seals stored passwords (SecretCipher); empty until made.
    QString AccountingSecretKey() const;
    // Makes the key when the store has none, under a lock file beside the
    // store so two stations making it at once end with one key; returns it.
    QByteArray EnsureAccountingSecretKey() const;
    int TempTagPurgeDays() const;
    void SetTempTagPurgeDays(int value);
    int LogsPurgeDays() const;
    void SetLogsPurgeDays(int value);
    int MaxLogSize() const;
    void SetMaxLogSize(int value);
    int FileDateTimeCompare() const;
    void SetFileDateTimeCompare(int value);
    QString ImportDir() const;
    void SetImportDir(const QString& value);
    // The folder made for the "REY" import extension (default DataRoot + "MARYLAND/").
    QString ReyImportFolder() const;
    QString ImportExtension() const;
    void SetImportExtension(const QString& value);
    bool FnIImport() const;
    void SetFnIImport(bool value);
    // "N", "F" or "D"; a store without the key reads "False".
    QString ImportType() const;
    void SetImportType(const QString& value);
    QString DefaultImportTransType_New() const;
    void SetDefaultImportTransType_New(const QString& value);
    QString ImportDialogSelection() const;
    void SetImportDialogSelection(const QString& value);
    bool ImportDialogSetting() const;
    void SetImportDialogSetting(bool value);
    bool ImportFlushAfter() const;
    void SetImportFlushAfter(bool value);
    QString ImportXMLFile() const;
    void SetImportXMLFile(const QString& value);
    bool ImportXMLLogging() const;
    void SetImportXMLLogging(bool value);
    QString ImportXSLTFile() const;
    void SetImportXSLTFile(const QString& value);
    int WeightImport() const;
    void SetWeightImport(std::uint8_t value);
    // The deal type of directly imported deals the clerk chose; empty when
    // none was chosen. "SN", which earlier versions stored for none (it is
    // the code of "Import By: Stock Number", no deal type), reads as none.
    QString DirImpDefaultImportTransType() const;
    void SetDirImpDefaultImportTransType(const QString& value);
    // An empty or missing value reads "SN".
    QString DirImpDefaultImportBy() const;
    void SetDirImpDefaultImportBy(const QString& value);
    bool GhostedSystemSecurity() const;
    void SetGhostedSystemSecurity(bool value);
    int InquiryPrint() const;
    void SetInquiryPrint(std::uint8_t value);
    int PreloadPrint() const;
    void SetPreloadPrint(std::uint8_t value);
    QString RTCFilter() const;
    void SetRTCFilter(const QString& value);
    int PullTicketCopies() const;
    void SetPullTicketCopies(int value);
    int VR18Copies() const;
    void SetVR18Copies(int value);
    int VR28Copies() const;
    void SetVR28Copies(int value);
    int ReceiptCopies() const;
    void SetReceiptCopies(int value);
    QString MVAFraudHotline() const;
    void SetMVAFraudHotline(const QString& value);
    QString MVAWebAddress() const;
    // The agency's customer-agent and TTY telephone numbers printed on the
    // temporary registration card (empty: the line is left out).
    QString MVACustomerAgentPhone() const;
    void SetMVACustomerAgentPhone(const QString& value);
    QString MVATtyPhone() const;
    void SetMVATtyPhone(const QString& value);
    bool ReportPrinterPrintPullTicket() const;
    void SetReportPrinterPrintPullTicket(bool value);
    bool ReportPrinterPrintReceipt() const;
    void SetReportPrinterPrintReceipt(bool value);
    bool ReportPrinterPrintVR18() const;
    void SetReportPrinterPrintVR18(bool value);
    bool ReportPrinterPrintVR3() const;
    void SetReportPrinterPrintVR3(bool value);
    bool ReportPrinterPrintVR28() const;
    void SetReportPrinterPrintVR28(bool value);
    bool ReportPrinterPrintVR5() const;
    void SetReportPrinterPrintVR5(bool value);
    bool ReportPrinterPrintVR9() const;
    void SetReportPrinterPrintVR9(bool value);
    bool LaserRegCert() const;
    void SetLaserRegCert(bool value);
    // The prompts ("Insert Temp Tag #", "Insert Salvage Certificate #")
    // before each such print-out, each station's own (scope StationOwn, its
    // start the value a version that kept one for every station left).
    bool TempTagPrinterPrompt() const;
    void SetTempTagPrinterPrompt(bool value);
    bool SalvCertPrinterPrompt() const;
    void SetSalvCertPrinterPrompt(bool value);
    bool PrintBundleMVAReceipt() const;
    void SetPrintBundleMVAReceipt(bool value);
    bool PrintBundle30DayMetalTag() const;
    void SetPrintBundle30DayMetalTag(bool value);
    bool UpdateSuccess() const;
    void SetUpdateSuccess(bool value);
    // The version text for which the welcome was last shown.
    QString DoWelcome() const;
    void SetDoWelcome(const QString& value);
    bool EnhancedExceptionHandling() const;
    bool HoverHelp() const;
    void SetHoverHelp(bool value);
    bool ShowServiceConnect() const;
    bool FWFWS() const;
    void SetFWFWS(bool value);
    // True when the key is set or today is on or after 06/14/2010.
    bool Skip1812Date() const;
    // True once now is past "MDIDDate"; the first read of a store without the
    // key writes 12/04/2021 12:00:01 AM.
    bool MDIDDateReached() const;
    QString LeaseRegPeriod() const;
    void SetLeaseRegPeriod(const QString& value);
    bool UseEnhancedVehicleBodyClass() const;
    void SetUseEnhancedVehicleBodyClass(bool value);
    bool TempTagExtension() const;
    void SetTempTagExtension(bool value);
    bool TempTagFeeEstimate() const;
    void SetTempTagFeeEstimate(bool value);
    bool RetainTrans() const;
    void SetRetainTrans(bool value);
    bool RemoveUnusedCorrection() const;
    void SetRemoveUnusedCorrection(bool value);
    bool DispSticker() const;
    void SetDispSticker(bool value);
    int POInventoryType() const;
    void SetPOInventoryType(int value);
    int MaxDocDpi() const;
    void SetMaxDocDpi(int value);
    int MaxDocSize() const;
    void SetMaxDocSize(int value);
    int MaxDocDimention() const;
    void SetMaxDocDimention(int value);
    int CompanyTableUpdate() const;
    void SetCompanyTableUpdate(int value);
    int OldPoClear() const;
    void SetOldPoClear(int value);
    int MigrateRegt2() const;
    void SetMigrateRegt2(int value);
    int AddColumnsToTable() const;
    void SetAddColumnsToTable(int value);
    int UpdateTaxData() const;
    void SetUpdateTaxData(int value);
    int TableRecreateWithData() const;
    void SetTableRecreateWithData(int value);
    // "", "ADP" or "RR" for the current station type (key AcctIntrfcType0..4).
    QString AcctIntrfcType() const;
    void SetAcctIntrfcType(const QString& value);

    // --- the company's section ---
    QString EnterpriseID(const QString& companyCode) const;
    void SetEnterpriseID(const QString& companyCode, const QString& value);
    QString StoreID(const QString& companyCode) const;
    void SetStoreID(const QString& companyCode, const QString& value);
    // A stored "ReyBatch" is rewritten to "ReynoldsDirect".
    QString QuzImpDms(const QString& companyCode) const;
    void SetQuzImpDms(const QString& companyCode, const QString& value);
    bool MultiStoreDirectImport(const QString& companyCode) const;
    void SetMultiStoreDirectImport(const QString& companyCode, bool value);
    QString DMSExtn(const QString& companyCode) const;
    void SetDMSExtn(const QString& companyCode, const QString& value);
    QDate PendingDealsProcessDate(const QString& companyCode) const;
    void SetPendingDealsProcessDate(const QString& companyCode, const QDate& value);
    // The last day whose transactions a night fetched from the host for the
    // company (any station's night); invalid while none did.
    QDate RecoveriesFetchedThrough(const QString& companyCode) const;
    void SetRecoveriesFetchedThrough(const QString& companyCode, const QDate& value);
    QDate UnSubImgDealsDate(const QString& companyCode) const;
    void SetUnSubImgDealsDate(const QString& companyCode, const QDate& value);
    int UnSubImgDealsCnt(const QString& companyCode) const;
    void SetUnSubImgDealsCnt(const QString& companyCode, int value);

    // --- texts of the string library ---
    // Text 19003: the application code given to the host with the user ID.
    QString HostApplicationCode() const;
    void SetHostApplicationCode(const QString& value);
    // Text 19005: the version written into every host record.
    QString ProgramVersion() const;
    // Text 19002, trimmed: the About box's version line.
    QString VersionText() const;
    // Help site + "/HELP/PLOVAN" + major + minor (two digits each) + "A_CL.PDF".
    QString HelpFileUrl() const;

    // --- other operations ---
    bool WelcomePending() const;
    // Role := the text formatted "%2.2s".
    void SetRole(const QString& text);
    static QString ExpandYear(const QString& year);
    static bool IsPositiveNumber(const QString& text);
    // The inquiry print-out's AF band: the query's "ReasonCode" and
    // "LsrNameType" field values.
    static bool ShowAFBand(const QString& reasonCode, const QString& lsrNameType);
    static QString MaskCustomerId(const QString& id);
    // "yyyymmdd" read as a date; raises EConvertError.
    static QDate YyyymmddToDate(const QString& text);
    // The dealer's allowance on the local tax, in cents.
    qint64 MvaDiscount(qint64 localTax, const QString& tradeBody) const;
    static bool AddressChangeAllowed() { return true; }
    static QString LocalIPAddress();
    QString ImportSourceCode(const QString& prefix) const;
    // "description|code" items of the deal types of a station type (-1: the
    // current one).
    QStringList ImportTransTypeList(int stationType = -1) const;
    static QString AtListToLines(const QString& text);
    static QString AtListValues(const QString& text);
    static QString PipeFields2And3(const QString& text);
    // Characters 1-2 of a text at least 2 long, else "ZZ".
    static QString ShortCodeOf(const QString& text);
    // Character 3 of a text longer than 2, else empty.
    static QString FlagOf(const QString& text);

    // The direct-import settings file: the store's name without ".INI" + "QUZ.INI".
    static QString QuzIniFileName();
    bool SaveDirectImportSettings(const QString& companyCode, const QString& quzImpDms, const QString& dmsExtn,
                                  const QString& enterpriseId, const QString& storeId, bool multiStore);
    void ReadQuzIniStore(const QString& companyCode, const QString& dmsExtn, QString& ent, QString& store,
                         bool& multiStore) const;
    void EraseQuzIniSection(const QString& companyCode, const QString& dmsExtn);

    // The web-service library's settings file, in the data root.
    static QString BrelgateIniFileName();
    // Brelgate.ini [LOADDOCs] CanLoad.
    void SetCanLoadDocs(bool value);

private:
    QVariant get(const TSettingKey& key, const QString& companyCode = QString()) const;
    void put(const TSettingKey& key, const QVariant& value, const QString& companyCode = QString()) const;
    // A StationOwn key's value, and the data root's first one.
    void putStationsFirst(const TSettingKey& key, const QVariant& value) const;

    std::function<TActiveCompanyRef()> companySource_;
};

// The one settings object, made by the main window after the string library.
extern TGlobal* Settings;
