#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <vector>

// A bound of a text's width in one font, found without shaping the text:
// the sum of its characters' advances and of each pair of neighbours'
// adjustment (the kerning), each character and each pair measured once with
// QFontMetricsF. Shaping moves a plain Latin character by its neighbour, so
// such a text is at most this wide in the fonts lists are shown in; a text
// holding a pair the font draws as one glyph (a ligature, found by laying
// the pair out with QTextLayout) gets no bound. ColumnWidthTally, which
// measures the texts that may be the widest, stops trusting the bounds of a
// font in which it ever finds a text wider than its bound. Plain Latin
// characters only (U+0020 to U+017F, the soft hyphen aside). GUI thread
// only (it measures with the font engine).
class TextWidthBound {
public:
    explicit TextWidthBound(const QFont& font);
    const QFont& font() const { return font_; }
    // The bound of `text` in whole pixels (rounded as the font engine rounds
    // a width), or -1 when it holds another character or a ligature.
    int width(QStringView text);

private:
    static constexpr char16_t First = 0x20, Last = 0x17F;
    // The pair table's rows grow by this many slots at a time: a list's
    // capitals, digits and signs fit two steps, 16 KB, which stay in the
    // processor's first cache while a list of thousands is summed.
    static constexpr int StrideStep = 32;
    static constexpr qint32 Unknown = INT32_MIN, Ligature = INT32_MIN + 1;
    static constexpr qint16 NotLatin = -1, NoSlotYet = -2;
    // width() for a text holding a character, pair or last character not
    // measured yet: it measures them into the tables.
    int measured(QStringView text);
    // A character's slot, given when it first comes (the pair table laid
    // out anew when the slots pass its stride); NotLatin for the others.
    int slotOf(char16_t c);
    // In 64ths of a pixel, the font engine's unit: a character's advance at
    // the end of a text; a character's advance and its adjustment before
    // the next one.
    qint32 lastAdvance(int slot);
    qint32 pairAdvance(int first, int second);
    qint32 measuredWidth(const QString& text) const;
    // Whether the font draws each character of `pair` as a glyph of its own.
    bool drawnAsOneGlyphEach(const QString& pair) const;

    QFont font_;
    QFontMetricsF metrics_;
    // Per character code up to Last: its slot in the tables below, given in
    // the order characters come (a list uses a few dozen, so the pairs it
    // measures stay close together); NotLatin for the others.
    std::vector<qint16> slotOf_;
    int slots_ = 0;
    std::vector<char16_t> characterOf_; // per slot
    std::vector<qint32> last_;          // per slot
    // Per slot pair, filled as pairs come: row `first` of `stride_` entries,
    // laid out anew with longer rows when the slots given pass the stride.
    int stride_ = 0;
    std::vector<qint32> pairs_;
};
