// Two stations edit one deal through the deal session the entry window uses:
// this process is station A, a child process of this test program is
// station B, both on one data root. Whoever saves second is refused when
// both changed the same field (the table layer's text, the deal shown
// again with the first station's value, the first value stored), and
// keeps both changes when they changed different fields; a deal deleted by
// the other station is not written.

#include "core/data/TCompany.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/RegFixture.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

const char* const kRoot = "PLOVAN_STATION_B_ROOT";
const char* const kField = "PLOVAN_STATION_B_FIELD"; // a control of the form, or "delete"
const char* const kValue = "PLOVAN_STATION_B_VALUE";
const QString Control = QStringLiteral("A0000001");

// The text of a control as the form shows it.
QString shown(DealSession& s, const QString& control) {
    return s.model().text(ControlRegistry::idOf(control));
}

QString answer(DealSession::SaveResult r) {
    switch (r) {
    case DealSession::SaveResult::Saved: return QStringLiteral("saved");
    case DealSession::SaveResult::DealGone: return QStringLiteral("gone");
    case DealSession::SaveResult::Refused: return QStringLiteral("refused");
    }
    return {};
}

std::unique_ptr<DealSession> dealerSession(TRegDataModule& module) {
    ScreenContext context;
    context.companyType = u'D';
    return std::make_unique<DealSession>(module, context);
}

// Shows the deal as the window's activation does.
void showDeal(DealSession& s) {
    s.list().assign({{Control, 'I'}});
    s.setCurrentIndex(0);
    s.skipSave = true;
    s.ControlComboChange();
}

// Station B: a running child that shows the deal, makes its change, says
// "ready", and on "save" saves (or deletes the deal) and tells what
// happened, what the form then shows and what the clerk was told.
class StationB {
public:
    StationB(const QString& root, const QString& field, const QString& value) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRoot, root);
        env.insert(kField, field);
        env.insert(kValue, value);
        p_.setProcessEnvironment(env);
        p_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DealSessionStationB.*"});
    }
    ~StationB() {
        if (p_.state() != QProcess::NotRunning && !p_.waitForFinished(30000))
            p_.kill();
    }
    // The next line that begins with `tag`, without it ("(none)" when the child ended first).
    QString line(const QString& tag) {
        for (;;) {
            while (!p_.canReadLine())
                if (!p_.waitForReadyRead(60000))
                    return QStringLiteral("(none)");
            const QString l = QString::fromLocal8Bit(p_.readLine()).trimmed();
            if (l.startsWith(tag + u' '))
                return l.mid(tag.size() + 1);
            if (l == tag)
                return QString();
        }
    }
    void save() { p_.write("save\n"); }

private:
    QProcess p_;
};

} // namespace

