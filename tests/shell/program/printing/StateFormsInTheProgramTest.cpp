// State forms in the running program: the main window started on the
// demonstration company, two deals selected in the registration list, its
// "D&MV Forms" pressed; the "Print Reports" dialog is answered once with
// "Apply to All the Selected Deals" (a picture of it is kept in screens/),
// and both deals' filled forms reach the print queue and are read back.
#include "core/data/TCompany.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "printing/dmv/FormKit.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TConfigSet.h"
#include "printing/dmv/TfrmConfig.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraDmvFormsOptions.h"
#include "shell/daily/TOvernightForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-form.h>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;

namespace {

// Answers the print dialog by clicks - only the substitute tag form ticked,
// on the office printer, apply to all, Print -, after one round of events so
// the picture shows it laid out; from a timer of its own, so that the clerk
// answers what printing asks. The control numbers it showed are kept in
// `dialogs`; `failed` counts the dialogs where a click did not take.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(QString picture) : picture_(std::move(picture)) {}
    QStringList dialogs;
    int failed = 0;

    bool operator()(QWidget* modal, QStringList&) {
        auto* print = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!print)
            return false;
        if (!laidOut_) {
            laidOut_ = true;
            return true;
        }
        if (pending_ == modal)
            return true;
        pending_ = modal;
        QTimer::singleShot(0, print, [this, print] {
            dialogs << print->edtControl->text();
            bool done = printer_clicks::chooseStateForm(print, "VR-009", "Office");
            if (done && !print->ChkApplyToAll->isChecked())
                QTest::mouseClick(print->ChkApplyToAll, Qt::LeftButton, {}, QPoint(6, print->ChkApplyToAll->height() / 2));
            done = done && print->ChkApplyToAll->isChecked();
            print->grab().save(picture_);
            if (!done)
                ++failed;
            laidOut_ = false;
            QTest::mouseClick(done ? print->cmdPrint : print->cmdCancel, Qt::LeftButton);
        });
        return true;
    }

private:
    QString picture_;
    bool laidOut_ = false;
    QPointer<QWidget> pending_; // answered; the next deal's dialog is another
};

void addFormsDeal(const QString& control, const QString& plate) {
    RunningProgram::addDeal({{"Control", control},  {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "T"}, {"Plate", plate},           {"VehVIN", "2T1BURHE0JC012345"},
                             {"Own1Type", "I"},     {"Own1FirstName", "JANE"},  {"Own1LastName", "DOE " + control}});
}

QHash<QString, QString> textFields(const QString& pdf) {
    QHash<QString, QString> values;
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    if (!doc) return values;
    for (int p = 0; p < doc->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page(doc->page(p));
        for (const auto& field : page->formFields())
            if (field->type() == Poppler::FormField::FormText)
                values.insert(field->fullyQualifiedName(),
                              static_cast<Poppler::FormFieldText*>(field.get())->text());
    }
    return values;
}

// "Display DMV Forms Selection Dialog On Print" ticked by the clerk in the
// options (Tools, Options..., answered by `options`), so every print of the
// state forms asks in "Print Reports"; false when the tick was not stored.
bool askForFormsOnPrint(TMainForm& form, printer_clicks::OptionsAnswer& options) {
    const int before = options.answered;
    options.checks = {{"chkDMVFrmselDlg", true}};
    printer_clicks::openOptions(form);
    return options.answered == before + 1 && options.failed == 0 && CfgSetup->ShowConfigOnPrint();
}

} // namespace

