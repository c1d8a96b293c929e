#include "companion/TPdfPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace folvex {

namespace {
constexpr double kScreenDpi = 96.0;
constexpr int kPageGap = 10;
// Editors cover the field's own drawing, so its old value does not show through.
constexpr const char* kEditorStyle = "background-color: rgb(221, 228, 255); border: none;";

// A plain text editor that reports when it loses focus.
class MultilineEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> onLeave;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        if (onLeave)
            onLeave();
    }
};
} // namespace

// ---------------------------------------------------------------- page widget

TPdfPageWidget::TPdfPageWidget(TPdfPageView* view, int pageIndex)
    : QWidget(nullptr), view_(view), pageIndex_(pageIndex) {
    pagePoints_ = view_->document()->pageSize(pageIndex);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildEditors();
}

void TPdfPageWidget::setScale(double pixelsPerPoint) {
    scale_ = pixelsPerPoint;
    setFixedSize(std::max(1, static_cast<int>(std::lround(pagePoints_.width() * scale_))),
                 std::max(1, static_cast<int>(std::lround(pagePoints_.height() * scale_))));
    invalidate();
}

void TPdfPageWidget::invalidate() {
    picture_ = QImage();
    update();
}

void TPdfPageWidget::setHighlight(const QRectF& area) {
    highlight_ = area;
    update();
}

const QImage& TPdfPageWidget::picture() {
    if (picture_.isNull()) {
        const double ratio = devicePixelRatioF();
        picture_ = view_->document()->renderPage(pageIndex_, scale_ * 72.0 * ratio);
        picture_.setDevicePixelRatio(ratio);
    }
    return picture_;
}

void TPdfPageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QImage& image = picture();
    if (!image.isNull())
        painter.drawImage(QRectF(rect()), image);
    if (!highlight_.isNull()) {
        const QRectF r(highlight_.x() * width(), highlight_.y() * height(), highlight_.width() * width(),
                       highlight_.height() * height());
        painter.fillRect(r, QColor(255, 255, 0, 110));
    }
}

void TPdfPageWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeEditors();
}

void TPdfPageWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        view_->onPageClicked(pageIndex_, event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TPdfPageWidget::buildEditors() {
    TPdfDocument* doc = view_->document();
    for (const TPdfDocument::FieldInfo& field : doc->fields(pageIndex_)) {
        QWidget* editor = nullptr;
        const int id = field.id;
        const int page = pageIndex_;
        auto changed = [this]() {
            invalidate();
            emit view_->formChanged();
        };
        switch (field.kind) {
        case TPdfDocument::FieldKind::Text:
            if (field.multiline) {
                auto* edit = new MultilineEditor(this);
                edit->setPlainText(field.text);
                edit->setFrameStyle(QFrame::NoFrame);
                edit->onLeave = [doc, edit, page, id, changed]() {
                    if (doc->setFieldText(page, id, edit->toPlainText()))
                        changed();
                };
                editor = edit;
            } else {
                auto* edit = new QLineEdit(field.text, this);
                edit->setFrame(false);
                // Every change reaches the document at once, so saving or
                // printing never misses the last keystrokes.
                QObject::connect(edit, &QLineEdit::textEdited, edit, [doc, page, id, changed](const QString& text) {
                    if (doc->setFieldText(page, id, text))
                        changed();
                });
                editor = edit;
            }
            break;
        case TPdfDocument::FieldKind::CheckBox:
        case TPdfDocument::FieldKind::RadioButton: {
            auto* box = new QCheckBox(this);
            box->setChecked(field.checked);
            box->setAutoFillBackground(true);
            QObject::connect(box, &QCheckBox::clicked, box, [this, doc, page, id, changed](bool checked) {
                if (doc->setFieldChecked(page, id, checked)) {
                    // Buttons of one radio group change together.
                    const auto fields = doc->fields(page);
                    for (int i = 0; i < fields.size() && i < editors_.size(); ++i)
                        if (auto* other = qobject_cast<QCheckBox*>(editors_[i]))
                            other->setChecked(fields[i].checked);
                    changed();
                }
            });
            editor = box;
            break;
        }
        case TPdfDocument::FieldKind::Choice: {
            auto* combo = new QComboBox(this);
            combo->addItems(field.choices);
            combo->setCurrentIndex(field.currentChoice);
            QObject::connect(combo, &QComboBox::activated, combo, [doc, page, id, changed](int index) {
                if (doc->setFieldChoice(page, id, index))
                    changed();
            });
            editor = combo;
            break;
        }
        case TPdfDocument::FieldKind::Other:
            break;
        }
        if (!editor)
            continue;
        editor->setObjectName(field.name);
        editor->setToolTip(field.name);
        editor->setEnabled(!field.readOnly);
        if (field.kind == TPdfDocument::FieldKind::Text)
            editor->setStyleSheet(QString::fromLatin1(kEditorStyle));
        editors_.append(editor);
        editorAreas_.append(field.area);
    }
}

void TPdfPageWidget::placeEditors() {
    for (int i = 0; i < editors_.size(); ++i) {
        const QRectF& a = editorAreas_[i];
        editors_[i]->setGeometry(QRectF(a.x() * width(), a.y() * height(), a.width() * width(), a.height() * height())
                                     .toAlignedRect());
    }
}

// ---------------------------------------------------------------- page view

TPdfPageView::TPdfPageView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit viewChanged(); });
}

