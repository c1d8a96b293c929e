// A new inquiry while another station holds the write lock on the company's
// database past the wait, in the running program: the clerk is told the
// database is busy and by whom, and nothing is stored, even once the other
// station lets go while the refusal is still up; New again then stores the
// inquiry and shows it.
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "platform/db/Database.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// Another station's write lock on a database file (a transaction of its
// own, begun with BEGIN IMMEDIATE), held until let go.
class OtherStationsWriteLock {
public:
    explicit OtherStationsWriteLock(const QString& file)
        : thread_([this, file] {
              sqlite3* h = nullptr;
              sqlite3_open(file.toUtf8().constData(), &h);
              taken_ = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
              holding_ = true;
              while (!release_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
              sqlite3_close(h);
              released_ = true;
          }) {
        while (!holding_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OtherStationsWriteLock() {
        letGo();
        thread_.join();
    }
    bool taken() const { return taken_; }
    void letGo() {
        release_ = true;
        while (!released_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool> taken_{false};
    std::atomic<bool> holding_{false};
    std::atomic<bool> release_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

// The inquiry stored under `reference` in the company's database, as its
// reference (empty: none).
QString storedInquiry(const QString& file, const QString& reference) {
    sqlite3* h = nullptr;
    QString found;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const QByteArray ref = reference.toUtf8();
        if (sqlite3_prepare_v2(h, "SELECT Reference FROM Inquiry WHERE Reference = ?", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, ref.constData(), int(ref.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return found;
}

} // namespace

TEST(InquiryBusyInTheProgram, ANewInquiryRefusedForAnotherStationsLockStoresNothingAndGoesThroughOnceItIsGone) {
    const QString number = QStringLiteral("Q0000007");
    ProgramClerk clerk([&number](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, number, boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    db::Database& company = db::Database::dbCompany();
    const QString file = company.filePath();
    // The wait for another station's lock ends after a second here (half a
    // minute in the program).
    company.setBusyTimeout(1000);

    // The inquiry list by its keys.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }))
        << "the inquiry list did not come up";
    ASSERT_TRUE(clicks::clickToFocus(TInqListForm::Instance()->InqListGrid)) << "the inquiry list took no focus";

    // Alt+N while the other station holds its write lock: the refusal names
    // the lock's holder, and the other station lets go while it is up.
    {
        OtherStationsWriteLock lock(file);
        ASSERT_TRUE(lock.taken());
        clerk.beforeBox = [&lock](QMessageBox* box) {
            if (box->text().startsWith("The database is busy"))
                lock.letGo();
        };
        QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return !clerk.boxes.filter("The database is busy").isEmpty(); }))
            << "no refusal for the lock: " << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }))
            << "the refusal stayed up: " << clerk.boxes.join('|').toStdString();
        clerk.beforeBox = {};
    }
    const QString refusal = clerk.boxes.filter("The database is busy").first();
    EXPECT_TRUE(refusal.contains(file)) << refusal.toStdString();
    // Refused: the entry window holds nothing and goes, nothing is stored.
    ASSERT_TRUE(waitFor([] { return !TInqEntryForm::Instance() || !TInqEntryForm::Instance()->isVisible(); }))
        << "the inquiry window stayed after the refusal, showing "
        << (TInqEntryForm::Instance() ? TInqEntryForm::Instance()->cbControl->currentText().toStdString() : "");
    EXPECT_EQ(storedInquiry(file, number), QString()) << "the refused inquiry was stored";

    // Alt+N again, the lock gone: the inquiry is stored and shown.
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->IsActiveForm(); }))
        << "the inquiry list did not come back";
    ASSERT_TRUE(clicks::clickToFocus(TInqListForm::Instance()->InqListGrid)) << "the inquiry list took no focus";
    clerk.boxes.clear();
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&number] {
        return TInqEntryForm::Instance() && TInqEntryForm::Instance()->cbControl->currentText() == number;
    })) << "the new inquiry was not shown: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(storedInquiry(file, number), number);
    EXPECT_TRUE(clerk.boxes.filter("busy").isEmpty()) << clerk.boxes.join('|').toStdString();
}
