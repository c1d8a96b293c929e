// Posting a day to the dealer system: the reply scanner, the request
// generation from the host's template copy and deals, and the ADP exchange
// with a stand-in dealer system over real TCP on 127.0.0.1.

#include "core/config/SecretCipher.h"
#include "core/config/TLogFile.h"
#include "dealer/accounting/TAcctPosting.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/XmlReplyScanner.h"
#include "host/exchange/AcctTableCodec.h"
#include "host/standin/DmsSocket.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/HostStore.h"
#include "host/standin/PostingGenerator.h"
#include "services/dms/AdpDmsStandIn.h"
#include "services/web/TKuxParams.h"
#include "services/web/WebServiceStandIn.h"
#include "host/exchange/TCacheValues.h"
#include "platform/Clock.h"
#include "tests/common/RegFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QLockFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>

using testing_support::waitFor;

namespace {

// ---- the scanner ------------------------------------------------------------------------

struct ScanCase {
    const char* what;
    QByteArray xml;
    bool rr;
    QStringList present; // name=value
    QStringList absent;  // names
};

TEST(XmlReplyScannerTest, WhatIsReadAndWhatIsNot)
{
    const ScanCase cases[] = {
        {"StartWIP start-tag attributes (ADP)", "<StartWIP RtnCode=\"0\" TransID=\"A*1*R\"><X a=\"1\"></X></StartWIP>",
         false, {"P_RtnCode=0", "P_TransID=A*1*R"}, {"P_a"}},
        {"empty elements always", "<R><X a=\"1\"/><Y b=\"2\"></Y></R>", false, {"P_a=1"}, {"P_b"}},
        {"any tag for R&R", "<R><Y b=\"2\"></Y></R>", true, {"P_b=2"}, {}},
        {"element text", "<R><RetVal> 0 </RetVal><Empty></Empty></R>", false, {"P_RetVal=0"}, {"P_Empty"}},
        {"Echo tokens stop at a double blank", "<R><Echo>A=1 B=x=y  C=3</Echo></R>", false, {"P_A=1", "P_B=x=y"},
         {"P_C"}},
        {"R&R splits every text", "<R><T>K=v</T></R>", true, {"P_K=v", "P_T=K=v"}, {}},
        {"CDATA fragment scanned again", "<R><![CDATA[<A>1</A><B c=\"2\"/>]]></R>", false, {"P_A=1", "P_c=2"}, {}},
    };
    for (const ScanCase& c : cases) {
        ReplyValueList v;
        EXPECT_TRUE(XmlReplyScanner::Scan(c.xml, "P_", c.rr, v)) << c.what;
        for (const QString& p : c.present)
            EXPECT_EQ(v.Value(p.section('=', 0, 0)), p.section('=', 1)) << c.what << " " << p.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(v.Contains(a)) << c.what << " " << a.toStdString();
    }
}

TEST(XmlReplyScannerTest, EmptyStreamReadsAsNothingAndMalformedFails)
{
    ReplyValueList v;
    EXPECT_TRUE(XmlReplyScanner::Scan("", "P_", false, v));
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(XmlReplyScanner::Scan("<R><A>1</R>", "P_", false, v));
}

TEST(XmlReplyScannerTest, EntitiesAreNeitherExpandedNorFetched)
{
    testing_support::TempDataRoot root;
    const QString secret = root.path() + "/secret.txt";
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TOPSECRET");
    f.close();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY f SYSTEM \"file://" + secret.toUtf8() +
                           "\">\n<!ENTITY u SYSTEM \"http://127.0.0.1:" + QByteArray::number(listener.serverPort()) +
                           "/x\">\n]>\n<R><A>&f;</A><B>&u;</B><C>plain</C></R>";
    ReplyValueList v;
    XmlReplyScanner::Scan(xml, "P_", false, v);
    EXPECT_NE(v.Value("P_A"), "TOPSECRET");
    EXPECT_EQ(v.Value("P_C"), "plain");
    EXPECT_FALSE(listener.waitForNewConnection(50));
}

TEST(ReplyValueListTest, NamesIgnoreCaseAndEmptyRemoves)
{
    ReplyValueList v;
    v.Set("StartWIP_RtnCode", "0");
    EXPECT_EQ(v.Value("startwip_rtncode"), "0");
    v.Set("STARTWIP_RTNCODE", "");
    EXPECT_TRUE(v.IsEmpty());
}

TEST(AcctPostingRulesTest, MoneyAndDates)
{
    EXPECT_EQ(TAcctPosting::MoneyText("1975"), "19.75");
    EXPECT_EQ(TAcctPosting::MoneyText("-1975"), "-19.75");
    EXPECT_EQ(TAcctPosting::MoneyText("5"), "0.05");
    EXPECT_EQ(TAcctPosting::MoneyText(""), "");
    EXPECT_EQ(TAcctPosting::SeqDate("12/13/2026"), "20261213");
}

// ---- the exchange -------------------------------------------------------------------------

using Values = QHash<QString, QString>;

QString encode(int tableId, const QString& tag, const QList<Values>& rows)
{
    QStringList names;
    for (const auto& f : TableDefs::Definition(tableId, true).fields) names << f.name;
    QList<QStringList> data;
    for (const Values& r : rows) {
        QStringList row;
        for (const QString& n : names) row << r.value(n);
        data << row;
    }
    return AcctTableCodec::Encode(data, names, tag).text;
}

class AcctPostingTest : public RegFixture {
protected:
    // The day the deals are made and posted on.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 18), QTime(10, 0))};

    void SetUp() override
    {
        RegFixture::SetUp();
        Settings->SetAcctIntrfcType("ADP");
        ai_ = std::make_unique<TdmdAI>();
        ai_->OpenTables();
        store_ = std::make_unique<HostStore>(root_.path() + "/standin");
        log_ = std::make_unique<TLogFile>(root_.path(), "OvrNight.Log");
        today_ = clock_->today().toString("MM/dd/yyyy");
        seedHost();
        setAdp("S");
        posting_ = std::make_unique<TAcctPosting>(log_.get(), link());
        posting_->onPanel = [this](const QString& t) { panels_ << t; };
    }
    void TearDown() override
    {
        posting_.reset();
        dms_.Close();
        ai_.reset();
        store_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }

