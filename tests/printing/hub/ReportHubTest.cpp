/*
 * Drives the report hub from a selected query to what leaves it: printer jobs, previews, saved
 * files, PDF files, prompts and error messages. A test fills Regt with deals, places a select in
 * the hub's shared query and calls PrintReport with a kind and an output, where 0 previews, 1 and
 * 3 print and 2 saves. The common kinds are registered to a plain list form, so the checks are
 * about dispatch and not about page layout. Paths, settings, printers, presenter and registrations
 * are global, so the fixture points them at its own objects and puts them back or clears them
 * after each test.
 */
#include "tests/printing/SampleReport.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rpt;
using testing_support::TempDataRoot;

namespace {

// SetUp registers these kinds and TearDown removes them, both from this one list.
// KindsWithoutAPrintout counts on kind 23 not being here, so adding it would break that test.
const QStringList kKinds = {"0", "1", "4", "5", "7", "13", "14", "18", "21", "26", "27", "32"};

// A print-out that lists Control of every row it prints and remembers what
// the dispatcher told it.
class ListForm : public TPrintoutForm {
public:
    // The element names matter: tests read pages back with textsOf("txtControl") and
    // textsOf("lblSide"), one text for each printed row.
    explicit ListForm(TdmReport& hub) : TPrintoutForm(hub, "qrList") {
        reportTitle = "List";
        auto* d = addBand(BandKind::Detail, "Detail", 20);
        d->addDBText("txtControl", QRectF(0, 0, 100, 14), "Control");
        // The label is empty at construction and takes Side at the moment the row prints, so the
        // page shows the side that was in force for that run.
        d->addLabel("lblSide", QRectF(200, 0, 40, 14), "")->onPrint = [this](ReportElement&, QString& v) {
            v = QString::number(Side);
        };
        ++created;
    }
    ~ListForm() override { ++freed; }
    // Static, because the hub makes and frees the forms inside PrintReport and a test has no
    // instance to ask. SetUp sets both counters back to zero; equal counters mean that no form was
    // leaked.
    static inline int created = 0;
    static inline int freed = 0;
};

// Stands in for the preview window. It keeps its own copy of each report, so the pages can be read
// after the hub has freed the form; shown and targets grow together, one entry a preview.
struct Presenter : PreviewPresenter {
    void present(const PreparedReport& r, const PrintTarget& t) override {
        shown.push_back(r);
        targets.push_back(t);
    }
    QList<PreparedReport> shown;
    QList<PrintTarget> targets;
};

class ReportHub : public ::testing::Test {
protected:
    // The old AppPaths and Settings are kept before they are replaced, so TearDown can give them
    // back. Paths come first, since the company folder, and with it the database, is derived from
    // them.
    void SetUp() override {
        QDir().mkpath(root_.path() + "/prog");
        paths_ = std::make_unique<TQELApplication>(root_.path() + "/prog/plovan", root_.path());
        oldPaths_ = AppPaths;
        AppPaths = paths_.get();
        FreeIniFiles();
        FreePrinterSettings();
        oldSettings_ = Settings;
        Settings = &settings_;
        // The lambda reads company_ when it is called, so a test can change company_.CompanyType
        // halfway and the next question to the settings gets the new type.
        settings_.SetActiveCompanySource([this] { return company_; });
        setPreviewPresenter(&presenter_);
        // Order and bins are used by the tests. Office is the printer taken when a slot names
        // none, the indexes are Office 0, Laser 1 and Tags 2, and bin 7 is the Auto bin of Office.
        printers_->addPrinter("Office", {{"Upper", 1}, {"Auto", 7}});
        printers_->addPrinter("Laser", {{"Tray 1", 1}, {"Tray 2", 257}});
        printers_->addPrinter("Tags", {{"Manual", 4}});

        company_folder_ = paths_->DataDir + "Company 1";
        QDir().mkpath(company_folder_ + "/Printer");
        db::Database::dbCompany().setPath(company_folder_);
        auto& dbc = db::Database::dbCompany();
        db::Transaction tx(dbc);
        // addDeal inserts by position, so its lists depend on this column order: Unsticker is the
        // 8th value, Lien1FirstName the 9th, Plate the 10th, TitleNum the 11th, PlateExpDate the
        // 12th and TradeBody the 13th.
        dbc.execSql("create table Regt (Control text, TransType text, TransactionStatus text, Own1Type text, "
                    "Own1LastName text, Own1FirstName text, Own1MiddleName text, Unsticker text, "
                    "Lien1FirstName text, Plate text, TitleNum text, PlateExpDate text, TradeBody text, "
                    "PlateIssueDate text)");
        dbc.execSql("create table Regt2 (Control text, PlateType text, OldPlateType text)");
        dbc.execSql("create table AIPostStatus (VoucherDate text, TransactionDate text, Amount text)");
        tx.commit();

        ListForm::created = ListForm::freed = 0;
        for (const QString& k : kKinds) {
            TdmReport::RegisterPrintout(TReportKind(k.toInt()), [](TdmReport& h) { return std::make_unique<ListForm>(h); });
        }
        // The registration certificate has two layouts under one kind. The tests that set
        // LaserRegCert to false get this variant, so it needs a registration of its own beside the
        // one from kKinds.
        TdmReport::RegisterPrintout(rkRegCert, [](TdmReport& h) { return std::make_unique<ListForm>(h); },
                                    TdmReport::Variant::OlderRegCert);
        hub_ = std::make_unique<TdmReport>();
    }

    // The hub goes first, while the settings, paths and database it works with are still in place.
    // The globals are restored last, after the printer settings and ini files have been freed.
    void TearDown() override {
        hub_.reset();
        for (const QString& k : kKinds)
            TdmReport::UnregisterPrintout(TReportKind(k.toInt()));
        // A test may have replaced this registration with a lambda that refers to its own local
        // variables. Those are gone by now, so the entry must not stay for a later print.
        TdmReport::UnregisterPrintout(rkRegCert, TdmReport::Variant::OlderRegCert);
        db::Database::closeAll();
        // The global held the address of a member of this fixture, which is about to be destroyed.
        setPreviewPresenter(nullptr);
        FreePrinterSettings();
        FreeIniFiles();
        Settings = oldSettings_;
        AppPaths = oldPaths_;
    }

    // Takes the values in column order and leaves the rest null: {"C1", "T"} sets Control and
    // TransType and binds twelve nulls. A list longer than 14 would no longer fit the
    // placeholders.
    void addDeal(const QStringList& values) {
        QVariantList params;
        for (const QString& v : values)
            params << v;
        while (params.size() < 14)
            params << QVariant();
        db::Database::dbCompany().execSql("insert into Regt values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", params);
    }
    // Only places the SQL and does not run it; PrintReport or the test opens the query. Closing
    // first matters, since a preview leaves the query open. The condition is pasted in as text, so
    // it must be a complete SQL expression such as Control = 'C2'.
    void selectDeals(const QString& where = QString()) {
        hub_->Query.close();
        hub_->Query.setSql(QStringList{"select * from Regt" + (where.isEmpty() ? QString() : " where " + where),
                                       "order by Control"});
    }
    // The printer of each job in printing order with repeats kept, so the list shows the number of
    // jobs as well as where they went.
    QStringList jobPrinters() {
        QStringList out;
        for (const auto& j : printers_->jobs())
            out << j.job.printer;
        return out;
    }

