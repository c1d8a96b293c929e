/*
 * Checks the cache that holds the logon identity, token and ticket for the host library. A fake
 * link takes the library's place and records what the cache asks of it, and a fixed clock lets the
 * tests move through the token's life without waiting. The tests go from the setters through
 * authentication and fetching to expiry, renewal in the daily processing and use from a second
 * thread. The cache is one shared object and the daily flag is global, so the fixture resets both
 * around each test.
 */
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/UnavailableHostLink.h"
#include "platform/Clock.h"
#include "tests/support/HostTestRows.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QTimer>
#include <thread>
#include <gtest/gtest.h>

namespace {

// A host library whose answers the test sets, counting what the cache asks.
class FakeLink : public UnavailableHostLink {
public:
    // The arguments are kept so that a test can see which values the cache chose, given or stored.
    // The fail switch has no effect here; a refusal is set through authResult.
    bool PreAuthenticate(const QString& cmf, const QString& userId, const QString& password, const QString& app,
                         const QString& key, const QString&, const QString&, const QString&) override {
        ++authCalls;
        lastAuth = QStringList{cmf, userId, password, app, key};
        events << "auth";
        return authResult;
    }
    QString GetLastPassword() override { return getter(lastPassword); }
    QString GetCMF() override { return getter(cmf); }
    QString GetJurisdiction() override { return getter(jurisdiction); }
    // The number shows which request a token came from, and the blanks around it show that the
    // cache trims what it receives: the first answer is stored as TOKEN1.
    QString GetToken(const QString& c, const QString& a, const QString& u) override {
        tokenArgs = QStringList{c, a, u};
        return getter(QStringLiteral(" TOKEN%1 ").arg(++tokens));
    }
    QString GetTicket(const QString& service) override {
        ticketService = service;
        return getter("TICKET1");
    }
    quint8 QelHostOpen(quint8 mode, const QString&, const QString&) override {
        events << QStringLiteral("open%1").arg(mode);
        return 0;
    }
    void QelHostClose() override { events << "close"; }

    // The string getters all pass through here, so setting fail makes each of them throw as a
    // broken library would.
    QString getter(const QString& v) {
        if (fail)
            throw HostLinkError("library failure");
        return v;
    }
    bool fail = false;
    bool authResult = true;
    int authCalls = 0;
    int tokens = 0;
    QStringList lastAuth, tokenArgs, events;
    QString lastPassword, cmf = "CMF1", jurisdiction = "MD", ticketService;
};

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreeCacheValues();
        InDailyProcessing = false;
    }
    void TearDown() override {
        FreeCacheValues();
        InDailyProcessing = false;
    }
    // The link is declared before the scope that installs it, so it is destroyed after that scope
    // ends. TearDown runs before either goes, so the cache is freed while the fake is still
    // installed.
    FakeLink link_;
    ScopedHostLink scoped_{link_};
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC)};
};

} // namespace

TEST_F(CacheTest, SettersTrimCompareAndInvalidate) {
    TCacheValues& c = CacheValues();
    EXPECT_EQ(&c, &CacheValues());
    c.SetCMF("CMF1");
    // Writing the fields directly bypasses the setters, so no timer starts and nothing else is
    // emptied.
    c.Token = "T";
    c.Ticket = "K";
    c.SetCMF("CMF1"); // equal: nothing happens
    EXPECT_EQ(c.Token, "T");
    // The comparison uses the text as given and trimming comes afterwards, so CMF stays the same
    // but token and ticket are still dropped.
    c.SetCMF(" CMF1 "); // blanks count as a change
    EXPECT_EQ(c.CMF, "CMF1");
    EXPECT_EQ(c.Token, "");
    EXPECT_EQ(c.Ticket, "");
    // Each identity setter empties token and ticket.
    using Setter = void (TCacheValues::*)(const QString&);
    for (Setter s : {&TCacheValues::SetAppCredential, &TCacheValues::SetUserID, &TCacheValues::SetJurisdiction,
                     &TCacheValues::SetRegistryKey, &TCacheValues::SetPassword}) {
        // Both are filled again on each pass, since the setter before has just emptied them.
        c.Token = "T";
        c.Ticket = "K";
        (c.*s)(" NEW ");
        EXPECT_EQ(c.Token, "");
        EXPECT_EQ(c.Ticket, "");
    }
    c.SetTicket(" K2 ");
    EXPECT_EQ(c.Ticket, "K2");
}

