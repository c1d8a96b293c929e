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
    : font_(font), metrics_(font), last_(Slots, Unknown) {
    QString characters(Slots, QChar(u' '));
    for (int s = 0; s < Slots; ++s)
        if (measurable(char16_t(First + s))) characters[s] = QChar(char16_t(First + s));
    pairwise_ = PairwiseGlyphs::Of(font, characters);
    for (int s = 0; s < Slots; ++s)
        if (!measurable(char16_t(First + s))) pairwise_[std::size_t(s)] = false;
    if (std::find(pairwise_.begin(), pairwise_.end(), true) != pairwise_.end())
        pairs_.assign(std::size_t(Slots) * Slots, Unknown);
}

qint32 PairwiseTextWidth::shaped(const QString& text) const {
    // The engine's widths are whole 64ths of a pixel.
    return qint32(std::lround(metrics_.horizontalAdvance(text) * 64));
}

qint32 PairwiseTextWidth::lastAdvance(int slot) {
    qint32& known = last_[std::size_t(slot)];
    if (known == Unknown) known = shaped(QString(QChar(char16_t(First + slot))));
    return known;
}

qint32 PairwiseTextWidth::pairAdvance(int first, int second) {
    qint32& known = pairs_[std::size_t(first) * Slots + std::size_t(second)];
    if (known == Unknown) {
        const QChar pair[2] = {QChar(char16_t(First + first)), QChar(char16_t(First + second))};
        known = shaped(QString(pair, 2)) - lastAdvance(second);
    }
    return known;
}

int PairwiseTextWidth::width(QStringView text) {
    if (pairs_.empty()) return -1;
    qint64 sum = 0;
    int before = -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < First || u > Last || !pairwise_[std::size_t(u - First)]) return -1;
        const int slot = u - First;
        if (before >= 0) sum += pairAdvance(before, slot);
        before = slot;
    }
    if (before < 0) return 0;
    sum += lastAdvance(before);
    // Rounded as the font engine rounds a width to whole pixels (halves up).
    return int((sum + 32) >> 6);
}
