/*
 * Shows the scanned pages of one deal and lets the user add, turn, crop, reorder, delete, print
 * and save them. list_ holds the pages and the current index; the thumbnails and the viewer are
 * rebuilt from it by refreshList and IEMVImageViewImageSelect. viewerImage_ is a working copy of
 * the current page that reaches list_ through Apply or Undo, and undo_ belongs to the page on
 * view. Loading is split into Fetch, which gets the data, and Show, which fills the widgets. Scans
 * and imported files become pages through list_.newPage and go in at the configured place.
 */
#include "services/imaging/TframeDocImaging.h"

#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/TCacheValues.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/FolvexLibrary.h"
#include "platform/OnDemandLibrary.h"
#include "platform/UiServices.h"
#include "services/imaging/DocImageReducer.h"
#include "services/imaging/DocPageCodec.h"
#include "services/imaging/DocPagePrinter.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/ProgressProgram.h"
#include "services/imaging/TfraDocImageOptions.h"
#include "services/imaging/TfrmScanSettings.h"
#include "platform/Scanner.h"

#include <memory>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <mutex>

namespace {

// The image turned by `angle` degrees (white corners), kept 1-bit when it was.
QImage rotated(const QImage& image, int angle) {
    // Full turns and null images go back unchanged, which also avoids a needless conversion.
    if (angle % 360 == 0 || image.isNull())
        return image;
    const bool mono = image.depth() == 1;
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QTransform t;
    t.rotate(angle);
    // Turning about the origin moves the image off it: 100 x 50 turned by 90 degrees covers x -50
    // to 0 and y 0 to 100. The bounds give the new size, 50 x 100, and the shift that brings it
    // back to (0, 0).
    const QRect bounds = t.mapRect(QRectF(src.rect())).toAlignedRect();
    QImage out(bounds.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is changed and converted below.
        QPainter p(&out);
        // Quarter turns map pixel to pixel and need no smoothing; other angles fall between
        // pixels.
        p.setRenderHint(QPainter::SmoothPixmapTransform, angle % 90 != 0);
        p.translate(-bounds.topLeft());
        // Combined with the translation already set, so a point is turned first and then shifted.
        // Swapping the two calls would shift along the turned axes.
        p.setTransform(t, true);
        p.drawImage(0, 0, src);
    }
    // A new QImage does not know the resolution of its source, so it is carried over by hand.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return mono ? DocImageReducer::ToBlackWhite(out, 128) : out;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& tip = {}) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TframeDocImaging::TframeDocImaging(QWidget* parent, bool wireOwnButtons) : QWidget(parent) {
    setObjectName(QStringLiteral("frameDocImaging"));
    buildUi(wireOwnButtons);
    IEVImageLoader->setEnabled(false);
}

TframeDocImaging::~TframeDocImaging() = default;

void TframeDocImaging::buildUi(bool wireOwnButtons) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    bbScan = pushButton(this, "bbScan", QStringLiteral("Scan"));
    bbFile = pushButton(this, "bbFile", QStringLiteral("File"));
    bbDelete = pushButton(this, "bbDelete", QStringLiteral("Delete"));
    bbSaveImages = pushButton(this, "bbSaveImages", QStringLiteral("Save"));
    bbPrint = pushButton(this, "bbPrint", QStringLiteral("Print"));
    bbPrint->setVisible(docPagePrinter() != nullptr); // no printing registered: not offered
    bbMoveUp = toolButton(this, "bbMoveUp", QStringLiteral("Move Up"), QStringLiteral("Move the page up"));
    bbMoveDown = toolButton(this, "bbMoveDown", QStringLiteral("Move Down"), QStringLiteral("Move the page down"));
    bbUp = toolButton(this, "bbUp", QStringLiteral("<"), QStringLiteral("Previous page"));
    edCurrentPage = new QLineEdit(this);
    edCurrentPage->setObjectName(QStringLiteral("edCurrentPage"));
    edCurrentPage->setFixedWidth(40);
    edCurrentPage->setEnabled(false);
    // The filter sees keys before the edit field does, so it can drop unwanted ones and act on
    // Enter.
    edCurrentPage->installEventFilter(this);
    edImgCount = new QLabel(this);
    edImgCount->setObjectName(QStringLiteral("edImgCount"));
    bbDown = toolButton(this, "bbDown", QStringLiteral(">"), QStringLiteral("Next page"));
    btnZoomOut = toolButton(this, "btnZoomOut", QStringLiteral("-"), QStringLiteral("Zoom out"));
    bbZoomReset = toolButton(this, "bbZoomReset", QStringLiteral("100%"), QStringLiteral("Actual size"));
    bbZoomIn = toolButton(this, "bbZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in"));
    for (QWidget* w : std::initializer_list<QWidget*>{bbScan, bbFile, bbDelete, bbSaveImages, bbPrint, bbMoveUp, bbMoveDown,
                                                       bbUp, edCurrentPage, edImgCount, bbDown, btnZoomOut,
                                                       bbZoomReset, bbZoomIn})
        bar->addWidget(w);
    bar->addStretch(1);
    root->addLayout(bar);

    auto* editBar = new QHBoxLayout;
    trkRotate = new QSlider(Qt::Horizontal, this);
    trkRotate->setObjectName(QStringLiteral("trkRotate"));
    trkRotate->setRange(-180, 180);
    trkRotate->setMinimumWidth(160);
    lblRotate = new QLabel(QStringLiteral("0°"), this);
    lblRotate->setObjectName(QStringLiteral("lblRotate"));
    bbRotateLeft = toolButton(this, "bbRotateLeft", QStringLiteral("Turn Left"));
    bbRotateRight = toolButton(this, "bbRotateRight", QStringLiteral("Turn Right"));
    bbCrop = toolButton(this, "bbCrop", QStringLiteral("Crop"));
    bbApplyEdits = toolButton(this, "bbApplyEdits", QStringLiteral("Apply"));
    bbUndo = toolButton(this, "bbUndo", QStringLiteral("Undo"));
    bbApplyEdits->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{trkRotate, lblRotate, bbRotateLeft, bbRotateRight, bbCrop,
                                                       bbApplyEdits, bbUndo})
        editBar->addWidget(w);
    editBar->addStretch(1);
    root->addLayout(editBar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    IEMVImageView = new QListWidget(split);
    IEMVImageView->setObjectName(QStringLiteral("IEMVImageView"));
    IEMVImageView->setViewMode(QListView::IconMode);
    IEMVImageView->setFlow(QListView::TopToBottom);
    IEMVImageView->setWrapping(false);
    IEMVImageView->setIconSize(QSize(110, 140));
    IEMVImageView->setMovement(QListView::Snap);
    IEMVImageView->setDragDropMode(QAbstractItemView::InternalMove);
    IEMVImageView->setDefaultDropAction(Qt::MoveAction);
    IEMVImageView->setDropIndicatorShown(true);
    IEMVImageView->setMinimumWidth(150);
    IEMVImageView->setMaximumWidth(190);
    scene_ = new QGraphicsScene(this);
    IEVImageLoader = new QGraphicsView(scene_, split);
    IEVImageLoader->setObjectName(QStringLiteral("IEVImageLoader"));
    IEVImageLoader->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    IEVImageLoader->setDragMode(QGraphicsView::ScrollHandDrag);
    // A graphics view gets its mouse events on the viewport, so the filter for cropping has to sit
    // there and not on the view.
    IEVImageLoader->viewport()->installEventFilter(this);
    // One item serves for every page; setViewerImage just swaps its pixmap.
    pixmapItem_ = scene_->addPixmap(QPixmap());
    pixmapItem_->setTransformationMode(Qt::SmoothTransformation);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);
    rubber_ = new QRubberBand(QRubberBand::Rectangle, IEVImageLoader->viewport());

    // syncing_ is set while the code itself changes the selection; without it, each rebuild would
    // select pages over and over.
    connect(IEMVImageView, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_)
            IEMVImageViewImageSelect(row);
    });
    connect(IEMVImageView->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                if (syncing_)
                    return;
                // Qt reports the target as the row before which the item goes, counted while it is
                // still in its old place. Dragging row 1 to before row 4 gives index 3 once row 1
                // is taken out; dragging row 3 up to row 1 stays 1.
                const int to = row > start ? row - 1 : row;
                list_.moveTo(start, to);
                // Rebuilt from list_, because the page numbers under the thumbnails have changed.
                refreshList();
            });
    connect(bbFile, &QPushButton::clicked, this, &TframeDocImaging::bbFileClick);
    connect(bbPrint, &QPushButton::clicked, this, &TframeDocImaging::bbPrintClick);
    connect(bbUp, &QToolButton::clicked, this, &TframeDocImaging::bbUpClick);
    connect(bbDown, &QToolButton::clicked, this, &TframeDocImaging::bbDownClick);
    connect(btnZoomOut, &QToolButton::clicked, this, &TframeDocImaging::btnZoomOutClick);
    connect(bbZoomReset, &QToolButton::clicked, this, &TframeDocImaging::bbZoomResetClick);
    connect(bbZoomIn, &QToolButton::clicked, this, &TframeDocImaging::bbZoomInClick);
    connect(trkRotate, &QSlider::valueChanged, this, &TframeDocImaging::trkRotateChange);
    connect(bbRotateLeft, &QToolButton::clicked, this, &TframeDocImaging::bbRotateLeftClick);
    connect(bbRotateRight, &QToolButton::clicked, this, &TframeDocImaging::bbRotateRightClick);
    connect(bbCrop, &QToolButton::clicked, this, &TframeDocImaging::bbCropClick);
    connect(bbApplyEdits, &QToolButton::clicked, this, &TframeDocImaging::bbApplyEditsClick);
    connect(bbUndo, &QToolButton::clicked, this, &TframeDocImaging::bbUndoClick);
    connect(bbMoveUp, &QToolButton::clicked, this, &TframeDocImaging::bbMoveUpClick);
    connect(bbMoveDown, &QToolButton::clicked, this, &TframeDocImaging::bbMoveDownClick);
    // With false, these three buttons do nothing by themselves; code that gets them through
    // button() connects them. Connecting both would run each action twice.
    if (wireOwnButtons) {
        connect(bbScan, &QPushButton::clicked, this, &TframeDocImaging::bbScanClick);
        connect(bbDelete, &QPushButton::clicked, this, &TframeDocImaging::bbDeleteClick);
        connect(bbSaveImages, &QPushButton::clicked, this, &TframeDocImaging::bbSaveImagesClick);
    }
}

