#include "core/config/SecretCipher.h"
#include "core/config/TGlobal.h"
#include "core/data/TableDefs.h"
#include "host/exchange/AcctTableCodec.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/TParse.h"
#include "host/exchange/Vorcom32.h"
#include "host/standin/HostStore.h"
#include "platform/Clock.h"
#include "tests/support/HostFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

using StandIn = HostFixture;

TEST_F(StandIn, AuthenticatesConfiguredUsersAndDescribesThem) {
    standIn().addUser("CMF1", "CLERK1", "PW1", "Jane Clerk", "YN", "TITLE_SERVICE", "PROD", "MD");
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "WRONG", "APP", "KEY"));
    // A refused log-on leaves nobody logged on, so the getter answers with an empty text rather
    // than the account that was tried.
    EXPECT_EQ(VorcomGetCMF(), "");
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "OTHER", "PW1", "APP", "KEY"));
    // Account and user match without regard to case, and the getter afterwards gives the spelling
    // the user was added with, CMF1 and not cmf1.
    EXPECT_TRUE(VorcomPreAuthenticate("cmf1", "clerk1", "PW1", "APP", "KEY"));
    EXPECT_EQ(VorcomGetCMF(), "CMF1");
    EXPECT_EQ(VorcomGetUserName(), "Jane Clerk");
    EXPECT_EQ(VorcomGetRole(), "YN");
    EXPECT_EQ(VorcomGetCode3(), "TITLE_SERVICE");
    EXPECT_EQ(VorcomGetRegion(), "PROD");
    EXPECT_EQ(VorcomGetJurisdiction(), "MD");
    EXPECT_EQ(VorcomGetLastPassword(), "PW1");
    EXPECT_FALSE(VorcomPCID().isEmpty());
    VorcomSetTerminalID("T1");
    const QString pc1 = VorcomPCID();
    VorcomSetTerminalID("T2");
    EXPECT_NE(VorcomPCID(), pc1);

    EXPECT_FALSE(VorcomIsAuthPrefExist());
    VorcomQelAuthPref();
    EXPECT_TRUE(VorcomIsAuthPrefExist());

    // Password update through the library's dialog.
    EXPECT_EQ(VorcomQelHostUpdatePw("QEL00123", "APP", "CLERK1"), 3);
    // With no change pending the call above returned 3. Once one is set the call returns 0 and the
    // host takes PW2 at once, so PW1 is refused from then on.
    standIn().setPendingPasswordChange("PW2");
    EXPECT_EQ(VorcomQelHostUpdatePw("QEL00123", "APP", "CLERK1"), 0);
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "PW1", "APP", "KEY"));
    EXPECT_TRUE(VorcomPreAuthenticate("CMF1", "CLERK1", "PW2", "APP", "KEY"));

    // Getter faults raise library errors.
    standIn().setFault(standin_fault::GetterError, "1");
    EXPECT_THROW(VorcomGetCMF(), HostLinkError);
    EXPECT_THROW(VorcomGetToken("CMF1", "APP", "CLERK1"), HostLinkError);
}

// An empty host knows nobody: the first log-on no longer defines the account.
TEST_F(StandIn, EmptyHostRefusesEveryLogOn) {
    // Tried twice on purpose: a host that took the first attempt as a registration would accept
    // the second.
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "FIRST", "APP", "KEY"));
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "FIRST", "APP", "KEY"));
    EXPECT_FALSE(standIn().hasUser("CMF1", "CLERK1"));
    EXPECT_EQ(VorcomGetCMF(), "");
    standIn().ensureUser("CMF1", "CLERK1", "SET");
    standIn().ensureUser("CMF1", "CLERK1", "OTHER"); // an existing user keeps its password
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "OTHER", "APP", "KEY"));
    EXPECT_TRUE(VorcomPreAuthenticate("CMF1", "CLERK1", "SET", "APP", "KEY"));
}

// A maintainer sets users up through the users file; their passwords do not
// stay in it.
TEST_F(StandIn, UsersFileSetsUpUsers) {
    const QString path = root_.path() + "/standin/" + HostStandIn::UsersFileName;
    // Eight fields parted by ";": account, user, password, name, role, an empty one, region and
    // jurisdiction. The broken line must neither keep the good one from being read nor be lost
    // when the file is written again. No call loads the file, so the log-on itself has to bring
    // its users in.
    testing_support::writeFile(path, "# maintainer list\nCMF2;CLERK2;Pa$$w0rd;Kim Clerk;YN;;PROD;MD\nbroken line\n");
    EXPECT_TRUE(VorcomPreAuthenticate("CMF2", "CLERK2", "Pa$$w0rd", "APP", "KEY"));
    EXPECT_EQ(VorcomGetUserName(), "Kim Clerk");
    EXPECT_EQ(VorcomGetRegion(), "PROD");
    const QByteArray after = testing_support::readFile(path);
    EXPECT_FALSE(after.contains("Pa$$w0rd"));
    EXPECT_TRUE(after.contains("CMF2;CLERK2;*;Kim Clerk"));
    EXPECT_TRUE(after.contains("broken line"));
    // By now the file holds "*" where the password was. This log-on shows that the star is not
    // taken as a new password.
    EXPECT_TRUE(VorcomPreAuthenticate("CMF2", "CLERK2", "Pa$$w0rd", "APP", "KEY")); // still known
}

