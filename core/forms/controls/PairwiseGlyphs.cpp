#include "core/forms/controls/PairwiseGlyphs.h"

#include <QRawFont>
#include <algorithm>
#include <set>

namespace {

constexpr quint32 tagOf(const char (&t)[5]) {
    return quint32(uchar(t[0])) << 24 | quint32(uchar(t[1])) << 16 | quint32(uchar(t[2])) << 8 | uchar(t[3]);
}

// The features the shaper (HarfBuzz) applies by default to horizontal
// left-to-right text. The fraction features are left out: they act only
// around a fraction slash, which is no pairwise character.
constexpr quint32 DefaultFeatures[] = {
    tagOf("rvrn"), tagOf("ltra"), tagOf("ltrm"), tagOf("ccmp"), tagOf("locl"), tagOf("rlig"), tagOf("mark"),
    tagOf("mkmk"), tagOf("abvm"), tagOf("blwm"), tagOf("calt"), tagOf("clig"), tagOf("curs"), tagOf("dist"),
    tagOf("kern"), tagOf("liga"), tagOf("rclt"), tagOf("rand"), tagOf("trak"), tagOf("stch"), tagOf("Harf"),
    tagOf("HARF"), tagOf("Buzz"), tagOf("BUZZ")};

// The scripts the shaper may pick for Latin or common text (its own tag,
// then the default ones).
constexpr quint32 LatinScripts[] = {tagOf("latn"), tagOf("zyyy"), tagOf("DFLT"), tagOf("dflt")};

// Big-endian reads in one font table; a read past its end marks the table
// unreadable.
class TableView {
public:
    explicit TableView(QByteArray data) : data_(std::move(data)) {}
    bool empty() const { return data_.isEmpty(); }
    bool bad() const { return bad_; }
    quint16 u16(qsizetype at) {
        if (at < 0 || at + 2 > data_.size()) return fail();
        return quint16(uchar(data_[at]) << 8 | uchar(data_[at + 1]));
    }
    quint32 u32(qsizetype at) { return quint32(u16(at)) << 16 | u16(at + 2); }
    // An offset from `base` read at `at` (0 stays 0: no table).
    qsizetype offset(qsizetype base, qsizetype at) {
        const quint16 o = u16(at);
        return o ? base + o : 0;
    }

private:
    quint16 fail() {
        bad_ = true;
        return 0;
    }
    QByteArray data_;
    bool bad_ = false;
};

// The glyphs asked about, sorted, each with the characters it stands for.
struct AskedGlyphs {
    std::vector<std::pair<quint32, int>> byGlyph; // glyph, character index
    std::vector<bool> ruledOut;                   // per character
    std::vector<bool> latin;                      // per character: of the Latin script
    // While set, Latin letters are not ruled out (see scanLayout).
    bool sparingLatin = false;