// Station B, started by the test below.
TEST(DealSessionStationB, ChangesAndSavesTheDeal) {
    const QString root = qEnvironmentVariable(kRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "started only as station B";
    const QString field = qEnvironmentVariable(kField);
    TQELApplication paths("/opt/prog/plovan", root);
    AppPaths = &paths;
    FreeIniFiles();
    TGlobal settings;
    Settings = &settings;
    plat::ScopedScriptedUi ui;
    RecordingMainWindow mainWindow;
    {
        std::unique_ptr<TCompany> company(CreateActiveCompany());
        TRegDataModule module;
        ShownDeal::Table(module).open();
        const std::unique_ptr<DealSession> session = dealerSession(module);
        DealSession& s = *session;
        showDeal(s);
        if (field != QLatin1String("delete"))
            s.model().userText(ControlRegistry::idOf(field), qEnvironmentVariable(kValue));
        printf("ready\n");
        fflush(stdout);
        char command[32] = {};
        if (!fgets(command, sizeof command, stdin))
            return;
        if (field == QLatin1String("delete")) {
            db::Database::dbCompany().execSql("delete from Regt2 where Control = ?", {Control});
            db::Database::dbCompany().execSql("delete from Regt where Control = ?", {Control});
            printf("result deleted\n");
        } else {
            printf("result %s\n", qPrintable(answer(s.saveShownDeal())));
            printf("shows %s\n", qPrintable(shown(s, field)));
        }
        printf("told %s\n", qPrintable(ui->texts().join(u'|')));
        fflush(stdout);
    }
    db::Database::closeAll();
    Settings = nullptr;
    FreeIniFiles();
    AppPaths = nullptr;
}

class DealSessionStationsTest : public RegFixture {
protected:
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }
    void addDeal() {
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from Regt2");
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        RegFixture::addDeal(regt, {{"Control", Control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                                   {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                                   {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"},
                                   {"OwnAddress1", "1 FIRST ST"}, {"RepDecal", "STOCK1"}, {"InsPolicy", "POL-1"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        RegFixture::addDeal(regt2, {{"Control", Control}, {"CSFName", "SIGNER"}});
    }
    QString stored(const QString& table, const QString& field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from %2 where Control = ?").arg(field, table), {Control})
            .toString();
    }
    RecordingMainWindow mainWindow_;
    std::unique_ptr<DealSession> session_;
};

TEST_F(DealSessionStationsTest, TheSecondSaveOfAFieldBothChangedIsRefused) {
    const QString Changed = QStringLiteral("The record was changed by another station; it has been re-read. Your changes were not saved: make them again.");
    const QString Gone = QStringLiteral("Deal A0000001 was not saved: it is no longer in the registration table.");
    struct Case {
        const char* name;
        bool aFirst;       // A saves before B
        const char* aField; // A's control (table.field in the checks)
        const char* aTable;
        const char* aColumn;
        const char* bField; // B's control, or "delete"
        const char* bTable;
        const char* bColumn;
        const char* second; // what the second saver's save gives
    };
    const Case cases[] = {
        {"stock number, A first", true, "edVehStockNumber", "Regt", "RepDecal", "edVehStockNumber", "Regt", "RepDecal", "refused"},
        {"stock number, B first", false, "edVehStockNumber", "Regt", "RepDecal", "edVehStockNumber", "Regt", "RepDecal", "refused"},
        {"owner street, A first", true, "edOwn1Street", "Regt", "OwnAddress1", "edOwn1Street", "Regt", "OwnAddress1", "refused"},
        {"co-signer (detail row), B first", false, "edCSFName", "Regt2", "CSFName", "edCSFName", "Regt2", "CSFName", "refused"},
        {"different fields, A first", true, "edVehStockNumber", "Regt", "RepDecal", "edVehPolicyNumber", "Regt", "InsPolicy", "saved"},
        {"different fields, B first", false, "edVehStockNumber", "Regt", "RepDecal", "edVehPolicyNumber", "Regt", "InsPolicy", "saved"},
        {"different rows, A first", true, "edCSFName", "Regt2", "CSFName", "edOwn1Street", "Regt", "OwnAddress1", "saved"},
        {"B deletes the deal, A saves", false, "edVehStockNumber", "Regt", "RepDecal", "delete", "", "", "gone"},
        {"A saves, B deletes the deal", true, "edVehStockNumber", "Regt", "RepDecal", "delete", "", "", "deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addDeal();
        ui_->clear();
        session_ = dealerSession(*module_);
        DealSession& a = *session_;
        showDeal(a);
        StationB b(root_.path(), c.bField, "FROM_B");
        ASSERT_EQ(b.line("ready"), "") << "station B did not show the deal";
        a.model().userText(ControlRegistry::idOf(c.aField), "FROM_A");

        QString aResult, bResult, bShows, bTold;
        if (c.aFirst) {
            aResult = answer(a.saveShownDeal());
            b.save();
            bResult = b.line("result");
        } else {
            b.save();
            bResult = b.line("result");
            aResult = answer(a.saveShownDeal());
        }
        if (QLatin1String(c.bField) != QLatin1String("delete"))
            bShows = b.line("shows");

        bTold = b.line("told");

        const bool bDeletes = QLatin1String(c.bField) == QLatin1String("delete");
        const QString second = QString::fromLatin1(c.second);
        const QString first = c.aFirst ? aResult : bResult;
        const QString secondResult = c.aFirst ? bResult : aResult;
        EXPECT_EQ(first, bDeletes && !c.aFirst ? "deleted" : "saved");
        EXPECT_EQ(secondResult, second);
        const QString aTold = ui_->texts().join(u'|');
        const QString secondTold = c.aFirst ? bTold : aTold;
        const QString firstTold = c.aFirst ? aTold : bTold;
        EXPECT_EQ(firstTold, "");
        if (second == QLatin1String("refused")) {
            EXPECT_EQ(secondTold, Changed);
            // The refused station shows the first one's value, which is stored.
            const QString winner = c.aFirst ? "FROM_A" : "FROM_B";
            EXPECT_EQ(c.aFirst ? bShows : shown(a, c.aField), winner);
            EXPECT_EQ(stored(c.aTable, c.aColumn), winner);
        } else if (second == QLatin1String("saved")) {
            EXPECT_EQ(secondTold, "");
            EXPECT_EQ(stored(c.aTable, c.aColumn), "FROM_A");
            EXPECT_EQ(stored(c.bTable, c.bColumn), "FROM_B");
            EXPECT_EQ(bShows, "FROM_B");
            EXPECT_EQ(shown(a, c.aField), "FROM_A");
        } else if (second == QLatin1String("gone")) {
            EXPECT_EQ(secondTold, Gone);
            EXPECT_EQ(stored("Regt", "Control"), "");
            EXPECT_EQ(stored("Regt2", "Control"), "");
        } else { // B deleted after A's save: the deal is gone, A's save was whole
            EXPECT_EQ(stored("Regt", "Control"), "");
        }
        if (HasFailure())
            break;
    }
}