TEST_F(StandIn, TokensAndTicketsHaveALifetime) {
    // The clock stands still until the test moves it, so an expiry depends on advanceSecs and not
    // on how long the test runs.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(VorcomGetToken("CMF1", "APP", "CLERK1"), ""); // nobody authenticated
    standIn().addUser("CMF1", "CLERK1", "PW1");
    ASSERT_TRUE(VorcomPreAuthenticate("CMF1", "CLERK1", "PW1", "APP", "KEY"));
    // Set before the token is issued. With 600 seconds of life, the step of 601 below lands just
    // past its end.
    standIn().setTokenLifetime(600);
    const QString token = VorcomGetToken("CMF1", "APP", "CLERK1");
    const QString ticket = VorcomGetTicket("POLK");
    ASSERT_FALSE(token.isEmpty());
    EXPECT_NE(token, VorcomGetToken("CMF1", "APP", "CLERK1"));
    EXPECT_TRUE(standIn().checkToken(token));
    EXPECT_TRUE(standIn().checkTicket(ticket, "POLK"));
    EXPECT_FALSE(standIn().checkTicket(ticket, "NMVTIS"));
    EXPECT_FALSE(standIn().checkToken("FORGED"));
    clock->advanceSecs(601);
    EXPECT_FALSE(standIn().checkToken(token));
    // The token lifetime does not apply to tickets, so the same 601 seconds leave this one valid.
    EXPECT_TRUE(standIn().checkTicket(ticket, "POLK"));

    // Another instance on the same state sees the same tokens.
    HostStandIn other(root_.path() + "/standin");
    EXPECT_TRUE(other.checkTicket(ticket, "POLK"));

    // Issued after the clock moved, so its time has not run out; when it is refused below, the
    // clearing is the cause.
    const QString fresh = VorcomGetToken("CMF1", "APP", "CLERK1");
    VorcomClearToken();
    EXPECT_FALSE(standIn().checkToken(fresh));
    standIn().setFault(standin_fault::TokenExpired, "1");
    EXPECT_FALSE(standIn().checkToken(VorcomGetToken("CMF1", "APP", "CLERK1")));
}

// The communication log and the state file hold no password, token or ticket.
TEST_F(StandIn, NothingSecretIsWrittenDown) {
    logOn("PASSWORD42");
    QStringList secrets{"PASSWORD42", VorcomGetToken("CMF1", "APP", "CLERK1"), VorcomGetTicket("POLK"),
                        VorcomGetTicket("NMVTIS")};
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    host::MemoryRow row = host_testing::rowForKind(hmkInquiry);
    row.setFieldText("StateCode", "MD02");
    row.setFieldText("TranType", "TINQ");
    QString error;
    EXPECT_EQ(HostSendRcv(error, row, row, hmkInquiry, hmkInquiry), 1);
    HostClose();
    standIn().ViewLog();
    const QByteArray log = testing_support::readFile(standIn().communicationLogPath());
    const QByteArray state = testing_support::readFile(root_.path() + "/standin/plovan.sqlite");
    // These two prove that the log was written and that values were masked; without them an empty
    // log would pass the searches below.
    EXPECT_TRUE(log.contains("Token issued"));
    EXPECT_TRUE(log.contains("********"));
    for (const QString& s : secrets) {
        ASSERT_FALSE(s.isEmpty());
        EXPECT_FALSE(log.contains(s.toLatin1())) << s.toStdString();
        EXPECT_FALSE(state.contains(s.toLatin1())) << s.toStdString();
        EXPECT_FALSE(ui_->texts().join("\n").contains(s)) << s.toStdString();
    }
}

