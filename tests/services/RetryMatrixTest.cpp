// The two wrapper levels through the stand-in's controls: each branch of the
// ticket and token renewal, at most four library calls per request.
#include "platform/Clock.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TJyvParams.h"
#include "services/web/TKuxParams.h"
#include "services/web/TQuzParams.h"
#include "services/web/TVinParams.h"
#include "tests/services/ServicesFixture.h"

#include <QDir>
#include <functional>

namespace {

struct Outcome {
    QString status;
    int calls = 0;
};

// One operation driven through its outer wrapper.
struct Operation {
    const char* name;
    std::function<Outcome(TCacheValues&, const QString& dataRoot)> run;
};

// The test parameters are indices into this table, so a new row joins the matrix by itself. Names
// must be unique and free of spaces, since they become part of the test names.
const Operation kOperations[] = {
    {"VinData",
     [](TCacheValues& c, const QString&) {
         TVinParams p(c);
         p.VIN() = "4T1B11HK5KU123456";
         const int calls = p.Execute();
         return Outcome{p.Status(), calls};
     }},
    {"Posting",
     [](TCacheValues& c, const QString& root) {
         // The request file has to exist before Post, which is given only its path.
         testing_support::writeFile(root + "/journal.xml", "<Journal><Entry/></Journal>");
         TKuxParams p(c);
         p.RequestFile() = root + "/journal.xml";
         p.ReplyFile() = root + "/reply.xml";
         const int calls = p.Post();
         return Outcome{p.Status(), calls};
     }},
    {"DealImport",
     [](TCacheValues& c, const QString&) {
         TQuzParams p(c);
         p.DmsType() = "GEN";
         p.StoreID() = "D1234";
         p.DealNumbers() = "10452";
         p.KeyField() = "DealNumber";
         const int calls = p.ImportDeals();
         return Outcome{p.Status(), calls};
     }},
    {"DocumentImages",
     [](TCacheValues& c, const QString&) {
         TDOCIMAGINGParams p(c);
         p.Control() = "A1000001";
         const int calls = p.QueryBundle();
         return Outcome{p.Status(), calls};
     }},
    {"TitleServiceSignOn",
     [](TCacheValues& c, const QString&) {
         TJyvParams p(c);
         p.ClientId() = JyvClientIdTest;
         p.OpenSite = 1;
         const int calls = p.Send();
         return Outcome{p.Status(), calls};
     }},
};

struct Branch {
    const char* name;
    std::function<void(WebServiceStandIn&, TCacheValues&)> arrange;
    int calls;
    const char* status;
    bool tokenKept; // the cache still holds a token afterwards
    bool box;       // a failure box was shown
};

// The counts show the order of renewal. An expired ticket costs one repeat, 2 calls; an expired
// token costs two, 3 calls, since the repeat with a new ticket fails as well. Nine refused
// authentications outlast the limit of 4, so the request ends with status "1", a box and no token
// in the cache. A thrown error or an ineffective answer is not repeated and leaves the token
// alone.
const Branch kBranches[] = {
    {"clean", [](WebServiceStandIn&, TCacheValues&) {}, 1, "0", true, false},
    {"ticketExpired", [](WebServiceStandIn& s, TCacheValues& c) { s.ExpireTicket(c.Ticket); }, 2, "0", true, false},
    {"tokenExpired", [](WebServiceStandIn& s, TCacheValues& c) { s.ExpireToken(c.Token); }, 3, "0", true, false},
    {"twoAuthFailures", [](WebServiceStandIn& s, TCacheValues&) { s.FailNextAuthentications(2); }, 3, "0", true,
     false},
    {"authFailsAtBothLevels", [](WebServiceStandIn& s, TCacheValues&) { s.FailNextAuthentications(9); }, 4, "1",
     false, true},
    {"libraryThrows", [](WebServiceStandIn& s, TCacheValues&) { s.ThrowOnNextCall(); }, 1, "1", true, true},
    {"ineffective",
     [](WebServiceStandIn& s, TCacheValues&) {
         // Marks the whole range of operations up to OpCount, so this row works for whichever
         // service it is paired with.
         for (int op = 0; op < WebServiceStandIn::OpCount; ++op)
             s.SetIneffective(static_cast<WebServiceStandIn::Op>(op), true);
     },
     1, "3", true, false},
    // No user: the call fails and nothing is renewed; never reported as success.
    {"incompleteIdentity", [](WebServiceStandIn&, TCacheValues& c) { c.UserID.clear(); }, 1, "1", true, true},
};

class RetryMatrix : public ServicesFixture,
                    public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(RetryMatrix, CallsStatusTokenAndBox) {
    const Operation& op = kOperations[std::get<0>(GetParam())];
    const Branch& branch = kBranches[std::get<1>(GetParam())];
    TCacheValues& cache = logOn();
    ASSERT_FALSE(cache.Token.isEmpty());
    ASSERT_FALSE(cache.Ticket.isEmpty());
    branch.arrange(stand_, cache);

    const Outcome outcome = op.run(cache, root_.path());

    EXPECT_EQ(outcome.calls, branch.calls);
    EXPECT_EQ(stand_.TotalCalls(), branch.calls);
    // Holds the table to the limit too: a row that expected 5 calls could pass the two checks
    // above but fails here.
    EXPECT_LE(stand_.TotalCalls(), 4);
    EXPECT_EQ(outcome.status.toStdString(), branch.status);
    EXPECT_EQ(!cache.Token.isEmpty(), branch.tokenKept);
    EXPECT_EQ(!boxes().isEmpty(), branch.box) << boxes().join(" | ").toStdString();
}

// Joins the two names by index: parameters (0, 1) give VinData_ticketExpired.
std::string matrixName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(kOperations[std::get<0>(info.param)].name) + "_" + kBranches[std::get<1>(info.param)].name;
}