    // Members are destroyed in reverse order. The data folder stands first and therefore outlives
    // the paths, settings and hub that use files in it.
    TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    ScopedFakePrinters printers_;
    Presenter presenter_;
    std::unique_ptr<TQELApplication> paths_;
    TQELApplication* oldPaths_ = nullptr;
    TGlobal* oldSettings_ = nullptr;
    TGlobal settings_;
    TActiveCompanyRef company_{"COMP1", 0};
    QString company_folder_;
    std::unique_ptr<TdmReport> hub_;
};

} // namespace

// Regt has no rows here. The result 2 sets "nothing to print" apart from 0, which is also what a
// print that failed returns.
TEST_F(ReportHub, AnEmptyQueryReturnsTwoAndMakesNoForm) {
    selectDeals();
    for (TReportKind kind : {rkFull, rkPendDetail, rkComplete}) {
        EXPECT_EQ(hub_->PrintReport(kind, 1), 2);
    }
    EXPECT_EQ(ListForm::created, 0);
    // rkPendDetail normally puts its own select in the shared query. With no deals at all, the
    // caller's text has to be left standing.
    EXPECT_EQ(hub_->Query.sqlText(), "select * from Regt\norder by Control"); // the pending query was not run
    EXPECT_TRUE(printers_->jobs().isEmpty());
    EXPECT_TRUE(ui_->shown().isEmpty());
}

TEST_F(ReportHub, PreviewShowsThePagesAndFreesTheForm) {
    addDeal({"C1"});
    addDeal({"C2"});
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkFull, 0), 0);
    ASSERT_EQ(presenter_.shown.size(), 1);
    // PrintReport runs the pending query itself and has freed the form by the time it returns; the
    // texts are read from the presenter's copy.
    EXPECT_EQ(presenter_.shown[0].pages[0].textsOf("txtControl"), QStringList({"C1", "C2"}));
    EXPECT_EQ(ListForm::created, 1);
    EXPECT_EQ(ListForm::freed, 1);
    EXPECT_EQ(hub_->CurrentPrintout(), nullptr);
    EXPECT_TRUE(hub_->Query.active()); // left open for the caller
}

TEST_F(ReportHub, SaveWritesTheDaysFileReplacingAnOldOne) {
    addDeal({"C1"});
    selectDeals();
    // ReportFolder is a prefix and not a pure folder: the file name is appended to it directly, so
    // .../Printer/20240105 and Complete.rpt give .../Printer/20240105Complete.rpt.
    hub_->ReportFolder = company_folder_ + "/Printer/20240105";
    const QString file = company_folder_ + "/Printer/20240105Complete.rpt";
    testing_support::writeFile(file, "old contents");
    EXPECT_EQ(hub_->PrintReport(rkComplete, 2), 0);
    EXPECT_EQ(PreparedReport::loadFromFile(file).pages[0].textsOf("txtControl"), QStringList({"C1"}));
    addDeal({"C2"});
    selectDeals();
    // The salvage kind saves under the same name as rkComplete, so it replaces that file. The
    // second deal makes the new contents distinguishable from the first save.
    EXPECT_EQ(hub_->PrintReport(rkCompleteSalvage, 2), 0);
    EXPECT_EQ(PreparedReport::loadFromFile(file).pages[0].textsOf("txtControl"), QStringList({"C1", "C2"}));
    EXPECT_TRUE(ui_->shown().isEmpty());

    // A kind without a save name cannot be saved: reported, nothing written.
    EXPECT_EQ(hub_->PrintReport(rkFull, 2), 0);
    // The result was 0 all the same. A failure reaches the clerk as this message, and a caller
    // cannot recognise it by the return value.
    EXPECT_EQ(ui_->texts(), QStringList({"Exception occurred during report generation!"}));
}

TEST_F(ReportHub, CopiesComeFromTheirSettings) {
    addDeal({"C1"});
    settings_.SetReceiptCopies(3);
    settings_.SetPullTicketCopies(2);
    settings_.SetVR28Copies(4);
    settings_.SetVR18Copies(5);
    // Four kinds have a copies setting of their own, each given a different number so that a
    // mix-up would show. rkFull has none and prints a single copy.
    const std::pair<TReportKind, int> cases[] = {
        {rkMVAReceipt, 3}, {rkPullTicket, 2}, {rkVR28Salvage, 4}, {rkVR18Salvage, 5}, {rkFull, 1}};
    for (const auto& [kind, copies] : cases) {
        printers_->clearJobs();
        selectDeals();
        EXPECT_EQ(hub_->PrintReport(kind, 3), 0);
        ASSERT_EQ(printers_->jobs().size(), 1) << int(kind);
        EXPECT_EQ(printers_->jobs()[0].job.copies, copies) << int(kind);
        // No slot has been given a printer in this test, so the jobs fall to the catalogue's
        // default.
        EXPECT_EQ(printers_->jobs()[0].job.printer, "Office");
    }
}

// The older card takes its prompt from two columns of the row: Unsticker, and the sticker number,
// which is kept in Lien1FirstName. A row with neither prints no card at all.
TEST_F(ReportHub, RegistrationCardPromptsForTheStickerOfTheRow) {
    settings_.SetLaserRegCert(false);
    // Two separate temporaries write to slot 2 and the hub reads both values later, so a setter
    // has to reach the shared setting of the slot and not just its own object.
    TWOXPrinterSetting(2).SetPrinterName("Laser");
    TWOXPrinterSetting(2).SetPaperIndex(257);
    struct Case {
        QString unsticker, sticker, prompt;
    };
    // The word "unassigned" counts as no unsticker, so the sticker number is asked for. A real
    // unsticker such as A12 is named itself.
    const Case cases[] = {
        {"unassigned", "1234567", "Insert Sticker #1234567"},
        {"A12", "", "Insert Unsticker #A12"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        db::Database::dbCompany().execSql("delete from Regt");
        addDeal({"C1", "T", "P", "I", "L", "F", "M", c.unsticker, c.sticker});
        selectDeals();
        ui_->clear();
        printers_->clearJobs();
        EXPECT_EQ(hub_->PrintReport(rkRegCert, 1), 0);
        EXPECT_EQ(ui_->texts(), c.prompt.isEmpty() ? QStringList() : QStringList({c.prompt}));
        // An empty prompt stands for a row with nothing to insert: neither a message nor a job is
        // expected.
        ASSERT_EQ(printers_->jobs().size(), c.prompt.isEmpty() ? 0 : 1);
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(printers_->jobs()[0].job.printer, "Laser");
            EXPECT_EQ(printers_->jobs()[0].job.paperBin, 257);
        }
    }
    // Output 3 prints without the prompt; the 2011 layout never prompts.
    ui_->clear();
    selectDeals();
    // The row left by the last case had no sticker number. The select above is placed but not yet
    // run, so the next print already reads the 77.
    db::Database::dbCompany().execSql("update Regt set Lien1FirstName = '77'");
    hub_->PrintReport(rkRegCert, 3);
    EXPECT_TRUE(ui_->texts().isEmpty());
    settings_.SetLaserRegCert(true);
    hub_->PrintReport(rkRegCert, 1);
    EXPECT_TRUE(ui_->texts().isEmpty());
}

