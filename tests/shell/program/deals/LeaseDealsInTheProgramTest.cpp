// Where a lease keeps its lessee, in the running program on the
// demonstration company, driven only by the clerk's keys and clicks: a lease
// brought in by the direct import (Get Deals, its stock number typed into
// the request) shows its lessee's whole name and its co-buyer as the second
// lessee, keeps them through the clerk's save and sends both, and its
// print-outs name both lessees without the "#" they are stored with; a
// completed 60-day lease made an in-transit tag or a
// title registration by Deal Type, and an unsent lease an earlier
// conversion left with its lessee as the second owner made a 60-day tag,
// show their lessee and owner count as stored, and the first save keeps
// them. Rows are compared whole before and after each save. Pictures are
// kept beside the test program (screens/). Print-outs go to a PDF printer
// or into PDF files and are read back as text.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "host/workflow/reglist/TfRegInfo.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "printing/printers/PdfFilePrinter.h"
#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/HostTestRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using F = FieldId;

namespace {

// Both rows of a deal, "Regt.name=value" / "Regt2.name=value" in table order.
QStringList leaseRows(const QString& control) {
    QStringList rows;
    for (const QString& f : RunningProgram::regtRow(control))
        rows << "Regt." + f;
    for (const QString& f : RunningProgram::regt2Row(control))
        rows << "Regt2." + f;
    return rows;
}

// The columns whose values differ, "Table.name=new value", sorted. A detail
// row the save made where the deal had none counts by the values it holds.
QStringList leaseChanges(const QStringList& before, const QStringList& after) {
    QMap<QString, QString> old;
    for (const QString& column : before)
        old.insert(column.section(u'=', 0, 0), column.section(u'=', 1));
    QStringList out;
    for (const QString& column : after) {
        const QString name = column.section(u'=', 0, 0);
        if (old.value(name) != column.section(u'=', 1)) out << column;
        old.remove(name);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        out << it.key() + " gone";
    out.sort();
    return out;
}

// The columns of the owners' names, the owner count and the lessees.
const char* const kPartyColumns[] = {
    "OwnNames",      "Own1Type",       "Own1FirstName", "Own1MiddleName", "Own1LastName",   "Own2Type",
    "Own2FirstName", "Own2MiddleName", "Own2LastName",  "OwnDwellAddr1",  "OwnDwellZIP",    "OwnDwellCity",
    "OwnDwellState", "LeaseNames",     "LeaseNameType", "LeaseName",      "LeaseFirstName", "LeaseMiddleName",
    "Lease1Id",      "LeaseAddress",   "LeaseZIP",      "LeaseCity",      "LeaseState",     "LeaseCounty"};

// The changes among those columns.
QStringList partyChanges(const QStringList& changes) {
    QStringList out;
    for (const QString& change : changes)
        for (const char* column : kPartyColumns)
            if (change.section(u'=', 0, 0) == QLatin1String("Regt.") + QLatin1String(column)) out << change;
    return out;
}

// The text of every page of a printed PDF, blanks run together.
QString printedText(const QByteArray& pdf) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    QStringList pages;
    for (int i = 0; doc && i < doc->numPages(); ++i)
        pages << doc->page(i)->text(QRectF()).simplified();
    return pages.join(u' ');
}

// The information box of `control`: F7 on the deal picked in the list by a
// click; the box's text as the clerk's answer read it (empty when no box came).
QString informationBox(TfrmReglist* list, const QString& control, const QString& shown) {
    if (!clicks::selectByClicks(list, {control}))
        return QString();
    clicks::press(list->lvRegListGrid, Qt::Key_F7);
    testing_support::waitForStep("the information box of " + control.toStdString() +
                                     " shown on F7 and answered",
                                 [&shown] { return !shown.isEmpty() && !QApplication::activeModalWidget(); });
    return shown;
}

// Reports > Registration, the deal picked by a click, "Ta&g Return" and
// Print clicked on the report bar: the text of the one print-out that
// reached the printer (empty when none or more came).
QString printedTagReturnReceipt(RunningProgram& program, const QString& control) {
    program.printers().clearJobs();
    typeCommandKey(program.form(), "actRegReports");
    if (!testing_support::waitForStep("the registration list in report mode by its key", [] {
            return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode();
        }))
        return QString();
    TfrmReglist* list = TfrmReglist::Instance();
    if (!clicks::selectByClicks(list, {control}))
        return QString();
    TRegListReports* bar = list->pnlReport;
    QTest::mouseClick(bar->tbReportTypes->widgetForAction(bar->btnTagReturn), Qt::LeftButton);
    QTest::mouseClick(bar->tbReportOptions->widgetForAction(bar->btnPrint), Qt::LeftButton);
    if (!testing_support::waitForStep(
            "the tag return receipt of " + control.toStdString() + " printed", [&program] {
                return !program.printers().jobs().isEmpty() && !QApplication::activeModalWidget();
            }))
        return QString();
    return program.printers().jobs().size() == 1 ? printedText(program.printers().jobs().first().pdf) : QString();
}

// What the clerk reads in a box: a line box's text, a list box's closed text.
QString leaseShown(QWidget* box) {
    if (auto* list = qobject_cast<TMapComboBox*>(box))
        return list->closedText();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit->text();
    return QStringLiteral("<no box the clerk reads>");
}

} // namespace

