#pragma once

#include "core/forms/controls/TextWidthBound.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// The widest text of each column of a long list, kept as rows come and go:
// a list adds each row's texts and removes them again when the row changes
// or leaves, and asks for a column's widest text when it fits its columns.
//
// Widths are QFontMetrics::horizontalAdvance's. Shaping each of a long
// list's many distinct texts is the dear part, and only the widest counts:
// a plain Latin text gets a bound of its width from its characters and
// neighbour pairs (TextWidthBound, a table look-up per character), and is
// measured only when that bound passes the column's widest text measured so
// far; one that cannot be wider is counted by its bound alone. Texts of
// other characters are all measured. Measured widths are shared by the
// tallies made from one another (a list's rows and the rows it keeps
// aside), each distinct text measured once. Adding, removing and asking
// cost a look-up each, whatever the length of the list.
//
// When every text measured as a column's widest has left while texts only
// counted by their bounds remain, the tally no longer knows which of them
// is the widest (`stale`): it then answers the greatest of their bounds, and
// the list adds its texts again for the exact widths. A plain class: GUI
// thread only (it measures with the font engine).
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
    // Whether a widest width may be too wide (see above): the texts are to be
    // added again (after clear()).
    bool stale() const;

    // Widths are kept for at most this many distinct texts; beyond, they are
    // forgotten and measured again when they come back.
    static constexpr int MeasuredLimit = 200000;

private:
    struct Column {
        std::vector<int> byWidth;          // texts measured, by their widths
        QHash<QString, int> measuredTexts; // those texts, counted
        std::vector<int> byBound;          // texts counted by their bounds, by the bound
        int unmeasured = 0;                // how many
        int widest = 0;                    // the widest measured
        int widestBound = 0;               // the greatest bound counted
        bool lost = false;                 // a text removed was not found
    };
    struct Measured {
        QFont font;
        QFontMetrics metrics{QFont()};
        QHash<QString, int> widths; // text -> width in font, of texts measured
        std::unique_ptr<TextWidthBound> bounds;
        // No text measured was ever wider than its bound in this font;
        // once one was, no bound is trusted.
        bool boundsHold = true;
        // Counts the fonts these measures were made for, from 1.
        quint64 generation = 0;
    };
    // The shared measures, made again when they are of another font.
    Measured& measured() {
        Measured& m = *measured_;
        return measuredGeneration_ != 0 && measuredGeneration_ == m.generation ? m : measuredAgain();
    }
    Measured& measuredAgain(); // measured() when the font may have changed
    const Measured* measuredIfMade() const;
    // The width of a text as the font engine gives it (kept for the next time).
    int measuredWidth(QStringView text);
    std::vector<Column> columns_;
    QFont font_;
    std::shared_ptr<Measured> measured_;
    // The shared measures' generation when they were last found to be of
    // font_ (0: not since font_ was set), so that a long list's texts are not
    // each checked against the font.
    quint64 measuredGeneration_ = 0;
};