TEST_F(ReportHub, OlderCertificateAndSalvageCertificateTakeTheSlotAdjustments) {
    settings_.SetLaserRegCert(false);
    // The adjustments are hundredths of an inch, while the page is measured in points, 72 to the
    // inch. 25 becomes 25 * 0.72 = 18, -10 becomes -7.2 and 50 becomes 36.
    TWOXPrinterSetting slot2(2);
    slot2.SetLeftMargin(25);
    slot2.SetTopMargin(-10);
    slot2.SetPaperLength(50);
    double left = 0, top = 0, length = 0;
    // Replaces the fixture's registration for this variant. The locals are captured by reference,
    // which holds because the form is made, prepared and freed within the PrintReport call below.
    TdmReport::RegisterPrintout(
        rkRegCert,
        [&](TdmReport& h) {
            auto f = std::make_unique<ListForm>(h);
            // Read in beforePrint, so the slot's adjustments must be on the page before the report
            // starts to print; applying them later would leave the plain values here.
            f->beforePrint = [&](ReportForm& form, bool&) {
                left = form.page.leftMargin;
                top = form.page.topMargin;
                length = form.page.layoutLength();
            };
            return f;
        },
        TdmReport::Variant::OlderRegCert);
    addDeal({"C1", "", "", "", "", "", "", "", "55"});
    selectDeals();
    hub_->PrintReport(rkRegCert, 0);
    // An untouched page setup is the base of the comparison, so the test holds the amounts added
    // and not the default margins themselves.
    const PageSetup plain;
    EXPECT_DOUBLE_EQ(left, plain.leftMargin + 18);
    EXPECT_DOUBLE_EQ(top, plain.topMargin - 7.2);
    EXPECT_DOUBLE_EQ(length, plain.layoutLength() + 36);
}

TEST_F(ReportHub, RenewalNoticePrintsTheChosenSidesRowByRow) {
    addDeal({"C1"});
    addDeal({"C2"});
    // 2 asks for both sides. Two rows then make four runs, front and back of C1 before front and
    // back of C2, each with its own prompt and job. Output 3 does not silence these prompts.
    hub_->RenewalSides = 2;
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkRenewal, 3), 0);
    EXPECT_EQ(ui_->texts(), QStringList({"Insert Front of VR-1B Renewal Notice", "Insert Back of VR-1B Renewal Notice",
                                         "Insert Front of VR-1B Renewal Notice",
                                         "Insert Back of VR-1B Renewal Notice"}));
    ASSERT_EQ(printers_->jobs().size(), 4);
    EXPECT_EQ(jobPrinters(), QStringList({"Office", "Office", "Office", "Office"}));

    // Each run prints the current row only, with its side.
    ui_->clear();
    printers_->clearJobs();
    // 1 chooses the back alone, so two rows give two prompts and two jobs.
    hub_->RenewalSides = 1;
    presenter_.shown.clear();
    selectDeals();
    hub_->PrintReport(rkRenewal, 1);
    EXPECT_EQ(ui_->texts(), QStringList({"Insert Back of VR-1B Renewal Notice", "Insert Back of VR-1B Renewal Notice"}));
    EXPECT_EQ(printers_->jobs().size(), 2);

    // The preview is bound to the query: every row, no prompts.
    ui_->clear();
    selectDeals();
    hub_->PrintReport(rkRenewal, 0);
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_EQ(presenter_.shown.last().pages[0].textsOf("txtControl"), QStringList({"C1", "C2"}));
    // One preview holds both rows, and both carry the side still set in RenewalSides.
    EXPECT_EQ(presenter_.shown.last().pages[0].textsOf("lblSide"), QStringList({"1", "1"}));
}

// The tag number is read from Plate and the certificate number from TitleNum. Slot 5 belongs to
// the temporary tags; the salvage certificates have a slot of their own, which is left unset here.
TEST_F(ReportHub, TemporaryTagAndSalvagePrompts) {
    TWOXPrinterSetting(5).SetPrinterName("Tags");
    TWOXPrinterSetting(5).SetPaperIndex(4);
    addDeal({"C1", "", "", "", "", "", "", "", "", "TT123", "SV9"});
    addDeal({"C2", "", "", "", "", "", "", "", "", "TT124", "SV10"});
    struct Case {
        TReportKind kind;
        TReportOutput out;
        bool setting;
        QStringList prompts;
        int jobs;
    };
    // A prompt needs both output 1 and the setting switched on. Output 3 stays silent even with
    // the setting on, and the number of jobs is two in each case.
    const Case cases[] = {
        // Temporary tags print one row a run, each after its own prompt.
        {rk60dayTempTagAuto, 3, true, {}, 2},
        {rk60dayTempTagAuto, 1, false, {}, 2},
        {rk60dayTempTagAuto, 1, true, {"Insert Temp Tag #TT123", "Insert Temp Tag #TT124"}, 2},
        // Salvage certificates too: one certificate a run, each after its
        // prompt, none without prompts.
        {rkSalvageCertificate, 1, false, {}, 2},
        {rkSalvageCertificate, 3, true, {}, 2},
        {rkSalvageCertificate, 1, true, {"Insert Salvage Certificate #SV9", "Insert Salvage Certificate #SV10"}, 2},
    };
    for (const Case& c : cases) {
        // Both settings get the same value, so one table serves both kinds; a case depends on the
        // one that belongs to its kind.
        settings_.SetTempTagPrinterPrompt(c.setting);
        settings_.SetSalvCertPrinterPrompt(c.setting);
        ui_->clear();
        printers_->clearJobs();
        selectDeals();
        EXPECT_EQ(hub_->PrintReport(c.kind, c.out), 0);
        EXPECT_EQ(ui_->texts(), c.prompts) << int(c.kind) << " " << int(c.out);
        ASSERT_EQ(printers_->jobs().size(), c.jobs) << int(c.kind) << " " << int(c.out);
        for (const auto& job : printers_->jobs()) {
            // One page a job shows that each run held a single row and did not print the whole
            // query twice.
            EXPECT_EQ(job.job.pageCount, 1);
            EXPECT_EQ(job.job.printer, c.kind == rkSalvageCertificate ? "Office" : "Tags");
        }
    }
}

// The rows a print put on a printer (or into a PDF file) are named by their
// deals, row by row for a print-out that prints one row a run; a print that
// failed, one only shown and a saved report name none. The next call starts
// afresh.
TEST_F(ReportHub, PrintedRowsAreTheDealsPutOnAPrinter) {
    addDeal({"C1", "", "", "", "", "", "", "", "", "", "SV9"});
    addDeal({"C2", "", "", "", "", "", "", "", "", "", "SV10"});
    // The prefix ends in a slash here, so the saved case writes plain Complete.rpt into the
    // Printer folder.
    hub_->ReportFolder = company_folder_ + "/Printer/";
    struct Case {
        const char* what;
        TReportKind kind;
        TReportOutput out;
        const char* failure;
        QStringList printed;
    };
    // The order matters: the cases that must name no rows follow two that named C1 and C2, so a
    // list left over from the call before would be noticed.
    const Case cases[] = {
        {"certificates, one a run", rkSalvageCertificate, 1, "", {"C1", "C2"}},
        {"a whole report", rkFull, 3, "", {"C1", "C2"}},
        {"the printer fails", rkSalvageCertificate, 1, "out of paper", {}},
        {"the report fails", rkFull, 1, "out of paper", {}},
        {"shown only", rkSalvageCertificate, 0, "", {}},
        {"saved", rkComplete, 2, "", {}},
    };
    for (const Case& c : cases) {
        // An empty text switches the failure off again, which the last two cases need after "out
        // of paper".
        printers_->setFailure(QString::fromLatin1(c.failure));
        selectDeals();
        hub_->PrintReport(c.kind, c.out);
        EXPECT_EQ(hub_->PrintedRows, c.printed) << c.what;
    }
}