// The stand-in's lease (stock L3307: CHIDI A OKAFOR leasing from TOYOTA
// LEASE TRUST with her co-buyer ADA OKAFOR) brought in by Get Deals on a
// station set up for the direct import with no default deal type: a 60-day
// tag of two lessees, their whole names in LeaseName (the co-buyer second),
// the co-buyer's licence the second lessee's customer ID, the buyer's
// licence, ZIP and the lessees' count theirs, the lessor owning alone with
// no second owner. The lessee group (on a 60-day tag's Owner page) shows
// "Number of Lessee" 2 and both lessees, and Exit changes nothing. Opened
// again, the clerk types the co-lessee's date of birth, the one thing the
// service does not send, and saves: the row holds both lessees, the first
// as before. The deal's information box (F7 in the list) and its tag return
// receipt printed from the report bar name the first lessee whole, without
// the co-lessee's customer ID and date of birth; opened again the form shows
// both lessees and its Exit changes nothing. Completed and sent, the host
// receives both lessees as the row holds them.
TEST(LeaseDealsInTheProgram, ADirectlyImportedLeaseWithACoBuyerShowsTwoLesseesAndSendsBoth) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    printer_clicks::OptionsAnswer options;
    QString information; // the text of the information box the clerk saw
    ProgramClerk clerk([&options, &information](QWidget* modal, QStringList& boxes) {
        if (auto* box = dynamic_cast<TfRegInfo*>(modal)) {
            information = box->memoInfo->toPlainText();
            pressAsClerk(box, Qt::Key_Escape);
            return true;
        }
        return options(modal) || ProgramClerk::ImportByNumbers(modal, "L3307") ||
               list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("Save owner information");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    // The reports on the office printer, chosen in the options.
    options.printerSlots = {1};
    options.printer = "Office";
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    // The station set up for the direct import as the options store it; no
    // default deal type chosen.
    const QString company = TCompany::SettingsKeyOf(ActiveCompany->QELCode);
    Settings->SetImportType("D");
    Settings->SetStoreID(company, "D1");
    Settings->SetQuzImpDms(company, "GEN");
    ASSERT_EQ(Settings->DirImpDefaultImportTransType(), "");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actGetDeals->isEnabled());
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }, 60000))
        << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString control = "10471";
    ASSERT_EQ(entry->session().currentControl(), control);
    const QStringList imported = leaseRows(control);
    EXPECT_TRUE(imported.contains("Regt.PlateTagCode=X"));
    EXPECT_TRUE(imported.contains("Regt.Own1LastName=TOYOTA LEASE TRUST"));
    // Both lessees where the Lessee page reads them; the co-buyer is no
    // second owner.
    for (const char* column :
         {"Regt.LeaseNames=2", "Regt.LeaseName=CHIDI A OKAFOR#ADA OKAFOR", "Regt.LeaseFirstName=O21655502044",
          "Regt.LeaseMiddleName=", "Regt.Own2LastName=", "Regt.Own2FirstName=", "Regt.OwnSupp2="})
        EXPECT_TRUE(imported.contains(column)) << column;
    // The lessee's licence and ZIP are hers; the lessor owns alone with no
    // customer ID, date of birth or ZIP of hers.
    for (const char* column : {"Regt.Lease1Id=O21655501022", "Regt.LeaseZIP=20715", "Regt.OwnNames=1",
                               "Regt.OwnSupp1=", "Regt.Own1ID=", "Regt.OwnZIP="})
        EXPECT_TRUE(imported.contains(column)) << column;
    // Each box on its page: the first lessee on the Owner page, the count
    // and the second lessee on the Lessee page.
    const std::pair<F, const char*> shownLessees[] = {
        {F::mcbNumOfLessee, "2"},          {F::edLesseeLastName, "CHIDI A OKAFOR"},
        {F::edLesseeSoundex, "O21655501022"}, {F::edLesseeLastName2, "ADA OKAFOR"},
        {F::edLesseeSoundex2, "O21655502044"},
    };
    for (const auto& [field, text] : shownLessees) {
        QWidget* box = entry->binder().widget(field);
        ASSERT_TRUE(box) << ControlRegistry::nameOf(field).toStdString();
        entry_keys::showField(entry, field);
        EXPECT_TRUE(box->isVisible()) << ControlRegistry::nameOf(field).toStdString();
        EXPECT_EQ(leaseShown(box), text) << ControlRegistry::nameOf(field).toStdString();
    }
    FieldModel& m = entry->session().model();
    EXPECT_EQ(m.storage(F::deLesseeDateOfBirth2), "");
    EXPECT_EQ(m.code(F::mcbNumOfOwners), "1");
    EXPECT_EQ(m.text(F::edOwn1Soundex), "");
    EXPECT_EQ(m.storage(F::deOwn1DateOfBirth), "");
    EXPECT_EQ(m.text(F::edOwn1Zip), "");
    entry_keys::shootField(entry, F::edLesseeLastName, "lease-imported-lessee");
    entry_keys::shootField(entry, F::edLesseeLastName2, "lease-imported-co-lessee");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(leaseChanges(imported, leaseRows(control)), QStringList{});

    // The co-lessee's date of birth typed; the deal saved.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QStringList before = leaseRows(control);
    entry_keys::typeKeys(entry, F::deLesseeDateOfBirth2, "01021985");
    EXPECT_EQ(entry->session().model().text(F::edLesseeLastName), "CHIDI A OKAFOR");
    entry_keys::shootField(entry, F::deLesseeDateOfBirth2, "lease-imported-co-lessee-born");
    ASSERT_TRUE(entry_keys::exitByAltX(entry));
    const QStringList saved = leaseRows(control);
    EXPECT_EQ(partyChanges(leaseChanges(before, saved)), QStringList({"Regt.LeaseMiddleName=19850102"}))
        << leaseChanges(before, saved).join("; ").toStdString();

    // The deal's information box and its tag return receipt, printed from
    // the report bar, name the first lessee whole and never the second's
    // customer ID or date of birth.
    TfrmReglist* regList = program.freshRegistrationList();
    ASSERT_TRUE(regList);
    const QString shown = informationBox(regList, control, information);
    EXPECT_TRUE(shown.contains("Lessee Information\nCHIDI A OKAFOR\nADA OKAFOR\n7 ELM CT")) << shown.toStdString();
    const QString printed = printedTagReturnReceipt(program, control);
    EXPECT_TRUE(printed.contains("C/O CHIDI A OKAFOR 7 ELM CT")) << printed.toStdString();
    for (const QString& text : {shown, printed}) {
        EXPECT_FALSE(text.contains("O21655502044")) << text.toStdString();
        EXPECT_FALSE(text.contains("19850102")) << text.toStdString();
    }
    EXPECT_EQ(leaseChanges(saved, leaseRows(control)), QStringList{});

    // Opened again, the form shows both lessees as stored.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& again = entry->session().model();
    EXPECT_EQ(again.text(F::edLesseeLastName), "CHIDI A OKAFOR");
    EXPECT_EQ(again.text(F::edLesseeLastName2), "ADA OKAFOR");
    EXPECT_EQ(again.text(F::edLesseeSoundex2), "O21655502044");
    EXPECT_EQ(again.storage(F::deLesseeDateOfBirth2), "19850102");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(leaseChanges(saved, leaseRows(control)), QStringList{});

    // The lessee's licence state, which the Owner page of a lease does not
    // show, is Maryland's from the clerk's first change on.
    EXPECT_TRUE(imported.contains("Regt.Own1TimeState="));
    EXPECT_TRUE(saved.contains("Regt.Own1TimeState=MD"));

    // The clerk's next action: the lessor's customer ID typed (its name and
    // address typed again, as a new ID empties them), the vehicle's missing
    // values chosen, and Alt+T. The deal is ready and goes to the host: the
    // request and the row hold both lessees.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& sent = entry->session().model();
    const std::pair<F, QString> completed[] = {
        {F::edOwn1Soundex, "T987654321098"},   {F::edOwn1FirstMiddleCompany, "TOYOTA LEASE TRUST"},
        {F::edOwn1Street, "PO BOX 9013"},      {F::edOwn1Zip, "75001"},
        {F::mcbOwn1City, "ADDISON"},           {F::edOwn1State, "TX"},
        {F::mcbVehicleType, "P"},              {F::mcbUseType, "P"},
        {F::mcbColor, "BLA"},                  {F::edVehMileage, "12"},
        {F::deOdometerDate, plat::clock().today().toString("MMddyyyy")}, {F::mcbCALLEV, "Y"},
    };
    for (const auto& [field, keys] : completed)
        entry_keys::typeKeys(entry, field, keys);
    EXPECT_EQ(sent.code(F::mcb60dayOwn1License), "MD");
    ASSERT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString() << " "
        << program.form().statusBar()->currentMessage().toStdString();
    QStatusBar* status = program.form().statusBar();
    const StatusLineWatch statusLine(status);
    entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed") << clerk.boxes.join('|').toStdString();
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(open));
    }
    QStringList request;
    for (const StandInRequest& r : program.host().requests())
        if (r.kind == 0 && r.control.trimmed() == control) {
            host::MemoryRow row = host_testing::rowForKind(hmkTransaction);
            TParse().Parse(row, r.request, hmkTransaction);
            request.clear();
            for (const char* slot : {"LeaseNames", "LeaseName", "LeaseFirstName", "LeaseMiddleName", "Own1TimeState"})
                request << QString::fromLatin1(slot) + "=" + row.value(QString::fromLatin1(slot));
        }
    EXPECT_EQ(request, QStringList({"LeaseNames=2", "LeaseName=CHIDI A OKAFOR#ADA OKAFOR",
                                    "LeaseFirstName=O21655502044", "LeaseMiddleName=19850102", "Own1TimeState=MD"}));
    const QStringList after = leaseRows(control);
    EXPECT_TRUE(after.contains("Regt.TransactionStatus=T")) << leaseChanges(saved, after).join("; ").toStdString();
    EXPECT_EQ(partyChanges(leaseChanges(saved, after)), QStringList{})
        << leaseChanges(saved, after).join("; ").toStdString();
    EXPECT_TRUE(after.contains("Regt.Own1TimeState=MD"));
}

