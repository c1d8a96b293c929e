#pragma once

#include <QString>
#include <functional>

class RegEntryController;
class RunDealCursor;

// "Submit Docs" and "Mark Docs": report a deal's documents to the state
// through the host. The host calls are given by the window (the host layer
// lies above this one); each returns the host's result text. The deal is
// read and marked by its key through a cursor of its own (RunDealCursor),
// never the windows' deal cursor, which the host exchange lets them move.
class DocumentTransmit {
public:
    struct Host {
        // THost::SubmitDocuments / THost::MarkDocumentsProvided (control, reference).
        std::function<QString(const QString& control, const QString& reference)> submit;
        std::function<QString(const QString& control, const QString& reference)> mark;
    };

    DocumentTransmit(RegEntryController& controller, Host host);

    // Submits the pages of `control` (the frame holds `pageCount` pages).
    void DocumentTransmitBtnClick(const QString& control, int pageCount);
    // After a Yes, reports that the dealer gave the documents to the state.
    void ManualDocumentTransmitBtnClick(const QString& control);

private:
    // Sets the VehWeightOverride of the deal `deal` stands on to "2"
    // (documents reported).
    static void markReported(RunDealCursor& deal);
    QString replyMsg2() const;

    RegEntryController& controller_;
    Host host_;
};
