// The accounting pages of the options dialog and the sealed passwords: the
// code lists, the "*QEL" suffix, the product values behind the support
// password, leaving the page (Enabled, the CDJ clean-up), Send and Recover,
// and no clear password in the company's table files.

#include "core/config/SecretCipher.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "dealer/options/AcctOptionsModel.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/options/TdmdAWS.h"
#include "dealer/options/TfraAWSOptions.h"
#include "dealer/options/TfraAdpAIOptions.h"
#include "dealer/options/TfraRrAIOptions.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "platform/IoError.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "platform/db/SchemaOps.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/RegFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testing_support::waitFor;

using testing_support::settle;

namespace {

// Sealing uses an explicit key here, so the rules hold without a station's key store. A sealed
// text opens only under the key that sealed it, and both a wrong key and a changed character end
// in an exception, not in garbage text.
TEST(SecretCipherTest, SealsAndOpensUnderItsKeyOnly)
{
    const QByteArray key(32, 'k');
    const QString sealed = SecretCipher::SealWith(key, "s3cret PW");
    EXPECT_TRUE(SecretCipher::IsSealed(sealed));
    EXPECT_FALSE(sealed.contains("s3cret"));
    EXPECT_NE(sealed, SecretCipher::SealWith(key, "s3cret PW")); // a fresh nonce each time
    EXPECT_EQ(SecretCipher::OpenWith(key, sealed), "s3cret PW");
    // The text is 9 characters long; SealedWidth must give an upper bound for it, since the table
    // columns are sized from that figure.
    EXPECT_LE(sealed.size(), SecretCipher::SealedWidth(9));
    // An empty password stays empty, so an unset column never looks like a sealed one.
    EXPECT_EQ(SecretCipher::SealWith(key, ""), "");
    // Text without the seal's mark comes back as it is. Tables that still hold clear passwords
    // therefore stay readable until they are sealed.
    EXPECT_EQ(SecretCipher::OpenWith(key, "written clear"), "written clear");
    EXPECT_THROW(SecretCipher::OpenWith(QByteArray(32, 'x'), sealed), std::runtime_error);
    QString damaged = sealed;
    // The swap between A and B guarantees that the character really changes, whatever the random
    // nonce put there.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A'; // inside the nonce
    EXPECT_THROW(SecretCipher::OpenWith(key, damaged), std::runtime_error);
    // The widest clear texts fit the widened columns.
    EXPECT_LE(SecretCipher::SealedWidth(15 * 3), 120);
    // Three bytes are allowed for each character: 35 characters make 105 bytes, whose sealed form
    // must fit in 200, as 45 bytes must fit in 120 above.
    EXPECT_LE(SecretCipher::SealedWidth(35 * 3), 200);
}

TEST(AcctOptionsRulesTest, CodesListsAndLoginName)
{
    // A code is found by its first letter, and the letter's position is the list index: CDJ starts
    // with C, the second letter of "GC", so it gives 1. ABC gives -1 although it contains a C,
    // because only the first letter counts. An empty or unknown code selects nothing.
    const struct {
        const char* code;
        const char* letters;
        int index;
    } codes[] = {{"S", "SPV", 0}, {"P", "SPV", 1}, {"V", "SPV", 2}, {"", "SPV", -1}, {"X", "SPV", -1},
                 {"O", "OM", 0},  {"M", "OM", 1},  {"GEJ", "GC", 0}, {"CDJ", "GC", 1}, {"ABC", "GC", -1}};
    for (const auto& c : codes) EXPECT_EQ(AcctOptionsModel::CodeIndex(c.code, c.letters), c.index) << c.code;
    // An item normally stands for its first letter; with the second argument true the whole text
    // is the code, as for the three-letter transaction codes.
    EXPECT_EQ(AcctOptionsModel::ItemCode("POST TO ACCOUNTING"), "P");
    EXPECT_EQ(AcctOptionsModel::ItemCode("CDJ", true), "CDJ");
    const struct {
        const char* typed;
        // The suffix is added once only, so leaving the field repeatedly does not make it grow,
        // and an empty name stays empty. QEL without the asterisk counts as an ordinary name and
        // still gets the suffix.
        const char* left;
    } names[] = {{"JSMITH", "JSMITH*QEL"}, {"JSMITH*QEL", "JSMITH*QEL"}, {"", ""}, {"QEL", "QEL*QEL"}};
    for (const auto& n : names) EXPECT_EQ(AcctOptionsModel::LoginNameOnExit(n.typed), n.left) << n.typed;
}

// Runs the option pages against the fixture's own company tables. Message boxes are answered from
// a queue in ui_, and main_ notes which main window calls a page makes, so a test can check both
// without a person at the screen.
class AccountingOptionsTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        ai_ = std::make_unique<TdmdAI>();
    }
    void TearDown() override
    {
        // The runner is shared by all pages and may hold a lambda that refers to a test's local
        // variables, so it is emptied before the next test can call it.
        TfraAcctOptions::TransferRunner() = {};
        // The data module goes before the base class tears down the environment it was built on.
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Types as a clerk does: the old text is selected so that the keys replace it, and the final
    // Tab leaves the field, which sets off the exit rules and the storing that the tests check.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Every byte of the company folder's files (tables, journals) and logs.
    QByteArray everyFileBytes()
    {
        // Callers close the databases first, so that what is read here is the final state on disk.
        // A file reached through both folders is simply read twice, which does not matter for a
        // search.
        QByteArray all;
        for (const QString& folder : {ActiveCompany->Folder, root_.path()}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly)) all += f.readAll();
            }
        }
        return all;
    }
    static QString screenFolder()
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
        // Saving a picture does not create missing folders, so the folder is made here.
        QDir().mkpath(folder);
        return folder;
    }

    plat::ScopedScriptedUi ui_;
    RecordingMainWindow main_;
    std::unique_ptr<TdmdAI> ai_;
};