TEST_F(CacheTest, PasswordAndLastPassword) {
    TCacheValues& c = CacheValues();
    c.SetPassword("PW1");
    EXPECT_EQ(c.LastPassword, "PW1");
    // An empty password clears only Password; LastPassword keeps the last one that was not empty.
    c.SetPassword("");
    EXPECT_EQ(c.Password, "");
    EXPECT_EQ(c.LastPassword, "PW1");
    c.SetCMF("CMF1");
    c.SetUserID("U1");
    // Empty arguments are filled from the stored values. Password is empty at this point, so PW1
    // can only come from LastPassword, and the application and key stay empty because neither was
    // set.
    EXPECT_TRUE(c.Authenticate("", "", "", "", ""));
    EXPECT_EQ(link_.lastAuth, (QStringList{"CMF1", "U1", "PW1", "", ""}));
    EXPECT_TRUE(c.Authenticate(" CMF2 ", "U2", "PW2", "APP", "KEY"));
    EXPECT_EQ(link_.lastAuth, (QStringList{"CMF2", "U2", "PW2", "APP", "KEY"}));
    EXPECT_EQ(c.CMF, "CMF1"); // stored values stay
    link_.authResult = false;
    EXPECT_FALSE(c.Authenticate("", "", "", "", ""));
    EXPECT_TRUE(c.AuthFailed);

    // During the daily processing a stored password is not replaced.
    c.SetPassword("PW3");
    c.Token = "T";
    InDailyProcessing = true;
    // The call is ignored as a whole: the token survives too, though a changed password would
    // otherwise empty it.
    c.SetPassword("OTHER");
    EXPECT_EQ(c.Password, "PW3");
    EXPECT_EQ(c.Token, "T");
}

TEST_F(CacheTest, FetchRoutines) {
    TCacheValues& c = CacheValues();
    QString v;
    FetchCMF(c, true, v);
    EXPECT_EQ(v, "CMF1");
    FetchJurisdiction(c, true, v);
    EXPECT_EQ(c.Jurisdiction, "MD");
    c.SetAppCredential("APP");
    c.SetUserID("U1");
    // The library is asked with the stored CMF, application and user, so these have to be set
    // first.
    FetchToken(c, true, v);
    EXPECT_EQ(v, "TOKEN1");
    EXPECT_EQ(link_.tokenArgs, (QStringList{"CMF1", "APP", "U1"}));
    EXPECT_FALSE(c.ExpiryTimerRunning()); // a token stored directly starts no timer
    FetchTicket(c, true, v);
    EXPECT_EQ(v, "TICKET1");
    EXPECT_EQ(link_.ticketService, "POLK");
    link_.lastPassword = "";
    c.SetPassword("OLD");
    FetchLastPassword(c, true, v);
    EXPECT_EQ(v, "OLD"); // the library had none: the stored last password
    // A library error reads as empty.
    link_.fail = true;
    FetchCMF(c, true, v);
    EXPECT_EQ(v, "");
    // A failed fetch does not keep the earlier value: TOKEN1 from above is replaced by an empty
    // token.
    FetchToken(c, true, v);
    EXPECT_EQ(c.Token, "");
    FetchTicket(c, true, v);
    EXPECT_EQ(v, "");
    link_.fail = false;
    // With false the stored jurisdiction is emptied, even though the library could answer again.
    FetchJurisdiction(c, false, v);
    EXPECT_EQ(c.Jurisdiction, "");
}

TEST_F(CacheTest, UpdateCacheValuesAuthenticatesOnlyOnIdentityChanges) {
    TCacheValues& c = CacheValues();
    // The cache starts empty, so these values count as a new identity and lead to one
    // authentication.
    EXPECT_TRUE(UpdateCacheValues(c, "APP", "U1", "MD", "CMF1", "", 1800, "", "PW", "\\Software\\QEL\\PLOVAN"));
    EXPECT_EQ(link_.authCalls, 1);
    EXPECT_EQ(c.ExpirySeconds, 1800);
    // Set by hand so that the next call can be seen to clear it without authenticating.
    c.AuthFailed = true;
    // Ticket and period alone: no authentication, AuthFailed cleared.
    EXPECT_TRUE(UpdateCacheValues(c, "APP", "U1", "MD", "CMF1", "", 900, "TK", "PW", "\\Software\\QEL\\PLOVAN"));
    EXPECT_EQ(link_.authCalls, 1);
    EXPECT_FALSE(c.AuthFailed);
    EXPECT_EQ(c.Ticket, "TK");
    EXPECT_EQ(c.ExpirySeconds, 900);
    // An empty password argument takes the library's last one, else the stored one.
    link_.lastPassword = "";
    // The library has no last password, so the stored PW is used. That equals the current one, so
    // nothing in the identity has changed and the count stays at 1.
    EXPECT_TRUE(UpdateCacheValues(c, "APP", "U1", "MD", "CMF1", "", 900, "TK", "", "\\Software\\QEL\\PLOVAN"));
    EXPECT_EQ(link_.authCalls, 1);
    // The new user id alone forces a second authentication, again with the stored password.
    EXPECT_TRUE(UpdateCacheValues(c, "APP", "U2", "MD", "CMF1", "", 900, "TK", "", "\\Software\\QEL\\PLOVAN"));
    EXPECT_EQ(link_.authCalls, 2);
    EXPECT_EQ(link_.lastAuth.at(2), "PW");
    link_.authResult = false;
    EXPECT_FALSE(UpdateCacheValues(c, "APP", "U3", "MD", "CMF1", "", 900, "TK", "PW", ""));
    EXPECT_TRUE(c.AuthFailed);
    // Errors inside give False.
    link_.fail = true;
    // The empty password makes the call ask the library, which now throws; the caller sees only
    // False.
    EXPECT_FALSE(UpdateCacheValues(c, "APP", "U3", "MD", "CMF1", "", 900, "TK", "", "X"));
}

