#include "host/exchange/TParse.h"
#include "host/exchange/Vorcom32.h"
#include "host/standin/HostStore.h"
#include "platform/Clock.h"
#include "tests/support/HostFixture.h"

#include <QProcess>
#include <QSet>
#include <atomic>
#include <thread>

using host::MemoryRow;
using host_testing::rowForKind;

namespace {

// A clerk logged on through the stand-in, as the log-on window leaves it.
class RemoteSide : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        logOn();
    }

    // Sends raw request text straight to the library.
    int sendRaw(const QString& request, QString& reply, const QString& hostCode = "QEL00123",
                const QString& messageType = "T01") {
        QByteArray buffer = request.toLatin1();
        // Taken before the buffer grows, so that it counts the request and not the padding. The
        // library uses the same buffer for the reply, which is why it is enlarged to the full
        // HostBufferSize.
        quint16 length = quint16(buffer.size());
        buffer.resize(HostBufferSize, '\0');
        const int result = VorcomQelHostSendRcv(buffer, length, hostCode, messageType);
        // The reply ends at the reported length or at the first zero byte, whichever comes first.
        // With nothing answered this gives an empty text.
        reply = QString::fromLatin1(buffer.constData(), std::min<int>(length, int(qstrnlen(buffer.constData(), HostBufferSize))));
        return result;
    }

    // The smallest deal the tests need. The control number matters most: rules are matched by it,
    // and with the account it identifies the deal in the store.
    MemoryRow deal(const QString& transType, const QString& control) {
        MemoryRow row = rowForKind(hmkTransaction);
        row.setFieldText("StateCode", "MD01");
        row.setFieldText("CompanyCode", "QEL00123");
        row.setFieldText("TransType", transType);
        row.setFieldText("Control", control);
        return row;
    }
};

// Writes the rules file of the stand-in.
void writeRules(const QString& root, const QByteArray& text) {
    // Writes the complete file each time, so rules from an earlier call are gone unless they are
    // given again.
    testing_support::writeFile(root + "/standin/" + HostStandIn::RulesFileName, text);
}

} // namespace

// One request per state code and transaction-type family: each is read with
// the right field table and comes back through the codec with every field it
// carried (FINQ is a deal, so its owner address, fees and message flag stay).
TEST_F(RemoteSide, RequestsAreClassifiedByStateCodeAndRoundTrip) {
    struct Case {
        const char* state;
        const char* type;
        int kind;
    };
    const Case cases[] = {{"MD01", "REGT", hmkTransaction}, {"MD01", "FINQ", hmkTransaction},
                          {"MD01", "TITL", hmkTransaction}, {"MD01", "RCVR", hmkTransaction},
                          {"MD01", "DOCU", hmkTransaction}, {"MD02", "TINQ", hmkInquiry},
                          {"MD02", "VINQ", hmkInquiry},     {"MD02", "NINQ", hmkCustomerInquiry},
                          {"MD04", "RLST", hmkRecoveryList}, {"MD07", "INVO", hmkInventory},
                          {"MD07", "INVQ", hmkInventory}};
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.type);
        const quint8 kind = quint8(c.kind);
        const bool inquiry = kind == hmkInquiry || kind == hmkCustomerInquiry;
        const QString typeField = inquiry ? "TranType" : "TransType";
        const QString statusField = inquiry ? "Status" : "TransStat";
        MemoryRow request = rowForKind(kind);
        int n = 0;
        // Fills the fields with V1, V2, V3 and so on, so that two values exchanged on the way
        // cannot go unnoticed. The fields that steer the host are overwritten afterwards, which is
        // why this loop comes first.
        for (const THostField& f : TParse::FieldTable(kind))
            request.setFieldText(f.name, QStringLiteral("V%1").arg(++n));
        request.setFieldText("StateCode", c.state);
        request.setFieldText(typeField, c.type);
        request.setFieldText("Password", "");
        request.setFieldText(statusField, "");
        // The dollar sign separates fields in the message text, so this memo shows that separators
        // inside a value come back unharmed.
        if (request.hasField("Section9"))
            request.setFieldText("Section9", "MEMO$WITH$DOLLARS");
        MemoryRow reply = rowForKind(kind);
        QString error;
        ASSERT_EQ(HostSendRcv(error, request, reply, kind, kind), 1) << error.toStdString();
        EXPECT_EQ(standIn().requests().last().kind, c.kind);
        // A document notice is answered "0" with the host's image count in Msg2.
        const bool notice = QString(c.type) == "DOCU";
        // An accepted deal answers "0R". Document notices, although they are of the same kind,
        // answer a plain "0", as do the inquiries, the recovery list and the inventory requests.
        EXPECT_EQ(reply.value(statusField), notice ? "0" : kind == hmkTransaction ? "0R" : "0");
        if (notice) {
            EXPECT_EQ(reply.value("Msg2"), "count: 0 successfull");
        }
        for (const QString& name : request.fieldNames()) {
            if (name == statusField || (kind == hmkInquiry && name == "QEL1") || (notice && name == "Msg2"))
                continue; // the status is the host's; kind 1 drops an 18th header value by its layout
            EXPECT_EQ(reply.value(name), request.value(name)) << name.toStdString();
        }
    }
}