// OpenTables is deliberately not called. Showing the page over a missing table must leave both
// lists without a selection, raise no box and not create the table as a side effect.
TEST_F(AccountingOptionsTest, MissingAdpTableLeavesTheListsEmptyWithoutError)
{
    db::SchemaOps::dropTable(dbc(), "AdpAcctgIntrfc");
    ASSERT_FALSE(dbc().tableExists("AdpAcctgIntrfc"));
    TfraAdpAIOptions frame(*ai_);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.cbPostingOption->currentIndex(), -1);
    EXPECT_EQ(frame.cbGeneratePosting->currentIndex(), -1);
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_FALSE(dbc().tableExists("AdpAcctgIntrfc"));
}

TEST_F(AccountingOptionsTest, AdpPageStoresSealedPasswordAndSwitchesOnWhenLeft)
{
    Settings->SetAcctIntrfcType("ADP");
    ai_->OpenTables();
    // Switched off first, so that finding it on at the end can only be the work of leaving the
    // page.
    dbc().execSql("update AdpAcctgIntrfc set Enabled = 0");
    auto frame = std::make_unique<TfraAdpAIOptions>(*ai_);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->cbPostingOption->currentText(), "SAVE TO WIP");
    EXPECT_EQ(frame->cbGeneratePosting->currentText(), "OVERNIGHT PROCESSING");

    type(frame->dbedADPUserID, "U77");
    type(frame->dbedADPLogin, "JSMITH");
    EXPECT_EQ(frame->dbedADPLogin->text(), "JSMITH*QEL");
    type(frame->dbedADPPassword, "Pw9zQx");
    type(frame->dbedHostDmsIpAddress, "10.1.2.3");
    // Typing stores the fields but does not switch the interface on; that waits until the page is
    // left.
    EXPECT_FALSE(ai_->InterfaceEnabled());
    type(frame->dbedADPGroupName, "GRP@1"); // "@" cannot travel to the host
    // The refusal shows exactly one box and clears the field, so no part of the refused name stays
    // behind.
    EXPECT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(frame->dbedADPGroupName->text(), "");
    type(frame->dbedADPGroupName, "GRP1");
    frame->cbPostingOption->setFocus();
    frame->cbPostingOption->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to set off the storing. Index 1 is the letter P in the list S, P, V.
    emit frame->cbPostingOption->activated(1);
    EXPECT_EQ(dbc().scalar("select PostingOption from AdpAcctgIntrfc").toString(), "P");

    // Read after the last edit, so the difference found below comes from leaving the page alone.
    const QString versionBefore = dbc().scalar("select Version from AdpAcctgIntrfc").toString();
    frame->hide(); // leaving the page
    EXPECT_TRUE(ai_->InterfaceEnabled());
    EXPECT_NE(dbc().scalar("select Version from AdpAcctgIntrfc").toString(), versionBefore);
    EXPECT_TRUE(main_.calls.contains("UpdateAccountingButton"));
    EXPECT_EQ(dbc().scalar("select LoginName from AdpAcctgIntrfc").toString(), "JSMITH*QEL");
    const QString stored = dbc().scalar("select LoginPassword from AdpAcctgIntrfc").toString();
    EXPECT_TRUE(SecretCipher::IsSealed(stored));
    EXPECT_EQ(SecretCipher::Open(stored), "Pw9zQx");
    frame.reset();
    // The page is destroyed and every database closed before the raw files are searched, so that
    // nothing still waits in memory or is held open.
    db::Database::closeAll();
    const QByteArray bytes = everyFileBytes();
    EXPECT_FALSE(bytes.contains("Pw9zQx"));
    EXPECT_FALSE(bytes.contains(Settings->AdpProductServerPassword().toLatin1()));
}

