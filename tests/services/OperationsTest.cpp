// Each operation's request built from the callers' values (checked slot by
// slot against a fixture) and its reply read back.
#include "platform/Clock.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TJyvParams.h"
#include "services/web/TKuxParams.h"
#include "host/exchange/UnavailableHostLink.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/TQuzParams.h"
#include "services/web/TVinParams.h"
#include "tests/services/ServicesFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The clock stands still at 10:15:30.250 on 14 March 2026, so times that go into requests, file
// names and bundle data can be compared exactly. It is held by pointer so that it starts after the
// base setup and ends before the base teardown.
class Operations : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        clock_ = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2026, 3, 14), QTime(10, 15, 30, 250)));
    }
    void TearDown() override {
        clock_.reset();
        ServicesFixture::TearDown();
    }
    WebServiceStandIn::Captured lastRequest() { return stand_.Requests().last(); }
    std::unique_ptr<plat::ScopedFixedClock> clock_;
};

TEST_F(Operations, InventoryRangeSerials) {
    TCacheValues& cache = logOn();
    const QStringList serials = RequestInventorySerials(cache, "PL", "1AB0001", "1AB0005", "5");
    expectSlots(lastRequest(), "ci_serials_request.txt");
    EXPECT_EQ(lastRequest().requestByte, 4);
    EXPECT_EQ(serials, QStringList({"Serial=1AB0001", "Serial=1AB0002", "Serial=1AB0003", "Serial=1AB0004",
                                    "Serial=1AB0005"}));
    // The key is asked for in lower case while the line says "Serial=", so the lookup ignores
    // case.
    EXPECT_EQ(ResultLineValue(serials.last(), "serial"), "1AB0005");
}

