#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TRegistryStandIn.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/PlainFile.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TestTimeFactor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::TempDataRoot;
using testing_support::writeFile;

namespace {

// A station laid out in a temporary common data folder, program "plovan" in
// <tmp>/prog, with no store open yet.
class IniStore : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(root_.path() + "/prog");
        paths_ = std::make_unique<TQELApplication>(root_.path() + "/prog/plovan", root_.path());
        oldPaths_ = AppPaths;
        AppPaths = paths_.get();
        FreeIniFiles();
    }
    void TearDown() override {
        FreeIniFiles();
        AppPaths = oldPaths_;
    }

    QString dataRoot() const { return paths_->DataRoot; }
    QString configPath() const { return dataRoot() + "PLCONFIG.INI"; }
    QString registryPath() const { return dataRoot() + "REGISTRY.INI"; }
    QByteArray config() const { return readFile(configPath()); }
    void seedRegistry(const QByteArray& values) {
        writeFile(registryPath(), "[\\Software\\QEL\\plovan]\r\n" + values);
    }

    TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    std::unique_ptr<TQELApplication> paths_;
    TQELApplication* oldPaths_ = nullptr;
};

} // namespace

TEST_F(IniStore, FileNamesAndRegistryKey) {
    EXPECT_EQ(ConfigIniFile(), ConfigIni);
    EXPECT_EQ(ConfigIni->FileName(), configPath());
    EXPECT_EQ(ConfigIni->RegKey(), "\\Software\\QEL\\plovan");
    EXPECT_TRUE(ConfigIni->HasRegistry());
    EXPECT_EQ(ConfigIni->Registry()->FileName(), registryPath());
    EXPECT_EQ(AppIniFile()->FileName(), root_.path() + "/prog/PLWOX.INI");
    EXPECT_FALSE(AppIni->HasRegistry());
    EXPECT_EQ(ConfigIniFileAt("/elsewhere"), ConfigIni) << "an open store stays as it is";

    // Only the file-name part is upper-cased.
    EXPECT_EQ(TQELIniFile(0, "", "dmvforms.ini").FileName(), dataRoot() + "PLDMVFORMS.INI");
    EXPECT_EQ(TQELIniFile(1, "", "/some/Where/own.ini").FileName(), "/some/Where/own.ini");
    EXPECT_FALSE(TQELIniFile(1, "", "x.ini").HasRegistry()) << "only the store without a file name has one";
    EXPECT_EQ(TQELIniFile(1, "OTHER", "").RegKey(), "\\Software\\QEL\\OTHER");

    FreeIniFiles();
    TQELIniFile* at = ConfigIniFileAt(root_.path() + "/opt");
    EXPECT_EQ(at->FileName(), root_.path() + "/opt/PLCONFIG.INI");
    EXPECT_FALSE(at->HasRegistry());
    EXPECT_EQ(TQELIniFile::CreateInDir(0, root_.path())->FileName(), root_.path() + "/PLWOX.INI");
}

TEST_F(IniStore, AFileSpelledInAnotherCaseIsUsed) {
    writeFile(dataRoot() + "plconfig.ini", "[Application]\r\nStationType=3\r\n");
    EXPECT_EQ(ConfigIniFile()->FileName(), dataRoot() + "plconfig.ini");
    EXPECT_EQ(ConfigIni->ReadValue("StationType", ivInteger, 0).toInt(), 3);
}