// A damaged entry where the secret key store's lock belongs never hangs the
// station: a fresh named pipe there is waited for a bounded time and the
// refusal names the file and what lies there; a 300 MB sparse file, a pipe, a
// folder or a link that has not changed for the lock time is taken over and
// the key is made.
TEST_F(AccountingOptionsTest, ADamagedKeyLockNeverHangsAndIsTakenOverOnceStale)
{
    using testing_support::StrayEntry;
    const QString path = ConfigIniFile()->FileName() + ".key.lck";
    ASSERT_TRUE(testing_support::makeStrayEntry(StrayEntry::NamedPipe, path));
    try {
        Settings->EnsureAccountingSecretKey();
        ADD_FAILURE() << "the key was made past a fresh damaged lock";
    } catch (const plat::IoError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("it is a named pipe")) << e.message().toStdString();
    }
    // The fresh pipe was refused but still lies there; it has to go before the loop can put its
    // own entries at the same path.
    ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
    for (const StrayEntry kind :
         {StrayEntry::LargeFile, StrayEntry::NamedPipe, StrayEntry::EmptyFolder, StrayEntry::LinkToAPipe}) {
        SCOPED_TRACE(int(kind));
        QFile::remove(path + ".pipe"); // the pipe a link points to
        ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
        // Age is the only thing that separates this round's pipe from the one refused above: the
        // entry now counts as stale and is taken over.
        ASSERT_TRUE(testing_support::setEntryAge(path, 3 * 60));
        EXPECT_EQ(Settings->EnsureAccountingSecretKey().size(), 32);
        // The lock must be released as well, not only taken over, or the next caller would find it
        // occupied.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(AccountingOptionsTest, ProductValuesRevealOnlyWithTheSupportPassword)
{
    Settings->SetAcctIntrfcType("ADP");
    ai_->OpenTables();
    TfraAdpAIOptions frame(*ai_);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QList<QLineEdit*> boxes{frame.edProductName, frame.edProductServerName, frame.edProductServerPassword,
                                  frame.edPortNumber};
    for (QLineEdit* b : boxes) {
        // The first mask has 14 asterisks and the one put back after a reveal has 15, so the tests
        // can tell a page that was never opened up from one that was masked again.
        EXPECT_EQ(b->text(), QString(14, '*'));
        EXPECT_FALSE(b->isEnabled());
    }
    // A refused support password leaves the masks as they were.
    main_.supportPassword = false;
    frame.actAIPassword->trigger();
    EXPECT_EQ(frame.edProductName->text(), QString(14, '*'));

    main_.supportPassword = true;
    frame.activateWindow();
    // A shortcut reaches its action only in the active window, so the window is activated and a
    // field focused before the keys are sent.
    frame.dbedADPUserID->setFocus();
    QTest::keyClick(frame.dbedADPUserID, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(frame.edProductName->text(), "QEL");
    EXPECT_EQ(frame.edProductServerName->text(), "TFOUW");
    EXPECT_EQ(frame.edProductServerPassword->text(), Settings->AdpProductServerPassword());
    EXPECT_EQ(frame.edPortNumber->text(), "10224");
    frame.grab().save(screenFolder() + "AdpAccountingPage.png");
    frame.actAIPassword->trigger();
    for (QLineEdit* b : boxes) EXPECT_EQ(b->text(), QString(15, '*'));
    // The action ran three times but asked only twice, once refused and once accepted: masking the
    // values again needs no password.
    EXPECT_EQ(main_.calls.count("AskSupportPassword"), 2);
}

TEST_F(AccountingOptionsTest, RrLeavingCdjClearsTheHeaderCdjFields)
{
    Settings->SetAcctIntrfcType("RR");
    ai_->OpenTables();
    dbc().execSql("update RrAcctgIntrfc set TransCode = 'CDJ'");
    dbc().execSql("update AIPostTmpltHdr set BankCode = 'B1', JournalNo = 'J1', VendorNo = 'V1', DocType = 'D'");
    // Makes sure that the update above met a row; on an empty table the checks for cleared fields
    // further down would pass without proving anything.
    ASSERT_EQ(dbc().scalar("select count(*) from AIPostTmpltHdr").toInt(), 1);
    const QString hdrVersion = dbc().scalar("select Version from AIPostTmpltHdr order by rowid limit 1").toString();
    auto frame = std::make_unique<TfraRrAIOptions>(*ai_);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->cbTransactionCode->currentText(), "CDJ");
    // With CDJ chosen the flag is fixed to V and cannot be edited.
    EXPECT_FALSE(frame->dbedVCFlag->isEnabled());
    EXPECT_EQ(frame->dbedVCFlag->text(), "V");
    type(frame->dbedRRPassword, "RrPass77");
    frame->grab().save(screenFolder() + "RrAccountingPage.png");
    frame->cbTransactionCode->setCurrentIndex(0);
    emit frame->cbTransactionCode->activated(0);
    EXPECT_EQ(dbc().scalar("select TransCode from RrAcctgIntrfc").toString(), "GEJ");
    EXPECT_EQ(dbc().scalar("select BankCode from AIPostTmpltHdr").toString(), "B1"); // not before leaving

    // Leaving the page with a code other than CDJ empties the bank, journal and vendor fields of
    // the header. DocType does not belong to them and must survive, and the row's Version must
    // change with the clean-up.
    frame->hide();
    EXPECT_TRUE(dbc().scalar("select BankCode from AIPostTmpltHdr").isNull());
    EXPECT_TRUE(dbc().scalar("select JournalNo from AIPostTmpltHdr").isNull());
    EXPECT_TRUE(dbc().scalar("select VendorNo from AIPostTmpltHdr").isNull());
    EXPECT_EQ(dbc().scalar("select DocType from AIPostTmpltHdr").toString(), "D");
    EXPECT_NE(dbc().scalar("select Version from AIPostTmpltHdr order by rowid limit 1").toString(), hdrVersion);
    EXPECT_TRUE(SecretCipher::IsSealed(dbc().scalar("select LoginPassword from RrAcctgIntrfc").toString()));
    EXPECT_TRUE(main_.calls.contains("UpdateAccountingButton"));
}

TEST_F(AccountingOptionsTest, SendAndRecoverAskFirstAndRecoverReloadsThePage)
{
    Settings->SetAcctIntrfcType("ADP");
    ai_->OpenTables();
    QList<int> runs;
    // Stands in for the real transfer: action 0 sends and 1 recovers. For a recovery it changes
    // the table behind the page's back, as values arriving from the host would.
    TfraAcctOptions::TransferRunner() = [&](quint8 action) {
        runs << action;
        if (action == 1) dbc().execSql("update AdpAcctgIntrfc set PostingTrigger = 'M', GroupName = 'FROMHOST'");
    };
    TfraAdpAIOptions frame(*ai_);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ui_->queueAnswer(plat::BtnNo);
    frame.btnSend->click();
    // Answering No must stop before the runner is called.
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(ui_->texts().value(0), AcctOptionsModel::SendQuestion());
    ui_->queueAnswer(plat::BtnYes);
    frame.btnSend->click();
    ui_->queueAnswer(plat::BtnYes);
    frame.btnRecover->click();
    EXPECT_EQ(runs, (QList<int>{0, 1}));
    // Texts are numbered in the order shown: 0 and 1 are the two send questions, so 2 is the
    // question for the recovery.
    EXPECT_EQ(ui_->texts().value(2), AcctOptionsModel::RecoverQuestion());
    // The page was open all the time, so these values appear only if it reads the table again
    // after the recovery.
    EXPECT_EQ(frame.cbGeneratePosting->currentText(), "MANUAL PROCESSING");
    EXPECT_EQ(frame.dbedADPGroupName->text(), "FROMHOST");
}

TEST_F(AccountingOptionsTest, TransferSendsClearPasswordsAndRecoversThemSealed)
{
    Settings->SetAcctIntrfcType("ADP");
    ai_->OpenTables();
    dbc().execSql("update AdpAcctgIntrfc set LoginPassword = ?", {SecretCipher::Seal("Hx5Pw")});
    QHash<QString, QString> host;
    // The host is a map from table tag to file text. The first function stores what is sent, the
    // second writes it back, and 0 reports success. Both use Latin-1, so the text returns
    // unchanged.
    AcctTableLink link{[&](const QString&, const QString& tag, const QString& file, QString&) {
                           QFile f(file);
                           f.open(QIODevice::ReadOnly);
                           host[tag] = QString::fromLatin1(f.readAll());
                           return 0;
                       },
                       [&](const QString&, const QString& tag, const QString& file, QString&) {
                           QFile f(file);
                           f.open(QIODevice::WriteOnly);
                           f.write(host.value(tag).toLatin1());
                           return 0;
                       }};
    TTemplateTransfer transfer(*ai_, link);
    transfer.unattended = true;
    ASSERT_TRUE(transfer.SendTemplates(true));
    // Fields travel between @ signs, and the password is opened for the journey although the table
    // holds it sealed. This is also why the page refuses an @ in a typed value.
    EXPECT_TRUE(host.value("ADP").contains("@Hx5Pw@"));
    EXPECT_TRUE(host.value("ADP").contains("@" + Settings->AdpProductServerPassword() + "@"));
    ASSERT_TRUE(transfer.RecoverTemplates());
    const QString stored = dbc().scalar("select LoginPassword from AdpAcctgIntrfc").toString();
    EXPECT_TRUE(SecretCipher::IsSealed(stored));
    EXPECT_EQ(SecretCipher::Open(stored), "Hx5Pw");
    // The transfer files carried the password in clear, so none may be left in the folder
    // afterwards.
    EXPECT_TRUE(QDir(TdmdAI::WSXMLPath()).entryList(QDir::Files).filter(".txt").isEmpty());
}

TEST_F(AccountingOptionsTest, ClearPasswordsOfAnOlderTableAreSealedAtOpening)
{
    Settings->SetAcctIntrfcType("RR");
    ai_->OpenTables();
    dbc().execSql("update RrAcctgIntrfc set LoginPassword = 'OldClear'");
    // The first opening provides the row to spoil; the second one meets the clear text and seals
    // it in place, keeping the password itself.
    ai_->OpenTables();
    const QString stored = dbc().scalar("select LoginPassword from RrAcctgIntrfc").toString();
    EXPECT_TRUE(SecretCipher::IsSealed(stored));
    EXPECT_EQ(SecretCipher::Open(stored), "OldClear");
}

TEST_F(AccountingOptionsTest, WebSuitePageMakesItsTablesAndKeepsTheRowSealed)
{
    // The tables must be absent at first, or finding them after the page is shown would prove
    // nothing.
    ASSERT_FALSE(dbc().tableExists("AdpWebSuite"));
    TdmdAWS aws;
    auto frame = std::make_unique<TfraAWSOptions>(aws);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    for (const char* t : {"AdpWebSuite", "AdpGroups", "AdpGetDeal"}) EXPECT_TRUE(dbc().tableExists(t)) << t;

    // The first row typed gets the defaults; the password is sealed.
    type(frame->dbedADPLogin, "webuser");
    EXPECT_EQ(frame->dbedADPLogin->text(), "WEBUSER");
    type(frame->dbedADPPassword, "Ws8Pass");
    // Two fields were typed, yet there is one row: the second entry updates the row that the first
    // one made.
    EXPECT_EQ(dbc().scalar("select count(*) from AdpWebSuite").toInt(), 1);
    EXPECT_EQ(dbc().scalar("select TimeOut from AdpWebSuite").toInt(), 30);
    EXPECT_EQ(dbc().scalar("select PortNumber from AdpWebSuite").toString(), "10224");
    EXPECT_FALSE(dbc().scalar("select Enabled from AdpWebSuite").toBool());
    EXPECT_TRUE(SecretCipher::IsSealed(dbc().scalar("select LoginPassword from AdpWebSuite").toString()));
    // Value gives the password opened, while the column read directly above is sealed.
    EXPECT_EQ(aws.Value("LoginPassword"), "Ws8Pass");

    // Ctrl+Alt+E shows the product values after the support password, then masks them.
    const QList<QLineEdit*> boxes{frame->edProductName, frame->edProductServerName, frame->edProductServerPassword,
                                  frame->edPortNumber};
    for (QLineEdit* b : boxes) EXPECT_EQ(b->text(), QString(14, '*'));
    main_.supportPassword = true;
    frame->actPassword->trigger();
    EXPECT_EQ(frame->edProductServerPassword->text(), Settings->AdpProductServerPassword());
    EXPECT_EQ(frame->edProductServerName->text(), "TFOUW");

    // A half-typed group is posted when the page is left.
    frame->AdpGroupsAddButton->click();
    // The editor receives the focus only once the event loop has run, so the test waits for it
    // before typing into whichever widget holds it.
    ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
    ASSERT_TRUE(settle());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "NORTH STORE");
    frame->grab().save(screenFolder() + "AdpWebSuitePage.png");
    frame->actPassword->trigger();
    for (QLineEdit* b : boxes) EXPECT_EQ(b->text(), QString(15, '*'));
    // No Tab or Enter was sent, so the name still exists only in the editor; PostPending must
    // bring it into the table.
    frame->PostPending();
    EXPECT_EQ(dbc().scalar("select GroupName from AdpGroups").toString(), "NORTH STORE");

    // Deleting asks first.
    frame->AdpGroupsDisplayGrid->setCurrentIndex(frame->AdpGroupsDisplayGrid->model()->index(0, 0));
    ui_->queueAnswer(plat::BtnCancel);
    frame->AdpGroupsDeleteButton->click();
    EXPECT_EQ(dbc().scalar("select count(*) from AdpGroups").toInt(), 1);
    ui_->queueAnswer(plat::BtnOk);
    frame->AdpGroupsDeleteButton->click();
    EXPECT_EQ(dbc().scalar("select count(*) from AdpGroups").toInt(), 0);
    EXPECT_TRUE(ui_->texts().contains("Delete Group?"));

    // The deal request list is empty at every opening.
    frame.reset();
    dbc().execSql("insert into AdpGetDeal (DealNumber, Status) values ('D1', 'Unsent')");
    aws.OpenWebSuiteTables();
    EXPECT_EQ(dbc().scalar("select count(*) from AdpGetDeal").toInt(), 0);
    aws.CloseWebSuiteTables();
    db::Database::closeAll();
    EXPECT_FALSE(everyFileBytes().contains("Ws8Pass"));
}

