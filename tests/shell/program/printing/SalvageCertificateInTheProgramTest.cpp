// The salvage certificate in the running program, everything by the clerk's
// keys and clicks: a salvage company set up in Maintenance > Company, logged
// on to from the main window's company box, its salvage certificates
// received in the inventory window, a parts-only salvage deal typed from
// New and sent with the entry window's Transmit. The station has no printer
// and answers "Write to a PDF file": the certificate the transmit prints is
// read back from its PDF, every box against the deal as stored.
#include "core/config/TQELApplication.h"
#include "core/data/SalvageCertificateMark.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TQELListView.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/SalvageCertificates.h"
#include "inventory/windows/TInvListForm.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PdfLines.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/InventoryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SupportPasswordKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// The clerk of the salvage yard: the company typed into the company editor
// and saved, its customer into the owner editor; "Salvage Certificate" in
// the new-deal dialog; Send All, the host's answer committed; the support
// password of the day for Root Mode and the certificates' batch in New
// Inventory; the question of a station without a printer answered "Write to
// a PDF file" on every slot, the folder typed (counted in `questions`).
// Each editor is typed from a timer of its own, so the clerk goes on
// answering what its buttons bring up.
struct SalvageClerk {
    QString folder;
    QStringList committed;
    int questions = 0;
    std::optional<inventory_keys::NewBatch> newBatch;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        return typeCompany(modal) || ProgramClerk::NewSalvageCertificate(modal) ||
               ProgramClerk::SendAll(modal, boxes) || ProgramClerk::CommitHostAnswer(modal, committed) ||
               support_password::answer(modal) || inventory_keys::answerNewInventory(modal, newBatch) ||
               typeOwner(modal) || answerPrinterQuestion(modal);
    }};

private:
    static void typeInto(QLineEdit* edit, const QString& text) {
        clicks::clickToFocus(edit);
        typeAsClerk(edit, text);
    }
    bool typeCompany(QWidget* modal) {
        auto* editor = qobject_cast<TfCompMaint*>(modal);
        if (!editor || !ProgramClerk::FirstAsked(editor))
            return editor != nullptr;
        QTimer::singleShot(0, editor, [editor] {
            typeInto(editor->edtName, "Bay Salvage");
            typeInto(editor->edtQELCode, "SALV0001");
            ProgramClerk::pickIn(editor->mcbType, "SALVAGE");
            typeInto(editor->edtAddress1, "900 Dock St");
            typeInto(editor->edtZip, "21202");
            typeInto(editor->edtMVAAccessCode, "54321");
            // Its deals numbered by the program from S0000001 on.
            clicks::clickButton(editor->cbAutoGenControl);
            typeInto(editor->edtControlNumber, "S0000001");
            clicks::clickButton(editor->tlbSave);
            clicks::clickButton(editor->tlbExit);
        });
        return true;
    }
    // The insurer that owns the wreck, set up as the yard's customer.
    bool typeOwner(QWidget* modal) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor || !ProgramClerk::FirstAsked(editor))
            return editor != nullptr;
        QTimer::singleShot(0, editor, [editor] {
            typeInto(editor->Edit("CustomerId"), "E71044902318");
            typeInto(editor->Edit("Name"), "CHESAPEAKE MUTUAL INSURANCE");
            typeInto(editor->Edit("Address"), "10 HARBOR RD");
            typeInto(editor->Edit("ZIP"), "212021234");
            typeInto(editor->Edit("ExemptionNumber"), "25941");
            clicks::clickButton(editor->tlbSave);
            clicks::clickButton(editor->tlbExit);
        });
        return true;
    }
    bool answerPrinterQuestion(QWidget* modal) {
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (question && ProgramClerk::FirstAsked(question)) ++questions;
        return ProgramClerk::WritePdfFilesInto(modal, folder);
    }
};

// The deal's fields still keeping it from being ready.
QString salvageStillNeeded(DealSession& session) {
    QStringList names;
    for (FieldId id : session.groups().invalidFields())
        names << ControlRegistry::nameOf(id) + "[" + session.model().storage(id) + "]";
    return names.join(' ');
}