TEST_F(RemoteSide, SessionAndIdentityRefusals) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC));
    logOn(); // again, under the fixed clock
    // The lifetime is in seconds and is measured against the fixed clock, so the test can let it
    // run out without waiting.
    standIn().setSessionLifetime(600);
    QString reply;
    const QString request = "MD01$QEL00123$$$$REGT^^^^$$A0000001%";

    // No session open: nothing is answered.
    EXPECT_EQ(sendRaw(request, reply), standin_send::NoSession);
    EXPECT_EQ(reply, "");

    // Open: the application credential and the authenticated user are checked.
    EXPECT_EQ(VorcomQelHostOpen(0, "CLERK1", "WRONGAPP"), standin_open::BadCredential);
    EXPECT_EQ(VorcomQelHostOpen(0, "OTHER", "PLOVANMD"), standin_open::NotAuthenticated);
    // The two refused attempts must not leave a half-open session behind.
    EXPECT_FALSE(standIn().sessionOpen());
    // HostOpen presents the credential set here, so it meets the same refusal as the direct call.
    // The right one has to be put back before the next open.
    SetHostAppCredential("WRONGAPP");
    EXPECT_EQ(HostOpen("QEL00123", 0), standin_open::BadCredential);
    SetHostAppCredential("PLOVANMD");
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);

    // Host code and message type.
    EXPECT_EQ(sendRaw(request, reply, ""), 2);
    EXPECT_EQ(reply, "NO HOST ACCOUNT CODE - REQUEST REFUSED");
    EXPECT_EQ(sendRaw(request, reply, "QEL00123", "T99"), 2);
    EXPECT_EQ(reply, "UNKNOWN MESSAGE TYPE T99 - REQUEST REFUSED");
    EXPECT_EQ(sendRaw("MD09$QEL00123$$$$REGT%", reply), 2);
    EXPECT_EQ(reply, "UNKNOWN STATE CODE MD09 - REQUEST REFUSED");
    // Refused requests do not harm the session, and a good one is accepted straight after them.
    EXPECT_EQ(sendRaw(request, reply), 1);

    // Every use renews the session token; unused past its lifetime it expires.
    clock->advanceSecs(500);
    EXPECT_EQ(sendRaw(request, reply), 1);
    clock->advanceSecs(601);
    EXPECT_EQ(sendRaw(request, reply), standin_send::SessionExpired);
    EXPECT_EQ(reply, "");
    // Closing and opening again does not help, because the token from the log-on has itself run
    // out; a new log-on is needed.
    HostClose();
    EXPECT_EQ(HostOpen("QEL00123", 0), standin_open::SessionExpired);

    // A fresh log-on gives a new token; a host that forgot its sessions refuses it.
    logOn();
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    // The clock has not moved since the log-on, so this refusal comes from the host having dropped
    // its sessions and not from age.
    standIn().endSessions();
    EXPECT_EQ(sendRaw(request, reply), standin_send::SessionExpired);
    HostClose();

    // A failed log-on leaves no authenticated user.
    EXPECT_FALSE(VorcomPreAuthenticate("CMF1", "CLERK1", "WRONG", "APP", "KEY"));
    // The open fails with NotAuthenticated and not with SessionExpired, so the failed attempt has
    // also taken away the user logged on before it.
    EXPECT_EQ(HostOpen("QEL00123", 0), standin_open::NotAuthenticated);
    const auto recorded = standIn().requests();
    ASSERT_FALSE(recorded.isEmpty());
    // Requests turned away are recorded too: the first entry is the one sent before a session was
    // open.
    EXPECT_EQ(recorded.first().result, standin_send::NoSession);
}

