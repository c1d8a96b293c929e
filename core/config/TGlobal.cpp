/*
 * Reads and writes the program's settings, and holds small helpers for texts, dates, fees and side
 * files that depend on them. Each setting is described by a constant with its name, kind, default
 * and scope; an accessor passes that constant to get or put, which pick the section of the
 * configuration store by the scope. A default is worked out at the time of the read, so it may
 * depend on the clock or on AppPaths. Some getters do more than read: a few translate the stored
 * value, and MDIDDateReached, QuzImpDms and EnsureAccountingSecretKey may write to the store. The
 * company's details come through a callback, and the direct import settings are copied to a second
 * ini file.
 */
#include "core/config/TGlobal.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "core/config/TextLines.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/StationLock.h"
#include "platform/SystemInfo.h"

#include <QFile>
#include <QRandomGenerator>
#include <cstring>
#include <QSysInfo>
#include <cstdlib>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

// Starts as null and is not assigned here, so whoever creates the TGlobal must set it before other
// code goes through this pointer.
TGlobal* Settings = nullptr;

namespace {

using S = TSettingScope;

QVariant vInt(int v) { return QVariant(v); }

// Keys of [APPLICATION]; the first five each station keeps in its own section.
const TSettingKey kActiveCompanyId{"ActiveCompanyId", ivInteger, [] { return vInt(0); }, S::Station};
// Station scope, as for the key above: a write goes to the station's section and to the shared
// one. A station without its own entry therefore starts from the value last written by any
// station.
const TSettingKey kUserID{"UserID", ivString, [] { return QVariant(QString()); }, S::Station};
// StationOwn scope: put writes the station's section alone, so one station's choice does not
// spread. Reading still falls back to the shared section when the station has no entry.
const TSettingKey kStationType{"StationType", ivInteger, [] { return vInt(0); }, S::StationOwn};
// The default is tomorrow at 00:00:02.592, counted from the day of the read. Until a value is
// stored it moves on with the calendar, so it does not come due by itself; putStationsFirst is
// what fixes it.
const TSettingKey kNextDailyProcessingTime{
    "NextDailyProcessingTime", ivDateTime,
    [] { return QVariant(QDateTime(plat::clock().today().addDays(1), QTime(0, 0)).addMSecs(2592)); },
    S::StationOwn};
const TSettingKey kLastDateProcessed{"LastDateProcessed", ivDateTime,
                                     [] { return QVariant(QDateTime(plat::clock().today(), QTime(0, 0))); },
                                     S::StationOwn};
const TSettingKey kRegProcType_New{"RegProcType_New", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kFilePurgeDays{"FilePurgeDays", ivInteger, [] { return vInt(60); }, S::Application};
const TSettingKey kReportsPurgeDays{"ReportsPurgeDays", ivInteger, [] { return vInt(60); }, S::Application};
const TSettingKey kInventoryPurgeDays{"InventoryPurgeDays", ivInteger, [] { return vInt(5); }, S::Application};
const TSettingKey kRegPurgeDays{"RegPurgeDays", ivInteger, [] { return vInt(30); }, S::Application};
const TSettingKey kInquiryPurgeDays{"InquiryPurgeDays", ivInteger, [] { return vInt(30); }, S::Application};
const TSettingKey kAcctPurgeDays{"AcctPurgeDays", ivInteger, [] { return vInt(30); }, S::Application};
// Product server password the accounting interface's new ADP settings row starts with.
const TSettingKey kAdpProductServerPassword{"AdpProductServerPassword", ivString,
                                            [] { return QVariant(QStringLiteral("5B1F9E62AC")); }, S::Application};
// Empty until EnsureAccountingSecretKey has made a key; an empty text does not decode to 32 bytes,
// which is how that method sees that one is needed.
const TSettingKey kAccountingSecretKey{"AccountingSecretKey", ivString, [] { return QVariant(QString()); },
                                       S::Application};
const TSettingKey kTempTagPurgeDays{"TempTagPurgeDays", ivInteger, [] { return vInt(60); }, S::Application};
const TSettingKey kLogsPurgeDays{"LogsPurgeDays", ivInteger, [] { return vInt(50); }, S::Application};
const TSettingKey kMaxLogSize{"MaxLogSize", ivInteger, [] { return vInt(5); }, S::Application};
const TSettingKey kFileDateTimeCompare{"FileDateTimeCompare", ivInteger, [] { return vInt(1); }, S::Application};
// The test of AppPaths lets the setting be read before the folders are known; the default is then
// empty, and later reads give the folder.
const TSettingKey kImportDir{"ImportDir", ivString,
                             [] { return QVariant(AppPaths ? AppPaths->QelImportDir : QString()); }, S::Application};
const TSettingKey kImportExtension{"ImportExtension", ivString, [] { return QVariant(QStringLiteral("REY")); },
                                   S::Application};
const TSettingKey kReyImportFolder{"ReyImportFolder", ivString,
                                   [] { return QVariant(AppPaths ? AppPaths->DataRoot + QStringLiteral("MARYLAND/") : QString()); },
                                   S::Application};
const TSettingKey kFnIImport{"FnIImport", ivBoolean, [] { return QVariant(false); }, S::Application};
// The default is the Boolean False read as text: a store without the key
// reads "False".
const TSettingKey kImportType{"ImportType", ivString, [] { return QVariant(false); }, S::Application};
const TSettingKey kDefaultImportTransType_New{"DefaultImportTransType_New", ivString,
                                              [] { return QVariant(QStringLiteral("X")); }, S::Application};
const TSettingKey kImportDialogSelection{"ImportDialogSelection", ivString, [] { return QVariant(QString()); },
                                         S::Application};
const TSettingKey kImportDialogSetting{"ImportDialogSetting", ivBoolean, [] { return QVariant(false); },
                                       S::Application};
const TSettingKey kImportFlushAfter{"ImportFlushAfter", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kImportXMLFile{"ImportXMLFile", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kImportXMLLogging{"ImportXMLLogging", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kImportXSLTFile{"ImportXSLTFile", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kWeightImport{"WeightImport", ivInteger, [] { return vInt(2); }, S::Application};
const TSettingKey kDirImpDefaultImportTransType{"DirImpDefaultImportTransType", ivString,
                                                [] { return QVariant(QString()); }, S::Application};
const TSettingKey kDirImpDefaultImportBy{"DirImpDefaultImportBy", ivString, [] { return QVariant(QString()); },
                                         S::Application};
const TSettingKey kGhostedSystemSecurity{"GhostedSystemSecurity", ivBoolean, [] { return QVariant(false); },
                                         S::Application};
const TSettingKey kInquiryPrint{"InquiryPrint", ivInteger, [] { return vInt(2); }, S::Application};
const TSettingKey kPreloadPrint{"PreloadPrint", ivInteger, [] { return vInt(2); }, S::Application};
const TSettingKey kRTCFilter{"RTCFilter", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kPullTicketCopies{"PullTicketCopies", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kVR18Copies{"VR18Copies", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kVR28Copies{"VR28Copies", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kReceiptCopies{"ReceiptCopies", ivInteger, [] { return vInt(1); }, S::Application};
// The telephone number the MVA receipt prints after "MVA Fraud Hotline: "
// (empty until a site sets it) and the web address of the registration
// certificate's notice.
const TSettingKey kMVAFraudHotline{"MVAFraudHotline", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kMVAWebAddress{"MVAWebAddress", ivString, [] { return QVariant(QStringLiteral("www.mva.maryland.gov")); },
                                 S::Application};
// The agency's telephone numbers of the temporary registration card; no
// number is printed until a site sets it.
const TSettingKey kMVACustomerAgentPhone{"MVACustomerAgentPhone", ivString, [] { return QVariant(QString()); },
                                         S::Application};
const TSettingKey kMVATtyPhone{"MVATtyPhone", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kReportPrinterPrintPullTicket{"ReportPrinterPrintPullTicket", ivBoolean,
                                                [] { return QVariant(true); }, S::Application};
const TSettingKey kReportPrinterPrintReceipt{"ReportPrinterPrintReceipt", ivBoolean, [] { return QVariant(true); },
                                             S::Application};
const TSettingKey kReportPrinterPrintVR18{"ReportPrinterPrintVR18", ivBoolean, [] { return QVariant(false); },
                                          S::Application};
const TSettingKey kReportPrinterPrintVR3{"ReportPrinterPrintVR3", ivBoolean, [] { return QVariant(false); },
                                         S::Application};
const TSettingKey kReportPrinterPrintVR28{"ReportPrinterPrintVR28", ivBoolean, [] { return QVariant(false); },
                                          S::Application};
const TSettingKey kReportPrinterPrintVR5{"ReportPrinterPrintVR5", ivBoolean, [] { return QVariant(false); },
                                         S::Application};
const TSettingKey kReportPrinterPrintVR9{"ReportPrinterPrintVR9", ivBoolean, [] { return QVariant(false); },
                                         S::Application};
const TSettingKey kLaserRegCert{"LaserRegCert", ivBoolean, [] { return QVariant(true); }, S::Application};
// The prompts before a temporary tag or salvage certificate prints go with
// the stock in the station's own printer, as its printer slots do.
const TSettingKey kTempTagPrinterPrompt{"TempTagPrinterPrompt", ivBoolean, [] { return QVariant(false); },
                                        S::StationOwn};
const TSettingKey kSalvCertPrinterPrompt{"SalvCertPrinterPrompt", ivBoolean, [] { return QVariant(false); },
                                         S::StationOwn};
const TSettingKey kPrintBundleMVAReceipt{"PrintBundleMVAReceipt", ivBoolean, [] { return QVariant(true); },
                                         S::Application};
const TSettingKey kPrintBundle30DayMetalTag{"PrintBundle30DayMetalTag", ivBoolean, [] { return QVariant(true); },
                                            S::Application};
const TSettingKey kUpdateSuccess{"UpdateSuccess", ivBoolean, [] { return QVariant(false); }, S::Application};
// A text and not a Boolean, because WelcomePending compares it with the version text. The default
// "True" differs from a version text, so the welcome is pending until the current version text is
// stored here.
const TSettingKey kDoWelcome{"DoWelcome", ivString, [] { return QVariant(QStringLiteral("True")); },
                             S::Application};
const TSettingKey kEnhancedExceptionHandling{"EnhancedExceptionHandling", ivBoolean, [] { return QVariant(false); },
                                             S::Application};
const TSettingKey kHoverHelp{"HoverHelp", ivBoolean, [] { return QVariant(true); }, S::Application};
const TSettingKey kShowServiceConnect{"ShowServiceConnect", ivBoolean, [] { return QVariant(false); },
                                      S::Application};
const TSettingKey kFWFWS{"FWFWS", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kSkip1812Date{"Skip1812Date", ivBoolean, [] { return QVariant(false); }, S::Application};
// Written on first read (MDIDDateReached).
const TSettingKey kMDIDDate{"MDIDDate", ivDateTime, nullptr, S::Application};
const TSettingKey kLeaseRegPeriod{"LeaseRegPeriod", ivString, [] { return QVariant(QString()); }, S::Application};
const TSettingKey kUseEnhancedVehicleBodyClass{"UseEnhancedVehicleBodyClass", ivBoolean,
                                               [] { return QVariant(true); }, S::Application};
const TSettingKey kTempTagExtension{"TempTagExtension", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kTempTagFeeEstimate{"TempTagFeeEstimate", ivBoolean, [] { return QVariant(false); },
                                      S::Application};
const TSettingKey kRetainTrans{"RetainTrans", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kRemoveUnusedCorrection{"RemoveUnusedCorrection", ivBoolean, [] { return QVariant(true); },
                                          S::Application};
const TSettingKey kDispSticker{"dispsticker", ivBoolean, [] { return QVariant(false); }, S::Application};
const TSettingKey kPOInventoryType{"POInventoryType", ivInteger, [] { return vInt(-1); }, S::Application};
const TSettingKey kMaxDocDpi{"maxdocdpi", ivInteger, [] { return vInt(200); }, S::Application};
const TSettingKey kMaxDocSize{"maxdocsize", ivInteger, [] { return vInt(1024); }, S::Application};
const TSettingKey kMaxDocDimention{"maxdocdimention", ivInteger, [] { return vInt(2000); }, S::Application};
const TSettingKey kCompanyTableUpdate{"CompanyTableUpdate", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kOldPoClear{"OldPoClear", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kMigrateRegt2{"MigrateRegt2", ivInteger, [] { return vInt(1); }, S::Application};
const TSettingKey kAddColumnsToTable{"AddColumnsToTable", ivInteger, [] { return vInt(2); }, S::Application};
const TSettingKey kUpdateTaxData{"UpdateTaxData", ivInteger, [] { return vInt(0); }, S::Application};
const TSettingKey kTableRecreateWithData{"TableRecreateWithData", ivInteger, [] { return vInt(1); },
                                         S::Application};
// StationType scope: the station type is appended to the name, so station type 1 uses the entry
// AcctIntrfcType1. Changing the type of a station switches it to another entry and leaves the
// former one in place.
const TSettingKey kAcctIntrfcType{"AcctIntrfcType", ivString, [] { return QVariant(QString()); }, S::StationType};

// Keys of the company's section.
const TSettingKey kEnterpriseID{"EnterpriseID", ivString, [] { return QVariant(QString()); }, S::Company};
const TSettingKey kStoreID{"StoreID", ivString, [] { return QVariant(QString()); }, S::Company};
const TSettingKey kQUZIMPDMS{"QUZIMPDMS", ivString, [] { return QVariant(QString()); }, S::Company};
const TSettingKey kMultiStoreDirectImport{"MultiStoreDirectImport", ivBoolean, [] { return QVariant(false); },
                                          S::Company};
const TSettingKey kDMSExtn{"DMSExtn", ivString, [] { return QVariant(QString()); }, S::Company};
// The default is yesterday as seen at each read. A company with no stored date thus keeps reading
// yesterday, however long ago it was set up.
const TSettingKey kPendingDealsProcessDate{"PendingDealsProcessDate", ivDate,
                                           [] { return QVariant(plat::clock().today().addDays(-1)); }, S::Company};
const TSettingKey kUnSubImgDealsDate{"UnSubImgDealsDate", ivDate,
                                     [] { return QVariant(plat::clock().today().addDays(-1)); }, S::Company};
const TSettingKey kUnSubImgDealsCnt{"UnSubImgDealsCnt", ivInteger, [] { return vInt(0); }, S::Company};
// The last day whose transactions the nightly run fetched from the host for
// the company, whichever station ran it; none until a night fetched them.
const TSettingKey kRecoveriesFetchedThrough{"RecoveriesFetchedThrough", ivDate, [] { return QVariant(QDate()); },
                                            S::Company};

// From this day on Skip1812Date answers true, whatever the setting holds.
const QDate Skip1812From(2010, 6, 14);
// The value MDIDDateReached stores when the setting is missing.
const QDateTime MDIDDateFirst(QDate(2021, 12, 4), QTime(0, 0, 1));
// Exclusive limit: a trade dated 31 May 2020 still earns a dealer the allowance, one dated 1 June
// 2020 does not.
const QDate DealerAllowanceUntil(2020, 6, 1);

// Values of CompanyType that are treated specially here. A type that matches none of them gets no
// allowance in MvaDiscount and the general list in ImportTransTypeList.
constexpr int TitleServiceType = 3;
constexpr int DealerType = 0;
constexpr int SalvageType = 4;

// Round to nearest with ties to the even neighbour.
qint64 divideRoundEven(qint64 numerator, qint64 denominator) {
    // The sign is set aside and put back at the end, so that a negative amount rounds as its
    // positive counterpart does: 7/2 gives 4 and -7/2 gives -4. The denominator must not be zero.
    const bool negative = (numerator < 0) != (denominator < 0);
    const qint64 n = std::llabs(numerator);
    const qint64 d = std::llabs(denominator);
    qint64 q = n / d;
    // Comparing twice the remainder with the divisor finds the half without floating point. For
    // 5/2 the quotient is 2 and twice the remainder equals 2, a tie, and 2 is even, so it stays;
    // for 7/2 the quotient 3 is odd and goes up to 4.
    const qint64 twice = 2 * (n % d);
    if (twice > d || (twice == d && (q % 2) != 0))
        ++q;
    return negative ? -q : q;
}

// A comma text as string lists read it: items separated by
// commas or blanks, double quotes around items that hold either.
QStringList commaTextItems(const QString& text) {
    QStringList items;
    int p = 0;
    const int n = text.size();
    // Tabs and other control characters count as blanks too, since everything up to the space
    // character is skipped.
    auto skipBlanks = [&] {
        while (p < n && text[p].unicode() <= ' ')
            ++p;
    };
    skipBlanks();
    // Each pass moves forward: it either consumes characters of an item or, for an empty item, the
    // comma it stands on. Blanks must have been skipped before a pass begins, or an unquoted item
    // could be empty without a comma to consume.
    while (p < n) {
        QString item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    // Two quotes in a row inside a quoted item stand for one quote character, so
                    // "a""b" is read as a"b.
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    // A single quote ends the item and is not part of it. If the closing quote is
                    // missing, the item runs to the end of the text.
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const int start = p;
            // An unquoted item ends at a blank as well as at a comma, so Extn=AB CD gives the two
            // items Extn=AB and CD. A value that holds blanks needs quotes around the whole item.
            while (p < n && text[p].unicode() > ' ' && text[p] != ',')
                ++p;
            item = text.mid(start, p - start);
        }
        // The item may be empty: in a,,b the second pass starts on a comma and adds an empty text,
        // giving three items.
        items << item;
        skipBlanks();
        if (p < n && text[p] == ',') {
            // A comma that is the last character adds an empty item after it, so "a," gives two
            // items. The loop would end without adding it, as there is nothing left to read.
            if (p + 1 == n)
                items << QString();
            ++p;
            skipBlanks();
        }
    }
    return items;
}

// Looks up name=value in a list. The name is matched without regard to case, the first match wins,
// and the value is everything after the first equals sign, so it may hold further ones. A missing
// name gives an empty text, which isEmpty cannot tell from an empty value.
QString valueOfName(const QStringList& items, const QString& name) {
    for (const QString& item : items) {
        const int eq = item.indexOf('=');
        if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return QString();
}


} // namespace

// ---------------------------------------------------------------------------
// Key registry

const std::vector<const TSettingKey*>& TGlobal::Keys() {
    // Built once, on the first call, as pointers to the constants above. get and put take the key
    // itself and do not consult this list, so a key that is left out, such as
    // kAccountingSecretKey, can still be read and written; code that walks the list does not see
    // it.
    static const std::vector<const TSettingKey*> keys = {
        &kActiveCompanyId, &kUserID, &kStationType, &kNextDailyProcessingTime, &kLastDateProcessed,
        &kRegProcType_New, &kFilePurgeDays, &kReportsPurgeDays, &kInventoryPurgeDays, &kRegPurgeDays,
        &kInquiryPurgeDays, &kAcctPurgeDays, &kTempTagPurgeDays, &kLogsPurgeDays, &kMaxLogSize,
        &kFileDateTimeCompare, &kImportDir, &kReyImportFolder, &kImportExtension, &kFnIImport, &kImportType,
        &kDefaultImportTransType_New, &kImportDialogSelection, &kImportDialogSetting, &kImportFlushAfter,
        &kImportXMLFile, &kImportXMLLogging, &kImportXSLTFile, &kWeightImport, &kDirImpDefaultImportTransType,
        &kDirImpDefaultImportBy, &kGhostedSystemSecurity, &kInquiryPrint, &kPreloadPrint, &kRTCFilter,
        &kPullTicketCopies, &kVR18Copies, &kVR28Copies, &kReceiptCopies, &kMVAFraudHotline, &kMVAWebAddress,
        &kMVACustomerAgentPhone, &kMVATtyPhone,
        &kReportPrinterPrintPullTicket,
        &kReportPrinterPrintReceipt, &kReportPrinterPrintVR18, &kReportPrinterPrintVR3, &kReportPrinterPrintVR28,
        &kReportPrinterPrintVR5, &kReportPrinterPrintVR9, &kLaserRegCert, &kTempTagPrinterPrompt,
        &kSalvCertPrinterPrompt, &kPrintBundleMVAReceipt, &kPrintBundle30DayMetalTag, &kUpdateSuccess, &kDoWelcome,
        &kEnhancedExceptionHandling, &kHoverHelp, &kShowServiceConnect, &kFWFWS, &kSkip1812Date, &kMDIDDate,
        &kLeaseRegPeriod, &kUseEnhancedVehicleBodyClass, &kTempTagExtension, &kTempTagFeeEstimate, &kRetainTrans,
        &kRemoveUnusedCorrection, &kDispSticker, &kPOInventoryType, &kMaxDocDpi, &kMaxDocSize, &kMaxDocDimention,
        &kCompanyTableUpdate, &kOldPoClear, &kMigrateRegt2, &kAddColumnsToTable, &kUpdateTaxData,
        &kTableRecreateWithData, &kAcctIntrfcType,
        &kEnterpriseID, &kStoreID, &kQUZIMPDMS, &kMultiStoreDirectImport, &kDMSExtn, &kPendingDealsProcessDate,
        &kUnSubImgDealsDate, &kUnSubImgDealsCnt, &kRecoveriesFetchedThrough,
    };
    return keys;
}

// A key without a default function, such as kMDIDDate, yields an invalid QVariant, which is handed
// to the store as the default.
QVariant TGlobal::DefaultOf(const TSettingKey& key) { return key.defaultValue ? key.defaultValue() : QVariant(); }

// The company is asked for at each call and not kept, so a change of company shows at once.
// Without a source the result is a default-made reference.
TActiveCompanyRef TGlobal::ActiveCompany() const { return companySource_ ? companySource_() : TActiveCompanyRef{}; }

// Reads a setting from the section its scope names. companyCode matters for Company scope alone,
// where it is the section name; callers of the other scopes leave it out.
QVariant TGlobal::get(const TSettingKey& key, const QString& companyCode) const {
    switch (key.scope) {
    case S::Station:
    case S::StationOwn:
        // The station's entry must be looked for first. Reading the station's section directly
        // would give the default when the entry is missing, and the value in the shared section
        // would be passed over.
        if (ConfigIniFile()->KeyExists(StationSection(), QLatin1String(key.name)))
            return ConfigIniFile()->ReadValue(key.name, key.kind, DefaultOf(key), StationSection());
        // With no entry of its own the station uses the shared value, and the default if that is
        // missing too.
        [[fallthrough]];
    case S::Application: return ConfigIniFile()->ReadValue(key.name, key.kind, DefaultOf(key));
    case S::Company: return ConfigIniFile()->ReadValue(key.name, key.kind, DefaultOf(key), companyCode);
    case S::StationType:
        // StationType() comes back into get, but with a key of StationOwn scope, so the nesting
        // ends after one step.
        return ConfigIniFile()->ReadValue(QLatin1String(key.name) + QString::number(StationType()), key.kind,
                                          DefaultOf(key));
    }
    return QVariant();
}

// Counterpart of get. The sections written here must match those read there, or a stored value
// would not be found again.
void TGlobal::put(const TSettingKey& key, const QVariant& value, const QString& companyCode) const {
    switch (key.scope) {
    case S::StationOwn: ConfigIniFile()->WriteValue(key.name, value, key.kind, StationSection()); break;
    case S::Station:
        // The station's own entry is what this station reads back; the shared copy written next
        // serves stations that have none. A station that already has its own entry is not affected
        // by that copy.
        ConfigIniFile()->WriteValue(key.name, value, key.kind, StationSection());
        [[fallthrough]];
    case S::Application: ConfigIniFile()->WriteValue(key.name, value, key.kind); break;
    case S::Company: ConfigIniFile()->WriteValue(key.name, value, key.kind, companyCode); break;
    case S::StationType:
        // Uses the station type in force at the moment of the write, so a new station type has to
        // be stored before the settings that belong to it.
        ConfigIniFile()->WriteValue(QLatin1String(key.name) + QString::number(StationType()), value, key.kind);
        break;
    }
}

// ---------------------------------------------------------------------------
// [APPLICATION]

QString TGlobal::StationSection() { return QStringLiteral("Station ") + plat::stationName(); }

// The plain accessors from here on differ in their key and in the conversion of the QVariant.
// Nothing is cached in them: each call goes to the configuration store object.
int TGlobal::ActiveCompanyId() const { return get(kActiveCompanyId).toInt(); }
void TGlobal::SetActiveCompanyId(int value) { put(kActiveCompanyId, value); }
QString TGlobal::UserID() const { return get(kUserID).toString(); }
void TGlobal::SetUserID(const QString& value) { put(kUserID, value); }
int TGlobal::StationType() const { return get(kStationType).toInt(); }
void TGlobal::SetStationType(int value) { put(kStationType, value); }

// Stores a value for this station and, if the shared section has no such key yet, there as well.
// Stations that have not stored their own then read a fixed value in place of a default that moves
// with the clock. Once the shared entry exists, later calls leave it alone, so it keeps the first
// value and not the latest.
void TGlobal::putStationsFirst(const TSettingKey& key, const QVariant& value) const {
    put(key, value);
    if (!ConfigIniFile()->KeyExists(QStringLiteral("APPLICATION"), QLatin1String(key.name)))
        ConfigIniFile()->WriteValue(key.name, value, key.kind);
}

QDateTime TGlobal::NextDailyProcessingTime() const { return get(kNextDailyProcessingTime).toDateTime(); }
void TGlobal::SetNextDailyProcessingTime(const QDateTime& value) {
    // NextDailyOffsetMs is added before storing, so the getter returns a later time than was
    // passed in. Pass the plain time: setting a value that was just read would add the offset a
    // second time.
    putStationsFirst(kNextDailyProcessingTime, value.addMSecs(NextDailyOffsetMs));
}

QDateTime TGlobal::LastDateProcessed() const { return get(kLastDateProcessed).toDateTime(); }
void TGlobal::SetLastDateProcessed(const QDateTime& value) { putStationsFirst(kLastDateProcessed, value); }
int TGlobal::RegProcType_New() const { return get(kRegProcType_New).toInt(); }
void TGlobal::SetRegProcType_New(int value) { put(kRegProcType_New, value); }
int TGlobal::FilePurgeDays() const { return get(kFilePurgeDays).toInt(); }
void TGlobal::SetFilePurgeDays(int value) { put(kFilePurgeDays, value); }
int TGlobal::ReportsPurgeDays() const { return get(kReportsPurgeDays).toInt(); }
void TGlobal::SetReportsPurgeDays(int value) { put(kReportsPurgeDays, value); }
int TGlobal::InventoryPurgeDays() const { return get(kInventoryPurgeDays).toInt(); }
void TGlobal::SetInventoryPurgeDays(int value) { put(kInventoryPurgeDays, value); }
int TGlobal::RegPurgeDays() const { return get(kRegPurgeDays).toInt(); }
void TGlobal::SetRegPurgeDays(int value) { put(kRegPurgeDays, value); }
int TGlobal::InquiryPurgeDays() const { return get(kInquiryPurgeDays).toInt(); }
void TGlobal::SetInquiryPurgeDays(int value) { put(kInquiryPurgeDays, value); }
int TGlobal::AcctPurgeDays() const { return get(kAcctPurgeDays).toInt(); }
void TGlobal::SetAcctPurgeDays(int value) { put(kAcctPurgeDays, value); }
QString TGlobal::AdpProductServerPassword() const { return get(kAdpProductServerPassword).toString(); }
QString TGlobal::AccountingSecretKey() const { return get(kAccountingSecretKey).toString(); }
// Returns the 32-byte key and makes it if the store has none. The lock file stands beside the
// configuration store, so stations sharing that store take turns; without it two of them could
// each make a key, and texts sealed under the one overwritten would no longer open.
QByteArray TGlobal::EnsureAccountingSecretKey() const {
    plat::StationLock lock(ConfigIniFile()->FileName() + QStringLiteral(".key.lck"));
    // Giving up here is better than going on without the lock. The message tells a lock that
    // cannot be used from one that is held by somebody else.
    if (!lock.tryLock(10000))
        throw plat::IoError(lock.unusable() ? lock.unusableText()
                                            : lock.busyText(QStringLiteral("The secret key store is locked.")));
    // The key is read after the lock is taken, because another station may have made it during the
    // wait. 64 hex digits decode to 32 bytes.
    QByteArray key = QByteArray::fromHex(AccountingSecretKey().toLatin1());
    if (key.size() == 32) return key;
    // Reached with an empty setting and also with one that decodes to another length. The new key
    // replaces such a value, and whatever was sealed under a different key does not open with it.
    key = QByteArray(32, '\0');
    // Eight draws of 4 bytes from the system's random source fill the 32 bytes. The loop relies on
    // the length being a multiple of 4.
    for (int i = 0; i < 32; i += 4) {
        const quint32 r = QRandomGenerator::system()->generate();
        std::memcpy(key.data() + i, &r, 4);
    }
    // Stored before it is returned and while the lock is still held, so that no text is sealed
    // under a key the store does not have.
    put(kAccountingSecretKey, QString::fromLatin1(key.toHex()));
    return key;
}
int TGlobal::TempTagPurgeDays() const { return get(kTempTagPurgeDays).toInt(); }
void TGlobal::SetTempTagPurgeDays(int value) { put(kTempTagPurgeDays, value); }
int TGlobal::LogsPurgeDays() const { return get(kLogsPurgeDays).toInt(); }
void TGlobal::SetLogsPurgeDays(int value) { put(kLogsPurgeDays, value); }
int TGlobal::MaxLogSize() const { return get(kMaxLogSize).toInt(); }
void TGlobal::SetMaxLogSize(int value) { put(kMaxLogSize, value); }
int TGlobal::FileDateTimeCompare() const { return get(kFileDateTimeCompare).toInt(); }
void TGlobal::SetFileDateTimeCompare(int value) { put(kFileDateTimeCompare, value); }
QString TGlobal::ImportDir() const { return get(kImportDir).toString(); }
void TGlobal::SetImportDir(const QString& value) { put(kImportDir, value); }
QString TGlobal::ReyImportFolder() const { return get(kReyImportFolder).toString(); }
QString TGlobal::ImportExtension() const { return get(kImportExtension).toString(); }
void TGlobal::SetImportExtension(const QString& value) { put(kImportExtension, value); }
bool TGlobal::FnIImport() const { return get(kFnIImport).toBool(); }
void TGlobal::SetFnIImport(bool value) { put(kFnIImport, value); }
QString TGlobal::ImportType() const { return get(kImportType).toString(); }
void TGlobal::SetImportType(const QString& value) { put(kImportType, value); }
QString TGlobal::DefaultImportTransType_New() const { return get(kDefaultImportTransType_New).toString(); }
void TGlobal::SetDefaultImportTransType_New(const QString& value) { put(kDefaultImportTransType_New, value); }
QString TGlobal::ImportDialogSelection() const { return get(kImportDialogSelection).toString(); }
void TGlobal::SetImportDialogSelection(const QString& value) { put(kImportDialogSelection, value); }
bool TGlobal::ImportDialogSetting() const { return get(kImportDialogSetting).toBool(); }
void TGlobal::SetImportDialogSetting(bool value) { put(kImportDialogSetting, value); }
bool TGlobal::ImportFlushAfter() const { return get(kImportFlushAfter).toBool(); }
void TGlobal::SetImportFlushAfter(bool value) { put(kImportFlushAfter, value); }
QString TGlobal::ImportXMLFile() const { return get(kImportXMLFile).toString(); }
void TGlobal::SetImportXMLFile(const QString& value) { put(kImportXMLFile, value); }
bool TGlobal::ImportXMLLogging() const { return get(kImportXMLLogging).toBool(); }
void TGlobal::SetImportXMLLogging(bool value) { put(kImportXMLLogging, value); }
QString TGlobal::ImportXSLTFile() const { return get(kImportXSLTFile).toString(); }
void TGlobal::SetImportXSLTFile(const QString& value) { put(kImportXSLTFile, value); }
int TGlobal::WeightImport() const { return get(kWeightImport).toInt(); }
// The cast makes the QVariant hold an int, in keeping with the key's kind ivInteger.
void TGlobal::SetWeightImport(std::uint8_t value) { put(kWeightImport, int(value)); }
// A stored "SN" reads as empty here, whereas DirImpDefaultImportBy below reads an empty value as
// "SN". The setters store what they are given, so the translation is done on reading and a value
// may not read back as it was set.
QString TGlobal::DirImpDefaultImportTransType() const {
    const QString value = get(kDirImpDefaultImportTransType).toString();
    return value == QLatin1String("SN") ? QString() : value;
}
void TGlobal::SetDirImpDefaultImportTransType(const QString& value) {
    put(kDirImpDefaultImportTransType, value);
}
// An unset or emptied setting gives "SN", so callers do not receive an empty text from this
// getter.
QString TGlobal::DirImpDefaultImportBy() const {
    const QString value = get(kDirImpDefaultImportBy).toString();
    return value.isEmpty() ? QStringLiteral("SN") : value;
}
void TGlobal::SetDirImpDefaultImportBy(const QString& value) { put(kDirImpDefaultImportBy, value); }
bool TGlobal::GhostedSystemSecurity() const { return get(kGhostedSystemSecurity).toBool(); }
void TGlobal::SetGhostedSystemSecurity(bool value) { put(kGhostedSystemSecurity, value); }
int TGlobal::InquiryPrint() const { return get(kInquiryPrint).toInt(); }
void TGlobal::SetInquiryPrint(std::uint8_t value) { put(kInquiryPrint, int(value)); }
int TGlobal::PreloadPrint() const { return get(kPreloadPrint).toInt(); }
void TGlobal::SetPreloadPrint(std::uint8_t value) { put(kPreloadPrint, int(value)); }
QString TGlobal::RTCFilter() const { return get(kRTCFilter).toString(); }
void TGlobal::SetRTCFilter(const QString& value) { put(kRTCFilter, value); }
int TGlobal::PullTicketCopies() const { return get(kPullTicketCopies).toInt(); }
void TGlobal::SetPullTicketCopies(int value) { put(kPullTicketCopies, value); }
int TGlobal::VR18Copies() const { return get(kVR18Copies).toInt(); }
void TGlobal::SetVR18Copies(int value) { put(kVR18Copies, value); }
int TGlobal::VR28Copies() const { return get(kVR28Copies).toInt(); }
void TGlobal::SetVR28Copies(int value) { put(kVR28Copies, value); }
int TGlobal::ReceiptCopies() const { return get(kReceiptCopies).toInt(); }
void TGlobal::SetReceiptCopies(int value) { put(kReceiptCopies, value); }
QString TGlobal::MVAFraudHotline() const { return get(kMVAFraudHotline).toString(); }
void TGlobal::SetMVAFraudHotline(const QString& value) { put(kMVAFraudHotline, value); }
QString TGlobal::MVAWebAddress() const { return get(kMVAWebAddress).toString(); }
QString TGlobal::MVACustomerAgentPhone() const { return get(kMVACustomerAgentPhone).toString(); }
void TGlobal::SetMVACustomerAgentPhone(const QString& value) { put(kMVACustomerAgentPhone, value); }
QString TGlobal::MVATtyPhone() const { return get(kMVATtyPhone).toString(); }
void TGlobal::SetMVATtyPhone(const QString& value) { put(kMVATtyPhone, value); }
bool TGlobal::ReportPrinterPrintPullTicket() const { return get(kReportPrinterPrintPullTicket).toBool(); }
void TGlobal::SetReportPrinterPrintPullTicket(bool value) { put(kReportPrinterPrintPullTicket, value); }
bool TGlobal::ReportPrinterPrintReceipt() const { return get(kReportPrinterPrintReceipt).toBool(); }
void TGlobal::SetReportPrinterPrintReceipt(bool value) { put(kReportPrinterPrintReceipt, value); }
bool TGlobal::ReportPrinterPrintVR18() const { return get(kReportPrinterPrintVR18).toBool(); }
void TGlobal::SetReportPrinterPrintVR18(bool value) { put(kReportPrinterPrintVR18, value); }
bool TGlobal::ReportPrinterPrintVR3() const { return get(kReportPrinterPrintVR3).toBool(); }
void TGlobal::SetReportPrinterPrintVR3(bool value) { put(kReportPrinterPrintVR3, value); }
bool TGlobal::ReportPrinterPrintVR28() const { return get(kReportPrinterPrintVR28).toBool(); }
void TGlobal::SetReportPrinterPrintVR28(bool value) { put(kReportPrinterPrintVR28, value); }
bool TGlobal::ReportPrinterPrintVR5() const { return get(kReportPrinterPrintVR5).toBool(); }
void TGlobal::SetReportPrinterPrintVR5(bool value) { put(kReportPrinterPrintVR5, value); }
bool TGlobal::ReportPrinterPrintVR9() const { return get(kReportPrinterPrintVR9).toBool(); }
void TGlobal::SetReportPrinterPrintVR9(bool value) { put(kReportPrinterPrintVR9, value); }
bool TGlobal::LaserRegCert() const { return get(kLaserRegCert).toBool(); }
void TGlobal::SetLaserRegCert(bool value) { put(kLaserRegCert, value); }
bool TGlobal::TempTagPrinterPrompt() const { return get(kTempTagPrinterPrompt).toBool(); }
void TGlobal::SetTempTagPrinterPrompt(bool value) { put(kTempTagPrinterPrompt, value); }
bool TGlobal::SalvCertPrinterPrompt() const { return get(kSalvCertPrinterPrompt).toBool(); }
void TGlobal::SetSalvCertPrinterPrompt(bool value) { put(kSalvCertPrinterPrompt, value); }
bool TGlobal::PrintBundleMVAReceipt() const { return get(kPrintBundleMVAReceipt).toBool(); }
void TGlobal::SetPrintBundleMVAReceipt(bool value) { put(kPrintBundleMVAReceipt, value); }
bool TGlobal::PrintBundle30DayMetalTag() const { return get(kPrintBundle30DayMetalTag).toBool(); }
void TGlobal::SetPrintBundle30DayMetalTag(bool value) { put(kPrintBundle30DayMetalTag, value); }
bool TGlobal::UpdateSuccess() const { return get(kUpdateSuccess).toBool(); }
void TGlobal::SetUpdateSuccess(bool value) { put(kUpdateSuccess, value); }
QString TGlobal::DoWelcome() const { return get(kDoWelcome).toString(); }
void TGlobal::SetDoWelcome(const QString& value) { put(kDoWelcome, value); }
bool TGlobal::EnhancedExceptionHandling() const { return get(kEnhancedExceptionHandling).toBool(); }
bool TGlobal::HoverHelp() const { return get(kHoverHelp).toBool(); }
void TGlobal::SetHoverHelp(bool value) { put(kHoverHelp, value); }
bool TGlobal::ShowServiceConnect() const { return get(kShowServiceConnect).toBool(); }
bool TGlobal::FWFWS() const { return get(kFWFWS).toBool(); }
void TGlobal::SetFWFWS(bool value) { put(kFWFWS, value); }

// The setting can bring the answer forward but not hold it back: before 14 June 2010 it decides,
// and from that day on the result is true even if the setting is False.
bool TGlobal::Skip1812Date() const {
    if (get(kSkip1812Date).toBool())
        return true;
    return plat::clock().today() >= Skip1812From;
}

// Tells whether the stored moment has passed. The first call on a store without the setting writes
// it, so this const method needs a store it can write to.
bool TGlobal::MDIDDateReached() const {
    // The date 29 December 1899 counts as no value, as an invalid date does.
    auto missing = [](const QDateTime& v) { return !v.isValid() || v.date() == QDate(1899, 12, 29); };
    QDateTime value = get(kMDIDDate).toDateTime();
    if (missing(value)) {
        put(kMDIDDate, MDIDDateFirst);
        // Read back from the store, so the first call compares with the same value as later calls
        // will.
        value = get(kMDIDDate).toDateTime();
    }
    // Strictly later: at the stored second itself the answer is still false.
    return plat::clock().now() > value;
}

QString TGlobal::LeaseRegPeriod() const { return get(kLeaseRegPeriod).toString(); }
void TGlobal::SetLeaseRegPeriod(const QString& value) { put(kLeaseRegPeriod, value); }
bool TGlobal::UseEnhancedVehicleBodyClass() const { return get(kUseEnhancedVehicleBodyClass).toBool(); }
void TGlobal::SetUseEnhancedVehicleBodyClass(bool value) { put(kUseEnhancedVehicleBodyClass, value); }
bool TGlobal::TempTagExtension() const { return get(kTempTagExtension).toBool(); }
void TGlobal::SetTempTagExtension(bool value) { put(kTempTagExtension, value); }
bool TGlobal::TempTagFeeEstimate() const { return get(kTempTagFeeEstimate).toBool(); }
void TGlobal::SetTempTagFeeEstimate(bool value) { put(kTempTagFeeEstimate, value); }
bool TGlobal::RetainTrans() const { return get(kRetainTrans).toBool(); }
void TGlobal::SetRetainTrans(bool value) { put(kRetainTrans, value); }
bool TGlobal::RemoveUnusedCorrection() const { return get(kRemoveUnusedCorrection).toBool(); }
void TGlobal::SetRemoveUnusedCorrection(bool value) { put(kRemoveUnusedCorrection, value); }
bool TGlobal::DispSticker() const { return get(kDispSticker).toBool(); }
void TGlobal::SetDispSticker(bool value) { put(kDispSticker, value); }
int TGlobal::POInventoryType() const { return get(kPOInventoryType).toInt(); }
void TGlobal::SetPOInventoryType(int value) { put(kPOInventoryType, value); }
int TGlobal::MaxDocDpi() const { return get(kMaxDocDpi).toInt(); }
void TGlobal::SetMaxDocDpi(int value) { put(kMaxDocDpi, value); }
int TGlobal::MaxDocSize() const { return get(kMaxDocSize).toInt(); }
void TGlobal::SetMaxDocSize(int value) { put(kMaxDocSize, value); }
int TGlobal::MaxDocDimention() const { return get(kMaxDocDimention).toInt(); }
void TGlobal::SetMaxDocDimention(int value) { put(kMaxDocDimention, value); }
int TGlobal::CompanyTableUpdate() const { return get(kCompanyTableUpdate).toInt(); }
void TGlobal::SetCompanyTableUpdate(int value) { put(kCompanyTableUpdate, value); }
int TGlobal::OldPoClear() const { return get(kOldPoClear).toInt(); }
void TGlobal::SetOldPoClear(int value) { put(kOldPoClear, value); }
int TGlobal::MigrateRegt2() const { return get(kMigrateRegt2).toInt(); }
void TGlobal::SetMigrateRegt2(int value) { put(kMigrateRegt2, value); }
int TGlobal::AddColumnsToTable() const { return get(kAddColumnsToTable).toInt(); }
void TGlobal::SetAddColumnsToTable(int value) { put(kAddColumnsToTable, value); }
int TGlobal::UpdateTaxData() const { return get(kUpdateTaxData).toInt(); }
void TGlobal::SetUpdateTaxData(int value) { put(kUpdateTaxData, value); }
int TGlobal::TableRecreateWithData() const { return get(kTableRecreateWithData).toInt(); }
void TGlobal::SetTableRecreateWithData(int value) { put(kTableRecreateWithData, value); }
QString TGlobal::AcctIntrfcType() const { return get(kAcctIntrfcType).toString(); }
void TGlobal::SetAcctIntrfcType(const QString& value) { put(kAcctIntrfcType, value); }

// ---------------------------------------------------------------------------
// The company's section

QString TGlobal::EnterpriseID(const QString& companyCode) const { return get(kEnterpriseID, companyCode).toString(); }
void TGlobal::SetEnterpriseID(const QString& companyCode, const QString& value) {
    put(kEnterpriseID, value, companyCode);
}
QString TGlobal::StoreID(const QString& companyCode) const { return get(kStoreID, companyCode).toString(); }
void TGlobal::SetStoreID(const QString& companyCode, const QString& value) { put(kStoreID, value, companyCode); }

// Reading also migrates: the former name "ReyBatch" is replaced in the company's section and the
// new name returned. Callers should compare with the new name, as the former one does not come out
// of this getter.
QString TGlobal::QuzImpDms(const QString& companyCode) const {
    const QString value = get(kQUZIMPDMS, companyCode).toString();
    if (value == QLatin1String("ReyBatch")) {
        const QString renamed = QStringLiteral("ReynoldsDirect");
        put(kQUZIMPDMS, renamed, companyCode);
        return renamed;
    }
    return value;
}
void TGlobal::SetQuzImpDms(const QString& companyCode, const QString& value) { put(kQUZIMPDMS, value, companyCode); }

bool TGlobal::MultiStoreDirectImport(const QString& companyCode) const {
    return get(kMultiStoreDirectImport, companyCode).toBool();
}
void TGlobal::SetMultiStoreDirectImport(const QString& companyCode, bool value) {
    put(kMultiStoreDirectImport, value, companyCode);
}
QString TGlobal::DMSExtn(const QString& companyCode) const { return get(kDMSExtn, companyCode).toString(); }
void TGlobal::SetDMSExtn(const QString& companyCode, const QString& value) { put(kDMSExtn, value, companyCode); }
QDate TGlobal::PendingDealsProcessDate(const QString& companyCode) const {
    return get(kPendingDealsProcessDate, companyCode).toDate();
}
void TGlobal::SetPendingDealsProcessDate(const QString& companyCode, const QDate& value) {
    put(kPendingDealsProcessDate, value, companyCode);
}
// An invalid QDate means that nothing has been fetched yet for the company, so test isValid before
// counting days from it.
QDate TGlobal::RecoveriesFetchedThrough(const QString& companyCode) const {
    return get(kRecoveriesFetchedThrough, companyCode).toDate();
}
void TGlobal::SetRecoveriesFetchedThrough(const QString& companyCode, const QDate& value) {
    put(kRecoveriesFetchedThrough, value, companyCode);
}
QDate TGlobal::UnSubImgDealsDate(const QString& companyCode) const {
    return get(kUnSubImgDealsDate, companyCode).toDate();
}
void TGlobal::SetUnSubImgDealsDate(const QString& companyCode, const QDate& value) {
    put(kUnSubImgDealsDate, value, companyCode);
}
int TGlobal::UnSubImgDealsCnt(const QString& companyCode) const { return get(kUnSubImgDealsCnt, companyCode).toInt(); }
void TGlobal::SetUnSubImgDealsCnt(const QString& companyCode, int value) {
    put(kUnSubImgDealsCnt, value, companyCode);
}

// ---------------------------------------------------------------------------
// Texts of the string library

QString TGlobal::HostApplicationCode() const {
    // The credential built into the message texts is the default of a setting,
    // so an installation can be given another without a new program.
    QString builtIn;
    // Without a loaded string library the built-in text stays empty, and the store's value, if
    // there is one, is used alone.
    if (StringLib)
        LibLoadString(StringLib, 19003, builtIn, 16);
    if (!AppPaths && !ConfigIni)
        return builtIn; // before the folders are known there is no store
    // The cut to 16 characters matches the limit of the built-in text above. It is made on
    // reading, since the setter stores its value at full length.
    return ConfigIniFile()->ReadValue("HostApplicationCode", ivString, builtIn, QString()).toString().left(16);
}

void TGlobal::SetHostApplicationCode(const QString& value) {
    ConfigIniFile()->WriteValue("HostApplicationCode", value, ivString, QString());
}

QString TGlobal::ProgramVersion() const { return ResText(19005, 27); }

// WelcomePending compares DoWelcome with exactly this trimmed text, so this is the value to store
// once the welcome has been shown.
QString TGlobal::VersionText() const { return ResText(19002, 51).trimmed(); }

// Builds the address of the help file from the version in text 19002. If the second word is 7.4B,
// the major part is 7 and the minor part 4, and the name ends in PLOVAN0704A_CL.PDF.
QString TGlobal::HelpFileUrl() const {
    const QString line = ResText(19002, 100);
    // With fewer than two words this is empty, and both numbers become 0, giving 0000 in the name.
    const QString word = line.split(' ', Qt::SkipEmptyParts).value(1);
    const int dot = word.indexOf('.');
    const QString majorText = dot < 0 ? word : word.left(dot);
    QString minorText = dot < 0 ? QString() : word.mid(dot + 1);
    // The text may carry a NUL and further characters after it. They must go before the last
    // character is chopped, or the chop would take one of them and leave the revision letter, and
    // the minor number would then read as 0.
    const int nul = minorText.indexOf(QChar(0));
    if (nul >= 0)
        minorText.truncate(nul);
    minorText.chop(1); // the revision letter
    // A part that is not a number becomes 0 and raises no error, so an address is formed in any
    // case.
    const int major = progfmt::StrToIntDef(majorText, 0);
    const int minor = progfmt::StrToIntDef(minorText, 0);
    return QString::fromLatin1(DefaultSupportSite) + "/HELP/PLOVAN" + QString::asprintf("%02d%02d", major, minor) +
           "A_CL.PDF";
}

// ---------------------------------------------------------------------------
// Other operations

bool TGlobal::WelcomePending() const { return DoWelcome() != VersionText(); }

// Role is kept at exactly two characters, filled with blanks on the left: "5" becomes " 5", "ABC"
// becomes "AB" and an empty text becomes two blanks. Code that compares Role has to allow for the
// blank.
void TGlobal::SetRole(const QString& text) { Role = text.left(2).rightJustified(2, ' '); }

// Turns a short year into four digits, with the change of century between 50 and 51: "7" gives
// 2007, "50" gives 2050 and "51" gives 1951. A text of four characters is returned without a check
// that it is a number.
QString TGlobal::ExpandYear(const QString& year) {
    if (year.isEmpty() || year.size() == 4)
        return year;
    int value = 0;
    try {
        value = progfmt::StrToInt(year);
    } catch (const EConvertError&) {
        // A text that is not a number gives an empty result, the same as an empty year does.
        return QString();
    }
    if (value < 51)
        return QString::number(2000 + value);
    if (value < 100)
        return QString::number(1900 + value);
    // Values from 100 up are not moved to a century, so "123" stays 123.
    return QString::number(value);
}

// Text that is not a number takes the default 0 and so counts as not positive, as do an empty
// text, "0" and negative numbers.
bool TGlobal::IsPositiveNumber(const QString& text) { return progfmt::StrToIntDef(text, 0) > 0; }

bool TGlobal::ShowAFBand(const QString& reasonCode, const QString& lsrNameType) {
    return reasonCode == QLatin1String("AF") || IsPositiveNumber(lsrNameType);
}

// Keeps the length and the last four characters: "123456789" becomes "XXXXX6789". An id of four
// characters or fewer is returned as it is.
QString TGlobal::MaskCustomerId(const QString& id) {
    if (id.size() <= 4)
        return id;
    return QString(id.size() - 4, 'X') + id.right(4);
}

// Rearranges the text into month/day/year for StrToDate, so "20200531" is passed on as
// "05/31/2020". The length is not checked here; callers must give all eight digits.
QDate TGlobal::YyyymmddToDate(const QString& text) {
    return progfmt::StrToDate(text.mid(4, 2) + '/' + text.mid(6, 2) + '/' + text.left(4));
}

// The allowance on a local tax, which depends on the type of the active company: a title service
// gets it in all cases, a dealer for trades before DealerAllowanceUntil, other types get 0.
qint64 TGlobal::MvaDiscount(qint64 localTax, const QString& tradeBody) const {
    const int slash = tradeBody.indexOf('/');
    // tradeBody starts with the trade date, ended by a slash. Without a slash there is no date,
    // and a dealer gets nothing.
    const QString datePart = slash < 0 ? QString() : tradeBody.left(slash);
    // The share is 6/994 of the tax, rounded to a whole unit and limited to 1200. A tax of 99400
    // gives 596400/994 = 600; one of 300000 would give 1811 and is cut to 1200. Multiplying before
    // dividing keeps the fraction for the rounding.
    auto allowance = [&] { return std::min<qint64>(divideRoundEven(localTax * 6, 994), 1200); };
    const int type = ActiveCompany().CompanyType;
    if (type == TitleServiceType)
        return allowance();
    if (type == DealerType) {
        // The empty date is tested first, so that YyyymmddToDate is not called with nothing to
        // convert. "20200531/" earns the allowance and "20200601/" does not.
        if (!datePart.isEmpty() && YyyymmddToDate(datePart) < DealerAllowanceUntil)
            return allowance();
        return 0;
    }
    return 0;
}

// Resolves the machine's own host name and returns one IPv4 address as text, or an empty text if
// there is no name or it does not resolve. The result depends on the resolver's configuration, not
// on the interface in use.
QString TGlobal::LocalIPAddress() {
    const QString name = QSysInfo::machineHostName().left(64);
    if (name.isEmpty())
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // With this flag IPv4 addresses are returned only if the system has one configured.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    // On failure there is no list to free, so returning here leaks nothing. On success the list
    // must be freed, which is why the loop below copies the addresses out first.
    if (::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0)
        return QString();
    QStringList addresses; // each once, as the resolver may list one twice
    // Stops after 11 different addresses, or at the end of the resolver's list.
    for (const addrinfo* a = found; a && addresses.size() < 11; a = a->ai_next) {
        // The cast holds because the hints ask for AF_INET alone. inet_ntoa writes to a static
        // buffer that the next call overwrites, so its text is copied into a QString at once.
        const QString address =
            QString::fromLatin1(::inet_ntoa(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr));
        if (!addresses.contains(address))
            addresses << address;
    }
    ::freeaddrinfo(found);
    // Of several addresses the last distinct one in the resolver's order is taken.
    return addresses.isEmpty() ? QString() : addresses.last();
}

// Forms the code of an import's source. No prefix or "M" gives "MANM"; an import type other than
// "D" gives the prefix with "X" if an XSLT file is set and "C" if not, so "AB" becomes "ABX" or
// "ABC"; type "D" ignores the prefix and uses the company's extension followed by "D".
QString TGlobal::ImportSourceCode(const QString& prefix) const {
    if (prefix.isEmpty() || prefix == QLatin1String("M"))
        return QStringLiteral("MANM");
    if (ImportType() != QLatin1String("D"))
        return prefix + (ImportXSLTFile().isEmpty() ? QStringLiteral("C") : QStringLiteral("X"));
    // The active company's host code serves as the company code, that is, as the section the
    // company's settings are read from.
    const QString company = ActiveCompany().HostCode;
    QString extn = DMSExtn(company);
    // An extension stored for the company takes precedence. The table file is searched only when
    // there is none and the folders are known.
    if (extn.isEmpty() && AppPaths) {
        const QString dms = QuzImpDms(company);
        // Each line of the table is a comma text of name=value items, and the first line whose
        // QuzDealImportType equals the company's setting supplies the extension. Names are matched
        // in any case, but this value must agree exactly.
        for (const QString& line : TextLines::Read(plat::ciPath(AppPaths->TblsDir + "QuzDirectImportExtn.txt"))) {
            const QStringList items = commaTextItems(line);
            if (items.isEmpty())
                continue;
            if (valueOfName(items, QStringLiteral("QuzDealImportType")) == dms) {
                extn = valueOfName(items, QStringLiteral("Extn"));
                break;
            }
        }
    }
    // If neither the setting nor the table gives an extension, the code is just "D".
    return extn + "D";
}

// The choices for the kind of transaction, each as a caption and a code divided by a bar. Passing
// -1 stands for the type of this station; another number asks for the list of that type.
QStringList TGlobal::ImportTransTypeList(int stationType) const {
    if (stationType == -1)
        stationType = StationType();
    // The station type is tested before the company type, so a station of type 1 gets this list
    // even in a salvage company.
    if (stationType == 1)
        return {QStringLiteral("Title Registration|N"), QStringLiteral("Standard Renewal|SR"),
                QStringLiteral("60 Day Temp Tag|X"), QStringLiteral("In-Transit|XI")};
    // The code of the last entry, "Salvage/Junk|", is empty on purpose of the format: the bar is
    // still there, so splitting at it works as for the others.
    if (ActiveCompany().CompanyType == SalvageType)
        return {QStringLiteral("Title Only|L"), QStringLiteral("Duplicate Title|LR"), QStringLiteral("Tag Only|NR"),
                QStringLiteral("Salvage/Junk|")};
    return {QStringLiteral("Title Registration - New Issue|N"), QStringLiteral("Title Registration - Transfer|T"),
            QStringLiteral("Standard Renewal|SR"), QStringLiteral("Title Only|L"),
            QStringLiteral("Duplicate Title|LR"), QStringLiteral("Tag Only|NR")};
}

// Turns a list with "@" between or after its parts into lines that each end in CR LF: both "a@b"
// and "a@b@" give two lines. One empty part at the end is dropped; empty parts elsewhere stay as
// blank lines, so "a@@b" gives three. An empty text gives no line.
QString TGlobal::AtListToLines(const QString& text) {
    QStringList parts = text.split('@');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QString lines;
    for (const QString& p : parts)
        lines += p + QLatin1String("\r\n");
    return lines;
}

QString TGlobal::AtListValues(const QString& text) {
    if (text.isEmpty())
        return QString();
    QStringList parts = text.split('@');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QString lines;
    for (const QString& p : parts) {
        const int bar = p.indexOf('|');
        // A part without a bar is kept whole. Later bars belong to the value, so "A|1|2" gives
        // "1|2".
        lines += (bar < 0 ? p : p.mid(bar + 1)) + QLatin1String("\r\n");
    }
    return lines;
}

// Returns the second and third fields with the bar between them: "a|b|c|d" gives "b|c". Missing
// fields count as empty, so the bar is there even for a text without any.
QString TGlobal::PipeFields2And3(const QString& text) {
    const QStringList fields = text.split('|');
    return fields.value(1) + '|' + fields.value(2);
}

// CodeStart counts from 1, hence the subtraction for mid, which counts from 0. A text shorter than
// CodeLength gives ShortCodeDefault.
QString TGlobal::ShortCodeOf(const QString& text) {
    return text.size() >= CodeLength ? text.mid(CodeStart - 1, CodeLength) : QString::fromLatin1(ShortCodeDefault);
}

// FlagPosition also counts from 1. A text of two characters or fewer has no flag and gives an
// empty result.
QString TGlobal::FlagOf(const QString& text) {
    return text.size() > 2 ? text.mid(FlagPosition - 1, FlagLength) : QString();
}

// ---------------------------------------------------------------------------
// Side files

QString TGlobal::QuzIniFileName() {
    // The side file lies next to the configuration store and takes its name: the last four
    // characters are cut and QUZ.INI is appended, so APP.INI leads to APPQUZ.INI. The store's file
    // name must therefore end in a dot and three letters.
    QString name = ConfigIniFile()->FileName();
    name.chop(4);
    return plat::ciPath(name + "QUZ.INI");
}

// Stores a company's direct import settings in its section and copies three of them to the side
// file. False means that some step threw; the steps done before it are not undone, so the two
// files may then differ until a later save succeeds.
bool TGlobal::SaveDirectImportSettings(const QString& companyCode, const QString& quzImpDms, const QString& dmsExtn,
                                       const QString& enterpriseId, const QString& storeId, bool multiStore) {
    try {
        SetQuzImpDms(companyCode, quzImpDms);
        SetDMSExtn(companyCode, dmsExtn);
        SetEnterpriseID(companyCode, enterpriseId);
        SetStoreID(companyCode, storeId);
        SetMultiStoreDirectImport(companyCode, multiStore);
        // With no import type the side file is left as it is, and a section written earlier
        // remains there. EraseQuzIniSection is the way to remove it.
        if (!quzImpDms.trimmed().isEmpty()) {
            TQELIniFile quz(0, QString(), QuzIniFileName());
            // The section name is the company code directly followed by the extension. A changed
            // extension therefore writes a new section and does not touch the former one.
            const QString section = companyCode + dmsExtn;
            quz.WriteString(section, QStringLiteral("Ent"), enterpriseId);
            quz.WriteString(section, QStringLiteral("Store"), storeId);
            quz.WriteBool(section, QStringLiteral("MultiStore"), multiStore);
        }
    } catch (const std::exception&) {
        // The reason for the failure is not passed on; the caller learns just that the save did
        // not complete.
        return false;
    }
    return true;
}

// Reads the copy that SaveDirectImportSettings made. All three results are assigned: a missing
// section or entry gives empty texts and false, whatever the variables held before.
void TGlobal::ReadQuzIniStore(const QString& companyCode, const QString& dmsExtn, QString& ent, QString& store,
                              bool& multiStore) const {
    TQELIniFile quz(0, QString(), QuzIniFileName());
    const QString section = companyCode + dmsExtn;
    ent = quz.ReadString(section, QStringLiteral("Ent"), QString());
    store = quz.ReadString(section, QStringLiteral("Store"), QString());
    multiStore = quz.ReadBool(section, QStringLiteral("MultiStore"), false);
}

// Needs the extension the section was saved under. When an extension changes, erase with the
// former one, as the new one names a different section.
void TGlobal::EraseQuzIniSection(const QString& companyCode, const QString& dmsExtn) {
    TQELIniFile quz(0, QString(), QuzIniFileName());
    quz.EraseSection(companyCode + dmsExtn);
}

QString TGlobal::BrelgateIniFileName() {
    // Without a data root every data folder is relative, and so is this file.
    const QString root = AppPaths && !AppPaths->DataRoot.isEmpty() ? AddBackslash(AppPaths->DataRoot) : "./";
    // The root must end in a separator before the name is joined to it; AddBackslash sees to that
    // for DataRoot, and "./" has its own.
    return plat::ciPath(root + "Brelgate.ini");
}

// This flag is kept in the ini file of the data root and not in the configuration store, so it has
// no TSettingKey and get and put do not reach it.
void TGlobal::SetCanLoadDocs(bool value) {
    TQELIniFile brelgate(0, QString(), BrelgateIniFileName());
    brelgate.WriteBool(QStringLiteral("LOADDOCs"), QStringLiteral("CanLoad"), value);
}