TEST_F(StandIn, KindsAreToldFromTheHeader) {
    struct Case {
        const char* request;
        int kind;
    };
    // The state code and the type decide together. MD01 is kind 0 for the types tried here, even
    // INVO, while the same INVO under MD07 is kind 5. Under MD02 the type tells kind 1 (TINQ) from
    // kind 2 (NINQ). Letter case does not matter. An empty request, MD09 or a prefix other than MD
    // gives -1.
    for (const Case& c : {Case{"MD01$$$$$REGT^^^^$$C1%", 0}, Case{"MD02$$$$$TINQ^^R1%", 1},
                          Case{"MD02$$$$$NINQ^^R1%", 2}, Case{"MD04$$$$$RLST%", 3}, Case{"MD07$$$$$INVO%", 5},
                          Case{"MD01$$$$$RCVR^^^^$$C1%", 0}, Case{"MD01$$$$$FINQ^^^^$$C1%", 0},
                          Case{"MD01$$$$$INVO%", 0}, Case{"md02$$$$$ninq%", 2}, Case{"", -1}, Case{"MD09$$$$$REGT%", -1},
                          Case{"XX01$$$$$TINQ%", -1}})
        EXPECT_EQ(HostStandIn::KindOfRequest(c.request), c.kind) << c.request;
}

TEST_F(StandIn, RemoteFilesMessagesAndUpdates) {
    standIn().putRemoteFile("QEL00123", "CERT1.PDF", "%PDF-1.4 test");
    const QString local = root_.path() + "/RegCertificates/CERT1.PDF";
    // Success is reported as 200 and the bytes land in the local path. The same name asked for by
    // another company gives 404, since files are kept per company.
    EXPECT_EQ(VorcomGetRemoteFile("QEL00123", "CERT1.PDF", local), 200);
    EXPECT_EQ(testing_support::readFile(local), "%PDF-1.4 test");
    EXPECT_EQ(VorcomGetRemoteFile("QEL00999", "CERT1.PDF", local + "2"), 404);

    standIn().putRemoteFile(QString(), "https://example.test/Lien.txt", "A,B", "12/01/2026 10:00:00");
    EXPECT_EQ(VorcomGetFileDateTimeString("https://example.test/Lien.txt"), "12/01/2026 10:00:00");
    EXPECT_EQ(VorcomGetFile("https://example.test/Lien.txt", root_.path() + "/Lien.txt"), root_.path() + "/Lien.txt");
    EXPECT_EQ(VorcomGetFile("https://example.test/None.txt", root_.path() + "/None.txt"), "");

    EXPECT_FALSE(VorcomMessagePending());
    standIn().addHostMessage("Host maintenance tonight");
    EXPECT_TRUE(VorcomMessagePending());
    VorcomViewMsg();
    EXPECT_TRUE(ui_->texts().last().contains("Host maintenance tonight"));
    EXPECT_FALSE(VorcomMessagePending());

    EXPECT_EQ(VorcomUpdatePending(), "");
    standIn().setUpdatePending("5.13", "Version 5.13");
    EXPECT_EQ(VorcomUpdatePending(), "5.13");
    VorcomUpdateComplete();
    EXPECT_EQ(VorcomUpdatePending(), "");
    EXPECT_EQ(VorcomUpdateMessage(), "Version 5.13");

    // A day with nothing to post says so before it looks for the company's
    // templates (a day with deals and no templates: the posting tests); the
    // dealer-system connection needs a port.
    QString text;
    EXPECT_EQ(VorcomGeneratePosting("QEL00123", "20261213", "ADP", "a", "b", "c", "d", "e", "f", text), 3);
    EXPECT_EQ(text, "No transactions were processed on 12/13/2026.");
    EXPECT_FALSE(VorcomSocketOpen("127.0.0.1", "0"));
}

// The setting picks the library; the stand-in is the default.
TEST_F(StandIn, TheSettingChoosesTheLibrary) {
    link_.reset(); // nothing installed: the setting decides
    resetHostLink();
    EXPECT_EQ(HostLinkKind(), "StandIn");
    SetHostStandInFolder(root_.path() + "/shared");
    EXPECT_NE(dynamic_cast<HostStandIn*>(&hostLink()), nullptr);
    EXPECT_EQ(dynamic_cast<HostStandIn*>(&hostLink())->folder(), root_.path() + "/shared");
    SetHostLinkKind("None");
    // A changed kind is picked up only once the current link has been dropped.
    resetHostLink();
    EXPECT_EQ(dynamic_cast<HostStandIn*>(&hostLink()), nullptr);
    // With None there is still a link object to call, but opening a session returns something
    // other than 0.
    EXPECT_NE(HostOpen("QEL00123", 0), 0);
    resetHostLink();

    // The answers the setting's stand-in installed went with it: a stand-in
    // of the test's own answers an inventory message with the plain acceptance.
    link_ = std::make_unique<ScopedHostLink>(standIn());
    logOn();
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    host::MemoryRow request = host_testing::rowForKind(hmkInventory);
    request.setFieldText("StateCode", "MD07");
    request.setFieldText("TransType", "INVO");
    host::MemoryRow reply = host_testing::rowForKind(hmkInventory);
    QString error;
    EXPECT_EQ(HostSendRcv(error, request, reply, hmkInventory, hmkInventory), 1) << error.toStdString();
    EXPECT_EQ(reply.value("TransStat"), "0");
    HostClose();

    // The application credential is a setting whose default is the built-in text.
    SetHostAppCredential("NEWCRED");
    EXPECT_EQ(HostAppCredential(), "NEWCRED");
}