    void ruleOut(quint32 glyph) { ruleOutRange(glyph, glyph); }
    void ruleOutRange(quint32 first, quint32 last) {
        auto at = std::lower_bound(byGlyph.begin(), byGlyph.end(), std::pair<quint32, int>(first, -1));
        for (; at != byGlyph.end() && at->first <= last; ++at)
            if (!sparingLatin || !latin[std::size_t(at->second)]) ruledOut[std::size_t(at->second)] = true;
    }
};

// Rules out the glyphs of the coverage table at `at`.
void ruleOutCoverage(TableView& t, qsizetype at, AskedGlyphs& asked) {
    if (at == 0) return;
    const quint16 format = t.u16(at);
    const quint16 count = t.u16(at + 2);
    for (int i = 0; i < count && !t.bad(); ++i) {
        if (format == 1)
            asked.ruleOut(t.u16(at + 4 + 2 * i));
        else if (format == 2)
            asked.ruleOutRange(t.u16(at + 4 + 6 * i), t.u16(at + 6 + 6 * i));
        else
            t.u16(-1); // unknown: unreadable
    }
}

// The coverage a subtable of a lookup starts from: the glyphs the lookup
// may act at (0 when it has none). Context and chained context subtables of
// the third format list a coverage per input position; the first is where
// they start.
qsizetype startCoverage(TableView& t, qsizetype sub, int type, bool gpos) {
    const int context = gpos ? 7 : 5, chained = gpos ? 8 : 6;
    if ((type == context || type == chained) && t.u16(sub) == 3) {
        if (type == context) return t.u16(sub + 2) ? t.offset(sub, sub + 6) : 0;
        const qsizetype input = sub + 4 + 2 * qsizetype(t.u16(sub + 2));
        return t.u16(input) ? t.offset(sub, input + 2) : 0;
    }
    return t.offset(sub, sub + 2);
}

// Whether the pair adjustment subtable at `sub` leaves the second glyph as
// it is (otherwise the shaper moves on past it, and the next pair is not
// adjusted).
bool onlyFirstOfPairMoves(TableView& t, qsizetype sub) {
    return t.u16(sub + 6) == 0;
}

// Rules out the glyphs lookup `index` may act at, but for the single and
// pair adjustments that read only the pair: applied `everywhere`, they rule
// out nothing; else the common characters they start at (see scanLayout).
void ruleOutLookup(TableView& t, bool gpos, int index, bool everywhere, AskedGlyphs& asked) {
    const qsizetype list = t.offset(0, 8);
    if (list == 0 || index >= t.u16(list)) return;
    const qsizetype lookup = t.offset(list, list + 2 + 2 * index);
    if (lookup == 0) return;
    const int lookupType = t.u16(lookup);
    const quint16 subtables = t.u16(lookup + 4);
    const int extension = gpos ? 9 : 7;
    for (int s = 0; s < subtables && !t.bad(); ++s) {
        qsizetype sub = t.offset(lookup, lookup + 6 + 2 * s);
        int type = lookupType;
        if (type == extension && sub) {
            type = t.u16(sub + 2);
            sub += t.u32(sub + 4);
        }
        if (sub == 0) continue;
        const bool pairwise = gpos && (type == 1 || (type == 2 && onlyFirstOfPairMoves(t, sub)));
        if (pairwise && everywhere) continue;
        asked.sparingLatin = pairwise;
        ruleOutCoverage(t, startCoverage(t, sub, type, gpos), asked);
        asked.sparingLatin = false;
    }
}

// The lookups of a language system under the default features (its
// required feature too).
std::set<int> langSysLookups(TableView& t, qsizetype langSys) {
    std::set<int> lookups;
    if (langSys == 0) return lookups;
    const qsizetype features = t.offset(0, 6);
    const auto addFeature = [&](int index, bool required) {
        if (features == 0 || index >= t.u16(features)) return;
        const qsizetype record = features + 2 + 6 * qsizetype(index);
        const quint32 tag = t.u32(record);
        if (!required && std::find(std::begin(DefaultFeatures), std::end(DefaultFeatures), tag) ==
                             std::end(DefaultFeatures))
            return;
        const qsizetype feature = t.offset(features, record + 4);
        if (feature == 0) return;
        const quint16 count = t.u16(feature + 2);
        for (int i = 0; i < count && !t.bad(); ++i) lookups.insert(t.u16(feature + 4 + 2 * i));
    };
    if (const quint16 required = t.u16(langSys + 2); required != 0xFFFF) addFeature(required, true);
    const quint16 count = t.u16(langSys + 4);
    for (int i = 0; i < count && !t.bad(); ++i) addFeature(t.u16(langSys + 6 + 2 * i), false);
    return lookups;
}

// The lookup sets of every language system the shaper may pick for Latin
// or common text (of every script when the font names none of those).
std::vector<std::set<int>> latinLookupSets(TableView& t) {
    std::vector<std::set<int>> sets;
    const qsizetype scripts = t.offset(0, 4);
    if (scripts == 0) return {{}};
    const quint16 count = t.u16(scripts);
    for (bool anyScript : {false, true}) {
        for (int i = 0; i < count && !t.bad(); ++i) {
            const qsizetype record = scripts + 2 + 6 * qsizetype(i);
            if (!anyScript && std::find(std::begin(LatinScripts), std::end(LatinScripts), t.u32(record)) ==
                                  std::end(LatinScripts))
                continue;
            const qsizetype script = t.offset(scripts, record + 4);
            if (script == 0) continue;
            sets.push_back(langSysLookups(t, t.offset(script, script))); // its default: none when absent
            const quint16 languages = t.u16(script + 2);
            for (int l = 0; l < languages && !t.bad(); ++l)
                sets.push_back(langSysLookups(t, t.offset(script, script + 4 + 6 * qsizetype(l) + 4)));
        }
        if (!sets.empty()) break;
    }
    if (sets.empty()) sets.push_back({});
    return sets;
}

// Rules out what a GSUB or GPOS table may do beyond pairs; false when the
// table cannot be read or varies its features.
bool scanLayout(const QRawFont& raw, const char* name, AskedGlyphs& asked) {
    TableView t(raw.fontTable(name));
    if (t.empty()) return true;
    const bool gpos = qstrcmp(name, "GPOS") == 0;
    if (t.u16(0) != 1 || (t.u16(2) >= 1 && t.u32(10) != 0)) return false; // feature variations
    const std::vector<std::set<int>> sets = latinLookupSets(t);
    std::set<int> every;
    for (const std::set<int>& s : sets) every.insert(s.begin(), s.end());
    for (int lookup : every) {
        // Qt shapes a text holding a Latin letter as Latin, one without as
        // common text, and a pair on its own the same way. An adjustment
        // some language systems apply and others not may thus differ
        // between a pair of common characters (digits, punctuation) on its
        // own and the same pair inside a Latin text: those characters are
        // ruled out. A Latin letter is shaped as Latin wherever it stands.
        const bool everywhere =
            std::all_of(sets.begin(), sets.end(), [&](const std::set<int>& s) { return s.count(lookup) > 0; });
        ruleOutLookup(t, gpos, lookup, everywhere, asked);
    }
    return !t.bad();
}

// Rules out glyphs the glyph definition table does not class as plain base
// glyphs (ligatures, marks, components).
bool scanGlyphClasses(const QRawFont& raw, AskedGlyphs& asked) {
    TableView t(raw.fontTable("GDEF"));
    if (t.empty()) return true;
    const qsizetype classes = t.offset(0, 4);
    if (classes == 0) return !t.bad();
    const quint16 format = t.u16(classes);
    if (format == 1) {
        const quint16 start = t.u16(classes + 2), count = t.u16(classes + 4);
        for (int i = 0; i < count && !t.bad(); ++i)
            if (t.u16(classes + 6 + 2 * i) > 1) asked.ruleOut(quint32(start + i));
    } else if (format == 2) {
        const quint16 count = t.u16(classes + 2);
        for (int i = 0; i < count && !t.bad(); ++i)
            if (t.u16(classes + 8 + 6 * i) > 1) asked.ruleOutRange(t.u16(classes + 4 + 6 * i), t.u16(classes + 6 + 6 * i));
    } else {
        return false;
    }
    return !t.bad();
}

// Whether a legacy kerning table holds pair kerning only (formats 0 and 2).
bool legacyKerningPairwise(const QRawFont& raw) {
    TableView t(raw.fontTable("kern"));
    if (t.empty()) return true;
    const bool apple = t.u16(0) == 1;
    const quint32 count = apple ? t.u32(4) : t.u16(2);
    qsizetype at = apple ? 8 : 4;
    for (quint32 i = 0; i < count && !t.bad(); ++i) {
        const int format = apple ? t.u16(at + 4) & 0xFF : t.u16(at + 4) >> 8;
        if (format != 0 && format != 2) return false;
        const quint32 length = apple ? t.u32(at) : t.u16(at + 2);
        if (length == 0) return false;
        at += length;
    }
    return !t.bad();
}

} // namespace

