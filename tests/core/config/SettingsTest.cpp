#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::TempDataRoot;
using testing_support::writeFile;

namespace {

const QDateTime Now(QDate(2026, 12, 13), QTime(10, 30));

// A fresh station: temporary data root, the string library's version texts,
// a fixed clock and no store open yet.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(root_.path() + "/prog");
        paths_ = std::make_unique<TQELApplication>(root_.path() + "/prog/plovan", root_.path());
        oldPaths_ = AppPaths;
        AppPaths = paths_.get();
        FreeIniFiles();
        writeFile(root_.path() + "/prog/WOXSR.txt",
                  "[STRINGTABLE]\r\n19002=  Plovan 5.12a  \r\n19003=PLOVANMD-APPLICATION-CODE\r\n"
                  "19005=PLOVAN 5.12a build 7 of the twelfth of December\r\n");
        lib_ = TStringLibrary::load(root_.path() + "/prog/WOXSR.txt");
        oldLib_ = StringLib;
        StringLib = lib_.get();
        settings_.SetActiveCompanySource([this] { return company_; });
    }
    void TearDown() override {
        StringLib = oldLib_;
        FreeIniFiles();
        AppPaths = oldPaths_;
    }

    QString dataRoot() const { return paths_->DataRoot; }
    QString configPath() const { return dataRoot() + "PLCONFIG.INI"; }
    // What the file on disk holds, read by an object of its own.
    QString stored(const QString& section, const QString& key) const {
        TQELIniFile file(0, "", configPath());
        return file.ReadString(section, key, "<missing>");
    }

    TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    plat::ScopedFixedClock clock_{Now};
    std::unique_ptr<TQELApplication> paths_;
    TQELApplication* oldPaths_ = nullptr;
    std::unique_ptr<TStringLibrary> lib_;
    StringModule oldLib_ = nullptr;
    TActiveCompanyRef company_{"COMP1", 0};
    TGlobal settings_;
};

} // namespace

TEST_F(SettingsStore, AFreshStoreGivesTheDefaults) {
    TGlobal& s = settings_;
    EXPECT_EQ(s.StationType(), 0);
    EXPECT_TRUE(s.LaserRegCert());
    EXPECT_EQ(s.ImportType(), "False");
    EXPECT_EQ(s.DoWelcome(), "True");
    EXPECT_TRUE(s.WelcomePending());
    EXPECT_EQ(s.ImportExtension(), "REY");
    EXPECT_EQ(s.DefaultImportTransType_New(), "X");
    EXPECT_EQ(s.DirImpDefaultImportBy(), "SN");
    EXPECT_EQ(s.ImportDir(), paths_->QelImportDir);
    EXPECT_EQ(s.NextDailyProcessingTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0, 2, 592)));
    EXPECT_EQ(s.LastDateProcessed(), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    EXPECT_EQ(s.POInventoryType(), -1);
    EXPECT_EQ(s.InventoryPurgeDays(), 5);
    EXPECT_EQ(s.LogsPurgeDays(), 50);
    EXPECT_EQ(s.AddColumnsToTable(), 2);
    EXPECT_EQ(s.MaxDocSize(), 1024);
    EXPECT_TRUE(s.HoverHelp());
    EXPECT_FALSE(s.EnhancedExceptionHandling());
    EXPECT_EQ(s.AcctIntrfcType(), "");
    EXPECT_EQ(s.PendingDealsProcessDate("COMP1"), QDate(2026, 12, 12));
    EXPECT_EQ(s.UnSubImgDealsDate("COMP1"), QDate(2026, 12, 12));
    EXPECT_EQ(s.QuzImpDms("COMP1"), "");
    EXPECT_FALSE(s.MultiStoreDirectImport("COMP1"));
    EXPECT_EQ(s.Role, "");
    EXPECT_EQ(s.LogSizeTotal, 0);
    // Reading defaults writes nothing.
    EXPECT_FALSE(QFileInfo::exists(configPath()));

    // Every key of the registry reads its default from a fresh store.
    for (const TSettingKey* key : TGlobal::Keys()) {
        if (!key->defaultValue || key->scope == TSettingScope::StationType)
            continue;
        const QString section = key->scope == TSettingScope::Company ? "COMP1" : "";
        const QVariant def = TGlobal::DefaultOf(*key);
        const QVariant read = ConfigIniFile()->ReadValue(key->name, key->kind, def, section);
        if (key->kind == ivString)
            EXPECT_EQ(read.toString(), progfmt::VariantToStr(def)) << key->name;
        else
            EXPECT_EQ(read, def) << key->name;
    }
    EXPECT_FALSE(QFileInfo::exists(configPath()));
}

