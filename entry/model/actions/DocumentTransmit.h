#pragma once

#include <QString>
#include <functional>

class DealSession;
class RegEntryController;
class TRegDataModule;

// "Submit Docs" and "Mark Docs": report a deal's documents to the state
// through the host. The host calls are given by the window (the host layer
// lies above this one); each returns the host's result text.
class DocumentTransmit {
public:
    struct Host {
        // THost::SubmitDocuments / THost::MarkDocumentsProvided (control, reference).
        std::function<QString(const QString& control, const QString& reference)> submit;
        std::function<QString(const QString& control, const QString& reference)> mark;
    };

    DocumentTransmit(DealSession& session, RegEntryController& controller, TRegDataModule& dataModule, Host host);

    // Submits the pages of `control` (the frame holds `pageCount` pages).
    void DocumentTransmitBtnClick(const QString& control, int pageCount);
    // After a Yes, reports that the dealer gave the documents to the state.
    void ManualDocumentTransmitBtnClick(const QString& control);

private:
    // Sets the deal's VehWeightOverride to "2" (documents reported).
    void markReported();
    QString replyMsg2() const;

    DealSession& session_;
    RegEntryController& controller_;
    TRegDataModule& dm_;
    Host host_;
};
