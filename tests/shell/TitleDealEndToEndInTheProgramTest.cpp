// A title-and-registration deal from start to finish in the running program,
// logged on as CLERK on the demonstration company: a new deal made from the
// registration list, its Owner, Vehicle, Lien and Tag/Sticker pages typed key
// by key (a new issue with a plate and a sticker from the dealer's stock),
// sent with the window's Transmit (Alt+T) and accepted by the stand-in host.
// The list then shows it Complete with its plate and sticker, the receipt
// is written through the "PDF file" printer, and the plate is used in the
// inventory. Pictures of each step are kept beside the test program
// (screens/).
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/model/DealSession.h"
#include "entry/model/EntryValidation.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/RegListRules.h"
#include "host/workflow/RegNewRules.h"
#include "host/workflow/TAddressDecisionForm.h"
#include "host/workflow/TCommitAbandon.h"
#include "host/workflow/TNameDecisionForm.h"
#include "host/workflow/TRegNewForm.h"
#include "host/workflow/TfrmReglist.h"
#include "inventory/TInvDM.h"
#include "printing/PdfFilePrinter.h"
#include "printing/TWOXPrinterSetting.h"
#include "tests/shell/EntryWindowKeys.h"
#include "platform/db/Database.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using F = FieldId;

namespace {

// The clerk of this deal: a title registration in the new-deal dialog, Send
// All in "Transmit Options", the host's answer committed, the folder of the
// "PDF file" printer answered with `folder`. Other dialogs are named in
// `others` and left.
struct DealClerk {
    QString folder;
    QStringList committed; // plate / sticker the commit dialog showed
    QStringList others;
    QStringList resolved; // the resolution dialogs answered
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        if (auto* newDeal = qobject_cast<TRegNewForm*>(modal)) {
            newDeal->typeButtons.value(RegNew::dtTitleRegistration)->click();
            newDeal->btnDone->click();
            return true;
        }
        if (ProgramClerk::SendAll(modal, boxes))
            return true;
        if (auto* commit = dynamic_cast<TCommitAbandon*>(modal)) {
            if (!commit->btnOk->isEnabled())
                return false;
            committed << commit->edPlate->text() + "/" + commit->edSticker->text();
            commit->btnOk->click();
            return true;
        }
        // The state's record of the customer names and houses them
        // otherwise: the clerk keeps what was typed (a correction).
        if (auto* name = dynamic_cast<TNameDecisionForm*>(modal)) {
            name->UseEnteredRadioBtn->click();
            name->reasons->button(0)->click();
            resolved << name->windowTitle();
            name->btnExit->click();
            return true;
        }
        if (auto* address = dynamic_cast<TAddressDecisionForm*>(modal)) {
            address->UseEnteredRadioBtn->click();
            resolved << address->windowTitle();
            address->btnExit->click();
            return true;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answerFolderQuestion(dialog, folder);
            return true;
        }
        const QString name = QString::fromLatin1(modal->metaObject()->className()) + ":" + modal->windowTitle();
        if (!others.contains(name))
            others << name;
        return false;
    }};
};

// The deal's fields still keeping it from being ready, by page.
QString stillNeeded(DealSession& session) {
    QStringList names;
    for (FieldId id : session.groups().invalidFields())
        names << ControlRegistry::nameOf(id) + "[" + session.model().storage(id) + "]";
    return names.join(' ');
}

QString stockStatus(const QString& serial) {
    return db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
}

QString pdfText(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc)
        return {};
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

} // namespace

