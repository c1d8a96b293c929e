// The entry form's Transmit in the running program: two deals opened from
// the registration list and sent with the list's Transmit through the
// stand-in host; the clerk sends all ready deals ("Transmit Options"), both are accepted, the
// editing list empties and the entry window closes.
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/HostLink.h"
#include "host/HostStandIn.h"
#include "host/StandInDealAnswers.h"
#include "host/TfTransmitOptions.h"
#include "host/TfrmReglist.h"
#include "host/TransmitDecisions.h"
#include "platform/UiServices.h"
#include "printing/FakePrinterCatalogue.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/TLoginForm.h"
#include "shell/TMainForm.h"
#include "shell/TfOptions.h"
#include "shell/WidgetUi.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/ProgramClerk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A complete deal whose last send got no answer (V): ready, and kept so
// while the form shows it.
void addDeal(const QString& control, const QString& last) {
    // Only the control number and the owner's last name differ between deals; the other values are
    // shared, so two deals made here are told apart by "Control".
    const QList<std::pair<QString, QString>> values{
        {"Control", control},     {"StateCode", "MD01"},   {"TransactionStatus", "V"},    {"TransType", "REGT"},
        {"PlateTagCode", "N"},    {"RegMonths", "24"},     {"VehEmptyWeight", "3200"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},        {"VehType", "P"},
        {"Lease2Character", "BLK"}, {"Own1Type", "I"},     {"OwnNames", "1"},             {"Own1LastName", last},
        {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},    {"OwnState", "MD"},
        {"OwnZIP", "21204"},      {"LienNames", "N"}};
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : values)
        regt[field].setAsString(value);
    regt.post();
    // The same control number gets a second row in Regt2, with nothing but its key set.
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    regt2.open();
    regt2.append();
    regt2["Control"].setAsString(control);
    regt2.post();
}

// A column name cannot be a bound parameter, so `field` goes into the SQL text and must be a
// literal of the test; `control` is bound to the question mark.
QString regt(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

} // namespace

TEST(EntryTransmitInTheProgram, TwoDealsFromTheListAreSentAndTheFormCloses) {
    // Locals are destroyed in reverse order, so the data root, declared first, outlives the paths,
    // the host and the link built on it.
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    // AppPaths only borrows the object that `paths` owns, which is why it is set to null again at
    // the end of the test.
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    ScopedHostLink link(host);
    StandInDealAnswers::Install();
    ScopedFakePrinters printers;
    printers->addPrinter("Office", {{"Auto", 7}});
    WidgetUi screen;
    plat::setUi(&screen);
    ProgramClerk clerk(ProgramClerk::SendAll);

    TMainForm::Options options;
    options.demoCompany = true;
    auto form = std::make_unique<TMainForm>(options);
    form->resize(1280, 900);
    form->show();
    form->activateWindow();
    // The deals are added only after start-up has reached this step; the wait runs the event loop
    // until the form reports it.
    ASSERT_TRUE(waitFor([&] { return form->StartupSteps().contains("show: order needed"); }));

    addDeal("M0000001", "BELL");
    addDeal("M0000002", "DANE");

    form->actShowRegListExecute(false);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() != nullptr; }));
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(list->actTransmit->isVisible()) << "the list's Transmit appears with the entry form's";
    // Setting the active subwindow to the one already active changes nothing in Qt, so the area
    // first drops its active window and the second call is a real activation.
    if (!list->IsActiveForm()) {
        list->MdiFrame()->mdiArea()->setActiveSubWindow(nullptr);
        list->MdiFrame()->mdiArea()->setActiveSubWindow(list->MdiFrame());
    }
    // The rows were written straight to the tables, so the list is read again before the
    // selection; the count then proves that both were found.
    list->RefreshList();
    list->SelectControls({"M0000001", "M0000002"});
    ASSERT_EQ(list->SelectedCount(), 2) << clerk.boxes.join('|').toStdString();

    // One scripted commit for each of the two deals. The program holds a pointer to this local, so
    // it is set before the send starts.
    ScriptedTransmitDecisions decisions;
    decisions.commits = {true, true};
    setTransmitDecisions(&decisions);
    list->actTransmitExecute();
    // The window has to be seen open first: the next wait, for no window, would otherwise pass at
    // once if the entry form had never come up.
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; }));
    // Both accepted: the editing list empties and the window closes.
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }))
        << clerk.boxes.join('|').toStdString() << " " << regt("M0000001", "TransactionStatus").toStdString()
        << regt("M0000001", "TransStat").toStdString() << " " << regt("M0000002", "TransactionStatus").toStdString()
        << regt("M0000002", "TransStat").toStdString();
    // The pointer is withdrawn before `decisions` goes out of scope.
    setTransmitDecisions(nullptr);
    for (const char* control : {"M0000001", "M0000002"}) {
        // Both rows started with TransactionStatus "V", so "T" here can only come from the send.
        EXPECT_TRUE(regt(control, "TransStat").startsWith('0')) << control;
        EXPECT_EQ(regt(control, "TransactionStatus"), "T") << control;
    }
    // The host's own store is asked as well, so the test does not rest on the local rows alone.
    EXPECT_TRUE(host.store().deal(ActiveCompany->QELCode, "M0000001").has_value());
    EXPECT_TRUE(host.store().deal(ActiveCompany->QELCode, "M0000002").has_value());
    EXPECT_TRUE(clerk.boxes.contains("Transmit Options"));
    // OpenChildForms is a bit mask with one bit per ChildKind value; a zero result means the entry
    // form's bit is clear.
    EXPECT_EQ(form->OpenChildForms() & (1u << int(ChildKind::RegistrationEntry)), 0u);

    // The form is destroyed while the answers, the screen services, the database and the paths it
    // may use are still in place; these are taken down after it.
    form->close();
    form.reset();
    StandInDealAnswers::Uninstall();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