    void seedHost()
    {
        auto def = [](const char* seq, const char* type, const char* source, const char* fieldNo, const char* from,
                      const char* to, const char* conversion, const char* constant, const char* description = "") {
            return Values{{"SeqNo", seq},       {"ElementType", type}, {"RecSourceID", source},
                          {"RecFieldNo", fieldNo}, {"StartPos", from},  {"EndPos", to},
                          {"DataConversion", conversion}, {"ConstantText", constant},
                          {"DisplayDescription", description}};
        };
        const QString company = "QEL00001";
        store_->setRecord(company, kStandInAcctTables, "DEF",
                          encode(TableDefs::tiAIPostTmpltDef, "DEF",
                                 {def("2", "CompanyNo", "1", "1.2", "1", "3", "", ""),
                                  def("3", "Amount", "2", "5.12", "", "", "/100", "", "Title Fee"),
                                  def("4", "Amount", "2", "5.13", "", "", "/100", "", "Registration Fee"),
                                  def("9", "AccountNo", "", "", "", "", "", "2000"),
                                  def("11", "ControlNo", "1", "3.2", "1", "8", "", ""),
                                  def("23", "Refer", "1", "3.10", "1", "8", "mmddyyyy", ""),
                                  def("25", "Sign", "", "", "", "", "", "+"),
                                  def("26", "Sign", "", "", "", "", "", "-"),
                                  def("28", "AccountNo", "", "", "", "", "", "2100")}));
        store_->setRecord(company, kStandInAcctTables, "HDR",
                          encode(TableDefs::tiAIPostTmpltHdr, "HDR", {{{"SourceCo", "2"}, {"ReferNo", "23"}}}));
        store_->setRecord(company, kStandInAcctTables, "DTL",
                          encode(TableDefs::tiAIPostTmpltDtl, "DTL",
                                 {{{"AccountNo", "9"}, {"Amount1", "3|4"}, {"Sign1", "25"}, {"ControlNo", "11"}},
                                  {{"AccountNo", "28"}, {"Amount1", "3|4"}, {"Sign1", "26"}, {"ControlNo", "11"}}}));
        store_->setRecord(company, kStandInAcctTables, "ADP",
                          encode(TableDefs::tiAdpAcctgIntrfc, "ADP",
                                 {{{"UserID", "CLERK"}, {"LoginPassword", "pw-secret"}, {"PostingOption", "S"}}}));
        addDeal("C1", "12.50", clock_->now().toUTC());
        addDeal("C2", "7.25", clock_->now().toUTC());
        addDeal("C3", "99.00", clock_->now().toUTC().addDays(-3)); // another day
    }
    void addDeal(const QString& control, const QString& titleFee, const QDateTime& when, const QString& state = "P")
    {
        HostDealRecord d;
        d.account = "QEL00001";
        d.control = control;
        d.state = state;
        d.fees.insert("Fee3", titleFee);
        d.date = when;
        store_->putDeal(d);
    }
    void setAdp(const QString& option, int port = -1, const QString& timeOut = "2")
    {
        dbc().execSql("delete from AdpAcctgIntrfc");
        dbc().execSql("insert into AdpAcctgIntrfc (HostDmsIpAddress, PortNumber, TimeOut, PostingOption, LoginName) "
                      "values ('127.0.0.1', ?, ?, ?, 'OLD')",
                      {QString::number(port < 0 ? peer_.port() : port), timeOut, option});
    }
    PostingLink link()
    {
        PostingLink l;
        l.generate = [this](const QString& company, const QString& date, const QString& system,
                            const QStringList& f, QString& err) {
            ++generated_;
            return PostingGenerator::Generate(*store_, company, QDate::fromString(date, "yyyyMMdd"), system,
                                              {f[0], f[1], f[2], f[3], f[4], f[5]}, err);
        };
        l.socketOpen = [this](const QString& ip, const QString& port) { return dms_.Open(ip, port); };
        l.socketWrite = [this](const QString& file, const QString& d) { return dms_.WriteFromFileDelim(file, d); };
        l.socketRead = [this](const QString& file, const QString& d, int t) {
            return dms_.ReadUntilToFileDelim(file, d, t);
        };
        l.socketClose = [this] { dms_.Close(); };
        l.socketAbort = [this] { dms_.Abort(); };
        return l;
    }
    void post()
    {
        bool failed = false;
        posting_->PostingDate = today_;
        const QString option = dbc().scalar("select PostingOption from AdpAcctgIntrfc").toString();
        posting_->PostingOption = option;
        posting_->PostingOptionText = option == "V" ? "Validating" : option == "P" ? "Posting" : "Saving";
        posting_->ValidateOnly = option == "V";
        posting_->GenerateAndExchange(today_, TdmdAI::WSXMLPath() + "AI_PST_START_Request.xml", unattended_);
        (void)failed;
    }
    QString statusField(const QString& f)
    {
        return dbc().scalar("select " + f + " from AIPostStatus where VoucherDate = ?", {today_}).toString();
    }
    int statusRows() { return dbc().scalar("select count(*) from AIPostStatus").toInt(); }
    QString logText()
    {
        QFile f(root_.path() + "/OvrNight.Log");
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }
    QString file(const QString& name)
    {
        QFile f(TdmdAI::WSXMLPath() + name);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    AdpDmsStandIn peer_;
    DmsSocket dms_;
    std::unique_ptr<TdmdAI> ai_;
    std::unique_ptr<HostStore> store_;
    std::unique_ptr<TLogFile> log_;
    std::unique_ptr<TAcctPosting> posting_;
    QString today_;
    QStringList panels_;
    int generated_ = 0;
    bool unattended_ = false;
};

TEST_F(AcctPostingTest, PostingOptionDecidesTheStatus)
{
    ASSERT_TRUE(peer_.listening());
    for (const auto& [option, status] : {std::pair{"P", "Posted to G/L"}, std::pair{"S", "Posted to WIP"}}) {
        // Each option on a day not posted yet.
        dbc().execSql("delete from AIPostStatus");
        setAdp(option);
        post();
        EXPECT_EQ(statusField("Status"), status) << option;
        EXPECT_EQ(statusField("DebitAmount"), "19.75");
        EXPECT_EQ(statusField("CreditAmount"), "-19.75");
        EXPECT_EQ(statusField("SourceCo"), "QEL");
        EXPECT_EQ(statusField("Reference"), clock_->today().toString("MMddyyyy"));
        EXPECT_EQ(statusField("ErrorCount"), "0");
        EXPECT_EQ(statusRows(), 1);
    }
    EXPECT_TRUE(peer_.Removed().isEmpty());
    // The user name the system answered is kept with the marker.
    EXPECT_EQ(dbc().scalar("select LoginName from AdpAcctgIntrfc").toString(), "DMSUSER*QEL");
    // The request with the password does not outlive the validation.
    EXPECT_FALSE(QFile::exists(TdmdAI::WSXMLPath() + "AI_VALID_USER_Request.xml"));
    EXPECT_FALSE(statusField("StartWIPRequest").isEmpty());
    EXPECT_FALSE(logText().contains("pw-secret"));
}

// A posted day is the station's only record of its journal entry on the
// DMS. Later attempts for the day keep its row whole (status, reference,
// amounts, transaction id, requests): an attempt that fails is noted in front
// of its message, one whose requests are those of the entry sends nothing
// (the DMS receives only the user validation), one whose day changed since
// sends nothing either and says how to post the day anew.
TEST_F(AcctPostingTest, APostedDayKeepsItsRowAndIsNeverSentTwice)
{
    post();
    ASSERT_EQ(statusField("Status"), "Posted to WIP");
    const QStringList fields{"Status",       "SourceCo",      "Reference",       "TransactionID",
                             "DebitAmount",  "CreditAmount",  "TransactionDate", "StartWIPRequest",
                             "TransWIPRequest", "TransWIPReply", "ErrorCount"};
    QStringList posted;
    for (const QString& f : fields) posted << statusField(f);
    ASSERT_EQ(statusField("DebitAmount"), "19.75");
    const auto sent = [this](const char* root) {
        const QList<QByteArray> received = peer_.Received();
        return std::count_if(received.begin(), received.end(), [root](const QByteArray& r) { return r.contains(root); });
    };
    ASSERT_EQ(sent("<TransWIP"), 1);
    const auto stillPosted = [&](const char* what) {
        QStringList now;
        for (const QString& f : fields) now << statusField(f);
        EXPECT_EQ(now, posted) << what;
        EXPECT_EQ(statusRows(), 1) << what;
        EXPECT_EQ(sent("<StartWIP"), 1) << what;
        EXPECT_EQ(sent("<TransWIP"), 1) << what;
        EXPECT_EQ(peer_.Kept().size(), 1) << what;
        EXPECT_TRUE(peer_.Removed().isEmpty()) << what;
    };

    struct Failure {
        const char* what;
        std::function<void()> cause;
        QString note;
    } failures[] = {
        {"the DMS unreachable",
         [&] {
             QTcpServer probe;
             probe.listen(QHostAddress::LocalHost);
             const int closed = probe.serverPort();
             probe.close();
             setAdp("S", closed);
         },
         "Posting again on " + today_ +
             " failed (QEL Connection Failure): Invalid Accounting Interface Group or IP Address"},
        {"the user refused",
         [&] {
             setAdp("S");
             peer_.SetUserError("Password expired");
         },
         "Posting again on " + today_ + " failed: Password expired"},
        {"the generation failed",
         [&] {
             peer_.SetUserError("");
             store_->setRecord("QEL00001", kStandInAcctTables, "HDR", QString());
         },
         "Posting again on " + today_ +
             " failed (Processing Error Encountered): No posting templates are on file for company QEL00001."},
    };
    for (const Failure& f : failures) {
        f.cause();
        ui_->clear();
        posting_->PostDay(nullptr, false, today_, false);
        stillPosted(f.what);
        EXPECT_EQ(statusField("ErrorMessage"), f.note) << f.what;
        EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Failed) << f.what;
    }