TEST_F(Operations, InventoryChangesAndNoRecords) {
    TCacheValues& cache = logOn();
    stand_.AddInventoryChange(QDate(2026, 3, 13), "R", 25, "1AB0001", "1AB0025", "PL");
    stand_.AddInventoryChange(QDate(2026, 3, 1), "R", 1, "9ZZ0001", "9ZZ0001", "ST");
    // The window starts on 13 March: the change of that day is returned and the one of 1 March is
    // left out, hence one line.
    const QStringList changes = RequestInventoryChanges(cache, QDate(2026, 3, 13));
    expectSlots(lastRequest(), "ci_changes_request.txt");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(ResultLineValue(changes[0], "Count"), "25");
    EXPECT_EQ(ResultLineValue(changes[0], "InventoryType"), "PL");
    EXPECT_EQ(ResultLineValue(changes[0], "Status"), "R");

    // Nothing in the window: an empty list, and an old result file is not read.
    EXPECT_TRUE(RequestInventoryChanges(cache, QDate(2026, 3, 14)).isEmpty());
    // The request before this one left a result file. It has to be gone after an empty reply, or
    // its 25 plates could be taken for the new answer.
    EXPECT_FALSE(QFile::exists(WebServiceResultFile(ResultListFileName)));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(Operations, ShowResultTexts) {
    TCacheValues& cache = logOn();
    TCIParams p(cache);
    p.ResultCode() = "1";
    p.ResultMessage() = "No records found for the range";
    // With true, a "no records" result is passed over without a box. The three calls with false
    // each show one, so shown() starts with the second call.
    p.ShowResult(true);
    EXPECT_TRUE(boxes().isEmpty());
    p.ShowResult(false);
    p.ResultMessage() = "socket closed";
    p.ShowResult(false);
    p.ResultMessage() = "  ";
    p.ShowResult(false);
    // In order: the "no records" text is shown as it came, with a warning icon; "socket closed" is
    // replaced by the general failure text; a message of blanks alone gives an error icon.
    ASSERT_EQ(ui_->shown().size(), 3);
    EXPECT_EQ(ui_->shown()[0].text, "No records found for the range");
    EXPECT_EQ(ui_->shown()[0].icon, plat::MsgIcon::Warning);
    EXPECT_EQ(ui_->shown()[1].text, WebServiceFailureText());
    EXPECT_EQ(ui_->shown()[2].icon, plat::MsgIcon::Error);
}

// These values are compared slot by slot with nmvtis_request.txt, the fixture the seam test uses
// too, so a change here affects that file and the values in the seam test's ask().
NmvtisRequest inquiryRequest() {
    NmvtisRequest r;
    r.cmf = kCmf;
    r.appCredential = kApp;
    r.userId = kUser;
    r.stationCode = "A1B2C3D4";
    r.vin = "1HIVH2O87QW693776";
    r.forceReport = true;
    r.clientAddress = "10.20.30.40";
    return r;
}

TEST_F(Operations, NmvtisReportFileIsCopiedUnderTheDataRoot) {
    logOn();
    const NmvtisOutcome outcome = RequestNmvtisReport(inquiryRequest());
    expectSlots(lastRequest(), "nmvtis_request.txt");
    ASSERT_EQ(outcome.kind, NmvtisOutcome::Kind::ReportFile);
    // The digits after the VIN are the fixed time as hours, minutes, seconds and milliseconds:
    // 10:15:30.250 gives 101530250.
    EXPECT_EQ(outcome.reportFile, AppPaths->DataRoot + "NMVTIS/NMVTIS1HIVH2O87QW693776101530250.pdf");
    EXPECT_TRUE(testing_support::readFile(outcome.reportFile).startsWith("%PDF-1.4"));
    EXPECT_EQ(outcome.calls, 1);
    PresentNmvtisOutcome(outcome);
    ASSERT_EQ(opened_.size(), 1);
    // A copied report is opened through the same opener as a web address, as a local file address.
    EXPECT_TRUE(opened_[0].startsWith("file://"));
}

TEST_F(Operations, NmvtisPendingAsksOnceMore) {
    logOn();
    stand_.SetNmvtisPending("1HIVH2O87QW693776");
    EXPECT_EQ(RequestNmvtisReport(inquiryRequest()).calls, 2);
    // "D009" on the second call too: no third call.
    stand_.SetNmvtisPending("1HIVH2O87QW693776");
    stand_.ThrowOnNextCall(); // the first call raises: it reaches the caller
    // An exception raised in the library is not turned into an Error outcome: it leaves
    // RequestNmvtisReport as a WebServiceError, and callers must be ready for it.
    EXPECT_THROW(RequestNmvtisReport(inquiryRequest()), WebServiceError);
}

TEST_F(Operations, NmvtisAddressAndError) {
    logOn();
    stand_.SetNmvtisReportUrl("1HIVH2O87QW693776", "https://reports.nmvtis.example/r/77");
    NmvtisOutcome outcome = RequestNmvtisReport(inquiryRequest());
    EXPECT_EQ(outcome.kind, NmvtisOutcome::Kind::ReportAddress);
    PresentNmvtisOutcome(outcome);
    EXPECT_EQ(opened_, QStringList({"https://reports.nmvtis.example/r/77"}));

    // An address that is not http or https is not opened.
    stand_.SetNmvtisReportUrl("1HIVH2O87QW693776", "file:///etc/passwd");
    PresentNmvtisOutcome(RequestNmvtisReport(inquiryRequest()));
    // The list is not cleared in between, so the 1 is the https address opened earlier.
    EXPECT_EQ(opened_.size(), 1);

    stand_.SetNmvtisNoReport("1HIVH2O87QW693776");
    outcome = RequestNmvtisReport(inquiryRequest());
    EXPECT_EQ(outcome.kind, NmvtisOutcome::Kind::Error);
    // Drops boxes from the steps above, since the comparison below is with the complete list.
    ui_->clear();
    PresentNmvtisOutcome(outcome);
    EXPECT_EQ(boxes(), QStringList({"No NMVTIS title history was found for this VIN."}));
}

TEST_F(Operations, VinDataRequestAndDecodeValues) {
    TCacheValues& cache = logOn();
    // The VIN comes with a blank on each side, as a caller may pass it, and is still decoded.
    const VinDataResult result = RequestVinData(cache, " 4T1B11HK5KU123456 ", true, false);
    expectSlots(lastRequest(), "vin_request.txt");
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.values.size(), 24);
    // The fixture numbers its values from 1 and the list counts from 0: position 1 is values[0]
    // and position 24 is values[23].
    for (const auto& [position, value] : slotFixture("vin_reply.txt"))
        EXPECT_EQ(result.values[position - 1].toStdString(), value.toStdString()) << "value " << position;
}

