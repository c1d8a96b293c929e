// The print-outs a transmit run prints, in the running program: the main
// window started on the demonstration company with the stand-in host, deals
// sent from the registration list and a tag reprinted from the entry window
// by the clerk's clicks and keys, the host's answers committed in the
// program's own dialogs by the clerk, and what reaches the printers read
// back from the printed PDFs. On a station without a tag printer the tag
// comes up in the preview, whose picture is kept beside the test program
// (screens/).
#include "core/config/TGlobal.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/engine/ReportPreview.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;

namespace {

// Notes the title of each preview, keeps a picture of those whose title
// holds `pictured` (after one round of events so the page is laid out) and
// closes it by Esc.
class PreviewAnswer {
public:
    PreviewAnswer(QString picture, QString pictured) : picture_(std::move(picture)), pictured_(std::move(pictured)) {}
    QStringList titles;

    bool operator()(QWidget* modal, QStringList&) {
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview)
            return false;
        if (!shown_) {
            shown_ = true;
            return true;
        }
        shown_ = false;
        titles << preview->windowTitle();
        if (preview->windowTitle().contains(pictured_))
            preview->grab().save(picture_);
        pressAsClerk(preview, Qt::Key_Escape);
        return true;
    }

private:
    QString picture_;
    QString pictured_;
    bool shown_ = false;
};

QString printoutsScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString pdfText(const QByteArray& pdf) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->numPages() < 1) return {};
    return doc->page(0)->text(QRectF()).simplified();
}

// A deal the stand-in accepts, with the values the print-outs show.
void addPrintoutDeal(const QString& control, const QString& plateTagCode,
             const QList<std::pair<QString, QString>>& more) {
    QList<std::pair<QString, QString>> values{{"Control", control},
                                              {"StateCode", "MD01"},
                                              {"TransactionStatus", "V"},
                                              {"TransType", "REGT"},
                                              {"PlateTagCode", plateTagCode},
                                              {"RegMonths", "24"},
                                              {"VehEmptyWeight", "3200"},
                                              {"VehVIN", "2T1BURHE0JC012345"},
                                              {"VehYear", "2018"},
                                              {"VehMake", "TOYT"},
                                              {"VehType", "P"},
                                              {"Lease2Character", "BLK"},
                                              {"Own1Type", "I"},
                                              {"Own1LastName", "DOE"},
                                              {"Own1FirstName", "JANE"},
                                              {"OwnAddress1", "5 ELM ST"},
                                              {"OwnCity", "TOWSON"},
                                              {"OwnState", "MD"},
                                              {"OwnZIP", "21204"},
                                              {"LienNames", "N"},
                                              {"NotaryDate", fixture_dates::storedTagDelivery()}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}

// The clerk opens the sent deal from the list, clicks Print and takes
// "Reprint Temp Ta&g" from its drop-down by the letter G. The entry window,
// or nullptr when a step failed (said).
RegEntryWindow* reprintTempTag(RunningProgram& program, const QString& control) {
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    if (!entry) {
        ADD_FAILURE() << "the deal did not open";
        return nullptr;
    }
    QToolButton* print = entry->findChild<QToolButton*>("PrintBtn");
    if (!print) {
        ADD_FAILURE() << "the entry window has no Print button";
        return nullptr;
    }
    if (!testing_support::waitForStep("Print enabled on the deal",
                                      [print] { return print->isEnabled() && print->isVisible(); }))
        return nullptr;
    QTest::mouseClick(print, Qt::LeftButton);
    if (!testing_support::waitForStep("Print dropped its list down on the click", [] {
            return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        }))
        return nullptr;
    pressAsClerk(QApplication::activePopupWidget(), Qt::Key_G);
    return entry;
}

} // namespace

