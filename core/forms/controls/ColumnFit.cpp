#include "core/forms/controls/ColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace {

QHeaderView* headerOf(const QAbstractItemView* view) {
    if (auto* tree = qobject_cast<const QTreeView*>(view)) return tree->header();
    if (auto* table = qobject_cast<const QTableView*>(view)) return table->horizontalHeader();
    return nullptr;
}

} // namespace

ColumnFit::ColumnFit(QAbstractItemView* view, const QList<int>& shares)
    : QObject(view), view_(view), shares_(shares) {
    setObjectName(QStringLiteral("ColumnFit"));
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &ColumnFit::Refit);
    watchedView_ = view;
    watchedViewport_ = view->viewport();
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

ColumnFit* ColumnFit::Of(const QAbstractItemView* view) {
    return view ? view->findChild<ColumnFit*>(QStringLiteral("ColumnFit"), Qt::FindDirectChildrenOnly) : nullptr;
}

ColumnFit* ColumnFit::Keep(QAbstractItemView* view, const QList<int>& shares) {
    if (!view || !headerOf(view)) return nullptr;
    ColumnFit* fit = Of(view);
    if (!fit) fit = new ColumnFit(view, shares);
    fit->shares_ = shares;
    QHeaderView* header = headerOf(view);
    // The fitter sets the widths: no section sizes itself or stretches over
    // a column it would cut.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // (Re)hooked to the view's current model: rows and captions refit.
    if (QAbstractItemModel* model = view->model()) {
        disconnect(model, nullptr, fit, nullptr);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                            &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(model, signal, fit, &ColumnFit::scheduleRefit);
        connect(model, &QAbstractItemModel::modelReset, fit, &ColumnFit::scheduleRefit);
        connect(model, &QAbstractItemModel::layoutChanged, fit, &ColumnFit::scheduleRefit);
        connect(model, &QAbstractItemModel::dataChanged, fit, &ColumnFit::scheduleRefit);
        connect(model, &QAbstractItemModel::headerDataChanged, fit, &ColumnFit::scheduleRefit);
    }
    fit->Refit();
    return fit;
}

QHeaderView* ColumnFit::header() const {
    return headerOf(view_);
}

void ColumnFit::scheduleRefit() {
    pending_->start();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == watchedViewport_ && event->type() == QEvent::Resize) ||
        (watched == watchedView_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)))
        scheduleRefit();
    return QObject::eventFilter(watched, event);
}

int ColumnFit::NeededWidth(QAbstractItemView* view, int column) {
    QHeaderView* header = headerOf(view);
    if (!header || header->isSectionHidden(column)) return 0;
    const int cells = view->sizeHintForColumn(column);
    // The caption in the header's font (a model may hint a design width of
    // its own, which counts too but never cuts the caption).
    const QString text = view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A header that highlights the sections of the selection draws their
    // captions bold, and a row selection takes in every column.
    QFont captionFont = header->font();
    if (header->highlightSections()) captionFont.setBold(true);
    int caption = QFontMetrics(captionFont).horizontalAdvance(text) + 4 * margin;
    if (header->isSortIndicatorShown())
        caption += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return std::max({cells, caption, header->sectionSizeHint(column), header->minimumSectionSize()});
}

QList<int> ColumnFit::Widths(const QList<int>& needed, const QList<int>& shares, int room) {
    QList<int> widths = needed;
    const int total = std::accumulate(needed.begin(), needed.end(), 0);
    if (room <= total || widths.isEmpty()) return widths;
    if (shares.isEmpty()) {
        // The room left over goes to the last column that shows.
        for (qsizetype c = widths.size() - 1; c >= 0; --c)
            if (needed.at(c) > 0) {
                widths[c] += room - total;
                break;
            }
        return widths;
    }
    // Each column at its share of the list, or its need when that is more;
    // the columns given more than their need then give back what overflows.
    for (qsizetype c = 0; c < widths.size(); ++c)
        if (needed.at(c) > 0 && c < shares.size()) widths[c] = std::max(needed.at(c), room * shares.at(c) / 100);
    int over = std::accumulate(widths.begin(), widths.end(), 0) - room;
    if (over > 0) {
        const int slack = std::accumulate(widths.begin(), widths.end(), 0) - total;
        int given = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const int back = int(qint64(over) * (widths.at(c) - needed.at(c)) / slack);
            widths[c] -= back;
            given += back;
        }
        // Rounding: the last columns with room to spare give the rest.
        for (qsizetype c = widths.size() - 1; c >= 0 && given < over; --c) {
            const int back = std::min(over - given, widths.at(c) - needed.at(c));
            widths[c] -= back;
            given += back;
        }
    }
    return widths;
}

void ColumnFit::Refit() {
    pending_->stop();
    QHeaderView* h = header();
    if (!view_ || !h || fitting_) return;
    fitting_ = true;
    const int count = h->count();
    QList<int> needed;
    needed.reserve(count);
    for (int c = 0; c < count; ++c) needed << NeededWidth(view_, c);
    const QList<int> widths = Widths(needed, shares_, view_->viewport()->width());
    for (int c = 0; c < count; ++c)
        if (needed.at(c) > 0 && h->sectionSize(c) != widths.at(c)) h->resizeSection(c, widths.at(c));
    fitting_ = false;
}

void ColumnFit::WidenWindow(QAbstractItemView* view) {
    QHeaderView* h = headerOf(view);
    if (!h) return;
    QWidget* window = view->window();
    // Styled and laid out first, so the frames around the view count.
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    int total = 0;
    for (int c = 0; c < h->count(); ++c) total += NeededWidth(view, c);
    const int scrollBar = view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // A row header not laid out yet takes its width from the viewport later.
    int rowHeader = 0;
    if (auto* table = qobject_cast<QTableView*>(view); table && !table->verticalHeader()->isHidden())
        rowHeader = std::max(0, table->verticalHeader()->sizeHint().width() - table->verticalHeader()->width());
    const int missing = total + scrollBar + rowHeader - view->viewport()->width();
    if (missing <= 0) return;
    int width = window->width() + missing;
    if (QScreen* screen = window->screen()) width = std::min(width, screen->availableGeometry().width() - 20);
    window->resize(std::max(width, window->width()), window->height());
    if (ColumnFit* fit = Of(view)) fit->Refit();
}
