// The company's transmit run lock: another station holding it refuses a run
// before anything is touched, a run that fails releases it, a lock left by a
// dead station is taken over, and a run may nest inside the process.
#include "core/data/TCompany.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "host/workflow/recovery/TTempTagConversion.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "tests/support/DealFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

const char* const RunLockFixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500, "LienFee": 2000}]},
  "pools": {"Plate": ["1AB0001", "1AB0002"], "Sticker": ["S0000001", "S0000002"]}
})";

const char* const kChildFolder = "PLOVAN_RUNLOCK_CHILD_FOLDER";
const char* const kChildMode = "PLOVAN_RUNLOCK_CHILD_MODE"; // "hold" or "crash"

// Whether a message is the busy text naming the holding process and the lock
// file of `folder`.
bool namesHolder(const QString& text, qint64 pid, const QString& folder) {
    return text.startsWith(QLatin1String(TransmitRunLock::BusyText)) &&
           text.contains(QStringLiteral("process %1").arg(pid)) &&
           text.contains(TransmitRunLock::LockFilePath(folder));
}

bool anyNamesHolder(const QStringList& texts, qint64 pid, const QString& folder) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return namesHolder(t, pid, folder); });
}

bool anyBusy(const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [](const QString& t) { return t.startsWith(QLatin1String(TransmitRunLock::BusyText)); });
}

// Starts the second station on `folder`; returns once it holds the lock.
bool startSecondStation(QProcess& second, const QString& folder, const QString& mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, folder);
    env.insert(kChildMode, mode);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TransmitRunLockSecondStation.*"});
    QByteArray out;
    while (!out.contains("HELD") && second.waitForReadyRead(30000))
        out += second.readAllStandardOutput();
    return out.contains("HELD");
}

using Rows = QList<QStringList>;

Rows allRows(const QString& table) {
    db::Table t(QString::fromLatin1(db::Database::CompanyAlias), table);
    t.open();
    Rows out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << t.field(i).asString();
        out << row;
    }
    t.close();
    return out;
}

// Commits every preliminary reply, after checking that the run's lock is
// re-entrant inside the run; with `fail` it throws instead of answering.
class NestingDecisions : public ScriptedTransmitDecisions {
public:
    QString folder;
    bool fail = false;
    bool nestedOwned = false;
    bool CommitPreliminary(const QString& control, bool feeEstimateOnly) override {
        const TransmitRunLock nested(folder, 0);
        nestedOwned = nested.owns();
        if (fail)
            throw std::runtime_error("the commit dialog failed");
        return ScriptedTransmitDecisions::CommitPreliminary(control, feeEstimateOnly);
    }
};

} // namespace

// The second station: holds the lock until its input closes ("hold") or
// ends without releasing it, as a crashed station would ("crash").
TEST(TransmitRunLockSecondStation, HoldsTheLock) {
    const QByteArray folder = qgetenv(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the second station";
    const TransmitRunLock lock(QString::fromLocal8Bit(folder), 0);
    ASSERT_TRUE(lock.owns());
    printf("HELD\n");
    fflush(stdout);
    if (qgetenv(kChildMode) == "crash")
        _exit(0);
    char c;
    while (read(0, &c, 1) > 0) {
    }
}

class TransmitRunLockTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", RunLockFixture);
        folder_ = TCompany::FolderOf(1);
        TransmitRunLock::SetWaitMs(300);
        setTransmitDecisions(&nesting_);
        nesting_.folder = folder_;
        nesting_.commits = {true, true};
        addNewDeal("A0000001");
    }
    void TearDown() override {
        TransmitRunLock::SetWaitMs(-1);
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }
    void addNewDeal(const QString& control) {
        addRegt({{"Control", control},
                 {"StateCode", "MD01"},
                 {"TransactionStatus", "N"},
                 {"TransType", "REGT"},
                 {"PlateTagCode", "N"},
                 {"RegMonths", "24"},
                 {"VehEmptyWeight", "3200"},
                 {"VehVIN", "2T1BURHE0JC012345"},
                 {"Own1LastName", "DOE"},
                 {"Own1FirstName", "JANE"},
                 {"OwnAddress1", "5 ELM ST"},
                 {"OwnCity", "TOWSON"},
                 {"OwnState", "MD"},
                 {"OwnZIP", "21204"},
                 {"LienNames", "N"}});
    }
    QString folder_;
    NestingDecisions nesting_;
};