TEST_F(Operations, VinDataNoMatchAndIneffective) {
    TCacheValues& cache = logOn();
    // An unknown VIN and an ineffective service are different failures. The first shows a box and
    // does not ask for the library decoder; the second stays silent and sets useLibraryDecoder, so
    // that the caller can decode another way.
    VinDataResult result = RequestVinData(cache, "ZZZ11111111111111", false, false);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.useLibraryDecoder);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].endsWith("\rWeb Service VIN Request was unsuccessful"));

    ui_->clear();
    stand_.SetIneffective(WebServiceStandIn::Op::Vintelligence, true);
    result = RequestVinData(cache, "4T1B11HK5KU123456", false, false);
    EXPECT_TRUE(result.useLibraryDecoder);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(Operations, JournalPostingWritesTheReplyFile) {
    TCacheValues& cache = logOn();
    const QString request = root_.path() + "/post.xml", reply = root_.path() + "/post-reply.xml";
    // Two Line elements, which the reply counts as Entries 2.
    testing_support::writeFile(request, "<JournalVoucher><Line No=\"1\"/><Line No=\"2\"/></JournalVoucher>");
    EXPECT_TRUE(PostJournalToRnR(cache, request, reply));
    expectSlots(lastRequest(), "kux_request.txt");
    // Slots are numbered from 1, so slot 20 is index 19 and slot 21 is index 20. Both hold paths
    // under root_, known only at run time, and are therefore compared here.
    EXPECT_EQ(lastRequest().values[20 - 1], request);
    EXPECT_EQ(lastRequest().values[21 - 1], reply);
    EXPECT_TRUE(testing_support::readFile(reply).contains("<Status>Success</Status>"));
    EXPECT_TRUE(testing_support::readFile(reply).contains("<Entries>2</Entries>"));

    stand_.SetPostingRejection("Account 4100 is closed");
    EXPECT_FALSE(PostJournalToRnR(cache, request, reply));
    // The list has one entry, so the successful posting before it showed no box.
    EXPECT_EQ(boxes(), QStringList({"Account 4100 is closed"}));
}

TEST_F(Operations, DirectImportReadsDealsAndMessages) {
    TCacheValues& cache = logOn();
    // Left over from an earlier request: must not be read.
    testing_support::writeFile(WebServiceResultFile(QuzMessageFileName), "stale\n");
    // Two of the three deal numbers exist. A number that isn't found doesn't fail the import: the
    // result is a success with two deals and one message.
    DirectImportRequest request{"GEN", "EMD0001", "D1234", "10452,10460,99999", "DealNumber"};
    const DirectImportResult result = ImportDealsDirect(cache, request);
    expectSlots(lastRequest(), "quz_request.txt");
    EXPECT_TRUE(result.success);
    ASSERT_EQ(result.deals.size(), 2);
    EXPECT_EQ(ResultLineValue(result.deals[0], "VIN"), "4T1B11HK5KU123456");
    EXPECT_EQ(ResultLineValue(result.deals[1], "StockNumber"), "F0093");
    // The exact comparison also proves that the "stale" line written beforehand was not picked up.
    EXPECT_EQ(result.messages, QStringList({"Deal number 99999 was not found."}));
    EXPECT_EQ(boxes(), QStringList({"Deal number 99999 was not found."}));
}

TEST_F(Operations, DirectImportFailureShowsTheReplyTwice) {
    TCacheValues& cache = logOn();
    const DirectImportResult result = ImportDealsDirect(cache, {"GEN", "EMD0001", "D1234", "1", "DealNumber"});
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.deals.isEmpty());
    // None of the asked deals exists, so the import as a whole fails. The reply comes up first as
    // an error, then there is an information box, and the message about the single deal follows
    // last.
    ASSERT_EQ(ui_->shown().size(), 3);
    EXPECT_EQ(ui_->shown()[0].icon, plat::MsgIcon::Error);
    EXPECT_EQ(ui_->shown()[0].text, "No deals were found.");
    EXPECT_EQ(ui_->shown()[1].icon, plat::MsgIcon::Information);
    EXPECT_EQ(ui_->shown()[2].text, "Deal number 1 was not found.");
}

