// The one-line table format and the template transfer against a host that
// keeps each tag's text: send, recover, refusals, failures and the lock.

#include "core/config/TLogFile.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TdmdAI.h"
#include "host/exchange/AcctTableCodec.h"
#include "platform/StationLock.h"
#include "tests/common/RegFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTest>

namespace {

using AcctTableCodec::Decode;
using AcctTableCodec::Encode;

// Encode puts @ between the fields and ^ after each row. Under the tag DTL it also adds the row's
// number, counted from 1, so the third row {"z", "", "False"} becomes "z@@False@3^".
TEST(AcctTableCodecTest, GoldenTexts)
{
    const QStringList names{"A", "B", "C"};
    // No rows give an empty text, while one row of blanks still gives "@@^", so the two cases stay
    // apart on the wire.
    EXPECT_EQ(Encode({}, names, "HDR").text, "");
    EXPECT_EQ(Encode({{"QEL1", "5", "True"}, {"", "", ""}}, names, "HDR").text, "QEL1@5@True^@@^");
    EXPECT_EQ(Encode({{"x", "", "MD01"}, {"y", "7", ""}, {"z", "", "False"}}, names, "DTL").text,
              "x@@MD01@1^y@7@@2^z@@False@3^");
}

// The format has no escape for its separators or for line breaks, so a value holding one would
// shift the fields after it. One bad value refuses the whole table: the first row here is fine,
// yet the text stays empty and badField names the column.
TEST(AcctTableCodecTest, RefusesCharactersTheFormatCannotCarry)
{
    for (const QString& bad : {QString("a@b"), QString("a^b"), QString("a\rb"), QString("a\nb")}) {
        const auto e = Encode({{"ok", "ok", "ok"}, {"ok", bad, "ok"}}, {"A", "B", "C"}, "DEF");
        EXPECT_FALSE(e.ok());
        EXPECT_EQ(e.badField, "B");
        EXPECT_EQ(e.text, "");
    }
}

// Decode stops at the first line break, pads a short row with blanks to the wanted count ("d@e"
// gives "d", "e", "") and returns no rows for an empty text. Under DTL the last wanted field comes
// back blank even though the text holds MD01 there, and the row number after it is dropped.
TEST(AcctTableCodecTest, DecodeFirstLineOnly)
{
    EXPECT_EQ(Decode("a@b@c^d@e", 3, "HDR"), (QList<QStringList>{{"a", "b", "c"}, {"d", "e", ""}}));
    EXPECT_EQ(Decode("a@b^\r\nc@d^", 2, "HDR"), (QList<QStringList>{{"a", "b"}}));
    EXPECT_EQ(Decode("a@b@MD01@1^", 3, "DTL"), (QList<QStringList>{{"a", "b", ""}}));
    EXPECT_TRUE(Decode("", 3, "HDR").isEmpty());
}

// The host side: each tag's text kept per company, results scripted per tag.
struct FakeHost {
    // Keyed by company and tag run together, as in "QEL00001DTL". The results below are keyed by
    // the tag alone.
    QHash<QString, QString> store;
    QHash<QString, int> result;
    int calls = 0;
    // Gives the send function first and the recover function second. Both capture this, so the
    // FakeHost must stay in place for as long as anything holds the link.
    AcctTableLink link()
    {
        return {[this](const QString& c, const QString& tag, const QString& file, QString& err) {
                    ++calls;
                    // A tag without a scripted result reads as 0, which is success. A failing call
                    // is still counted but leaves the store as it was.
                    if (result.value(tag) > 0) {
                        err = "host says no";
                        return result.value(tag);
                    }
                    QFile f(file);
                    f.open(QIODevice::ReadOnly);
                    store[c + tag] = QString::fromLatin1(f.readAll());
                    return 0;
                },
                [this](const QString& c, const QString& tag, const QString& file, QString& err) {
                    ++calls;
                    if (result.value(tag) > 0) {
                        err = "host says no";
                        return result.value(tag);
                    }
                    QFile f(file);
                    f.open(QIODevice::WriteOnly);
                    // A tag that was never sent yields an empty file and the result 0, so to the
                    // caller an empty copy looks like a successful call.
                    f.write(store.value(c + tag).toLatin1());
                    return 0;
                }};
    }
};

class TemplateTransferTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        Settings->SetAcctIntrfcType("ADP");
        ai_ = std::make_unique<TdmdAI>();
        ai_->OpenTables();
        transfer_ = std::make_unique<TTemplateTransfer>(*ai_, host_.link());
        transfer_->unattended = true;
        log_ = std::make_unique<TLogFile>(root_.path(), "OvrNight.Log");
        // A plain pointer: log_ still owns the log and has to outlive the transfer's use of it.
        transfer_->errorLog = log_.get();
    }
    void TearDown() override
    {
        // The transfer was built on *ai_, so it goes first, and both go before the base fixture is
        // torn down.
        transfer_.reset();
        ai_.reset();
        RegFixture::TearDown();
    }
    db::Database& dbc() { return db::Database::dbCompany(); }
    // Folds a table into one text, its rows in rowid order and parted by ";", so that two states
    // compare with a single check. The columns argument is an SQL expression evaluated for each
    // row.
    QString dump(const QString& table, const QString& columns)
    {
        return dbc().scalar("select group_concat(" + columns + ", ';') from (select * from " + table +
                            " order by rowid)").toString();
    }
    QString logText()
    {
        QFile f(root_.path() + "/OvrNight.Log");
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    FakeHost host_;
    std::unique_ptr<TdmdAI> ai_;
    std::unique_ptr<TTemplateTransfer> transfer_;
    std::unique_ptr<TLogFile> log_;
};