namespace {

// The PDF files written into `folder`, by name.
QStringList writtenPdfs(const QString& folder) { return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

// The report type `type` pressed on the report bar of the list in report
// mode and Print clicked: the text of the PDF file the print-out was written
// into (empty when no new file came).
QString printedFromReportBar(TRegListReports* bar, QAction* type, const QString& folder) {
    const QStringList before = writtenPdfs(folder);
    QTest::mouseClick(bar->tbReportTypes->widgetForAction(type), Qt::LeftButton);
    QTest::mouseClick(bar->tbReportOptions->widgetForAction(bar->btnPrint), Qt::LeftButton);
    if (!testing_support::waitForStep(
            "the print-out of " + type->text().remove(u'&').toStdString() + " written as a PDF file",
            [&] { return writtenPdfs(folder).size() > before.size() && !QApplication::activeModalWidget(); },
            [&] { return "files: " + writtenPdfs(folder).join(", ").toStdString(); }))
        return QString();
    for (const QString& file : writtenPdfs(folder))
        if (!before.contains(file)) {
            QFile pdf(QDir(folder).filePath(file));
            return pdf.open(QIODevice::ReadOnly) ? printedText(pdf.readAll()) : QString();
        }
    return QString();
}

} // namespace

// The stand-in's lease of two lessees (stock L3307: CHIDI A OKAFOR and her
// co-buyer ADA OKAFOR, stored joined by "#") brought in by Get Deals and
// printed from the report bar on a station without a printer, whose clerk
// answers its one question with "Write to a PDF file": the pull ticket
// names both lessees, one a line; the MVA receipt's care-of line and the
// full report's lessee line name the first. No print-out carries the "#",
// and printing leaves the deal as it was.
TEST(LeaseDealsInTheProgram, AnImportedLeaseOfTwoLesseesPrintsTheirNamesWithoutTheirJoin) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir out;
    const QString folder = out.filePath("print-outs");
    ProgramClerk clerk([&folder](QWidget* modal, QStringList&) {
        return ProgramClerk::ImportByNumbers(modal, "L3307") || ProgramClerk::WritePdfFilesInto(modal, folder);
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    program.form().showMaximized();
    // The station set up for the direct import as the options store it.
    const QString company = TCompany::SettingsKeyOf(ActiveCompany->QELCode);
    Settings->SetImportType("D");
    Settings->SetStoreID(company, "D1");
    Settings->SetQuzImpDms(company, "GEN");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }, 60000))
        << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString control = entry->session().currentControl();
    ASSERT_EQ(RunningProgram::regt(control, "LeaseName"), "CHIDI A OKAFOR#ADA OKAFOR");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList stored = leaseRows(control);

    typeCommandKey(program.form(), "actRegReports");
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode(); }));
    list = TfrmReglist::Instance();
    ASSERT_TRUE(clicks::selectByClicks(list, {control}));
    TRegListReports* bar = list->pnlReport;
    const QString ticket = printedFromReportBar(bar, bar->btnPullTicket, folder);
    const QString receipt = printedFromReportBar(bar, bar->btnReceipt, folder);
    const QString full = printedFromReportBar(bar, bar->btnFullReport, folder);
    EXPECT_EQ(writtenPdfs(folder).size(), 3) << writtenPdfs(folder).join('|').toStdString();
    EXPECT_EQ(clerk.boxes.count(TdlgPrintWithoutPrinter::Caption), 1) << clerk.boxes.join('|').toStdString();

    EXPECT_TRUE(ticket.contains("TOYOTA LEASE TRUST CHIDI A OKAFOR ADA OKAFOR")) << ticket.toStdString();
    EXPECT_TRUE(receipt.contains("C/O CHIDI A OKAFOR")) << receipt.toStdString();
    EXPECT_TRUE(full.contains("Name: CHIDI A OKAFOR")) << full.toStdString();
    for (const QString& text : {ticket, receipt, full}) {
        EXPECT_FALSE(text.contains("OKAFOR#")) << text.toStdString();
        EXPECT_FALSE(text.contains("#ADA")) << text.toStdString();
    }
    EXPECT_EQ(leaseChanges(stored, leaseRows(control)), QStringList{});
    PdfFilePrinter::ForgetRunFolder();
}

