// Tools > Rebuild All in the running program: refused from the menu while a
// window is open, and once only the main window is left its closing message
// tells how many of the company's tables it checked and which damaged ones it
// rebuilt, the deals of the undamaged pages still there, and which values
// beyond their field's limit it mended. The rebuilt file keeps its header's
// marks and the deal list's mirror, so the next start reads no deal table
// through beyond what every start reads.
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/UpdatesSeen.h"
#include "tests/common/ListClicks.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

QAction* rebuildMenuEntry(QMenu* menu, const QString& entry) {
    for (QAction* a : menu->actions())
        if (a->objectName() == entry)
            return a;
    return nullptr;
}

QSet<QString> rebuildTablesOf(db::Database& database) {
    QSet<QString> out;
    for (const QString& t : database.tableNames())
        out.insert(t.toLower());
    return out;
}

// Overwrites the middle leaf page of `table` in the database file of
// `folder` with garbage and advances the file's change counter, so every
// connection of the program reads the page from disk again. Returns the
// number of rows that lay on the page.
int rebuildSmashLeafOf(const QString& folder, const QString& table) {
    db::Database& database = db::Database::atPath(folder);
    const int pageSize = database.scalar("PRAGMA page_size").toInt();
    const int leaves = database.scalar("SELECT count(*) FROM dbstat WHERE name = ? AND pagetype = 'leaf'", {table}).toInt();
    const int page = database
                         .scalar("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno "
                                 "LIMIT 1 OFFSET ?",
                                 {table, leaves / 2})
                         .toInt();
    const int cells = database.scalar("SELECT ncell FROM dbstat WHERE pageno = ?", {page}).toInt();
    QFile file(database.filePath());
    if (!file.open(QIODevice::ReadWrite))
        return -1;
    file.seek(qint64(page - 1) * pageSize);
    file.write(QByteArray(pageSize, char(0x5A)));
    file.seek(24);
    const QByteArray counter = file.read(4);
    const quint32 next = qFromBigEndian<quint32>(counter.constData()) + 1;
    char bytes[4];
    qToBigEndian(next, bytes);
    file.seek(24);
    file.write(bytes, 4);
    file.close();
    return cells;
}

// The statements in `walked` that read a deal table through, one a line, in
// the order of their texts.
QString dealTableWalksIn(const QMap<QString, QStringList>& walked) {
    QStringList out;
    for (auto it = walked.cbegin(); it != walked.cend(); ++it)
        if (it.key().startsWith("Regt", Qt::CaseInsensitive))
            out << it.value();
    out.sort();
    return out.join('\n');
}

} // namespace