// ApplyPrinterKind copies a slot's printer and bin onto a form, while PrinterIndexOf gives the
// position of the slot's printer in the catalogue, or -1 when there is none to give.
TEST_F(ReportHub, PrinterKindsSelectTheirSlots) {
    TWOXPrinterSetting(3).SetPrinterName("Laser");
    TWOXPrinterSetting(3).SetPaperIndex(1);
    ReportForm form;
    hub_->ApplyPrinterKind(3, form);
    EXPECT_EQ(form.printer.printerName, "Laser");
    EXPECT_EQ(form.printer.paperBin, 1);
    EXPECT_EQ(form.printer.outputBin, 1);
    // Kind 9 is applied to the same form on purpose: it has to overwrite the Laser name and bin 1
    // set just before, on both the paper and the output bin.
    hub_->ApplyPrinterKind(9, form);
    EXPECT_EQ(form.printer.printerName, ""); // the default printer
    EXPECT_EQ(form.printer.paperBin, 7);
    EXPECT_EQ(form.printer.outputBin, 7);
    // Kind 3 is set to Laser, the second printer added, hence 1. Kind 0 uses slot 1, which names
    // no printer yet, and so finds the default printer at 0.
    EXPECT_EQ(hub_->PrinterIndexOf(3), 1);
    EXPECT_EQ(hub_->PrinterIndexOf(0), 0);
    EXPECT_EQ(hub_->PrinterIndexOf(6), -1);
    TWOXPrinterSetting(1).SetPrinterName("Uninstalled");
    // A printer that is named but not installed gives -1; it does not fall back to the default
    // printer as an empty name does.
    EXPECT_EQ(hub_->PrinterIndexOf(0), -1);
}

TEST_F(ReportHub, FailuresAreReportedOnceAndNothingPrints) {
    addDeal({"C1"});
    QStringList details;
    hub_->OnReportError = [&](const QString& d) { details << d; };
    // The handler throws while the detail band is being printed, so the failure comes from
    // building the pages and before anything can reach a printer.
    TdmReport::RegisterPrintout(rkFull, [](TdmReport& h) {
        auto f = std::make_unique<ListForm>(h);
        f->band("Detail")->beforePrint = [](ReportBand&, bool&) { throw ReportError("handler failed"); };
        return f;
    });
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0);
    EXPECT_EQ(ui_->texts(), QStringList({"Exception occurred during report generation!"}));
    EXPECT_TRUE(printers_->jobs().isEmpty());
    EXPECT_FALSE(ui_->busy());
    // The form must be freed on the way out of an exception too, and the busy state lifted, or the
    // program would be left waiting.
    EXPECT_EQ(ListForm::freed, ListForm::created);
    // The clerk sees the general message, while the text of the exception goes to OnReportError.
    EXPECT_EQ(details, QStringList({"handler failed"}));

    ui_->clear();
    // The second way to fail: here the pages can be built and it is the printer that refuses.
    // Message and busy state have to come out the same.
    printers_->setFailure("out of paper");
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkComplete, 3), 0);
    EXPECT_EQ(ui_->texts(), QStringList({"Exception occurred during report generation!"}));
    EXPECT_FALSE(ui_->busy());
}

TEST_F(ReportHub, KindsWithoutAPrintout) {
    addDeal({"C1"});
    selectDeals();
    // Kinds 3 and 37 return 0 without a word, and so does a dialog kind with no form set. A kind
    // whose form is merely not registered, as rkVoid below, does give a message.
    EXPECT_EQ(hub_->PrintReport(3, 0), 0);
    EXPECT_EQ(hub_->PrintReport(37, 0), 0);
    EXPECT_EQ(hub_->PrintReport(rkDlrSummary, 0), 0); // the dialog holds no instance
    EXPECT_TRUE(ui_->texts().isEmpty());
    TdmReport::UnregisterPrintout(rkVoid); // other suites of this program register every form
    EXPECT_EQ(hub_->PrintReport(rkVoid, 0), 0); // not registered in this suite
    ASSERT_EQ(ui_->texts().size(), 1);
    // The message carries the number of the kind, 23 for rkVoid.
    EXPECT_TRUE(ui_->texts()[0].contains("23"));
    EXPECT_TRUE(presenter_.shown.isEmpty());

    // For this kind the hub borrows a form that belongs to someone else: it prints it but must not
    // delete it, since this one lives on the stack.
    ListForm dialogForm(*hub_);
    hub_->SetExternalPrintout(rkDlrSummary, &dialogForm);
    EXPECT_EQ(hub_->PrintReport(rkDlrSummary, 0), 0);
    EXPECT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(ListForm::freed, 0); // the dialog's form is not freed by the hub
    // The hub outlives this local form, so the pointer is taken back before the form is destroyed.
    hub_->SetExternalPrintout(rkDlrSummary, nullptr);
}

// Statuses P and V count as pending and X does not, so C1 stays out. Ordered by TransType, R puts
// C3 before the T of C2, although the caller's select was ordered by Control.
TEST_F(ReportHub, PendingDealsReplaceTheQuery) {
    addDeal({"C3", "R", "P", "I", "ZED"});
    addDeal({"C1", "T", "X"});
    addDeal({"C2", "T", "V", "I", "ABLE"});
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkPendDetail, 0), 0);
    ASSERT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(presenter_.shown[0].pages[0].textsOf("txtControl"), QStringList({"C3", "C2"})); // by TransType
    // For this company type the order is by last name, and ABLE puts C2 ahead of ZED.
    company_.CompanyType = 4;
    EXPECT_TRUE(hub_->HasPending());
    EXPECT_EQ(hub_->Query.fieldByName("Control").asString(), "C2"); // by Own1LastName
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'T'");
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkPendDetail, 0), 0);
    EXPECT_EQ(presenter_.shown.size(), 1);
    // Still 1 from the first preview: with nothing pending the call returns 0 and does not even
    // make a form.
    EXPECT_EQ(ListForm::created, 1);
}

// The date may come with or without quotes around it; they are stripped and the rest is bound as
// one value. The whole text of the second attempt is therefore compared as a date and matches
// nothing. The result tells whether a row was found.
TEST_F(ReportHub, PostingStatusDateIsBound) {
    db::Database::dbCompany().execSql("insert into AIPostStatus values ('20240105', '2', '100')");
    EXPECT_TRUE(hub_->SelectPostingStatus("'20240105'"));
    EXPECT_EQ(hub_->Query.fieldByName("Amount").asString(), "100");
    EXPECT_FALSE(hub_->SelectPostingStatus("'x' or 1=1"));
    EXPECT_FALSE(hub_->SelectPostingStatus("20240106"));
}

TEST_F(ReportHub, Regt2ValuesFollowTheCurrentRow) {
    addDeal({"C1"});
    addDeal({"C2"});
    db::Database::dbCompany().execSql("insert into Regt2 values ('C1', 'PA', 'PO'), ('C2', 'PB', '')");
    selectDeals();
    // Set before the query is opened, because the Regt2 values are already looked up for the first
    // row on opening.
    hub_->QueryReadsRegt = true;
    hub_->Query.open();
    EXPECT_EQ(hub_->PlateType, "PA");
    EXPECT_EQ(hub_->OldPlateType, "PO");
    hub_->Query.next();
    EXPECT_EQ(hub_->PlateType, "PB");
    // The empty value must replace the PO of the row before; keeping the old value would print
    // C1's plate type on C2.
    EXPECT_EQ(hub_->OldPlateType, "");
    // A query its caller has not marked as reading Regt keeps the previous
    // values, whatever its SQL says.
    hub_->Query.close();
    hub_->QueryReadsRegt = false;
    hub_->Query.setSql("select * from Regt order by Control");
    hub_->Query.open();
    // The query now stands on C1, whose type is PA. PB is what C2 left behind, which shows that no
    // lookup took place.
    EXPECT_EQ(hub_->PlateType, "PB");
}