// The default answer records every accepted deal in the host store; recovery
// requests, notices and refused deals are not recorded.
TEST_F(RemoteSide, AcceptedDealsAreRecordedInTheStore) {
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    // Overlay lays the "name=value" lines of the payload over the default answer, so P1 is still
    // an accepted deal but with its own status, reference, fee and plate.
    standIn().addRule({.control = "P1", .action = StandInRule::Overlay,
                       .payload = "TransStat=0P\nQELRef=REF77\nRegFee=135.00\nPlate=1AB2345"});
    standIn().addRule({.control = "E1", .action = StandInRule::ErrorText, .payload = "REFUSED"});
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    MemoryRow finq = deal("FINQ", "F1");
    finq.setFieldText("OwnAddress1", "1 MAIN ST");
    finq.setFieldText("MsgInd", "Y");
    EXPECT_EQ(HostSendRcv(error, finq, reply, 0, 0), 1);
    EXPECT_EQ(reply.value("OwnAddress1"), "1 MAIN ST");
    EXPECT_EQ(reply.value("MsgInd"), "Y");
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "P1"), reply, 0, 0), 1);
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "E1"), reply, 0, 0), 2);
    EXPECT_EQ(HostSendRcv(error, deal("RCVR", "R1"), reply, 0, 0), 1);
    EXPECT_EQ(HostSendRcv(error, deal("DOCU", "D1"), reply, 0, 0), 1);

    HostStore& store = standIn().store();
    // The account is found although it is written in small letters and with a blank at the end.
    const auto f1 = store.deal("qel00123 ", "F1");
    ASSERT_TRUE(f1.has_value());
    // The stored state agrees with the second letter of the answered status: "0R" gives R here,
    // and "0P" gives P for the deal P1 below.
    EXPECT_EQ(f1->state, "R");
    EXPECT_EQ(f1->transType, "FINQ");
    EXPECT_TRUE(f1->lastAnswer.startsWith("MD01$QEL00123$$$$FINQ$0R"));
    const auto p1 = store.deal("QEL00123", "P1");
    ASSERT_TRUE(p1.has_value());
    EXPECT_EQ(p1->state, "P");
    EXPECT_EQ(p1->reference, "REF77");
    // The store sorts the answered fields: RegFee is kept among the fees, Plate among the
    // inventory and QELRef as the reference.
    EXPECT_EQ(p1->fees.value("RegFee"), "135.00");
    EXPECT_EQ(p1->inventory.value("Plate"), "1AB2345");
    EXPECT_FALSE(store.deal("QEL00123", "E1").has_value());
    EXPECT_FALSE(store.deal("QEL00123", "R1").has_value());
    EXPECT_FALSE(store.deal("QEL00123", "D1").has_value());
    // Five requests were sent and two remain, F1 and P1. The refused E1, the recovery request R1
    // and the notice D1 are missing on purpose.
    EXPECT_EQ(store.deals("QEL00123").size(), 2);
    EXPECT_EQ(store.deals("QEL00123", "P").size(), 1);
    EXPECT_TRUE(store.deals("QEL00999").isEmpty());
}

