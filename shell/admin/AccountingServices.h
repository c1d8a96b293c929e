#pragma once

#include "dealer/accounting/TAcctPosting.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TLogFile;

// What the main window, the table repair, the purges and the nightly run need
// of the accounting module. The accounting set-up registers its data module
// here; until then every entry is unset and the defaults below apply (the
// interface counts as switched off, nothing is posted or purged).
struct AccountingServices {
    // The accounting interface is switched on (default false).
    std::function<bool()> InterfaceEnabled;
    // Postings run overnight (default false).
    std::function<bool()> PostsOvernight;
    // The captions of the required dealer-system settings the active company
    // leaves empty for the station's system when it posts at night (default
    // none): such a company is not posted.
    std::function<QStringList()> MissingSettings;
    // Deletes postings older than AcctPurgeDays of the company (by its QEL
    // code), writing its own lines to the log.
    std::function<void(const QString& companyCode, TLogFile& log)> PurgePostingStatus;
    // Closes and reopens the accounting tables around table work.
    std::function<void()> CloseTables;
    std::function<void()> OpenTables;
    // Switches the accounting commands on or off after the interface setting
    // changed (the Options dialog calls it on OK).
    std::function<void()> UpdateEnabled;
    // The nightly posting of the company (by its QEL code) for the posting
    // date "mm/dd/yyyy", unattended, writing its own lines to the log; what
    // it came to. A date the company has already posted counts as posted (a
    // resumed nightly run may call it again for the same date). Unset:
    // nothing is posted and the nightly run names the step as failed,
    // "Accounting posting is not installed".
    std::function<PostingOutcome(const QString& companyCode, const QString& postingDate, TLogFile& log)> PostDay;
};

// The registered services (empty until the accounting module registers).
AccountingServices& Accounting();

// Convenience calls with the defaults applied.
bool AccountingInterfaceEnabled();
void AccountingCloseTables();
void AccountingOpenTables();
void AccountingUpdateEnabled();