TEST(TitleDealEndToEndInTheProgram, ANewIssueTypedSentAcceptedPrintedAndItsPlateUsed) {
    QTemporaryDir out;
    DealClerk clerk;
    clerk.folder = out.path();
    RunningProgram program; // no printer: the receipt goes to "PDF file"
    ASSERT_TRUE(program.start());
    program.form().resize(1366, 768);
    PdfFilePrinter::ForgetRunFolder();
    FreePrinterSettings();
    TWOXPrinterSetting(1).SetPrinterName("PDF file");
    FreePrinterSettings();
    Settings->SetReportPrinterPrintReceipt(true);
    // The dealer sends new deals for registration at once (not pended for
    // the title office), so an accepted deal is complete.
    Settings->SetRegProcType_New(0);

    // The dealer's stock: passenger plates and the stickers of next year
    // and the one after (the new expiration falls in one of them).
    ASSERT_TRUE(InvDM);
    const int plates = InvDM->PlateSeriesId("PAS");
    ASSERT_GT(plates, 0);
    InvDM->AddSeriesBatch(plates, "7EE1000", "7EE1002", 3);
    const int year = QDate::currentDate().year();
    for (int y : {year + 1, year + 2}) {
        const int series = InvDM->StickerSeriesId(QString::number(y));
        ASSERT_GT(series, 0) << y;
        InvDM->AddSeriesBatch(series, QString("%1100").arg(y % 100 + 10), QString("%1102").arg(y % 100 + 10), 3);
    }

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    FieldModel& model = session.model();
    const QString control = session.currentControl();

    // Owner.
    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "1");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JANE");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "DOE");
    entry_keys::typeKeys(entry, F::edOwn1Street, "5 ELM ST");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "21204");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "D52018473629");
    // The dealer's own new-car paper: a manufacturer's certificate of origin.
    entry_keys::typeKeys(entry, F::mcbOwnershipDocType, "MANUFACTURER");
    ASSERT_EQ(model.code(F::mcbOwnershipDocType), "MCO");
    entry_keys::typeKeys(entry, F::mcbAcquisitionType, "MARYLAND D");
    ASSERT_EQ(model.code(F::mcbAcquisitionType), "MDDLR");
    entry_keys::typeKeys(entry, F::deAcquisitionDate, QDate::currentDate().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::deDeliveryDate, QDate::currentDate().toString("MMddyyyy"));
    entry_keys::shootField(entry, F::mcbOwnType, "title-deal-owner");

    // Vehicle: the VIN fills the description.
    entry_keys::typeKeys(entry, F::edVehVIN, "1HGCM82633A004352");
    EXPECT_EQ(model.text(F::edVehYear), "2003");
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    // Leaving the vehicle's group tells the clerk once that the car may be
    // registered as historic, and takes the clerk to its class.
    const QString historic = QStringLiteral("Vehicle is over 20 years old and is an A/M class vehicle. "
                                            "This vehicle is eligible to be registered as a historic vehicle.");
    entry_keys::click(entry, entry->binder().widget(F::edVehTemporaryTag));
    ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.contains(historic); }))
        << clerk.clerk.boxes.join('|').toStdString();
    entry_keys::backToWindow(entry);
    QWidget* vehicleClass = entry->binder().widget(F::mcbVehicleClass);
    ASSERT_TRUE(waitFor(
        [&] { return vehicleClass->hasFocus() || vehicleClass->isAncestorOf(QApplication::focusWidget()); }));
    entry_keys::typeKeys(entry, F::mcbVehStatus, "A");
    // A vehicle on its certificate of origin has a new car's mileage (the
    // state's record filled in the old one).
    EXPECT_TRUE(session.groups().invalidFields().contains(F::edVehMileage))
        << model.text(F::edVehMileage).toStdString();
    entry_keys::typeKeys(entry, F::edVehMileage, "12");
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    entry_keys::typeKeys(entry, F::deOdometerDate, QDate::currentDate().toString("MMddyyyy"));
    entry_keys::shootField(entry, F::edVehVIN, "title-deal-vehicle");

    // Lien: none.
    entry_keys::typeKeys(entry, F::mcbLienNames, "N");
    entry_keys::shootField(entry, F::mcbLienNames, "title-deal-lien");

    // Tag/Sticker: a new issue with a passenger plate from stock.
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    const DealSnapshot& deal = session.snapshot();
    EXPECT_EQ(model.text(F::edTagStickerNewTagNumber), "7EE1000") << clerk.clerk.boxes.join('|').toStdString();
    const QString plate = deal.Plate.str();
    const QString sticker = deal.Sticker.str();
    EXPECT_EQ(plate, "7EE1000");
    EXPECT_FALSE(sticker.isEmpty());
    EXPECT_EQ(stockStatus(plate), "V");
    EXPECT_EQ(stockStatus(sticker), "V");
    entry_keys::shootField(entry, F::mcbTagStickerNewVehicleClass, "title-deal-tag-sticker");

    EXPECT_EQ(stillNeeded(session), "") << clerk.clerk.boxes.join('|').toStdString();

    // Alt+T: sent, the host's answer committed.
    QWidget* classBox = entry->binder().widget(F::mcbTagStickerNewVehicleClass);
    entry_keys::focus(entry, classBox);
    QTest::keyClick(classBox, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&control] { return RunningProgram::regt(control, "TransactionStatus") == "T"; }, 30000))
        << RunningProgram::regt(control, "TransactionStatus").toStdString() << " "
        << clerk.clerk.boxes.join('|').toStdString() << " / " << clerk.others.join('|').toStdString();
    EXPECT_TRUE(RunningProgram::regt(control, "TransStat").startsWith('0'));
    EXPECT_EQ(clerk.committed.size(), 1) << clerk.others.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }))
        << "accepted, the deal leaves the form";

    // The registration list: Complete, with the plate and sticker.
    list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    bool listed = false;
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control) {
            listed = true;
            EXPECT_EQ(list->model->rowAt(r).columnText(rcStatus), "Complete");
            EXPECT_EQ(list->model->rowAt(r).columnText(rcTag), plate);
            EXPECT_EQ(list->model->rowAt(r).columnText(rcSticker), sticker);
        }
    EXPECT_TRUE(listed) << control.toStdString();
    entry_keys::shoot(&program.form(), "title-deal-list-complete");

    // The receipt written through "PDF file".
    QStringList receipts;
    for (const QString& file : QDir(out.path()).entryList({"*.pdf"}, QDir::Files))
        if (pdfText(out.filePath(file)).contains("Title/Reg Receipt"))
            receipts << file;
    ASSERT_EQ(receipts.size(), 1) << QDir(out.path()).entryList().join('|').toStdString() << " "
                                  << clerk.clerk.boxes.join('|').toStdString();
    const QString receipt = pdfText(out.filePath(receipts[0]));
    EXPECT_TRUE(receipt.contains("JANE DOE")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(plate)) << receipt.toStdString();
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(out.filePath(receipts[0])));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(100, 100).save(
        entry_keys::screensFolder() + "title-deal-receipt-pdf-file.png"));

    // The plate and the sticker are used in the inventory, with the deal's number.
    EXPECT_EQ(stockStatus(plate), "T");
    EXPECT_EQ(stockStatus(sticker), "T");
    EXPECT_EQ(db::Database::inventory()
                  .scalar("select IvControlID from IvDetail where IvSerial = ?", {plate})
                  .toString(),
              control);
    EXPECT_EQ(stockStatus("7EE1001"), "A");
    PdfFilePrinter::ForgetRunFolder();
}