// Range leaves out its upper end, so 5 operations and 8 branches give indices 0 to 4 and 0 to 7,
// 40 tests in all. Operations come first because the test and matrixName read them from tuple
// element 0.
INSTANTIATE_TEST_SUITE_P(Wrappers, RetryMatrix,
                         ::testing::Combine(::testing::Range(0, int(std::size(kOperations))),
                                            ::testing::Range(0, int(std::size(kBranches)))),
                         matrixName);

// The renewed token and ticket reach the cache and the next request uses them
// without renewing again.
TEST_F(ServicesFixture, RenewedIdentityIsKeptForTheNextRequest) {
    TCacheValues& cache = logOn();
    // Copies, since the request replaces the values in the cache itself.
    const QString oldToken = cache.Token, oldTicket = cache.Ticket;
    stand_.ExpireToken(oldToken);
    stand_.ExpireTicket(oldTicket);
    {
        TVinParams p(cache);
        p.VIN() = "4T1B11HK5KU123456";
        EXPECT_EQ(p.Execute(), 3);
        EXPECT_EQ(p.Status(), "0");
    }
    EXPECT_NE(cache.Token, oldToken);
    EXPECT_NE(cache.Ticket, oldTicket);
    // An empty ticket would also differ from the old one, so the check above is not enough.
    EXPECT_FALSE(cache.Ticket.isEmpty());
    TVinParams again(cache);
    again.VIN() = "4T1B11HK5KU123456";
    // A stale ticket would need at least 2 calls.
    EXPECT_EQ(again.Execute(), 1);
}

// A cache without expiry sends no token; the ticket proves the identity.
TEST_F(ServicesFixture, NoExpiryMeansNoTokenBeforeTheCall) {
    TCacheValues& cache = logOn(0);
    TQuzParams p(cache);
    p.DmsType() = "GEN";
    p.StoreID() = "D1234";
    p.DealNumbers() = "10452";
    p.KeyField() = "DealNumber";
    EXPECT_EQ(p.ImportDeals(), 1);
    EXPECT_TRUE(cache.Token.isEmpty());
    // Slots count from 1 and the list from 0, so slot 17 sits at index 16.
    EXPECT_TRUE(stand_.Requests().first().values.value(17 - 1).isEmpty());
    EXPECT_TRUE(p.Success);
}

// Centralized inventory: one level, token renewal only.
struct CiBranch {
    const char* name;
    std::function<void(WebServiceStandIn&, TCacheValues&)> arrange;
    int calls;
    const char* resultCode;
    int lines;
};

class CentralizedInventoryMatrix : public ServicesFixture, public ::testing::WithParamInterface<CiBranch> {};

TEST_P(CentralizedInventoryMatrix, CallsAndResult) {
    // Set before the test data, so the change and the requested range use the same day even if the
    // real date turns meanwhile.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    TCacheValues& cache = logOn();
    const QDate today = clock->today();
    stand_.AddInventoryChange(today, "R", 25, "1AB0001", "1AB0025", "PL");
    GetParam().arrange(stand_, cache);
    TCIParams p(cache);
    p.RequestType = 5;
    // Asks for 20260313 to 20260314. The change lies on the last day, so the clean row's one line
    // also shows that the end date counts.
    p.FromDate() = today.addDays(-1).toString("yyyyMMdd");
    p.ToDate() = today.toString("yyyyMMdd");
    p.RequestChanges(true);
    EXPECT_EQ(stand_.TotalCalls(), GetParam().calls);
    EXPECT_EQ(p.ResultCode().toStdString(), GetParam().resultCode);
    EXPECT_EQ(p.ResultList.size(), GetParam().lines);
    EXPECT_TRUE(boxes().isEmpty()); // silent
}

// With a single level the limit is 2 calls; five refused authentications outlast it.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, CentralizedInventoryMatrix,
    ::testing::Values(
        CiBranch{"clean", [](WebServiceStandIn&, TCacheValues&) {}, 1, "0", 1},
        CiBranch{"tokenExpired", [](WebServiceStandIn& s, TCacheValues& c) { s.ExpireToken(c.Token); }, 2, "0", 1},
        CiBranch{"authFailsTwice", [](WebServiceStandIn& s, TCacheValues&) { s.FailNextAuthentications(5); }, 2,
                 "1", 0},
        CiBranch{"incompleteIdentity", [](WebServiceStandIn&, TCacheValues& c) { c.AppCredential.clear(); }, 1, "1",
                 0}),
    [](const ::testing::TestParamInfo<CiBranch>& info) { return std::string(info.param.name); });

// The two-level wrappers turn a thrown library error into status "1" and a box; this one lets it
// through. The parameters stay readable afterwards, as the CMF check shows.
TEST_F(ServicesFixture, CentralizedInventoryErrorPassesToTheCaller) {
    TCacheValues& cache = logOn();
    stand_.ThrowOnNextCall("link down");
    TCIParams p(cache);
    p.RequestType = 5;
    EXPECT_THROW(p.RequestChanges(true), WebServiceError);
    EXPECT_EQ(p.CMF(), cache.CMF);
}

} // namespace