TEST_F(RemoteSide, StorePoolsRecordsAndTransactions) {
    HostStore& store = standIn().store();
    // One plate is listed twice and counts once, which leaves three. Pool names are used in mixed
    // case below and mean the same pool.
    store.addPoolItems("QEL00123", "Plate", {"1AA0001", "1AA0002", "1AA0001", "1AA0003"});
    EXPECT_EQ(store.poolRemaining("QEL00123", "PLATE"), 3);
    // Items go out in the order they were added, and the last argument notes the control number
    // that received them.
    EXPECT_EQ(store.takeFromPool("QEL00123", "plate", "A1"), "1AA0001");
    EXPECT_EQ(store.takeFromPool("QEL00123", "plate", "A2"), "1AA0002");
    EXPECT_EQ(store.poolItemIssuedTo("QEL00123", "PLATE", "1AA0002"), "A2");
    // A returned item becomes available in its old place: the next take gives 1AA0001 again, ahead
    // of 1AA0003, which had not been issued yet.
    EXPECT_TRUE(store.returnToPool("QEL00123", "PLATE", "1AA0001"));
    EXPECT_EQ(store.takeFromPool("QEL00123", "PLATE", "A3"), "1AA0001");
    EXPECT_EQ(store.takeFromPool("QEL00123", "PLATE"), "1AA0003");
    // An exhausted pool gives an empty text and no error, so a caller has to test for it.
    EXPECT_EQ(store.takeFromPool("QEL00123", "PLATE"), "");
    EXPECT_EQ(store.takeFromPool("QEL00999", "PLATE"), ""); // pools are per account

    store.setRecord("QEL00123", "Titles", "T1", R"({"owner":"DOE"})");
    store.setRecord("QEL00123", "Titles", "T0", "plain");
    EXPECT_EQ(store.record("QEL00123", "TITLES", "T1").value_or(""), R"({"owner":"DOE"})");
    // Keys come back sorted, not in the order of writing: T1 was stored before T0.
    EXPECT_EQ(store.recordKeys("QEL00123", "Titles"), QStringList({"T0", "T1"}));
    EXPECT_TRUE(store.removeRecord("QEL00123", "Titles", "T0"));
    EXPECT_FALSE(store.record("QEL00123", "Titles", "T0").has_value());

    // A transaction that throws leaves nothing behind.
    store.addPoolItems("QEL00123", "STICKER", {"S1"});
    // The pool item and the deal are both written before the exception, so the checks below prove
    // that both are undone. The exception itself still reaches the caller.
    EXPECT_THROW(store.transaction([&] {
        store.takeFromPool("QEL00123", "STICKER", "X1");
        HostDealRecord d;
        d.account = "QEL00123";
        d.control = "X1";
        d.state = "R";
        store.putDeal(d);
        throw std::runtime_error("abandoned");
    }),
                 std::runtime_error);
    EXPECT_EQ(store.poolRemaining("QEL00123", "STICKER"), 1);
    EXPECT_FALSE(store.deal("QEL00123", "X1").has_value());
}

