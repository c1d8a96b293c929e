#pragma once

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <map>
#include <vector>

// The widest text of each column of a long list, kept as rows come and go:
// a list adds each row's texts and removes them again when the row changes
// or leaves, and asks for a column's widest text when it fits its columns.
// Each distinct text is measured once in the font asked with (shaping text
// is the dear part); a changed row costs the measuring of its new texts only,
// and a list of 20,000 rows with a few hundred distinct texts per column
// measures those few hundred. A plain class: GUI thread only (it measures
// with the font engine).
class ColumnWidthTally {
public:
    explicit ColumnWidthTally(int columns);

    void add(int column, const QString& text);
    void remove(int column, const QString& text);
    // No rows any more; the widths measured stay for the rows to come.
    void clear();

    // The width of `column`'s widest text in `font`, in pixels; 0 without
    // texts. Another font than the last one asked with measures every text
    // again.
    int widest(int column, const QFont& font);

    // Widths kept for texts no row holds are dropped beyond this many.
    static constexpr int MeasuredLimit = 200000;

private:
    struct Column {
        QHash<QString, int> rows;      // text -> rows holding it
        std::map<int, int> widths;     // width -> measured texts of this width
        QSet<QString> unmeasured;      // texts added before they were measured
    };
    void forgetWidths();

    std::vector<Column> columns_;
    QHash<QString, int> measured_; // text -> width in font_
    QFont font_;
    bool fontKnown_ = false;
};