TEST_F(CacheTest, TokenExpiresWithTheClock) {
    TCacheValues& c = CacheValues();
    c.SetExpirySeconds(1800);
    // Setting a period does not start the timer while there is no token to expire.
    EXPECT_FALSE(c.ExpiryTimerRunning());
    c.SetToken("T1");
    EXPECT_TRUE(c.ExpiryTimerRunning());
    // The period ends at exactly 1800 seconds: after 1799 the token is still there, and one second
    // more empties it. PollExpiry is called by hand because no event loop runs here.
    clock_->advanceSecs(1799);
    c.PollExpiry();
    EXPECT_EQ(c.Token, "T1");
    clock_->advanceSecs(1);
    c.PollExpiry();
    EXPECT_EQ(c.Token, "");
    EXPECT_TRUE(c.ExpiryTimerRunning()); // keeps running after it fired
    // A new token is emptied at the next tick, not a full period later.
    clock_->advanceSecs(600);
    // The period runs on from the last expiry, not from the new token. T2 arrives 600 seconds into
    // it, so it is gone after another 1200 instead of 1800.
    c.SetToken("T2");
    clock_->advanceSecs(1200);
    c.PollExpiry();
    EXPECT_EQ(c.Token, "");
    // Stored directly, a token does not restart a stopped timer.
    c.SetExpirySeconds(1800); // finds the token empty: stops
    EXPECT_FALSE(c.ExpiryTimerRunning());
    c.Token = "T3";
    clock_->advanceSecs(5000);
    c.PollExpiry();
    EXPECT_EQ(c.Token, "T3");
    // With period 0 the token never expires.
    c.SetExpirySeconds(0);
    c.SetToken("T4");
    EXPECT_FALSE(c.ExpiryTimerRunning());
    clock_->advanceSecs(100000);
    c.PollExpiry();
    EXPECT_EQ(c.Token, "T4");
}

TEST_F(CacheTest, DailyProcessingRenewsTheTokenAroundTheSession) {
    TCacheValues& c = CacheValues();
    c.SetCMF("CMF1");
    c.SetUserID("U1");
    c.SetPassword("PW");
    QString token;
    // Without the daily flag GetToken hands out what is stored, even an empty token, and does not
    // touch the library.
    c.GetToken(token); // outside the daily processing: as it is
    EXPECT_EQ(token, "");
    EXPECT_TRUE(link_.events.isEmpty());
    InDailyProcessing = true;
    c.GetToken(token);
    EXPECT_EQ(token, "TOKEN1");
    // The session is closed before authenticating and opened again afterwards, so the order of
    // these events matters as much as their number. Fetching the token itself leaves no event.
    EXPECT_EQ(link_.events, (QStringList{"close", "close", "auth", "open1", "open1"}));
    link_.events.clear();
    c.GetToken(token); // a token is there: nothing renewed
    EXPECT_TRUE(link_.events.isEmpty());
}

TEST_F(CacheTest, RenewalOnAWorkerStartsTheTimerOnTheGuiThread) {
    // The timer is started through the application object's thread, so the test needs a running
    // application instance.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // A cache of its own with a period of 1800 seconds, separate from the shared one that the
    // fixture resets.
    TCacheValues c(QString(), QString(), QString(), QString(), QString(), 1800, QString(), QString(), QString());
    auto timers = [] {
        int active = 0;
        // Counts active timers with a one second interval directly under the application.
        // Comparing with the count taken beforehand keeps timers of other owners out of the
        // result.
        for (QTimer* t : QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            active += t->isActive() && t->interval() == 1000;
        return active;
    };
    const int before = timers();
    std::thread worker([&] { c.SetToken("RENEWED"); });
    worker.join();
    // This is already true before the posted start has run, so it reflects the cache's own state
    // and not that of the QTimer.
    EXPECT_TRUE(c.ExpiryTimerRunning());
    QCoreApplication::processEvents(); // the posted start runs on this thread
    EXPECT_EQ(timers(), before + 1);
    // Polling and a renewal on a worker at the same time keep one token.
    std::thread renewer([&] {
        // The clock stands still, so no poll can find a token expired. Whatever the interleaving,
        // the last token set, T199, must remain.
        for (int i = 0; i < 200; ++i)
            c.SetToken(QStringLiteral("T%1").arg(i));
    });
    for (int i = 0; i < 200; ++i)
        c.PollExpiry();
    // The join comes before the token is read, so the final check does not race with the renewer.
    renewer.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.Token, "T199");
}