// Each named setter writes its own key and its getter reads it back.
TEST_F(SettingsStore, EveryAccessorPairUsesItsOwnKey) {
    struct Case {
        const char* key;
        std::function<void(TGlobal&)> set;
        std::function<QVariant(const TGlobal&)> get;
        QVariant expected;
        const char* text;
    };
#define INT_CASE(K, V) Case{#K, [](TGlobal& g) { g.Set##K(V); }, [](const TGlobal& g) { return QVariant(g.K()); }, V, #V}
#define BOOL_CASE(K, V)                                                                                              \
    Case{#K, [](TGlobal& g) { g.Set##K(V); }, [](const TGlobal& g) { return QVariant(g.K()); }, V, (V) ? "1" : "0"}
#define TEXT_CASE(K, V)                                                                                              \
    Case{#K, [](TGlobal& g) { g.Set##K(V); }, [](const TGlobal& g) { return QVariant(g.K()); }, QString(V), V}
    const std::vector<Case> cases = {
        INT_CASE(ActiveCompanyId, 7), TEXT_CASE(UserID, "CLERK1"), INT_CASE(RegProcType_New, 2), INT_CASE(FilePurgeDays, 90), INT_CASE(ReportsPurgeDays, 120),
        INT_CASE(InventoryPurgeDays, 20), INT_CASE(RegPurgeDays, 150), INT_CASE(InquiryPurgeDays, 90),
        INT_CASE(AcctPurgeDays, 45),
        INT_CASE(TempTagPurgeDays, 30), INT_CASE(LogsPurgeDays, 15), INT_CASE(MaxLogSize, 9),
        INT_CASE(FileDateTimeCompare, 0), TEXT_CASE(ImportDir, "/srv/imports/"), TEXT_CASE(ImportExtension, "ADP"),
        BOOL_CASE(FnIImport, true), TEXT_CASE(ImportType, "D"), TEXT_CASE(DefaultImportTransType_New, "SR"),
        TEXT_CASE(ImportDialogSelection, "Control,Own1Type"), BOOL_CASE(ImportDialogSetting, true),
        BOOL_CASE(ImportFlushAfter, true), TEXT_CASE(ImportXMLFile, "map.xml"), BOOL_CASE(ImportXMLLogging, true),
        TEXT_CASE(ImportXSLTFile, "Kvd_ADP.xslt"), INT_CASE(WeightImport, 3),
        TEXT_CASE(DirImpDefaultImportTransType, "LR"), TEXT_CASE(DirImpDefaultImportBy, "DN"),
        BOOL_CASE(GhostedSystemSecurity, true), INT_CASE(InquiryPrint, 1), INT_CASE(PreloadPrint, 0),
        TEXT_CASE(RTCFilter, "A,B"), INT_CASE(PullTicketCopies, 4), INT_CASE(VR18Copies, 5), INT_CASE(VR28Copies, 6),
        INT_CASE(ReceiptCopies, 8), BOOL_CASE(ReportPrinterPrintPullTicket, false),
        BOOL_CASE(ReportPrinterPrintReceipt, false), BOOL_CASE(ReportPrinterPrintVR18, true),
        BOOL_CASE(ReportPrinterPrintVR3, true), BOOL_CASE(ReportPrinterPrintVR28, true),
        BOOL_CASE(ReportPrinterPrintVR5, true), BOOL_CASE(ReportPrinterPrintVR9, true), BOOL_CASE(LaserRegCert, false),
        BOOL_CASE(PrintBundleMVAReceipt, false), BOOL_CASE(PrintBundle30DayMetalTag, false),
        BOOL_CASE(UpdateSuccess, true), TEXT_CASE(DoWelcome, "Plovan 5.12a"), BOOL_CASE(HoverHelp, false),
        BOOL_CASE(FWFWS, true), TEXT_CASE(LeaseRegPeriod, "24"), BOOL_CASE(UseEnhancedVehicleBodyClass, false),
        BOOL_CASE(TempTagExtension, true), BOOL_CASE(TempTagFeeEstimate, true), BOOL_CASE(RetainTrans, true),
        BOOL_CASE(RemoveUnusedCorrection, false), INT_CASE(POInventoryType, 2), INT_CASE(MaxDocDpi, 300),
        INT_CASE(MaxDocSize, 2048), INT_CASE(MaxDocDimention, 1500), INT_CASE(CompanyTableUpdate, 0),
        INT_CASE(OldPoClear, 0), INT_CASE(MigrateRegt2, 0), INT_CASE(AddColumnsToTable, 4),
        INT_CASE(UpdateTaxData, 1), INT_CASE(TableRecreateWithData, 2),
        Case{"dispsticker", [](TGlobal& g) { g.SetDispSticker(true); },
             [](const TGlobal& g) { return QVariant(g.DispSticker()); }, true, "1"},
    };
#undef INT_CASE
#undef BOOL_CASE
#undef TEXT_CASE
    for (const Case& c : cases) {
        c.set(settings_);
        EXPECT_EQ(stored("APPLICATION", c.key), c.text) << c.key;
        EXPECT_EQ(c.get(settings_), c.expected) << c.key;
    }
    // No two setters share a key: every key written is there once.
    TQELIniFile file(0, "", configPath());
    EXPECT_EQ(file.ReadSection("APPLICATION").size(), static_cast<qsizetype>(cases.size()));
    // The station's own role lives in its own section only.
    settings_.SetStationType(3);
    EXPECT_EQ(stored(TGlobal::StationSection(), "StationType"), "3");
    EXPECT_EQ(stored("APPLICATION", "StationType"), "<missing>");
    EXPECT_EQ(settings_.StationType(), 3);
}

namespace {

const char* const kOtherStationRoot = "PLOVAN_SETTINGS_OTHER_STATION_ROOT";
const char* const kOtherStationChoice = "PLOVAN_SETTINGS_OTHER_STATION_CHOICE";

// Another station named `station` (a process of its own) on the data root of
// `common`: it chooses company `choice` (0: chooses none) and answers the
// company it then works in, or -1 when it did not answer.
int otherStationCompany(const QString& common, const QString& station, int choice) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOtherStationRoot, common);
    env.insert(kOtherStationChoice, QString::number(choice));
    env.insert("PLOVAN_STATION", station);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SettingsOtherStation.*"});
    if (!other.waitForFinished(60000))
        return -1;
    const QByteArray out = other.readAllStandardOutput();
    const qsizetype at = out.indexOf("COMPANY=");
    return at < 0 ? -1 : out.mid(at + 8, out.indexOf('\n', at) - at - 8).toInt();
}

} // namespace