    // The next attempt that goes through: the DMS gets the user validation
    // only, the row loses nothing, the note of the failure stays.
    seedHost();
    peer_.SetUserError("");
    const int before = int(peer_.Received().size());
    panels_.clear();
    posting_->PostDay(nullptr, false, today_, false);
    stillPosted("a good attempt");
    EXPECT_EQ(peer_.Received().size(), before + 1);
    EXPECT_TRUE(peer_.Received().last().contains("<UserID"));
    const QString reference = clock_->today().toString("MMddyyyy");
    EXPECT_EQ(panels_.last(), "Journal Entry " + reference + " of " + today_ + " is already on the DMS; nothing was "
                              "sent again.");
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted);
    EXPECT_TRUE(statusField("ErrorMessage").startsWith("Posting again on " + today_ + " failed"));

    // A deal of the day added since: still nothing is sent, and the clerk
    // reads why and how to post the day anew.
    addDeal("C4", "30.00", clock_->now().toUTC());
    ui_->clear();
    posting_->PostDay(nullptr, false, today_, false);
    stillPosted("the day changed");
    const QString changed = "The postings of " + today_ + " changed since Journal Entry " + reference +
                            " was booked on the DMS (debit 19.75). Nothing was sent, so Journal Entry " + reference +
                            " is not booked a second time. To post the day anew, remove Journal Entry " + reference +
                            " on the DMS, delete its row from this work station and post the day again.";
    EXPECT_TRUE(ui_->texts().contains(changed)) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(statusField("ErrorMessage"), "Posting again on " + today_ + " failed: the postings of the day changed "
                                           "since Journal Entry " + reference + " was booked; nothing was sent");
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Failed);

    // Deleted from the station, the day is posted anew (the clerk's choice).
    dbc().execSql("delete from AIPostStatus");
    posting_->PostDay(nullptr, false, today_, false);
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(statusField("DebitAmount"), "49.75");
    EXPECT_EQ(peer_.Kept().size(), 2);
}

// The host keeps the DMS password sealed; the validation request the
// generation writes carries it open, as the DMS needs it.
TEST_F(AcctPostingTest, SealedPasswordOnTheHostReachesTheDmsOpen)
{
    store_->setRecord("QEL00001", kStandInAcctTables, "ADP",
                      encode(TableDefs::tiAdpAcctgIntrfc, "ADP",
                             {{{"UserID", "CLERK"}, {"LoginPassword", SecretCipher::Seal("pw-secret")},
                               {"PostingOption", "S"}}}));
    post();
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    const QList<QByteArray> received = peer_.Received();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_TRUE(received[0].contains("<UserID")) << received[0].toStdString();
    EXPECT_TRUE(received[0].contains("Password=\"pw-secret\"")) << received[0].toStdString();
    EXPECT_FALSE(received[0].contains(SecretCipher::Prefix().toLatin1()));
}

TEST_F(AcctPostingTest, ValidationWithDetailErrorsNeitherAsksNorRemoves)
{
    setAdp("V");
    peer_.SetDetailErrors({"Account 2000 closed"});
    post();
    EXPECT_EQ(statusField("Status"), "Validated with Error(s)");
    EXPECT_TRUE(peer_.Removed().isEmpty());
    for (const auto& s : ui_->shown()) EXPECT_NE(s.icon, plat::MsgIcon::Confirmation) << s.text.toStdString();
}

TEST_F(AcctPostingTest, DetailErrorsAnsweredNoRemoveTheEntry)
{
    peer_.SetDetailErrors({"Account 2000 closed", "Control C1 unknown"});
    ui_->queueAnswer(plat::BtnNo);
    post();
    EXPECT_EQ(statusField("Status"), "Rejected with Error(s)");
    EXPECT_EQ(statusField("ErrorMessage"), "Account 2000 closed\r\rControl C1 unknown");
    ASSERT_EQ(peer_.Removed().size(), 1);
    EXPECT_TRUE(peer_.Removed().first().startsWith("QEL*"));
}

TEST_F(AcctPostingTest, DetailErrorsKeptWhenYesOrUnattended)
{
    for (bool unattended : {false, true}) {
        dbc().execSql("delete from AIPostStatus");
        peer_.Reset();
        peer_.SetDetailErrors({"Account 2000 closed"});
        unattended_ = unattended;
        ui_->clear();
        if (!unattended) ui_->queueAnswer(plat::BtnYes);
        post();
        EXPECT_EQ(statusField("Status"), "Posted to WIP with Error(s)") << unattended;
        EXPECT_EQ(statusField("ErrorMessage"), "Account 2000 closed");
        EXPECT_TRUE(peer_.Removed().isEmpty());
        if (unattended) {
            EXPECT_TRUE(ui_->shown().isEmpty());
        }
    }
}

TEST_F(AcctPostingTest, RejectedHeaderIsRemovedAgainWhenItCarriesAnId)
{
    peer_.SetHeaderReply("0", "0", "Journal locked", "", "QEL*000009*REF");
    post();
    EXPECT_EQ(statusField("Status"), "Invalid Group or IP Address");
    EXPECT_EQ(peer_.Removed(), QStringList{"QEL*000009*REF"});
    EXPECT_TRUE(ui_->texts().contains("Invalid Accounting Interface Group or IP Address"));
}

TEST_F(AcctPostingTest, RejectedHeaderOverAnEmptyStatusRowLeavesNoRow)
{
    bool failed = false;
    posting_->GeneratePosting(today_, failed, false);
    ASSERT_FALSE(failed);
    dbc().execSql("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Status) values (?, ?, '')",
                  {TAcctPosting::SeqDate(today_), today_});
    peer_.SetHeaderReply("1", "5", "", "", "");
    posting_->PostToAdp(today_, false);
    EXPECT_EQ(statusRows(), 0);
}

TEST_F(AcctPostingTest, NoDealsGiveResultThreeAndAnEmptyStatus)
{
    today_ = clock_->today().addDays(-1).toString("MM/dd/yyyy");
    post();
    EXPECT_EQ(posting_->ResultCode, 3);
    EXPECT_EQ(statusField("Status"), "");
    EXPECT_TRUE(statusField("ErrorMessage").startsWith("No transactions"));
    EXPECT_TRUE(peer_.Received().isEmpty());
}

// A day whose deals carry none of the fees the template posts names each
// deal with the reason, in the one window the failure gives (no box).
TEST_F(AcctPostingTest, DealsWithoutTheTemplatesFeesAreNamedInThePostingWindow)
{
    today_ = clock_->today().addDays(-2).toString("MM/dd/yyyy");
    const QDateTime day = clock_->now().toUTC().addDays(-2);
    HostDealRecord lienOnly;
    lienOnly.account = "QEL00001";
    lienOnly.control = "C7";
    lienOnly.state = "R";
    lienOnly.fees.insert("LienFee", "20.00");
    lienOnly.date = day;
    store_->putDeal(lienOnly);
    addDeal("C8", "0.00", day);
    posting_->PostDay(nullptr, false, today_, false);
    EXPECT_EQ(posting_->ResultCode, 3);
    const QString reason = QString("No transactions qualify for posting on %1:\r"
                                   "C7 carries no Title Fee or Registration Fee.\r"
                                   "C8 carries no Title Fee or Registration Fee.")
                               .arg(today_);
    EXPECT_EQ(statusField("ErrorMessage"), reason);
    ASSERT_FALSE(panels_.isEmpty());
    EXPECT_EQ(panels_.last(), reason + "\r\rUnable to generate posting transaction for Company " + ActiveCompany->Name1);
    EXPECT_TRUE(ui_->shown().isEmpty()) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::NothingToPost);
}

TEST_F(AcctPostingTest, ClosedPortWritesNoRow)
{
    bool failed = false;
    posting_->GeneratePosting(today_, failed, false);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    setAdp("S", closedPort);
    posting_->PostToAdp(today_, false);
    EXPECT_EQ(statusRows(), 0);
    EXPECT_TRUE(ui_->texts().contains("Could not connect to Host DMS IP Address 127.0.0.1"));
    EXPECT_TRUE(logText().contains("Accounting Interface Could not connect to Host DMS IP Address 127.0.0.1"));
}