TEST(StateFormsInTheProgram, RegistrationListPrintsTheSelectedDealsForms) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    const QString picture =
        folder + QString("print-reports-program-%1.png").arg(QGuiApplication::platformName());
    QFile::remove(picture);
    PrintDialogAnswer printDialog(picture);
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) { return options(modal) || printDialog(modal, boxes); });

    RunningProgram program;
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    program.printers().setDefaultPrinter("Office");
    ASSERT_TRUE(program.start());
    ASSERT_NE(CfgSetup, nullptr);

    // The clerk sees the dialog and picks the substitute tag form on the
    // office printer there.
    ASSERT_TRUE(askForFormsOnPrint(program.form(), options));
    addFormsDeal("F0000001", "1AB2345");
    addFormsDeal("F0000002", "9ZY8765");

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actDMVFormPrint->isVisible()) << "shown once the state forms are installed";
    ASSERT_TRUE(clicks::clickRow(list, "F0000001"));
    ASSERT_TRUE(clicks::clickRow(list, "F0000002", Qt::ControlModifier));
    ASSERT_EQ(list->SelectedCount(), 2);
    clerk.boxes.clear(); // the log-on's notice
    clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier); // DMV Forms

    EXPECT_EQ(printDialog.dialogs, QStringList{"F0000001"}) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(printDialog.failed, 0);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    ASSERT_EQ(program.printers().jobs().size(), 2);
    // Each job on the office printer's tray, titled by its form and deal.
    QStringList titles;
    for (const auto& recorded : program.printers().jobs()) {
        titles << recorded.job.title;
        EXPECT_EQ(recorded.job.printer, "Office");
        EXPECT_EQ(recorded.job.paperBin, 1);
    }
    EXPECT_EQ(titles, QStringList({"VR-009 F0000001", "VR-009 F0000002"}));
    const QString cmf = ActiveCompany->QELCode;
    for (const auto& [control, plate] :
         QList<std::pair<QString, QString>>{{"F0000001", "1AB2345"}, {"F0000002", "9ZY8765"}}) {
        const QHash<QString, QString> values =
            textFields(CfgSetup->ReportsDir + cmf + "_" + control + "_VR-009.pdf");
        EXPECT_EQ(values.value("Plate"), plate) << control.toStdString();
        EXPECT_EQ(values.value("VIN"), "2T1BURHE0JC012345");
    }
}

namespace {

// A program folder of links to the built program's files, whose state-form
// sources are the shipped ones but for the files `own` names, which the
// caller writes into its DMVForms/Sources.
void linkProgramBut(const QString& folder, const QStringList& own) {
    const QDir built(testing_support::programDir());
    QDir().mkpath(folder + "/DMVForms/Sources");
    for (const QFileInfo& entry : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.fileName() != "DMVForms")
            QFile::link(entry.absoluteFilePath(), folder + "/" + entry.fileName());
    QFile::link(built.filePath("DMVForms/Configs"), folder + "/DMVForms/Configs");
    const QDir sources(built.filePath("DMVForms/Sources"));
    for (const QFileInfo& entry : sources.entryInfoList(QDir::Files))
        if (!own.contains(entry.fileName()))
            QFile::link(entry.absoluteFilePath(), folder + "/DMVForms/Sources/" + entry.fileName());
}

// The program folder of a site that replaced the sample VR-005 by its own
// title application (sheet and definition under
// tests/data/printing/dmv/site-lease-title), which names a leased vehicle's
// lessor and both lessees.
QString programWithLeaseTitle(const QString& folder) {
    linkProgramBut(folder, {"VR-005.pdx", "VR-005.flds", "VR-005.rptd"});
    const QString site = testing_support::testDataPath("printing/dmv/site-lease-title/");
    const QString sources = folder + "/DMVForms/Sources/";
    const formkit::Sheet sheet = formkit::ParseSheet(testing_support::readFile(site + "VR-005.json"));
    formkit::WritePicture(sheet, sources + "VR-005.pdx");
    testing_support::writeFile(sources + "VR-005.flds", formkit::FieldDescriptors(sheet));
    QFile::copy(site + "VR-005.rptd", sources + "VR-005.rptd");
    return folder;
}

// The program folder of a site whose VR-005 definition has a row reading the
// body-class table FlBody (a table this system does not create).
QString programWithOwnVr005(const QString& folder) {
    linkProgramBut(folder, {"VR-005.rptd"});
    const QDir sources(QDir(testing_support::programDir()).filePath("DMVForms/Sources"));
    QByteArray definition = testing_support::readFile(sources.filePath("VR-005.rptd"));
    if (!definition.endsWith('\n'))
        definition += '\n';
    definition += "Vehicle,VehClass,,,,VehBody,,VehClass,1\n";
    testing_support::writeFile(folder + "/DMVForms/Sources/VR-005.rptd", definition);
    return folder;
}

} // namespace