QAbstractButton* TframeDocImaging::button(Button which) {
    switch (which) {
    case Button::Scan: return bbScan;
    case Button::Delete: return bbDelete;
    case Button::Save: return bbSaveImages;
    }
    return nullptr;
}

// ---- loading ---------------------------------------------------------------

DocImageStore::FetchResult TframeDocImaging::Fetch(const QString& baseDir, const QString& control,
                                                   const std::atomic<bool>& cancelled) {
    return DocImageStore::Fetch(CacheValues(), baseDir, control, cancelled);
}

DocImagingFrame::ShowStep TframeDocImaging::FetchStep(const QString& baseDir, const QString& control,
                                                     const std::atomic<bool>& cancelled) {
    // The fetch runs now and the returned step fills the widgets when it is called. The shared
    // pointer keeps the pages alive until then without copying them along with the step. cancelled
    // is not captured, so it needs to live only for this call. The step uses this, so the frame
    // must still exist when it runs.
    auto fetched = std::make_shared<DocImageStore::FetchResult>(Fetch(baseDir, control, cancelled));
    return [this, baseDir, control, fetched] { Show(baseDir, control, *fetched); };
}

void TframeDocImaging::LoadTransaction(const QString& baseDir, const QString& control) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DocImageStore::FetchResult fetched;
    // The cursor override is a stack, so it has to be taken back on the failing path as well. It
    // is also gone before Show, which may open a message box.
    try {
        fetched = Fetch(baseDir, control, cancelled_);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Show(baseDir, control, fetched);
}