TEST_F(AcctPostingTest, InvalidUserStopsBeforeTheHeader)
{
    peer_.SetUserError("Password expired");
    post();
    EXPECT_EQ(posting_->ResultCode, 3);
    EXPECT_EQ(statusField("Status"), "");
    EXPECT_EQ(statusField("ErrorMessage"), "Password expired");
    EXPECT_EQ(peer_.Received().size(), 1);
    EXPECT_TRUE(panels_.contains("Invalid User ID and or Password"));
}

TEST_F(AcctPostingTest, HeaderFaultsFailTheStep)
{
    struct Case {
        AdpDmsStandIn::Fault fault;
        const char* logged;
        const char* shown;
    } cases[] = {
        {AdpDmsStandIn::Fault::Silence, "Timeout while waiting for XML reply.", ""},
        {AdpDmsStandIn::Fault::NoDelimiter, "Timeout while waiting for XML reply.", ""},
        {AdpDmsStandIn::Fault::EmptyBody, "No XML Values Loaded", "No XML Values Loaded"},
        {AdpDmsStandIn::Fault::Malformed, "", "XML Scanner could not initialized "},
    };
    setAdp("S", -1, "1");
    for (const Case& c : cases) {
        // Each fault on a day not posted yet.
        dbc().execSql("delete from AIPostStatus");
        peer_.Reset();
        ui_->clear();
        peer_.SetFault(AdpDmsStandIn::Step::Start, c.fault);
        post();
        // A header not answered failed at the header, with the day's
        // amounts; one answered with nothing usable was not accepted.
        const bool unanswered = *c.logged && QString(c.logged).startsWith("Timeout");
        EXPECT_EQ(statusField("Status"), unanswered ? "Failed - Journal Entry Header" : "Invalid Group or IP Address")
            << int(c.fault);
        EXPECT_EQ(statusField("DebitAmount"), "19.75") << int(c.fault);
        EXPECT_EQ(statusField("TransactionID"), "") << int(c.fault);
        if (unanswered) {
            // The reason, and when the header went out: it may have opened
            // an entry the dealer system never named.
            EXPECT_TRUE(statusField("ErrorMessage")
                            .startsWith("Timeout while waiting for XML reply.\r\rThe Journal Entry Header was sent "
                                        "to the DMS on "))
                << statusField("ErrorMessage").toStdString();
            EXPECT_TRUE(ui_->texts().contains("The Journal Entry Header of " + today_ +
                                              " was not confirmed by the DMS: Timeout while waiting for XML reply.\r"
                                              "The day is not posted. Post it again with New or Transmit once the "
                                              "DMS answers."))
                << ui_->texts().join('|').toStdString();
        }
        if (*c.logged) {
            EXPECT_TRUE(logText().contains(c.logged)) << int(c.fault);
        }
        if (*c.shown) {
            EXPECT_TRUE(ui_->texts().contains(c.shown)) << int(c.fault);
        }
    }
}

TEST_F(AcctPostingTest, TransIdsOnTheWireAndRestoredAfterAFailedDetail)
{
    post();
    const QList<QByteArray> wire = peer_.Received();
    ASSERT_EQ(wire.size(), 3); // user, header, detail
    EXPECT_FALSE(wire[2].contains("sTransIDs"));
    EXPECT_TRUE(wire[2].contains("TransID=\"QEL*000001*"));

    // The day anew (its row deleted), the detail's answer dropped.
    dbc().execSql("delete from AIPostStatus");
    peer_.Reset();
    peer_.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Drop);
    post();
    ASSERT_EQ(peer_.Received().size(), 3);
    EXPECT_TRUE(file("AI_PST_DETAIL_Request.xml").contains("sTransIDs"));
}

// The requests the stand-in DMS received from the `from`-th on, by their
// root element ("UserID", "StartWIP", ...).
QStringList requestRoots(const AdpDmsStandIn& peer, int from)
{
    QStringList roots;
    const QList<QByteArray> received = peer.Received();
    for (int i = from; i < received.size(); ++i)
        for (const char* root : {"UserID", "StartWIP", "TransWIP", "ErrWIP", "PostWIP"})
            if (received[i].contains(QByteArray("<") + root)) roots << root;
    return roots;
}

// A detail the DMS does not answer (no answer, an answer without its end,
// the connection dropped: the DMS may have booked it all the same) leaves
// the day failed at the detail with the day's amounts, the reason and the
// entry's id, and the clerk is told at once. The DMS answering again, the
// next attempt removes that entry first, then posts the day once: the DMS
// keeps one entry.
TEST_F(AcctPostingTest, AnUnansweredDetailFailsTheDayAndTheNextAttemptPostsItOnce)
{
    setAdp("S", -1, "1");
    const QString reference = clock_->today().toString("MMddyyyy");
    for (const auto fault :
         {AdpDmsStandIn::Fault::Silence, AdpDmsStandIn::Fault::NoDelimiter, AdpDmsStandIn::Fault::Drop}) {
        dbc().execSql("delete from AIPostStatus");
        peer_.Reset();
        ui_->clear();
        peer_.SetFault(AdpDmsStandIn::Step::Detail, fault);
        posting_->PostDay(nullptr, false, today_, false);
        const QString first = "QEL*000001*" + reference;
        EXPECT_EQ(statusField("Status"), "Failed - Journal Entry Detail") << int(fault);
        EXPECT_EQ(statusField("DebitAmount"), "19.75") << int(fault);
        EXPECT_EQ(statusField("CreditAmount"), "-19.75") << int(fault);
        EXPECT_EQ(statusField("TransactionID"), first) << int(fault);
        EXPECT_EQ(statusField("Reference"), reference) << int(fault);
        EXPECT_EQ(statusField("ErrorMessage"), "Timeout while waiting for XML reply.") << int(fault);
        EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Failed) << int(fault);
        EXPECT_EQ(posting_->Outcome().reason, "Failed - Journal Entry Detail: Timeout while waiting for XML reply.");
        EXPECT_TRUE(ui_->texts().contains("The Journal Entry Detail of " + today_ +
                                          " was not confirmed by the DMS: Timeout while waiting for XML reply.\r"
                                          "The day is not posted. Post it again with New or Transmit once the DMS "
                                          "answers; Journal Entry " + reference +
                                          " is removed from the DMS first, so nothing is booked twice."))
            << ui_->texts().join('|').toStdString();
        EXPECT_TRUE(file("AI_PST_DETAIL_Request.xml").contains("sTransIDs"));
        EXPECT_FALSE(PostingDayRecord::DayDone(today_, "S"));

        peer_.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::None);
        const int before = int(peer_.Received().size());
        posting_->PostDay(nullptr, false, today_, false);
        EXPECT_EQ(statusField("Status"), "Posted to WIP") << int(fault);
        EXPECT_EQ(statusField("DebitAmount"), "19.75");
        EXPECT_EQ(statusField("TransactionID"), "QEL*000002*" + reference);
        EXPECT_EQ(requestRoots(peer_, before), (QStringList{"UserID", "PostWIP", "StartWIP", "TransWIP"}));
        EXPECT_EQ(peer_.Removed(), QStringList{first});
        EXPECT_EQ(peer_.Kept(), QStringList{"QEL*000002*" + reference + "=1975"}) << int(fault);
        EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted);
    }
}