TEST_F(IniStore, EveryKindRoundTripsThroughTheFile) {
    struct Case {
        TIniValueKind kind;
        QVariant value;
        const char* text;
        QVariant readBack;
    };
    const QDateTime exact(QDate(2026, 12, 12), QTime(2, 0, 2, 592));
    const std::vector<Case> cases = {
        {ivInteger, -42, "-42", -42},
        {ivInteger, 2147483647, "2147483647", 2147483647},
        {ivBoolean, true, "1", true},
        {ivBoolean, false, "0", false},
        {ivString, QString("Plovan Motors, Inc."), "Plovan Motors, Inc.", QString("Plovan Motors, Inc.")},
        {ivString, QString(), "", QString()},
        {ivString, true, "True", QString("True")},
        {ivFloat, 0.1, "0.1", 0.1},
        {ivDouble, -1234.5678, "-1234.5678", -1234.5678},
        {ivFloat, 1e20, "1e+20", 1e20},
        {ivDate, QDate(2021, 12, 4), "12/04/2021", QDate(2021, 12, 4)},
        {ivTime, QTime(0, 0, 1), "12:00:01 AM", QTime(0, 0, 1)},
        {ivTime, QTime(13, 5, 9, 7), "1:05:09.007 PM", QTime(13, 5, 9, 7)},
        {ivDateTime, exact, "12/12/2026 2:00:02.592 AM", exact},
        {ivDateTime, QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "01/02/2026", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
    };
    TQELIniFile* ini = ConfigIniFile();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString key = QString("Key%1").arg(i);
        ini->WriteValue(key, cases[i].value, cases[i].kind);
        // A second object reads what reached the disk.
        TQELIniFile other(0, "", configPath());
        EXPECT_EQ(other.ReadString("APPLICATION", key, "<none>"), cases[i].text) << i;
        EXPECT_EQ(other.ReadValue(key, cases[i].kind, QVariant()), cases[i].readBack) << i;
        EXPECT_EQ(ini->ReadValue(key, cases[i].kind, QVariant()), cases[i].readBack) << i;
    }
}

TEST_F(IniStore, MissingOrUnreadableValuesGiveTheDefault) {
    writeFile(configPath(), "[APPLICATION]\r\nNum=12abc\r\nFlt=x\r\nDay=13/45/2020\r\nBoolText=True\r\nHex=$1F\r\n");
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_EQ(ini->ReadValue("Num", ivInteger, 5).toInt(), 5);
    EXPECT_EQ(ini->ReadValue("Hex", ivInteger, 5).toInt(), 31);
    EXPECT_EQ(ini->ReadValue("Flt", ivFloat, 2.5).toDouble(), 2.5);
    EXPECT_EQ(ini->ReadValue("Day", ivDate, QDate(2001, 1, 1)).toDate(), QDate(2001, 1, 1));
    // The Boolean reader reads numbers: a text "True" is no number.
    EXPECT_FALSE(ini->ReadValue("BoolText", ivBoolean, false).toBool());
    EXPECT_EQ(ini->ReadValue("Absent", ivString, false).toString(), "False");
    EXPECT_EQ(ini->ReadValue("Absent", ivString, true).toString(), "True");
    EXPECT_EQ(ini->ReadValue("Absent", ivInteger, true).toInt(), 1);
    EXPECT_FALSE(ini->ReadValue("Absent", ivDateTime, QVariant()).toDateTime().isValid());
    EXPECT_EQ(ini->ReadValue("Absent", static_cast<TIniValueKind>(9), "d").toString(), "d");
    ini->WriteValue("Ignored", 1, static_cast<TIniValueKind>(8));
    EXPECT_FALSE(ini->KeyExists("APPLICATION", "Ignored"));
}

