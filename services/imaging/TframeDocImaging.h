#pragma once

#include "host/DocImagingServices.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/DocPageList.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/TDocImageSetting.h"

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRubberBand;
class QSlider;
class QToolButton;

// The pages of one deal: a thumbnail list (IEMVImageView) and a viewer
// (IEVImageLoader) in which the selected page is turned and cropped, with the
// buttons to import, delete, save, reorder and page through. A load is a
// fetch step (DocImageStore::Fetch, safe on a worker) and a show step (Show,
// GUI thread). The Scan, Delete and Save buttons are wired by the form that
// holds the frame (DocImagingFrame::button), or by the frame itself when it
// stands alone.
class TframeDocImaging : public QWidget, public DocImagingFrame {
    Q_OBJECT
public:
    explicit TframeDocImaging(QWidget* parent = nullptr, bool wireOwnButtons = false);
    ~TframeDocImaging() override;

    // ---- DocImagingFrame -------------------------------------------------
    QWidget* widget() override { return this; }
    void LoadTransaction(const QString& baseDir, const QString& control) override;
    void bbScanClick() override;
    void bbDeleteClick() override;
    void bbSaveImagesClick() override;
    QAbstractButton* button(Button which) override;
    int PageCount() const override { return list_.count(); }
    QString Control() const override { return control_; }
    QString BundleID() const override { return bundleId_; }
    bool SaveOk() const override { return saveOk_; }
    QString SaveMessage() const override { return saveMessage_; }
    void SetCancelled(bool cancelled) override { cancelled_ = cancelled; }
    ShowStep FetchStep(const QString& baseDir, const QString& control, const std::atomic<bool>& cancelled) override;
    bool Busy() const override { return cancelled_; }

    // The fetch step on its own (no widget, no table): for a worker.
    static DocImageStore::FetchResult Fetch(const QString& baseDir, const QString& control,
                                            const std::atomic<bool>& cancelled);
    // The show step: fills list and viewer, writes the deal rows.
    void Show(const QString& baseDir, const QString& control, const DocImageStore::FetchResult& fetched);

    // Imports files (PDF, TIFF, other images) at the insertion place.
    void ImportFiles(const QStringList& files);
    // The temporary TIFF of a PDF's pages (empty: not converted).
    static QString ConvertPdfToTempTiff(const QString& pdfFile, QString* message = nullptr);
    // The folder of the companion library that converts PDF files (empty:
    // the program's own folder); a test points it at the built program.
    static QString companionDir;

    const DocPageList& pages() const { return list_; }
    const TDocImageSetting& settings() const { return settings_; }
    // The image the viewer shows (with its edits not yet applied).
    const QImage& viewerImage() const { return viewerImage_; }
    int ScanDpi = 0;
    // Opens the scanner options for a data root (modal); a test replaces it.
    static std::function<void(const QString&)> optionsDialog;
    // With "Scanner dialog visible": asks the settings of one scan (device
    // entry, what it offers, the choice to change); false scans nothing. A
    // test replaces it.
    static std::function<bool(const QString&, const plat::ScannerCaps&, DocScanRules::ScanChoice&)> scanDialog;

    // ---- the frame's handlers ---------------------------------------------
    void bbFileClick();
    // Asks for the printer, then prints the selected page.
    void bbPrintClick();
    // Prints the selected page on `printer`; false (message shown) on failure.
    bool PrintSelectedPage(const QString& printer);
    void bbUpClick();
    void bbDownClick();
    void edCurrentPageEnter();
    void btnZoomOutClick();
    void bbZoomResetClick();
    void bbZoomInClick();
    void trkRotateChange(int position);
    void bbRotateLeftClick();
    void bbRotateRightClick();
    void bbCropClick();
    void bbApplyEditsClick();
    void bbUndoClick();
    void bbMoveUpClick();
    void bbMoveDownClick();
    void IEMVImageViewImageSelect(int index);
    // The crop selection in image pixels (from the mouse, or set by a test).
    void setCropSelection(const QRect& rect);
    bool cropping() const { return cropping_; }

    QListWidget* IEMVImageView;
    QGraphicsView* IEVImageLoader;
    QPushButton* bbScan;
    QPushButton* bbFile;
    QPushButton* bbDelete;
    QPushButton* bbSaveImages;
    QPushButton* bbPrint;
    QToolButton* bbUp;
    QToolButton* bbDown;
    QLineEdit* edCurrentPage;
    QLabel* edImgCount;
    QToolButton* btnZoomOut;
    QToolButton* bbZoomReset;
    QToolButton* bbZoomIn;
    QSlider* trkRotate;
    QLabel* lblRotate;
    QToolButton* bbRotateLeft;
    QToolButton* bbRotateRight;
    QToolButton* bbCrop;
    QToolButton* bbApplyEdits;
    QToolButton* bbUndo;
    QToolButton* bbMoveUp;
    QToolButton* bbMoveDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi(bool wireOwnButtons);
    void refreshList();
    void refreshThumb(int index);
    void showViewer();
    void clearViewer();
    void setViewerImage(const QImage& image);
    void endMouseMode();
    void insertImported(const QList<DocImagePage>& batch);
    QSet<QString> folderFilesUpper() const;

    QString baseDir_;
    QString control_;
    QString bundleId_;
    TDocImageSetting settings_;
    std::atomic<bool> cancelled_{false};
    bool saveOk_ = false;
    QString saveMessage_;
    DocPageList list_;
    bool syncing_ = false;

    QGraphicsScene* scene_ = nullptr;
    QGraphicsPixmapItem* pixmapItem_ = nullptr;
    QImage viewerImage_;
    QList<QImage> undo_;
    bool cropping_ = false;
    QRect cropRect_;
    QRubberBand* rubber_ = nullptr;
    QPoint dragOrigin_;
};

// Registers the frame as the entry form's document-imaging frame.
void InstallDocumentImaging();
