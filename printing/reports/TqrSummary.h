#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <cstdint>

// The dealership register of the daily report set (report kind 25,
// "Summary.rpt", letter landscape): every completed deal of the period with
// its excise tax, dealer discount, fees and the amount owed to the Motor
// Vehicle Administration; subtotals per transaction date and per EFT date,
// report totals per EFT date, which starts a new page. The rows come ordered
// by fee class (Warranty) within a date; the first deal that is no longer of
// a title class after title deals is set off by a dashed line.
class TqrSummary : public TPrintoutForm {
public:
    explicit TqrSummary(TdmReport& hub);

    enum Level { TransactionDate = 0, EftDate = 1, Report = 2 };
    enum Amount { ExciseTax = 0, Discount = 1, Fees = 2, Owed = 3 };
    // Per level (64-bit; a value outside the 32-bit range ends the run naming it).
    std::int64_t Count[3] = {0, 0, 0};
    std::int64_t Sums[3][4] = {};

    // The fee class of a Warranty value: its first two characters, "ZZ" when
    // it has fewer.
    static QString FeeClassOf(const QString& warranty);
    // The classes "A1" to "A5".
    static bool IsTitleClass(const QString& feeClass);

private:
    QString field(const QString& name) const;
    void buildHeader();
    void buildGroups();
    void buildDetail();
    void resetLevel(int level);
    void computeRow();

    std::int64_t row_[4] = {};
    QString lastTransactionDate_, lastEftDate_;
    bool inTitleBlock_ = false, leavingTitleBlock_ = false;
};