// A new row of the maintenance view on `page`, brought up by its command
// key: New clicked, the editor answered by the clerk; true once the view
// lists `listed` and the view is closed again.
bool addInMaintenance(TMainForm& form, const QString& command, MaintPage page, const QString& listed) {
    typeCommandKey(form, command);
    TfMaintView* view = nullptr;
    if (!testing_support::waitForStep("the maintenance view on its page by " + command.toStdString(), [&] {
            view = qobject_cast<TfMaintView*>(form.ChildWindow(ChildKind::MaintenanceView));
            return view && view->Page() == int(page) && !QApplication::activeModalWidget();
        }))
        return false;
    QToolButton* newButton = nullptr;
    for (QToolButton* button : view->findChildren<QToolButton*>())
        if (button->defaultAction() == view->tbtnNew)
            newButton = button;
    if (!newButton) {
        ADD_FAILURE() << "the maintenance view has no New button";
        return false;
    }
    clicks::clickButton(newButton); // returns once the editor is closed
    return testing_support::waitForStep(
               "the maintenance view listing " + listed.toStdString(),
               [view, &listed] {
                   for (int column = 0; column < view->lvMaint->model()->columnCount(); ++column)
                       if (view->lvMaint->rows()->findRow(listed, column) >= 0)
                           return true;
                   return false;
               }) &&
           closeChildWindow(form, view);
}

// What the certificate prints of a deal as stored, line by line as its
// boxes stand on the form: the vehicle; odometer, its brand, the exception
// code, the weights, the salvage fee and the safety inspection; the
// transaction date and the owner's number; the name and address block.
// Each value by the certificate's own rule, an empty one taking no place.
QStringList certificateOf(const std::function<QString(const char*)>& stored) {
    const auto line = [](const QStringList& values) {
        QStringList shown = values;
        shown.removeAll(QString());
        return shown.join(' ');
    };
    const auto date = [](const QString& ymd) {
        return ymd.trimmed().isEmpty() ? ymd : ymd.mid(4, 2) + "/" + ymd.mid(6, 2) + "/" + ymd.left(4);
    };
    const QString status = stored("VehOdomStatus");
    const QString brand = status == "E" ? "B" : status == "N" ? "C" : status;
    const QStringList exceptions = QString("R,JT,2X,TBE,3X,SP,4X,ATV,FRM,DRT,ISL,SNO,MOP,MOT,O26,U26").split(',');
    const QString exception = exceptions.contains(stored("VehColor").trimmed()) ? stored("VehColor").trimmed() : "N/A";
    // The gross weight, or the rated weight where no GVW was typed.
    const int gross = stored("VehGrossWeight").toInt();
    const int weight = gross > 0 ? gross : stored("VehGVW").toInt();
    const QString vehicleClass = stored("VehType").left(5);
    const QString weightText = vehicleClass == "A" || vehicleClass == "M" ? (weight > 3700 ? "+3700" : "-3700")
                                                                          : QString::number(weight);
    const QString combination = stored("VehGrossCombWeight").isEmpty() ? "00N/A" : stored("VehGrossCombWeight");
    const int fee = stored("Fee3").toInt();
    const QString money = QString("%1.%2").arg(fee / 100).arg(fee % 100, 2, 10, QLatin1Char('0'));
    const QString zip = stored("OwnZIP");
    const QString zipText = zip.left(5) + (zip.size() > 5 ? "-" + zip.mid(5, 4) : QString());
    QStringList lines = {
        line({stored("VehVIN"), stored("VehYear"), stored("VehMake"), stored("VehBody"), stored("VehType")}),
        line({stored("VehOdom"), brand, exception, weightText, combination, money, date(stored("SafetyInspDate"))}),
        line({date(stored("PlateIssueDate")), stored("OwnSupp1")}),
        stored("Own1LastName"),
        stored("Own2LastName"),
        stored("OwnAddress1"),
        stored("OwnCity") + ", " + stored("OwnState") + " " + zipText,
    };
    lines.removeAll(QString());
    return lines;
}