// Rules, faults and the password dialog from the rules file, read at every
// session open.
TEST_F(RemoteSide, RulesFileScriptsAnswersFaultsAndThePasswordDialog) {
    // The doubled backslash puts the two characters \n into the file, and the rules reader turns
    // them into a line break, which gives H1 two overlay lines. The rule with kind=zero cannot be
    // read; it is skipped while the lines after it still count.
    writeRules(root_.path(),
               "# demonstration answers\n"
               "rule kind=0 control=H1 action=Overlay payload=TransStat=1R\\nMsg1=TITLE ON HOLD\n"
               "rule control=E1 action=ErrorText payload=CONTROL NUMBER IN USE\n"
               "rule control=Q1 nth=2 action=ResultCode result=4\n"
               "rule kind=zero action=Silence\n"
               "fault RemoteFileResult=404\n"
               "password-dialog set NEWPW9\n");
    // Added in code before the session opens, so the test can show that reading the file does not
    // displace it.
    standIn().addRule({.control = "C1", .action = StandInRule::ErrorText, .payload = "FROM CODE"});
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "H1"), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "1R");
    EXPECT_EQ(reply.value("Msg1"), "TITLE ON HOLD");
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "E1"), reply, 0, 0), 2);
    EXPECT_EQ(error, "CONTROL NUMBER IN USE");
    // The rule for Q1 has nth=2: the first request with this control number gets the default
    // answer, and the second gets result 4.
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "Q1"), reply, 0, 0), 1);
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "Q1"), reply, 0, 0), 4);
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "C1"), reply, 0, 0), 2);
    // The unreadable rule is the fifth line of the file, counting the comment line, and the log
    // names it by that number.
    EXPECT_TRUE(testing_support::readFile(standIn().communicationLogPath()).contains("line 5"));

    // GetRemoteFile faults.
    standIn().putRemoteFile("QEL00123", "CERT1.PDF", "%PDF-1.4 0123456789");
    const QString local = root_.path() + "/CERT1.PDF";
    // The file exists on the host, yet the fault forces 404, and no empty local file may be left
    // behind.
    EXPECT_EQ(VorcomGetRemoteFile("QEL00123", "CERT1.PDF", local), 404);
    EXPECT_FALSE(QFile::exists(local));

    // The password-change dialog takes the scripted password.
    EXPECT_EQ(VorcomQelHostUpdatePw("QEL00123", "PLOVANMD", "CLERK1"), 0);
    // Logs on with the scripted password to prove that the dialog really changed it on the host.
    EXPECT_TRUE(VorcomPreAuthenticate("CMF1", "CLERK1", "NEWPW9", "APP", "KEY"));
    HostClose();

    // A changed file replaces the file's rules and faults; rules added in code stay.
    writeRules(root_.path(), "fault RemoteFilePartial=1\nfault PasswordDialog=fail\n");
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    // The rule for H1 went with the old file, so the same deal now gets the default answer.
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "H1"), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "0R");
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "C1"), reply, 0, 0), 2);
    // The call reports 200 although part of the content is missing. The file has 19 bytes, and 19
    // / 2 rounded down leaves the first nine.
    EXPECT_EQ(VorcomGetRemoteFile("QEL00123", "CERT1.PDF", local), 200);
    EXPECT_EQ(testing_support::readFile(local), "%PDF-1.4 "); // the first half
    EXPECT_EQ(VorcomQelHostUpdatePw("QEL00123", "PLOVANMD", "CLERK1"), 4);
    // A fault can also be set in code. Cancelling the dialog gives 3, while a failed change gives
    // 4.
    standIn().setFault(standin_fault::PasswordDialog, "cancel");
    EXPECT_EQ(VorcomQelHostUpdatePw("QEL00123", "PLOVANMD", "CLERK1"), 3);
    HostClose();

    // A file changed or removed in the middle of a session counts from the
    // next request: its rules and faults go with it; rules added in code stay.
    writeRules(root_.path(), "rule control=H2 action=ErrorText payload=FROM THE FILE\n");
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "H2"), reply, 0, 0), 2);
    EXPECT_EQ(error, "FROM THE FILE");
    // The session stays open across this write and the removal below; neither needs a new HostOpen
    // to take effect.
    writeRules(root_.path(), "rule control=H2 action=ErrorText payload=CHANGED\nfault RemoteFilePartial=1\n");
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "H2"), reply, 0, 0), 2);
    EXPECT_EQ(error, "CHANGED");
    QFile::remove(root_.path() + "/standin/" + HostStandIn::RulesFileName);
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "H2"), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "0R");
    EXPECT_EQ(HostSendRcv(error, deal("REGT", "C1"), reply, 0, 0), 2);
    EXPECT_EQ(error, "FROM CODE");
    EXPECT_EQ(VorcomGetRemoteFile("QEL00123", "CERT1.PDF", local), 200);
    EXPECT_EQ(testing_support::readFile(local), "%PDF-1.4 0123456789"); // whole again
    HostClose();
}