// VR-005 of a deal cannot be filled (its definition reads the FlBody table,
// which is not installed): the box names the form and the cause in plain
// words, nothing is printed, and the file an earlier print of it left in
// the reports folder is gone, so nothing there passes for this print. The
// deal is clicked in the registration list (opened by its keys), "D&MV
// Forms" pressed by its Alt key, VR-005 ticked on the office printer in "Print Reports"
// and Print clicked.
TEST(StateFormsInTheProgram, AFormThatCannotBeFilledIsNamedWithItsCause) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    bool answered = false;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal))
            return true;
        auto* print = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!print)
            return false;
        if (answered)
            return true;
        answered = true;
        QTimer::singleShot(0, print, [print] {
            const bool chosen = printer_clicks::chooseStateForm(print, "VR-005", "Office");
            QTest::mouseClick(chosen ? print->cmdPrint : print->cmdCancel, Qt::LeftButton);
        });
        return true;
    });
    QTemporaryDir install;
    RunningProgram program({}, programWithOwnVr005(install.path()));
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    program.printers().setDefaultPrinter("Office");
    ASSERT_TRUE(program.start());
    ASSERT_NE(CfgSetup, nullptr);
    ASSERT_TRUE(askForFormsOnPrint(program.form(), options));
    addFormsDeal("F0000005", "5CD6789");
    // What an earlier print of the form left.
    const QString output = CfgSetup->ReportsDir + ActiveCompany->QELCode + "_F0000005_VR-005.pdf";
    QDir().mkpath(CfgSetup->ReportsDir);
    testing_support::writeFile(output, "%PDF-1.4 an earlier print\n");

    clicks::activate(&program.form());
    QTest::keyClick(program.form().windowHandle(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->IsActiveForm(); }));
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(clicks::clickRow(list, "F0000005"));
    clerk.boxes.clear();
    clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return answered && !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();

    EXPECT_EQ(clerk.boxes, QStringList{"VR-005 could not be filled: the table FlBody is not installed.\n"
                                       "Nothing was saved or printed; DMVForms.log in the LOGS folder holds the "
                                       "details."});
    EXPECT_TRUE(program.printers().jobs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(output));
}

// The demonstration company's deal file brought in by Get Deals (Alt+G in
// the registration list): its lease A0000002 names the customer, Mary
// JONES, and a co-owner, Paul JONES SR. The deal shows two lessees, the
// co-owner as lessee 2 on the Lessee page, and leaving it changes nothing.
// Its state form, printed by D&MV Forms (Alt+M) with the site's own title
// application ticked on the office printer in "Print Reports", names the
// lessor, both lessees and their address.
TEST(StateFormsInTheProgram, AnImportedLeasesFormNamesBothLessees) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    bool answered = false;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal)) return true;
        auto* print = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!print) return false;
        if (answered) return true;
        answered = true;
        QTimer::singleShot(0, print, [print] {
            const bool chosen = printer_clicks::chooseStateForm(print, "VR-005", "Office");
            QTest::mouseClick(chosen ? print->cmdPrint : print->cmdCancel, Qt::LeftButton);
        });
        return true;
    });
    QTemporaryDir install;
    RunningProgram program({}, programWithLeaseTitle(install.path()));
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    program.printers().setDefaultPrinter("Office");
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ASSERT_NE(CfgSetup, nullptr);
    ASSERT_TRUE(askForFormsOnPrint(program.form(), options));

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    clicks::press(list->lvRegListGrid, Qt::Key_G, Qt::AltModifier); // Get Deals
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
    const QString control = "A0000002";
    const QStringList imported = RunningProgram::regtRow(control);
    ASSERT_FALSE(imported.isEmpty());

    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const std::pair<FieldId, const char*> shown[] = {{FieldId::edLesseeLastName, "Mary JONES"},
                                                     {FieldId::mcbNumOfLessee, "2"},
                                                     {FieldId::edLesseeLastName2, "Paul JONES SR"}};
    for (const auto& [field, text] : shown)
        EXPECT_EQ(entry_keys::shownText(entry, field), text) << ControlRegistry::nameOf(field).toStdString();
    entry_keys::shootField(entry, FieldId::edLesseeLastName2, "state-forms-imported-co-lessee");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regtRow(control), imported);

    list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, control));
    clerk.boxes.clear();
    clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier); // DMV Forms
    ASSERT_TRUE(waitFor([&] {
        return answered && !program.printers().jobs().isEmpty() && !QApplication::activeModalWidget();
    })) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(program.printers().jobs().size(), 1);
    EXPECT_EQ(program.printers().jobs().first().job.title, "VR-005 " + control);
    const QHash<QString, QString> values =
        textFields(CfgSetup->ReportsDir + ActiveCompany->QELCode + "_" + control + "_VR-005.pdf");
    EXPECT_EQ(values.value("OwnerName"), "TOYOTA LEASE TRUST");
    EXPECT_EQ(values.value("Lessee"), "Mary JONES");
    EXPECT_EQ(values.value("SecondLessee"), "Paul JONES SR");
    EXPECT_EQ(values.value("LesseeAddress"), "5 OAK AVE, DOVER, DE 19901");
    EXPECT_EQ(values.value("VIN"), "2T1BURHE0JC123456");
}

