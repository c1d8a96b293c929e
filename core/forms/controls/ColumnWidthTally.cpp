#include "core/forms/controls/ColumnWidthTally.h"

#include <QFontMetrics>
#include <memory>

ColumnWidthTally::ColumnWidthTally(int columns)
    : columns_(std::size_t(std::max(columns, 0))), measured_(std::make_shared<Measured>()) {}

ColumnWidthTally ColumnWidthTally::emptyLike() const {
    ColumnWidthTally tally(int(columns_.size()));
    tally.font_ = font_;
    tally.measured_ = measured_;
    return tally;
}

bool ColumnWidthTally::setFont(const QFont& font) {
    if (font == font_) return false;
    font_ = font;
    clear();
    return true;
}

ColumnWidthTally::Measured& ColumnWidthTally::measured() {
    Measured& m = *measured_;
    if (m.font != font_ || !m.pairwise) {
        // The shared widths are of another font: measured again in this one.
        m.font = font_;
        m.widths.clear();
        m.pairwise = std::make_unique<PairwiseTextWidth>(font_);
    }
    return m;
}

int ColumnWidthTally::shapedWidth(QStringView text) {
    Measured& m = measured();
    const QString shaped = text.toString();
    if (const auto known = m.widths.constFind(shaped); known != m.widths.constEnd()) return *known;
    if (m.widths.size() >= MeasuredLimit) {
        // Texts measured long ago for rows that are gone: measured again when they come back.
        m.widths.clear();
    }
    return std::max(*m.widths.insert(shaped, QFontMetrics(font_).horizontalAdvance(shaped)), 0);
}

int ColumnWidthTally::widthIn(std::size_t column, QStringView text) {
    Column& c = columns_[column];
    // A column that repeats its last text row after row (a status, a type)
    // is compared with it first; in one whose texts differ (a control
    // number, a name) a plain Latin text is summed at once, which costs what
    // comparing it would. Each column learns which it is from its texts,
    // and one that sums still compares now and then. Texts of other
    // characters are shaped, once each.
    const bool compare = c.repeats > 0 || (++c.sinceCompared & 15) == 0;
    if (compare) {
        if (!c.lastText.empty() && QStringView(c.lastText) == text) {
            c.repeats = std::min(c.repeats + 1, 4);
            return c.lastWidth;
        }
        c.repeats = std::max(c.repeats - 1, 0);
    }
    int width = measured().pairwise->width(text);
    if (width < 0)
        width = shapedWidth(text);
    else if (!compare)
        return width;
    c.lastWidth = width;
    c.lastText.assign(text.utf16(), std::size_t(text.size()));
    return width;
}

void ColumnWidthTally::add(int column, QStringView text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    const int width = widthIn(std::size_t(column), text);
    Column& c = columns_[std::size_t(column)];
    if (std::size_t(width) >= c.byWidth.size()) c.byWidth.resize(std::size_t(width) + 1, 0);
    ++c.byWidth[std::size_t(width)];
    c.widest = std::max(c.widest, width);
}

void ColumnWidthTally::remove(int column, QStringView text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    const int width = widthIn(std::size_t(column), text);
    Column& c = columns_[std::size_t(column)];
    if (std::size_t(width) >= c.byWidth.size() || c.byWidth[std::size_t(width)] == 0) return;
    --c.byWidth[std::size_t(width)];
    while (c.widest > 0 && c.byWidth[std::size_t(c.widest)] == 0) --c.widest;
}

void ColumnWidthTally::clear() {
    for (Column& c : columns_) {
        c.byWidth.clear();
        c.widest = 0;
        c.lastText.clear(); // of the font before, maybe
    }
}

int ColumnWidthTally::widest(int column) const {
    return column < 0 || column >= int(columns_.size()) ? 0 : columns_[std::size_t(column)].widest;
}