TEST_F(Operations, DocumentBundleUploadQueryDownload) {
    TCacheValues& cache = logOn();
    // The trailing slash is needed, because file names are appended to the folder directly.
    const QString folder = root_.path() + "/ImageData/A1000001/";
    QDir().mkpath(folder);
    testing_support::writeFile(folder + "A1000001_1.png", "iVBORw0KGgoAAAA-page1");
    testing_support::writeFile(folder + "A1000001_2.png", "iVBORw0KGgoAAAA-page2");

    // Nothing stored yet: an empty bundle id, no pre-upload.
    DocBundleInfo info = QueryDocumentBundle(cache, "A1000001");
    EXPECT_TRUE(info.ok);
    EXPECT_TRUE(info.bundleId.isEmpty());

    // Sets the count of calls back, so that TotalCalls() below covers the upload and not the query
    // before it. Stored bundles survive this, as the second save further down relies on.
    stand_.ResetControls();
    const DocUploadResult up = UploadDocumentBundle(cache, "A1000001", folder, QString(),
                                                    {{"A1000001_1.png", "TITLE"}, {"A1000001_2.png", "ODOM"}});
    ASSERT_TRUE(up.ok) << up.errorMessage.toStdString();
    // Without a known bundle id the upload is a single call, with request byte 2.
    EXPECT_EQ(stand_.TotalCalls(), 1);
    expectSlots(lastRequest(), "doc_upload_request.txt");
    EXPECT_EQ(lastRequest().requestByte, 2);
    EXPECT_EQ(up.documentIds.size(), 2);

    info = QueryDocumentBundle(cache, "A1000001");
    EXPECT_EQ(info.bundleId, up.bundleId);
    EXPECT_EQ(info.fileCount, "2");
    // The bundle time is in UTC, so the local fixed time has to be converted before comparing.
    EXPECT_EQ(info.bundleTime, plat::clock().now().toUTC().toString("yyyy-MM-dd'T'hh:mm:ss"));

    // A folder other than the source, so the page read back must have come through the download.
    const QString copy = root_.path() + "/download/";
    const DocDownloadResult down = DownloadDocumentBundle(cache, "A1000001", up.bundleId, copy);
    ASSERT_TRUE(down.ok);
    EXPECT_EQ(down.files, QStringList({"A1000001_1.png", "A1000001_2.png"}));
    EXPECT_EQ(down.documentIds, up.documentIds);
    EXPECT_EQ(testing_support::readFile(copy + "A1000001_2.png"), "iVBORw0KGgoAAAA-page2");

    // A second save announces the known bundle first and keeps its id.
    stand_.ResetControls();
    const DocUploadResult again =
        UploadDocumentBundle(cache, "A1000001", folder, up.bundleId, {{"A1000001_1.png", "TITLE"}});
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.bundleId, up.bundleId);
    ASSERT_EQ(stand_.Requests().size(), 2);
    // With a known id two calls are made, and the first, with request byte 3, is the announcement.
    // The id stays the same, so the pages go to the existing bundle and no second one appears.
    EXPECT_EQ(stand_.Requests()[0].requestByte, 3);
}

