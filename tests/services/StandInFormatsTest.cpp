// The stand-in's replies in the forms their readers expect: the imaging
// frame's bundle time, the posting run's reply values, the direct import's
// deal lines and the save's pre-upload.
#include "platform/Clock.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TKuxParams.h"
#include "services/web/TQuzParams.h"
#include "tests/services/ServicesFixture.h"

#include <QDir>
#include <QMap>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace {

class StandInFormats : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // A moment given in UTC, so the expected text holds in any time zone.
        clock_ = std::make_unique<plat::ScopedFixedClock>(
            QDateTime(QDate(2026, 11, 3), QTime(23, 45, 9), QTimeZone::utc()).toLocalTime());
    }
    void TearDown() override {
        clock_.reset();
        ServicesFixture::TearDown();
    }

    QString uploadOnePage(TCacheValues& cache, const QString& control,
                          const QString& knownBundleId = QString()) {
        const QString folder = root_.path() + "/ImageData/" + control + "/";
        QDir().mkpath(folder);
        testing_support::writeFile(folder + control + "_1.png", "page");
        const DocUploadResult up =
            UploadDocumentBundle(cache, control, folder, knownBundleId, {{control + "_1.png", "TITLE"}});
        EXPECT_TRUE(up.ok) << up.errorMessage.toStdString();
        return up.bundleId;
    }

    std::unique_ptr<plat::ScopedFixedClock> clock_;
};

// The imaging frame reads the bundle time by fixed positions (year 1-4, month
// 6-7, day 9-10, then hours, minutes and seconds after the "T") as UTC.
TEST_F(StandInFormats, BundleTimeIsUtcWithTheLetterT) {
    TCacheValues& cache = logOn();
    uploadOnePage(cache, "A3000001");
    const QString time = QueryDocumentBundle(cache, "A3000001").bundleTime;
    ASSERT_EQ(time.size(), 19) << time.toStdString();
    const int t = time.indexOf('T');
    ASSERT_EQ(t, 10);
    const QDate date(time.mid(0, 4).toInt(), time.mid(5, 2).toInt(), time.mid(8, 2).toInt());
    const QTime clockTime(time.mid(t + 1, 2).toInt(), time.mid(t + 4, 2).toInt(), time.mid(t + 7, 2).toInt());
    const QDateTime read(date, clockTime, QTimeZone::utc());
    EXPECT_EQ(read, plat::clock().now());
    EXPECT_EQ(read.toLocalTime(), plat::clock().now().toLocalTime());
}

// The posting run scans the reply's element texts under the prefix
// "ResponseData_" (element name = text).
QMap<QString, QString> scanReply(const QString& path) {
    QMap<QString, QString> values;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString element;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            element = xml.name().toString();
            values.insert("ResponseData_" + element, QString());
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace() && !element.isEmpty()) {
            values["ResponseData_" + element] += xml.text().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            element.clear();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return values;
}

