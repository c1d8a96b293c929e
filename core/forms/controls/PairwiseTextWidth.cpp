#include "core/forms/controls/PairwiseTextWidth.h"

#include "core/forms/controls/PairwiseGlyphs.h"

#include <cmath>

namespace {

// Characters measured pairwise: printable Latin, without the soft hyphen
// (which the shaper hides).
bool measurable(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x17F && c != 0xAD);
}

} // namespace

PairwiseTextWidth::PairwiseTextWidth(const QFont& font)
    : font_(font), metrics_(font), slotOf_(Slots, NotPairwise) {
    QString characters(Slots, QChar(u' '));
    for (int s = 0; s < Slots; ++s)
        if (measurable(char16_t(First + s))) characters[s] = QChar(char16_t(First + s));
    const std::vector<bool> pairwise = PairwiseGlyphs::Of(font, characters);
    for (int s = 0; s < Slots; ++s)
        if (pairwise[std::size_t(s)] && measurable(char16_t(First + s))) slotOf_[std::size_t(s)] = NoSlotYet;
}

int PairwiseTextWidth::slotOf(char16_t c) {
    if (c < First || c > Last) return NotPairwise;
    qint16& slot = slotOf_[std::size_t(c - First)];
    if (slot == NoSlotYet) {
        if (pairs_.empty()) pairs_.assign(std::size_t(Slots) * Slots, Unknown);
        slot = slots_++;
        characterOf_.push_back(c);
        last_.push_back(Unknown);
    }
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
    qint32& known = pairs_[std::size_t(first) * Slots + std::size_t(second)];
    if (known == Unknown) {
        const QChar pair[2] = {QChar(characterOf_[std::size_t(first)]), QChar(characterOf_[std::size_t(second)])};
        known = shaped(QString(pair, 2)) - lastAdvance(second);
    }
    return known;
}

int PairwiseTextWidth::width(QStringView text) {
    // A long list measures hundreds of thousands of texts: the tables are
    // read in place, and measured into only for what is new to them.
    const qint16* const slotOf = slotOf_.data();
    qint64 sum = 0;
    int before = -1;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < First || unit > Last) return -1;
        int slot = slotOf[unit - First];
        if (slot == NoSlotYet) slot = this->slotOf(unit);
        if (slot < 0) return -1;
        if (before >= 0) {
            const qint32 known = pairs_[std::size_t(before) * Slots + std::size_t(slot)];
            sum += known != Unknown ? known : pairAdvance(before, slot);
        }
        before = slot;
    }
    if (before < 0) return 0;
    sum += lastAdvance(before);
    // Rounded as the font engine rounds a width to whole pixels (halves up).
    return int((sum + 32) >> 6);
}