TEST_F(IniStore, SectionsAndKeysMatchWithoutCaseAndKeepTheirOrder) {
    const QByteArray original = "; station settings\r\n"
                                "[APPLICATION]\r\n"
                                "Zeta=1\r\n"
                                "  Alpha = \" padded \" \r\n"
                                "Mid=2\r\n"
                                "\r\n"
                                "[COMP1]\r\n"
                                "DMSExtn=REY\r\n";
    writeFile(configPath(), original);
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_EQ(ini->ReadValue("alpha", ivString, "", "application").toString(), " padded ");
    EXPECT_EQ(ini->ReadValue("dmsextn", ivString, "", "comp1").toString(), "REY");
    EXPECT_EQ(ini->ReadValue("ZETA", ivInteger, 0).toInt(), 1) << "an empty section is [APPLICATION]";
    EXPECT_EQ(ini->ReadSection("Application"), QStringList({"Zeta", "Alpha", "Mid"}));

    ini->WriteValue("zeta", 9, ivInteger, "Application");
    ini->WriteValue("New", "n", ivString);
    ini->WriteValue("Store", "s", ivString, "comp1");
    ini->WriteValue("Own", "o", ivString, "COMP2");
    EXPECT_EQ(config(), "; station settings\r\n"
                        "[APPLICATION]\r\n"
                        "Zeta=9\r\n"
                        "  Alpha = \" padded \" \r\n"
                        "Mid=2\r\n"
                        "New=n\r\n"
                        "\r\n"
                        "[COMP1]\r\n"
                        "DMSExtn=REY\r\n"
                        "Store=s\r\n"
                        "\r\n"
                        "[COMP2]\r\n"
                        "Own=o\r\n");
    EXPECT_EQ(ini->ReadSections(), QStringList({"APPLICATION", "COMP1", "COMP2"}));

    ini->EraseSection("comp1");
    ini->DeleteKey("APPLICATION", "mid");
    EXPECT_EQ(ini->ReadSections(), QStringList({"APPLICATION", "COMP2"}));
    EXPECT_EQ(ini->ReadSectionValues("APPLICATION"), QStringList({"Zeta=9", "Alpha= padded ", "New=n"}));
}

TEST_F(IniStore, ALineBreakInAValueCannotStartAKeyOfItsOwn) {
    TQELIniFile* ini = ConfigIniFile();
    ini->WriteValue("UserID", "BOB\r\nStationType=4\n[X]", ivString);
    EXPECT_EQ(ini->ReadValue("StationType", ivInteger, 0).toInt(), 0);
    EXPECT_FALSE(ini->SectionExists("X"));
    EXPECT_EQ(ini->ReadValue("UserID", ivString, "").toString(), "BOB StationType=4 [X]");
}

TEST_F(IniStore, AChangeMadeByAnotherWriterIsReadAfresh) {
    TQELIniFile* ini = ConfigIniFile();
    ini->WriteValue("StationType", 1, ivInteger);
    TQELIniFile other(0, "", configPath());
    other.WriteInteger("APPLICATION", "StationType", 2);
    EXPECT_EQ(ini->ReadValue("StationType", ivInteger, 0).toInt(), 2);
    QFile::remove(configPath());
    EXPECT_EQ(ini->ReadValue("StationType", ivInteger, 7).toInt(), 7);
    // Writes of equal size in quick succession are told apart as well.
    for (int i = 0; i < 6; ++i) {
        TQELIniFile& writer = i % 2 ? other : *ini;
        TQELIniFile& reader = i % 2 ? *ini : other;
        writer.WriteInteger("APPLICATION", "StationType", i);
        EXPECT_EQ(reader.ReadInteger("APPLICATION", "StationType", -1), i);
    }
}

TEST_F(IniStore, AFailedWriteRaisesAndKeepsNothing) {
    TQELIniFile ini(0, "", root_.path() + "/missing/folder/X.INI");
    try {
        ini.WriteString("S", "K", "v");
        FAIL() << "no error";
    } catch (const plat::IoError& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + root_.path() + "/missing/folder/X.INI");
    }
    EXPECT_EQ(ini.ReadString("S", "K", "none"), "none");
}

