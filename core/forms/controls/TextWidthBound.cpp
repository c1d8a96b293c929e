#include "core/forms/controls/TextWidthBound.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Characters bounded by their pairs: printable Latin, without the soft
// hyphen (which the shaper hides).
bool bounded(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x17F && c != 0xAD);
}

// A width in 64ths of a pixel rounded as the font engine rounds it to
// whole pixels (halves up).
int pixels(qint64 sum) {
    return int((sum + 32) >> 6);
}

} // namespace

TextWidthBound::TextWidthBound(const QFont& font)
    : font_(font), metrics_(font), slotOf_(std::size_t(Last) + 1, NotLatin) {
    for (char16_t c = First; c <= Last; ++c)
        if (bounded(c)) slotOf_[c] = NoSlotYet;
}

int TextWidthBound::slotOf(char16_t c) {
    if (c > Last) return NotLatin;
    qint16& slot = slotOf_[c];
    if (slot != NoSlotYet) return slot;
    if (slots_ == stride_) {
        // Longer rows, each pair measured kept under its two slots.
        const int stride = stride_ + StrideStep;
        std::vector<qint32> pairs(std::size_t(stride) * std::size_t(stride), Unknown);
        for (int first = 0; first < slots_; ++first)
            std::copy_n(pairs_.begin() + std::ptrdiff_t(first) * stride_, slots_,
                        pairs.begin() + std::ptrdiff_t(first) * stride);
        pairs_.swap(pairs);
        stride_ = stride;
    }
    slot = qint16(slots_++);
    characterOf_.push_back(c);
    last_.push_back(Unknown);
    return slot;
}

qint32 TextWidthBound::measuredWidth(const QString& text) const {
    // The engine's widths are whole 64ths of a pixel.
    return qint32(std::lround(metrics_.horizontalAdvance(text) * 64));
}

qint32 TextWidthBound::lastAdvance(int slot) {
    qint32& known = last_[std::size_t(slot)];
    if (known == Unknown) known = measuredWidth(QString(QChar(characterOf_[std::size_t(slot)])));
    return known;
}

bool TextWidthBound::drawnAsOneGlyphEach(const QString& pair) const {
    QTextLayout layout(pair, font_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes().size();
    return glyphs == pair.size();
}

qint32 TextWidthBound::pairAdvance(int first, int second) {
    qint32& known = pairs_[std::size_t(first) * std::size_t(stride_) + std::size_t(second)];
    if (known == Unknown) {
        const QChar chars[2] = {QChar(characterOf_[std::size_t(first)]), QChar(characterOf_[std::size_t(second)])};
        const QString pair(chars, 2);
        // A pair the font draws as one glyph (a ligature) may draw wider in
        // a longer text than the pair alone: texts holding it get no bound.
        known = drawnAsOneGlyphEach(pair) ? measuredWidth(pair) - lastAdvance(second) : Ligature;
    }
    return known;
}

int TextWidthBound::measured(QStringView text) {
    qint64 sum = 0;
    int before = -1;
    for (const QChar c : text) {
        const int slot = slotOf(c.unicode());
        if (slot < 0) return -1;
        if (before >= 0) {
            const qint32 pair = pairAdvance(before, slot);
            if (pair == Ligature) return -1;
            sum += pair;
        }
        before = slot;
    }
    return pixels(sum + lastAdvance(before));
}

int TextWidthBound::width(QStringView text) {
    // A long list sums hundreds of thousands of texts: the tables are read
    // in place, by character code and by slot, and measured into only for
    // what is new to them.
    if (text.isEmpty()) return 0;
    const qint16* const slotOf = slotOf_.data();
    const auto slotAt = [slotOf](char16_t unit) -> std::ptrdiff_t {
        return unit > Last ? NotLatin : slotOf[unit];
    };
    const qint32* const pairs = pairs_.data();
    const std::ptrdiff_t stride = stride_;
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    std::ptrdiff_t before = slotAt(*unit);
    if (before < 0) return before == NotLatin ? -1 : measured(text);
    qint64 sum = 0;
    while (++unit != end) {
        const std::ptrdiff_t slot = slotAt(*unit);
        if (slot < 0) return slot == NotLatin ? -1 : measured(text);
        const qint32 pair = pairs[before * stride + slot];
        if (pair == Unknown) return measured(text);
        if (pair == Ligature) return -1;
        sum += pair;
        before = slot;
    }
    const qint32 last = last_[std::size_t(before)];
    return last != Unknown ? pixels(sum + last) : measured(text);
}