TEST_F(TransmitRunLockTest, AnotherStationsRunRefusesThisOneAndChangesNothing) {
    // Station A's run is going: its reply row is in RegtComm.
    addReply({{"Control", "B0000007"}, {"TransStat", "0R"}, {"TransType", "REGT"}});
    QProcess second;
    ASSERT_TRUE(startSecondStation(second, folder_, "hold"));
    const Rows deals = allRows("Regt");
    const Rows replies = allRows("RegtComm");

    QStringList controls{"A0000001"};
    EXPECT_FALSE(THost::Transmit(controls));
    // The clerk is told who holds the lock: the second station's process.
    EXPECT_TRUE(anyNamesHolder(ui_->texts(), second.processId(), folder_)) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(allRows("Regt"), deals);
    EXPECT_EQ(allRows("RegtComm"), replies);
    EXPECT_TRUE(nesting_.asked.isEmpty());
    EXPECT_FALSE(standIn_->store().deal("QEL00001", "A0000001").has_value());

    QString result;
    THost::SubmitDocuments("A0000001", "P123", result);
    EXPECT_TRUE(namesHolder(result, second.processId(), folder_)) << result.toStdString();
    EXPECT_EQ(allRows("RegtComm"), replies);

    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(30000));
    // Station A finished: the run goes through.
    ui_->clear();
    EXPECT_TRUE(THost::Transmit(controls));
    EXPECT_FALSE(anyBusy(ui_->texts()));
    EXPECT_EQ(dealValue("A0000001", "TransStat"), "0R");
}

TEST_F(TransmitRunLockTest, RunIsReentrantAndReleasesTheLockAfterAnError) {
    // A failed deal step ends the deal, not the run; the lock goes with the run.
    nesting_.fail = true;
    QStringList controls{"A0000001"};
    EXPECT_TRUE(THost::Transmit(controls));
    EXPECT_TRUE(nesting_.nestedOwned); // the run's own follow-up did not wait
    EXPECT_FALSE(QFile::exists(TransmitRunLock::LockFilePath(folder_)));
    // An error that ends the whole run (the session cannot be opened) reaches
    // the caller, and the lock is released all the same.
    struct BrokenLibrary : HostStandIn {
        using HostStandIn::HostStandIn;
        quint8 QelHostOpen(quint8, const QString&, const QString&) override { throw HostLinkError("NO LIBRARY"); }
    } broken(root_.path() + "/standin");
    setHostLink(&broken);
    EXPECT_THROW(THost::Transmit(controls), HostLinkError);
    setHostLink(standIn_.get());
    EXPECT_FALSE(QFile::exists(TransmitRunLock::LockFilePath(folder_)));
    bool otherThreadOwned = false;
    std::thread([&] { otherThreadOwned = TransmitRunLock(folder_, 0).owns(); }).join();
    EXPECT_TRUE(otherThreadOwned);

    // The next run is not blocked by the failed one.
    nesting_.fail = false;
    nesting_.nestedOwned = false;
    addNewDeal("A0000002");
    QStringList next{"A0000002"};
    EXPECT_TRUE(THost::Transmit(next));
    EXPECT_TRUE(nesting_.nestedOwned);
    EXPECT_EQ(dealValue("A0000002", "TransStat"), "0R");
    EXPECT_FALSE(QFile::exists(TransmitRunLock::LockFilePath(folder_)));
}

TEST_F(TransmitRunLockTest, LockOfADeadStationIsTakenOver) {
    QProcess second;
    ASSERT_TRUE(startSecondStation(second, folder_, "crash"));
    ASSERT_TRUE(second.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(TransmitRunLock::LockFilePath(folder_)));
    QStringList controls{"A0000001"};
    EXPECT_TRUE(THost::Transmit(controls));
    EXPECT_FALSE(anyBusy(ui_->texts()));
    EXPECT_EQ(dealValue("A0000001", "TransStat"), "0R");
}

