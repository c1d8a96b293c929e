#include "core/forms/controls/TDateMaskEdit.h"
#include "platform/Clock.h"
#include "shell/admin/tables/ExportEngine.h"
#include "shell/admin/tables/TExportFrm.h"
#include "tests/common/RegFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

namespace {

class ExportTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        clock_ = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
    }
    void TearDown() override
    {
        clock_.reset();
        RegFixture::TearDown();
    }
    db::Database& comp() { return db::Database::atPath(ActiveCompany->Folder); }
    void deal(const QString& table, const QString& control, const QString& issued, const QString& plate = "N",
              const QString& own2 = {}, const QString& localTax = {}, const QString& trade = {})
    {
        comp().execSql(QStringLiteral("INSERT INTO %1 (Control, PlateIssueDate, PlateTagCode, Own2Character, LocalTax, "
                                      "TradeBody, EFTAmount, Fee3, OwnZIP, Own1LastName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(table),
                       {control, issued, plate, own2, localTax, trade, QStringLiteral("150000"), QStringLiteral("abc"),
                        QStringLiteral("02134"), QStringLiteral("O'Brien \"Bud\"")});
    }
    static QStringList keys(const ExportTable& t)
    {
        QStringList out;
        for (const QStringList& r : t.rows)
            out << r.value(0);
        return out;
    }
    std::unique_ptr<plat::ScopedFixedClock> clock_;
};

TEST(ExportColumns, GroupsGiveTheirColumns)
{
    ExportGroups plate;
    plate.owner = false;
    plate.plate = true;
    EXPECT_EQ(ExportEngine::Headers(plate), QStringList({"Control", "Plate", "PlateExpDate", "PlateIssueDate", "TempTagNum"}));
    ExportGroups three;
    three.lien = three.plate = true;
    EXPECT_EQ(ExportEngine::Headers(three).size(), 26);
    EXPECT_EQ(ExportEngine::ColumnName(26), "Z");
    EXPECT_EQ(ExportEngine::ColumnName(27), "AA");
    ExportGroups none;
    none.owner = false;
    EXPECT_FALSE(none.any());
    ExportGroups fees;
    fees.owner = false;
    fees.fees = fees.vehicle = true;
    const QStringList h = ExportEngine::Headers(fees);
    EXPECT_EQ(h.value(1), "Sales Tax");
    EXPECT_EQ(h.value(12), "Total Fees - Total Taxes + Net Sales Tax");
    EXPECT_EQ(h.value(17), "StockNumber");
}

TEST(ExportNames, ProposalAndWorkbookPath)
{
    EXPECT_EQ(ExportEngine::NextFileName("/data/march.export.csv"), "/data/march");
    EXPECT_EQ(ExportEngine::NextFileName("/da.ta/march"), "/da.ta/march");
    EXPECT_EQ(ExportEngine::WorkbookPath("/da.ta/march.csv"), "/da.ta/march.xlsx");
    EXPECT_EQ(ExportEngine::Dollars(99400), "994.00");
    EXPECT_EQ(ExportEngine::Dollars(-5), "-0.05");
    EXPECT_EQ(ExportEngine::Cents("12x"), 0);
}

TEST_F(ExportTest, QueryTakesBothTablesAndEarlierTempTags)
{
    deal("Regt", "A1", "20260305");
    deal("Regt", "B1", "20260201");             // before the range
    deal("Regt", "T1", "20260201", "X", "20260310"); // temporary tag used in the range
    deal("Regt", "T2", "20260201", "N", "20260310"); // not a temporary tag
    deal("Regt", "Z9", "20260331");              // the end day is in
    deal("RegtPurge", "P1", "20260301");         // the start day is in
    deal("RegtPurge", "P2", "20260401");
    const ExportTable t = ExportEngine::Run(comp(), "20260301", "20260331", ExportGroups{});
    EXPECT_EQ(keys(t), QStringList({"A1", "P1", "T1", "Z9"}));
}

TEST_F(ExportTest, HoldbackFollowsTheCompanyAndTradeDate)
{
    struct Case {
        TCompanyType type;
        QString tax, trade;
        QString sales, holdback, net, total;
    } cases[] = {
        {ctTitleService, "99400", "", "1000.00", "6.00", "994.00", "1506.00"},
        {ctTitleService, "400000", "", "4012.00", "12.00", "4000.00", "1512.00"},
        {ctDealer, "99400", "20200531/X", "1000.00", "6.00", "994.00", "1506.00"},
        {ctDealer, "99400", "20200601/X", "994.00", "0.00", "994.00", "1500.00"},
        {ctDealer, "99400", "20200101", "994.00", "0.00", "994.00", "1500.00"},
        {ctSalvage, "99400", "", "994.00", "0.00", "994.00", "1500.00"},
    };
    ExportGroups g;
    g.owner = false;
    g.fees = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tax.toStdString() + " " + c.trade.toStdString());
        comp().execSql("DELETE FROM Regt");
        ActiveCompany->CompType = c.type;
        deal("Regt", "F1", "20260310", "N", {}, c.tax, c.trade);
        const ExportTable t = ExportEngine::Run(comp(), "20260301", "20260331", g);
        ASSERT_EQ(t.rows.size(), 1);
        const QStringList& r = t.rows[0];
        EXPECT_EQ(r.mid(1, 4), QStringList({c.sales, c.holdback, c.net, "0.00"}));
        EXPECT_EQ(r.value(11), c.total);
        EXPECT_EQ(r.value(12), "1500.00");
    }
}