TEST_F(ReportHub, SavedReportsReplayInPreviewAndOnTheReportsPrinter) {
    addDeal({"C1"});
    selectDeals();
    hub_->ReportFolder = company_folder_ + "/Printer/20240105";
    hub_->PrintReport(rkComplete, 2);
    const QString file = company_folder_ + "/Printer/20240105Complete.rpt";
    // The first argument is 0 for the preview and 1 for the printer. The pages come from the file,
    // so the shared query plays no part in the replay.
    hub_->PrintSavedReport(0, file);
    ASSERT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(presenter_.shown[0].pages[0].textsOf("txtControl"), QStringList({"C1"}));
    TWOXPrinterSetting(1).SetPrinterName("Laser");
    hub_->PrintSavedReport(1, file);
    EXPECT_EQ(jobPrinters(), QStringList({"Laser"}));
    // A file that is not there and an unknown output both do nothing, and silently: the single
    // message expected at the end belongs to the unreadable file.
    hub_->PrintSavedReport(1, file + ".missing");
    hub_->PrintSavedReport(5, file);
    EXPECT_EQ(printers_->jobs().size(), 1);
    testing_support::writeFile(file, "garbage");
    hub_->PrintSavedReport(0, file);
    EXPECT_EQ(ui_->texts(), QStringList({"Exception occurred during report generation!"}));
}

TEST_F(ReportHub, SharedFormatters) {
    EXPECT_EQ(TdmReport::FormatDate("20231105"), "11/05/2023");
    EXPECT_EQ(TdmReport::FormatDate(""), "");
    // The parts are cut out by position, year first, so a text with a year alone leaves month and
    // day as blanks instead of failing.
    EXPECT_EQ(TdmReport::FormatDate("2023"), "  /  /2023");

    // The text is an amount in cents: 12345 is 123.45. The flags add a dollar sign, a comma before
    // the last three whole digits, and leading zeros up to six whole digits.
    struct Money {
        const char* text;
        bool dollar, comma, pad;
        const char* out;
    };
    // With all flags, 1234567 is 12345.67, padded to 012345.67 and printed as $012,345.67. Only
    // one comma is ever set, hence $1234,567.89 for 123456789. Text that is no number, and empty
    // text, count as zero.
    const Money money[] = {
        {"  12345", true, true, false, "$123.45"}, {"100000", false, true, false, "1,000.00"},
        {"0", false, false, true, "000000.00"},    {"1234567", true, true, true, "$012,345.67"},
        {"123456", true, true, false, "$1,234.56"}, {"5", true, false, false, "$0.05"},
        {"123456789", true, true, false, "$1234,567.89"}, {"abc", false, false, false, "0.00"},
        {"", true, false, false, "$0.00"},
    };
    for (const Money& m : money)
        EXPECT_EQ(TdmReport::FormatMoney(m.text, m.dollar, m.comma, m.pad), m.out) << m.text;

    EXPECT_EQ(TdmReport::FeeClassCode("NR", "PA"), "B1");
    EXPECT_EQ(TdmReport::FeeClassCode("T3", "PAX"), "A3X");
    EXPECT_EQ(TdmReport::FeeClassCode("PC", ""), "ZZ");
    EXPECT_TRUE(TdmReport::IsCourtesyClass("B"));
    EXPECT_FALSE(TdmReport::IsCourtesyClass("A"));
    EXPECT_TRUE(TdmReport::IsListedPlateTagCode("LD"));
    EXPECT_FALSE(TdmReport::IsListedPlateTagCode("D"));
    // The part is returned unchanged when it may stand in a file name. Separators and the names .
    // and .. throw, so a control number cannot lead out of the report folder.
    EXPECT_EQ(TdmReport::CheckFileNamePart("A0000010"), "A0000010");
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "."})
        EXPECT_THROW(TdmReport::CheckFileNamePart(bad), ReportError) << bad;
}

TEST_F(ReportHub, OwnerNameTaxAllowanceAndExpiry) {
    addDeal({"C1", "", "", "I", "SMITH", "JOHN", "Q", "", "", "", "", "20231119", "20200531/X"});
    addDeal({"C2", "", "", "B", " ACME CORP ", "X", "Y", "", "", "", "", "20231120", "20200601/X"});
    addDeal({"C3", "", "", "I", "DOE", "", "", "", "", "", "", "", ""});
    addDeal({"C4", "", "", "I", "DOE", "", "", "", "", "", "", "junk", "2020AB31/"});
    // The dates are judged against 5 November 2023. A plate expiring on the 19th is 14 days away
    // and counts as soon; one on the 20th is 15 days away and does not.
    plat::ScopedFixedClock clock(QDateTime(QDate(2023, 11, 5), QTime(9, 0)));
    selectDeals();
    hub_->Query.open();
    auto& q = hub_->Query;
    EXPECT_EQ(hub_->OwnerName("Own1Type", "Own1LastName", "Own1FirstName", "Own1MiddleName"), "SMITH, JOHN Q");
    // TradeBody begins with the trade-in date, up to the slash. 20200531 still earns the allowance
    // and 20200601, on the next row, does not.
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 60);
    EXPECT_TRUE(hub_->PlateExpiresSoon()); // 14 days ahead
    q.next();
    // Type B is printed by its last name alone, trimmed; the first and middle names X and Y in the
    // row are left out.
    EXPECT_EQ(hub_->OwnerName("Own1Type", "Own1LastName", "Own1FirstName", "Own1MiddleName"), "ACME CORP");
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 0);
    EXPECT_FALSE(hub_->PlateExpiresSoon()); // 15 days ahead
    q.next();
    // With no first or middle name the comma stays and the blank after it is trimmed.
    EXPECT_EQ(hub_->OwnerName("Own1Type", "Own1LastName", "Own1FirstName", "Own1MiddleName"), "DOE,");
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 0);
    EXPECT_TRUE(hub_->PlateExpiresSoon()); // empty date
    q.next();
    // "junk" is no date. Like an empty one it counts as expiring soon.
    EXPECT_TRUE(hub_->PlateExpiresSoon());
    // A trade-in date that is no date: no allowance, and the deal is logged.
    QStringList logged;
    hub_->OnReportError = [&logged](const QString& e) { logged << e; };
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("C4")) << logged[0].toStdString();
    hub_->OnReportError = nullptr;

    company_.CompanyType = 3; // title service
    // The current row is still C4 with its unusable trade-in date, so for this company type the
    // allowance does not depend on that date.
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 60);
    // At the rate the smaller amounts show, about 0.6 per cent, 250000 would give some 1,500; the
    // allowance stops at 1200. Results are rounded to whole numbers.
    EXPECT_EQ(hub_->DealerTaxAllowance(250000), 1200);
    EXPECT_EQ(hub_->DealerTaxAllowance(497), 3);   // 2.9999 -> 3
    EXPECT_EQ(hub_->DealerTaxAllowance(4142), 25); // 25.002... -> 25
    EXPECT_EQ(hub_->DealerTaxAllowance(4059), 25); // 24.501 -> 25
    company_.CompanyType = 4;
    EXPECT_EQ(hub_->DealerTaxAllowance(10000), 0);

    // First and middle names typed as 22 characters, stored as the entry
    // form stores them: the name whole, no blank inside a word.
    addDeal({"C5", "", "", "I", "WORTHINGTON-FITZGERALD", "CHRISTOPHER WELLINGT", "ON"});
    selectDeals("Control = 'C5'");
    hub_->Query.open();
    // The first name fills 20 characters and the middle name carries on its last word, so the two
    // are joined without a blank. JOHN and Q of the first deal do get one.
    EXPECT_EQ(hub_->OwnerName("Own1Type", "Own1LastName", "Own1FirstName", "Own1MiddleName"),
              "WORTHINGTON-FITZGERALD, CHRISTOPHER WELLINGTON");
}