// Two processes on one stand-in folder: what one records, the other reads,
// and writes at the same time lose nothing (no plate issued twice).
TEST_F(RemoteSide, TwoProcessesShareTheHost) {
    const QString folder = root_.path() + "/standin";
    // Forty plates, 2BB0001 to 2BB0040, which is more than both helpers need together, so an empty
    // pool cannot be mistaken for a lost write.
    standIn().store().addPoolItems("QEL00123", "PLATE", [] {
        QStringList items;
        for (int i = 1; i <= 40; ++i)
            items << QStringLiteral("2BB%1").arg(i, 4, 10, QLatin1Char('0'));
        return items;
    }());
    QProcess a, b;
    // Both helpers are started before either is waited for, so their work can overlap. The letter
    // sets their control numbers apart, as in B7 below.
    a.start(testing_support::testProgramDir() + "/standin_helper", {"deals", folder, "QEL00123", "A", "15"});
    b.start(testing_support::testProgramDir() + "/standin_helper", {"deals", folder, "QEL00123", "B", "15"});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    const QString outA = QString::fromLocal8Bit(a.readAllStandardOutput());
    const QString outB = QString::fromLocal8Bit(b.readAllStandardOutput());
    ASSERT_EQ(a.exitCode(), 0) << outA.right(300).toStdString();
    ASSERT_EQ(b.exitCode(), 0) << outB.right(300).toStdString();

    QSet<QString> plates;
    // Gathers the plates that both helpers printed. The set keeps a repeated plate once, so one
    // issued twice would leave fewer than 30.
    for (const QString& line : (outA + outB).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("plate "))
            plates.insert(line.mid(6));
    EXPECT_EQ(plates.size(), 30);
    // 40 plates less two times 15 leaves 10.
    EXPECT_EQ(standIn().store().poolRemaining("QEL00123", "PLATE"), 10);
    EXPECT_EQ(standIn().store().deals("QEL00123").size(), 30);
    // This process has sent nothing yet, so the 30 requests it sees here were recorded by the
    // helpers.
    EXPECT_EQ(standIn().requests().size(), 30);
    const auto b7 = standIn().store().deal("QEL00123", "B7");
    ASSERT_TRUE(b7.has_value());
    EXPECT_TRUE(b7->lastRequest.contains("HELPER"));

    // A deal this process records is read by another.
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    ASSERT_EQ(HostSendRcv(error, deal("REGT", "M1"), reply, 0, 0), 1);
    HostClose();
    QProcess reader;
    reader.start(testing_support::testProgramDir() + "/standin_helper", {"read", folder, "QEL00123", "M1"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLocal8Bit(reader.readAllStandardOutput()).startsWith("deal R REGT MD01$QEL00123$$$$REGT$0R"));
}

// The imaging worker and the GUI thread use the stand-in at the same time.
TEST_F(RemoteSide, ThreadsShareTheStandIn) {
    // Put in place before the thread starts, so the worker's first fetch already finds it.
    standIn().putRemoteFile("QEL00123", "IMG.PDF", "%PDF-1.4 image");
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    std::atomic<int> fetched{0};
    std::thread worker([&] {
        // Each round writes a local file of its own, so the fetches cannot overwrite one another.
        // The worker just counts, and the count is judged after it has ended.
        for (int i = 0; i < 40; ++i)
            if (standIn().GetRemoteFile("QEL00123", "IMG.PDF", root_.path() + QStringLiteral("/img%1.pdf").arg(i)) == 200)
                ++fetched;
    });
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    int accepted = 0;
    // Successes are added up and not asserted one by one: a fatal assertion would leave the test
    // before join(), and destroying a thread that is still joinable ends the program. The control
    // numbers T0 to T39 differ, so 40 separate deals must be in the store at the end.
    for (int i = 0; i < 40; ++i)
        accepted += HostSendRcv(error, deal("REGT", QStringLiteral("T%1").arg(i)), reply, 0, 0) == 1;
    worker.join();
    EXPECT_EQ(fetched.load(), 40);
    EXPECT_EQ(accepted, 40);
    EXPECT_EQ(standIn().store().deals("QEL00123").size(), 40);
}