// Reports > Registration with "&Archive" pressed lists the archived deals;
// the state forms of one printed from there are read from the archive,
// whichever way the clerk asks for them: the report bar's "DMV Form" clicked
// or the list's D&MV Forms key (Alt+M). The deal was finished and archived
// by the program's own daily processing, due when the program started again
// (its window closed by the clerk), so the current deals do not hold it.
TEST(StateFormsInTheProgram, AnArchivedDealsFormsAreReadFromTheArchiveOnEveryPath) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QStringList dialogs; // the deal each print dialog showed
    QPointer<QWidget> answered;
    int dailyRuns = 0;   // the Daily Maintenance windows closed
    QString dailyTitle;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal))
            return true;
        if (auto* daily = dynamic_cast<TOvernightForm*>(modal)) {
            if (daily->CloseBtn->isEnabled() && answered != modal) {
                answered = modal;
                ++dailyRuns;
                dailyTitle = daily->TitleLabel->text();
                QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
            }
            return true;
        }
        auto* print = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!print)
            return false;
        if (answered == modal)
            return true;
        answered = modal;
        dialogs << print->edtControl->text();
        QTimer::singleShot(0, print, [print] {
            const bool chosen = printer_clicks::chooseStateForm(print, "VR-009", "Office");
            QTest::mouseClick(chosen ? print->cmdPrint : print->cmdCancel, Qt::LeftButton);
        });
        return true;
    });
    InstalledDailyProcessing nightlyRun; // as main() installs it
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    program.printers().setDefaultPrinter("Office");
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "F0000009"}, {"TransactionStatus", "T"}, {"TransType", "REGT"},
                             {"PlateTagCode", "T"},   {"Plate", "8AR4321"},       {"VehVIN", "2T1BURHE0JC012345"},
                             {"Own1Type", "I"},       {"Own1FirstName", "JANE"},  {"Own1LastName", "ROE"}});
    // The program left by File, Exit; its daily processing is due by the
    // time it starts again (the stored schedule), so the log-on runs it.
    ASSERT_TRUE(exitProgram(program.form()));
    program.stop();
    db::Database::closeAll();
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return dailyRuns == 1 && !QApplication::activeModalWidget(); }, 120000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(dailyTitle, "Daily Processing Complete");
    ASSERT_TRUE(RunningProgram::regtRow("F0000009").isEmpty()) << "archived";
    ASSERT_NE(CfgSetup, nullptr);
    ASSERT_TRUE(askForFormsOnPrint(program.form(), options));

    typeCommandKey(program.form(), "actRegReports"); // Reports > Registration
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode(); }));
    TfrmReglist* list = TfrmReglist::Instance();
    QTest::mouseClick(list->pnlReport->tbReportOptions->widgetForAction(list->pnlReport->btnArchive), Qt::LeftButton);
    ASSERT_TRUE(waitFor([list] { return list->model->rowCount() == 1; }));

    const QList<std::pair<const char*, std::function<void()>>> paths{
        {"the report bar's DMV Form",
         [list] { QTest::mouseClick(list->pnlReport->tbReportTypes->widgetForAction(list->pnlReport->tlbEFormLink), Qt::LeftButton); }},
        {"Alt+M", [list] { clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier); }},
    };
    const QString output = CfgSetup->ReportsDir + ActiveCompany->QELCode + "_F0000009_VR-009.pdf";
    for (const auto& [path, ask] : paths) {
        SCOPED_TRACE(path);
        dialogs.clear();
        clerk.boxes.clear();
        program.printers().clearJobs();
        QFile::remove(output);
        ASSERT_TRUE(clicks::selectByClicks(list, {"F0000009"}));
        ask();
        ASSERT_TRUE(waitFor([&] { return !dialogs.isEmpty() && !QApplication::activeModalWidget(); }))
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(dialogs, QStringList{"F0000009"});
        EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(program.printers().jobs().size(), 1);
        EXPECT_EQ(program.printers().jobs().first().job.title, "VR-009 F0000009");
        const QHash<QString, QString> values = textFields(output);
        EXPECT_EQ(values.value("Plate"), "8AR4321");
        EXPECT_EQ(values.value("VIN"), "2T1BURHE0JC012345");
    }
}