TEST_F(StandInFormats, PostingReplyCarriesTheResponseDataFields) {
    TCacheValues& cache = logOn();
    const QString request = root_.path() + "/post.xml", reply = root_.path() + "/post-reply.xml";
    // A journal voucher as the host writes it: its detail lines are the
    // entries booked; a voucher booked whole gets no status code (a code
    // means saved with errors).
    testing_support::writeFile(request, "<JournalVoucher><Echo>DMSRecKey=T12172026R</Echo><Reference>T12172026R"
                                        "</Reference><Line No=\"1\" Amount=\"100\">TITLE</Line><Line No=\"2\" "
                                        "Amount=\"-60\">CASH</Line><Line No=\"3\" Amount=\"-40\">FEES</Line>"
                                        "</JournalVoucher>");

    ASSERT_TRUE(PostJournalToRnR(cache, request, reply));
    QMap<QString, QString> v = scanReply(reply);
    EXPECT_EQ(v.value("ResponseData_Status"), "Success");
    EXPECT_EQ(v.value("ResponseData_StatusCode"), "");
    EXPECT_EQ(v.value("ResponseData_GenTransStatus"), "Posted 3 entries");
    EXPECT_TRUE(v.value("ResponseData_Error").isEmpty());
    EXPECT_TRUE(v.value("ResponseData_Severity").isEmpty());

    // A voucher without lines is saved with errors ("700"): nothing booked.
    testing_support::writeFile(request, "<JournalVoucher><Reference>T12172026R</Reference></JournalVoucher>");
    ASSERT_TRUE(PostJournalToRnR(cache, request, reply));
    v = scanReply(reply);
    EXPECT_EQ(v.value("ResponseData_Status"), "Success");
    EXPECT_EQ(v.value("ResponseData_StatusCode"), "700");
    EXPECT_EQ(v.value("ResponseData_GenTransStatus"), "Posted 0 entries");

    stand_.SetPostingRejection("Account 4100 is closed & frozen");
    EXPECT_FALSE(PostJournalToRnR(cache, request, reply));
    v = scanReply(reply);
    EXPECT_EQ(v.value("ResponseData_Status"), "Failure");
    EXPECT_FALSE(v.value("ResponseData_StatusCode").isEmpty());
    EXPECT_EQ(v.value("ResponseData_GenTransStatus"), "Account 4100 is closed & frozen");
    EXPECT_EQ(v.value("ResponseData_Error"), "Account 4100 is closed & frozen");
    EXPECT_EQ(v.value("ResponseData_Severity"), "Fatal");
}

TEST_F(StandInFormats, DealLineValuesWithCommasStayOneValue) {
    TCacheValues& cache = logOn();
    stand_.AddImportDeal({{"DealNumber", "20001"},
                          {"StockNumber", "S77"},
                          {"LastName", "SMITH, JR"},
                          {"FirstName", "JOHN \"JACK\""},
                          {"Address", " 12 MAIN ST, APT 4 "},
                          {"Note", "A=B"}});
    const DirectImportResult result =
        ImportDealsDirect(cache, {"GEN", "EMD0001", "D1234", "20001", "DealNumber"});
    ASSERT_TRUE(result.success);
    ASSERT_EQ(result.deals.size(), 1);
    const QString& line = result.deals[0];
    EXPECT_EQ(ResultLineValue(line, "LastName"), "SMITH, JR");
    EXPECT_EQ(ResultLineValue(line, "FirstName"), "JOHN \"JACK\"");
    EXPECT_EQ(ResultLineValue(line, "Address"), " 12 MAIN ST, APT 4 ");
    EXPECT_EQ(ResultLineValue(line, "Note"), "A=B");
    EXPECT_EQ(ResultLineValue(line, "StockNumber"), "S77");
    EXPECT_EQ(ResultLinePairs(line).size(), 6);
}

TEST(ResultLines, ReadingTable) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"Status=R,Count=25", "count", "25"},
        {" Serial = 1AB0005 ", "Serial", "1AB0005"},
        {"A=\"x, y\",B=2", "B", "2"},
        {"A=\"say \"\"hi\"\"\",B=2", "A", "say \"hi\""},
        {"A=\"unterminated, B=2", "A", "unterminated, B=2"},
        {"junk,A=1", "A", "1"},
        {"A=1", "B", ""},
        {"", "A", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultLineValue(c.line, c.name), c.value) << c.line;
    for (const QString& value :
         {QString("SMITH, JR"), QString("\"quoted\""), QString(" pad "), QString("plain")})
        EXPECT_EQ(ResultLineValue(ResultLinePair("N", value) + ",M=1", "N"), value) << value.toStdString();
}

// A deal whose bundle id the service no longer holds: the pre-upload answers
// without an error, so the save shows no box and opens a new bundle.
TEST_F(StandInFormats, PreUploadForAnUnknownBundleAnswersWithoutError) {
    TCacheValues& cache = logOn();
    const QString kept = uploadOnePage(cache, "A3000002");
    EXPECT_EQ(uploadOnePage(cache, "A3000002", kept), kept); // a known bundle is kept

    const QString fresh = uploadOnePage(cache, "A3000003", "BND99999999");
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_NE(fresh, "BND99999999");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
    EXPECT_EQ(QueryDocumentBundle(cache, "A3000003").bundleId, fresh);
}

} // namespace