// A 60-day tag, a motorcycle's in-transit tag, a tag return and a sticker
// issue sent in one run: each tag prints alone on its own form after its
// prompt on the tag printer, the receipt after its prompt and the temporary
// registration card on the report printer; the entry form's reprint prints
// the tag again; nothing goes to the preview.
TEST(PrintoutsInTheProgram, TransmitPrintsTheTagsAndTheReceipt) {
    PreviewAnswer previews{QString(), QString()}; // none expected: every print-out has its printer
    printer_clicks::OptionsAnswer options;
    QStringList committed; // the host's answers the clerk committed
    ProgramClerk clerk([&previews, &options, &committed](QWidget* modal, QStringList& boxes) {
        return options(modal) || previews(modal, boxes) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    RunningProgram program;
    FakePrinterCatalogue& printers = program.printers();
    printers.addPrinter("Office", {{"Auto", 7}});
    printers.addPrinter("Cards", {{"Manual", 4}});
    ASSERT_TRUE(program.start());
    TMainForm* form = &program.form();
    ASSERT_EQ(form->CompanyCombo->currentText(), "Demo Motors");

    // In the options: the reports on the office printer, the temporary tags
    // on the card printer (its manual feed, its only bin).
    options.printerSlots = {1};
    options.printer = "Office";
    printer_clicks::openOptions(*form);
    options.printerSlots = {5};
    options.printer = "Cards";
    // ... and the question before a temporary tag is printed ticked.
    options.checks = {{"cbxPromptTempTagPrint", true}};
    printer_clicks::openOptions(*form);
    ASSERT_EQ(options.answered, 2);
    EXPECT_EQ(options.failed, 0);
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "Office");
    EXPECT_EQ(TWOXPrinterSetting(5).PrinterName(), "Cards");
    EXPECT_EQ(TWOXPrinterSetting(5).PaperIndex(), 4);

    // The tag's expiry is the entry form's, entered with the deal.
    const QDate expires60 = fixture_dates::tagDelivery().addDays(60);
    const QDate expiresInTransit = fixture_dates::tagDelivery().addDays(14);
    addPrintoutDeal("X0000001", "X", {{"PlateExpDate", fixture_dates::stored(expires60)}});
    addPrintoutDeal("X0000002", "XI",
            {{"OwnExempt", "M"}, {"VehMake", "HD"}, {"VehBody", "MCY"},
             {"PlateExpDate", fixture_dates::stored(expiresInTransit)}});
    addPrintoutDeal("C0000001", "CP", {{"RegFee", "1250"}, {"LeaseMailZIP", "20"}, {"RequestCode", "0042"}});
    // A sticker issue whose plate expires within a fortnight: the card.
    addPrintoutDeal("S0000001", "SI",
            {{"PlateExpDate", fixture_dates::stored(fixture_dates::fromToday(5))}, {"VehMake", "CHEVROLET"}});
    // Sent from the registration list by the clerk's clicks and keys.
    ASSERT_TRUE(program.freshRegistrationList());
    clerk.boxes.clear();
    const QString summary = list_keys::transmitByKeys(program, {"X0000001", "X0000002", "C0000001", "S0000001"});
    EXPECT_TRUE(summary.startsWith("Transmit: 4 sent")) << summary.toStdString();
    // The two tags' host answers come for the clerk's commit; the tag return
    // and the sticker issue are sent without one.
    EXPECT_EQ(committed.size(), 2) << committed.join('|').toStdString();

    QString plate1, plate2;
    {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        regt.open();
        ASSERT_TRUE(regt.locate("Control", "X0000001"));
        plate1 = regt["Plate"].asString();
        ASSERT_TRUE(regt.locate("Control", "X0000002"));
        plate2 = regt["Plate"].asString();
    }
    ASSERT_FALSE(plate1.isEmpty());
    ASSERT_FALSE(plate2.isEmpty());
    EXPECT_EQ(committed, (QStringList{plate1 + "/", plate2 + "/"}));
    EXPECT_TRUE(clerk.boxes.contains("Insert Temp Tag #" + plate1)) << clerk.boxes.join('\n').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Insert Temp Tag #" + plate2)) << clerk.boxes.join('\n').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Hit OK when printer is ready for Tag Return Receipt"))
        << clerk.boxes.join('\n').toStdString();

    int tags60 = 0, inTransit = 0, receipts = 0, cards = 0;
    for (const auto& recorded : printers.jobs()) {
        const QString text = pdfText(recorded.pdf);
        if (text.contains("(VR-007)")) {
            ++tags60;
            EXPECT_EQ(recorded.job.printer, "Cards");
            EXPECT_EQ(recorded.job.pageCount, 1);
            EXPECT_TRUE(recorded.job.landscape);
            EXPECT_TRUE(text.contains(plate1)) << text.toStdString();
            EXPECT_TRUE(text.contains("Exp: " + fixture_dates::shown(expires60))) << text.toStdString();
            EXPECT_FALSE(text.contains(plate2)) << text.toStdString();
        } else if (text.contains("(VR-501)")) {
            ++inTransit;
            EXPECT_EQ(recorded.job.printer, "Cards");
            EXPECT_TRUE(text.contains(plate2)) << text.toStdString();
            EXPECT_TRUE(text.contains("Exp: " + fixture_dates::shown(expiresInTransit))) << text.toStdString();
            EXPECT_FALSE(text.contains(plate1)) << text.toStdString();
        } else if (text.contains("EXPIRES ON")) {
            ++cards;
            EXPECT_FALSE(recorded.job.landscape);
            EXPECT_TRUE(text.contains("CHEV")) << text.toStdString();
        } else if (text.contains("QE0042")) {
            ++receipts;
            EXPECT_EQ(recorded.job.printer, "Office");
        }
    }
    EXPECT_EQ(tags60, 1);
    EXPECT_EQ(inTransit, 1);
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(cards, 1);

    ASSERT_EQ(RunningProgram::regt("X0000001", "TransactionStatus"), "T");

    // The entry form's reprint sends the deal again as an update: its tag
    // prints once more (beside the update's pull ticket), and the deal stays
    // complete (it stays on the day's complete report). The clerk opens the
    // sent deal from the list, clicks Print and takes "Reprint Temp Ta&g"
    // from its drop-down by the letter G. Opening the completed 60-day tag
    // asks whether to convert it or correct it: No, correct it.
    clerk.answerNo = "Do you want to convert this 60 Day Temp Tag";
    printers.clearJobs();
    program.host().clearRequests();
    committed.clear();
    const auto reprintedTags = [&printers] {
        QStringList texts;
        for (const auto& recorded : printers.jobs())
            if (const QString text = pdfText(recorded.pdf); text.contains("Registration Certificate")) texts << text;
        return texts;
    };
    RegEntryWindow* entry = reprintTempTag(program, "X0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !reprintedTags().isEmpty(); }, 60000)) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([entry] { return !entry->controller().hostBusy() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(committed.isEmpty()) << "an update asks no commit: " << committed.join('|').toStdString();
    const QStringList reprinted = reprintedTags();
    QStringList sent; // the deals the host was sent, with their transaction types
    for (const StandInRequest& request : program.host().requests())
        sent << request.control + " " + request.transType;
    EXPECT_EQ(sent, QStringList{"X0000001 UPDT"}); // sent again once, as an update
    ASSERT_EQ(reprinted.size(), 1) << printers.jobs().size();
    EXPECT_EQ(RunningProgram::regt("X0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("X0000001", "TransType"), "REGT");
    EXPECT_TRUE(reprinted[0].contains("(VR-007)")) << reprinted[0].toStdString();
    EXPECT_TRUE(reprinted[0].contains(plate1)) << reprinted[0].toStdString();
    EXPECT_TRUE(entry_keys::exitDeal(entry));

    EXPECT_TRUE(previews.titles.isEmpty()) << previews.titles.join('|').toStdString();
}

// A station without a printer for its temporary tags: the program asks once
// where the print-outs without a printer go and the clerk keeps "Show on the
// screen"; the sent 60-day tag comes up in the preview, and so does the tag
// the entry form's reprint gives (the clerk opens the deal from the list,
// clicks Print and takes "Reprint Temp Ta&g" by the letter G). The preview
// of the reprinted tag is kept as a picture.
TEST(PrintoutsInTheProgram, WithoutATagPrinterTheReprintedTagIsPreviewed) {
    const QString picture =
        printoutsScreenFolder() + QString("temp-tag-preview-%1.png").arg(QGuiApplication::platformName());
    QFile::remove(picture);
    PreviewAnswer previews(picture, "60-Day Temp Tag");
    QStringList committed;
    ProgramClerk clerk([&previews, &committed](QWidget* modal, QStringList& boxes) {
        return previews(modal, boxes) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    clerk.answerNo = "Do you want to convert this 60 Day Temp Tag";
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.printers().printers().isEmpty());

    addPrintoutDeal("X0000001", "X", {{"PlateExpDate", fixture_dates::storedSixtyDayExpiry()}});
    ASSERT_TRUE(program.freshRegistrationList());
    const QString summary = list_keys::transmitByKeys(program, {"X0000001"});
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString();
    ASSERT_EQ(committed.size(), 1) << committed.join('|').toStdString();
    EXPECT_EQ(clerk.boxes.count(TdlgPrintWithoutPrinter::Caption), 1) << clerk.boxes.join('|').toStdString();
    const QString tagTitle = "60-Day Temp Tag X0000001";
    EXPECT_EQ(previews.titles.filter(tagTitle).size(), 1) << previews.titles.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("X0000001", "TransactionStatus"), "T");

    previews.titles.clear();
    program.host().clearRequests();
    RegEntryWindow* entry = reprintTempTag(program, "X0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !previews.titles.filter(tagTitle).isEmpty(); }, 60000))
        << previews.titles.join('|').toStdString() << " / " << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([entry] { return !entry->controller().hostBusy() && !QApplication::activeModalWidget(); }));
    QStringList sent;
    for (const StandInRequest& request : program.host().requests())
        sent << request.control + " " + request.transType;
    EXPECT_EQ(sent, QStringList{"X0000001 UPDT"});
    EXPECT_EQ(previews.titles.filter(tagTitle).size(), 1) << previews.titles.join('|').toStdString();
    EXPECT_EQ(clerk.boxes.count(TdlgPrintWithoutPrinter::Caption), 1) << "asked once";
    EXPECT_GT(QFileInfo(picture).size(), 0);
    EXPECT_TRUE(entry_keys::exitDeal(entry));
}
