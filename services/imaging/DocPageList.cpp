/*
 * Keeps the page order and the selection together, where -1 means that nothing is selected.
 * Changes to the selection mostly go through select, which turns an index outside the list into
 * -1, so it has to run after the list has its new length. The page-number box counts from 1, the
 * list from 0.
 */
#include "services/imaging/DocPageList.h"

#include "services/imaging/DocPageCodec.h"

#include <Qt>

void DocPageList::clear() {
    pages_.clear();
    current_ = -1;
}

void DocPageList::select(int i) { current_ = i >= 0 && i < count() ? i : -1; }

// The selection stays as it was, even when this is the first page.
void DocPageList::append(DocImagePage page) { pages_.append(std::move(page)); }

QSet<QString> DocPageList::namesUpper() const {
    QSet<QString> names;
    for (const DocImagePage& p : pages_)
        names.insert(p.record.FileName.toUpper());
    return names;
}

// The name is not reserved: until the page is in the list or its name in `folderFilesUpper`,
// another call with the same `now` returns the same name.
DocImagePage DocPageList::newPage(const QImage& image, const QDateTime& now, const QSet<QString>& folderFilesUpper) const {
    DocImagePage page;
    page.image = image;
    page.record.FileName = DocPageCodec::NewPageName(now, namesUpper() | folderFilesUpper);
    return page;
}

int DocPageList::insertBatch(const QList<DocImagePage>& batch, int place, bool scan) {
    int at = 0;
    if (pages_.isEmpty() || current_ < 0) {
        at = scan ? count() : 0; // a scan appends, an import goes to the top
    } else {
        switch (place) {
        case Before: at = current_; break;
        case After: at = current_ + 1; break;
        case Replace:
            at = current_;
            // The removed page's index now marks the gap, and the batch goes in there.
            pages_.removeAt(current_);
            break;
        case Top: at = 0; break;
        case Bottom: at = count(); break;
        default: at = scan ? 0 : count(); break;
        }
    }
    for (int i = 0; i < batch.size(); ++i)
        pages_.insert(at + i, batch[i]);
    // An empty batch with Replace still removes a page. With three pages and the last selected,
    // `at` is 2 and two pages remain, so index 1 is selected.
    select(batch.isEmpty() ? (pages_.isEmpty() ? -1 : qMin(at, count() - 1)) : at);
    return at;
}

QString DocPageList::removeCurrent() {
    if (current_ < 0)
        return {};
    const QString name = pages_.takeAt(current_).record.FileName;
    // When the only page was removed, count() - 1 is -1 and nothing is selected.
    select(qMin(current_, count() - 1));
    return name;
}

bool DocPageList::moveTo(int from, int to) {
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    pages_.move(from, to);
    current_ = to;
    return true;
}

bool DocPageList::moveUp() { return current_ > 0 && moveTo(current_, current_ - 1); }
// On the last page the target equals count(), which moveTo refuses.
bool DocPageList::moveDown() { return current_ >= 0 && moveTo(current_, current_ + 1); }

QString DocPageList::enterPageNumber(const QString& typed) {
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n <= 0 || pages_.isEmpty())
        return typed;
    // A number past the end goes to the last page: "99" with 5 pages selects the fifth and returns
    // "5".
    if (n > count()) {
        select(count() - 1);
        return QString::number(count());
    }
    select(n - 1);
    return QString::number(n);
}

// With 5 pages, "3" and -1 lead to page 2. "1" and -1 stay on page 1, and "9" is passed on as
// typed and ends at page 5.
QString DocPageList::stepPageNumber(const QString& typed, int delta) {
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok)
        return typed;
    if (delta < 0 && n > 1 && n <= count())
        return enterPageNumber(QString::number(n - 1));
    if (delta > 0 && n > 0 && n < count())
        return enterPageNumber(QString::number(n + 1));
    return enterPageNumber(typed);
}

bool DocPageList::acceptsKey(int key, bool ctrl) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return !ctrl;
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    return ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z);
}
