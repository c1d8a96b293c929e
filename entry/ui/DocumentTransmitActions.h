#pragma once

#include <QObject>
#include <memory>

class DocumentTransmit;
class QAction;
class QToolButton;
class RegEntryWindow;

// The toolbar's "Submit Docs" (DocumentTransmitBtn) and "Mark Docs"
// (ManualDocumentTransmitBtn) over THost.SubmitDocuments and
// THost.MarkDocumentsProvided. Submit Docs is enabled while the shown deal's
// pages are stored at the service; both are hidden at a station of type 1.
class DocumentTransmitActions : public QObject {
    Q_OBJECT
public:
    explicit DocumentTransmitActions(RegEntryWindow& window);
    ~DocumentTransmitActions() override;

    DocumentTransmit& model() { return *model_; }
    void DocumentTransmitBtnClick();
    void ManualDocumentTransmitBtnClick();
    void refresh();

    QAction* actDocumentTransmit;
    QAction* actManualDocumentTransmit;
    QToolButton* DocumentTransmitBtn;
    QToolButton* ManualDocumentTransmitBtn;

private:
    RegEntryWindow& window_;
    std::unique_ptr<DocumentTransmit> model_;
};
