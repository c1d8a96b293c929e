// The inquiry window's NMVTIS report through the host seam, registered over
// the service's parameter object and answered by the web-service stand-in.

#include "host/NmvtisServices.h"
#include "services/web/TNMVTISParams.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/services/ServicesFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char kVin[] = "1HGCV1F34LA012345";

// Both installed pieces are global, so TearDown removes them in reverse order before the base
// fixture goes. The desktop pointer refers to a member of this object and must not outlive it.
class NmvtisSeam : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        InstallNmvtisServices();
        setDesktopServices(&desktop_);
        folder_ = root_.path() + "/NMVTIS";
    }
    void TearDown() override {
        setDesktopServices(nullptr);
        UninstallNmvtisServices();
        ServicesFixture::TearDown();
    }
    // The values match those behind nmvtis_request.txt, which is compared slot by slot; change one
    // here and the fixture must follow.
    NmvtisAsk ask(const QString& vin = kVin) const {
        NmvtisAsk a;
        a.cmf = kCmf;
        a.appCredential = kApp;
        a.userId = kUser;
        a.stationCode = "A1B2C3D4";
        a.requesterName = "Plovan Dealer Services";
        a.clientAddress = "10.20.30.40";
        a.vin = vin;
        a.forceReport = true;
        return a;
    }
    RecordingDesktopServices desktop_;
    QString folder_;
};

TEST_F(NmvtisSeam, TheReportIsCopiedAndOpenedNeverOverAnExistingFile) {
    logOn();
    // The third argument becomes the end of the file name. Passing it in makes the name
    // predictable without a fixed clock.
    const NmvtisResult result = RequestNmvtis(ask(), folder_, "101530250");
    expectSlots(stand_.Requests().last(), "nmvtis_request.txt");
    ASSERT_EQ(result.kind, NmvtisResult::Kind::ReportFile);
    EXPECT_EQ(QFileInfo(result.reportFile).fileName(), QString("NMVTIS") + kVin + "101530250.pdf");
    EXPECT_TRUE(testing_support::readFile(result.reportFile).startsWith("%PDF"));
    PresentNmvtis(result);
    EXPECT_EQ(desktop_.opened, QStringList{result.reportFile});

    // The same name again: the earlier copy stays, nothing is opened as this report.
    QFile::remove(result.reportFile);
    testing_support::writeFile(result.reportFile, "EARLIER");
    // The same VIN and suffix lead to the same name, "NMVTIS" + VIN + "101530250.pdf", which is
    // now taken. The result must be something other than ReportFile, so the caller can't present
    // the older file as the new report.
    const NmvtisResult again = RequestNmvtis(ask(), folder_, "101530250");
    EXPECT_NE(again.kind, NmvtisResult::Kind::ReportFile);
    EXPECT_EQ(testing_support::readFile(result.reportFile), "EARLIER");
}

TEST_F(NmvtisSeam, PendingAsksQuietlyOnceMore) {
    logOn();
    stand_.SetNmvtisPending(kVin);
    // The count covers the first request and a single repeat after the pending reply.
    EXPECT_EQ(RequestNmvtis(ask(), folder_, "1").calls, 2);
}

TEST_F(NmvtisSeam, OnlyWebAddressesAreOpenedOtherwiseTheErrorIsShown) {
    logOn();
    stand_.SetNmvtisReportUrl(kVin, "https://reports.nmvtis.example/r/77");
    PresentNmvtis(RequestNmvtis(ask(), folder_, "1"));
    EXPECT_EQ(ui_->openedAddresses(), QStringList{"https://reports.nmvtis.example/r/77"});
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)"}) {
        stand_.SetNmvtisReportUrl(kVin, url);
        const NmvtisResult result = RequestNmvtis(ask(), folder_, "2");
        EXPECT_EQ(result.kind, NmvtisResult::Kind::Error) << url;
    }
    // Still the one https address from above. The refused results are not presented, so the
    // refusal already shows in the kind that RequestNmvtis returns.
    EXPECT_EQ(ui_->openedAddresses().size(), 1);
    stand_.SetNmvtisNoReport(kVin);
    ui_->clear();
    // Makes the request and shows its outcome in one step. The ui was cleared just before, so the
    // box list holds this message alone.
    RunNmvtisReport(ask());
    EXPECT_EQ(boxes(), QStringList({"No NMVTIS title history was found for this VIN."}));
}

// The VIN becomes part of a file name, so a separator or dots in it could lead out of the folder.
// An empty VIN gives no name either.
TEST_F(NmvtisSeam, AVinThatIsNotLettersAndDigitsIsNeverAFileName) {
    EXPECT_EQ(NmvtisCopyName("../../X", "1"), "");
    EXPECT_EQ(NmvtisCopyName("1HG/CV", "1"), "");
    EXPECT_EQ(NmvtisCopyName("", "1"), "");
    EXPECT_EQ(NmvtisCopyName("1HGCV1F34LA012345", "101530250"), "NMVTIS1HGCV1F34LA012345101530250.pdf");
}

} // namespace