// Tools > Options > "Configure...": the Report Configuration Screen's deal
// types, its list opened with a click, name each deal type once (the two
// shipped deal types described "Title Only" told apart by their codes).
// Everything reached by clicks: the Tools menu and its Options entry, the
// options' tab holding the state forms, Configure, the deal-type box;
// Cancel closes both dialogs.
TEST(StateFormsInTheProgram, TheReportConfigurationListsEachDealTypeOnce) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QStringList listed;
    bool started = false, optionsAnswered = false, configAnswered = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            // The welcome's options (at the log-on) are left to the clerk.
            if (!started)
                return false;
            if (!optionsAnswered) {
                optionsAnswered = true;
                QTimer::singleShot(0, options, [options] {
                    QTabWidget* tabs = options->pcOptions;
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->widget(i)->isAncestorOf(options->dmvForms->btnDMVFormConfig))
                            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                    QTest::mouseClick(options->dmvForms->btnDMVFormConfig, Qt::LeftButton);
                    QTest::mouseClick(options->btnCancel, Qt::LeftButton);
                });
            }
            return true;
        }
        auto* config = dynamic_cast<TfrmConfig*>(modal);
        if (!config)
            return false;
        if (!configAnswered) {
            configAnswered = true;
            QTimer::singleShot(0, config, [&, config] {
                QComboBox* box = config->cbxDealType;
                QTest::mouseClick(box, Qt::LeftButton);
                if (testing_support::waitForStep("the deal type list opened on the click",
                                                 [box] { return box->view()->isVisible(); }))
                    for (int row = 0; row < box->view()->model()->rowCount(); ++row)
                        listed << box->view()->model()->index(row, 0).data().toString();
                pressAsClerk(box->view(), Qt::Key_Escape);
                QTest::mouseClick(config->cmdCancel, Qt::LeftButton);
            });
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    started = true;
    TMainForm& form = program.form();
    clicks::activate(&form);
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.ToolsMenu->menuAction()).center());
    ASSERT_TRUE(waitFor([&] { return form.ToolsMenu->isVisible(); }));
    QAction* optionsItem = form.findChild<QAction*>("OptionsItem");
    ASSERT_NE(optionsItem, nullptr);
    QTest::mouseClick(form.ToolsMenu, Qt::LeftButton, {}, form.ToolsMenu->actionGeometry(optionsItem).center());
    ASSERT_TRUE(waitFor([&] { return configAnswered && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();

    ASSERT_EQ(listed.size(), CfgSetup->DealTypes->Count());
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size()) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains("Title Only (LD)")) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains("Title Only (L)")) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains("Transfer"));
}
