#pragma once

#include "platform/db/Table.h"

#include <QString>

// A run's own cursor on the company's deals: the deal table (Regt) and the
// deal's detail row (Regt2) following it, wired with the rules of the deal
// tables (TRegDataModule::WireDealCursor).
//
// Each run owns what it writes. A run - Transmit and every step of it, the
// entry form's Transmit and fee estimate, a back-out, a recovery, the
// conversion of a temporary tag, the nightly run - finds its deal by key
// here and reads and writes it here, never through the cursor the windows
// move (core/shown/ShownDeal.h, which a run's room cannot reach: the build
// refuses its header there). A question to the clerk, the
// host exchange's pump or a wait between two steps of a run lets the
// window's events run, and a window may stand its own cursor on another deal
// meanwhile; nothing but the run moves this cursor, as SQLite gives each
// statement its own position. So a question or a pump added between two
// steps can never move what the run writes next. A run that works on
// several deals moves its cursor itself (Find), and a dialog of a run reads
// the deal it is about by key through a cursor of its own.
//
// Like every table cursor it holds no statement open between calls and
// sees what other cursors and stations wrote when it next moves or edits;
// the windows see the run's writes when they next read the deal. The detail
// row an edit of the deal started is written with the deal (the windows'
// cursor writes it when it next moves). GUI thread.
class RunDealCursor {
public:
    // Closed; opened by the first Find.
    RunDealCursor();
    // Stands on the deal `control` when the company holds it (Found()).
    explicit RunDealCursor(const QString& control);
    ~RunDealCursor();
    RunDealCursor(const RunDealCursor&) = delete;
    RunDealCursor& operator=(const RunDealCursor&) = delete;

    // Stands on the deal `control`, opening the cursor first; false, the
    // cursor where it stood, when the company holds no such deal (an empty
    // number included).
    bool Find(const QString& control);
    // The deal `control` is the one it stands on.
    bool Found(const QString& control) const;

    // The deal row and its detail row. Open after the first Find.
    db::Table& Deal() { return deal_; }
    const db::Table& Deal() const { return deal_; }
    db::Table& Detail() { return detail_; }

private:
    db::Table deal_;
    db::Table detail_;
};