// A settings file that is there but cannot be read (another station holds
// it, this user may not read it, a read cut short) is never taken for an
// empty one: a write is refused, naming the file and why, so the keys the
// file holds are kept; reads give what was last read. Once the file reads
// again, the write goes in beside them.
TEST_F(IniStore, AFileThatCannotBeReadIsNeverWrittenOver) {
    const QByteArray stored = "[APPLICATION]\r\nStationType=2\r\nImportExtension=ADP\r\n";
    const QString reason = "Resource temporarily unavailable";
    const auto refusal = [&](const QString& path, const QString& why) {
        return "The settings file " + path + " could not be read (" + why +
               "), so it was left as it is: writing it now would lose the settings it holds. Try again in a "
               "moment; if this goes on, make sure this user may read the file.";
    };
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before" : "never read");
        writeFile(configPath(), "[APPLICATION]\r\nStationType=2\r\n");
        TQELIniFile ini(0, "", configPath());
        if (readBefore) {
            EXPECT_EQ(ini.ReadInteger("APPLICATION", "StationType", 0), 2);
        }
        // Another station writes the file meanwhile.
        TQELIniFile(0, "", configPath()).WriteString("APPLICATION", "ImportExtension", "ADP");
        {
            plat::ScopedReadFailure failure(configPath(), reason);
            try {
                ini.WriteString("APPLICATION", "LastUser", "CLERK");
                ADD_FAILURE() << "written over a file it could not read";
            } catch (const plat::IoError& e) {
                EXPECT_EQ(e.message(), refusal(configPath(), reason));
            }
            EXPECT_EQ(config(), stored);
            EXPECT_EQ(ini.ReadInteger("APPLICATION", "StationType", 0), readBefore ? 2 : 0);
            EXPECT_EQ(ini.ReadString("APPLICATION", "LastUser", "none"), "none");
        }
        ini.WriteString("APPLICATION", "LastUser", "CLERK");
        EXPECT_EQ(config(), stored + "LastUser=CLERK\r\n");
    }

    // The registry stand-in's file keeps to the same rule.
    seedRegistry("Count=7\r\n");
    const QByteArray registry = readFile(registryPath());
    TRegistryStandIn stand(registryPath());
    {
        plat::ScopedReadFailure failure(registryPath(), reason);
        EXPECT_THROW(stand.WriteString("\\Software\\QEL\\plovan", "Other", "1"), plat::IoError);
        EXPECT_FALSE(stand.DeleteValue("\\Software\\QEL\\plovan", "Count"));
        EXPECT_EQ(readFile(registryPath()), registry);
    }
    EXPECT_EQ(stand.ReadString("\\Software\\QEL\\plovan", "Count"), "7");

    // A folder in the file's place is named as what it is.
    QFile::remove(configPath());
    QDir().mkpath(configPath());
    TQELIniFile folder(0, "", configPath());
    try {
        folder.WriteString("APPLICATION", "LastUser", "CLERK");
        ADD_FAILURE() << "no error";
    } catch (const plat::IoError& e) {
        EXPECT_EQ(e.message(), refusal(configPath(), "it is a folder, not a plain file"));
    }
}

TEST_F(IniStore, RegistryValuesMoveIntoTheStoreOnFirstRead) {
    seedRegistry("Count=7\r\nFlag=1\r\nDay=12/4/2021\r\nDealer=ABC\r\nKeep=x\r\n");
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_TRUE(ini->ValueExists("APPLICATION", "Count")) << "still only in the registry";
    EXPECT_FALSE(ini->KeyExists("APPLICATION", "Count"));

    EXPECT_EQ(ini->ReadValue("count", ivInteger, 0), QVariant(7));
    EXPECT_FALSE(ini->RegistryValueExists("Count"));
    EXPECT_EQ(ini->ReadString("APPLICATION", "count", ""), "7");

    EXPECT_EQ(ini->ReadValue("Flag", ivBoolean, false), QVariant(true));
    EXPECT_EQ(ini->ReadValue("Day", ivDate, QVariant()), QVariant(QDate(2021, 12, 4)));
    EXPECT_EQ(ini->ReadString("APPLICATION", "Day", ""), "12/04/2021");
    // A company read moves the value into the company's section.
    EXPECT_EQ(ini->ReadValue("Dealer", ivString, "", "COMP1").toString(), "ABC");
    EXPECT_EQ(ini->ReadString("COMP1", "Dealer", ""), "ABC");

    // Afterwards the file alone answers.
    ini->WriteString("APPLICATION", "Count", "8");
    EXPECT_EQ(ini->ReadValue("Count", ivInteger, 0).toInt(), 8);
    EXPECT_EQ(readFile(registryPath()), "[\\Software\\QEL\\plovan]\r\nKeep=x\r\n");
}

