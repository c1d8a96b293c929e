/*
 * Runs the Inventory Reporting dialog against a small inventory database and reads the resulting
 * pages back as text. A test picks a report by clicking its ReportType button and then calls
 * btnDisplayClick, with false for a preview collected in previews_ or true for a job collected in
 * printers_. The four stock reports draw on the rows SetUp inserts, while the reconciliation gets
 * its data through the QueryStatus and FetchFile callbacks, which tests replace on the dialog.
 * Messages to the user land in ui_, which is cleared between runs so that a check sees the latest
 * one.
 */
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/dealerinventory/DealerInvReports.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

// The Inventory Reporting dialog over a small stock: a batch of 20 stickers
// held by two stations, previewed and printed through the report engine.
class DealerInvReportForms : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        createAll(AppPaths->DataDir, {TableDefs::Definition(TableDefs::tiIvSelect)});
        db::Database::dbBase().execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, "
                                       "IvbeginTemplate) values (2, 'Y', '2027', 'STICKER 2027', '######')");
        db::Database& inv = db::Database::inventory();
        inv.setPath(TCompany::FolderOf(1));
        ActiveCompany->Name1 = "First Motors";
        inv.execSql("insert into Stations (IvStationIdCode, Name) values (1, 'FRONT'), (2, ?)",
                    {QString("O'Neil \"East\"")});
        inv.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvDescription, IvTagCode, IvSerialLow, "
                    "IvSerialHigh, IvCount, IvRcvdDate) values (1, 2, 'STICKER 2027', '2027', '000001', '000020', "
                    "20, '2026-01-05')");
        // Serials 000011 to 000015 go to station 2 and the others carry station 0, which the
        // Master report lists under FRONT. That cuts the batch into three ranges: 1 to 10, 11 to
        // 15 and 16 to 20. Serial 000003 gets status S, which leaves 19 of the 20 available for
        // the Summary.
        for (int i = 1; i <= 20; ++i)
            inv.execSql("insert into IvDetail (IvMasterID, StationID, IvSerial, IvStat) values (1, ?, ?, ?)",
                        {i > 10 && i <= 15 ? 2 : 0, QString("%1").arg(i, 6, 10, QChar('0')), i == 3 ? "S" : "A"});
    }
    // Clears earlier previews so that the size test counts this run alone. An empty result means
    // that not exactly one preview came up, which is how the tests see a refused report. Otherwise
    // the text is that of page 0, so later pages are not searched.
    QString previewText(TfrmDealerInvRpt& d) {
        previews_.shown.clear();
        d.btnDisplayClick(false);
        if (previews_.shown.size() != 1) return QString();
        const PrintoutCheck check(previews_.shown[0]);
        return check.text(0);
    }
};

TEST_F(DealerInvReportForms, EveryReportPreviewsItsRows) {
    TfrmDealerInvRpt d(*hub_);
    EXPECT_EQ(d.windowTitle(), "Inventory Reporting");
    QString text = previewText(d);
    for (const char* s : {"First Motors Master Inventory Summary", "FRONT", "O'Neil \"East\"", "000001 - 000010",
                          "000016 - 000020", "000011 - 000015", "01/05/2026", "Run Date:", "Page 1"})
        EXPECT_TRUE(text.contains(s)) << s << " in " << text.toStdString();
    // Only the station with quotes in its name.
    d.rbDealersSelected->setChecked(true);
    d.GridDealer->clearSelection();
    // The list is searched by the plain name, so the preview also shows that the apostrophe and
    // the double quotes survive the way into the station filter.
    d.GridDealer->findItems("O'Neil \"East\"", Qt::MatchExactly)[0]->setSelected(true);
    text = previewText(d);
    EXPECT_TRUE(text.contains("000011 - 000015"));
    EXPECT_FALSE(text.contains("000001 - 000010"));

    d.ReportType[TfrmDealerInvRpt::Detail]->click();
    // The station choice made for the Master does not carry over: Detail goes back to all stations
    // and disables the group.
    EXPECT_TRUE(d.rbDealersAll->isChecked());
    EXPECT_FALSE(d.DealersGroup->isEnabled());
    text = previewText(d);
    EXPECT_TRUE(text.contains("ASSIGNED")) << text.toStdString();
    EXPECT_TRUE(text.contains("TOTAL"));
    d.ReportType[TfrmDealerInvRpt::Status]->click();
    EXPECT_TRUE(previewText(d).contains("Assigned"));
    d.ReportType[TfrmDealerInvRpt::Summary]->click();
    text = previewText(d);
    EXPECT_TRUE(text.contains("Unassign"));
    EXPECT_TRUE(text.contains("19")); // available
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(DealerInvReportForms, PrintGoesToTheReportsSlotsPrinterAndBin) {
    // Each call builds a temporary setting for slot 1, so the values have to be kept outside the
    // object for the dialog to find them later. 257 is stored as a paper index and expected back
    // as the job's paper bin.
    TWOXPrinterSetting(1).SetPrinterName("Laser");
    TWOXPrinterSetting(1).SetPaperIndex(257);
    TfrmDealerInvRpt d(*hub_);
    for (const auto type : {TfrmDealerInvRpt::Master, TfrmDealerInvRpt::Detail, TfrmDealerInvRpt::Status,
                            TfrmDealerInvRpt::Summary}) {
        SCOPED_TRACE(int(type));
        printers_->clearJobs();
        d.ReportType[type]->click();
        d.btnDisplayClick(true);
        ASSERT_EQ(printers_->jobs().size(), 1);
        EXPECT_EQ(printers_->jobs()[0].job.printer, "Laser");
        EXPECT_EQ(printers_->jobs()[0].job.paperBin, 257);
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(printers_->jobs()[0].pdf));
        ASSERT_TRUE(doc);
        std::unique_ptr<Poppler::Page> p(doc->page(0));
        EXPECT_TRUE(p->text(QRectF()).contains("First Motors")) << p->text(QRectF()).toStdString();
    }
}

