#pragma once

#include <QObject>
#include <QString>

class DocImagingFrame;
class DocumentLoader;
class RegEntryWindow;

// The Documents page of the entry window: it holds the document-imaging frame
// (when one is registered), loads every shown deal into it in the background
// (DocumentLoader), shows on the Documents tab whether the deal's pages are
// stored at the service, and wraps the frame's Scan, Save and Delete buttons
// (the 30-page limit and the save messages).
class DocumentsSheet : public QObject {
    Q_OBJECT
public:
    DocumentsSheet(RegEntryWindow& window, DocImagingFrame* frame);

    // Places the frame on the window's Documents page; returns the sheet
    // (owned by the window).
    static DocumentsSheet* Install(RegEntryWindow& window);

    DocImagingFrame* frame() const { return frame_; }
    DocumentLoader* loader() const { return loader_; }
    // Loads the shown deal in the background unless it is loaded or loading,
    // and marks the tab and Submit Docs for the deal now shown.
    void LoadShownDeal();
    // Shows on the Documents tab whether the frame holds the shown deal's
    // stored bundle (image 11, Submit Docs enabled) or not (image 10,
    // disabled).
    void DocValControls0Validate();
    // The wrappers of the frame's buttons.
    void ScanClick();
    void SaveImagesClick();
    void DeleteClick();

private:
    bool documentsPageShown() const;

    RegEntryWindow& window_;
    DocImagingFrame* frame_;
    DocumentLoader* loader_ = nullptr;
};