namespace {

// A completed 60-day tag of a leased vehicle as the program stores it: the
// lessor owns alone, the lessee (an individual) is in the lessee's columns.
QList<std::pair<QString, QString>> completedSixtyDayLease(const QString& control) {
    return {{"Control", control},
            {"StateCode", "MD01"},
            {"TransactionStatus", "T"},
            {"TransStat", "0"},
            {"TransType", "REGT"},
            {"PlateTagCode", "X"},
            {"Plate", "T123456"},
            {"PlateIssueDate", plat::clock().today().addDays(-20).toString("yyyyMMdd")},
            {"PlateExpDate", plat::clock().today().addDays(40).toString("yyyyMMdd")},
            {"NotaryDate", plat::clock().today().addDays(-20).toString("yyyyMMdd")},
            {"EmisOdom", "1"},
            {"Lease2Sex", "1"},
            {"RegMonths", "24"},
            {"VehVIN", "2T1BURHE0JC012345"},
            {"VehYear", "2018"},
            {"VehMake", "TOYT"},
            {"VehType", "P"},
            {"VehBody", "4D"},
            {"Lease2Character", "BLK"},
            {"Own1Type", "L"},
            {"OwnNames", "1"},
            {"Own1LastName", "FIRST LEASING"},
            {"OwnSupp1", "F100200300400"},
            {"OwnAddress1", "PO BOX 9"},
            {"OwnCity", "TOWSON"},
            {"OwnState", "MD"},
            {"OwnZIP", "21204"},
            {"LeaseNames", "1"},
            {"LeaseNameType", "I"},
            {"LeaseName", "CHIDI A OKAFOR"},
            {"Lease1Id", "O21655501022"},
            {"LeaseAddress", "7 ELM CT"},
            {"LeaseCity", "BOWIE"},
            {"LeaseState", "MD"},
            {"LeaseZIP", "20715"},
            {"LeaseCounty", "PRINCE GEORGES"},
            {"LienNames", "N"},
            {"Own1TimeState", "MD"},
            {"LeaseMailState", "MD"},
            {"Msg1", "0001I TRANSACTION ACCEPTED"}};
}

// The deal picked by a click in the registration list, opened afresh, and
// Deal Type pressed (Alt+Y); the test's clerk answers the questions.
void leaseDealType(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {control}));
    clicks::press(list, Qt::Key_Y, Qt::AltModifier);
}

} // namespace