void TPdfPageView::setDocument(TPdfDocument* doc) {
    doc_ = doc;
    rebuild();
}

void TPdfPageView::rebuild() {
    // takeWidget hands the old container back to us; it goes at once.
    delete takeWidget();
    pages_.clear();
    container_ = new QWidget;
    layout_ = new QVBoxLayout(container_);
    layout_->setSpacing(kPageGap);
    layout_->setContentsMargins(kPageGap, kPageGap, kPageGap, kPageGap);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    if (doc_) {
        for (int i = 0; i < doc_->pageCount(); ++i) {
            auto* page = new TPdfPageWidget(this, i);
            pages_.append(page);
            layout_->addWidget(page, 0, Qt::AlignHCenter);
        }
    }
    setWidget(container_);
    applyZoom(zoom_);
    applyFit();
}

void TPdfPageView::applyZoom(double percent) {
    zoom_ = std::clamp(percent, 1.0, 5000.0);
    const double scale = zoom_ / 100.0 * kScreenDpi / 72.0;
    for (TPdfPageWidget* page : pages_)
        page->setScale(scale);
    settleLayout();
    emit viewChanged();
}

void TPdfPageView::settleLayout() {
    // Page positions are read right after a size change; the layout must not wait for the event loop.
    if (layout_)
        layout_->activate();
    if (container_)
        container_->adjustSize();
}

void TPdfPageView::setZoom(double percent) {
    fit_ = Fit::None;
    applyZoom(percent);
}

void TPdfPageView::setFit(Fit fit) {
    fit_ = fit;
    applyFit();
}

void TPdfPageView::applyFit() {
    if (fit_ == Fit::None || !doc_ || doc_->pageCount() == 0)
        return;
    const int page = std::max(0, currentPage());
    const QSizeF points = doc_->pageSize(page);
    if (points.isEmpty())
        return;
    const QSize area = viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    const double pixelsPerPoint = fit_ == Fit::Height ? area.height() / points.height() : area.width() / points.width();
    if (pixelsPerPoint > 0)
        applyZoom(pixelsPerPoint * 72.0 / kScreenDpi * 100.0);
    goToPage(page);
}

int TPdfPageView::currentPage() const {
    if (pages_.isEmpty())
        return -1;
    const int top = verticalScrollBar()->value();
    for (int i = 0; i < pages_.size(); ++i) {
        const QRect g = pages_[i]->geometry();
        if (g.bottom() - kPageGap / 2 > top + viewport()->height() / 10)
            return i;
    }
    return static_cast<int>(pages_.size()) - 1;
}

void TPdfPageView::goToPage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= pages_.size())
        return;
    settleLayout();
    verticalScrollBar()->setValue(pages_[pageIndex]->geometry().top() - kPageGap / 2);
    emit viewChanged();
}

void TPdfPageView::showHit(const TPdfDocument::FindHit& hit) {
    for (TPdfPageWidget* page : pages_)
        page->setHighlight(page->pageIndex() == hit.pageIndex ? hit.area : QRectF());
    if (hit.pageIndex < 0 || hit.pageIndex >= pages_.size())
        return;
    TPdfPageWidget* page = pages_[hit.pageIndex];
    const QPoint centre(static_cast<int>(hit.area.center().x() * page->width()),
                        static_cast<int>(hit.area.center().y() * page->height()));
    ensureVisible(page->x() + centre.x(), page->y() + centre.y(), 50, 50);
    emit viewChanged();
}

void TPdfPageView::clickPage(int pageIndex, const QPoint& pos) { onPageClicked(pageIndex, pos); }

void TPdfPageView::onPageClicked(int pageIndex, const QPoint& pos) {
    if (!doc_ || pageIndex < 0 || pageIndex >= pages_.size())
        return;
    const TPdfPageWidget* page = pages_[pageIndex];
    const QPointF at(pos.x() / double(std::max(1, page->width())), pos.y() / double(std::max(1, page->height())));
    for (const TPdfDocument::LinkArea& link : doc_->links(pageIndex)) {
        if (!link.area.contains(at))
            continue;
        if (link.kind == TPdfDocument::LinkKind::Page)
            goToPage(link.pageIndex);
        else
            emit linkClicked(link.target, pos.x(), pos.y());
        return;
    }
}

void TPdfPageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    applyFit();
}

void TPdfPageView::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls; with Alt held it zooms.
    if (event->modifiers() & Qt::AltModifier) {
        const QPoint delta = event->angleDelta();
        const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
        if (steps != 0)
            setZoom(zoom_ * std::pow(1.1, steps));
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace folvex