TEST_F(TemplateTransferTest, SendAllThenRecoverGivesTheSameRows)
{
    dbc().execSql("insert into AIPostTmpltDef (SeqNo, DisplayDescription, Protected) values (2, 'Title Fee', 1)");
    // The rows are added by plain SQL, so the test stamps the table's version itself after each
    // insert.
    ai_->StampVersion(TdmdAI::Tbl::Def);
    dbc().execSql("insert into AIPostTmpltDtl (Amount1, AccountNo) values ('2', 2), ('2|3', 3)");
    ai_->StampVersion(TdmdAI::Tbl::Dtl);
    ASSERT_TRUE(transfer_->SendTemplates(true));
    EXPECT_TRUE(host_.store.contains("QEL00001DTL"));
    // The table holds two detail rows, so the row number closing the text is 2. The "2|3" in
    // Amount1 passes because "|" is not a separator.
    EXPECT_TRUE(host_.store.value("QEL00001DTL").endsWith("@2^"));
    EXPECT_EQ(dbc().scalar("select Version = HostVersion from AIPostTmpltDtl order by rowid limit 1").toInt(), 1);
    EXPECT_TRUE(QDir(TdmdAI::WSXMLPath()).entryList({"*_Send.txt"}).isEmpty());

    // The coalesce matters: in SQL a null joined with || makes the whole row null, and
    // group_concat would leave that row out without a word.
    const QString def = dump("AIPostTmpltDef", "SeqNo||'/'||coalesce(DisplayDescription,'')||'/'||Protected");
    const QString dtl = dump("AIPostTmpltDtl", "Amount1||'/'||AccountNo");
    // With both tables emptied, the rows compared below can only have come from the host's store.
    dbc().execSql("delete from AIPostTmpltDef");
    dbc().execSql("delete from AIPostTmpltDtl");
    ASSERT_TRUE(transfer_->RecoverTemplates());
    EXPECT_EQ(dump("AIPostTmpltDef", "SeqNo||'/'||coalesce(DisplayDescription,'')||'/'||Protected"), def);
    EXPECT_EQ(dump("AIPostTmpltDtl", "Amount1||'/'||AccountNo"), dtl);
    // The detail table's last field is not carried back; it is stamped again.
    EXPECT_EQ(dbc().scalar("select FileVersion from AIPostTmpltDtl order by rowid limit 1").toString(), "MD01");
    EXPECT_TRUE(QDir(TdmdAI::WSXMLPath()).entryList({"*_Recover.txt"}).isEmpty());
}

TEST_F(TemplateTransferTest, UnchangedOrEmptyTablesCallNothing)
{
    // Equal versions mark the ADP row as already sent, and the other three tables are emptied, so
    // neither reason to call the host is left. SendTemplates(true) ignores the versions but still
    // skips tables without rows, which leaves one call.
    dbc().execSql("update AdpAcctgIntrfc set HostVersion = Version");
    dbc().execSql("delete from AIPostTmpltDef");
    dbc().execSql("delete from AIPostTmpltHdr");
    dbc().execSql("delete from AIPostTmpltDtl");
    transfer_->SendTemplates(false);
    EXPECT_EQ(host_.calls, 0);
    transfer_->SendTemplates(true); // only the ADP row has content
    EXPECT_EQ(host_.calls, 1);
}

TEST_F(TemplateTransferTest, RefusedCharacterSendsNothingAndKeepsHostVersion)
{
    // The ^ makes Encode refuse the table before the host is called. HostVersion must not move, or
    // the table would count as sent, and the log has to name the field for the user to correct.
    dbc().execSql("update AdpAcctgIntrfc set GroupName = 'A^B'");
    const QVariant hv = dbc().scalar("select HostVersion from AdpAcctgIntrfc");
    transfer_->SendTemplates(true);
    EXPECT_FALSE(host_.store.contains("QEL00001ADP"));
    EXPECT_EQ(dbc().scalar("select HostVersion from AdpAcctgIntrfc"), hv);
    EXPECT_TRUE(logText().contains("Failed to Send Accounting Interface Information"));
    EXPECT_TRUE(logText().contains("GroupName"));
}

TEST_F(TemplateTransferTest, HostResultsMarkFailures)
{
    for (int code : {1, 2, 3, 5}) {
        host_.result["ADP"] = code;
        // Put back to 0 in each round, so that a failed send that wrongly updated it would show.
        // The log is not cleared between rounds, and the texts of all four codes are looked for at
        // the end.
        dbc().execSql("update AdpAcctgIntrfc set HostVersion = 0");
        transfer_->SendTemplateTable("AdpAcctgIntrfc", "ADP");
        EXPECT_EQ(dbc().scalar("select HostVersion from AdpAcctgIntrfc").toInt(), 0) << code;
        EXPECT_EQ(transfer_->ResultCode, code);
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains("Processing Error Encountered"));
    EXPECT_TRUE(log.contains("Application Error Encountered"));
    EXPECT_TRUE(log.contains("host says no"));
}