TEST_F(IniStore, ARegistryValueThatDoesNotConvertRaisesAndStays) {
    seedRegistry("Count=seven\r\nFlag=yes\r\n");
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_THROW(ini->ReadValue("Count", ivInteger, 0), EConvertError);
    EXPECT_THROW(ini->ReadValue("Flag", ivBoolean, false), EConvertError);
    EXPECT_TRUE(ini->RegistryValueExists("Count"));
    EXPECT_FALSE(QFileInfo::exists(configPath()));
    // Read as text, it converts.
    EXPECT_EQ(ini->ReadValue("Count", ivString, "").toString(), "seven");
    EXPECT_FALSE(ini->RegistryValueExists("Count"));
}

TEST_F(IniStore, DeleteValueTouchesTheRegistryAndApplicationOnly) {
    seedRegistry("Old=1\r\n");
    writeFile(configPath(), "[APPLICATION]\r\nOld=2\r\nOther=3\r\n[COMP1]\r\nOld=4\r\n");
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_TRUE(ini->DeleteValue("old"));
    EXPECT_FALSE(ini->RegistryValueExists("Old"));
    EXPECT_FALSE(ini->KeyExists("APPLICATION", "Old"));
    EXPECT_EQ(ini->ReadString("COMP1", "Old", ""), "4");
    EXPECT_FALSE(ini->DeleteValue("Other")) << "no registry value to delete";
    EXPECT_FALSE(ini->KeyExists("APPLICATION", "Other"));
    EXPECT_FALSE(ini->RegistryValueExists("Old", "\\Software\\QEL\\Nothing"));

    auto plain = TQELIniFile::CreateInDir(1, dataRoot());
    plain->WriteString("APPLICATION", "X", "1");
    EXPECT_FALSE(plain->DeleteValue("X"));
    EXPECT_FALSE(plain->KeyExists("APPLICATION", "X"));
}

TEST_F(IniStore, ARegistryThatCannotBeWrittenIsLeftAlone) {
    seedRegistry("Count=7\r\n");
    QFile::setPermissions(registryPath(), QFile::ReadOwner);
    if (QFileInfo(registryPath()).isWritable())
        GTEST_SKIP() << "the file system lets this user write anyway";
    TQELIniFile* ini = ConfigIniFile();
    EXPECT_EQ(ini->ReadValue("Count", ivInteger, 3).toInt(), 3);
    EXPECT_TRUE(ini->RegistryValueExists("Count"));
    EXPECT_FALSE(QFileInfo::exists(configPath()));
}

TEST_F(IniStore, CacheValuesComeFromTheProgramFolderFile) {
    LoadCacheValues();
    EXPECT_EQ(TokenTimeoutSeconds, 1800);
    EXPECT_EQ(SupportUrl(), DefaultSupportSite);
    EXPECT_EQ(RemoteUrl(), DefaultSupportSite);
    writeFile(root_.path() + "/prog/PLWOX.INI",
              "[QelCacheValues]\r\nVorcomTokenTimeout=600\r\n[URL]\r\nSupport=https://s\r\nContact=https://c\r\n"
              "Webhelp=https://w\r\nRemote=https://r\r\n");
    LoadCacheValues();
    EXPECT_EQ(TokenTimeoutSeconds, 600);
    EXPECT_EQ(SupportUrl(), "https://s");
    EXPECT_EQ(ContactUrl(), "https://c");
    EXPECT_EQ(WebhelpUrl(), "https://w");
    EXPECT_EQ(RemoteUrl(), "https://r");
    TokenTimeoutSeconds = 1800;
}