// The salvage yard set up by its clerk in the running program and a wreck
// typed for its parts-only certificate until it is ready to send: the
// company typed in Maintenance > Company and logged on to from the company
// box, five salvage certificates received in the inventory window's Root
// Mode, the insurer that owns the wreck in Maintenance > Owner, the deal
// from New key by key. `entry` receives the deal's window.
void setUpYardWithAWreck(RunningProgram& program, SalvageClerk& yard, RegEntryWindow*& entry) {
    TMainForm& form = program.form();
    // The salvage yard set up in Maintenance > Company, and logged on to
    // from the company box.
    ASSERT_TRUE(addInMaintenance(form, "actCompanyMaint", MaintPage::Company, "SALV0001"))
        << yard.clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&form] { return form.CompanyCombo->isEnabled(); }));
    pickCompanyWithArrows(form.CompanyCombo, "BAY SALVAGE");
    ASSERT_TRUE(waitFor([] { return ActiveCompany->QELCode.trimmed() == "SALV0001"; }))
        << yard.clerk.boxes.join('|').toStdString() << yard.clerk.refusals.join('|').toStdString();
    ASSERT_EQ(ActiveCompany->CompType, ctSalvage);

    // Five salvage certificates received in the inventory window's Root Mode.
    typeCommandKey(form, "actInventory");
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() != nullptr; }));
    TInvListForm* stock = TInvListForm::Instance();
    ASSERT_TRUE(inventory_keys::addBatch(*stock, yard.newBatch, {"SALVAGE CERTIFICATES", "4100001", "4100005", "5"}))
        << yard.clerk.boxes.join('|').toStdString();
    clicks::clickButton(stock->ExitBtn);
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() == nullptr; }));

    // The insurer, the yard's customer, in Maintenance > Owner.
    ASSERT_TRUE(addInMaintenance(form, "actOwnerMaint", MaintPage::Owner, "CHESAPEAKE MUTUAL INSURANCE"))
        << yard.clerk.boxes.join('|').toStdString();

    // New: a salvage certificate, typed key by key.
    ASSERT_TRUE(program.registrationList());
    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << yard.clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    FieldModel& model = session.model();
    // Owner: the insurer by its customer ID, on its affidavit in lieu of title.
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "E71044902318");
    EXPECT_EQ(model.text(F::edOwn1FirstMiddleCompany), "CHESAPEAKE MUTUAL INSURANCE");
    entry_keys::typeKeys(entry, F::mcbOwnershipDocType, "INS");
    entry_keys::typeKeys(entry, F::deOwnershipDocIssueDate, plat::clock().today().addDays(-30).toString("MMddyyyy"));
    // Vehicle: the VIN fills the description.
    entry_keys::typeKeys(entry, F::edVehVIN, "1HGCM82633A004352");
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    // Leaving the vehicle's group tells the clerk once that the car may be
    // registered as historic, and takes the clerk to its class.
    entry_keys::click(entry, entry->binder().widget(F::edVehTemporaryTag));
    ASSERT_TRUE(waitFor([&] { return yard.clerk.boxes.filter("historic vehicle").size() == 1; }))
        << yard.clerk.boxes.join('|').toStdString();
    entry_keys::backToWindow(entry);
    entry_keys::typeKeys(entry, F::edVehMileage, "88000");
    entry_keys::typeKeys(entry, F::mcbVehStatus, "E"); // exceeds mechanical limits
    entry_keys::typeKeys(entry, F::deOdometerDate, plat::clock().today().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    // The car's weight from its title as its rated weight, over the one the
    // VIN decoded (below 3700); the GVW box left empty, as for a car.
    EXPECT_EQ(model.text(F::edVehGVW), "");
    ASSERT_LT(model.text(F::edVehGVWR).toInt(), 3700) << model.text(F::edVehGVWR).toStdString();
    entry_keys::typeKeys(entry, F::edVehGVWR, "4036");
    entry_keys::typeKeys(entry, F::edVehGCW, "5100");
    const QDate inspected = plat::clock().today().addDays(-7);
    entry_keys::typeKeys(entry, F::dmeVehSafetyInspectionDate, inspected.toString("MMddyyyy"));
    // Parts only: the certificate is reserved from the yard's stock.
    entry_keys::typeKeys(entry, F::mcbVehSalvageType, "NOT");
    EXPECT_EQ(session.snapshot().PlateTagCode.str(), "UN");
    EXPECT_EQ(model.text(F::edtSalvageCertNum), "4100001");
    entry_keys::typeKeys(entry, F::mcbLienReleasePaperwork, "N");
    EXPECT_EQ(salvageStillNeeded(session), "") << yard.clerk.boxes.join('|').toStdString();
    entry_keys::shootField(entry, F::edtSalvageCertNum, "salvage-deal-vehicle");
}

} // namespace