// The entry of an attempt whose detail was not answered cannot be removed
// (the DMS refuses, or does not answer): nothing of the day is sent, the row
// keeps the entry and notes the attempt in front of its message. Once the
// removal goes through, the day is posted once.
TEST_F(AcctPostingTest, AnEntryLeftOpenIsRemovedBeforeTheDayIsSentAgain)
{
    setAdp("S", -1, "1");
    peer_.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Silence);
    posting_->PostDay(nullptr, false, today_, false);
    ASSERT_EQ(statusField("Status"), "Failed - Journal Entry Detail");
    const QString first = statusField("TransactionID");
    const QString reference = clock_->today().toString("MMddyyyy");
    const QStringList fields{"Status", "SourceCo", "Reference", "TransactionID", "DebitAmount", "CreditAmount",
                             "TransactionDate", "StartWIPRequest", "StartWIPReply", "TransWIPRequest"};
    const auto row = [&] {
        QStringList values;
        for (const QString& f : fields) values << statusField(f);
        return values;
    };
    const QStringList failed = row();
    peer_.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::None);

    struct Case {
        AdpDmsStandIn::Fault fault;
        QString reason;
    } cases[] = {{AdpDmsStandIn::Fault::Refuse, "Journal entry " + first + " cannot be removed"},
                 {AdpDmsStandIn::Fault::Silence, "Timeout while waiting for XML reply."}};
    for (const Case& c : cases) {
        peer_.SetFault(AdpDmsStandIn::Step::Commit, c.fault);
        ui_->clear();
        const int before = int(peer_.Received().size());
        posting_->PostDay(nullptr, false, today_, false);
        EXPECT_EQ(requestRoots(peer_, before), (QStringList{"UserID", "PostWIP"})) << int(c.fault);
        EXPECT_EQ(row(), failed) << int(c.fault);
        EXPECT_EQ(statusField("ErrorMessage"), "Posting again on " + today_ + " failed: Journal Entry " + reference +
                                                   " could not be removed from the DMS (" + c.reason +
                                                   "); nothing was sent\r\rTimeout while waiting for XML reply.");
        EXPECT_TRUE(ui_->texts().contains("Journal Entry " + reference + " of an earlier attempt for " + today_ +
                                          " could not be removed from the DMS: " + c.reason +
                                          "\rNothing was sent, so nothing is booked twice. Post the day again once "
                                          "the DMS answers."))
            << ui_->texts().join('|').toStdString();
        EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Failed);
        // The first attempt's entry, booked without an answer, is kept while
        // its removal is refused; a removal not answered may have been done.
        EXPECT_EQ(peer_.Kept().size(), c.fault == AdpDmsStandIn::Fault::Refuse ? 1 : 0);
    }

    peer_.SetFault(AdpDmsStandIn::Step::Commit, AdpDmsStandIn::Fault::None);
    posting_->PostDay(nullptr, false, today_, false);
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(peer_.Kept(), QStringList{statusField("TransactionID") + "=1975"});
    EXPECT_NE(statusField("TransactionID"), first);
}

// Cancel while the DMS keeps the detail unanswered: the wait ends at once,
// long before the time-out (30 s), no box comes, and the day is failed at
// the detail with the reason; the window's last line says so.
TEST_F(AcctPostingTest, CancelEndsTheWaitForTheDetailAtOnce)
{
    setAdp("S", -1, "30");
    peer_.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Silence);
    QElapsedTimer sinceCancel;
    QTimer clerk;
    clerk.setInterval(10);
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        if (!sinceCancel.isValid() && requestRoots(peer_, 0).contains("TransWIP")) {
            sinceCancel.start();
            posting_->Cancel();
        }
    });
    clerk.start();
    posting_->PostDay(nullptr, false, today_, false);
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_EQ(statusField("Status"), "Failed - Journal Entry Detail");
    EXPECT_EQ(statusField("ErrorMessage"), "Cancelled by the clerk.");
    EXPECT_EQ(statusField("DebitAmount"), "19.75");
    EXPECT_TRUE(ui_->shown().isEmpty()) << ui_->texts().join('|').toStdString();
    ASSERT_FALSE(panels_.isEmpty());
    EXPECT_EQ(panels_.last(), "The posting of " + today_ + " was cancelled; the day is not posted (Failed - Journal "
                              "Entry Detail). Post it again with New or Transmit.");
    EXPECT_TRUE(logText().contains("Cancelled by the clerk.")) << logText().toStdString();
}

// The row says what is known while the dealer system is waited for: before
// the header's answer, that the header was sent, with the day's amounts and
// no entry; before the detail's answer, the entry the header named (its id
// and reference) with the day's amounts. Either wait cut off (Cancel stands
// in here for the program killed; the program test kills it) leaves no row
// that claims more or less than that; the header cut off stays noted as the
// entry it may have opened.
TEST_F(AcctPostingTest, TheRowTellsEachStepWhileTheDmsIsWaitedFor)
{
    setAdp("S", -1, "30");
    const QString reference = clock_->today().toString("MMddyyyy");
    struct Case {
        AdpDmsStandIn::Step silent;
        const char* request;
        QString status, transId, said;
    } cases[] = {
        {AdpDmsStandIn::Step::Start, "StartWIP", "Sending - Journal Entry Header", "",
         "The Journal Entry Header was sent to the DMS on "},
        {AdpDmsStandIn::Step::Detail, "TransWIP", "Sending - Journal Entry Detail", "QEL*000002*" + reference,
         "Journal Entry " + reference + " was opened on the DMS and its detail sent on "},
    };
    for (const Case& c : cases) {
        peer_.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::None);
        peer_.SetFault(c.silent, AdpDmsStandIn::Fault::Silence);
        QStringList seen;
        QTimer clerk;
        clerk.setInterval(10);
        QObject::connect(&clerk, &QTimer::timeout, [&] {
            if (!seen.isEmpty() || !requestRoots(peer_, 0).contains(c.request)) return;
            for (const char* f : {"Status", "TransactionID", "Reference", "DebitAmount", "CreditAmount"})
                seen << statusField(f);
            // Its own words last: the header cut off before it is noted as
            // the entry it may have opened, in front.
            seen << statusField("ErrorMessage").section("\r\r", -1).left(c.said.size());
            posting_->Cancel();
        });
        clerk.start();
        posting_->PostDay(nullptr, false, today_, false);
        EXPECT_EQ(seen, (QStringList{c.status, c.transId, c.transId.isEmpty() ? "" : reference, "19.75", "-19.75",
                                     c.said}))
            << c.request;
        // Cut off by the clerk: the step failed, as it stands.
        EXPECT_EQ(statusField("Status"), QString(c.status).replace("Sending", "Failed")) << c.request;
        EXPECT_EQ(statusField("TransactionID"), c.transId) << c.request;
    }
    EXPECT_TRUE(statusField("ErrorMessage").startsWith("A journal entry of " + today_ + " may be open on the DMS"))
        << statusField("ErrorMessage").toStdString();
}

// A header the dealer system never answered may have opened an entry it
// never named, which nothing removes from here. The row of the failed
// header says when it was sent; each later attempt that sends the day tells
// the clerk of that entry (the day and time of its header) and logs it, and
// every later row of the day keeps the note, in front of its own message:
// through a failed user validation, a second header never answered (two
// notes, each once) and the day posted at last.
TEST_F(AcctPostingTest, AnEntryAnUnansweredHeaderMayHaveOpenedIsToldAndKeptOnTheDaysRow)
{
    const QDate day = clock_->today();
    clock_->set(QDateTime(day, QTime(10, 31, 2)));
    setAdp("S", -1, "1");
    const QString sentFirst = day.toString("MM/dd/yyyy") + " at 10:31:02";
    const QString sentSecond = day.toString("MM/dd/yyyy") + " at 11:05:40";
    const auto note = [this](const QString& sent) {
        return "A journal entry of " + today_ + " may be open on the DMS from the attempt of " + sent +
               ": that attempt sent the Journal Entry Header and no answer is recorded, so the DMS never named the "
               "entry and it cannot be removed from here. Look for it on the DMS and remove it there.";
    };
    const auto opened = [this] {
        int n = 0;
        for (const QByteArray& r : peer_.Received()) n += r.contains("<StartWIP") ? 1 : 0;
        return n;
    };

    peer_.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::Silence);
    post();
    ASSERT_EQ(statusField("Status"), "Failed - Journal Entry Header");
    EXPECT_EQ(statusField("ErrorMessage"),
              "Timeout while waiting for XML reply.\r\rThe Journal Entry Header was sent to the DMS on " + sentFirst +
                  "; no answer is recorded. The DMS may hold a journal entry opened by it that it never named.");
    EXPECT_EQ(opened(), 1);

    // The validation refused: nothing is sent, the note stays in front.
    peer_.SetUserError("Password expired");
    ui_->clear();
    post();
    EXPECT_EQ(opened(), 1);
    EXPECT_EQ(statusField("ErrorMessage"), note(sentFirst) + "\r\rPassword expired");

    // The header sent again, never answered either: the clerk is told first.
    peer_.SetUserError("");
    clock_->set(QDateTime(day, QTime(11, 5, 40)));
    ui_->clear();
    post();
    EXPECT_EQ(opened(), 2);
    EXPECT_TRUE(ui_->texts().contains(note(sentFirst))) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(statusField("Status"), "Failed - Journal Entry Header");
    EXPECT_TRUE(statusField("ErrorMessage").startsWith(note(sentFirst) + "\r\rTimeout while waiting for XML reply."))
        << statusField("ErrorMessage").toStdString();

    // The dealer system answers: the clerk is told of both, the day is
    // posted once and its row keeps both notes.
    peer_.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::None);
    ui_->clear();
    post();
    const QString both = note(sentFirst) + "\r\r" + note(sentSecond);
    EXPECT_TRUE(ui_->texts().contains(both)) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(logText().contains("Accounting Interface " + note(sentFirst).left(60)));
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(statusField("DebitAmount"), "19.75");
    EXPECT_EQ(statusField("ErrorMessage"), both);
    EXPECT_EQ(peer_.Kept().size(), 1);
    EXPECT_EQ(statusRows(), 1);
    EXPECT_TRUE(PostingDayRecord::DayDone(today_, "S"));

    // The posted day met again sends nothing and keeps its notes.
    ui_->clear();
    post();
    EXPECT_EQ(opened(), 3);
    EXPECT_TRUE(statusField("ErrorMessage").endsWith(both));
    EXPECT_FALSE(ui_->texts().contains(both));
}