// The child process writes and is killed the moment the write returns; the
// value must be in the file the parent reads.
TEST_F(IniStore, AWriteSurvivesAKillRightAfterItReturns) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ConfigIniFile()->WriteValue("UserID", "SURVIVOR", ivString);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ConfigIniFile()->ReadValue("UserID", ivString, "").toString(), "SURVIVOR");
}

// A process killed in the middle of its writes leaves either the old or the new
// file, never a part of one.
TEST_F(IniStore, AKillMidWriteNeverLeavesAPartialFile) {
    constexpr int Keys = 300;
    const pid_t parent = ::getpid();
    // The writer says through a pipe when its first full round is on disk; it
    // is killed while it goes on writing, however slow the machine is.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        TQELIniFile ini(0, "", configPath());
        for (int round = 1; ::getppid() == parent; ++round) { // ends should the test die first
            for (int k = 0; k < Keys; ++k) {
                ini.WriteInteger("APPLICATION", QString("K%1").arg(k), round);
                if (round == 2 && k == 0) { // round 1 complete, round 2 begun
                    const char byte = 'R';
                    (void)!::write(ready[1], &byte, 1);
                }
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ssize_t got = -1;
    do
        got = ::read(ready[0], &byte, 1);
    while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the writer ended before its first round was written";
    TQELIniFile ini(0, "", configPath());
    const QStringList keys = ini.ReadSection("APPLICATION");
    ASSERT_FALSE(keys.isEmpty());
    // Key k was written in round r for k below the last one written, round r-1 after it.
    const int first = ini.ReadInteger("APPLICATION", "K0", -1);
    for (int k = 0; k < keys.size(); ++k) {
        const int v = ini.ReadInteger("APPLICATION", QString("K%1").arg(k), -1);
        EXPECT_TRUE(v == first || v == first - 1) << k << " " << v;
    }
    EXPECT_TRUE(readFile(configPath()).endsWith("\r\n"));
    const QStringList leftovers = QDir(dataRoot()).entryList({"PLCONFIG.INI?*"}, QDir::Files);
    for (const QString& f : leftovers)
        QFile::remove(dataRoot() + f); // a temporary file of the killed writer may remain
    EXPECT_TRUE(QFileInfo::exists(configPath()));
}

TEST(ProgramFormats, DatesAndTimesReadLikeTheOriginal) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    using namespace progfmt;
    EXPECT_EQ(StrToDate("12/4/2021"), QDate(2021, 12, 4));
    EXPECT_EQ(StrToDate(" 06/14/2010 "), QDate(2010, 6, 14));
    EXPECT_EQ(StrToDate("1/2/30"), QDate(2030, 1, 2));
    EXPECT_EQ(StrToDate("1/2/80"), QDate(1980, 1, 2));
    EXPECT_EQ(StrToDate("3/4"), QDate(2026, 3, 4));
    for (const char* bad : {"", "13/01/2020", "02/30/2020", "12-04-2021", "12/04/2021x", "//2020", "1/2/3/4"})
        EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
    EXPECT_EQ(StrToTime("12:00:01 AM"), QTime(0, 0, 1));
    EXPECT_EQ(StrToTime("12:30 pm"), QTime(12, 30));
    EXPECT_EQ(StrToTime("13:05"), QTime(13, 5));
    EXPECT_EQ(StrToTime("2:00:02.592 AM"), QTime(2, 0, 2, 592));
    EXPECT_EQ(StrToTime("2:00:02.5"), QTime(2, 0, 2, 500));
    for (const char* bad : {"25:00", "13:00 PM", "0:10 AM", "7", "1:2:3:4", "abc"})
        EXPECT_THROW(StrToTime(bad), EConvertError) << bad;
    EXPECT_EQ(StrToDateTime("12/4/2021 12:00:01 AM"), QDateTime(QDate(2021, 12, 4), QTime(0, 0, 1)));
    EXPECT_EQ(StrToDateTime("12/4/2021"), QDateTime(QDate(2021, 12, 4), QTime(0, 0)));
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2026, 12, 12), QTime(14, 0))), "12/12/2026 2:00:00 PM");
    EXPECT_EQ(StrToInt(" -12"), -12);
    EXPECT_EQ(StrToInt("0x10"), 16);
    for (const char* bad : {"", "12 ", "1.5", "99999999999", "--1", "$"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    for (double v : {0.1, 1.0 / 3, 123456789.125, -2.5e-9, 6.02e23})
        EXPECT_EQ(StrToFloat(FloatToStr(v)), v) << FloatToStr(v).toStdString();
}

namespace {

const char* const kWriterFile = "PLOVAN_INI_WRITER_FILE";
const char* const kWriterName = "PLOVAN_INI_WRITER_NAME";
constexpr int kWriterKeys = 60;
const char* const kReaderFile = "PLOVAN_INI_READER_FILE";
constexpr int kReaderReads = 400;

} // namespace

// One of the stations of StationsWritingAtOnceLoseNoneOfTheirChanges: it
// writes its own keys into the shared file, one write each.
TEST(IniStoreOtherStation, WritesItsKeys) {
    const QString path = qEnvironmentVariable(kWriterFile);
    if (path.isEmpty())
        GTEST_SKIP() << "started only as one of the writing stations";
    TQELIniFile ini(0, "", path);
    const QString name = qEnvironmentVariable(kWriterName);
    for (int k = 0; k < kWriterKeys; ++k)
        ini.WriteInteger("APPLICATION", QString("%1K%2").arg(name).arg(k), k);
}

// One of the reading stations of KeysNoStationChangesReadTheSameWhileOthersWrite:
// it reads the import settings over and over and names every value that
// differs from what was stored before the stations started.
TEST(IniStoreReadingStation, ReadsTheSameValues) {
    const QString path = qEnvironmentVariable(kReaderFile);
    if (path.isEmpty())
        GTEST_SKIP() << "started only as one of the reading stations";
    TQELIniFile ini(0, "", path);
    QStringList wrong;
    for (int r = 0; r < kReaderReads && wrong.size() < 10; ++r) {
        const QString extension = ini.ReadString("APPLICATION", "ImportExtension", "missing");
        const QString on = ini.ReadString("APPLICATION", "FnIImport", "missing");
        if (extension != "ADP" || on != "1")
            wrong << QString("read %1: ImportExtension=%2 FnIImport=%3").arg(r).arg(extension, on);
    }
    EXPECT_EQ(wrong, QStringList{});
}

// While stations write their own keys into the shared settings file, every
// other station reading keys none of them changes reads the stored values
// each time: never a default, an empty value or a file read half-way.
TEST_F(IniStore, KeysNoStationChangesReadTheSameWhileOthersWrite) {
    {
        TQELIniFile ini(0, "", configPath());
        ini.WriteString("APPLICATION", "ImportExtension", "ADP");
        ini.WriteBool("APPLICATION", "FnIImport", true);
    }
    constexpr int Writers = 3;
    constexpr int Readers = 3;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int s = 0; s < Writers + Readers; ++s) {
        auto station = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (s < Writers) {
            env.insert(kWriterFile, configPath());
            env.insert(kWriterName, QString("S%1").arg(s));
        } else {
            env.insert(kReaderFile, configPath());
        }
        station->setProcessEnvironment(env);
        station->setProcessChannelMode(QProcess::MergedChannels);
        station->start(QCoreApplication::applicationFilePath(),
                       {s < Writers ? "--gtest_filter=IniStoreOtherStation.*" : "--gtest_filter=IniStoreReadingStation.*"});
        stations.push_back(std::move(station));
    }
    for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(testing_support::scaledBound(120000)));
        EXPECT_EQ(station->exitCode(), 0) << station->readAll().toStdString();
    }
    TQELIniFile ini(0, "", configPath());
    EXPECT_EQ(ini.ReadString("APPLICATION", "ImportExtension", "missing"), "ADP");
    EXPECT_EQ(ini.ReadSection("APPLICATION").size(), 2 + Writers * kWriterKeys);
}