void TframeDocImaging::Show(const QString& baseDir, const QString& control,
                            const DocImageStore::FetchResult& fetched) {
    baseDir_ = baseDir;
    control_ = control.trimmed();
    settings_ = TDocImageSetting::Load(baseDir);
    // Everything of the deal shown before is dropped before the new pages are added, including
    // undo images.
    list_.clear();
    undo_.clear();
    bundleId_ = fetched.bundleId;
    if (!bundleId_.isEmpty())
        DocImageStore::WriteDealRows(control_, bundleId_, false);
    // Pages of a fetch that did not complete are not taken over; the list is then empty.
    if (fetched.completed)
        for (const DocImagePage& page : fetched.pages)
            list_.append(page);
    // Selected before refreshList, which displays whatever page list_ calls current.
    if (!list_.isEmpty())
        list_.select(0);
    refreshList();
    if (list_.isEmpty())
        IEVImageLoader->setEnabled(false);
    // Told after the loaded pages are on screen, since the message box waits for the user.
    if (!fetched.skipped.isEmpty()) {
        const QString text = QStringLiteral("These pages of deal %1 were not loaded: %2").arg(control_,
                                                                                               fetched.skipped.join(
                                                                                                   QStringLiteral(", ")));
        MainWindow().LogError(text);
        plat::ui().showMessage(text, plat::MsgIcon::Warning);
    }
}

