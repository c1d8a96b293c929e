/*
 * Runs the whole program inside a test, from its main window to its stored deals. The constructor
 * installs the global state the program works with, start() shows the main window and waits out
 * the start-up, and the destructor closes the window before removing that state. Paths, screen and
 * answers are global, so only one of these objects can be in use at a time. Deals are written and
 * read directly through the company database, beside whatever the windows do.
 */
#include "tests/support/RunningProgram.h"

#include "host/standin/InquiryStateRecords.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInRecoveryAnswers.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStatusBar>
#include <gtest/gtest.h>

RunningProgram::RunningProgram() : RunningProgram(QString()) {}

RunningProgram::RunningProgram(const QString& hostFolder, const QString& programFolder)
    : RunningProgram(QString(), hostFolder, programFolder) {}

RunningProgram::RunningProgram(const SharedRoot& shared) : RunningProgram(shared.common, QString(), QString()) {}

// The other constructors end here, with an empty string standing for a default: no hostFolder
// gives "/host" under the root, no programFolder gives programDir(). Both paths_ and host_ read
// root_.path(), so root_ has to be declared ahead of them in the class.
RunningProgram::RunningProgram(const QString& sharedCommon, const QString& hostFolder, const QString& programFolder)
    : root_(sharedCommon), paths_(std::make_unique<TQELApplication>(
          (programFolder.isEmpty() ? testing_support::programDir() : programFolder) + "/plovan", root_.path())),
      host_(hostFolder.isEmpty() ? root_.path() + "/host" : hostFolder), link_(host_) {
    // A plain pointer to what paths_ owns; the destructor sets it back to null so that it doesn't
    // outlive the object.
    AppPaths = paths_.get();
    // The stand-in answers as in the program: inquiries and inventory from
    // its state records, deals and recoveries as the state does.
    InquiryStateRecords::Install();
    InventoryStateRecords::Install();
    StandInDealAnswers::Install();
    StandInRecoveryAnswers::Install();
    // The main window's commands' targets main() registers.
    InstallRecoveryWindows();
    // The commit dialog's buttons enable after their thirty ticks of 1 ms:
    // the clerk answers a send's dialog without waiting out its three
    // seconds (the ticks themselves are the dialog's own test's).
    TCommitAbandon::SetTickMs(1);
    plat::setUi(&screen_);
    // Named as main() names it: the window manager shows the name after
    // every window's title.
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(TMainForm::ProgramName));
}

RunningProgram::~RunningProgram() {
    // The main window goes first, while the answers, the screen and the database it may use are
    // still in place.
    stop();
    InquiryStateRecords::Uninstall();
    InventoryStateRecords::Uninstall();
    StandInDealAnswers::Uninstall();
    StandInRecoveryAnswers::Uninstall();
    UninstallRecoveryWindows();
    TCommitAbandon::SetTickMs(-1);
    plat::setUi(nullptr);
    QGuiApplication::setApplicationDisplayName(QString());
    db::Database::closeAll();
    AppPaths = nullptr;
}

// Reads demoCompanyArgument and showMaximized, so set them beforehand. True means the start-up
// steps came to include "show: order needed"; the last lambda supplies the steps reached so far as
// text.
bool RunningProgram::start() {
    TMainForm::Options options;
    options.demoCompany = demoCompanyArgument;
    form_ = std::make_unique<TMainForm>(options);
    // The status texts and announcements go to the main window's status
    // bar, as in the program.
    form_->UseScreen(screen_);
    if (showMaximized) {
        form_->showMaximized();
    } else {
        form_->resize(1366, 768);
        form_->show();
    }
    form_->activateWindow();
    return testing_support::waitForStep(
        "the program past its start-up",
        [this] { return form_->StartupSteps().contains("show: order needed"); },
        [this] { return form_->StartupSteps().join(", ").toStdString(); });
}

// Runs the program twice, with `write` between the runs while no main window exists, so the second
// start-up meets what it stored. If the first start fails, `write` is never called.
bool RunningProgram::startAfter(const std::function<void()>& write) {
    if (!start())
        return false;
    stop();
    write();
    return start();
}

void RunningProgram::stop() {
    // Makes a second call harmless, as when startAfter() or a test has stopped the program before
    // the destructor does.
    if (!form_)
        return;
    form_->close();
    form_.reset();
}

