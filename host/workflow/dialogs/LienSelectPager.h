#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The page-wise lienholder list of "Lienholder Selection" (TfLienSelect):
// the shared Lien.db searched by a prefix of one column and sorted by it,
// shown 16 rows at a time, and the dealership's "private" mark of a row
// toggled. No widgets.
//
// The search text is bound as a LIKE prefix with "%", "_" and the escape
// character escaped, so every character (a quote included) matches itself.
// The result is read once per search (materialised); paging moves over it by
// position. The toggle updates the row by its ID and only while the row still
// holds the values shown, so a row another station changed meanwhile is
// left alone and nothing is picked.
class LienSelectPager {
public:
    struct Column {
        const char* caption;
        int width;
        const char* field;
    };
    static const std::array<Column, 7>& Columns();
    static constexpr int PageRows = 16;
    static constexpr int ShownColumn = 6; // "Shown": cannot be a search column

    // Runs the search over `column` (0..5) with `search` as prefix; the page
    // position goes to the first row.
    void Build(int column, const QString& search);
    // The next page (16 rows of 7 cells; rows past the end are empty) and
    // moves the position after it.
    QList<QStringList> FillPage();
    bool AtEnd() const { return position_ >= rows_.size(); }
    // "Scroll down": the next page when not at the end; false (no change)
    // otherwise.
    bool ScrollDown(QList<QStringList>& page);
    // "Scroll Up": back 32 rows (not before the first), then the page when
    // not at the end.
    bool ScrollUp(QList<QStringList>& page);

    // Toggles the private mark of the shown row `pageRow` of the last filled
    // page. On success `code` is its lien code and `shown` the new "Shown"
    // text; false when the row is empty or was changed meanwhile.
    bool TogglePrivate(int pageRow, QString& code, QString& shown);

    int SearchColumn() const { return column_; }
    QString SearchLabel() const;

private:
    struct Row {
        qint64 id = 0;
        QStringList cells;
        bool privateMark = false;
    };
    QList<Row> rows_;
    QList<int> page_; // row indexes of the last filled page
    int position_ = 0;
    int column_ = 1;
};