// ---- list and viewer ---------------------------------------------------------

void TframeDocImaging::refreshThumb(int index) {
    // There may be no thumbnail for the index, for instance -1; then there is nothing to update.
    QListWidgetItem* item = IEMVImageView->item(index);
    if (!item)
        return;
    const QImage& image = list_.at(index).image;
    item->setIcon(QIcon(QPixmap::fromImage(
        image.scaled(IEMVImageView->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    item->setText(QString::number(index + 1));
}

void TframeDocImaging::refreshList() {
    // Clearing and selecting raise currentRowChanged. The flag suppresses these, and the page is
    // selected once at the end, after the flag is cleared.
    syncing_ = true;
    IEMVImageView->clear();
    for (int i = 0; i < list_.count(); ++i) {
        auto* item = new QListWidgetItem(IEMVImageView);
        // Without the drop flag on the items, a page can be dropped between two others but not
        // onto one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        refreshThumb(i);
    }
    // The items exist by now, so the row can follow the current page of list_.
    IEMVImageView->setCurrentRow(list_.current());
    syncing_ = false;
    IEMVImageViewImageSelect(list_.current());
}

void TframeDocImaging::IEMVImageViewImageSelect(int index) {
    // All ways of changing the page meet here. The index is read back from list_ afterwards, as
    // list_ decides what is current.
    list_.select(index);
    // Needed when the change came from the page field or the arrows. From refreshList or a click
    // the rows already agree.
    if (!syncing_ && IEMVImageView->currentRow() != list_.current()) {
        syncing_ = true;
        IEMVImageView->setCurrentRow(list_.current());
        syncing_ = false;
    }
    // The signal would run trkRotateChange and enable Apply without an edit, so it is blocked, and
    // the label and the item's rotation are reset by hand.
    trkRotate->blockSignals(true);
    trkRotate->setValue(0);
    trkRotate->blockSignals(false);
    lblRotate->setText(QStringLiteral("0°"));
    pixmapItem_->setRotation(0);
    endMouseMode();
    clearViewer();
    // The kept images are of the page just left; undoing them here would overwrite another page.
    undo_.clear();
    if (list_.current() >= 0) {
        // Reads the page from list_, so turns that were not applied are lost when the page is
        // left.
        setViewerImage(list_.at(list_.current()).image);
        IEVImageLoader->setEnabled(true);
        edImgCount->setText(QStringLiteral("/  ") + QString::number(list_.count()));
        edCurrentPage->setText(QString::number(list_.current() + 1));
        edCurrentPage->setEnabled(true);
    } else {
        edImgCount->clear();
        edCurrentPage->clear();
    }
}

void TframeDocImaging::clearViewer() {
    // The edit handlers test viewerImage_ for null, so this also switches them off while no page
    // is shown.
    viewerImage_ = QImage();
    pixmapItem_->setPixmap(QPixmap());
}

void TframeDocImaging::setViewerImage(const QImage& image) {
    viewerImage_ = image;
    pixmapItem_->setPixmap(QPixmap::fromImage(image));
    // The slider turns the item about this point. It has to be set again for every image, because
    // the centre moves with the size.
    pixmapItem_->setTransformOriginPoint(pixmapItem_->boundingRect().center());
    // The scrollable area follows the page, which changes its shape with a quarter turn or a crop.
    scene_->setSceneRect(pixmapItem_->sceneBoundingRect());
}

void TframeDocImaging::endMouseMode() {
    cropping_ = false;
    rubber_->hide();
    IEVImageLoader->setDragMode(QGraphicsView::ScrollHandDrag);
}

bool TframeDocImaging::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCurrentPage && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // These keys always pass to the edit field; any other must be admitted by acceptsKey or is
        // swallowed. Enter takes the same test and is handled below only when admitted.
        const bool navigation = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
                                key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Home ||
                                key->key() == Qt::Key_End;
        if (!navigation && !DocPageList::acceptsKey(key->key(), ctrl))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edCurrentPageEnter();
            return true;
        }
    }
    // Returning true keeps the events of a crop drag from the view. A visible rubber band marks
    // that a drag has begun.
    if (watched == IEVImageLoader->viewport() && cropping_) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragOrigin_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            rubber_->setGeometry(QRect(dragOrigin_, QSize()));
            rubber_->show();
            return true;
        }
        if (event->type() == QEvent::MouseMove && rubber_->isVisible()) {
            // normalized() lets the user drag up or to the left as well.
            rubber_->setGeometry(QRect(dragOrigin_, static_cast<QMouseEvent*>(event)->position().toPoint()).normalized());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && rubber_->isVisible()) {
            const QRect r = rubber_->geometry();
            // The band is in viewport pixels. Mapping it through the scene into the item removes
            // zoom and scrolling: at 125% a band 250 pixels wide covers 200 image pixels. The
            // result is clipped to the image, as the drag may end beside the page.
            const QPolygonF scenePoly = IEVImageLoader->mapToScene(r);
            const QRectF inItem = pixmapItem_->mapFromScene(scenePoly).boundingRect();
            cropRect_ = inItem.toAlignedRect().intersected(viewerImage_.rect());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TframeDocImaging::edCurrentPageEnter() {
    const int before = list_.current();
    // list_ interprets the text, moves to the page if it can and returns the text the field should
    // show.
    edCurrentPage->setText(list_.enterPageNumber(edCurrentPage->text()));
    // Selecting the same page again would reset the slider and throw away its undo images, so it
    // is done just for a real change.
    if (list_.current() != before)
        IEMVImageViewImageSelect(list_.current());
}

void TframeDocImaging::bbUpClick() {
    const int before = list_.current();
    const QString text = list_.stepPageNumber(edCurrentPage->text(), -1);
    // The field is set even if the page did not change, since list_ may correct what was typed.
    edCurrentPage->setText(text);
    if (list_.current() != before)
        IEMVImageViewImageSelect(list_.current());
}

void TframeDocImaging::bbDownClick() {
    const int before = list_.current();
    const QString text = list_.stepPageNumber(edCurrentPage->text(), +1);
    edCurrentPage->setText(text);
    if (list_.current() != before)
        IEMVImageViewImageSelect(list_.current());
}

// The factor is the inverse of zooming in, so one step in and one out cancel: 100%, 125%, 100%.
// Only the view is scaled, not the image.
void TframeDocImaging::btnZoomOutClick() { IEVImageLoader->scale(1 / 1.25, 1 / 1.25); }
void TframeDocImaging::bbZoomResetClick() { IEVImageLoader->resetTransform(); }
void TframeDocImaging::bbZoomInClick() { IEVImageLoader->scale(1.25, 1.25); }

void TframeDocImaging::trkRotateChange(int position) {
    lblRotate->setText(QString::number(position) + QStringLiteral("°"));
    // Only the display turns while the slider moves. The pixels are computed once, on Apply, so
    // trying several angles costs no quality.
    pixmapItem_->setRotation(position);
    bbApplyEdits->setEnabled(true);
}

void TframeDocImaging::bbRotateLeftClick() {
    if (viewerImage_.isNull())
        return;
    // Unlike the slider, a quarter turn changes viewerImage_ at once, so the image before it is
    // kept here. The page in list_ stays as it was until Apply, and a save before that stores the
    // unturned page.
    undo_ << viewerImage_;
    setViewerImage(rotated(viewerImage_, -90));
    bbApplyEdits->setEnabled(true);
}

void TframeDocImaging::bbRotateRightClick() {
    if (viewerImage_.isNull())
        return;
    undo_ << viewerImage_;
    setViewerImage(rotated(viewerImage_, 90));
    bbApplyEdits->setEnabled(true);
}

void TframeDocImaging::bbCropClick() {
    if (viewerImage_.isNull())
        return;
    cropping_ = true;
    // An earlier selection must not be applied to this crop; until a new one is drawn, Apply cuts
    // nothing.
    cropRect_ = QRect();
    IEVImageLoader->setDragMode(QGraphicsView::NoDrag);
    bbCrop->setEnabled(false);
    bbApplyEdits->setEnabled(true);
}

// Takes the selection in image pixels without a drag. Apply uses it only in crop mode, and
// bbCropClick clears it, so it has to be called after that.
void TframeDocImaging::setCropSelection(const QRect& rect) { cropRect_ = rect.intersected(viewerImage_.rect()); }

void TframeDocImaging::bbApplyEditsClick() {
    if (list_.current() < 0 || viewerImage_.isNull())
        return;
    QImage image = viewerImage_;
    const int angle = trkRotate->value();
    // Keeps an undo image only if this call changes the pixels. Quarter turns have already stored
    // theirs.
    if (angle != 0 || (cropping_ && cropRect_.isValid() && !cropRect_.isEmpty()))
        undo_ << viewerImage_;
    // The slider angle goes first: with both an angle and a selection, the page is turned and the
    // selection is dropped.
    if (angle != 0)
        image = rotated(image, angle);
    else if (cropping_ && cropRect_.isValid() && !cropRect_.isEmpty())
        image = image.copy(cropRect_);
    endMouseMode();
    // Stored before the page is selected again, because the selection reads the image back from
    // list_.
    list_.at(list_.current()).image = image;
    // Selecting the page clears undo_, so it is saved around the call; otherwise an applied edit
    // could not be undone.
    const QList<QImage> undo = undo_;
    IEMVImageViewImageSelect(list_.current());
    undo_ = undo;
    refreshThumb(list_.current());
    bbCrop->setEnabled(true);
}

void TframeDocImaging::bbUndoClick() {
    bbCrop->setEnabled(true);
    if (list_.current() < 0)
        return;
    // After two right turns, one Undo leaves the page turned once.
    if (!undo_.isEmpty())
        setViewerImage(undo_.takeLast());
    // The restored image goes straight into the page, so an undo needs no Apply. With nothing to
    // undo, the viewer holds the page's own image and this changes nothing.
    list_.at(list_.current()).image = viewerImage_;
    refreshThumb(list_.current());
    endMouseMode();
}

void TframeDocImaging::bbMoveUpClick() {
    // The list is rebuilt only if a page really moved; a rebuild resets the slider and the undo
    // images.
    if (list_.moveUp())
        refreshList();
}

void TframeDocImaging::bbMoveDownClick() {
    if (list_.moveDown())
        refreshList();
}

// ---- delete and save ------------------------------------------------------------

void TframeDocImaging::bbDeleteClick() {
    // The page leaves list_ first and hands back its file name. DeletePageFile is called at once,
    // not with the next save; an empty name means there is no file to delete.
    const QString name = list_.removeCurrent();
    if (!name.isEmpty())
        DocImageStore::DeletePageFile(baseDir_, control_, name);
    refreshList();
}

void TframeDocImaging::bbSaveImagesClick() {
    // Starts as failed, so every way out before the end leaves saveOk_ false. The outcome is kept
    // in saveOk_ and saveMessage_ and not shown here.
    saveOk_ = false;
    saveMessage_.clear();
    // Lives until the method returns, so the wait window covers the whole save.
    ProgressProgram progress;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const DocImageStore::SaveResult result =
            DocImageStore::Save(CacheValues(), baseDir_, control_, bundleId_, list_.pages());
        if (result.ok) {
            // Kept so that the next save of this deal passes the same bundle. saveOk_ follows only
            // after the deal rows are written, so an exception from them counts as a failed save.
            bundleId_ = result.bundleId;
            DocImageStore::WriteDealRows(control_, bundleId_, true);
            saveOk_ = true;
        }
        saveMessage_ = result.message;
    } catch (const std::exception& e) {
        saveMessage_ = QStringLiteral("Image save failed \r\n") + QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
}

// ---- scan and import ----------------------------------------------------------

void TframeDocImaging::bbScanClick() {
    const QString noDevice = QStringLiteral("No scanning device connected");
    QList<plat::ScannerDevice> devices;
    try {
        devices = plat::scanner().Devices();
    } catch (const plat::LibraryMissing& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        return;
    }
    if (devices.isEmpty()) {
        plat::ui().showMessage(noDevice, plat::MsgIcon::Information);
        return;
    }
    // The stored name is an entry text, which can change with the devices connected, so it is
    // looked up anew for each scan.
    int index = DocScanRules::FindEntry(devices, settings_.Name);
    if (index < 0) {
        plat::ui().showMessage(
            QStringLiteral("Scanner settings are different than connected scanner.\r\nPlease update scanner options"),
            plat::MsgIcon::Information);
        if (optionsDialog)
            optionsDialog(baseDir_);
        // The options dialog may have stored another scanner and another one may be plugged in, so
        // both settings and devices are read again. There is no second offer if they still do not
        // match.
        settings_ = TDocImageSetting::Load(baseDir_);
        devices = plat::scanner().Devices();
        index = DocScanRules::FindEntry(devices, settings_.Name);
        if (index < 0) {
            plat::ui().showMessage(noDevice, plat::MsgIcon::Information);
            return;
        }
    }
    const QString entry = DocScanRules::EntryTexts(devices).value(index);
    const plat::ScannerCaps caps = plat::scanner().Capabilities(devices[index].name);
    plat::ScanRequest request = DocScanRules::PlanBatch(devices[index].name, entry, caps, settings_.DuplexScan);
    if (settings_.ShowScannerDialog && scanDialog) {
        DocScanRules::ScanChoice choice = DocScanRules::ChoiceOf(request, caps);
        // Cancelling ends here, before the device starts to scan.
        if (!scanDialog(entry, caps, choice))
            return;
        request = DocScanRules::ApplyChoice(request, caps, choice);
    }
    plat::ScanBatch batch;
    {
        // The scope closes the wait window before pages are inserted or an error message opens.
        ProgressProgram progress;
        batch = plat::scanner().Scan(request);
    }
    const DocImageLimits limits = DocImageLimits::FromSettings();
    QSet<QString> taken = folderFilesUpper();
    QList<DocImagePage> pages;
    for (int i = 0; i < batch.pages.size(); ++i) {
        // The device may report fewer resolutions than pages. With 200 and 300 for three pages and
        // a request of 200, the third page takes 200.
        ScanDpi = batch.dpi.value(i, request.resolution);
        DocImagePage page = list_.newPage(DocImageReducer::ReduceScanned(batch.pages[i], ScanDpi, limits),
                                          plat::clock().now(), taken);
        // Pages of one batch can be made within the same moment, so each name is recorded before
        // the next page is built.
        taken.insert(page.record.FileName.toUpper());
        pages << page;
    }
    if (!pages.isEmpty()) {
        list_.insertBatch(pages, settings_.InsertImagePlace, true);
        // Whatever the insert place, the first page of the list is shown after a scan.
        list_.select(0);
        refreshList();
    }
    // Pages that arrived before the error have already been added and are kept.
    if (!batch.error.isEmpty())
        plat::ui().showMessage(batch.error, plat::MsgIcon::Error);
}

QSet<QString> TframeDocImaging::folderFilesUpper() const {
    QSet<QString> names;
    const QString folder = DocImageStore::DealFolder(baseDir_, control_);
    // Without a deal folder no file name is taken and the set stays empty. Names are put in upper
    // case so that two differing only in case count as the same.
    if (!folder.isEmpty())
        for (const QString& n : QDir(folder).entryList(QDir::Files))
            names.insert(n.toUpper());
    return names;
}

void TframeDocImaging::insertImported(const QList<DocImagePage>& batch) {
    if (batch.isEmpty())
        return;
    // The list picks the current page itself here; an import does not jump to the first page as a
    // scan does.
    list_.insertBatch(batch, settings_.InsertImagePlace, false);
    refreshList();
}

QString TframeDocImaging::companionDir;

QString TframeDocImaging::ConvertPdfToTempTiff(const QString& pdfFile, QString* message) {
    // Without application paths the system's temporary folder serves as the root.
    const QString dataRoot = AppPaths ? AppPaths->DataRoot : QDir::tempPath();
    const QString dir = plat::ciPath((dataRoot.endsWith(u'/') ? dataRoot : dataRoot + u'/') + QStringLiteral("IMGTEMP"));
    QDir().mkpath(dir);
    const QString tiff = dir + QStringLiteral("/TEMP.TIFF");
    // A file left from an earlier conversion would pass the exists check below and be imported as
    // this PDF.
    QFile::remove(tiff);
    const plat::FolvexLibrary::Result r = plat::FolvexLibrary::ConvertPDFToTiff(pdfFile, tiff, companionDir);
    // The library could not be called. This is logged once per run and message stays empty, so the
    // caller skips the file without a warning to the user.
    if (r != plat::FolvexLibrary::Result::Called) {
        static std::once_flag logged;
        std::call_once(logged, [] {
            MainWindow().LogError(QStringLiteral("PDF import is not available: the companion library or its "
                                                 "PDF conversion is missing."));
        });
        return {};
    }
    if (!QFile::exists(tiff)) {
        if (message)
            *message = QStringLiteral("The PDF file %1 could not be converted.").arg(pdfFile);
        return {};
    }
    // The name is the same for each PDF, so the pages must be read before the next conversion.
    // ImportFiles does so within one pass of its loop.
    return tiff;
}

void TframeDocImaging::ImportFiles(const QStringList& files) {
    const DocImageLimits limits = DocImageLimits::FromSettings();
    // Shared by all files of the import, so a page from the second file cannot get a name given to
    // the first.
    QSet<QString> taken = folderFilesUpper();
    const auto pageOf = [&](const QImage& image) {
        DocImagePage page = list_.newPage(image, plat::clock().now(), taken);
        taken.insert(page.record.FileName.toUpper());
        return page;
    };
    QString tempTiff;
    for (const QString& name : files) {
        // A name that is not a file ends the import here. Pages of the files before it stay in the
        // list, and the temporary TIFF is still removed below.
        if (!QFileInfo(name).isFile())
            break;
        const QString ext = QFileInfo(name).suffix().toUpper();
        QString file = name;
        bool tiff = ext == QLatin1String("TIF") || ext == QLatin1String("TIFF");
        if (ext == QLatin1String("PDF")) {
            QString message;
            file = ConvertPdfToTempTiff(name, &message);
            if (!message.isEmpty())
                plat::ui().showMessage(message, plat::MsgIcon::Warning);
            if (file.isEmpty())
                continue;
            tempTiff = file;
            // From here on a converted PDF is treated like a TIFF with several pages.
            tiff = true;
        }
        QList<DocImagePage> batch;
        if (tiff) {
            QString error;
            for (const QImage& image : DocImageReducer::ReadTiffPages(file, &error)) {
                // The page's size as PNG data decides whether it is reduced.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                batch << pageOf(DocImageReducer::ReduceImported(image, png.size(), 150, limits));
            }
            // Pages that could be read are still imported; the error is only shown.
            if (!error.isEmpty())
                plat::ui().showMessage(error, plat::MsgIcon::Warning);
        } else {
            const qint64 size = QFileInfo(file).size();
            QImage image;
            // An empty file is not loaded and ends in the same message as an unreadable one. The
            // import then goes on with the next file.
            if (size > 0)
                image.load(file);
            if (image.isNull()) {
                plat::ui().showMessage(QStringLiteral("The file %1 is not an image that can be read.").arg(name),
                                       plat::MsgIcon::Warning);
                continue;
            }
            batch << pageOf(DocImageReducer::ReduceImported(image, size, 128, limits));
        }
        // Inserted file by file, so a later file that fails does not affect the pages already
        // added.
        insertImported(batch);
    }
    // One removal is enough, as all PDFs of an import share the same temporary file.
    if (!tempTiff.isEmpty())
        QFile::remove(tempTiff);
}

void TframeDocImaging::bbFileClick() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open"), QString(),
        QStringLiteral("All supported (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.pdf);;"
                       "Image files (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;PDF Files(*.pdf)"));
    if (files.isEmpty())
        return;
    // Created after the file dialog has closed, so the wait window covers just the import.
    ProgressProgram progress;
    ImportFiles(files);
}