// Shows that a form not made by the hub can run over the hub's query. The rows are copied from the
// fixture file into a table, so they arrive through the database as real deals do.
TEST_F(ReportHub, SampleReportRunsOverTheSharedQuery) {
    auto fixture = loadFixture("deals.csv");
    auto& dbc = db::Database::dbCompany();
    dbc.execSql("create table Sample (Control text, TransType text, Own1LastName text, Fee3 text, "
                "PlateIssueDate text, Msg2 text)");
    {
        db::Transaction tx(dbc);
        for (fixture->first(); !fixture->eof(); fixture->next()) {
            QVariantList row;
            for (const char* f : {"Control", "TransType", "Own1LastName", "Fee3", "PlateIssueDate", "Msg2"})
                row << fixture->fieldText(f);
            dbc.execSql("insert into Sample values (?,?,?,?,?,?)", row);
        }
        tx.commit();
    }
    hub_->Query.setSql("select * from Sample order by Control");
    SampleReport form(&hub_->QuerySource());
    // prepare() is called with the SQL merely set, so the form has to open the shared query
    // itself.
    const PreparedReport r = form.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(r.pages[0].textsOf("lblGroupTotal"), QStringList({"35.50", "3.00"}));
    EXPECT_EQ(r.pages[0].textsOf("txtMsg"), QStringList({"CHECK TITLE", "NOTE"}));
    EXPECT_EQ(form.footerRowControls, QStringList({"C0000003", "C0000005"}));
    // The run leaves the query on its end. Anyone who reads rows from it afterwards has to go back
    // to the first one.
    EXPECT_TRUE(hub_->Query.eof());
}

TEST_F(ReportHub, PostingStatusTakesSeveralDatesAsOneBoundList) {
    // Inserted out of date order on purpose: the results below come in order of the date and not
    // in order of insertion.
    db::Database::dbCompany().execSql("insert into AIPostStatus values ('20240107', '1', '300'), "
                                      "('20240105', '2', '100'), ('20240106', '1', '200')");
    // Starts from first(), so it does not matter where SelectPostingStatus left the query; for an
    // empty result the loop does not run and the list is empty.
    auto amounts = [this] {
        QStringList out;
        for (hub_->Query.first(); !hub_->Query.eof(); hub_->Query.next())
            out << hub_->Query.fieldByName("Amount").asString();
        return out;
    };
    // Quotes may differ from one date to the next. An empty list is valid input that finds
    // nothing, and it must also clear the rows of the case before.
    const struct {
        QStringList dates;
        QStringList expected;
    } lists[] = {
        {{"20240105", "'20240107'"}, {"100", "300"}},
        {{"20240106"}, {"200"}},
        {{"'x' or 1=1", "20240108"}, {}},
        {{}, {}},
    };
    for (const auto& c : lists) {
        EXPECT_EQ(hub_->SelectPostingStatus(c.dates), !c.expected.isEmpty()) << c.dates.join(',').toStdString();
        EXPECT_EQ(amounts(), c.expected) << c.dates.join(',').toStdString();
    }
    // The posting report's selection text: quoted dates separated by commas.
    EXPECT_TRUE(hub_->SelectPostingStatus("'20240106','20240105'"));
    // The one text was split at its comma into two dates. The 5th comes first although the text
    // names the 6th first.
    EXPECT_EQ(amounts(), QStringList({"100", "200"}));
}

TEST_F(ReportHub, SavingWithoutAReportFolderIsRefusedAndLogged) {
    addDeal({"C1"});
    selectDeals();
    QStringList details;
    hub_->OnReportError = [&](const QString& d) { details << d; };
    // The folder is a plain prefix, so an empty one would turn the target into Complete.rpt in the
    // current directory. A leftover from elsewhere is removed first, as it would spoil the check
    // at the end.
    const QString cwdFile = QDir::current().filePath("Complete.rpt");
    QFile::remove(cwdFile);
    // A prefix of blanks has to count as no folder too; taken as it stands it would give a file
    // whose name starts with two blanks.
    for (const QString& folder : {QString(), QString("  ")}) {
        ui_->clear();
        details.clear();
        hub_->ReportFolder = folder;
        EXPECT_EQ(hub_->PrintReport(rkComplete, 2), 0);
        EXPECT_EQ(ui_->texts(), QStringList({"Exception occurred during report generation!"}));
        ASSERT_EQ(details.size(), 1);
        EXPECT_TRUE(details[0].startsWith("No report folder is set")) << details[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(cwdFile));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("  Complete.rpt")));
}