// The yard's clerk sends a wreck the insurer owns for a parts-only
// ("NOT REBUILDABLE") salvage certificate; the host accepts it, and the
// certificate the transmit prints goes, after the one question, into a PDF
// file of the folder the clerk typed. Every box read back from that PDF is
// the deal as stored by the certificate's rules: a passenger car of 4036
// pounds, typed as its rated weight with the GVW left empty, as "+3700", the
// combination weight, the title fee as the
// salvage fee, the inspection and transaction dates, the insurer's customer
// ID, name and address with the nine-digit ZIP split.
TEST(SalvageCertificateInTheProgram, APartsOnlyDealSentPrintsItsCertificateReadBackFromItsPdf) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir out;
    SalvageClerk yard;
    yard.folder = out.filePath("print-outs");
    RunningProgram program; // no printer at all
    support_password::setUpSiteKeys();
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    TMainForm& form = program.form();
    RegEntryWindow* entry = nullptr;
    setUpYardWithAWreck(program, yard, entry);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString control = entry->session().currentControl();
    // Typed a week after the inspection.
    const QDate inspected = plat::clock().today().addDays(-7);

    // Alt+T: confirmed, sent, the host's answer committed, the print-outs
    // written into the folder the one question was answered with.
    yard.clerk.boxes.clear();
    QWidget* lien = entry->binder().widget(F::mcbLienReleasePaperwork);
    entry_keys::focus(entry, lien);
    pressAsClerk(lien, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&control] { return RunningProgram::regt(control, "TransStat").startsWith('0'); }, 60000))
        << RunningProgram::regt(control, "Msg1").toStdString() << " " << yard.clerk.boxes.join('|').toStdString();
    const auto certificate = [&] {
        for (const QString& f : QDir(yard.folder).entryList({"*.pdf"}, QDir::Files))
            if (f.startsWith("Salvage Certificate " + control + " "))
                return QDir(yard.folder).filePath(f);
        return QString();
    };
    ASSERT_TRUE(waitFor([&] { return !certificate().isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << QDir(yard.folder).entryList().join('|').toStdString() << " " << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(yard.committed.size(), 1);
    EXPECT_EQ(yard.questions, 1);
    EXPECT_EQ(yard.clerk.boxes, QStringList({"Please confirm Salvage Certificate # 4100001",
                                             TdlgPrintWithoutPrinter::Caption}));

    // The deal as the clerk typed it and the host accepted it.
    const auto stored = [&control](const char* field) { return RunningProgram::regt(control, field); };
    EXPECT_EQ(stored("PlateTagCode"), "UN");
    EXPECT_EQ(stored("TitleNum"), "4100001");
    EXPECT_EQ(stored("VehGrossWeight"), "");
    EXPECT_EQ(stored("VehGVW"), "4036");
    EXPECT_EQ(stored("VehGrossCombWeight"), "5100");
    EXPECT_EQ(stored("SafetyInspDate"), inspected.toString("yyyyMMdd"));
    EXPECT_EQ(stored("OwnSupp1"), "E71044902318");
    EXPECT_EQ(stored("Own1LastName"), "CHESAPEAKE MUTUAL INSURANCE");
    EXPECT_EQ(stored("OwnZIP"), "212021234");
    EXPECT_EQ(stored("Plate"), ""); // a salvage certificate registers nothing
    // Every box of the printed certificate.
    const QStringList printed = pdfLines(certificate());
    EXPECT_EQ(printed, certificateOf(stored));
    EXPECT_EQ(printed.value(1).section(' ', 3, 3), "+3700") << printed.join('|').toStdString();
    EXPECT_EQ(printed.value(printed.size() - 1), "BALTIMORE, MD 21202-1234");
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(certificate()));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(100, 100).save(
        entry_keys::screenFile("salvage-certificate-pdf-file")));

    // The certificate printed counts as printed: the deal says so.
    EXPECT_EQ(stored("QEL2"), SalvageCertificateMark::Of(stored("TradeTitle"), stored("TitleNum")));

    // The clerk leaves the deal and asks for its registration card in
    // Reports > Registration (Reg Card, Display): the deal has no card file,
    // so it goes to the host again. The certificate printed before is not
    // printed a second time, and the clerk is told where to print it again.
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    typeCommandKey(form, "actRegReports");
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode(); }));
    TfrmReglist* reports = TfrmReglist::Instance();
    ASSERT_TRUE(clicks::selectByClicks(reports, {control}));
    yard.clerk.boxes.clear();
    const int sendsBefore = int(program.host().requests().size());
    QTest::mouseClick(reports->pnlReport->tbReportTypes->widgetForAction(reports->pnlReport->btnRegCard),
                      Qt::LeftButton);
    QTest::mouseClick(reports->pnlReport->tbReportOptions->widgetForAction(reports->pnlReport->btnDisplay),
                      Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return int(program.host().requests().size()) > sendsBefore && !yard.clerk.boxes.isEmpty() &&
               !QApplication::activeModalWidget();
    }, 60000)) << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(yard.clerk.boxes,
              QStringList{QString(SalvageCertificates::PrintedBeforeText).arg("4100001", control) + "\n" +
                          SalvageCertificates::WhereToPrintText});
    QStringList certificates;
    for (const QString& f : QDir(yard.folder).entryList({"*.pdf"}, QDir::Files))
        if (f.startsWith("Salvage Certificate " + control + " "))
            certificates << f;
    EXPECT_EQ(certificates.size(), 1) << certificates.join('|').toStdString();
    PdfFilePrinter::ForgetRunFolder();
}

