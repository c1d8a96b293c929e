#pragma once

#include "companion/TPdfDocument.h"

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace folvex {

class TPdfPageWidget;

// The document view of the PDF viewer: every page in one vertical scroll, the
// form fields editable in place, links reported when clicked. 100% zoom shows
// a point of the page as 96/72 pixels.
class TPdfPageView : public QScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, Height, Width };

    explicit TPdfPageView(QWidget* parent = nullptr);

    // Shows `doc` (not owned; nullptr shows nothing). Call again after the
    // document was reloaded.
    void setDocument(TPdfDocument* doc);
    TPdfDocument* document() const { return doc_; }

    double zoom() const { return zoom_; }
    // Sets the zoom in percent and ends automatic fitting.
    void setZoom(double percent);
    // Fits the page height or width into the view now and whenever it resizes.
    void setFit(Fit fit);
    Fit fit() const { return fit_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The page at the top of the view (0-based); -1 without pages.
    int currentPage() const;
    void goToPage(int pageIndex);
    // Brings a found place into view and marks it.
    void showHit(const TPdfDocument::FindHit& hit);

    // The page widgets, for tests.
    const QList<TPdfPageWidget*>& pages() const { return pages_; }
    // Hands a click at `pos` of page `pageIndex` to the page, as the mouse does.
    void clickPage(int pageIndex, const QPoint& pos);

signals:
    // The page, zoom or scroll position changed.
    void viewChanged();
    // A form field was edited.
    void formChanged();
    // An external link was clicked at (x, y) of its page.
    void linkClicked(const QString& target, int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();
    void applyZoom(double percent);
    void applyFit();
    void settleLayout();
    void onPageClicked(int pageIndex, const QPoint& pos);

    TPdfDocument* doc_ = nullptr;
    QWidget* container_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QList<TPdfPageWidget*> pages_;
    double zoom_ = 100.0;
    Fit fit_ = Fit::None;
    friend class TPdfPageWidget;
};

// One page of the view: the rendered page with editors over its form fields.
class TPdfPageWidget : public QWidget {
public:
    TPdfPageWidget(TPdfPageView* view, int pageIndex);

    int pageIndex() const { return pageIndex_; }
    void setScale(double pixelsPerPoint);
    // Forgets the rendered picture (after an edit or a zoom change).
    void invalidate();
    void setHighlight(const QRectF& area);
    // The rendered picture as shown (renders it when needed).
    const QImage& picture();
    // Editors over the form fields, in the page's field order.
    const QList<QWidget*>& editors() const { return editors_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildEditors();
    void placeEditors();

    TPdfPageView* view_;
    int pageIndex_;
    QSizeF pagePoints_;
    double scale_ = 96.0 / 72.0;
    QImage picture_;
    QRectF highlight_;
    QList<QWidget*> editors_;
    QList<QRectF> editorAreas_;
};

} // namespace folvex