TEST_F(AccountingOptionsTest, NoClearPasswordAnywhereAfterSendAndRecoverThroughTheStandIn)
{
    SetHostStandInFolder(root_.path() + "/standin");
    // The link is dropped so that the next transfer builds one on the folder just set.
    resetHostLink();
    Settings->SetAcctIntrfcType("ADP");
    ai_->OpenTables();
    dbc().execSql("update AdpAcctgIntrfc set LoginPassword = ?", {SecretCipher::Seal("Zq4Secret")});
    {
        TTemplateTransfer transfer(*ai_);
        transfer.unattended = true;
        ASSERT_TRUE(transfer.SendTemplates(true));
        EXPECT_EQ(transfer.ResultCode, 0);
        // With the column emptied, the password found after the recovery can only have come from
        // the host.
        dbc().execSql("update AdpAcctgIntrfc set LoginPassword = NULL");
        ASSERT_TRUE(transfer.RecoverTemplates());
    }
    EXPECT_EQ(SecretCipher::Open(dbc().scalar("select LoginPassword from AdpAcctgIntrfc").toString()), "Zq4Secret");
    // Link and databases are closed before the search, so that both sides' files are in their
    // final state.
    resetHostLink();
    db::Database::closeAll();
    const QByteArray bytes = everyFileBytes();
    EXPECT_FALSE(bytes.contains("Zq4Secret"));
    EXPECT_FALSE(bytes.contains(Settings->AdpProductServerPassword().toLatin1()));
}

} // namespace
