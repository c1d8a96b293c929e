#pragma once

#include "core/forms/controls/PairwiseTextWidth.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <memory>
#include <string>
#include <vector>

// The widest text of each column of a long list, kept as rows come and go:
// a list adds each row's texts and removes them again when the row changes
// or leaves, and asks for a column's widest text when it fits its columns.
// A text of plain Latin characters is measured from its characters' and
// neighbour pairs' widths (PairwiseTextWidth: shaping text is the dear
// part); any other distinct text is shaped once in the list's font and kept
// with its width. Both are shared by the tallies made from one another (a
// list's rows and the rows it keeps aside); a column counts its texts by
// width, so adding, removing and asking cost a look-up each, whatever the
// length of the list. A plain class: GUI thread only (it
// measures with the font engine).
class ColumnWidthTally {
public:
    explicit ColumnWidthTally(int columns);
    // An empty tally of as many columns, in the same font, sharing this
    // one's measured widths.
    ColumnWidthTally emptyLike() const;

    // The font texts are measured in. A font other than the one set before
    // empties the tally (its texts are to be added again) and answers true.
    bool setFont(const QFont& font);
    void add(int column, QStringView text);
    // Removes a text added before.
    void remove(int column, QStringView text);
    // No texts any more; the widths measured stay for the texts to come.
    void clear();
    // The width of `column`'s widest text, in pixels; 0 without texts.
    int widest(int column) const;

    // Widths are kept for at most this many distinct texts; beyond, those
    // no column holds are forgotten.
    static constexpr int MeasuredLimit = 200000;

private:

    // The width of `column`'s text: the column's last text's when it is the
    // same (a list's column often repeats its text from row to row), else a
    // plain Latin text summed, any other measured.
    int widthIn(std::size_t column, QStringView text);

    struct Column {
        std::vector<int> byWidth; // texts held, by width
        int widest = 0;
        std::u16string lastText; // its room kept for the next text
        int lastWidth = 0;
        int repeats = 1;       // above 0: texts compared with the last one first
        int sinceCompared = 0; // texts summed since the last comparison
    };
    struct Measured {
        QFont font;
        QHash<QString, int> widths; // text -> width in font, of texts shaped
        std::unique_ptr<PairwiseTextWidth> pairwise;
    };
    // The shared measures, made again when they are of another font.
    Measured& measured();
    // The width of a text shaped in the font (kept for the next time).
    int shapedWidth(QStringView text);
    std::vector<Column> columns_;
    QFont font_;
    std::shared_ptr<Measured> measured_;
};