void TframeDocImaging::bbPrintClick() {
    DocPagePrinter* printer = docPagePrinter();
    if (!printer || list_.current() < 0)
        return;
    const QStringList printers = printer->Printers();
    if (printers.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No printer is installed."), plat::MsgIcon::Information);
        return;
    }
    bool ok = false;
    // If the default printer is not in the list, indexOf gives -1 and the first printer is
    // preselected.
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Print"), QStringLiteral("Printer:"), printers,
                                                 qMax(0, int(printers.indexOf(printer->DefaultPrinter()))), false,
                                                 &ok);
    if (ok)
        PrintSelectedPage(chosen);
}

bool TframeDocImaging::PrintSelectedPage(const QString& printerName) {
    DocPagePrinter* printer = docPagePrinter();
    if (!printer || list_.current() < 0)
        return false;
    try {
        // Prints the page as held in list_, so edits not yet applied do not appear. The title
        // counts from 1: index 2 prints as "page 3" after the control number.
        printer->PrintPage(list_.at(list_.current()).image, printerName,
                           control_ + QStringLiteral(" page ") + QString::number(list_.current() + 1));
        return true;
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        return false;
    }
}

// A replaceable function, so the dialog can be exchanged; bbScanClick tests it before the call and
// skips it when empty. exec() waits for the dialog to close, so the INI can be read again right
// after.
std::function<void(const QString&)> TframeDocImaging::optionsDialog = [](const QString& baseDir) {
    TfrmDocImageOptions dialog(baseDir, QApplication::activeWindow());
    dialog.exec();
};

// Returns false to cancel the scan; otherwise the changed choice is in the last argument. An empty
// function makes bbScanClick scan with the planned request.
std::function<bool(const QString&, const plat::ScannerCaps&, DocScanRules::ScanChoice&)>
    TframeDocImaging::scanDialog = &TfrmScanSettings::Ask;

// Has to run before a frame or the options page is asked for. The factory passes false, so whoever
// uses the frame must connect Scan, Delete and Save through button().
void InstallDocumentImaging() {
    RegisterDocImageOptions();
    setDocImagingFactory([](QWidget* parent) -> DocImagingFrame* { return new TframeDocImaging(parent, false); });
}
