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
    // The pair table's rows grow by this many slots at a time: a list's
    // capitals, digits and signs fit two steps, 16 KB, which stay in the
    // processor's first cache while a list of thousands is measured.
    static constexpr int StrideStep = 32;
    static constexpr qint32 Unknown = INT32_MIN;
    static constexpr qint16 NotPairwise = -1, NoSlotYet = -2;
    // width() for a text holding a character, pair or last character not
    // measured yet: it measures them into the tables.
    int measured(QStringView text);
    // A character's slot, given when it first comes (the pair table laid
    // out anew when the slots pass its stride); NotPairwise for the others.
    int slotOf(char16_t c);
    // In 64ths of a pixel, the font engine's unit: a character's advance at
    // the end of a text; a character's advance and its adjustment before
    // the next one.
    qint32 lastAdvance(int slot);
    qint32 pairAdvance(int first, int second);
    qint32 shaped(const QString& text) const;

    QFont font_;
    QFontMetricsF metrics_;
    // Per character code up to Last: its slot in the tables below, given in
    // the order characters come (a list uses a few dozen, so the pairs it
    // measures stay close together); NotPairwise for the others.
    std::vector<qint16> slotOf_;
    int slots_ = 0;
    std::vector<char16_t> characterOf_; // per slot
    std::vector<qint32> last_;          // per slot
    // Per slot pair, filled as pairs come: row `first` of `stride_` entries,
    // laid out anew with longer rows when the slots given pass the stride.
    int stride_ = 0;
    std::vector<qint32> pairs_;
};