TEST_F(ExportTest, CsvBytes)
{
    deal("Regt", "A1", "20260305");
    ExportGroups g;
    g.owner = false;
    g.plate = true;
    ExportTable t = ExportEngine::Run(comp(), "20260301", "20260331", g);
    t.rows[0][4] = "say \"hi\"";
    EXPECT_EQ(ExportEngine::CsvBytes(t), QByteArray("Control,Plate,PlateExpDate,PlateIssueDate,TempTagNum\r\n"
                                                    "\"A1\",\"\",\"\",\"20260305\",\"say \"\"hi\"\"\"\r\n"));
}

// Reads one member of a zip archive.
QByteArray member(const QString& archive, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

QStringList xpath(const QByteArray& xml, const char* expr)
{
    QStringList out;
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "x.xml", nullptr, 0);
    if (!doc)
        return out;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "s", BAD_CAST "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST expr, ctx);
    if (r && r->nodesetval)
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
            xmlChar* s = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
            out << QString::fromUtf8(reinterpret_cast<const char*>(s));
            xmlFree(s);
        }
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return out;
}

TEST_F(ExportTest, WorkbookReadBack)
{
    ActiveCompany->CompType = ctTitleService;
    deal("Regt", "A1", "20260305", "N", {}, "99400");
    ExportGroups g;
    g.lien = g.plate = g.fees = true;
    const ExportTable t = ExportEngine::Run(comp(), "20260301", "20260331", g);
    const QString path = root_.path() + "/march.xlsx";
    ASSERT_TRUE(ExportEngine::WriteWorkbook(path, t));
    const QByteArray book = member(path, "xl/workbook.xml");
    EXPECT_EQ(xpath(book, "//s:sheet/@name"), QStringList({"QEL EXPORT"}));
    const QByteArray sheet = member(path, "xl/worksheets/sheet1.xml");
    // 1 + 11 + 10 + 12 + 4 columns; the header row and one deal.
    EXPECT_EQ(xpath(sheet, "//s:dimension/@ref"), QStringList({"A1:" + ExportEngine::ColumnName(38) + "2"}));
    // OwnZIP (L) is text and keeps its zero; Sales Tax (W, after the lien block) a number.
    EXPECT_EQ(xpath(sheet, "//s:c[@r='L2']/@t"), QStringList({"s"}));
    const QStringList strings = xpath(member(path, "xl/sharedStrings.xml"), "//s:si/s:t");
    const int zipIndex = xpath(sheet, "//s:c[@r='L2']/s:v").value(0).toInt();
    EXPECT_EQ(strings.value(zipIndex), "02134");
    EXPECT_TRUE(xpath(sheet, "//s:c[@r='W2']/@t").isEmpty());
    EXPECT_EQ(xpath(sheet, "//s:c[@r='W2']/s:v"), QStringList({"1000"}));

    // Owner, Lien holder and Plate end in column Z.
    ExportGroups three;
    three.lien = three.plate = true;
    ASSERT_TRUE(ExportEngine::WriteWorkbook(path, ExportEngine::Run(comp(), "20260301", "20260331", three)));
    EXPECT_EQ(xpath(member(path, "xl/worksheets/sheet1.xml"), "//s:dimension/@ref"), QStringList({"A1:Z2"}));
    EXPECT_FALSE(ExportEngine::WriteWorkbook(root_.path() + "/no/such/folder/x.xlsx", t));
}

TEST_F(ExportTest, WindowBindsTheBoxesAndWritesTheFile)
{
    deal("Regt", "A1", "20260305");
    TExportFrm form;
    form.show();
    QCoreApplication::processEvents();
    for (QCheckBox* b : {form.cbOwner, form.cbLessee, form.cbLien, form.cbFees, form.cbVehicle, form.cbPlate})
        b->setChecked(false);
    EXPECT_FALSE(form.btnExport->isEnabled());
    EXPECT_FALSE(form.btnExcelExport->isEnabled());
    form.cbPlate->setChecked(true);
    EXPECT_TRUE(form.btnExport->isEnabled());
    EXPECT_TRUE(form.btnExcelExport->isEnabled());

    // Nothing in the range.
    form.dmeStart->SetDate(QDate(2025, 1, 1));
    form.dmeEnd->SetDate(QDate(2025, 1, 31));
    form.Export(false);
    EXPECT_EQ(form.StatusBar1->currentMessage(), "No Records Found");

    form.dmeStart->SetDate(QDate(2026, 3, 1));
    form.dmeEnd->SetDate(QDate(2026, 3, 31));
    const QString chosen = root_.path() + "/march.export.csv";
    QString offered;
    TExportFrm::AskFileName() = [&](QWidget*, const QString& filter, const QString&) {
        offered = filter;
        return chosen;
    };
    form.Export(false);
    EXPECT_EQ(offered, "CSV Files (*.csv);;All Files (*.*)");
    EXPECT_TRUE(form.lblComplete->isVisibleTo(&form));
    EXPECT_TRUE(testing_support::readFile(chosen).startsWith("Control,Plate,"));
    EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "ExportFileName", {}), root_.path() + "/march");

    TExportFrm::AskFileName() = [&](QWidget*, const QString&, const QString&) { return root_.path() + "/none/x.csv"; };
    form.Export(true);
    EXPECT_EQ(form.StatusBar1->currentMessage(), "Save cancelled by user");
    EXPECT_FALSE(form.lblComplete->isVisibleTo(&form));

    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    EXPECT_TRUE(form.grab().save(folder + "export-window.png"));
    form.close();
    EXPECT_TRUE(ConfigIniFile()->ReadBool("APPLICATION", "ExportPlate", false));
    EXPECT_FALSE(ConfigIniFile()->ReadBool("APPLICATION", "ExportOwner", true));
    TExportFrm::AskFileName() = nullptr;
}

} // namespace