// Returns null on failure, so callers check the result. HasFatalFailure() is asked because a fatal
// assertion in a helper only leaves that helper; one from earlier in the same test also ends this
// call.
TfrmReglist* RunningProgram::registrationList() {
    typeCommandKey(*form_, QStringLiteral("actShowRegList"));
    if (testing::Test::HasFatalFailure() ||
        !testing_support::waitForStep("the registration list opened by its key",
                                      [] { return TfrmReglist::Instance() != nullptr; }))
        return nullptr;
    // The QPointer turns null if the list is destroyed during a wait. The conditions therefore
    // also stop on a null list, and the check before the return reports that case.
    const QPointer<TfrmReglist> list = TfrmReglist::Instance();
    // The list maximises itself on its activation; a list that lost the
    // activation on the way is brought in front through the Window menu.
    if (!testing_support::waitFor([list] { return !list || list->IsActiveForm(); }, 5000) && list)
        bringToFront(*form_, list);
    if (testing::Test::HasFatalFailure() ||
        !testing_support::waitForStep("the registration list the active window",
                                      [list] { return !list || list->IsActiveForm(); }, 5000))
        return nullptr;
    if (!list)
        ADD_FAILURE() << "the registration list closed as it opened";
    return list;
}

TfrmReglist* RunningProgram::freshRegistrationList() {
    if (const QPointer<TfrmReglist> open = TfrmReglist::Instance()) {
        if (!closeChildWindow(*form_, open))
            return nullptr;
        // Without this wait, registrationList() could find the old instance still there and take
        // it for the newly opened one.
        if (!testing_support::waitForStep("the closed registration list gone",
                                          [] { return TfrmReglist::Instance() == nullptr; }))
            return nullptr;
    }
    return registrationList();
}

// Fields in `more` replace those of the same name and move to the end: LienNames "N" in the base
// and "Y" in `more` leaves one LienNames, "Y". For a name repeated in `more`, the last value wins.
// The base is a copy, so the caller's list stays as it was.
RunningProgram::DealFields RunningProgram::dealWith(DealFields base, const DealFields& more) {
    for (const auto& field : more) {
        base.removeIf([&](const auto& held) { return held.first == field.first; });
        base.append(field);
    }
    return base;
}

RunningProgram::DealFields RunningProgram::ownerAndVehicleDeal(const QString& control, const QString& status,
                                                               const QString& plateTagCode, const DealFields& more) {
    return dealWith(
        {{"Control", control},          {"StateCode", "MD01"},        {"TransactionStatus", status},
         {"TransType", "REGT"},         {"PlateTagCode", plateTagCode}, {"Own1Type", "I"},
         {"OwnNames", "1"},             {"Own1FirstName", "ANNA"},    {"Own1LastName", "BELL"},
         {"OwnAddress1", "5 ELM ST"},   {"OwnCity", "TOWSON"},        {"OwnState", "MD"},
         {"OwnZIP", "21204"},           {"OwnCounty", "BALTIMORE COUNTY"}, {"VehVIN", "2T1BURHE0JC012345"},
         {"VehYear", "2018"},           {"VehMake", "TOYT"},          {"LienNames", "N"}},
        more);
}

// Stores one deal as two rows joined by Control: `values` fill the Regt row, `details` the Regt2
// row.
void RunningProgram::addDeal(const QList<std::pair<QString, QString>>& values,
                             const QList<std::pair<QString, QString>>& details) {
    QString control;
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : values) {
        regt[field].setAsString(value);
        // Remembered for the Regt2 row. If `values` has no Control, that row gets an empty one and
        // isn't tied to the deal.
        if (field == QLatin1String("Control"))
            control = value;
    }
    regt.post();
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    regt2.open();
    regt2.append();
    regt2["Control"].setAsString(control);
    for (const auto& [field, value] : details)
        regt2[field].setAsString(value);
    regt2.post();
}

namespace {
// Lists the row as "name=value" texts in the table's field order, so two readings can be compared
// whole. An empty list means no row has that control.
QStringList runningProgramStoredRow(const char* table, const QString& control) {
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), table);
    regt.open();
    QStringList values;
    if (regt.locate("Control", control))
        for (int i = 0; i < regt.fieldCount(); ++i)
            values << regt.field(i).name() + "=" + regt.field(i).asString();
    regt.close();
    return values;
}
} // namespace

QStringList RunningProgram::regtRow(const QString& control) { return runningProgramStoredRow("Regt", control); }

QStringList RunningProgram::regt2Row(const QString& control) { return runningProgramStoredRow("Regt2", control); }

// The field name goes into the SQL text because a column can't be a bound parameter, so it must be
// a real Regt column; "OwnCity" gives "select OwnCity from Regt where Control = ?". The control is
// bound as a value.
QString RunningProgram::regt(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}