// A header whose request never went out opened nothing: its row names no
// entry that may be open, and the next attempt has nothing to tell.
TEST_F(AcctPostingTest, AHeaderThatNeverWentOutLeavesNothingToTell)
{
    PostingLink l = link();
    bool refuseHeader = true;
    l.socketWrite = [&refuseHeader, write = l.socketWrite](const QString& file, const QString& delimiter) {
        return !(refuseHeader && file.endsWith("AI_PST_START_Request.xml")) && write(file, delimiter);
    };
    posting_ = std::make_unique<TAcctPosting>(log_.get(), l);
    post();
    EXPECT_EQ(statusField("Status"), "Failed - Journal Entry Header");
    EXPECT_EQ(statusField("ErrorMessage"),
              "VorcomSocketWriteFromFileDelim failed " + TdmdAI::WSXMLPath() + "AI_PST_START_Request.xml");
    refuseHeader = false;
    ui_->clear();
    post();
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(statusField("ErrorMessage"), "");
    EXPECT_TRUE(ui_->texts().filter("may be open on the DMS").isEmpty()) << ui_->texts().join('|').toStdString();
}

// Validation only, then Save to WIP: the nightly run skips a validated day
// only while the option is still "V"; with "S" it posts the day, once, and
// the run counts as posted only then. A day validated with errors is
// validated again.
TEST_F(AcctPostingTest, AValidatedDayIsPostedOnceTheOptionSavesToWip)
{
    const auto option = [this](const QString& o) {
        setAdp(o);
        store_->setRecord("QEL00001", kStandInAcctTables, "ADP",
                          encode(TableDefs::tiAdpAcctgIntrfc, "ADP",
                                 {{{"UserID", "CLERK"}, {"LoginPassword", "pw-secret"}, {"PostingOption", o}}}));
    };
    option("V");
    peer_.SetDetailErrors({"Account 2000 closed"});
    posting_->PostDay(nullptr, false, today_, true);
    ASSERT_EQ(statusField("Status"), "Validated with Error(s)");
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Failed);
    peer_.SetDetailErrors({});
    int sent = int(peer_.Received().size());
    posting_->PostDay(nullptr, false, today_, true);
    EXPECT_GT(peer_.Received().size(), sent) << "a day validated with errors is validated again";
    ASSERT_EQ(statusField("Status"), "Validation Successful");
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted);
    EXPECT_TRUE(peer_.Kept().isEmpty());

    sent = int(peer_.Received().size());
    posting_->PostDay(nullptr, false, today_, true);
    EXPECT_EQ(peer_.Received().size(), sent);
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted);
    EXPECT_TRUE(logText().contains("posting " + today_ + " was done before; not posted again"));
    EXPECT_TRUE(PostingDayRecord::DayDone(today_, "V"));
    EXPECT_FALSE(PostingDayRecord::DayDone(today_, "S"));

    option("S");
    posting_->PostDay(nullptr, false, today_, true);
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted);
    EXPECT_EQ(peer_.Kept().size(), 1);
    sent = int(peer_.Received().size());
    posting_->PostDay(nullptr, false, today_, true);
    EXPECT_EQ(peer_.Received().size(), sent);
    EXPECT_EQ(peer_.Kept().size(), 1);
    EXPECT_EQ(requestRoots(peer_, 0).count("TransWIP"), 3); // two validations, one posting
}

// A detail answered with errors is booked with errors, also when their
// messages do not come.
TEST_F(AcctPostingTest, DetailErrorsWithoutTheirMessagesAreStillErrors)
{
    setAdp("S", -1, "1");
    peer_.SetDetailErrors({"Account 2000 closed"});
    peer_.SetFault(AdpDmsStandIn::Step::Error, AdpDmsStandIn::Fault::Silence);
    unattended_ = true;
    post();
    EXPECT_EQ(statusField("Status"), "Posted to WIP with Error(s)");
}

// An entry removed after its detail errors ("Retain" answered No) leaves the
// day not posted: the nightly run posts it. A removal the DMS refused keeps
// the entry named in the row (the clerk is told), and the next attempt
// removes it first.
TEST_F(AcctPostingTest, TheNightlyRunPostsADayWhoseEntryWasRemoved)
{
    const QString reference = clock_->today().toString("MMddyyyy");
    for (const bool removalRefused : {false, true}) {
        dbc().execSql("delete from AIPostStatus");
        peer_.Reset();
        ui_->clear();
        peer_.SetDetailErrors({"Account 2000 closed"});
        if (removalRefused) peer_.SetFault(AdpDmsStandIn::Step::Commit, AdpDmsStandIn::Fault::Refuse);
        ui_->queueAnswer(plat::BtnNo);
        posting_->PostDay(nullptr, false, today_, false);
        const QString first = "QEL*000001*" + reference;
        ASSERT_EQ(statusField("Status"), "Rejected with Error(s)") << ui_->texts().join('|').toStdString();
        EXPECT_EQ(peer_.Removed(), removalRefused ? QStringList() : QStringList{first})
            << ui_->texts().join('|').toStdString();
        EXPECT_EQ(ui_->texts().contains("Journal Entry " + reference + " could not be removed from the DMS: Journal "
                                        "entry " + first + " cannot be removed\rIt is removed before " + today_ +
                                        " is posted again, so nothing is booked twice."),
                  removalRefused)
            << ui_->texts().join('|').toStdString();
        EXPECT_FALSE(PostingDayRecord::DayDone(today_, "S"));

        peer_.SetDetailErrors({});
        peer_.SetFault(AdpDmsStandIn::Step::Commit, AdpDmsStandIn::Fault::None);
        const int before = int(peer_.Received().size());
        posting_->PostDay(nullptr, false, today_, true);
        EXPECT_EQ(posting_->Outcome().kind, PostingOutcome::Posted) << posting_->Outcome().reason.toStdString();
        EXPECT_EQ(statusField("Status"), "Posted to WIP");
        const QStringList sent = removalRefused ? QStringList{"UserID", "PostWIP", "StartWIP", "TransWIP"}
                                                : QStringList{"UserID", "StartWIP", "TransWIP"};
        EXPECT_EQ(requestRoots(peer_, before), sent);
        EXPECT_EQ(peer_.Kept(), QStringList{"QEL*000002*" + reference + "=1975"});
        EXPECT_EQ(peer_.Removed(), QStringList{first});
        EXPECT_TRUE(PostingDayRecord::DayDone(today_, "S"));
        EXPECT_FALSE(logText().contains("posting " + today_ + " was done before"));
    }
}