TEST_F(Operations, DocumentUploadFailureIsNeverASave) {
    TCacheValues& cache = logOn();
    const QString folder = root_.path() + "/ImageData/A1000002/";
    QDir().mkpath(folder);
    testing_support::writeFile(folder + "p1.png", "x");

    // A page name that leaves the folder is refused.
    DocUploadResult r = UploadDocumentBundle(cache, "A1000002", folder, QString(), {{"../p1.png", "TITLE"}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.errorMessage.startsWith("Image save failed \r\n"));

    // The library raises during the upload: a failure, not a save.
    stand_.ThrowOnNextCall();
    // Unlike the NMVTIS request, the upload catches the exception and returns it as a failed
    // result, so the caller has to look at ok.
    r = UploadDocumentBundle(cache, "A1000002", folder, QString(), {{"p1.png", "TITLE"}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.errorMessage.startsWith("Image save failed \r\n"));
    // Nothing was stored under this control number, so a later query can't mistake the failed
    // attempt for a saved bundle.
    EXPECT_FALSE(stand_.Bundle("A1000002").has_value());

    // The service ineffective: no box, but still no save.
    ui_->clear();
    // An ineffective service shows no box, which leaves ok as the only sign that the pages were
    // not saved.
    stand_.SetIneffective(WebServiceStandIn::Op::DocImageService, true);
    r = UploadDocumentBundle(cache, "A1000002", folder, QString(), {{"p1.png", "TITLE"}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(boxes().isEmpty());
}

// The values must agree with jyv_send_request.txt, which the send test compares slot by slot.
JyvCompany dealer() {
    JyvCompany c;
    c.qelCode = "D1234";
    c.userId = kUser;
    c.versionText = "Plovan 5.12";
    c.programVersion = "5.12.0.4";
    c.enterpriseId = "EMD0001";
    c.storeId = "D1234";
    c.dmsType = "GEN";
    return c;
}

TEST_F(Operations, TitleServiceLinkSignOnAndSend) {
    TCacheValues& cache = logOn();
    // Not linked yet: the service's text.
    EXPECT_TRUE(SendToJyv(cache, dealer(), true).isEmpty());
    EXPECT_EQ(boxes(), QStringList({"This company is not linked to a Jyv account."}));

    ui_->clear();
    // The account is added only further down, so at this point any name and password are refused.
    EXPECT_FALSE(LinkCompanyToJyv(cache, dealer(), "Harbor Motors", "hm-admin", "wrong"));
    EXPECT_EQ(boxes(), QStringList({"The customer name, user name or password is not valid."}));

    ui_->clear();
    stand_.AddJyvAccount("Harbor Motors", "hm-admin", "s3cret");
    EXPECT_TRUE(LinkCompanyToJyv(cache, dealer(), "Harbor Motors", "hm-admin", "s3cret"));
    EXPECT_EQ(boxes(), QStringList({"Linkage has been established!"}));
    // The key joins the jurisdiction and the company's code: "MD" and "D1234" give "MD_D1234".
    EXPECT_TRUE(stand_.JyvLinked("MD_D1234"));

    const QString site = SendToJyv(cache, dealer(), true);
    EXPECT_TRUE(site.startsWith("https://jyv.plovan.example/launch?session="));
    // Request byte 1 belongs to the sign-on, sent when the third argument is true. With false the
    // call sends the deal, whose JSON text goes unchanged into slot 23, index 22.
    EXPECT_EQ(stand_.Requests().last().requestByte, 1);

    const QString deal = SendToJyv(cache, dealer(), false, "1FTEW1EP5MFA12345", R"({"Control":"A1000003"})");
    expectSlots(lastRequest(), "jyv_send_request.txt");
    EXPECT_EQ(lastRequest().values[23 - 1], R"({"Control":"A1000003"})");
    EXPECT_TRUE(deal.contains("?deal="));
    // Each successful call opened its address once, in this order. The attempts before linking
    // opened nothing.
    EXPECT_EQ(opened_, QStringList({site, deal}));
}

TEST_F(Operations, TitleServiceAddressMustBeHttp) {
    TCacheValues& cache = logOn();
    stand_.AddJyvAccount("Harbor Motors", "hm-admin", "s3cret");
    // The link has to exist first. Without it SendToJyv would stop at the "not linked" text, which
    // also opens nothing and shows one box, and the test would pass without reaching the address
    // rule.
    LinkCompanyToJyv(cache, dealer(), "Harbor Motors", "hm-admin", "s3cret");
    ui_->clear();
    stand_.SetJyvLaunchBase("javascript:alert(1)//");
    SendToJyv(cache, dealer(), true);
    EXPECT_TRUE(opened_.isEmpty());
    ASSERT_EQ(boxes().size(), 1);
}

TEST_F(Operations, ClientIdFollowsTheRegion) {
    for (const char* id : {JyvClientIdProd, JyvClientIdTest}) {
        const QString text = id;
        // Groups of 8, 4, 4, 4 and 12 hex digits in capitals. The anchors refuse anything before
        // or after them.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                        .match(text)
                        .hasMatch());
    }
    // The region is matched exactly, as for the test mode: "prod" gets the test id.
    EXPECT_EQ(JyvClientIdForRegion("PROD"), JyvClientIdProd);
    EXPECT_EQ(JyvClientIdForRegion("prod"), JyvClientIdTest);
}

} // namespace

namespace {

TEST_F(ServicesFixture, DocumentBundleHookOfTheCore) {
    logOn();
    InstallDocumentBundleHook();
    // Nothing is stored under this number. The hook reports that as an empty id and a count of
    // "0", not as an error.
    const CoreHooks::Bundle none = Hooks().queryDocumentBundle("A3000001");
    EXPECT_TRUE(none.bundleId.isEmpty());
    EXPECT_EQ(none.fileCount, "0");
    stand_.SetIneffective(WebServiceStandIn::Op::DocImageService, true);
    // A service that can't answer raises instead of returning an empty bundle, so the caller can
    // tell "no images" from "could not ask".
    EXPECT_THROW(Hooks().queryDocumentBundle("A3000001"), WebServiceError);
    // The hooks are shared by the whole program, so the installed one is removed before other
    // tests run.
    Hooks().queryDocumentBundle = nullptr;
}

} // namespace

TEST_F(Operations, NmvtisParametersAreEmptyWhereAHostGetterFails) {
    // The three getters throw an ordinary std::runtime_error, not a WebServiceError, and none of
    // it may escape from building the request or the parameter object.
    struct FailingLink : UnavailableHostLink {
        QString GetCMF() override { throw std::runtime_error("host library down"); }
        QString GetToken(const QString&, const QString&, const QString&) override {
            throw std::runtime_error("host library down");
        }
        QString GetTicket(const QString&) override { throw std::runtime_error("host library down"); }
    } link;
    ScopedHostLink scoped(link);
    EXPECT_EQ(DefaultNmvtisRequest().cmf, "");
    // The identity is passed in here instead of being read from the cache. The CMF given as an
    // argument is kept, while the ticket, which has to come from the failing host, stays empty.
    TNMVTISParams params(kCmf, kApp, "MD", kUser, "");
    EXPECT_EQ(params.RequestType(), "");
    EXPECT_EQ(params.Ticket(), "");
    EXPECT_EQ(params.CMF(), kCmf);
}