TEST(SettingsOtherStation, ChoosesItsCompany) {
    const QString common = qEnvironmentVariable(kOtherStationRoot);
    if (common.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    TQELApplication paths(common + "/prog/plovan", common);
    AppPaths = &paths;
    FreeIniFiles();
    {
        TGlobal settings;
        if (const int choice = qEnvironmentVariableIntValue(kOtherStationChoice); choice > 0)
            settings.SetActiveCompanyId(choice);
        printf("COMPANY=%d\n", settings.ActiveCompanyId());
    }
    FreeIniFiles();
    AppPaths = nullptr;
}

// Stations sharing a data root each work in the company they chose: another
// station choosing its company leaves this station's as it was. A station
// without a choice of its own starts with the last choice of any station,
// and so does the first start after a version that kept only that one.
TEST_F(SettingsStore, EachStationKeepsTheCompanyItChose) {
    writeFile(configPath(), "[APPLICATION]\r\nActiveCompanyId=3\r\n"); // as an older version left it
    EXPECT_EQ(settings_.ActiveCompanyId(), 3);
    EXPECT_EQ(otherStationCompany(root_.path(), "DESK2", 0), 3);
    settings_.SetActiveCompanyId(1);
    EXPECT_EQ(otherStationCompany(root_.path(), "DESK2", 2), 2);
    EXPECT_EQ(settings_.ActiveCompanyId(), 1);
    EXPECT_EQ(otherStationCompany(root_.path(), "DESK2", 0), 2);
    EXPECT_EQ(otherStationCompany(root_.path(), "DESK3", 0), 2); // a new station
    settings_.SetActiveCompanyId(4);
    EXPECT_EQ(otherStationCompany(root_.path(), "DESK2", 0), 2);
    EXPECT_EQ(stored("Station DESK2", "ActiveCompanyId"), "2");
    EXPECT_EQ(stored("APPLICATION", "ActiveCompanyId"), "4");
}

namespace {

const char* const kOtherStationUser = "PLOVAN_SETTINGS_OTHER_STATION_USER";
const char* const kOtherStationType = "PLOVAN_SETTINGS_OTHER_STATION_TYPE";

// Another station named `station` (a process of its own) on the data root of
// `common`: it logs on as `user` and takes the role `type` (empty and -1:
// neither) and answers "<user> <type>" as it then reads them, or "" when it
// did not answer.
QString otherStationUserAndType(const QString& common, const QString& station, const QString& user, int type) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOtherStationRoot, common);
    env.insert(kOtherStationUser, user);
    env.insert(kOtherStationType, QString::number(type));
    env.insert("PLOVAN_STATION", station);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SettingsOtherStation.LogsOnAndTakesItsRole"});
    if (!other.waitForFinished(60000))
        return {};
    const QByteArray out = other.readAllStandardOutput();
    const qsizetype at = out.indexOf("STATION=");
    return at < 0 ? QString() : QString::fromUtf8(out.mid(at + 8, out.indexOf('\n', at) - at - 8));
}

} // namespace

TEST(SettingsOtherStation, LogsOnAndTakesItsRole) {
    const QString common = qEnvironmentVariable(kOtherStationRoot);
    if (common.isEmpty() || !qEnvironmentVariableIsSet(kOtherStationType))
        GTEST_SKIP() << "started only as the other station";
    TQELApplication paths(common + "/prog/plovan", common);
    AppPaths = &paths;
    FreeIniFiles();
    {
        TGlobal settings;
        if (const QString user = qEnvironmentVariable(kOtherStationUser); !user.isEmpty())
            settings.SetUserID(user);
        if (const int type = qEnvironmentVariableIntValue(kOtherStationType); type >= 0)
            settings.SetStationType(type);
        printf("STATION=%s %d\n", qPrintable(settings.UserID()), settings.StationType());
    }
    FreeIniFiles();
    AppPaths = nullptr;
}