// A station without any printer. The first print-out without a printer
// asks once, naming every slot without one and why (a printer named but not
// installed is named); the answer decides each slot's print-outs from then
// on: the reports into PDF files in the folder chosen, the temporary tags on
// the screen. The readiness of a printer is asked of no slot that goes to
// the screen or a file; later runs keep the station's answer without a
// question, until an answer is taken back (as Printer Settings does).
TEST_F(ReportHub, WithoutAPrinterOneQuestionAStationDecidesEachSlot) {
    // A catalogue with no printers. It is a local object that the global points to, so the
    // fixture's catalogue is put back before the test ends.
    FakePrinterCatalogue none;
    setPrinterCatalogue(&none);
    PdfFilePrinter::ForgetRunFolder();
    GetPrinterSetting(5)->SetPrinterName("Tags"); // installed elsewhere, not here
    QTemporaryDir out;
    QList<PrintWithoutPrinter> asked;
    // The question arrives filled with a proposal for each slot. The handler changes slot 1 alone,
    // and Take() stores the answers for the station; the other slots keep what was proposed, the
    // screen.
    hub_->AskWithoutPrinter = [&](PrintWithoutPrinter& question) {
        asked << question;
        for (PrintWithoutPrinter::SlotChoice& choice : question.Slots)
            if (choice.slot == 1) choice.output = PrintWithoutPrinter::Output::PdfFile;
        question.PdfFolder = out.path() + "/print-outs";
        question.Take();
        return true;
    };
    addDeal({"C1"});
    addDeal({"C2"});
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));

    // Brackets several print-outs as one run. The question already comes with PrintsOnPaper,
    // before anything is printed, and the prints that follow use its answer.
    hub_->BeginPrintRun();
    EXPECT_FALSE(hub_->PrintsOnPaper(rkPullTicket, 1));
    ASSERT_EQ(asked.size(), 1);
    QStringList lines;
    for (const PrintWithoutPrinter::SlotChoice& choice : asked[0].Slots)
        lines << PrintWithoutPrinter::SlotText(choice);
    // The six slots in order. Slot 5 is the one with a name, so its reason differs from the
    // others.
    EXPECT_EQ(lines, QStringList({"The reports: no printer is set", "The registration cards: no printer is set",
                                  "The title applications: no printer is set",
                                  "The laser registration certificates: no printer is set",
                                  "The temporary tags: the printer \"Tags\" is not installed",
                                  "The salvage certificates: no printer is set"}));
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0);
    EXPECT_FALSE(hub_->PrintsOnPaper(rk60dayTempTagAuto, 1));
    // Prompts are switched on, so their absence below shows that a tag sent to the screen asks
    // nobody to insert paper.
    Settings->SetTempTagPrinterPrompt(true);
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 1), 0);
    hub_->EndPrintRun();
    EXPECT_EQ(asked.size(), 1);
    // The name is the document, its deals and the clock's time, with dots in place of the colons.
    // The folder did not exist before the answer was taken.
    EXPECT_EQ(QDir(out.path() + "/print-outs").entryList({"*.pdf"}, QDir::Files),
              QStringList{"Full Report C1, C2 2026-12-14 10.30.05.pdf"});
    ASSERT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(presenter_.shown[0].title, "60-Day Temp Tag C1, C2");
    // On paper this kind prints one row a run; on the screen both deals come in a single preview.
    EXPECT_EQ(presenter_.shown[0].pages[0].textsOf("txtControl"), QStringList({"C1", "C2"}));
    EXPECT_TRUE(ui_->texts().filter("Insert Temp Tag").isEmpty()) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(none.jobs().isEmpty());
    EXPECT_TRUE(ui_->texts().filter("Exception").isEmpty());

    // The next run keeps the station's answer: no question.
    presenter_.shown.clear();
    // Reads the kept answers afresh, as a later run would, so the checks cover what was stored and
    // not the object the handler worked on.
    const PrintWithoutPrinter next = PrintWithoutPrinter::OfStation();
    EXPECT_FALSE(next.NeedsQuestion());
    EXPECT_EQ(next.OutputOf(1), PrintWithoutPrinter::Output::PdfFile);
    EXPECT_EQ(next.OutputOf(5), PrintWithoutPrinter::Output::Screen);
    EXPECT_EQ(next.PdfFolder, QDir(out.path() + "/print-outs").absolutePath());
    selectDeals("Control = 'C2'");
    // Output 3 follows the kept answer just as output 1 does, and also outside a bracketed run.
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 3), 0);
    ASSERT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(presenter_.shown[0].title, "60-Day Temp Tag C2");
    EXPECT_EQ(asked.size(), 1);

    // The tags' answer taken back: the next print-out asks again, proposing
    // the answers kept; without the main window's question the proposal is
    // taken as it stands.
    PrintWithoutPrinter::StoreAnswer(5, std::nullopt);
    selectDeals("Control = 'C2'");
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 3), 0);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].OutputOf(1), PrintWithoutPrinter::Output::PdfFile);
    // With no handler nobody can be asked. The proposal is then stored as the answer, which is why
    // slot 5 holds the screen again below.
    hub_->AskWithoutPrinter = nullptr;
    PrintWithoutPrinter::StoreAnswer(5, std::nullopt);
    selectDeals("Control = 'C2'");
    EXPECT_EQ(hub_->PrintReport(rk60dayTempTagAuto, 3), 0);
    EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(5), PrintWithoutPrinter::Output::Screen);

    // A slot with a printer is paper; one set to "PDF file" is not.
    setPrinterCatalogue(&printers_.get());
    // Slot 5 still has the screen as its kept answer, but Tags is installed in this catalogue. The
    // answers count only while a slot has no printer.
    EXPECT_TRUE(hub_->PrintsOnPaper(rkPullTicket, 1));
    EXPECT_TRUE(hub_->PrintsOnPaper(rk60dayTempTagAuto, 1));
    GetPrinterSetting(1)->SetPrinterName("PDF file");
    EXPECT_FALSE(hub_->PrintsOnPaper(rkPullTicket, 1));
    // The folder chosen for the run is shared by the whole program, so it is dropped here to keep
    // it from the next test.
    PdfFilePrinter::ForgetRunFolder();
}

// Pages that no print-out form lays out (a log, the screen print, the
// dealer inventory reports) go where every print-out of the slot goes: on a
// station without a printer where its kept answer says (a PDF file in its
// folder, or the screen), else on the slot's printer and bin or into "PDF
// file"; output 0 previews them.
TEST_F(ReportHub, PagesWithoutAFormGoWhereTheSlotsPrintoutsGo) {
    PreparedReport pages;
    pages.title = "Daily Log";
    PreparedPage page;
    // A Letter page in points: 612 by 792 is 8.5 by 11 inches.
    page.size = QSizeF(612, 792);
    PreparedItem line;
    line.name = "Line";
    line.text = "12/14/2026 10:30:05 Nightly run started";
    line.rect = QRectF(36, 36, 540, 12);
    page.items << line;
    pages.pages << page;
    QTemporaryDir out;
    PdfFilePrinter::ForgetRunFolder();
    // With a folder already remembered, the PDF cases have nothing to ask, and the test can demand
    // that no message appears.
    PdfFilePrinter::RememberFolder(out.path());
    FakePrinterCatalogue none;
    int asked = 0;
    // Counts its calls and agrees. A count above zero at the end would mean that a slot with a
    // kept answer was asked about again.
    hub_->AskWithoutPrinter = [&](PrintWithoutPrinter&) { return ++asked, true; };
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));
    using Output = PrintWithoutPrinter::Output;
    // Where an installed printer is paired with an answer, the answer names a different place than
    // the one expected, so a hub that followed the answer there would fail the case.
    const struct {
        const char* station;
        bool printers;
        const char* slotPrinter; // nullptr: none named
        Output answer;           // of every slot
        TReportOutput output;
        const char* job;         // the printer of the job; nullptr: none
        int files, previews;
    } cases[] = {
        {"no printer, answered PDF file", false, nullptr, Output::PdfFile, 1, nullptr, 1, 0},
        {"no printer, answered screen", false, nullptr, Output::Screen, 1, nullptr, 0, 1},
        {"slot printer not installed, answered PDF file", false, "Laser", Output::PdfFile, 1, nullptr, 1, 0},
        {"slot printer", true, "Laser", Output::Screen, 1, "Laser", 0, 0},
        {"slot printer, preview", true, "Laser", Output::PdfFile, 0, nullptr, 0, 1},
        {"slot set to PDF file", true, "PDF file", Output::Screen, 1, nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        setPrinterCatalogue(c.printers ? &printers_.get() : &none);
        // A printer name stays set for the cases after it, so the two cases without a name have to
        // come first.
        if (c.slotPrinter)
            GetPrinterSetting(1)->SetPrinterName(c.slotPrinter);
        GetPrinterSetting(1)->SetPaperIndex(257);
        for (int slot = 1; slot <= 6; ++slot)
            PrintWithoutPrinter::StoreAnswer(slot, c.answer);
        printers_->clearJobs();
        presenter_.shown.clear();
        // The clock stands still, so each case would write the same file name; a file left behind
        // would add to the count and give the next one a number in its name.
        for (const QString& f : QDir(out.path()).entryList({"*.pdf"}, QDir::Files))
            QFile::remove(out.filePath(f));
        // The 0 is the printer kind and leads to slot 1, the one set up above.
        hub_->PrintPages(pages, 0, c.output);
        EXPECT_EQ(jobPrinters(), c.job ? QStringList{c.job} : QStringList{});
        if (c.job) {
            EXPECT_EQ(printers_->jobs()[0].job.paperBin, 257);
        }
        EXPECT_TRUE(none.jobs().isEmpty());
        const QStringList files = QDir(out.path()).entryList({"*.pdf"}, QDir::Files);
        EXPECT_EQ(files.size(), c.files);
        if (c.files) {
            // These pages hold no deals, so title and time alone make up the name.
            EXPECT_EQ(files.value(0), "Daily Log 2026-12-14 10.30.05.pdf");
        }
        ASSERT_EQ(presenter_.shown.size(), c.previews);
        if (c.previews) {
            EXPECT_EQ(presenter_.shown[0].pages[0].textsOf("Line"), QStringList{line.text});
        }
    }
    EXPECT_EQ(asked, 0); // every slot was answered
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    setPrinterCatalogue(&printers_.get());
    PdfFilePrinter::ForgetRunFolder();
}