// Stations sharing the data root write the one settings file at the same
// moments; each write reads the file afresh and changes only its own key, so
// no station's change is lost to another's.
TEST_F(IniStore, StationsWritingAtOnceLoseNoneOfTheirChanges) {
    constexpr int Stations = 4;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int s = 0; s < Stations; ++s) {
        auto station = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kWriterFile, configPath());
        env.insert(kWriterName, QString("S%1").arg(s));
        station->setProcessEnvironment(env);
        station->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IniStoreOtherStation.*"});
        stations.push_back(std::move(station));
    }
    for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(testing_support::scaledBound(120000)));
        ASSERT_EQ(station->exitCode(), 0) << station->readAllStandardOutput().toStdString();
    }
    TQELIniFile ini(0, "", configPath());
    QStringList lost;
    for (int s = 0; s < Stations; ++s)
        for (int k = 0; k < kWriterKeys; ++k)
            if (ini.ReadInteger("APPLICATION", QString("S%1K%2").arg(s).arg(k), -1) != k)
                lost << QString("S%1K%2").arg(s).arg(k);
    EXPECT_EQ(lost, QStringList{});
}

// The settings file's lock follows the stations' lock rule. A change that
// changes nothing waits for no lock. A lock no station renews - something
// else at its path (a named pipe), or the lock of a station that stopped -
// is waited for until it is taken over, with the clerk told once what lies
// at which path (a damaged lock named as damaged first, never as another
// station changing the file), and the change is written then: the
// station is never left without what it stores. (The entry is aged by its
// file time: the test waits seconds, not the two minutes.)
TEST_F(IniStore, ALockNoStationRenewsIsWaitedForUntilItIsTakenOverAndToldOnce) {
    const QString lock = configPath() + ".lock";
    struct Case {
        const char* name;
        std::function<bool()> make;
        QString told; // what the one message begins with
    } cases[] = {
        {"a named pipe", [&] { return testing_support::makeStrayEntry(testing_support::StrayEntry::NamedPipe, lock); },
         "The lock file " + lock + " is damaged (it is a named pipe, not a file a station writes)"},
        {"the lock of a station that stopped",
         [&] {
             testing_support::writeStationLock(lock, 4321, "FAR-STATION", 0);
             return true;
         },
         "The settings file " + configPath() + " is changed once its lock is taken over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigIniFile()->WriteValue("StationType", 2, ivInteger);
        ui_->clear();
        ASSERT_TRUE(c.make());
        // Fresh: unchanged for a little less than the stale time.
        ASSERT_TRUE(testing_support::setEntryAge(lock, plat::StationLock::StaleAfterMs / 1000 - 3));
        QElapsedTimer took;
        took.start();
        ConfigIniFile()->WriteValue("StationType", 2, ivInteger); // no change: at once
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_TRUE(ui_->texts().isEmpty());
        ConfigIniFile()->WriteValue("StationType", 3, ivInteger);
        ConfigIniFile()->WriteValue("UserID", "CLERK", ivString);
        EXPECT_EQ(ConfigIni->ReadValue("StationType", ivInteger, 0).toInt(), 3);
        EXPECT_EQ(TQELIniFile(0, "", configPath()).ReadString("APPLICATION", "UserID", ""), "CLERK");
        ASSERT_EQ(ui_->texts().size(), 1) << ui_->texts().join('|').toStdString();
        EXPECT_TRUE(ui_->texts()[0].startsWith(c.told)) << ui_->texts()[0].toStdString();
        EXPECT_TRUE(ui_->texts()[0].contains(lock)) << ui_->texts()[0].toStdString();
        EXPECT_FALSE(ui_->texts()[0].contains("nother station")) << ui_->texts()[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(lock)); // taken over, then let go
    }
}