TEST_F(TemplateTransferTest, BadRecoveredValueRollsBack)
{
    dbc().execSql("insert into AIPostTmpltHdr (SourceCo) values (4)");
    // The host's copy has a word where a number belongs, so the recovery fails while writing rows.
    // The old row with SourceCo 4 has to survive, which shows that replacing a table's rows
    // happens wholly or not at all.
    host_.store["QEL00001HDR"] = "QEL00001@notanumber@1^";
    transfer_->RecoverTemplateTable("AIPostTmpltHdr", "HDR");
    EXPECT_EQ(dump("AIPostTmpltHdr", "SourceCo"), "4");
    EXPECT_TRUE(logText().contains("Unable to RECOVER posting template AIPostTmpltHdr from the QEL Host for Company"));
}

TEST_F(TemplateTransferTest, SecondTransferRefusedUnderTheLock)
{
    // Stands for a second station by holding the same lock file. The refused transfer makes no
    // host call and can be used again as soon as the lock is released.
    QLockFile other(TdmdAI::WSXMLPath() + "AcctgIntrfc.lck");
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_FALSE(transfer_->SendTemplates(true));
    EXPECT_EQ(host_.calls, 0);
    EXPECT_TRUE(logText().contains(TTemplateTransfer::InUseText()));
    other.unlock();
    EXPECT_TRUE(transfer_->SendTemplates(true));
}

// A damaged entry where the transfer's lock file belongs (a 300 MB sparse
// file, a named pipe, a folder, a link) never blocks the station: while it
// is fresh the transfer is refused at once and the log names the file and
// what lies there; once it has not changed for the lock time it is taken
// over and the templates go.
TEST_F(TemplateTransferTest, ADamagedLockFileNeverHangsAndIsTakenOverOnceStale)
{
    const QString path = TdmdAI::WSXMLPath() + "AcctgIntrfc.lck";
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            QFile::remove(path + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
            // An age of 3 * 60 = 180 counts as stale and 0 as fresh. Only the stale entry lets
            // SendTemplates succeed.
            ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));
            // The counter runs on through all rounds, so each round compares with its own starting
            // value.
            const int calls = host_.calls;
            EXPECT_EQ(transfer_->SendTemplates(true), stale);
            if (stale) {
                EXPECT_GT(host_.calls, calls);
                EXPECT_FALSE(QFileInfo::exists(path));
                continue;
            }
            EXPECT_EQ(host_.calls, calls);
            EXPECT_TRUE(logText().contains(path)) << logText().toStdString();
            EXPECT_TRUE(logText().contains(what)) << logText().toStdString();
            // A refused transfer leaves the damaged entry lying there, so it is cleared before the
            // next round lays down another. In a stale round the transfer has already removed it.
            ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
        }
    }
}

TEST_F(TemplateTransferTest, DialogRunsItsActionOnceWhenShown)
{
    host_.store["QEL00001ADP"] = "";
    TdlgAIAcctgTrans dlg(*ai_, nullptr, host_.link());
    dlg.Action = TdlgAIAcctgTrans::SendAction;
    dlg.SendAll = true;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "ADP Accounting Interface");
    // The dialog starts its action from the event loop after show(), so the test keeps events
    // running for up to five seconds. The store began empty for ADP, so text in it proves the send
    // took place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dlg.btnOK->isEnabled() && host_.store.value("QEL00001ADP").startsWith("QEL00001@"); }, 5000));
    EXPECT_EQ(dlg.lbldlgAIAcctgTransAction->text(), "Sending Posting Template:");
    EXPECT_TRUE(dlg.CommPanel->text().startsWith("Successfully Sent "));
    const int calls = host_.calls;
    // Showing the dialog a second time must not repeat the transfer, so the call count stays the
    // same.
    dlg.hide();
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(host_.calls, calls);
}

TEST_F(TemplateTransferTest, DialogRecoverUnattendedLogsFailure)
{
    // Only the ADP table fails, and the run goes on to the later tables. ResultCode therefore ends
    // at 0, and the log is the only place that still tells of the failure.
    host_.result["ADP"] = 2;
    TdlgAIAcctgTrans dlg(*ai_, nullptr, host_.link());
    dlg.Action = TdlgAIAcctgTrans::RecoverAction;
    dlg.Unattended = true;
    dlg.Execute();
    EXPECT_EQ(dlg.ResultCode, 0); // the later tables came back (empty copies are failures too)
    // The dialog writes to the log in the logs folder, not to the TLogFile the fixture gave to
    // transfer_.
    QFile f(AppPaths->LogsDir + "OvrNight.Log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(log.contains("Application Error Encountered"));
    EXPECT_TRUE(log.contains("Unable to RECOVER posting template ADPAcctgIntrfc"));
}

} // namespace