// Every print-out against its reviewed page, with the layout rules; the
// Master's column titles stand under each station's name.
TEST_F(DealerInvReportForms, EachReportMatchesItsReviewedPage) {
    TfrmDealerInvRpt d(*hub_);
    d.QueryStatus = [](QStringList& lines, QString& s) {
        lines = QStringList{"INVENTORY STATUS", "FILED=INVREC000001.TXT"};
        s = "0";
        return true;
    };
    // Plays a successful download: the file must be at the given path before 200 is returned,
    // because the report takes its rows from there. The last line has no end serial, so the page
    // also covers a row with two fields.
    d.FetchFile = [](const QString&, const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("2027, 000001, 000005\r\n2027, 000007, 000007\r\nPASS, AB100\r\n");
        return 200;
    };
    const std::pair<TfrmDealerInvRpt::Type, const char*> types[] = {
        {TfrmDealerInvRpt::Master, "DealerInvMaster"},   {TfrmDealerInvRpt::Detail, "DealerInvDetail"},
        {TfrmDealerInvRpt::Status, "DealerInvStatus"},   {TfrmDealerInvRpt::Summary, "DealerInvSummary"},
        {TfrmDealerInvRpt::Reconciliation, "DealerInvReconcile"}};
    for (const auto& [type, reference] : types) {
        SCOPED_TRACE(reference);
        d.ReportType[type]->click();
        previews_.shown.clear();
        d.btnDisplayClick(false);
        ASSERT_EQ(previews_.shown.size(), 1u);
        const PrintoutCheck check(previews_.shown[0], {"qrsDate", "qrsTime"});
        ASSERT_EQ(check.pageCount(), 1);
        EXPECT_TRUE(check.layoutRules(0));
        EXPECT_TRUE(check.matchesReference(0, reference));
        EXPECT_TRUE(check.matchesValueTable(0, reference));
        if (type != TfrmDealerInvRpt::Master) continue;
        // Two stations, each heading with its own titles, none at the page's top.
        const QString text = check.text(0);
        EXPECT_EQ(text.count("Serial Numbers"), 2) << text.toStdString();
        EXPECT_EQ(text.count("Onhand"), 2);
        QList<double> headings, titles;
        for (const PrintoutCheck::TextBox& w : check.textBoxes(0)) {
            // Boxes hold single words, so a heading is recognised by FRONT or by a word beginning
            // with O, as in O'Neil. Onhand is left out because it is a column title with the same
            // first letter.
            if (w.text == "FRONT" || (w.text.startsWith("O") && w.text != "Onhand")) headings << w.box.top();
            if (w.text == "Serial") titles << w.box.top();
        }
        ASSERT_EQ(titles.size(), 2);
        // Each station's titles stand on the line right under its name.
        for (double t : titles) {
            bool under = false;
            // A title counts as under a heading when its top is lower by more than 0 and less than
            // 30: a heading at 100 accepts a title at 115, but not one at 135 or at 90.
            for (double h : headings) under = under || (t > h && t - h < 30);
            EXPECT_TRUE(under) << t;
        }
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// A station whose lines run onto a new page: that page shows the column
// titles above its first line, as the first page shows them under the
// station's name.
TEST_F(DealerInvReportForms, MasterRepeatsItsColumnTitlesOnAContinuedPage) {
    db::Database& inv = db::Database::inventory();
    // Odd serials go to station 1 and even ones to station 2, 80 each, so no neighbours merge into
    // a range and the lines fill at least the three pages asserted below.
    inv.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvDescription, IvTagCode, IvSerialLow, "
                "IvSerialHigh, IvCount, IvRcvdDate) values (2, 2, 'STICKER 2027', '2027', '100001', '100160', "
                "160, '2026-02-05')");
    // Items alternate between the stations, so each item is a line of its own.
    for (int i = 1; i <= 160; ++i)
        inv.execSql("insert into IvDetail (IvMasterID, StationID, IvSerial, IvStat) values (2, ?, ?, 'A')",
                    {i % 2 ? 1 : 2, QString::number(100000 + i)});
    TfrmDealerInvRpt d(*hub_);
    d.ReportType[TfrmDealerInvRpt::Master]->click();
    previews_.shown.clear();
    d.btnDisplayClick(false);
    ASSERT_EQ(previews_.shown.size(), 1u);
    const PrintoutCheck check(previews_.shown[0]);
    ASSERT_GE(check.pageCount(), 3);
    const QRegularExpression serial("^\\d{6}$");
    for (int page = 0; page < check.pageCount(); ++page) {
        SCOPED_TRACE(page);
        // 1e9 means not found. A page without serials stops at the assertion after the loop, and a
        // page with serials but no title keeps firstTitle at 1e9 and fails the comparison.
        double firstTitle = 1e9, firstLine = 1e9;
        for (const PrintoutCheck::TextBox& w : check.textBoxes(page)) {
            if (w.text == "Serial") firstTitle = qMin(firstTitle, w.box.top());
            if (serial.match(w.text).hasMatch()) firstLine = qMin(firstLine, w.box.top());
        }
        ASSERT_LT(firstLine, 1e9);
        EXPECT_LT(firstTitle, firstLine);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(DealerInvReportForms, ReconciliationPrintsOnlyAFreshlyFetchedFile) {
    TfrmDealerInvRpt d(*hub_);
    d.ReportType[TfrmDealerInvRpt::Reconciliation]->click();
    EXPECT_FALSE(d.pnlInvReports->isVisible() && d.isVisible());
    QString stat = "0";
    bool sessionOpens = true;
    // The callbacks hold references to stat, sessionOpens and fetchResult, so the test can change
    // the host's answer between previews of the same dialog. Returning false means no session,
    // which is kept apart from a session that answers with a status other than 0.
    d.QueryStatus = [&stat, &sessionOpens](QStringList& lines, QString& s) {
        if (!sessionOpens) return false;
        lines = QStringList{"0000 STATUS", "0001D FILE=REC.TXT"};
        s = stat;
        return true;
    };
    int fetchResult = 200;
    d.FetchFile = [&fetchResult](const QString&, const QString& path) {
        // A result other than 200 returns without touching the path, so the file written by the
        // first preview is still there when the 404 run comes.
        if (fetchResult == 200) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("2027, 000001, 000100\nPASS,AB100\n");
        }
        return fetchResult;
    };
    const QString text = previewText(d);
    EXPECT_TRUE(text.contains("Inventory Reconciliation Report"));
    EXPECT_TRUE(text.contains("000100"));
    EXPECT_TRUE(text.contains("AB100"));
    // A failed fetch with the older file present prints nothing.
    fetchResult = 404;
    ui_->clear();
    EXPECT_TRUE(previewText(d).isEmpty());
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_TRUE(ui_->shown()[0].text.contains("could not be fetched"));
    // A refused status.
    stat = "1";
    ui_->clear();
    EXPECT_TRUE(previewText(d).isEmpty());
    EXPECT_EQ(ui_->shown()[0].text, "No data to display");
    // No host session: said in words, not as a refused status.
    sessionOpens = false;
    ui_->clear();
    EXPECT_TRUE(previewText(d).isEmpty());
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].text, DealerInvReports::SessionNotOpenText());
    EXPECT_TRUE(ui_->shown()[0].text.startsWith("The session with the host did not open"));
}
