#include "core/forms/controls/PairwiseTextWidth.h"

#include "core/forms/controls/PairwiseGlyphs.h"

#include <algorithm>
#include <cmath>

namespace {

// Characters measured pairwise: printable Latin, without the soft hyphen
// (which the shaper hides).
bool measurable(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x17F && c != 0xAD);
}

// A width in 64ths of a pixel rounded as the font engine rounds it to
// whole pixels (halves up).
int pixels(qint64 sum) {
    return int((sum + 32) >> 6);
}

} // namespace

PairwiseTextWidth::PairwiseTextWidth(const QFont& font)
    : font_(font), metrics_(font), slotOf_(std::size_t(Last) + 1, NotPairwise) {
    QString characters(Slots, QChar(u' '));
    for (int s = 0; s < Slots; ++s)
        if (measurable(char16_t(First + s))) characters[s] = QChar(char16_t(First + s));
    const std::vector<bool> pairwise = PairwiseGlyphs::Of(font, characters);
    for (int s = 0; s < Slots; ++s)
        if (pairwise[std::size_t(s)] && measurable(char16_t(First + s))) slotOf_[std::size_t(First + s)] = NoSlotYet;
}

int PairwiseTextWidth::slotOf(char16_t c) {
    if (c > Last) return NotPairwise;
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

qint32 PairwiseTextWidth::shaped(const QString& text) const {
    // The engine's widths are whole 64ths of a pixel.
    return qint32(std::lround(metrics_.horizontalAdvance(text) * 64));
}

qint32 PairwiseTextWidth::lastAdvance(int slot) {
    qint32& known = last_[std::size_t(slot)];
    if (known == Unknown) known = shaped(QString(QChar(characterOf_[std::size_t(slot)])));
    return known;
}

qint32 PairwiseTextWidth::pairAdvance(int first, int second) {
    qint32& known = pairs_[std::size_t(first) * std::size_t(stride_) + std::size_t(second)];
    if (known == Unknown) {
        const QChar pair[2] = {QChar(characterOf_[std::size_t(first)]), QChar(characterOf_[std::size_t(second)])};
        known = shaped(QString(pair, 2)) - lastAdvance(second);
    }
    return known;
}

int PairwiseTextWidth::measured(QStringView text) {
    qint64 sum = 0;
    int before = -1;
    for (const QChar c : text) {
        const int slot = slotOf(c.unicode());
        if (slot < 0) return -1;
        if (before >= 0) sum += pairAdvance(before, slot);
        before = slot;
    }
    return pixels(sum + lastAdvance(before));
}

int PairwiseTextWidth::width(QStringView text) {
    // A long list sums hundreds of thousands of texts: the tables are read
    // in place, by character code and by slot, and measured into only for
    // what is new to them.
    if (text.isEmpty()) return 0;
    const qint16* const slotOf = slotOf_.data();
    const auto slotAt = [slotOf](char16_t unit) -> std::ptrdiff_t {
        return unit > Last ? NotPairwise : slotOf[unit];
    };
    const qint32* const pairs = pairs_.data();
    const std::ptrdiff_t stride = stride_;
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    std::ptrdiff_t before = slotAt(*unit);
    if (before < 0) return before == NotPairwise ? -1 : measured(text);
    qint64 sum = 0;
    while (++unit != end) {
        const std::ptrdiff_t slot = slotAt(*unit);
        if (slot < 0) return slot == NotPairwise ? -1 : measured(text);
        const qint32 pair = pairs[before * stride + slot];
        if (pair == Unknown) return measured(text);
        sum += pair;
        before = slot;
    }
    const qint32 last = last_[std::size_t(before)];
    return last != Unknown ? pixels(sum + last) : measured(text);
}