TEST(TransmitRunLock, OtherThreadWaitsNestingDoesNot) {
    testing_support::TempDataRoot root;
    const QString folder = root.path();
    {
        const TransmitRunLock outer(folder, 0);
        ASSERT_TRUE(outer.owns());
        {
            const TransmitRunLock inner(folder, 0);
            EXPECT_TRUE(inner.owns());
        }
        // Still held after the inner one ended.
        bool otherThreadOwned = true;
        std::thread([&] { otherThreadOwned = TransmitRunLock(folder, 200).owns(); }).join();
        EXPECT_FALSE(otherThreadOwned);
        EXPECT_TRUE(QFile::exists(TransmitRunLock::LockFilePath(folder)));
    }
    EXPECT_FALSE(QFile::exists(TransmitRunLock::LockFilePath(folder)));
    EXPECT_TRUE(TransmitRunLock(QString(), 0).owns()); // no folder: nothing shared

    // A folder that refuses the file is no busy station: the clerk is told.
    plat::ScopedScriptedUi ui;
    const TransmitRunLock refused(folder + "/missing", 0);
    EXPECT_FALSE(refused.ownsOrTellBusy());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts().first().contains("cannot be created")) << ui->texts().first().toStdString();
}

namespace {

// Holds the lock of `folder` on a thread of its own (as another station
// would) for the lifetime of the object.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const QString& folder) {
        std::unique_lock lock(m_);
        thread_ = std::thread([this, folder] {
            const TransmitRunLock held(folder, 0);
            std::unique_lock inner(m_);
            owns_ = held.owns();
            ready_ = true;
            cv_.notify_all();
            cv_.wait(inner, [this] { return release_; });
        });
        cv_.wait(lock, [this] { return ready_; });
    }
    ~HeldElsewhere() {
        {
            std::lock_guard lock(m_);
            release_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool owns() const { return owns_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ready_ = false;
    bool release_ = false;
    bool owns_ = false;
    std::thread thread_;
};

} // namespace

// Every run through RegtComm is refused while another holder has the lock:
// the clerk is told (the document notices hand the text to their caller),
// and neither RegtComm nor Regt changes.
TEST_F(TransmitRunLockTest, EveryRunThroughTheReplyTableIsRefusedWhileHeld) {
    addReply({{"Control", "B0000007"}, {"TransStat", "0R"}, {"TransType", "REGT"}});
    struct Case {
        const char* name;
        std::function<bool()> run; // true when refused as expected
        bool toldHere;
    };
    const QList<Case> cases{
        {"Transmit", [] { QStringList c{"A0000001"}; return !THost::Transmit(c); }, true},
        {"SendCorrections", [] { THost::SendCorrections(); return true; }, true},
        {"SubmitDocuments",
         [] {
             QString r;
             THost::SubmitDocuments("A0000001", "P1", r);
             return namesHolder(r, QCoreApplication::applicationPid(), TCompany::FolderOf(1));
         },
         false},
        {"MarkDocumentsProvided",
         [] {
             QString r;
             THost::MarkDocumentsProvided("A0000001", "P1", r);
             return namesHolder(r, QCoreApplication::applicationPid(), TCompany::FolderOf(1));
         },
         false},
        {"RecoverDeal", [] { return !TTempTagConversion::RecoverDeal("A0000001"); }, true},
        {"TempTagConversion", [] { return TTempTagConversion::Run("A0000001", "C0000001", true).isEmpty(); }, true},
        {"RecoveryWindow",
         [] {
             TRcvrForm form;
             form.AddControl("A0000001");
             form.SendClick();
             return true;
         },
         true},
    };
    const HeldElsewhere other(folder_);
    ASSERT_TRUE(other.owns());
    const Rows deals = allRows("Regt");
    const Rows replies = allRows("RegtComm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->clear();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(anyNamesHolder(ui_->texts(), QCoreApplication::applicationPid(), folder_), c.toldHere)
            << ui_->texts().join('|').toStdString();
        EXPECT_EQ(allRows("Regt"), deals);
        EXPECT_EQ(allRows("RegtComm"), replies);
    }
    EXPECT_TRUE(nesting_.asked.isEmpty());
}
