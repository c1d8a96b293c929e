// The constructors' identity refresh, the stand-in's identity checks, the
// shared texts and the address rule.
#include "services/dms/SupportPortal.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TJyvParams.h"
#include "services/web/TKuxParams.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/TQuzParams.h"
#include "services/web/TVinParams.h"
#include "core/config/TLogFile.h"
#include "host/exchange/UnavailableHostLink.h"
#include "platform/Clock.h"
#include "tests/services/ServicesFixture.h"

#include <QDir>

namespace {

// The failure text is pinned only at its start and end, so the contact details between them can
// change without touching this test. The line break is LF then CR, the reverse of the usual pair,
// and it is compared exactly.
TEST(WebServiceTexts, FlagsAndFailureText) {
    EXPECT_EQ(BoolToFlagStr(true), "1");
    EXPECT_EQ(BoolToFlagStr(false), "0");
    const QString text = WebServiceFailureText();
    EXPECT_TRUE(text.startsWith("Web Service Request was unsuccessful;\n\rplease contact customer support at "));
    EXPECT_TRUE(text.endsWith(" for assistance."));
}

TEST(WebServiceTexts, OnlyHttpAddressesAreOpened) {
    QStringList opened;
    // The recorder stands in for the real opening of an address. It returns true for whatever it
    // gets, so a false from OpenServiceAddress below comes from the address rule and not from the
    // opener. It holds a reference to the local list, which is why the test ends by resetting the
    // opener to nullptr.
    SetServiceOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://jyv.plovan.example/launch?s=1", true},
        {"HTTP://reports.example/r/1", true},
        {"  https://a.example/x  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"ftp://files.example/a", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenServiceAddress(c.address), c.opens) << c.address;
    // Three rows have opens set to true, so three addresses may reach the recorder. A refused
    // address that was passed on all the same would make the count 4, even if the return value
    // were right.
    EXPECT_EQ(opened.size(), 3);
    SetServiceOpener(nullptr);
}

TEST(WebServiceTexts, TestModeOnlyForExactlyProd) {
    // The region is a plain member, so the loop can change it after the link is installed, without
    // installing a new one.
    struct RegionLink : UnavailableHostLink {
        QString region;
        QString GetRegion() override { return region; }
    } link;
    // Declared after link, so it is destroyed first and the host link is put back while link still
    // exists.
    ScopedHostLink installed(link);
    // The comparison with "PROD" is exact: lower case, a trailing blank and an empty region all
    // give test mode "1", so an unclear region never counts as production.
    const std::pair<const char*, const char*> cases[] = {{"PROD", "0"}, {"prod", "1"}, {"PROD ", "1"}, {"", "1"},
                                                         {"TEST", "1"}};
    for (const auto& [region, mode] : cases) {
        link.region = region;
        EXPECT_EQ(TestModeOfRegion(), mode) << region;
    }
}

TEST_F(ServicesFixture, ConstructorTakesTheIdentityFromTheLibraryBeforeTheCacheHasIt) {
    // The library authenticated, the cache is still empty (no expiry: no token).
    ASSERT_TRUE(host_->PreAuthenticate(kCmf, kUser, kPassword, kApp, kRegKey, "", "", ""));
    TCacheValues& cache = CacheValues();
    // Just the user and the credential are set by hand. The CMF, jurisdiction, password and ticket
    // checked below can therefore reach the object only through its constructor.
    cache.SetUserID(kUser);
    cache.SetAppCredential(kApp);
    TKuxParams p(cache);
    EXPECT_EQ(p.CMF(), kCmf);
    EXPECT_EQ(p.Jurisdiction(), "MD");
    EXPECT_EQ(p.Password(), kPassword);
    EXPECT_TRUE(p.Token().isEmpty());
    EXPECT_FALSE(p.Ticket().isEmpty());
    EXPECT_EQ(p.TestMode(), "1");
    EXPECT_EQ(p.ShowXML(), "0");
    // The cache keeps what the request found.
    EXPECT_EQ(cache.CMF, kCmf);
    EXPECT_EQ(cache.Jurisdiction, "MD");
    EXPECT_EQ(cache.LastPassword, kPassword);
    EXPECT_EQ(cache.Ticket, p.Ticket());
}

TEST_F(ServicesFixture, ConstructorFetchesAMissingTokenAndTicket) {
    TCacheValues& cache = logOn();
    // logOn() leaves a full identity. Blanking these two fields makes the constructor fetch them
    // again, while the rest of the identity is there to ask with.
    cache.SetToken("");
    cache.SetTicket("");
    TQuzParams p(cache);
    EXPECT_FALSE(p.Token().isEmpty());
    EXPECT_FALSE(p.Ticket().isEmpty());
    // The host itself judges the values, so a token that is merely not empty does not pass. A
    // ticket is checked together with the service name it was issued for, here "POLK".
    EXPECT_TRUE(host_->checkToken(p.Token()));
    EXPECT_TRUE(host_->checkTicket(p.Ticket(), "POLK"));
    EXPECT_EQ(cache.Token, p.Token());
}

TEST_F(ServicesFixture, DocumentImagesAndTitleServiceLeaveShowXmlEmpty) {
    TCacheValues& cache = logOn();
    TDOCIMAGINGParams d(cache);
    TJyvParams j(cache);
    // Empty is not the same as off: TKuxParams reports "0" for this flag, while these two classes
    // leave the slot blank.
    EXPECT_TRUE(d.ShowXML().isEmpty());
    EXPECT_TRUE(j.ShowXML().isEmpty());
    EXPECT_EQ(d.TestMode(), "1");
    EXPECT_TRUE(TVinParams(cache).Status().isEmpty());
}

// The checks every operation runs first, each with the reply text its wrapper
// looks for.
TEST_F(ServicesFixture, StandInIdentityChecks) {
    TCacheValues& cache = logOn();
    struct Case {
        const char* name;
        // Runs after the constructor, because the constructor would fill a blank token or ticket
        // again. The accessors return references, so a case can clear or overwrite a field in
        // place.
        std::function<void(TQuzParams&)> spoil;
        const char* reply;
    } cases[] = {
        {"complete", [](TQuzParams&) {}, ""},
        {"noJurisdiction", [](TQuzParams& p) { p.Jurisdiction().clear(); }, "Incomplete identity"},
        {"noCmf", [](TQuzParams& p) { p.CMF().clear(); }, "Incomplete identity"},
        {"unknownToken", [](TQuzParams& p) { p.Token() = "0123456789ABCDEF"; }, "Failed to authenticate"},
        {"unknownTicket", [](TQuzParams& p) { p.Ticket() = "FEDCBA9876543210"; }, "Failed to authenticate"},
        {"ticketOfAnotherService", [&](TQuzParams& p) { p.Ticket() = host_->GetTicket("NMVTIS"); },
         "Failed to authenticate"},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps one case's damage out of the next.
        TQuzParams p(cache);
        p.DmsType() = "GEN";
        p.StoreID() = "D1234";
        p.DealNumbers() = "10452";
        p.KeyField() = "DealNumber";
        c.spoil(p);
        stand_.QuzDealImport(p);
        // An empty expected reply needs its own branch: startsWith("") is true for any text, so
        // the "complete" case would otherwise pass even with an error message.
        const bool expected = QString(c.reply).isEmpty() ? p.ReplyMessage().isEmpty()
                                                         : p.ReplyMessage().startsWith(c.reply);
        EXPECT_TRUE(expected) << c.name << ": " << p.ReplyMessage().toStdString();
        EXPECT_EQ(p.Success, QString(c.reply).isEmpty()) << c.name;
    }
}

TEST_F(ServicesFixture, TokenExpiresWithTheHostLifetime) {
    // The clock is fixed and the lifetime set before logOn(), so the token is issued at 9:00 with
    // the short life. Moving on by 120 seconds then takes it past its lifetime of 60.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    host_->setTokenLifetime(60);
    TCacheValues& cache = logOn();
    clock->advanceSecs(120);
    TVinParams p(cache);
    p.VIN() = "4T1B11HK5KU123456";
    EXPECT_EQ(p.Execute(), 3); // expired token: ticket renewed, then token renewed
    EXPECT_EQ(p.Status(), "0");
}

TEST_F(ServicesFixture, UnattendedFailuresGoToTheErrorLog) {
    TCacheValues& cache = logOn();
    RecordingMainWindow window;
    window.unattended = true;
    stand_.SetPostingRejection("Batch 7 refused");
    TKuxParams p(cache);
    // No file is ever written under this name, so the error expected in the log is the one about
    // the missing request file, not the rejection set above.
    p.RequestFile() = root_.path() + "/none.xml";
    p.Post();
    EXPECT_TRUE(boxes().isEmpty());
    const QString log = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(log.contains("The posting request file was not found.")) << log.toStdString();
}

TEST_F(ServicesFixture, ResultFilesStayOutOfTheWorkingFolder) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    TCacheValues& cache = logOn();
    EXPECT_EQ(WebServiceResultDir(), AppPaths->DataRoot + "WEBSVC/");
    const QString cwd = QDir::currentPath();
    // The change is dated today, so the request finds one record and a result file is written.
    // With no match there would be no file, and the checks on its folder would prove nothing.
    stand_.AddInventoryChange(clock->today(), "R", 1, "X1", "X1", "PL");
    EXPECT_EQ(RequestInventoryChanges(cache, clock->today()).size(), 1);
    EXPECT_TRUE(QFile::exists(AppPaths->DataRoot + "WEBSVC/RESULTLIST.TXT"));
    EXPECT_FALSE(QFile::exists(cwd + "/RESULTLIST.TXT"));
}

// Changes nothing but the region, so the tests on this class run with the ordinary fixture setup
// in production mode.
class ProdRegion : public ServicesFixture {
protected:
    QString region() const override { return QStringLiteral("PROD"); }
};

TEST_F(ProdRegion, TestModeAndClientId) {
    TCacheValues& cache = logOn();
    TQuzParams p(cache);
    EXPECT_EQ(p.TestMode(), "0");
    const QString params = BuildSupportPortalParams("D1234", "CLERK1");
    EXPECT_TRUE(params.startsWith(QString("URL=") + SupportPortalProdUrl + "\r\n"));
    // The line breaks on both sides make this match the whole line, so a longer key or a longer
    // value would fail.
    EXPECT_TRUE(params.contains("\r\nclientIdValue=D1234\r\n"));
}

} // namespace