// A row an earlier version wrote for a detail the DMS never answered says
// "Posted to WIP" without the detail's answer and amount: the day is not
// taken as posted; its entry is removed first and the day posted once.
TEST_F(AcctPostingTest, APostedRowWithoutTheDetailsAnswerIsPostedAgain)
{
    const QString reference = clock_->today().toString("MMddyyyy");
    dbc().execSql("insert into AIPostStatus (VoucherSeqDate, VoucherDate, SourceCo, Reference, TransactionID, Status, "
                  "ErrorCount) values (?, ?, 'DEM', ?, ?, 'Posted to WIP', 0)",
                  {TAcctPosting::SeqDate(today_), today_, reference, "DEM*900001*" + reference});
    EXPECT_FALSE(PostingDayRecord::DayDone(today_, "S"));
    EXPECT_FALSE(PostingDayRecord::DayWith(today_, PostingDayRecord::Entry::OnDms).has_value());
    posting_->PostDay(nullptr, false, today_, false);
    EXPECT_EQ(peer_.Removed(), QStringList{"DEM*900001*" + reference});
    EXPECT_EQ(statusField("Status"), "Posted to WIP");
    EXPECT_EQ(statusField("DebitAmount"), "19.75");
    EXPECT_EQ(peer_.Kept().size(), 1);
    EXPECT_EQ(statusRows(), 1);
}

TEST_F(AcctPostingTest, PlaceholderOnTheFirstLineStays)
{
    QFile f(TdmdAI::WSXMLPath() + "X.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<a v=\"sTransIDs\">\n<b>STRANSIDS</b>\n");
    f.close();
    AdpExchange::ReplaceInRequest("sTransIDs", "1*2*3", "X.xml");
    EXPECT_EQ(file("X.xml"), "<a v=\"sTransIDs\">\n<b>1*2*3</b>\n");
}

TEST_F(AcctPostingTest, HostStandInSocketsTalkToThePeer)
{
    HostStandIn host(root_.path() + "/standin2");
    QFile f(TdmdAI::WSXMLPath() + "AI_PST_ERROR_Request.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<ErrWIP TransID=\"A*1*B\"/>\n");
    f.close();
    ASSERT_TRUE(host.SocketOpen("127.0.0.1", QString::number(peer_.port())));
    ASSERT_TRUE(host.SocketWriteFromFileDelim(TdmdAI::WSXMLPath() + "AI_PST_ERROR_Request.xml", "\x03"));
    ASSERT_TRUE(host.SocketReadUntilToFileDelim(TdmdAI::WSXMLPath() + "AI_PST_ERROR_Reply.xml", "\x03", 2, "\x03"));
    host.SocketClose();
    EXPECT_TRUE(file("AI_PST_ERROR_Reply.xml").contains("<ErrCnt>0</ErrCnt>"));
}