// Accounting tables are kept per company and tag; result and text scriptable per tag.
TEST_F(StandIn, AccountingTablesKeptPerCompanyAndTag) {
    const QString send = root_.path() + "/AI_DEF_Send.txt";
    const QString back = root_.path() + "/AI_DEF_Recover.txt";
    testing_support::writeFile(send, "1@QEL00123@2026121301@0^");
    QString text;
    EXPECT_EQ(VorcomSendAcctTable("QEL00123", "DEF", send, text), 0);
    EXPECT_EQ(VorcomGetAcctTable("QEL00123", "DEF", back, text), 0);
    EXPECT_EQ(testing_support::readFile(back), "1@QEL00123@2026121301@0^");
    EXPECT_EQ(VorcomGetAcctTable("QEL00999", "DEF", back, text), 2);
    EXPECT_FALSE(text.isEmpty());

    // The fault name ends in the tag, so HDR alone is refused and the DEF table sent last still
    // gets 0.
    standIn().setFault(QStringLiteral("AcctTableResult_HDR"), "3");
    standIn().setFault(QStringLiteral("AcctTableError_HDR"), "Header refused");
    text.clear();
    EXPECT_EQ(VorcomSendAcctTable("QEL00123", "HDR", send, text), 3);
    EXPECT_EQ(text, "Header refused");
    EXPECT_EQ(VorcomSendAcctTable("QEL00123", "DEF", send, text), 0);
}

// ---- the password columns of the accounting settings ---------------------------------------

namespace {

using FieldValues = QHash<QString, QString>;

// Gives the column names in the order of the table definition. Encoding and decoding both rely on
// that order, so a value's index in a decoded row is its name's index here.
QStringList acctFieldNames(int tableId) {
    QStringList names;
    for (const auto& f : TableDefs::Definition(tableId, true).fields) names << f.name;
    return names;
}

// Builds the text of a table with a single row. A column with no entry in values becomes an empty
// text, so the row has as many values as there are columns.
QString acctTableText(int tableId, const QString& tag, const FieldValues& values) {
    const QStringList names = acctFieldNames(tableId);
    QStringList row;
    for (const QString& n : names) row << values.value(n);
    return AcctTableCodec::Encode({row}, names, tag).text;
}

// Every byte the host keeps in its folder (database, journal, logs).
QByteArray folderBytes(const QString& folder) {
    QByteArray all;
    // Hidden files and subfolders are included, otherwise a password left in one of them would be
    // missed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) all += testing_support::readFile(it.next());
    return all;
}

// Each name in secrets must also be a key of values, and its value must be a text that turns up
// nowhere else, since the test searches the raw files for it.
struct SecretCase {
    const char* tag;
    int tableId;
    FieldValues values;
    QStringList secrets; // the fields the host keeps sealed
};

QList<SecretCase> secretCases() {
    return {{"ADP",
             TableDefs::tiAdpAcctgIntrfc,
             {{"UserID", "CLERK"}, {"LoginName", "CLERK"}, {"LoginPassword", "AdpLogin-71"},
              {"ProductServerPassword", "ProdServer-42"}, {"GroupName", "ACCT"}, {"PostingOption", "S"}},
             {"LoginPassword", "ProductServerPassword"}},
            {"RR",
             TableDefs::tiRrAcctgIntrfc,
             {{"UserID", "CLERK"}, {"LoginPassword", "RrLogin-93"}, {"BranchNo", "07"}},
             {"LoginPassword"}}};
}

} // namespace

