// The first issue of a temporary tag the host would issue expired is
// refused, with the dates and what to correct; one still running, a deal of
// another type and a tag already issued (complete, void, in correction) are
// not. One table of deals, all on 12/17/2026.
#include "core/data/TempTagExpiry.h"

#include <gtest/gtest.h>

namespace {

// The day is passed in instead of read from the clock, so the rows near the limit keep their
// result whenever the test runs.
const QDate kToday(2026, 12, 17);

// Takes both dates as the message shows them, MM/DD/YYYY, while the table holds the deal's dates
// as YYYYMMDD.
QString sixtyDayRefusal(const char* expires, const char* delivered) {
    return QStringLiteral("This tag cannot be issued: it would expire on %1, which is not after today; a 60 Day Temp "
                          "Tag runs 60 days from the delivery date, %2. Correct the Delivery Date on the Owner page "
                          "and send the deal again.")
        .arg(QLatin1String(expires), QLatin1String(delivered));
}

} // namespace

TEST(TempTagExpiry, TheFirstIssueOfATagExpiredByThenIsRefused) {
    const struct {
        const char* what;
        // The type sets the length: X counts 60 days, XI 14, so 12/01/2026 gives 12/15/2026. N is
        // not refused even with a delivery in 2021.
        const char* type;
        // T, X and Y carry the same dates that are refused under N, so only the status can let
        // them pass.
        const char* status;
        // The limit lies between two rows: 10/18/2026 plus 60 days is 12/17/2026, today, and
        // refused; 10/19/2026 gives 12/18/2026 and passes.
        const char* delivery;
        // When filled, this date wins over the one counted from the delivery: 12/01/2026 would run
        // to 01/30/2027, yet the stored 11/30/2026 is refused. It also counts without a delivery
        // date.
        const char* expiration;
        // The whole text is compared, so a change of wording fails here too; {} expects an empty
        // string, no refusal.
        QString refusal;
    } cases[] = {
        {"imported years after its delivery", "X", "J", "20210704", "", sixtyDayRefusal("09/02/2021", "07/04/2021")},
        {"ready, its expiration stored from the delivery", "X", "N", "20210704", "20210902",
         sixtyDayRefusal("09/02/2021", "07/04/2021")},
        {"expiring today", "X", "N", "20261018", "", sixtyDayRefusal("12/17/2026", "10/18/2026")},
        {"running until tomorrow", "X", "N", "20261019", "", {}},
        {"delivered today", "X", "O", "20261217", "", {}},
        {"no delivery date (the host takes the day of issue)", "X", "N", "", "", {}},
        {"a stored expiration that ran out although the delivery did not", "X", "N", "20261201", "20261130",
         sixtyDayRefusal("11/30/2026", "12/01/2026")},
        {"in-transit, 14 days run out", "XI", "N", "20261201", "",
         QStringLiteral("This tag cannot be issued: it would expire on 12/15/2026, which is not after today; an "
                        "In-Transit tag runs 14 days from the delivery date, 12/01/2026. Correct the Delivery Date "
                        "on the Owner page and send the deal again.")},
        {"in-transit still running", "XI", "I", "20261210", "", {}},
        {"an expiration without a delivery date", "XI", "R", "", "20261101",
         QStringLiteral("This tag cannot be issued: it would expire on 11/01/2026, which is not after today. Correct "
                        "the Delivery Date on the Owner page and send the deal again.")},
        {"a sent deal waiting for its second send", "X", "P", "20210704", "", sixtyDayRefusal("09/02/2021", "07/04/2021")},
        {"complete: the tag was issued", "X", "T", "20210704", "20210902", {}},
        {"void", "X", "X", "20210704", "20210902", {}},
        {"in correction", "X", "Y", "20210704", "20210902", {}},
        {"a title registration", "N", "N", "20210704", "", {}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the loop goes on after a failed EXPECT_EQ.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TempTagExpiry::FirstIssueRefusal(c.type, c.status, c.delivery, c.expiration, kToday), c.refusal);
    }
}