TEST_F(AcctPostingTest, PostingWindowRunsTheDayAndTheOvernightRunSkipsAPostedDay)
{
    dbc().execSql("update AdpAcctgIntrfc set Enabled = 1");
    const AcctTableLink host{[](const QString&, const QString&, const QString&, QString&) { return 0; },
                             [](const QString&, const QString&, const QString&, QString&) { return 0; }};
    {
        TdlgAIAcctgTrans dialog(*ai_, nullptr, host, link());
        dialog.Action = TdlgAIAcctgTrans::PostAction;
        dialog.PostingDate = today_;
        dialog.show();
        ASSERT_TRUE(waitFor([&] { return dialog.btnOK->isEnabled() && statusRows() == 1; }, 15000));
        EXPECT_EQ(dialog.windowTitle(), "ADP Accounting Interface");
        EXPECT_EQ(statusField("Status"), "Posted to WIP");
        EXPECT_EQ(dialog.CommPanel->text(),
                  "Journal Entry " + clock_->today().toString("MMddyyyy") + " Updated on the DMS");
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots/";
        QDir().mkpath(dir);
        dialog.grab().save(dir + "posting-dialog.png");
    }
    const int exchanges = int(peer_.Received().size());
    TdlgAIAcctgTrans overnight(*ai_, nullptr, host, link());
    overnight.Action = TdlgAIAcctgTrans::PostAction;
    overnight.Unattended = true;
    overnight.PostingDate = today_;
    overnight.Execute();
    EXPECT_EQ(peer_.Received().size(), exchanges);
    QFile log(AppPaths->LogsDir + "OvrNight.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("was done before; not posted again"));
}

// Another station holds the accounting transfer: the window of each action
// shows the refusal once its box is answered, never an
// empty panel or the form's design text, and its OK is on.
TEST_F(AcctPostingTest, TheWindowUnderAnotherStationsLockSaysSo)
{
    dbc().execSql("update AdpAcctgIntrfc set Enabled = 1");
    const AcctTableLink host{[](const QString&, const QString&, const QString&, QString&) { return 0; },
                             [](const QString&, const QString&, const QString&, QString&) { return 0; }};
    QLockFile other(TdmdAI::WSXMLPath() + "AcctgIntrfc.lck");
    ASSERT_TRUE(other.tryLock(0));
    for (const auto action :
         {TdlgAIAcctgTrans::SendAction, TdlgAIAcctgTrans::RecoverAction, TdlgAIAcctgTrans::PostAction}) {
        ui_->clear();
        TdlgAIAcctgTrans dialog(*ai_, nullptr, host, link());
        dialog.Action = action;
        dialog.PostingDate = today_;
        dialog.show();
        // Done once the refusal's box was answered and OK is on.
        ASSERT_TRUE(waitFor([&] { return !ui_->texts().isEmpty() && dialog.btnOK->isEnabled(); }, 15000))
            << int(action);
        EXPECT_TRUE(dialog.CommPanel->text().startsWith(TTemplateTransfer::InUseText())) << int(action) << " "
                                                                                          << dialog.CommPanel->text().toStdString();
        EXPECT_TRUE(ui_->texts().contains(dialog.CommPanel->text())) << ui_->texts().join('|').toStdString();
        EXPECT_EQ(dialog.btnCancel->isVisible(), action == TdlgAIAcctgTrans::PostAction);
    }
    EXPECT_EQ(statusRows(), 0);
    EXPECT_TRUE(peer_.Received().isEmpty());
}

// The nightly run hands the window its own log: the run's lines go there and
// the window writes no log of its own.
TEST_F(AcctPostingTest, UnattendedPostingWritesToTheLogItIsGiven)
{
    dbc().execSql("update AdpAcctgIntrfc set Enabled = 1");
    dbc().execSql("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Status) values (?, ?, 'Posted to WIP')",
                  {TAcctPosting::SeqDate(today_), today_});
    const AcctTableLink host{[](const QString&, const QString&, const QString&, QString&) { return 0; },
                             [](const QString&, const QString&, const QString&, QString&) { return 0; }};
    QFile::remove(AppPaths->LogsDir + "OvrNight.Log");
    QDir().mkpath(root_.path() + "/night");
    TLogFile nightly(root_.path() + "/night", "OvrNight.Log");
    TdlgAIAcctgTrans overnight(*ai_, nullptr, host, link());
    overnight.Action = TdlgAIAcctgTrans::PostAction;
    overnight.Unattended = true;
    overnight.PostingDate = today_;
    overnight.SetRunLog(nightly);
    overnight.Execute();
    nightly.Close();
    EXPECT_EQ(peer_.Received().size(), 0);
    QFile log(root_.path() + "/night/OvrNight.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("was done before; not posted again"));
    EXPECT_FALSE(QFile::exists(AppPaths->LogsDir + "OvrNight.Log"));
}

// ---- R&R through the web-service stand-in ------------------------------------------------

class RrPostingTest : public AcctPostingTest {
protected:
    void SetUp() override
    {
        AcctPostingTest::SetUp();
        Settings->SetAcctIntrfcType("RR");
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        host_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        hostLink_ = std::make_unique<ScopedHostLink>(*host_);
        host_->addUser("D1234", "CLERK1", "Secret-77", "Pat Clerk", "YN", "", "TEST");
        FreeCacheValues();
        web_ = std::make_unique<ScopedWebServices>(stand_);
        TCacheValues& cache = CacheValues();
        ASSERT_TRUE(host_->PreAuthenticate("D1234", "CLERK1", "Secret-77", "PLOVANAPP0000001", "\\Software", "", "",
                                           ""));
        UpdateCacheValues(cache, "PLOVANAPP0000001", "CLERK1", "MD", "D1234", "", 1800, "", host_->GetLastPassword(),
                          "\\Software");
        QString token, ticket;
        FetchToken(cache, true, token);
        FetchTicket(cache, true, ticket);
        ticket_ = ticket;
        PostingLink l = link();
        l.postKux = [](const QString& request, const QString& reply) {
            return PostJournalToRnR(CacheValues(), request, reply);
        };
        posting_ = std::make_unique<TAcctPosting>(log_.get(), l);
        posting_->onPanel = [this](const QString& t) { panels_ << t; };
    }
    void TearDown() override
    {
        posting_.reset();
        web_.reset();
        FreeCacheValues();
        hostLink_.reset();
        host_.reset();
        AcctPostingTest::TearDown();
    }
    void postRr()
    {
        posting_->ResultCode = 0;
        posting_->GenerateAndExchange(today_, TdmdAI::WSXMLPath() + "AI_PST_START_Request.xml", unattended_);
    }

    WebServiceStandIn stand_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> hostLink_;
    std::unique_ptr<ScopedWebServices> web_;
    QString ticket_;
};

TEST_F(RrPostingTest, RepliesDecideTheStatus)
{
    using Reply = WebServiceStandIn::PostingReply;
    struct Case {
        const char* what;
        Reply reply;
        const char* status;
        const char* errorCount;
        const char* message;
    } cases[] = {
        {"700 without a status", Reply{"700", "", "Posted with warnings", "", "", true, false},
         "Posted to DMS with Error(s)", "1", "Posted with warnings"},
        {"Success without a code", Reply{"", "Success", "", "", "", true, false}, "Posted to DMS", "0", ""},
        {"document type line", Reply{"", "Success", "", "", "", true, true}, "Posted to DMS", "0", ""},
        {"neither", Reply{"", "", "", "", "", true, false}, "Processing Error Encountered", "0", ""},
        {"Fatal with an error", Reply{"", "", "", "Batch refused", "Fatal", true, false},
         "Processing Error Encountered", "0", "Batch refused"},
        {"refused call", Reply{"", "", "", "Batch refused", "Fatal", false, false}, "Processing Error Encountered",
         "0", "Failure - Sending Journal Voucher"},
    };
    for (const Case& c : cases) {
        // Each reply on a day not posted yet.
        dbc().execSql("delete from AIPostStatus");
        stand_.SetPostingReply(c.reply);
        postRr();
        EXPECT_EQ(statusField("Status"), c.status) << c.what;
        EXPECT_EQ(statusField("ErrorCount"), c.errorCount) << c.what;
        if (*c.message) {
            EXPECT_EQ(statusField("ErrorMessage"), c.message) << c.what;
        }
        EXPECT_EQ(statusField("Reference"), "T" + clock_->today().toString("MMddyyyy") + "R") << c.what;
        EXPECT_EQ(statusField("SourceCo"), "QEL00001") << c.what;
        EXPECT_EQ(statusField("DebitAmount"), "19.75") << c.what;
        EXPECT_EQ(statusField("CreditAmount"), "-19.75") << c.what;
        EXPECT_EQ(statusRows(), 1);
    }
    EXPECT_TRUE(logText().contains("Accounting Interface R&R posting " + today_ + ": "));
}

// A voucher posted to the DMS is not posted again: the next attempt with
// the same voucher calls nothing and keeps the row; a failure after it
// (the call refused) is never reached, so the row stays whole.
TEST_F(RrPostingTest, APostedVoucherIsNotSentAgain)
{
    using Reply = WebServiceStandIn::PostingReply;
    stand_.SetPostingReply(Reply{"", "Success", "", "", "", true, false});
    postRr();
    ASSERT_EQ(statusField("Status"), "Posted to DMS");
    const int calls = stand_.CallCount(WebServiceStandIn::Op::KuxPostRnR);
    const QString posted = statusField("Reference") + statusField("DebitAmount") + statusField("Status");
    stand_.SetPostingReply(Reply{"", "", "", "Batch refused", "Fatal", false, false});
    panels_.clear();
    postRr();
    EXPECT_EQ(stand_.CallCount(WebServiceStandIn::Op::KuxPostRnR), calls);
    EXPECT_EQ(statusField("Reference") + statusField("DebitAmount") + statusField("Status"), posted);
    ASSERT_FALSE(panels_.isEmpty());
    EXPECT_EQ(panels_.last(), "Journal Voucher T" + clock_->today().toString("MMddyyyy") + "R of " + today_ +
                                  " is already on the DMS; nothing was sent again.");
}

TEST_F(RrPostingTest, TheRequestSentHasNoEchoLineAndTheStampsAreFilled)
{
    stand_.SetPostingReply(WebServiceStandIn::PostingReply{"", "Success", "", "", "", true, false});
    postRr();
    ASSERT_EQ(stand_.CallCount(WebServiceStandIn::Op::KuxPostRnR), 1);
    const QString sent = file("AI_PST_START_Request.xml");
    EXPECT_FALSE(sent.contains("<Echo>"));
    EXPECT_FALSE(sent.contains("sTimeStampDates"));
    EXPECT_TRUE(sent.contains(clock_->today().toString("MM/dd/yyyy")));
    EXPECT_EQ(statusField("Status"), "Posted to DMS");
}

// The posting service's call waits off the window thread: the service,
// slow here, answers only once the window thread has handled an event posted
// to it during the call, which a call on the window thread would never let
// happen. The day is posted as without the wait.
TEST_F(RrPostingTest, TheWebCallLeavesTheWindowThreadFree)
{
    stand_.SetPostingReply(WebServiceStandIn::PostingReply{"", "Success", "", "", "", true, false});
    bool offWindowThread = false;
    bool windowThreadAnswered = false;
    PostingLink l = link();
    l.postKux = [&](const QString& request, const QString& reply) {
        offWindowThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        if (offWindowThread) {
            auto handled = std::make_shared<std::promise<void>>();
            std::future<void> seen = handled->get_future();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handled] { handled->set_value(); }, Qt::QueuedConnection);
            windowThreadAnswered = seen.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
        }
        return PostJournalToRnR(CacheValues(), request, reply);
    };
    posting_ = std::make_unique<TAcctPosting>(log_.get(), l);
    postRr();
    EXPECT_TRUE(offWindowThread);
    EXPECT_TRUE(windowThreadAnswered);
    EXPECT_EQ(stand_.CallCount(WebServiceStandIn::Op::KuxPostRnR), 1);
    EXPECT_EQ(statusField("Status"), "Posted to DMS");
}

// A refused call's box comes from the window thread's wait, and the day is
// recorded as failed.
TEST_F(RrPostingTest, TheServicesRefusalIsShownFromTheWait)
{
    stand_.SetPostingReply(WebServiceStandIn::PostingReply{"", "", "", "Batch refused", "Fatal", false, false});
    postRr();
    EXPECT_TRUE(ui_->texts().contains("Batch refused")) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(ui_->texts().contains("Failure - Sending Journal Voucher"));
    EXPECT_EQ(statusField("Status"), "Processing Error Encountered");
}

TEST_F(RrPostingTest, AnExpiredTicketIsRenewedOnce)
{
    stand_.SetPostingReply(WebServiceStandIn::PostingReply{"", "Success", "", "", "", true, false});
    stand_.ExpireTicket(ticket_);
    postRr();
    EXPECT_EQ(statusField("Status"), "Posted to DMS");
    EXPECT_GE(stand_.CallCount(WebServiceStandIn::Op::KuxPostRnR), 2);
}

} // namespace
