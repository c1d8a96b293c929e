#include "host/exchange/TParse.h"
#include "host/exchange/TempTagSlots.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "tests/support/HostFixture.h"

using host::MemoryRow;
using host_testing::rowForKind;

namespace {

MemoryRow dealRow(const QString& control = "A0000001") {
    MemoryRow row = rowForKind(hmkTransaction);
    row.setFieldText("StateCode", "MD01");
    row.setFieldText("CompanyCode", "QEL00123");
    row.setFieldText("TransType", "REGT");
    row.setFieldText("Control", control);
    row.setFieldText("Own1LastName", "DOE");
    return row;
}

} // namespace

// The clerk of the settings is logged on before every case.
class HostSession : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        logOn();
    }
};

TEST_F(HostSession, OpenSendCloseThroughTheStandIn) {
    EXPECT_EQ(HostOpen("QEL00123XYZ", 0), 0);
    EXPECT_EQ(HostCode(), "QEL00123"); // cut to 8 characters
    EXPECT_EQ(HostMessageType(), "T01");

    MemoryRow request = dealRow();
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error = "untouched";
    EXPECT_EQ(HostSendRcv(error, request, reply, hmkTransaction, hmkTransaction), 1);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(reply.value("TransStat"), "0R");
    EXPECT_EQ(reply.value("Control"), "A0000001");
    EXPECT_EQ(reply.value("Own1LastName"), "DOE");

    const auto requests = standIn().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].hostCode, "QEL00123");
    EXPECT_EQ(requests[0].messageType, "T01");
    EXPECT_EQ(requests[0].kind, hmkTransaction);
    EXPECT_EQ(requests[0].transType, "REGT");
    EXPECT_EQ(requests[0].control, "A0000001");

    standIn().addHostMessage("Office closed Friday");
    HostClose();
    EXPECT_EQ(HostCode(), "");
    EXPECT_TRUE(shell_.panelVisible);
    EXPECT_FALSE(standIn().sessionOpen());

    // Without an open or SetHostCode a send carries an empty host code.
    HostSendRcv(error, request, reply, hmkTransaction, hmkTransaction);
    EXPECT_EQ(standIn().requests().last().hostCode, "");
    SetHostCode("QEL00999Z");
    EXPECT_EQ(HostCode(), "QEL00999");
}

TEST_F(HostSession, FailedOpenKeepsTheCodeAndCloseStillRefreshesThePanel) {
    SetHostCode("OLDCODE");
    standIn().setFault(standin_fault::OpenResult, "7");
    EXPECT_EQ(HostOpen("QEL00123", 0), 7);
    EXPECT_EQ(HostCode(), "OLDCODE");
    shell_.panelVisible = true;
    HostClose();
    EXPECT_EQ(shell_.panelUpdates, 1 + 1); // once in SetUp, once here
    EXPECT_FALSE(shell_.panelVisible);
}