// The host keeps the ADP and R&R passwords sealed under its key and hands the
// table back as it was sent; every other field stays as sent.
TEST_F(StandIn, AccountingPasswordsAreKeptSealed) {
    // 64 hex digits make a 32-byte key, handed to this host directly instead of being taken from
    // the settings.
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QString folder = root_.path() + "/keyed";
    HostStandIn host(folder, key);
    for (const SecretCase& c : secretCases()) {
        SCOPED_TRACE(c.tag);
        const QString sent = acctTableText(c.tableId, c.tag, c.values);
        const QString send = root_.path() + QString("/AI_%1_Send.txt").arg(c.tag);
        const QString back = root_.path() + QString("/AI_%1_Recover.txt").arg(c.tag);
        testing_support::writeFile(send, sent.toLatin1());
        QString text;
        ASSERT_EQ(host.SendAcctTable("QEL00123", c.tag, send, text), 0) << text.toStdString();

        // Reads the stored record past the host, which would have opened the passwords on the way
        // out.
        const std::optional<QString> kept = HostStore(folder).record("QEL00123", kStandInAcctTables, c.tag);
        ASSERT_TRUE(kept.has_value());
        const QStringList names = acctFieldNames(c.tableId);
        const QList<QStringList> rows = AcctTableCodec::Decode(*kept, int(names.size()), c.tag);
        ASSERT_EQ(rows.size(), 1);
        for (int i = 0; i < names.size(); ++i) {
            const QString stored = rows[0].value(i);
            // A secret must look sealed and also open to the sent value under the key; the first
            // check alone would not show that the password can be got back.
            if (c.secrets.contains(names[i])) {
                EXPECT_TRUE(SecretCipher::IsSealed(stored)) << names[i].toStdString();
                EXPECT_EQ(SecretCipher::OpenWith(key, stored), c.values.value(names[i]));
            } else {
                EXPECT_EQ(stored, c.values.value(names[i])) << names[i].toStdString();
            }
        }
        // Searches the files as bytes, so a clear copy in a journal or log counts as much as one
        // in the record.
        const QByteArray raw = folderBytes(folder);
        for (const QString& field : c.secrets)
            EXPECT_FALSE(raw.contains(c.values.value(field).toLatin1())) << field.toStdString();

        // The table comes back opened and equal to what was sent, so the caller never notices the
        // sealing.
        ASSERT_EQ(host.GetAcctTable("QEL00123", c.tag, back, text), 0) << text.toStdString();
        EXPECT_EQ(QString::fromLatin1(testing_support::readFile(back)), sent);
    }
}

// Without a key of its own the host seals with the station's key from the
// settings; with neither the table is refused (result 1), never kept in clear.
TEST_F(StandIn, AccountingPasswordsUseTheSettingsKeyByDefault) {
    const SecretCase adp = secretCases().at(0);
    const QString send = root_.path() + "/AI_ADP_Send.txt";
    const QString back = root_.path() + "/AI_ADP_Recover.txt";
    testing_support::writeFile(send, acctTableText(adp.tableId, "ADP", adp.values).toLatin1());
    QString text;
    // Settings is a global pointer, so its value is saved here and put back further down. The
    // checks in between are EXPECTs, which do not leave the test on a failure and so do not skip
    // that step.
    TGlobal* const before = Settings;
    Settings = nullptr;
    EXPECT_EQ(VorcomSendAcctTable("QEL00123", "ADP", send, text), 1);
    EXPECT_EQ(text, "The table's passwords could not be kept.");
    EXPECT_FALSE(HostStore(root_.path() + "/standin").record("QEL00123", kStandInAcctTables, "ADP").has_value());

    TGlobal settings;
    Settings = &settings;
    text.clear();
    EXPECT_EQ(VorcomSendAcctTable("QEL00123", "ADP", send, text), 0) << text.toStdString();
    const QString kept = *HostStore(root_.path() + "/standin").record("QEL00123", kStandInAcctTables, "ADP");
    EXPECT_FALSE(kept.contains("AdpLogin-71"));
    EXPECT_TRUE(kept.contains(SecretCipher::Prefix()));
    EXPECT_EQ(VorcomGetAcctTable("QEL00123", "ADP", back, text), 0);
    EXPECT_EQ(testing_support::readFile(back), testing_support::readFile(send));
    // The settings give the key as hex text, so 64 digits yield the 32 bytes checked next.
    const QByteArray stationKey = QByteArray::fromHex(settings.AccountingSecretKey().toLatin1());
    EXPECT_EQ(stationKey.size(), 32);
    // The local settings object ends with the test, so the global must not go on pointing to it.
    Settings = before;

    // The table kept under the station's key opens with that key given explicitly.
    HostStandIn sameKey(root_.path() + "/standin", stationKey);
    // The local settings are no longer in place here, so it is the given key that opens the table.
    EXPECT_EQ(sameKey.GetAcctTable("QEL00123", "ADP", back, text), 0);
    EXPECT_EQ(testing_support::readFile(back), testing_support::readFile(send));
}