std::vector<bool> PairwiseGlyphs::Of(const QFont& font, QStringView characters) {
    std::vector<bool> none(std::size_t(characters.size()), false);
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
        return none;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return none;
    for (const char* apple : {"morx", "mort", "kerx", "trak"})
        if (!raw.fontTable(apple).isEmpty()) return none;
    if (!legacyKerningPairwise(raw)) return none;
    AskedGlyphs asked;
    asked.ruledOut.assign(std::size_t(characters.size()), false);
    const QList<quint32> glyphs = raw.glyphIndexesForString(characters.toString());
    if (glyphs.size() != characters.size()) return none;
    for (int i = 0; i < glyphs.size(); ++i) {
        asked.latin.push_back(characters[i].script() == QChar::Script_Latin);
        if (glyphs[i] == 0) asked.ruledOut[std::size_t(i)] = true; // not in this font
        asked.byGlyph.emplace_back(glyphs[i], i);
    }
    std::sort(asked.byGlyph.begin(), asked.byGlyph.end());
    if (!scanGlyphClasses(raw, asked) || !scanLayout(raw, "GSUB", asked) || !scanLayout(raw, "GPOS", asked))
        return none;
    std::vector<bool> pairwise(asked.ruledOut.size());
    for (std::size_t i = 0; i < pairwise.size(); ++i) pairwise[i] = !asked.ruledOut[i];
    return pairwise;
}
