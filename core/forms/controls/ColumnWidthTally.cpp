#include "core/forms/controls/ColumnWidthTally.h"

#include <algorithm>
#include <memory>

namespace {

// `count` more (or fewer) texts of `value` in a histogram by value, grown as
// needed (seldom: a long list tallies each of its texts).
inline void tallyAt(std::vector<int>& histogram, int value, int count) {
    if (std::size_t(value) >= histogram.size()) [[unlikely]]
        histogram.resize(std::size_t(value) + 1, 0);
    histogram[std::size_t(value)] += count;
}

// The greatest value at or below `from` still held in a histogram (0 when none).
int greatestHeld(const std::vector<int>& histogram, int from) {
    while (from > 0 && histogram[std::size_t(from)] == 0) --from;
    return from;
}

} // namespace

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
    measuredGeneration_ = 0;
    clear();
    return true;
}

ColumnWidthTally::Measured& ColumnWidthTally::measuredAgain() {
    Measured& m = *measured_;
    if (m.font != font_ || !m.bounds) {
        // The shared widths are of another font: measured again in this one.
        m.font = font_;
        m.metrics = QFontMetrics(font_);
        m.widths.clear();
        m.bounds = std::make_unique<TextWidthBound>(font_);
        m.boundsHold = true;
        ++m.generation;
    }
    measuredGeneration_ = m.generation;
    return m;
}

const ColumnWidthTally::Measured* ColumnWidthTally::measuredIfMade() const {
    const Measured& m = *measured_;
    return m.font == font_ && m.bounds ? &m : nullptr;
}

int ColumnWidthTally::measuredWidth(QStringView text) {
    Measured& m = measured();
    const QString key = text.toString();
    if (const auto known = m.widths.constFind(key); known != m.widths.constEnd()) return *known;
    if (m.widths.size() >= MeasuredLimit) {
        // Texts measured long ago for rows that are gone: measured again when they come back.
        m.widths.clear();
    }
    return *m.widths.insert(key, std::max(m.metrics.horizontalAdvance(key), 0));
}

void ColumnWidthTally::add(int column, QStringView text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    Column& c = columns_[std::size_t(column)];
    Measured& m = measured();
    const int bounded = m.bounds->width(text);
    const int bound = m.boundsHold ? bounded : -1;
    if (bound >= 0 && bound <= c.widest) {
        // No wider than a text measured: counted by its bound.
        tallyAt(c.byBound, bound, 1);
        ++c.unmeasured;
        c.widestBound = std::max(c.widestBound, bound);
        return;
    }
    const int width = measuredWidth(text);
    // A font that draws a text wider than its characters and pairs add up
    // to: no bound of it is trusted from now on (the tallies counting by
    // bounds are stale).
    if (bound >= 0 && width > bound) m.boundsHold = false;
    tallyAt(c.byWidth, width, 1);
    // A text without a bound is always measured; one with a bound is
    // remembered as measured, to be found there when it leaves.
    if (bounded >= 0) ++c.measuredTexts[text.toString()];
    c.widest = std::max(c.widest, width);
}

void ColumnWidthTally::remove(int column, QStringView text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    Column& c = columns_[std::size_t(column)];
    Measured& m = measured();
    const int bound = m.bounds->width(text);
    const auto it = bound >= 0 && !c.measuredTexts.isEmpty() ? c.measuredTexts.find(text.toString())
                                                              : c.measuredTexts.end();
    if (bound < 0 || it != c.measuredTexts.end()) {
        if (it != c.measuredTexts.end() && --*it == 0) c.measuredTexts.erase(it);
        const int width = measuredWidth(text);
        if (std::size_t(width) < c.byWidth.size() && c.byWidth[std::size_t(width)] > 0) {
            tallyAt(c.byWidth, width, -1);
            c.widest = greatestHeld(c.byWidth, c.widest);
            return;
        }
    } else {
        if (std::size_t(bound) < c.byBound.size() && c.byBound[std::size_t(bound)] > 0) {
            tallyAt(c.byBound, bound, -1);
            --c.unmeasured;
            c.widestBound = greatestHeld(c.byBound, c.widestBound);
            return;
        }
    }
    c.lost = true; // not a text added before
}

void ColumnWidthTally::clear() {
    for (Column& c : columns_) c = Column();
}

int ColumnWidthTally::widest(int column) const {
    if (column < 0 || column >= int(columns_.size())) return 0;
    const Column& c = columns_[std::size_t(column)];
    return std::max(c.widest, c.widestBound);
}

bool ColumnWidthTally::stale() const {
    const Measured* m = measuredIfMade();
    for (const Column& c : columns_)
        if (c.lost || c.widestBound > c.widest || (c.unmeasured > 0 && (!m || !m->boundsHold))) return true;
    return false;
}