namespace {

// The salvage certificates of `control` written into `folder`, by name.
QStringList certificatesIn(const QString& folder, const QString& control) {
    QStringList found;
    for (const QString& f : QDir(folder).entryList({"*.pdf"}, QDir::Files))
        if (f.startsWith("Salvage Certificate " + control + " "))
            found << f;
    return found;
}

// The report type `type` pressed in Registration Reports over the deal
// picked by clicks, then `output` (Display or Print) clicked.
void reportByClicks(TfrmReglist* reports, const QString& control, QAction* type, QAction* output) {
    ASSERT_TRUE(clicks::selectByClicks(reports, {control}));
    QTest::mouseClick(reports->pnlReport->tbReportTypes->widgetForAction(type), Qt::LeftButton);
    QTest::mouseClick(reports->pnlReport->tbReportOptions->widgetForAction(output), Qt::LeftButton);
}

} // namespace

// The station's PDF folder cannot be written when the yard's deal is sent:
// the host accepts the deal, the certificate is not printed, and the clerk
// is told that the folder cannot be written, that the certificate was not
// printed and where it is printed; nothing says it was printed. The
// folder made writable again, the deal's next accepted send (its
// registration card asked of the host from Reports > Registration) prints
// the certificate; the one after does not print the same number again and
// says so. The clerk's reprint in Reports > Registration ("Salvage Cert",
// Print) asks first, for a certificate printed before: No prints nothing,
// Yes prints it again. Display shows it only.
TEST(SalvageCertificateInTheProgram, ACertificateThatFailedToPrintIsPrintedAtTheNextSendOrByTheClerksReprint) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir out;
    SalvageClerk yard;
    yard.folder = out.filePath("print-outs");
    RunningProgram program; // no printer at all
    support_password::setUpSiteKeys();
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    TMainForm& form = program.form();
    RegEntryWindow* entry = nullptr;
    setUpYardWithAWreck(program, yard, entry);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString control = entry->session().currentControl();
    const auto stored = [&control](const char* field) { return RunningProgram::regt(control, field); };

    // The folder the clerk answers with is one nobody can write into (it
    // leads into the kernel's process table): Alt+T, the host accepts.
    ASSERT_TRUE(QFile::link("/proc", yard.folder));
    yard.clerk.boxes.clear();
    QWidget* lien = entry->binder().widget(F::mcbLienReleasePaperwork);
    entry_keys::focus(entry, lien);
    QTest::keyClick(lien, Qt::Key_T, Qt::AltModifier);
    const QString notPrinted = QString(SalvageCertificates::NotPrintedText).arg("4100001", control) + "\n" +
                               SalvageCertificates::NextSendText + "\n" + SalvageCertificates::WhereToPrintText;
    ASSERT_TRUE(waitFor([&] {
        return stored("TransStat").startsWith('0') && yard.clerk.boxes.contains(notPrinted) &&
               !QApplication::activeModalWidget();
    }, 60000)) << stored("Msg1").toStdString() << " " << yard.clerk.boxes.join('|').toStdString();
    // The clerk is told, when answering, that the folder cannot be written.
    EXPECT_TRUE(yard.clerk.boxes.contains("The folder " + yard.folder +
                                          " cannot be written to; the print-outs are shown on the screen instead. "
                                          "Choose a folder you may write to in Tools > Printer Settings."))
        << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stored("QEL2"), "") << "nothing says the certificate was printed";

    // The folder writable again. The clerk leaves the deal and asks for its
    // registration card in Reports > Registration (Reg Card, Display): the
    // deal goes to the host again, and that accepted send prints the
    // certificate.
    ASSERT_TRUE(QFile::remove(yard.folder));
    ASSERT_TRUE(QDir().mkpath(yard.folder));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    typeCommandKey(form, "actRegReports");
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode(); }));
    TfrmReglist* reports = TfrmReglist::Instance();
    yard.clerk.boxes.clear();
    int sendsBefore = int(program.host().requests().size());
    reportByClicks(reports, control, reports->pnlReport->btnRegCard, reports->pnlReport->btnDisplay);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
        return int(program.host().requests().size()) > sendsBefore &&
               certificatesIn(yard.folder, control).size() == 1 && !QApplication::activeModalWidget();
    }, 60000)) << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stored("QEL2"), SalvageCertificateMark::Of(stored("TradeTitle"), stored("TitleNum")));
    EXPECT_TRUE(yard.clerk.boxes.filter("Salvage certificate").isEmpty()) << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(pdfLines(QDir(yard.folder).filePath(certificatesIn(yard.folder, control).first())),
              certificateOf(stored));

    // The next accepted send does not print the same number again.
    yard.clerk.boxes.clear();
    sendsBefore = int(program.host().requests().size());
    reportByClicks(reports, control, reports->pnlReport->btnRegCard, reports->pnlReport->btnDisplay);
    ASSERT_TRUE(waitFor([&] {
        return int(program.host().requests().size()) > sendsBefore && !yard.clerk.boxes.isEmpty() &&
               !QApplication::activeModalWidget();
    }, 60000)) << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(yard.clerk.boxes,
              QStringList{QString(SalvageCertificates::PrintedBeforeText).arg("4100001", control) + "\n" +
                          SalvageCertificates::WhereToPrintText});
    EXPECT_EQ(certificatesIn(yard.folder, control).size(), 1);

    // The clerk's reprint: Salvage Cert, Print. Asked first; No prints
    // nothing, Yes prints the certificate again.
    const QString again = QString(SalvageCertificates::PrintAgainText).arg("4100001", control);
    for (const bool yes : {false, true}) {
        yard.clerk.boxes.clear();
        yard.clerk.answerYes = yes ? again : QString();
        reportByClicks(reports, control, reports->pnlReport->btnSalvageCert, reports->pnlReport->btnPrint);
        ASSERT_TRUE(waitFor([&] { return yard.clerk.boxes.contains(again) && !QApplication::activeModalWidget(); },
                            60000))
            << yard.clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return certificatesIn(yard.folder, control).size() == (yes ? 2 : 1); }))
            << certificatesIn(yard.folder, control).join('|').toStdString();
    }
    yard.clerk.answerYes.clear();

    // Display shows it on the screen, asks nothing and prints nothing.
    yard.clerk.boxes.clear();
    const int previews = yard.clerk.previews;
    reportByClicks(reports, control, reports->pnlReport->btnSalvageCert, reports->pnlReport->btnDisplay);
    ASSERT_TRUE(waitFor([&] { return yard.clerk.previews == previews + 1 && !QApplication::activeModalWidget(); }))
        << yard.clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(yard.clerk.boxes.isEmpty()) << yard.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(certificatesIn(yard.folder, control).size(), 2);
    PdfFilePrinter::ForgetRunFolder();
}
