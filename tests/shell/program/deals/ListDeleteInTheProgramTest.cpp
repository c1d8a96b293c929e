// The registration list's Delete in the running program. While another
// station holds the write lock on the company's database: the clerk marks a
// deal and confirms the Delete; while this station waits for the lock, the
// other one deletes that deal and writes a new one (which SQLite gives the
// row the deleted deal had), then lets go. The Delete finds the marked deal
// gone and says so; the other station's new deal stays stored whole. And a
// deal whose admin-flags deal the host has had is refused with its message
// once the deletion's transaction is over, the lock free for the next one.
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// Another station holding the write lock on a database file until told to
// replace deal `gone` by deal `made` (a copy of its row under the other
// control number) and commit.
class OtherStationReplacingADeal {
public:
    OtherStationReplacingADeal(const QString& file, const QString& gone, const QString& made)
        : thread_([this, file, gone, made] {
              sqlite3* h = nullptr;
              sqlite3_open(file.toUtf8().constData(), &h);
              taken_ = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
              holding_ = true;
              while (!replace_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              const QString sql = QStringLiteral("CREATE TEMP TABLE Made AS SELECT * FROM Regt WHERE Control = '%1';"
                                                 "UPDATE Made SET Control = '%2';"
                                                 "DELETE FROM Regt WHERE Control = '%1';"
                                                 "INSERT INTO Regt SELECT * FROM Made;"
                                                 "DROP TABLE Made;")
                                      .arg(gone, made);
              replaced_ = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
              sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
              sqlite3_close(h);
              done_ = true;
          }) {
        while (!holding_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OtherStationReplacingADeal() {
        replace_ = true;
        thread_.join();
    }
    bool taken() const { return taken_; }
    bool replaced() const { return replaced_; }
    bool done() const { return done_; }
    void replaceAndLetGo() { replace_ = true; }

private:
    std::atomic<bool> taken_{false};
    std::atomic<bool> holding_{false};
    std::atomic<bool> replace_{false};
    std::atomic<bool> replaced_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// An incomplete deal as the program stores one the clerk has begun.
void addIncompleteDeal(const QString& control, const QString& lastName, const QString& adminFlagsDeal = {}) {
    RunningProgram::addDeal({{"Control", control},
                             {"StateCode", "MD01"},
                             {"TransactionStatus", "I"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "X"},
                             {"Own1Type", "I"},
                             {"Own1LastName", lastName},
                             {"Own1FirstName", "JANE"},
                             {"Lease1Character", adminFlagsDeal}});
}

} // namespace

TEST(ListDeleteInTheProgram, ADealAnotherStationReplacedWhileTheDeleteWaitedIsNotDeletedAndTheNewOneStays) {
    const QString marked = QStringLiteral("X0000021");
    const QString others = QStringLiteral("X0000022");
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    addIncompleteDeal(QStringLiteral("X0000020"), QStringLiteral("GRAY"));
    addIncompleteDeal(marked, QStringLiteral("BELL"));
    const QString file = db::Database::dbCompany().filePath();

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list) << "the registration list did not come up";
    ASSERT_TRUE(clicks::selectByClicks(list, {marked}));

    // Alt+D and OK while the other station holds the lock; it replaces the
    // marked deal once this station shows that it waits for the lock.
    QStatusBar* status = program.form().statusBar();
    QStringList waits;
    std::optional<OtherStationReplacingADeal> other;
    other.emplace(file, marked, others);
    ASSERT_TRUE(other->taken()) << "the other station did not get the write lock";
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = status->currentMessage();
        if (text.startsWith("Waiting for the database")) {
            waits << text;
            other->replaceAndLetGo();
        }
    });
    watch.start(20);
    clicks::press(list->lvRegListGrid, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return other->done() && !QApplication::activeModalWidget(); }))
        << "the Delete did not wait for the other station and end; boxes: " << clerk.boxes.join('|').toStdString()
        << "; status: " << status->currentMessage().toStdString();
    watch.stop();
    other.reset();
    ASSERT_FALSE(waits.isEmpty()) << "this station never showed that it waited for the lock";
    EXPECT_TRUE(waits.first().contains(file)) << waits.first().toStdString();

    // Told that the marked deal is gone; the other station's deal is stored
    // whole, the first deal untouched.
    EXPECT_TRUE(clerk.boxes.contains("Delete selected registrations?")) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Control number not found in database!")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt(others, "Control"), others) << "the other station's new deal was deleted";
    EXPECT_EQ(RunningProgram::regt(others, "Own1LastName"), "BELL");
    EXPECT_EQ(RunningProgram::regt(others, "TransactionStatus"), "I");
    EXPECT_EQ(RunningProgram::regt("X0000020", "Own1LastName"), "GRAY");
    EXPECT_EQ(RunningProgram::regt(marked, "Control"), QString());
}

TEST(ListDeleteInTheProgram, ADealWhoseAdminFlagsTheHostHasIsRefusedAfterItsTransactionAndTheNextGoes) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    // The admin-flags deal sent with its deal, and another deal begun.
    RunningProgram::addDeal({{"Control", "F0000030"},
                             {"StateCode", "MD01"},
                             {"TransactionStatus", "T"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "AF"}});
    addIncompleteDeal(QStringLiteral("X0000031"), QStringLiteral("BELL"), QStringLiteral("F0000030"));
    addIncompleteDeal(QStringLiteral("X0000032"), QStringLiteral("GRAY"));
    const QStringList before = RunningProgram::regtRow("X0000031") + RunningProgram::regtRow("F0000030");

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list) << "the registration list did not come up";
    ASSERT_TRUE(clicks::selectByClicks(list, {"X0000031"}));
    clicks::press(list->lvRegListGrid, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] {
        return clerk.boxes.contains("Associated Admin Flags record cannot be deleted.") &&
               !QApplication::activeModalWidget();
    })) << "the refusal was not told; boxes: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regtRow("X0000031") + RunningProgram::regtRow("F0000030"), before);

    // The next Delete takes the write lock and deletes the other deal.
    ASSERT_TRUE(clicks::selectByClicks(list, {"X0000032"}));
    clerk.boxes.clear();
    clicks::press(list->lvRegListGrid, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("X0000032", "Control").isEmpty(); }))
        << "the next deal was not deleted; boxes: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes, QStringList{"Delete selected registrations?"});
    EXPECT_EQ(RunningProgram::regtRow("X0000031") + RunningProgram::regtRow("F0000030"), before);
}
