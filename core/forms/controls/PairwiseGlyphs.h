#pragma once

#include <QFont>
#include <QStringView>
#include <vector>

// Which characters a font shapes by their own advance and the adjustment of
// each pair of neighbours alone, read from the font's layout tables: a text
// made only of such characters is as wide as its characters' advances plus
// its pairs' adjustments, so a long list can measure its texts without
// shaping each one.
//
// A character qualifies when the font has its glyph (no fallback font), the
// glyph is a plain base glyph (GDEF), and no lookup the shaper applies to
// Latin or common text by default may start at it, except single and pair
// adjustments that read nothing beyond the pair and are the same for every
// script and language such text can be shaped as (ligatures, contextual
// substitutions and positioning, cursive and mark attachment, a pair
// adjustment that moves the second glyph too, all disqualify). A font with
// feature variations, Apple's layout tables or a contextual legacy kerning
// table, or whose tables cannot be read, qualifies no character; so does a
// font with letter or word spacing or a capitalization, which Qt applies
// over the shaping.
class PairwiseGlyphs {
public:
    // For each character of `characters` (none of them a surrogate), whether
    // `font` shapes it pairwise.
    static std::vector<bool> Of(const QFont& font, QStringView characters);
};