// Print jobs, PDF files and previews are titled by the document and the
// deals they hold; row by row, each job by its own deal; a saved report of
// the day by the day.
TEST_F(ReportHub, JobsAreTitledByDocumentAndDeal) {
    addDeal({"C1"});
    addDeal({"C2"});
    addDeal({"C3"});
    addDeal({"C4"});
    // Up to three deals are all named. With four, the first two are named and the rest counted:
    // C1, C2 and 2 more. Tags print row by row, so each job carries just its own deal.
    const struct {
        TReportKind kind;
        QString where;
        QStringList titles;
    } cases[] = {
        {rkPullTicket, "Control = 'C1'", {"Pull Ticket C1"}},
        {rkMVAReceipt, "Control <> 'C4'", {"Receipt C1, C2, C3"}},
        {rkComplete, "", {"Complete Transaction Report C1, C2 and 2 more"}},
        {rk60dayTempTagAuto, "Control in ('C2', 'C3')", {"60-Day Temp Tag C2", "60-Day Temp Tag C3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        printers_->clearJobs();
        selectDeals(c.where);
        EXPECT_EQ(hub_->PrintReport(c.kind, 3), 0);
        QStringList titles;
        for (const auto& j : printers_->jobs())
            titles << j.job.title;
        EXPECT_EQ(titles, c.titles);
    }
    selectDeals("Control = 'C4'");
    EXPECT_EQ(hub_->PrintReport(rkFull, 0), 0);
    ASSERT_EQ(presenter_.shown.size(), 1);
    EXPECT_EQ(presenter_.shown[0].title, "Full Report C4");
    // The day is given as 20261214 and appears in the title as 12-14-2026. It takes the place of
    // the deals, although the query holds four of them.
    hub_->ReportDay = "20261214";
    hub_->ReportFolder = company_folder_ + "/Printer/20261214";
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkComplete, 2), 0);
    EXPECT_EQ(PreparedReport::loadFromFile(hub_->ReportFolder + "Complete.rpt").title,
              "Complete Transaction Report 12-14-2026");
}

// "PDF file" is offered after the printers; a slot set to it writes each
// print-out as a PDF into the folder chosen at the first such print of the
// run, remembered for the station.
TEST_F(ReportHub, PdfFilePrinterWritesIntoTheChosenFolder) {
    // Office, Laser and Tags come from the fake catalogue; the PDF entry is added behind them and
    // does not change which printer is the default.
    EXPECT_EQ(printerCatalogue().printers(), QStringList({"Office", "Laser", "Tags", "PDF file"}));
    EXPECT_EQ(printerCatalogue().defaultPrinter(), printers_->defaultPrinter());
    PdfFilePrinter::ForgetRunFolder();
    QTemporaryDir out;
    GetPrinterSetting(1)->SetPrinterName("PDF file");
    addDeal({"C1"});
    selectDeals();
    // One answer is queued for two prints, so the second has to use the folder kept for the run.
    ui_->queueFolder(out.path());
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0);
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0); // asked once a run
    EXPECT_EQ(ui_->texts(), QStringList{"Folder for the print-outs written as PDF files"});
    EXPECT_TRUE(printers_->jobs().isEmpty());
    const QStringList files = QDir(out.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    // The clock is fixed, so the second file would have the name of the first and gets (2) instead
    // of replacing it. Sorted by name it comes first, because a blank sorts before a dot; index 1
    // is thus the file written first.
    EXPECT_EQ(files, QStringList({"Full Report C1 2026-12-14 10.30.05 (2).pdf", "Full Report C1 2026-12-14 10.30.05.pdf"}));
    EXPECT_TRUE(testing_support::readFile(out.filePath(files.value(1))).startsWith("%PDF"));
    EXPECT_TRUE(QFile::permissions(out.filePath(files.value(1))) & QFileDevice::ReadOther);
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), QDir(out.path()).absolutePath());
    // Each file announced where it went.
    EXPECT_EQ(ui_->announced(),
              QStringList({"Print-out written to " + out.filePath("Full Report C1 2026-12-14 10.30.05.pdf"),
                           "Print-out written to " + out.filePath("Full Report C1 2026-12-14 10.30.05 (2).pdf")}));

    // A later program run: the station's folder, without a question.
    PdfFilePrinter::ForgetRunFolder();
    // Clears the messages of the first prints, so an empty list below proves that the remembered
    // folder was used without asking.
    ui_->clear();
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0);
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files).size(), 3);
    EXPECT_EQ(ui_->texts(), QStringList{});

    // The folder gone: the clerk is told which and why, then asked again;
    // cancelling writes nothing and says so in words.
    PdfFilePrinter::ForgetRunFolder();
    PdfFilePrinter::RememberFolder(out.filePath("gone"));
    ui_->clear();
    // An empty folder is the script's way of cancelling the window.
    ui_->queueFolder("");
    EXPECT_EQ(hub_->PrintReport(rkFull, 1), 0);
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files).size(), 3);
    // The order is part of the check: first the reason, then the window, then what was left
    // undone. The number of files stays at three.
    EXPECT_EQ(ui_->texts(),
              QStringList({"The folder " + QDir::toNativeSeparators(out.filePath("gone")) +
                               " for the print-outs written as PDF files is not there. Choose a folder you may write "
                               "to in the next window; Cancel leaves the print-out \"Full Report C1\" unwritten.",
                           "Folder for the print-outs written as PDF files",
                           "No folder was chosen: the print-out \"Full Report C1\" was not written. Print it again "
                           "and choose a folder, or set the PDF file's folder in Tools > Printer Settings."}));
    EXPECT_TRUE(ui_->announced().isEmpty());
    PdfFilePrinter::ForgetRunFolder();
}

// A station answering "Write to a PDF file" with a folder that cannot be
// made is told so, and keeps no answer: the next print-out asks again
// instead of writing nowhere.
TEST_F(ReportHub, APdfFolderThatCannotBeMadeKeepsNoAnswer) {
    FakePrinterCatalogue none;
    setPrinterCatalogue(&none);
    PdfFilePrinter::ForgetRunFolder();
    QTemporaryDir out;
    // A plain file stands where a folder would be needed, so making a folder below it fails
    // whatever rights the account has.
    QFile blocker(out.filePath("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrintWithoutPrinter question = PrintWithoutPrinter::OfStation();
    // The station starts without answers. Otherwise the same check at the end would prove nothing.
    ASSERT_TRUE(question.NeedsQuestion());
    for (PrintWithoutPrinter::SlotChoice& choice : question.Slots)
        choice.output = PrintWithoutPrinter::Output::PdfFile;
    question.PdfFolder = out.filePath("a-file/print-outs");
    try {
        // Has to make the folder before it stores anything. If the answers were stored first, the
        // failure would leave all slots set to a folder that does not exist.
        question.Take();
        ADD_FAILURE() << "a folder below a file was taken";
    } catch (const rpt::ReportError& e) {
        EXPECT_TRUE(e.message().startsWith("The folder " + out.filePath("a-file/print-outs") + " cannot be made"))
            << e.message().toStdString();
    }
    EXPECT_TRUE(PrintWithoutPrinter::OfStation().NeedsQuestion()) << "no answer kept for a folder that failed";
    PdfFilePrinter::ForgetRunFolder();
    // The empty catalogue is a local of this test, so the global is turned back to the fixture's
    // before it goes.
    setPrinterCatalogue(&printers_.get());
}
