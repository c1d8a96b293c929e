// A title-and-registration deal from start to finish in the running program,
// logged on as CLERK on the demonstration company: a new deal made from the
// registration list, its Owner, Vehicle, Lien and Tag/Sticker pages typed key
// by key (a trade-in whose title the host's records give, a new issue with a
// plate and a sticker from the dealer's stock),
// sent with the window's Transmit (Alt+T) and accepted by the stand-in host.
// The list then shows it Complete with its plate and sticker, the receipt
// is written through the "PDF file" printer, and the plate is used in the
// inventory. Pictures of each step are kept beside the test program
// (screens/).
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/stock/TInvDM.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PdfLines.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "platform/db/Database.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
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
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        if (options(modal))
            return true;
        if (ProgramClerk::NewTitleRegistration(modal) || ProgramClerk::SendAll(modal, boxes) ||
            ProgramClerk::CommitHostAnswer(modal, committed) || ProgramClerk::KeepTypedCustomer(modal, resolved))
            return true;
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

QString pdfFileText(const QString& path) {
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
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program; // no printer: the receipt goes to "PDF file"
    // The dealer sends new deals for registration at once (one step, not
    // pended for the title office), so an accepted deal is complete: so the
    // station's configuration says before the program starts (the options
    // keep it behind the support password).
    TGlobal().SetRegProcType_New(0);
    // The dealer's stock: passenger plates and the stickers of next year
    // and the one after (the new expiration falls in one of them). Stocked
    // before the start, as an earlier day's receipt left it.
    ASSERT_TRUE(program.startAfter([] {
        TInvDM stock;
        const int plates = stock.PlateSeriesId("PAS");
        ASSERT_GT(plates, 0);
        stock.AddSeriesBatch(plates, "7EE1000", "7EE1002", 3);
        const int year = plat::clock().today().year();
        for (int y : {year + 1, year + 2}) {
            const int series = stock.StickerSeriesId(QString::number(y));
            ASSERT_GT(series, 0) << y;
            stock.AddSeriesBatch(series, QString("%1100").arg(y % 100 + 10), QString("%1102").arg(y % 100 + 10), 3);
        }
    }));
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << "the stock was not written";
    PdfFilePrinter::ForgetRunFolder();
    // The station has no printer: in the options the clerk sends the
    // reports' print-outs to "PDF file".
    // The receipt is printed.
    clerk.options.printerSlots = {1};
    clerk.options.printer = "PDF file";
    clerk.options.checks = {{"chkbxreceipt", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_TRUE(waitFor([&clerk] { return clerk.options.answered == 1; }));
    EXPECT_EQ(clerk.options.failed, 0);
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "PDF file");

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
    entry_keys::typeKeys(entry, F::deAcquisitionDate, plat::clock().today().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::deDeliveryDate, plat::clock().today().toString("MMddyyyy"));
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
    entry_keys::typeKeys(entry, F::deOdometerDate, plat::clock().today().toString("MMddyyyy"));
    // A trade-in: its VIN is looked up through the host, whose record offers
    // the Maryland title ("MD Title found ...", OK); the title it fills is one
    // the trade-in's own rule takes, so the deal can still be sent.
    entry_keys::typeKeys(entry, F::mcbNumOfTradeIn, "1");
    entry_keys::typeKeys(entry, F::edtTrade1Vin, "1HGCV1F38LA098765");
    ASSERT_TRUE(waitFor([&] { return !model.text(F::edtTrade1Title).isEmpty(); }))
        << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(model.text(F::edtTrade1Title), "20011873");
    EXPECT_TRUE(model.checked(F::chkMDTitle1));
    EXPECT_TRUE(clerk.clerk.boxes.filter("MD Title found for VIN# 1HGCV1F38LA098765").size() == 1)
        << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(session.groups().invalidFields().contains(F::edtTrade1Title));
    entry_keys::typeKeys(entry, F::edTrade1Milage, "45000");
    entry_keys::typeKeys(entry, F::ceTrade1Amt, "500000");
    entry_keys::shootField(entry, F::edtTrade1Vin, "title-deal-trade-in");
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
    pressAsClerk(classBox, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&control] { return RunningProgram::regt(control, "TransactionStatus") == "T"; }, 30000))
        << RunningProgram::regt(control, "TransactionStatus").toStdString() << " "
        << clerk.clerk.boxes.join('|').toStdString() << " / " << clerk.others.join('|').toStdString();
    EXPECT_TRUE(RunningProgram::regt(control, "TransStat").startsWith('0'));
    EXPECT_EQ(db::Database::dbCompany().scalar("select TradeTitle1 from Regt2 where Control = ?", {control}).toString(),
              "20011873");
    EXPECT_EQ(clerk.committed.size(), 1) << clerk.others.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }))
        << "accepted, the deal leaves the form";

    // The registration list: Complete, with the plate and sticker.
    list = program.registrationList();
    ASSERT_TRUE(list);
    bool listed = false;
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control) {
            listed = true;
            EXPECT_EQ(list->model->rowAt(r).columnText(rcStatus).toString(), "Complete");
            EXPECT_EQ(list->model->rowAt(r).columnText(rcTag).toString(), plate);
            EXPECT_EQ(list->model->rowAt(r).columnText(rcSticker).toString(), sticker);
        }
    EXPECT_TRUE(listed) << control.toStdString();
    entry_keys::shoot(&program.form(), "title-deal-list-complete");

    // The receipt written through "PDF file".
    QStringList receipts;
    for (const QString& file : QDir(out.path()).entryList({"*.pdf"}, QDir::Files))
        if (pdfFileText(out.filePath(file)).contains("Title/Reg Receipt"))
            receipts << file;
    ASSERT_EQ(receipts.size(), 1) << QDir(out.path()).entryList().join('|').toStdString() << " "
                                  << clerk.clerk.boxes.join('|').toStdString();
    // Named by the document and the deal.
    EXPECT_TRUE(receipts[0].startsWith("Receipt " + control + " ")) << receipts[0].toStdString();
    // Every line of the receipt against the deal as stored: each caption
    // with its value, left column and right, top to bottom.
    const auto stored = [&control](const char* field) { return RunningProgram::regt(control, field); };
    const QString today = plat::clock().today().toString("yyyyMMdd");
    EXPECT_EQ(stored("PlateIssueDate"), today);
    EXPECT_EQ(stored("NotaryDate"), today);
    EXPECT_EQ(stored("Lien1FirstName"), sticker);
    const QString plateType =
        db::Database::dbCompany().scalar("select PlateType from Regt2 where Control = ?", {control}).toString();
    EXPECT_EQ(plateType, "PAS");
    const auto money = [&stored](const char* field) {
        const int cents = stored(field).toInt();
        return QString("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    };
    const QString date = plat::clock().today().toString("MM/dd/yyyy");
    const QStringList expectedLines = {
        "Maryland",
        "M.V.A.",
        "Title/Reg Receipt",
        "JANE DOE",
        "TR DATE: " + date + " Total Tax " + money("LocalTax"),
        "TR NUMBER: MVA Discount 0.00",
        "TR TYPE: T1 Net Tax " + money("LocalTax"),
        ("TITLE: " + stored("TitleNum") + " Title Fee " + money("Fee3")).simplified(),
        "CTL NO: " + control + " Lien " + money("LienFee"),
        "CL/TAG: PAS/" + plate + " Transfer " + money("TransferFee"),
        "STKR: " + sticker + " Admin " + money("Fee2"),
        "MULTI: 00 Misc " + money("Fee5"),
        "1ST LIEN: Registration " + money("RegFee"),
        "Surcharge " + money("Fee4"),
        "VIN: 1HGCM82633A004352 Tot Cust Fees " + money("EFTAmount"),
        "DLR CUST ID: MVA Amount " + money("EFTAmount"),
        "DLR #: " + ActiveCompany->DMVLicense,
        "DLR NAME: " + ActiveCompany->Name1,
        "DLR DELIVERY DATE: " + date,
    };
    EXPECT_EQ(stored("Dealer"), ActiveCompany->DMVLicense);
    EXPECT_EQ(pdfLines(out.filePath(receipts[0])), expectedLines);
    // The title fee the host accepted is the deal's.
    EXPECT_EQ(money("Fee3"), "100.00");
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
