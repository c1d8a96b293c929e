#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <vector>

// Text widths in one font from each character's advance and each pair of
// neighbours' adjustment, each measured once by shaping it: for a text made
// of characters the font shapes pairwise (PairwiseGlyphs) the sum is the
// shaped text's width, as QFontMetrics::horizontalAdvance gives it, without
// shaping the text. A long list measures its many distinct texts this way.
// Plain Latin characters only (U+0020 to U+017F, controls and the soft
// hyphen aside). GUI thread only (it shapes with the font engine).
class PairwiseTextWidth {
public:
    explicit PairwiseTextWidth(const QFont& font);
    const QFont& font() const { return font_; }
    // The width of `text` in pixels, or -1 when it holds a character the
    // font does not shape pairwise (the text is then to be shaped).
    int width(QStringView text);

private:
    static constexpr char16_t First = 0x20, Last = 0x17F;
    static constexpr int Slots = Last - First + 1;
    static constexpr qint32 Unknown = INT32_MIN;
    // In 64ths of a pixel, the font engine's unit: a character's advance at
    // the end of a text; a character's advance and its adjustment before
    // the next one.
    int slotOf(char16_t c);
    qint32 lastAdvance(int slot);
    qint32 pairAdvance(int first, int second);
    qint32 shaped(const QString& text) const;

    QFont font_;
    QFontMetricsF metrics_;
    // Per character from First: its slot in the tables below, given in the
    // order characters come (a list uses a few dozen, so the pairs it
    // measures stay close together); NotPairwise for the others.
    std::vector<qint16> slotOf_;
    qint16 slots_ = 0;
    std::vector<char16_t> characterOf_; // per slot
    std::vector<qint32> last_;          // per slot
    std::vector<qint32> pairs_;         // per slot pair, filled as pairs come
    static constexpr qint16 NotPairwise = -1, NoSlotYet = -2;
};
