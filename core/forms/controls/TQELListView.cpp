#include "core/forms/controls/TQELListView.h"

#include "core/forms/controls/SlotGuard.h"

#include <QDate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <optional>
#include <utility>

TQELListView::TQELListView(QWidget* parent) : QTreeWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);

    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    searchBox_->hide();
    QPalette pal = searchBox_->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Text, palette().color(QPalette::Active, QPalette::Base));
    searchBox_->setPalette(pal);
    searchBox_->installEventFilter(this);
    connect(searchBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
        SlotGuard::run([this, &text] {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = searchBox_->cursorPosition();
                searchBox_->setText(upper);
                searchBox_->setCursorPosition(pos);
            }
        });
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        SlotGuard::run([this, column] {
            lastClicked_ = column;
            emit columnClicked(column);
        });
    });
}

void TQELListView::setColumnKind(int column, ColumnKind kind) {
    kinds_.insert(column, kind);
    if (isSortingEnabled() && header()->sortIndicatorSection() == column)
        sortItems(column, header()->sortIndicatorOrder());
}

TQELListView::ColumnKind TQELListView::columnKind(int column) const {
    return kinds_.value(column, ColumnKind::Text);
}

void TQELListView::setHeaderSorting(bool on) {
    setSortingEnabled(on);
    if (!on)
        header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true); // clicks still choose the search column
}

QTreeWidgetItem* TQELListView::AddRow(const QStringList& cells) {
    auto* item = new TQELListItem(cells);
    addTopLevelItem(item);
    return item;
}

namespace {

// The number a cell shows, or nothing.
std::optional<double> cellNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith('(') && t.endsWith(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    t.remove('$').remove(',').remove(' ');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// The date (and time of day in seconds) a cell shows, or nothing.
std::optional<std::pair<QDate, int>> cellDate(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    int seconds = 0;
    if (m.capturedLength(4) > 0) {
        int hour = m.captured(4).toInt() % 24;
        const QString ampm = m.captured(7).toUpper();
        if (ampm == QLatin1String("PM") && hour < 12)
            hour += 12;
        if (ampm == QLatin1String("AM") && hour == 12)
            hour = 0;
        seconds = hour * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt();
    }
    return std::pair{date, seconds};
}

} // namespace

bool TQELListView::lessThan(ColumnKind kind, const QString& a, const QString& b) {
    const auto byText = [&] { return a.compare(b, Qt::CaseInsensitive) < 0; };
    switch (kind) {
    case ColumnKind::Number: {
        const auto x = cellNumber(a), y = cellNumber(b);
        if (x && y)
            return *x != *y ? *x < *y : byText();
        if (x.has_value() != y.has_value())
            return !x; // a cell without a number sorts first
        return byText();
    }
    case ColumnKind::Date: {
        const auto x = cellDate(a), y = cellDate(b);
        if (x && y)
            return *x != *y ? *x < *y : byText();
        if (x.has_value() != y.has_value())
            return !x;
        return byText();
    }
    case ColumnKind::Text:
        break;
    }
    return byText();
}

bool TQELListItem::operator<(const QTreeWidgetItem& other) const {
    auto* view = qobject_cast<TQELListView*>(treeWidget());
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const TQELListView::ColumnKind kind = view ? view->columnKind(column) : TQELListView::ColumnKind::Text;
    return TQELListView::lessThan(kind, text(column), other.text(column));
}

int TQELListView::searchColumn() const {
    if (columnCount() == 0)
        return -1;
    if (lastClicked_ >= 0 && lastClicked_ < columnCount())
        return lastClicked_;
    if (QTreeWidgetItem* h = headerItem())
        for (int c = columnCount() - 1; c >= 0; --c)
            if (!h->icon(c).isNull())
                return c;
    return 0;
}

bool TQELListView::isSearching() const {
    return searchBox_->isVisible();
}

void TQELListView::FindText(const QString& text) {
    clearSelection();
    const int column = searchColumn();
    if (column < 0)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->text(column).toUpper().contains(text)) {
            item->setSelected(true);
            return;
        }
    }
}

bool TQELListView::itemHasStates(QTreeWidgetItem* item, int states) const {
    if ((states & isCut) || (states & isDropHilited))
        return false; // no row of these lists is ever cut or drop-highlighted
    if ((states & isFocused) && item != currentItem())
        return false;
    if ((states & isSelected) && !item->isSelected())
        return false;
    return true;
}

QTreeWidgetItem* TQELListView::GetNextItem(QTreeWidgetItem* start, int direction, int states) const {
    const int count = topLevelItemCount();
    if ((direction == sdAbove || direction == sdBelow) && count <= 1)
        return nullptr;
    if (direction == sdLeft || direction == sdRight)
        return nullptr; // a report view has one row per line
    int from = start ? indexOfTopLevelItem(start) : -1;
    if (direction == sdAbove) {
        if (from < 0)
            return nullptr;
        for (int i = from - 1; i >= 0; --i)
            if (itemHasStates(topLevelItem(i), states))
                return topLevelItem(i);
        return nullptr;
    }
    for (int i = from + 1; i < count; ++i)
        if (itemHasStates(topLevelItem(i), states))
            return topLevelItem(i);
    return nullptr;
}

void TQELListView::openSearch(const QString& letter) {
    const int column = searchColumn();
    if (column < 0)
        return; // a list without columns has nothing to search
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += columnWidth(c);
    const QRect view = viewport()->geometry();
    searchBox_->setGeometry(view.left() + left - horizontalScrollBar()->value(), view.top() + 20, columnWidth(column),
                            searchBox_->sizeHint().height());
    searchBox_->show();
    searchBox_->raise();
    searchBox_->setFocus(Qt::OtherFocusReason);
    searchBox_->setText(letter.toUpper());
}

void TQELListView::closeSearch(bool focusList) {
    searchBox_->clear();
    searchBox_->hide();
    if (focusList)
        setFocus(Qt::OtherFocusReason);
}

void TQELListView::keyPressEvent(QKeyEvent* event) {
    const bool modified = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    if (!modified && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && !searchBox_->isVisible() &&
        columnCount() > 0) {
        openSearch(QString(QChar(event->key())));
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TQELListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                return false;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                const QString text = searchBox_->text();
                SlotGuard::run([this, &text] { FindText(text); });
                closeSearch(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeSearch(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && searchBox_->isVisible()) {
            closeSearch(false);
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