// Stations sharing a data root each keep their own role and the user of
// their own last log-on (the user every host call of the station goes
// with): another station logging on or taking another role leaves this
// station's as they were. A station without values of its own starts with
// the last user of any station, and with the role a version that kept one
// for every station left: never with another station's later role.
TEST_F(SettingsStore, EachStationKeepsItsRoleAndTheUserOfItsLastLogOn) {
    writeFile(configPath(), "[APPLICATION]\r\nUserID=CLERK\r\nStationType=2\r\n"); // as an older version left it
    EXPECT_EQ(settings_.UserID(), "CLERK");
    EXPECT_EQ(settings_.StationType(), 2);
    EXPECT_EQ(otherStationUserAndType(root_.path(), "DESK2", "", -1), "CLERK 2");
    settings_.SetUserID("ALICE");
    settings_.SetStationType(1);
    EXPECT_EQ(otherStationUserAndType(root_.path(), "DESK2", "BOB", 3), "BOB 3");
    EXPECT_EQ(settings_.UserID(), "ALICE");
    EXPECT_EQ(settings_.StationType(), 1);
    EXPECT_EQ(otherStationUserAndType(root_.path(), "DESK2", "", -1), "BOB 3");
    EXPECT_EQ(otherStationUserAndType(root_.path(), "DESK3", "", -1), "BOB 2"); // a new station
    settings_.SetUserID("CAROL");
    EXPECT_EQ(otherStationUserAndType(root_.path(), "DESK2", "", -1), "BOB 3");
    EXPECT_EQ(stored("Station DESK2", "UserID"), "BOB");
    EXPECT_EQ(stored("Station DESK2", "StationType"), "3");
    EXPECT_EQ(stored("APPLICATION", "UserID"), "CAROL");
    EXPECT_EQ(stored("APPLICATION", "StationType"), "2");
    // The accounting interface is the one of this station's own type.
    settings_.SetAcctIntrfcType("ADP");
    EXPECT_EQ(stored("APPLICATION", "AcctIntrfcType1"), "ADP");
}

