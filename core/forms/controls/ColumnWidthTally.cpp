#include "core/forms/controls/ColumnWidthTally.h"

#include <QFontMetrics>

ColumnWidthTally::ColumnWidthTally(int columns) : columns_(std::size_t(std::max(columns, 0))) {}

void ColumnWidthTally::add(int column, const QString& text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    Column& c = columns_[std::size_t(column)];
    if (++c.rows[text] > 1) return;
    const auto known = measured_.constFind(text);
    if (known != measured_.constEnd())
        ++c.widths[*known];
    else
        c.unmeasured.insert(text);
}

void ColumnWidthTally::remove(int column, const QString& text) {
    if (text.isEmpty() || column < 0 || column >= int(columns_.size())) return;
    Column& c = columns_[std::size_t(column)];
    const auto held = c.rows.find(text);
    if (held == c.rows.end() || --*held > 0) return;
    c.rows.erase(held);
    if (c.unmeasured.remove(text)) return; // never counted
    const auto known = measured_.constFind(text);
    if (known == measured_.constEnd()) return;
    const auto width = c.widths.find(*known);
    if (width != c.widths.end() && --width->second == 0) c.widths.erase(width);
}

void ColumnWidthTally::clear() {
    for (Column& c : columns_) {
        c.rows.clear();
        c.widths.clear();
        c.unmeasured.clear();
    }
}

void ColumnWidthTally::forgetWidths() {
    measured_.clear();
    for (Column& c : columns_) {
        c.widths.clear();
        c.unmeasured = QSet<QString>(c.rows.keyBegin(), c.rows.keyEnd());
    }
}

int ColumnWidthTally::widest(int column, const QFont& font) {
    if (column < 0 || column >= int(columns_.size())) return 0;
    if (!fontKnown_ || font != font_) {
        font_ = font;
        fontKnown_ = true;
        forgetWidths();
    } else if (measured_.size() > MeasuredLimit) {
        forgetWidths();
    }
    Column& c = columns_[std::size_t(column)];
    if (!c.unmeasured.isEmpty()) {
        const QFontMetrics metrics(font_);
        for (const QString& text : std::as_const(c.unmeasured)) {
            auto known = measured_.find(text);
            if (known == measured_.end()) known = measured_.insert(text, metrics.horizontalAdvance(text));
            ++c.widths[*known];
        }
        c.unmeasured.clear();
    }
    return c.widths.empty() ? 0 : c.widths.rbegin()->first;
}
