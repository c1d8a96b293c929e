#pragma once

#include <QString>
#include <functional>

// What the core asks of the layers above it (host exchange, web services,
// dialogs; the main window's own services are MainWindowServices). The upper layers register these at start-up; a hook
// that is not registered falls back to the stated default.
struct CoreHooks {
    // The daily processing runs (the credential cache's flag; default: false).
    std::function<bool()> inDailyProcessing;
    // The open registration and inquiry list windows re-read their rows.
    std::function<void()> refreshRegistrationList;
    std::function<void()> refreshInquiryList;
    // The "Change Control Number" dialog: proposes a number for `control`,
    // lets the clerk edit it; true with `control` replaced on OK.
    std::function<bool(const QString& oldPlateTagCode, const QString& newPlateTagCode, QString& control)>
        changeControlNumber;
    // Asks the document-imaging service for a deal's bundle: the bundle id and
    // the number of files it holds. Throws on a failed call.
    struct Bundle {
        QString bundleId;
        QString fileCount;
    };
    std::function<Bundle(const QString& control)> queryDocumentBundle;

    bool isInDailyProcessing() const { return inDailyProcessing && inDailyProcessing(); }
};

// The hooks of this program.
CoreHooks& Hooks();