TEST(RebuildAllInTheProgram, RefusedWhileAWindowIsOpenThenTellsWhatItCheckedAndRebuilt) {
    // An owner page without owners opens a new owner's editor at once: the
    // clerk leaves it with Escape.
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* editor = dynamic_cast<TfRecordMaint*>(modal);
        if (!editor)
            return false;
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
        pressAsClerk(focus, Qt::Key_Escape);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString companyFolder = ActiveCompany->Folder;
    {
        db::Database& company = db::Database::dbCompany();
        db::Transaction tx(company);
        for (int i = 1; i <= 1500; ++i)
            company.execSql("INSERT INTO Regt (Control, TransactionStatus, Own1LastName, OwnAddress1) VALUES (?, 'I', ?, ?)",
                            {QString("R%1").arg(i, 7, 10, QChar('0')), QString("OWNER %1").arg(i),
                             QString("%1 %2").arg(i).arg(QString(20, QChar('A' + i % 26)))});
        tx.commit();
    }
    // An every-day start over these deals: what every start reads through.
    QString everyStart;
    {
        program.stop();
        db::Database::closeAll();
        UpdatesSeenOnOpen seen(companyFolder);
        ASSERT_TRUE(program.start());
        everyStart = dealTableWalksIn(seen.walkedByTable());
    }
    TMainForm& form = program.form();
    const QString name = ActiveCompany->Name1.trimmed();
    db::Database& company = db::Database::dbCompany();
    // The tables Rebuild All checks: the company's that have a template.
    const QSet<QString> templated =
        rebuildTablesOf(company) & rebuildTablesOf(db::Database::atPath(AppPaths->DataBaseDir));
    ASSERT_GT(templated.size(), 10);
    QAction* rebuild = rebuildMenuEntry(form.ToolsMenu, "RebuildAllItem");
    ASSERT_NE(rebuild, nullptr);

    // Maintenance > Owner with its keys: with the view open the entry is off,
    // and choosing it does nothing.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&form] { return form.ChildWindow(ChildKind::MaintenanceView) != nullptr; }));
    ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
    ASSERT_NO_FATAL_FAILURE(clicks::openMenu(form.ToolsMenu));
    EXPECT_FALSE(rebuild->isEnabled());
    for (const char* entry : {"BackupItem", "RestoreItem"})
        EXPECT_FALSE(rebuildMenuEntry(form.ToolsMenu, entry)->isEnabled()) << entry;
    pressAsClerk(form.ToolsMenu, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&form] { return !form.ToolsMenu->isVisible(); }));
    // Its click opens nothing: the click has returned with no box answered.
    clerk.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.ToolsMenu, rebuild));
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(QDir(companyFolder + "/Repair").exists());

    // File > Close Active Window; the entry is on again.
    QAction* closeActive = rebuildMenuEntry(form.FileMenu, "CloseActiveWindowItem");
    ASSERT_TRUE(closeActive && closeActive->isEnabled());
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.FileMenu, closeActive));
    ASSERT_TRUE(waitFor([&form] { return form.ChildWindow(ChildKind::MaintenanceView) == nullptr; }));

    // A sound company: every table with a template checked, none rebuilt;
    // the status line counted the same tables as it went.
    QStringList statusLines;
    const QMetaObject::Connection statusSeen =
        QObject::connect(form.statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
            if (text.startsWith("Rebuild All: checking "))
                statusLines << text;
        });
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.ToolsMenu, rebuild));
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    QObject::disconnect(statusSeen);
    EXPECT_EQ(clerk.boxes.last(),
              QString("Rebuild All checked %1 table(s) of %2; none needed repair.").arg(templated.size()).arg(name));
    ASSERT_EQ(statusLines.size(), templated.size()) << statusLines.join('\n').toStdString();
    for (int i = 0; i < statusLines.size(); ++i)
        EXPECT_TRUE(statusLines[i].endsWith(QString(" (%1 of %2)").arg(i + 1).arg(templated.size())))
            << statusLines[i].toStdString();

    // A page of Regt overwritten: Rebuild All names it as rebuilt, and every
    // deal of the other pages is there again. The rebuilt file keeps the
    // marks of its header (the one-off moves its deals went through).
    const int marks = company.scalar("PRAGMA user_version").toInt();
    ASSERT_GT(marks, 0);
    const int lost = rebuildSmashLeafOf(companyFolder, "Regt");
    ASSERT_GT(lost, 0);
    clerk.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.ToolsMenu, rebuild));
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes.last(), QString("Rebuild All checked %1 table(s) of %2 and rebuilt the damaged one(s): Regt.")
                                      .arg(templated.size())
                                      .arg(name));
    EXPECT_EQ(db::SchemaOps::integrityCheck(company).value(0), "ok");
    EXPECT_EQ(company.scalar("SELECT count(*) FROM Regt WHERE Control LIKE 'R%'").toInt(), 1500 - lost);
    EXPECT_EQ(RunningProgram::regt("R0000001", "Own1LastName"), "OWNER 1");
    EXPECT_EQ(RunningProgram::regt("R0001500", "Own1LastName"), "OWNER 1500");
    EXPECT_TRUE(QDir(companyFolder + "/Repair").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(company.scalar("PRAGMA user_version").toInt(), marks);

    // A deal whose owner's last name is longer than its field allows, as an
    // earlier version or a write from outside the program leaves it: Rebuild
    // All sees it, cuts the name to the field's width and names the deal
    // with the name as it was; every other field stays.
    const QString longName(60, QChar('Z'));
    company.execSql("PRAGMA ignore_check_constraints = 1");
    company.execSql("UPDATE Regt SET Own1LastName = ? WHERE Control = 'R0000001'", {longName});
    company.execSql("PRAGMA ignore_check_constraints = 0");
    QStringList mended = RunningProgram::regtRow("R0000001");
    ASSERT_TRUE(mended.contains("Own1LastName=" + longName));
    mended.replace(mended.indexOf("Own1LastName=" + longName), "Own1LastName=" + longName.left(45));
    clerk.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.ToolsMenu, rebuild));
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes.last(),
              QString("Rebuild All checked %1 table(s) of %2 and rebuilt the damaged one(s): Regt.\n"
                      "Values longer than their field were cut to its width:\n"
                      "Regt R0000001: Own1LastName cut to its width of 45 characters; it held \"%3\"\n"
                      "The error log holds each of them as it was.")
                  .arg(templated.size())
                  .arg(name, longName));
    EXPECT_EQ(RunningProgram::regtRow("R0000001"), mended);
    EXPECT_TRUE(QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Error.log"))
                    .contains("Mended: Regt R0000001: Own1LastName cut to its width of 45 characters"));
    EXPECT_EQ(company.scalar("PRAGMA user_version").toInt(), marks);

    // The next start: the rebuilt file is known as moved and its deal list's
    // mirror stands, so no deal table is read through again.
    program.stop();
    db::Database::closeAll();
    UpdatesSeenOnOpen updates(companyFolder);
    ASSERT_TRUE(program.start());
    EXPECT_GT(updates.opened(), 0);
    QStringList dealTablesUpdated;
    for (auto it = updates.byTable().cbegin(); it != updates.byTable().cend(); ++it)
        if (it.key().startsWith("Regt", Qt::CaseInsensitive))
            dealTablesUpdated << it.key();
    EXPECT_EQ(dealTablesUpdated, QStringList{});
    EXPECT_EQ(dealTableWalksIn(updates.walkedByTable()), everyStart);
    EXPECT_EQ(RunningProgram::regtRow("R0000001"), mended);
}