// A completed 60-day lease made an in-transit tag and, once more, a title
// registration by Deal Type: each new deal holds the lessee in the lessee's
// columns and one owner, as the 60-day tag did; the entry window shows the
// lessee (on the Owner page of the in-transit tag, on the Lessee page of the
// title) and "Number of Owners" 1; the clerk types the insurance policy and
// saves, and nothing of the owners and the lessee changes. An unsent
// in-transit lease an earlier conversion left with its lessee as the second
// owner (OwnNames 2), written before the start, is shown with its lessee
// after the start and keeps it when Deal Type makes it a 60-day tag and the
// clerk saves.
TEST(LeaseDealsInTheProgram, ALeaseMadeAnotherDealByDealTypeKeepsItsLesseeAndOwnerCount) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QString typeCaption, newNumber;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* type = dynamic_cast<TRegTypeForm*>(modal)) {
            if (type->property("answered").toBool()) return true;
            type->setProperty("answered", true);
            for (QRadioButton* button : type->buttons)
                if (button->text().remove(u'&') == typeCaption) clicks::clickButton(button);
            boxes << "type " + typeCaption;
            for (QPushButton* button : type->findChildren<QPushButton*>())
                if (button->text() == "&OK") clicks::clickButton(button);
            return true;
        }
        if (auto* number = dynamic_cast<TfrmControlChg*>(modal)) {
            if (number->property("answered").toBool()) return true;
            number->setProperty("answered", true);
            QPointer<TfrmControlChg> guard(number);
            const QString typed = newNumber;
            QTimer::singleShot(0, [guard, typed] {
                if (guard) ProgramClerk::typeIn(guard->edNewControlNumber, typed, false);
                if (guard &&
                    testing_support::waitForStep(
                        "OK of the new control number enabled by its typing",
                        [guard] { return !guard || guard->btnOK->isEnabled(); }, 5000) &&
                    guard)
                    clicks::clickButton(guard->btnOK);
            });
            return true;
        }
        return false;
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.startAfter([] {
        // The company's database as an earlier version left it: none of the
        // start's one-off moves marked in its header.
        db::Database::dbCompany().execSql("PRAGMA user_version = 0");
        RunningProgram::addDeal(completedSixtyDayLease("L0000001"), {{"PlateType", "TMP"}});
        // An in-transit tag an earlier version's conversion made of a
        // completed 60-day lease: the lessee as the second owner.
        const RunningProgram::DealFields older = RunningProgram::dealWith(
            completedSixtyDayLease("L0000002"),
            {{"TransactionStatus", "J"},
             {"TransStat", ""},
             {"PlateTagCode", "XI"},
             {"Plate", ""},
             {"PlateExpDate", ""},
             {"EmisOdom", ""},
             {"Lease2Sex", ""},
             {"Msg1", ""},
             {"OwnNames", "2"},
             {"Own2Type", "I"},
             {"Own2LastName", "CHIDI A OKAFOR"},
             {"OwnDwellAddr1", "7 ELM CT"},
             {"OwnDwellCity", "BOWIE"},
             {"OwnDwellState", "MD"},
             {"OwnDwellZIP", "20715"},
             {"LeaseNameType", ""},
             {"LeaseName", ""},
             {"LeaseAddress", ""},
             {"LeaseCity", ""},
             {"LeaseState", ""},
             {"LeaseZIP", ""}});
        RunningProgram::addDeal(older, {{"PlateType", "TMP"}});
    })) << clerk.boxes.join('|').toStdString();

    const QStringList lessee{"Regt.LeaseNameType=I",
                             "Regt.LeaseName=CHIDI A OKAFOR",
                             "Regt.LeaseAddress=7 ELM CT",
                             "Regt.LeaseCity=BOWIE",
                             "Regt.LeaseState=MD",
                             "Regt.LeaseZIP=20715",
                             "Regt.OwnNames=1",
                             "Regt.Own2LastName=",
                             "Regt.Own1LastName=FIRST LEASING"};
    const struct {
        const char* caption;
        const char* control;
        const char* made;
        EntryPage page;
    } moves[] = {
        {"In-Transit", "L0000001", "N0000001", EntryPage::Owner},
        {"Title Registration - One-Step", "L0000001", "N0000002", EntryPage::Lessee},
        {"60 Day Temp Tag", "L0000002", "L0000002", EntryPage::Owner},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.caption);
        typeCaption = move.caption;
        newNumber = move.made;
        clerk.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(leaseDealType(program, move.control));
        RegEntryWindow* entry = nullptr;
        if (QString(move.made) != move.control) {
            // The new deal comes up in the entry window.
            ASSERT_TRUE(waitFor([&] {
                return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1 &&
                       RegEntryWindow::Instance()->session().currentControl() == move.made;
            })) << clerk.boxes.join('|').toStdString();
            entry = RegEntryWindow::Instance();
        } else {
            ASSERT_TRUE(waitFor([&] { return RunningProgram::regt(move.control, "PlateTagCode") == "X"; }))
                << clerk.boxes.join('|').toStdString();
            entry = entry_keys::openDeals(program, {move.control});
            ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        }
        const QStringList before = leaseRows(move.made);
        for (const QString& column : lessee)
            EXPECT_TRUE(before.contains(column)) << column.toStdString();
        FieldModel& m = entry->session().model();
        EXPECT_EQ(m.text(F::edLesseeLastName), "CHIDI A OKAFOR");
        EXPECT_EQ(m.text(F::edLesseeMailStreet), "7 ELM CT");
        EXPECT_EQ(m.code(F::mcbNumOfOwners), "1");
        EXPECT_EQ(m.text(F::edOwn1FirstMiddleCompany), "FIRST LEASING");
        EXPECT_EQ(m.text(F::edOwn1LastNameContinuation), "");
        auto* name = entry->binder().widget(F::edLesseeLastName);
        ASSERT_TRUE(name);
        EXPECT_TRUE(entry->sheet(move.page)->isAncestorOf(name));
        entry_keys::shootField(entry, F::edLesseeLastName, QString("lease-deal-type-%1").arg(move.made));

        entry_keys::typeKeys(entry, F::edVehPolicyNumber, "P7654321");
        ASSERT_TRUE(entry_keys::exitByAltX(entry));
        const QStringList changes = leaseChanges(before, leaseRows(move.made));
        EXPECT_TRUE(changes.contains("Regt.InsPolicy=P7654321")) << changes.join("; ").toStdString();
        EXPECT_EQ(partyChanges(changes), QStringList{}) << changes.join("; ").toStdString();
    }
}