// Each station sharing a data root keeps its own nightly schedule and the
// day of its last nightly run: another station's run moving its own leaves
// this station's as it was, so each station's night comes at its own time.
// A station without its own starts from the data root's: the one a version
// that kept one schedule for every station left, or else the first one any
// station stored; never another station's later one.
TEST_F(SettingsStore, EachStationKeepsItsOwnNightlyScheduleAndLastRun) {
    using testing_support::ScopedStation;
    const QDateTime shared(QDate(2026, 12, 13), QTime(0, 0, 2, 592));
    // As an older version left them, due for both stations.
    writeFile(configPath(), "[APPLICATION]\r\nNextDailyProcessingTime=12/13/2026 12:00:02.592 AM\r\n"
                            "LastDateProcessed=12/12/2026\r\n");
    const QDateTime oneNext(QDate(2026, 12, 14), QTime(0, 0));
    {
        ScopedStation one("DESK1");
        EXPECT_EQ(settings_.NextDailyProcessingTime(), shared);
        // DESK1's night ran: its schedule and last run move on.
        settings_.SetNextDailyProcessingTime(oneNext);
        settings_.SetLastDateProcessed(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    }
    {
        ScopedStation two("DESK2");
        EXPECT_EQ(settings_.NextDailyProcessingTime(), shared); // still due
        EXPECT_EQ(settings_.LastDateProcessed(), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
        settings_.SetNextDailyProcessingTime(QDateTime(QDate(2026, 12, 14), QTime(3, 0)));
    }
    {
        ScopedStation one("DESK1");
        EXPECT_EQ(settings_.NextDailyProcessingTime(), oneNext.addMSecs(TGlobal::NextDailyOffsetMs));
        EXPECT_EQ(settings_.LastDateProcessed(), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    }
    EXPECT_EQ(stored("APPLICATION", "NextDailyProcessingTime"), "12/13/2026 12:00:02.592 AM");
    EXPECT_EQ(stored("Station DESK2", "NextDailyProcessingTime"), "12/14/2026 3:00:02.592 AM");

    // A fresh data root: the first schedule stored is the data root's too,
    // and no later one is.
    writeFile(configPath(), "");
    {
        ScopedStation one("DESK1");
        settings_.SetNextDailyProcessingTime(oneNext);
        settings_.SetNextDailyProcessingTime(oneNext.addDays(1));
    }
    ScopedStation three("DESK3");
    EXPECT_EQ(settings_.NextDailyProcessingTime(), oneNext.addMSecs(TGlobal::NextDailyOffsetMs));
}

// The prompts before a temporary tag or a salvage certificate prints are
// each station's own, as its printers are: one station ticking or clearing
// one leaves the other stations' as they were. A station without its own
// starts from the one a version that kept one for every station left.
TEST_F(SettingsStore, EachStationKeepsItsOwnPrinterPrompts) {
    using testing_support::ScopedStation;
    const struct {
        const char* key;
        bool (TGlobal::*get)() const;
        void (TGlobal::*set)(bool);
    } prompts[] = {
        {"TempTagPrinterPrompt", &TGlobal::TempTagPrinterPrompt, &TGlobal::SetTempTagPrinterPrompt},
        {"SalvCertPrinterPrompt", &TGlobal::SalvCertPrinterPrompt, &TGlobal::SetSalvCertPrinterPrompt},
    };
    for (const auto& prompt : prompts) {
        // As an older version left it, for every station.
        writeFile(configPath(), QByteArray("[APPLICATION]\r\n") + prompt.key + "=1\r\n");
        {
            ScopedStation one("DESK1");
            EXPECT_TRUE((settings_.*prompt.get)()) << prompt.key;
            (settings_.*prompt.set)(false);
            EXPECT_FALSE((settings_.*prompt.get)()) << prompt.key;
        }
        {
            ScopedStation two("DESK2");
            EXPECT_TRUE((settings_.*prompt.get)()) << prompt.key; // still the older version's
            (settings_.*prompt.set)(false);
            (settings_.*prompt.set)(true);
        }
        {
            ScopedStation one("DESK1");
            EXPECT_FALSE((settings_.*prompt.get)()) << prompt.key;
        }
        EXPECT_EQ(stored("APPLICATION", prompt.key), "1") << prompt.key;
        EXPECT_EQ(stored("Station DESK1", prompt.key), "0") << prompt.key;
        EXPECT_EQ(stored("Station DESK2", prompt.key), "1") << prompt.key;
        // A fresh data root: none until a station ticks its own.
        writeFile(configPath(), "");
        ScopedStation three("DESK3");
        EXPECT_FALSE((settings_.*prompt.get)()) << prompt.key;
    }
}

TEST_F(SettingsStore, CompanyKeysLiveInTheCompanysSection) {
    TGlobal& s = settings_;
    s.SetEnterpriseID("COMP1", "EMD0001");
    s.SetStoreID("COMP1", "S1");
    s.SetQuzImpDms("COMP1", "ADP");
    s.SetMultiStoreDirectImport("COMP1", true);
    s.SetDMSExtn("COMP1", "ADP");
    s.SetPendingDealsProcessDate("COMP1", QDate(2026, 12, 13));
    s.SetUnSubImgDealsDate("COMP1", QDate(2026, 11, 30));
    s.SetUnSubImgDealsCnt("COMP1", 4);
    s.SetDMSExtn("COMP2", "REY");
    // The day a night fetched the company's recoveries through: none until
    // one did; whichever station reads it.
    EXPECT_FALSE(s.RecoveriesFetchedThrough("COMP1").isValid());
    s.SetRecoveriesFetchedThrough("COMP1", QDate(2026, 12, 15));
    EXPECT_EQ(stored("COMP1", "RecoveriesFetchedThrough"), "12/15/2026");
    EXPECT_EQ(s.RecoveriesFetchedThrough("COMP1"), QDate(2026, 12, 15));
    EXPECT_FALSE(s.RecoveriesFetchedThrough("COMP2").isValid());
    EXPECT_EQ(stored("COMP1", "EnterpriseID"), "EMD0001");
    EXPECT_EQ(stored("COMP1", "PendingDealsProcessDate"), "12/13/2026");
    EXPECT_EQ(stored("COMP1", "MultiStoreDirectImport"), "1");
    EXPECT_EQ(stored("APPLICATION", "DMSExtn"), "<missing>");
    EXPECT_EQ(s.EnterpriseID("comp1"), "EMD0001");
    EXPECT_EQ(s.StoreID("COMP1"), "S1");
    EXPECT_EQ(s.QuzImpDms("COMP1"), "ADP");
    EXPECT_TRUE(s.MultiStoreDirectImport("COMP1"));
    EXPECT_EQ(s.DMSExtn("COMP1"), "ADP");
    EXPECT_EQ(s.DMSExtn("COMP2"), "REY");
    EXPECT_EQ(s.DMSExtn("COMP3"), "");
    EXPECT_EQ(s.PendingDealsProcessDate("COMP1"), QDate(2026, 12, 13));
    EXPECT_EQ(s.UnSubImgDealsDate("COMP1"), QDate(2026, 11, 30));
    EXPECT_EQ(s.UnSubImgDealsCnt("COMP1"), 4);
    EXPECT_EQ(s.UnSubImgDealsCnt("COMP2"), 0);
}

TEST_F(SettingsStore, NextDailyProcessingTimeGainsTheOffsetOnEveryStoreWithoutDrift) {
    const QDateTime start(QDate(2026, 12, 12), QTime(2, 0));
    settings_.SetNextDailyProcessingTime(start);
    EXPECT_EQ(stored("APPLICATION", "NextDailyProcessingTime"), "12/12/2026 2:00:02.592 AM");
    EXPECT_EQ(settings_.NextDailyProcessingTime(), QDateTime(QDate(2026, 12, 12), QTime(2, 0, 2, 592)));
    for (int i = 2; i <= 25; ++i)
        settings_.SetNextDailyProcessingTime(settings_.NextDailyProcessingTime());
    EXPECT_EQ(settings_.NextDailyProcessingTime(), start.addMSecs(25 * 2592));
}

TEST_F(SettingsStore, QuirksOfTheStoredValues) {
    TGlobal& s = settings_;
    // "ReyBatch" is renamed in the store when read.
    s.SetQuzImpDms("COMP1", "ReyBatch");
    EXPECT_EQ(s.QuzImpDms("COMP1"), "ReynoldsDirect");
    EXPECT_EQ(stored("COMP1", "QUZIMPDMS"), "ReynoldsDirect");

    // Direct-import defaults. No deal type chosen is stored as none, and the
    // "SN" earlier versions stored for none (the stock-number look-up's
    // code, no deal type) reads as none.
    s.SetDirImpDefaultImportTransType("XI");
    s.SetDirImpDefaultImportTransType("");
    EXPECT_EQ(stored("APPLICATION", "DirImpDefaultImportTransType"), "");
    EXPECT_EQ(s.DirImpDefaultImportTransType(), "");
    ConfigIniFile()->WriteValue("DirImpDefaultImportTransType", "SN", ivString);
    EXPECT_EQ(s.DirImpDefaultImportTransType(), "");
    s.SetDirImpDefaultImportTransType("NR");
    EXPECT_EQ(s.DirImpDefaultImportTransType(), "NR");
    ConfigIniFile()->WriteValue("DirImpDefaultImportBy", "", ivString);
    EXPECT_EQ(s.DirImpDefaultImportBy(), "SN");

    // The accounting interface is kept per station type.
    s.SetStationType(2);
    s.SetAcctIntrfcType("ADP");
    EXPECT_EQ(stored("APPLICATION", "AcctIntrfcType2"), "ADP");
    s.SetStationType(0);
    EXPECT_EQ(s.AcctIntrfcType(), "");
    s.SetAcctIntrfcType("RR");
    EXPECT_EQ(stored("APPLICATION", "AcctIntrfcType0"), "RR");
    s.SetStationType(2);
    EXPECT_EQ(s.AcctIntrfcType(), "ADP");

    // The welcome is pending until the version text is stored.
    s.SetDoWelcome(s.VersionText());
    EXPECT_FALSE(s.WelcomePending());
}

TEST_F(SettingsStore, MDIDDateIsWrittenOnFirstReadAndComparedWithNow) {
    EXPECT_TRUE(settings_.MDIDDateReached());
    EXPECT_EQ(stored("APPLICATION", "MDIDDate"), "12/04/2021 12:00:01 AM");
    clock_->set(QDateTime(QDate(2021, 12, 4), QTime(0, 0, 1)));
    EXPECT_FALSE(settings_.MDIDDateReached());
    clock_->set(QDateTime(QDate(2021, 12, 4), QTime(0, 0, 2)));
    EXPECT_TRUE(settings_.MDIDDateReached());
    // The key is set by hand at the station.
    ConfigIniFile()->WriteValue("MDIDDate", QDateTime(QDate(2030, 1, 1), QTime(0, 0)), ivDateTime);
    EXPECT_FALSE(settings_.MDIDDateReached());
}

TEST_F(SettingsStore, Skip1812DateFollowsTheKeyOrTheDate) {
    clock_->set(QDateTime(QDate(2010, 6, 13), QTime(23, 59)));
    EXPECT_FALSE(settings_.Skip1812Date());
    // The key is set by hand at the station.
    ConfigIniFile()->WriteValue("Skip1812Date", true, ivBoolean);
    EXPECT_TRUE(settings_.Skip1812Date());
    ConfigIniFile()->WriteValue("Skip1812Date", false, ivBoolean);
    clock_->set(QDateTime(QDate(2010, 6, 14), QTime(0, 0)));
    EXPECT_TRUE(settings_.Skip1812Date());
}

TEST_F(SettingsStore, AGetterMovesAnOldRegistryValue) {
    writeFile(dataRoot() + "REGISTRY.INI", "[\\Software\\QEL\\plovan]\r\nStationType=3\r\nMaxLogSize=big\r\n");
    EXPECT_EQ(settings_.StationType(), 3);
    EXPECT_EQ(stored("APPLICATION", "StationType"), "3");
    EXPECT_THROW(settings_.MaxLogSize(), EConvertError);
}

TEST_F(SettingsStore, TextsOfTheStringLibrary) {
    EXPECT_EQ(settings_.VersionText(), "Plovan 5.12a");
    EXPECT_EQ(settings_.HostApplicationCode(), "PLOVANMD-APPLIC"); // 16 characters less the terminator
    EXPECT_EQ(settings_.ProgramVersion().size(), 26);
    EXPECT_EQ(settings_.HelpFileUrl(), QString(DefaultSupportSite) + "/HELP/PLOVAN0512A_CL.PDF");
}

TEST(SettingsHelpers, TextRoutines) {
    struct Year {
        const char* in;
        const char* out;
    };
    for (const Year& y : {Year{"", ""}, Year{"2019", "2019"}, Year{"19", "2019"}, Year{"50", "2050"},
                          Year{"51", "1951"}, Year{"7", "2007"}, Year{"AB", ""}, Year{"123", "123"},
                          Year{"abcd", "abcd"}})
        EXPECT_EQ(TGlobal::ExpandYear(y.in), y.out) << y.in;

    EXPECT_EQ(TGlobal::MaskCustomerId("123456789"), "XXXXX6789");
    EXPECT_EQ(TGlobal::MaskCustomerId("1234"), "1234");
    EXPECT_EQ(TGlobal::MaskCustomerId(""), "");

    EXPECT_TRUE(TGlobal::IsPositiveNumber("3"));
    EXPECT_FALSE(TGlobal::IsPositiveNumber("0"));
    EXPECT_FALSE(TGlobal::IsPositiveNumber("x"));
    EXPECT_TRUE(TGlobal::ShowAFBand("AF", ""));
    EXPECT_TRUE(TGlobal::ShowAFBand("", "2"));
    EXPECT_FALSE(TGlobal::ShowAFBand("AB", "0"));

    EXPECT_EQ(TGlobal::YyyymmddToDate("20200531"), QDate(2020, 5, 31));
    EXPECT_THROW(TGlobal::YyyymmddToDate("20201340"), EConvertError);
    EXPECT_THROW(TGlobal::YyyymmddToDate(""), EConvertError);

    TGlobal g;
    for (const char* role : {"YN", "YNX", "Y", ""}) {
        g.SetRole(role);
        EXPECT_EQ(g.Role.size(), 2) << role;
    }
    g.SetRole("YNX");
    EXPECT_EQ(g.Role, "YN");
    g.SetRole("Y");
    EXPECT_EQ(g.Role, " Y");

    EXPECT_EQ(TGlobal::AtListToLines("A|1@B|2@"), "A|1\r\nB|2\r\n");
    EXPECT_EQ(TGlobal::AtListToLines("A@@B"), "A\r\n\r\nB\r\n");
    EXPECT_EQ(TGlobal::AtListToLines(""), "");
    EXPECT_EQ(TGlobal::AtListValues("A|1@B@C|2|3@"), "1\r\nB\r\n2|3\r\n");
    EXPECT_EQ(TGlobal::AtListValues(""), "");
    EXPECT_EQ(TGlobal::PipeFields2And3("a|b|c|d"), "b|c");
    EXPECT_EQ(TGlobal::PipeFields2And3("a|b"), "b|");
    EXPECT_EQ(TGlobal::PipeFields2And3("a"), "|");
    EXPECT_EQ(TGlobal::ShortCodeOf("MDA"), "MD");
    EXPECT_EQ(TGlobal::ShortCodeOf("M"), "ZZ");
    EXPECT_EQ(TGlobal::FlagOf("MDA"), "A");
    EXPECT_EQ(TGlobal::FlagOf("MD"), "");
    EXPECT_TRUE(TGlobal::AddressChangeAllowed());
}

TEST_F(SettingsStore, MvaDiscountByCompanyTypeAndDealDate) {
    struct Case {
        int type;
        qint64 tax;
        const char* body;
        qint64 expected;
    };
    for (const Case& c : {Case{3, 300000, "", 1200}, Case{3, 100000, "", 604}, Case{3, 497, "", 3},
                          Case{3, 1491, "", 9}, Case{3, 1657, "", 10}, Case{0, 100000, "20200601/X", 0},
                          Case{0, 100000, "20200531/X", 604}, Case{0, 100000, "20200531", 0},
                          Case{4, 100000, "20200531/X", 0}, Case{-1, 100000, "", 0}}) {
        company_.CompanyType = c.type;
        EXPECT_EQ(settings_.MvaDiscount(c.tax, c.body), c.expected) << c.type << " " << c.tax << " " << c.body;
    }
    company_.CompanyType = 0;
    EXPECT_THROW(settings_.MvaDiscount(100, "2020xx01/"), EConvertError);
}

TEST_F(SettingsStore, ImportSourceCodeAndTransTypeLists) {
    TGlobal& s = settings_;
    EXPECT_EQ(s.ImportSourceCode("M"), "MANM");
    EXPECT_EQ(s.ImportSourceCode(""), "MANM");
    s.SetImportType("F");
    EXPECT_EQ(s.ImportSourceCode("R"), "RC");
    s.SetImportXSLTFile("Kvd_REY.xslt");
    EXPECT_EQ(s.ImportSourceCode("R"), "RX");
    s.SetImportType("D");
    s.SetDMSExtn("COMP1", "ADP");
    EXPECT_EQ(s.ImportSourceCode("R"), "ADPD");
    s.SetDMSExtn("COMP1", "");
    s.SetQuzImpDms("COMP1", "ReynoldsDirect");
    writeFile(paths_->TblsDir + "QuzDirectImportExtn.txt",
              "QuzDealImportDesc=ADP,QuzDealImportType=ADP,Extn=ADP\r\n"
              "QuzDealImportDesc=\"Reynolds & Reynolds\",QuzDealImportType=ReynoldsDirect,Extn=REY\r\n");
    EXPECT_EQ(s.ImportSourceCode("R"), "REYD");
    QFile::remove(paths_->TblsDir + "QuzDirectImportExtn.txt");
    EXPECT_EQ(s.ImportSourceCode("R"), "D");

    const QStringList fni = s.ImportTransTypeList(1);
    EXPECT_EQ(fni, QStringList({"Title Registration|N", "Standard Renewal|SR", "60 Day Temp Tag|X",
                                "In-Transit|XI"}));
    EXPECT_EQ(s.ImportTransTypeList(0).size(), 6);
    EXPECT_EQ(s.ImportTransTypeList(0).first(), "Title Registration - New Issue|N");
    company_.CompanyType = 4;
    EXPECT_EQ(s.ImportTransTypeList(2).last(), "Salvage/Junk|");
    s.SetStationType(1);
    EXPECT_EQ(s.ImportTransTypeList(), fni);
}

TEST_F(SettingsStore, DirectImportSideFile) {
    TGlobal& s = settings_;
    EXPECT_EQ(TGlobal::QuzIniFileName(), dataRoot() + "PLCONFIGQUZ.INI");
    EXPECT_TRUE(s.SaveDirectImportSettings("COMP1", "ReynoldsDirect", "REY", "ENT9", "ST9", true));
    EXPECT_EQ(s.QuzImpDms("COMP1"), "ReynoldsDirect");
    EXPECT_EQ(s.DMSExtn("COMP1"), "REY");
    EXPECT_EQ(s.EnterpriseID("COMP1"), "ENT9");
    EXPECT_EQ(s.StoreID("COMP1"), "ST9");
    EXPECT_TRUE(s.MultiStoreDirectImport("COMP1"));
    EXPECT_EQ(readFile(dataRoot() + "PLCONFIGQUZ.INI"), "[COMP1REY]\r\nEnt=ENT9\r\nStore=ST9\r\nMultiStore=1\r\n");
    QString ent, store;
    bool multi = false;
    s.ReadQuzIniStore("COMP1", "REY", ent, store, multi);
    EXPECT_EQ(ent, "ENT9");
    EXPECT_EQ(store, "ST9");
    EXPECT_TRUE(multi);
    s.EraseQuzIniSection("COMP1", "REY");
    s.ReadQuzIniStore("COMP1", "REY", ent, store, multi);
    EXPECT_EQ(ent, "");
    EXPECT_FALSE(multi);

    // A blank dealer system leaves the side file alone.
    EXPECT_TRUE(s.SaveDirectImportSettings("COMP2", "  ", "ADP", "E", "S", false));
    EXPECT_FALSE(TQELIniFile(0, "", TGlobal::QuzIniFileName()).SectionExists("COMP2ADP"));

    // A store that cannot be written reports failure.
    FreeIniFiles();
    ConfigIniFileAt(root_.path() + "/no/such/folder");
    EXPECT_FALSE(s.SaveDirectImportSettings("COMP1", "ADP", "ADP", "E", "S", false));
}

TEST_F(SettingsStore, CanLoadDocsGoesToTheDataRootNotTheWorkingFolder) {
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root_.path());
    settings_.SetCanLoadDocs(false);
    QDir::setCurrent(cwd);
    EXPECT_EQ(readFile(dataRoot() + "Brelgate.ini"), "[LOADDOCs]\r\nCanLoad=0\r\n");
    EXPECT_FALSE(QFileInfo::exists(root_.path() + "/Brelgate.ini"));
    settings_.SetCanLoadDocs(true);
    EXPECT_EQ(readFile(dataRoot() + "Brelgate.ini"), "[LOADDOCs]\r\nCanLoad=1\r\n");
}

TEST(SettingsHelpers, LocalIPAddressIsEmptyOrDotted) {
    const QString address = TGlobal::LocalIPAddress();
    if (!address.isEmpty()) {
        EXPECT_EQ(address.count('.'), 3) << address.toStdString();
    }
}
