#pragma once

#include "host/workflow/newreg/RegNewRules.h"

#include <QString>
#include <QStringList>

// The table work of the "New Transaction" dialog: the preload (inquiry rows
// in InquiryReg.db, the host exchange, the success test, the print-out of the
// answers) and Done (the deal's row made or completed, found and written by
// its key through a deal cursor of its own). No widgets: the dialog calls it
// and shows the outcome.
//
// Two stations share the company's tables: the preload removes and reads only
// the inquiry rows of its own control number (references control number +
// "O"/"V"), never another station's pending preload; every value is bound.
class TRegNewDeal {
public:
    // Whether Regt.db holds a deal with `control`.
    static bool DealExists(const QString& control);

    struct PreloadOutcome {
        bool success = false;
        // One text per inquiry that failed with messages: "Inquiry <ref>
        // failed with the following messages: ", an empty line, Msg1, Msg2 ...
        QStringList errors;
    };
    // Runs the preload of `s` (its control number and preload fields);
    // `preloadPrint` 1 prints the answers, 2 previews them, 0 skips. The deal
    // is not completed here (the dialog runs Done on success).
    static PreloadOutcome Preload(const RegNew::State& s, int preloadPrint);

    // Makes the deal of `s.control` by its type's row maker, writes the
    // type's values and, with `fastEntry`, the fast-entry values and the
    // decode of a 17-character fast-entry VIN. `preloaded` marks a Done that
    // follows a successful preload. A deal of that number that exists is
    // written to only when `completeExisting` (the dialog's own preload made
    // it); otherwise nothing is written and the answer is false: the number
    // names a deal that is not this dialog's to change.
    static bool Done(const RegNew::State& s, bool preloaded, bool fastEntry, bool completeExisting);

    // What the clerk is told when the number names a deal that exists.
    static constexpr const char* ExistingDealText =
        "Control number %1 is already used by a deal. No new deal was made and nothing of that deal was "
        "changed; it is opened instead.";
};
