#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

// The record each page of a deal carries.
struct DocPageRecord {
    QString DocumentId;                           // the service's id; empty for a new page (at most 40)
    QString DocumentType = QStringLiteral("TTLREG"); // at most 10
    QString FileName;                             // the page file in the deal folder (at most 30)
};

struct DocImagePage {
    DocPageRecord record;
    QString infoText = QStringLiteral("TTLREG");
    QImage image;
};

// The ordered pages of the deal shown and the selected one, with the rules of
// where new pages go, of moving pages and of the page-number box. No widgets.
class DocPageList {
public:
    // Where new pages enter (the scanner options' "New Image Place").
    enum Place { Before = 0, After = 1, Replace = 2, Top = 3, Bottom = 4 };

    int count() const { return int(pages_.size()); }
    bool isEmpty() const { return pages_.isEmpty(); }
    int current() const { return current_; }
    const QList<DocImagePage>& pages() const { return pages_; }
    QList<DocImagePage>& pages() { return pages_; }
    const DocImagePage& at(int i) const { return pages_.at(i); }
    DocImagePage& at(int i) { return pages_[i]; }

    void clear();
    // Selects page i (out of range: nothing selected).
    void select(int i);
    void append(DocImagePage page);

    // A new page for `image`: no id, type "TTLREG", a file name unique over
    // the list's pages and `folderFilesUpper` (the folder's file names).
    DocImagePage newPage(const QImage& image, const QDateTime& now, const QSet<QString>& folderFilesUpper) const;

    // Inserts `batch` where new pages go by `place` and selects the first of
    // them. With `Replace` the selected page leaves the list first (its file
    // stays on disk until the next save). Nothing selected: a scan appends,
    // an import goes to the top.
    // Returns the index of the first inserted page.
    int insertBatch(const QList<DocImagePage>& batch, int place, bool scan);

    // Removes the selected page and selects the page now at its place (or the
    // last one); returns the removed page's file name (empty: none selected).
    QString removeCurrent();
    // Moves the selected page one place up/down, keeping it selected; false
    // on the first/last page or with nothing selected.
    bool moveUp();
    bool moveDown();
    // Moves page `from` to the place of page `to` (a drag), selecting it.
    bool moveTo(int from, int to);

    // The page-number box: Enter with `typed`. Returns the text the box shows
    // afterwards (unchanged when nothing happened).
    QString enterPageNumber(const QString& typed);
    // The Up/Down buttons beside the box: the number one less/more when that
    // is a page, then as Enter.
    QString stepPageNumber(const QString& typed, int delta);
    // Whether the box takes a key (digits, Backspace, Enter, Ctrl+C/V/X/Z).
    static bool acceptsKey(int key, bool ctrl);

    // The file names of the pages, upper-cased.
    QSet<QString> namesUpper() const;

private:
    QList<DocImagePage> pages_;
    int current_ = -1;
};