TEST_F(HostSession, ResultsErrorTextAndScriptedReplies) {
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    standIn().addRule({.kind = hmkTransaction, .control = "E1", .action = StandInRule::ErrorText,
                       .payload = "CONTROL NUMBER IN USE"});
    standIn().addRule({.control = "S1", .action = StandInRule::Silence});
    standIn().addRule({.control = "R4", .action = StandInRule::ResultCode, .result = 4});
    standIn().addRule({.control = "O1", .nth = 2, .action = StandInRule::Overlay,
                       .payload = "TransStat=1R\nMsg1=TITLE ON HOLD\nPassword=LEAK"});

    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    EXPECT_EQ(HostSendRcv(error, dealRow("E1"), reply, 0, 0), 2);
    EXPECT_EQ(error, "CONTROL NUMBER IN USE");
    EXPECT_EQ(reply.value("Control"), "");

    error.clear();
    EXPECT_EQ(HostSendRcv(error, dealRow("S1"), reply, 0, 0), 3);
    EXPECT_EQ(HostSendRcv(error, dealRow("R4"), reply, 0, 0), 4);
    EXPECT_EQ(error, "");
    EXPECT_EQ(reply.value("Control"), "");

    // The overlay answers only the second matching request.
    EXPECT_EQ(HostSendRcv(error, dealRow("O1"), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "0R");
    EXPECT_EQ(HostSendRcv(error, dealRow("O1"), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "1R");
    EXPECT_EQ(reply.value("Msg1"), "TITLE ON HOLD");
    EXPECT_EQ(reply.value("Password"), "");
}

// Broken replies are reported as error texts; the target row is not touched.
TEST_F(HostSession, MalformedRepliesLeaveTheRowAlone) {
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    struct Case {
        const char* fault;
        const char* value;
    };
    for (const Case& c : {Case{standin_fault::NoPercent, "1"}, Case{standin_fault::Overlong, "1"},
                          Case{standin_fault::LengthDelta, "-3"}}) {
        standIn().clearFaults();
        standIn().setFault(c.fault, c.value);
        MemoryRow reply = rowForKind(hmkTransaction);
        reply.setFieldText("Msg1", "BEFORE");
        QString error;
        EXPECT_EQ(HostSendRcv(error, dealRow(), reply, 0, 0), 2) << c.fault;
        EXPECT_FALSE(error.isEmpty()) << c.fault;
        for (const QString& name : reply.fieldNames())
            EXPECT_EQ(reply.value(name), name == "Msg1" ? "BEFORE" : "") << c.fault << " " << name.toStdString();
    }
    // A reported length beyond the text: the text up to the NUL counts.
    standIn().clearFaults();
    standIn().setFault(standin_fault::LengthDelta, "100");
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    EXPECT_EQ(HostSendRcv(error, dealRow(), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "0R");
    // An incomplete error text keeps result 2: the text up to the buffer's end.
    standIn().clearFaults();
    standIn().addRule({.control = "LONG", .action = StandInRule::ErrorText, .payload = "TITLE ON HOLD "});
    standIn().setFault(standin_fault::Overlong, "1");
    EXPECT_EQ(HostSendRcv(error, dealRow("LONG"), reply, 0, 0), 2);
    EXPECT_EQ(error.size(), HostBufferSize);
    EXPECT_TRUE(error.startsWith("TITLE ON HOLD TITLE ON HOLD"));
    standIn().clearFaults();
    // Every send result passes through unchanged.
    for (int r : {0, 3, 4, 5, 6, 255}) {
        standIn().setFault(standin_fault::SendResult, QString::number(r));
        MemoryRow untouched = rowForKind(hmkTransaction);
        EXPECT_EQ(HostSendRcv(error, dealRow(), untouched, 0, 0), r);
        EXPECT_EQ(untouched.value("TransStat"), "");
    }
}

TEST_F(HostSession, RefusesRequestsThatCannotBeSent) {
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    MemoryRow row = dealRow();
    row.setFieldText("Own1LastName", "50% OFF");
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    try {
        HostSendRcv(error, row, reply, 0, 0);
        FAIL() << "sent";
    } catch (const HostMessageError& e) {
        EXPECT_TRUE(e.message().contains("Own1LastName"));
    }
    MemoryRow big = dealRow();
    big.setFieldText("Section9", QString(4100, u'X'));
    EXPECT_THROW(HostSendRcv(error, big, reply, 0, 0), HostMessageError);
    MemoryRow fits = dealRow();
    QString text;
    TParse::BuildMessage(fits, text, 0);
    fits.setFieldText("Section9", QString(HostMaxRequestLength - text.size() - 8, u'X'));
    EXPECT_EQ(HostSendRcv(error, fits, reply, 0, 0), 1);
    EXPECT_TRUE(standIn().requests().size() == 1);
}

// The password never goes into a message: the session is authenticated by
// its token, so a password holding the message's marker characters logs on
// and sends, and nothing records it.
TEST_F(HostSession, PasswordStaysOutOfMessages) {
    HostClose();
    const QString password = QStringLiteral("P$W^1%X");
    logOn(password);
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    EXPECT_EQ(HostSendRcv(error, dealRow(), reply, 0, 0), 1);
    EXPECT_EQ(reply.value("TransStat"), "0R");
    EXPECT_EQ(reply.value("Password"), "");
    const QString sent = standIn().requests().last().request;
    EXPECT_TRUE(sent.startsWith("MD01$QEL00123$$$$REGT")) << sent.toStdString();
    EXPECT_FALSE(LastHostRequestForLog().contains(password));
    EXPECT_FALSE(testing_support::readFile(standIn().communicationLogPath()).contains(password.toLatin1()));
    EXPECT_FALSE(testing_support::readFile(root_.path() + "/standin/plovan.sqlite").contains(password.toLatin1()));
}

// Characters outside Latin-1 are refused naming the field, never sent as "?".
TEST_F(HostSession, NonLatin1IsRefusedNamingTheField) {
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    MemoryRow row = dealRow();
    row.setFieldText("OwnCity", QStringLiteral("\u0141\u00F3d\u017A"));
    MemoryRow reply = rowForKind(hmkTransaction);
    QString error;
    try {
        HostSendRcv(error, row, reply, 0, 0);
        FAIL() << "sent";
    } catch (const HostMessageError& e) {
        EXPECT_TRUE(e.message().contains("OwnCity")) << e.message().toStdString();
    }
    EXPECT_TRUE(standIn().requests().isEmpty());
    row.setFieldText("OwnCity", QStringLiteral("M\u00FCnster")); // Latin-1 goes out as it is
    EXPECT_EQ(HostSendRcv(error, row, reply, 0, 0), 1);
    EXPECT_EQ(reply.value("OwnCity"), QStringLiteral("M\u00FCnster"));
}

// Over tables: the request row edited in place, or one row appended per reply.
TEST_F(HostSession, RepliesIntoTables) {
    const QString folder = root_.path() + "/tables";
    QDir().mkpath(folder);
    db::TableDef def{"Regt", {}, {}};
    for (const THostField& f : TParse::FieldTable(hmkTransaction))
        def.fields.append({f.name, f.name == "Section9" ? db::FieldType::Memo : db::FieldType::Alpha,
                           f.name == "Section9" ? 240 : 30});
    db::SchemaOps::createTable(db::Database::atPath(folder), def);
    def.name = "RegtComm";
    db::SchemaOps::createTable(db::Database::atPath(folder), def);

    db::Table regt(folder, "Regt");
    regt.open();
    regt.append();
    regt["StateCode"].setAsString("MD01");
    regt["TransType"].setAsString("REGT");
    regt["Control"].setAsString("A0000001");
    regt["Section9"].setAsString("LIENUPDT$YES");
    regt.post();
    db::Table comm(folder, "RegtComm");
    comm.open();

    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    QString error;
    EXPECT_EQ(HostSendRcv(error, regt, comm, 0, 0), 1);
    EXPECT_EQ(HostSendRcv(error, regt, comm, 0, 0), 1);
    EXPECT_EQ(comm.recordCount(), 2);
    comm.first();
    EXPECT_EQ(comm["TransStat"].asString(), "0R");
    EXPECT_EQ(comm["Section9"].asString(), "LIENUPDT$YES");
    EXPECT_EQ(regt["TransStat"].asString(), "");

    EXPECT_EQ(HostSendRcv(error, regt, regt, 0, 0), 1);
    EXPECT_EQ(regt.recordCount(), 1);
    EXPECT_EQ(regt["TransStat"].asString(), "0R");
    EXPECT_EQ(regt.state(), db::DataSetState::Browse);
    regt.close();
    comm.close();
}

// A temporary tag's current status, police report, jurisdiction and
// co-owner's licence live in columns of their own; the host reads them in
// the slots of the second lessee's type, middle name, first name and date of
// birth. Over tables, each goes out in its slot, the slots of the columns
// they live in go out empty, and the reply brings each back into its column
// (here the host answers a stolen report with the status "5" in its slot,
// and fills the emissions odometer's and lessee mailing city's slots, which
// a temporary tag's deal does not take), while the second lessee's own
// values stay on the row. A deal of another kind carries each column in the
// slot of its own name both ways.
TEST_F(HostSession, ATemporaryTagsValuesTravelInTheSlotsTheHostReads) {
    const QString folder = root_.path() + "/tables";
    QDir().mkpath(folder);
    db::TableDef def{"Regt", {}, {}};
    for (const THostField& f : TParse::FieldTable(hmkTransaction))
        def.fields.append({f.name, f.name == "Section9" ? db::FieldType::Memo : db::FieldType::Alpha,
                           f.name == "Section9" ? 240 : 30});
    db::SchemaOps::createTable(db::Database::atPath(folder), def);
    def.name = "RegtComm";
    db::SchemaOps::createTable(db::Database::atPath(folder), def);
    standIn().addRule({.kind = hmkTransaction, .action = StandInRule::Overlay,
                       .payload = "TransStat=0R\nLease2NameType=5\nEmisOdom=012345\nLeaseMailCity=ELKTON"});

    // The deal's columns; then, by kind, the slots of the request and the
    // columns of the reply row, in the same order.
    const QList<std::pair<QString, QString>> columns{
        {"EmisOdom", "1"},         {"LeaseMailCity", "PR4471"}, {"LeaseSupp1", "BCPD"},
        {"Own1TimeZIP", "VA"},     {"Lease2NameType", "I"},     {"Lease2FirstName", "PAUL"},
        {"Lease2MiddleName", "Q"}, {"Lease2DOB", "19800101"},   {"Lease2Name", "DOE"}};
    struct Case {
        QString kind;
        QStringList sent;
        QStringList replied;
    };
    const QList<Case> cases{
        {"X",
         {"", "", "", "", "1", "BCPD", "PR4471", "VA", "DOE"},
         {"5", "PR4471", "BCPD", "VA", "I", "PAUL", "Q", "19800101", "DOE"}},
        {"XI",
         {"", "", "", "", "1", "BCPD", "PR4471", "VA", "DOE"},
         {"5", "PR4471", "BCPD", "VA", "I", "PAUL", "Q", "19800101", "DOE"}},
        {"", {"1", "PR4471", "BCPD", "VA", "I", "PAUL", "Q", "19800101", "DOE"},
         {"012345", "ELKTON", "BCPD", "VA", "5", "PAUL", "Q", "19800101", "DOE"}}};

    db::Table regt(folder, "Regt");
    regt.open();
    db::Table comm(folder, "RegtComm");
    comm.open();
    ASSERT_EQ(HostOpen("QEL00123", 0), 0);
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("S000000%1").arg(++n);
        regt.append();
        for (const auto& [field, value] : QList<std::pair<QString, QString>>{{"StateCode", "MD01"},
                                                                             {"TransType", "REGT"},
                                                                             {"Control", control},
                                                                             {"PlateTagCode", c.kind},
                                                                             {"LeaseCheck", "5"}} +
                                              columns)
            regt[field].setAsString(value);
        regt.post();
        QString error;
        ASSERT_EQ(HostSendRcv(error, regt, comm, 0, 0, TempTagSlots::Of(regt)), 1) << error.toStdString();
        MemoryRow request = rowForKind(hmkTransaction);
        TParse().Parse(request, standIn().requests().last().request, hmkTransaction);
        comm.last();
        ASSERT_EQ(comm["Control"].asString(), control);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString& name = columns.at(i).first;
            EXPECT_EQ(request.value(name), c.sent.at(i)) << c.kind.toStdString() << " slot " << name.toStdString();
            EXPECT_EQ(comm[name].asString(), c.replied.at(i)) << c.kind.toStdString() << " " << name.toStdString();
            EXPECT_EQ(regt[name].asString(), columns.at(i).second) << name.toStdString();
        }
    }
    regt.close();
    comm.close();
}
