#pragma once

#include <QObject>
#include <QString>

class DocImagingFrame;
class RegEntryWindow;

// The Documents page of the entry window: it holds the document-imaging frame
// (when one is registered), loads the shown deal into it when the page is
// opened or a deal is shown on it, and wraps the frame's Scan, Save and
// Delete buttons (the 30-page limit and the save messages).
class DocumentsSheet : public QObject {
    Q_OBJECT
public:
    DocumentsSheet(RegEntryWindow& window, DocImagingFrame* frame);

    // Places the frame on the window's Documents page; returns the sheet
    // (owned by the window).
    static DocumentsSheet* Install(RegEntryWindow& window);

    DocImagingFrame* frame() const { return frame_; }
    // Loads the shown deal unless the frame holds it already.
    void LoadShownDeal();
    // The wrappers of the frame's buttons.
    void ScanClick();
    void SaveImagesClick();
    void DeleteClick();

private:
    bool documentsPageShown() const;

    RegEntryWindow& window_;
    DocImagingFrame* frame_;
    QString loadedControl_;
};
