#include "host/workflow/reglist/RegListRules.h"

#include "core/data/DealColumns.h"
#include "core/data/TempTagColumns.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <utility>

qint64 CentsOf(QStringView text) {
    const QStringView number = text.trimmed();
    // The list reads one or two amounts per deal: a sign and up to eighteen
    // digits (no overflow) are read directly, anything else as Qt reads it.
    const qsizetype signs = !number.isEmpty() && (number.front() == u'-' || number.front() == u'+') ? 1 : 0;
    if (number.size() > signs && number.size() - signs <= 18) {
        qint64 value = 0;
        qsizetype at = signs;
        for (; at < number.size(); ++at) {
            const char16_t c = number[at].unicode();
            if (c < u'0' || c > u'9') break;
            value = value * 10 + (c - u'0');
        }
        if (at == number.size()) return signs && number.front() == u'-' ? -value : value;
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    return ok ? value : 0;
}

namespace {

// The currency text of `cents` >= 0 ("$1,234.56") written into `text` (room
// for 32); its length.
int currencyChars(char* text, qint64 cents) {
    // The locale's form written directly: the list shows one or two amounts
    // per deal.
    char digits[24];
    int n = 0;
    qint64 v = cents;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 || n < 3);
    int at = 0;
    text[at++] = '$';
    for (int i = n - 1; i >= 2; --i) {
        text[at++] = digits[i];
        if (i > 2 && (i - 2) % 3 == 0) text[at++] = ',';
    }
    text[at++] = '.';
    text[at++] = digits[1];
    text[at++] = digits[0];
    return at;
}

// A negative amount's currency text, as the pinned locale writes it: the
// list and the box look the same on every station.
QString negativeCurrencyText(qint64 cents) {
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toCurrencyString(double(cents) / 100.0, QStringLiteral("$"), 2);
}

} // namespace

QString CurrencyText(qint64 cents) {
    if (cents < 0) return negativeCurrencyText(cents);
    char text[32];
    return QLatin1String(text, currencyChars(text, cents));
}

namespace {

// NetTax × 6 / 994 to whole cents, halves to even, at most 1200.
qint64 allowanceOf(qint64 netTax) {
    const qint64 num = netTax * 6;
    const qint64 den = 994;
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
    return std::min<qint64>(q, 1200);
}

// The date of the first eight characters "yyyyMMdd" (digits only); the list
// reads one or two per deal, so the digits are read directly.
QDate dateOfStorage(QStringView text) {
    if (text.size() < 8) return {};
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int at = 0;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < widths[p]; ++i, ++at) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9') return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    if (parts[0] == 0) return {};
    return QDate(parts[0], parts[1], parts[2]); // invalid (null) when not a real date
}

} // namespace

qint64 DealerTaxAllowance(qint64 netTax, int companyType, QStringView tradeBody) {
    if (companyType == 3) return allowanceOf(netTax);
    if (companyType != 0) return 0;
    const qsizetype slash = tradeBody.indexOf(QLatin1Char('/'));
    if (slash < 0) return 0;
    const QStringView text = tradeBody.left(slash);
    if (text.isEmpty()) return 0;
    const QDate date = text.size() == 8 ? dateOfStorage(text) : QDate();
    if (!date.isValid()) return 0;
    return date < QDate(2020, 6, 1) ? allowanceOf(netTax) : 0;
}

QString TempTagStatusText(const QString& code) {
    switch (code.isEmpty() ? u'\0' : code.at(0).unicode()) {
    case '0':
    case 'B':
        return QStringLiteral("Pend");
    case '1':
        return QStringLiteral("New");
    case '2':
        return QStringLiteral("Reissue");
    case '3':
        return QStringLiteral("Lost");
    case '4':
        return QStringLiteral("Damaged");
    case '5':
        return QStringLiteral("Stolen");
    case '7':
        return QStringLiteral("Converted");
    case '8':
        return QStringLiteral("Correction");
    default:
        return code;
    }
}

namespace {

// The delivery cell's parts of a "yyyymmdd..." date: month, day, year.
std::array<QStringView, 3> deliveryParts(QStringView notaryDate) {
    const QStringView d = notaryDate.left(8);
    return {d.mid(4, 2), d.mid(6, 2), d.left(4)};
}

// Writes a row's texts one after the other into room made sure of before.
class TextWriter {
public:
    explicit TextWriter(char16_t* at) : start_(at), at_(at) {}
    void put(QStringView text) {
        std::copy_n(text.utf16(), text.size(), at_);
        at_ += text.size();
    }
    void put(QLatin1StringView text) {
        for (const char c : text) *at_++ = char16_t(uchar(c));
    }
    void put(char16_t c) { *at_++ = c; }
    void putDelivery(QStringView notaryDate) {
        if (notaryDate.isEmpty()) return;
        const std::array<QStringView, 3> parts = deliveryParts(notaryDate);
        put(parts[0]);
        put(u'/');
        put(parts[1]);
        put(u'/');
        put(parts[2]);
    }
    void putCurrency(qint64 cents) {
        if (cents < 0) {
            put(negativeCurrencyText(cents));
            return;
        }
        char text[32];
        put(QLatin1StringView(text, currencyChars(text, cents)));
    }
    // A number of days right-aligned in four places, as "%4lld" writes it.
    void putDays(qint64 days) {
        char reversed[24];
        int n = 0;
        quint64 v = days < 0 ? 0 - quint64(days) : quint64(days);
        do {
            reversed[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0);
        if (days < 0) reversed[n++] = '-';
        for (int pad = n; pad < 4; ++pad) put(u' ');
        while (n > 0) put(char16_t(reversed[--n]));
    }
    int size() const { return int(at_ - start_); }

private:
    char16_t* start_;
    char16_t* at_;
};
// The room kept for a currency text and for the Past days.
constexpr qsizetype CurrencyRoom = 48;
constexpr qsizetype DaysRoom = 24;

// The blocks rows' texts are written into, row after row: a new block when
// the next row may not fit the one in hand (each row's length is bounded
// before it is written). One per thread.
class TextBlocks {
public:
    // Room for `size` units at the end of the block in hand.
    char16_t* room(std::size_t size) {
        if (!block_ || used_ + size > capacity_) {
            capacity_ = std::max(BlockUnits, size);
            // Not cleared first: only what the rows write is ever read.
            block_ = std::make_shared_for_overwrite<char16_t[]>(capacity_);
            used_ = 0;
        }
        return block_.get() + used_;
    }
    // `size` units of the room written.
    void take(std::size_t size) { used_ += size; }
    const std::shared_ptr<char16_t[]>& block() const { return block_; }

private:
    static constexpr std::size_t BlockUnits = 32768;
    std::shared_ptr<char16_t[]> block_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace

TRegListRow TRegListRowBuilder::buildRow(const TRegListDealView& deal, QStringView caption, QStringView custFees,
                                         int companyType, const QDate& today) {
    // The texts are written one after the other straight into the block in
    // hand, with room made sure of for the longest the deal's texts give.
    const bool noTitle =
        deal.titleNum.isEmpty() || deal.plateTagCode.compare(QLatin1String("UN"), Qt::CaseInsensitive) == 0;
    const qsizetype most = caption.size() + deal.control.size() + deal.ownerName.size() +
                           std::max<qsizetype>(deal.titleNum.size(), 8) + 10 + deal.plate.size() +
                           deal.sticker.size() + deal.plateTagCodeText.size() +
                           std::max(custFees.size(), CurrencyRoom) + CurrencyRoom + DaysRoom + 4 +
                           deal.transactionStatus.size() + deal.transType.size() + deal.plateTagCode.size();
    thread_local TextBlocks blocks;
    TRegListRow row;
    TextWriter texts(blocks.room(std::size_t(most)));
    std::array<int, TRegListRow::Texts>& ends = row.ends_;
    int next = 0;
    // Where the cell just written ends; `cell` writes a whole one.
    const auto done = [&] { ends[std::size_t(next++)] = texts.size(); };
    const auto cell = [&](QStringView text) {
        texts.put(text);
        done();
    };
    cell(caption);
    cell(deal.control);
    cell(deal.ownerName);
    cell(noTitle ? QStringView(u"No Title") : QStringView(deal.titleNum));
    texts.putDelivery(deal.notaryDate);
    done();
    cell(deal.plate);
    cell(deal.sticker);
    cell(deal.plateTagCodeText);
    const qint64 eft = CentsOf(deal.eftAmount);
    if (!custFees.isNull())
        texts.put(custFees);
    else if (companyType == 3)
        texts.putCurrency(eft == 0 ? 0 : eft + DealerTaxAllowance(CentsOf(deal.localTax), 3, deal.tradeBody));
    done();
    texts.putCurrency(eft);
    done();
    const QDate delivery = dateOfStorage(deal.notaryDate);
    const qint64 past = delivery.isValid() ? delivery.daysTo(today) : 0;
    // The Delivery column's sort key: the shown date is the stored one's
    // digits rearranged, so it is valid exactly when the stored one is.
    row.deliveryDay = delivery.isValid() ? delivery.toJulianDay() : 0;
    texts.putDays(past);
    done();
    cell(deal.vehWeightOverride == QLatin1String("1")   ? QStringView(u"Scan")
         : deal.vehWeightOverride == QLatin1String("2") ? QStringView(u"Sent")
                                                        : QStringView());
    cell(deal.transactionStatus);
    cell(deal.transType);
    cell(deal.plateTagCode);
    row.openTempTag = (deal.plateTagCode == QLatin1String("X") || deal.plateTagCode == QLatin1String("XI")) &&
                      deal.transactionStatus == QLatin1String("P");
    row.texts_ = blocks.room(0);
    row.block_ = blocks.block();
    blocks.take(std::size_t(texts.size()));
    return row;
}

bool TRegListRow::operator==(const TRegListRow& other) const {
    return openTempTag == other.openTempTag && deliveryDay == other.deliveryDay && order == other.order &&
           ends_ == other.ends_ && allTexts() == other.allTexts();
}

void TRegListRow::setText(int i, QStringView text) {
    // The row's texts again, in a block of its own.
    const qsizetype size = ends_.back() - this->text(i).size() + text.size();
    auto block = std::make_shared<char16_t[]>(std::size_t(std::max<qsizetype>(size, 1)));
    TextWriter texts(block.get());
    std::array<int, Texts> ends{};
    for (int k = 0; k < Texts; ++k) {
        texts.put(k == i ? text : this->text(k));
        ends[std::size_t(k)] = texts.size();
    }
    texts_ = block.get();
    block_ = std::move(block);
    ends_ = ends;
}

TRegListDealView TRegListDeal::view() const {
    return {control, ownerName, titleNum, notaryDate, plate, sticker, plateTagCode, plateTagCodeText,
            transactionStatus, transType, eftAmount, localTax, vehWeightOverride, tradeBody};
}

TRegListRow TRegListRowBuilder::Build(const TRegListDeal& deal, const QString& statusText, int companyType,
                                      const QDate& today) {
    return buildRow(deal.view(), statusText, QStringView(), companyType, today);
}

TRegListRow TRegListRowBuilder::Build(const TRegListDealView& deal, QStringView statusText, int companyType,
                                      const QDate& today) {
    return buildRow(deal, statusText, QStringView(), companyType, today);
}

TRegListRow TRegListRowBuilder::BuildFiltered(const TRegListDeal& deal, const QString& statusText,
                                              int companyType, const QDate& today, bool tempTagCaption) {
    const QString tempTagStatus = deal.tempTagStatus.trimmed();
    const QString caption =
        tempTagCaption && !tempTagStatus.isEmpty() ? TempTagStatusText(tempTagStatus) : statusText;
    return buildRow(deal.view(), caption, companyType != 3 ? QStringView(u"$0.00") : QStringView(), companyType, today);
}

QString TRegListRowBuilder::FilteredOwnerName(const QString& own1Type, const QString& lastName,
                                              const QString& firstName, bool firstNameNull) {
    if (own1Type == QLatin1String("I") && !firstNameNull)
        return (lastName + QStringLiteral(", ") + firstName).trimmed();
    return lastName;
}

namespace {

int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareDays(const TRegListRow& a, const TRegListRow& b) {
    return a.deliveryDay < b.deliveryDay ? -1 : (a.deliveryDay > b.deliveryDay ? 1 : 0);
}

} // namespace


int CompareRegListRows(const TRegListRow& a, const TRegListRow& b, int column, int direction) {
    int result = 0;
    switch (column) {
    case rcStatus:
        result = sign(a.caption().compare(b.caption(), Qt::CaseInsensitive));
        if (result == 0) result = compareDays(a, b);
        if (result == 0) result = sign(a.sub(0).compare(b.sub(0), Qt::CaseInsensitive));
        break;
    case rcDelivery:
        result = compareDays(a, b);
        break;
    case rcCustFees:
        result = 0;
        break;
    default:
        result = sign(a.columnText(column).compare(b.columnText(column), Qt::CaseInsensitive));
        break;
    }
    return result * direction;
}

bool RegListRowBefore(const TRegListRow& a, const TRegListRow& b, int column, int direction) {
    if (column >= 0)
        if (const int result = CompareRegListRows(a, b, column, direction); result != 0) return result < 0;
    return a.order < b.order;
}

namespace {

// Each row's rank among the distinct texts `textOf` gives it, compared as
// CompareRegListRows compares them (texts equal but for case share one).
template <typename TextOf>
std::vector<int> textRanks(const std::vector<TRegListRow>& rows, TextOf textOf) {
    // A column of a few distinct texts (a status, a type) is looked up by
    // comparing with them; a hash of the texts is made once there are more.
    constexpr std::size_t FewTexts = 16;
    QHash<QStringView, int> distinctAt;
    std::vector<QStringView> distinct;
    std::vector<int> rank(rows.size());
    int last = -1; // the text of the row before
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringView text = textOf(rows[i]);
        int found = -1;
        if (distinct.size() <= FewTexts) {
            if (last >= 0 && SameShortText(distinct[std::size_t(last)], text)) found = last;
            for (std::size_t k = 0; k < distinct.size() && found < 0; ++k)
                if (SameShortText(distinct[k], text)) found = int(k);
        } else if (const auto at = distinctAt.constFind(text); at != distinctAt.constEnd()) {
            found = *at;
        }
        if (found < 0) {
            found = int(distinct.size());
            distinct.push_back(text);
            if (distinct.size() == FewTexts + 1)
                for (std::size_t k = 0; k < distinct.size(); ++k) distinctAt.insert(distinct[k], int(k));
            else if (distinct.size() > FewTexts + 1)
                distinctAt.insert(text, found);
        }
        rank[i] = last = found;
    }
    std::vector<int> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    const auto compare = [&](int a, int b) {
        return distinct[std::size_t(a)].compare(distinct[std::size_t(b)], Qt::CaseInsensitive);
    };
    std::sort(byText.begin(), byText.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<int> rankOf(distinct.size());
    for (std::size_t i = 0, r = 0; i < byText.size(); ++i) {
        if (i > 0 && compare(byText[i - 1], byText[i]) != 0) ++r;
        rankOf[std::size_t(byText[i])] = int(r);
    }
    for (int& r : rank) r = rankOf[std::size_t(r)];
    return rank;
}

int compareNumbers(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A text's first eight UTF-16 units case-folded, packed in order, so that
// two keys compare as QString::compare(Qt::CaseInsensitive) compares their
// texts as far as both keys hold them: up to the first surrogate or 0 unit
// (`known` units), and `whole` when that is all of the text.
struct FoldedKey {
    quint64 high = 0, low = 0; // units 0-3, 4-7
    int known = 0;
    bool whole = true;

    explicit FoldedKey(QStringView text) {
        for (; known < std::min<qsizetype>(text.size(), 8); ++known) {
            const char16_t unit = text.at(known).unicode();
            if (unit == 0 || QChar::isSurrogate(unit)) break;
            // ASCII folds to its small letters (the control numbers' digits, mostly).
            const quint64 folded = unit < 0x80 ? (unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit)
                                               : QChar::toCaseFolded(char32_t(unit));
            (known < 4 ? high : low) |= folded << (16 * (3 - known % 4));
        }
        whole = known == text.size();
    }
    // The texts' comparison, when the keys decide it.
    static std::optional<int> compare(const FoldedKey& a, const FoldedKey& b) {
        const int both = std::min(a.known, b.known);
        // The units both keys hold; beyond them, the texts are compared whole.
        const auto mask = [](int units) { return units <= 0 ? 0 : units >= 4 ? ~0ULL : ~0ULL << (16 * (4 - units)); };
        const quint64 ah = a.high & mask(both), bh = b.high & mask(both);
        const quint64 al = a.low & mask(both - 4), bl = b.low & mask(both - 4);
        if (ah != bh) return ah < bh ? -1 : 1;
        if (al != bl) return al < bl ? -1 : 1;
        if (a.whole && b.whole) return compareNumbers(a.known, b.known); // one a beginning of the other
        return std::nullopt;
    }
};

// Puts `keys` in the order of the number `primary` gives each (ascending),
// keys with equal numbers in the order they stood in: a radix sort, byte by
// byte from the lowest, each byte's places counted for all bytes in one pass
// and a byte all keys share passed over. A long list's keys are moved a few
// times instead of being compared some fifteen times each.
template <typename Key, typename Primary>
void stableSortByNumber(std::vector<Key>& keys, Primary primary) {
    constexpr int Bytes = 8;
    if (keys.size() < 2) return;
    std::vector<std::array<std::size_t, 256>> counts(Bytes);
    for (const Key& key : keys) {
        const quint64 number = primary(key);
        for (int b = 0; b < Bytes; ++b) ++counts[std::size_t(b)][(number >> (8 * b)) & 0xFF];
    }
    std::vector<Key> sorted(keys.size());
    for (int b = 0; b < Bytes; ++b) {
        std::array<std::size_t, 256>& count = counts[std::size_t(b)];
        if (std::find(count.begin(), count.end(), keys.size()) != count.end()) continue;
        std::size_t at = 0;
        for (std::size_t& places : count) at += std::exchange(places, at);
        for (const Key& key : keys) sorted[count[(primary(key) >> (8 * b)) & 0xFF]++] = key;
        keys.swap(sorted);
    }
}

// A row's sort keys side by side with the others' (a long list's rows lie
// far apart in memory): the text's rank and the delivery day in one number,
// the control's folded key (Status only), the order read.
struct RowSortKey {
    quint64 rankDay = 0;
    FoldedKey control{QStringView()};
    qint64 order = 0;
    int row = 0;
};

// The rows' order by keys that decide alone (whole controls padded with zero
// units compare as their texts do), ascending or not: in the order of the
// rank and day first, each with its row beside it (the keys themselves stay
// where they are), then each run sharing them (a status's deals of one day)
// by the control and the order read.
std::vector<int> orderByWholeKeys(const std::vector<RowSortKey>& keys, bool up) {
    struct Placed {
        quint64 rankDay;
        int row;
    };
    std::vector<Placed> placed(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        placed[i] = {up ? keys[i].rankDay : ~keys[i].rankDay, keys[i].row};
    stableSortByNumber(placed, [](const Placed& p) { return p.rankDay; });
    const auto before = [&](const Placed& a, const Placed& b) {
        const RowSortKey& ka = keys[std::size_t(a.row)];
        const RowSortKey& kb = keys[std::size_t(b.row)];
        if (ka.control.high != kb.control.high) return (ka.control.high < kb.control.high) == up;
        if (ka.control.low != kb.control.low) return (ka.control.low < kb.control.low) == up;
        return ka.order < kb.order;
    };
    for (auto run = placed.begin(); run != placed.end();) {
        const auto end =
            std::find_if(run + 1, placed.end(), [&](const Placed& p) { return p.rankDay != run->rankDay; });
        if (end - run > 1) std::sort(run, end, before);
        run = end;
    }
    std::vector<int> order(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) order[i] = placed[i].row;
    return order;
}

} // namespace

std::vector<int> RegListSortOrder(const std::vector<TRegListRow>& rows, int column, int direction) {
    std::vector<int> ranks;
    if (column == rcStatus)
        ranks = textRanks(rows, [](const TRegListRow& r) { return r.caption(); });
    else if (column >= 0 && column != rcDelivery && column != rcCustFees)
        ranks = textRanks(rows, [column](const TRegListRow& r) { return r.columnText(column); });
    const bool byDay = column == rcStatus || column == rcDelivery;
    std::vector<RowSortKey> keys(rows.size());
    // Whether every key holds its whole control (plain texts of up to eight
    // units): then the keys alone decide, compared as numbers.
    bool keysDecide = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qint64 day = byDay ? rows[i].deliveryDay : 0;
        keysDecide = keysDecide && day >= 0 && day <= qint64(UINT32_MAX);
        keys[i] = {(quint64(ranks.empty() ? 0 : ranks[i]) << 32) | (quint64(day) & UINT32_MAX),
                   FoldedKey(column == rcStatus ? rows[i].sub(0) : QStringView()), rows[i].order, int(i)};
        keysDecide = keysDecide && keys[i].control.whole;
    }
    if (column >= 0 && keysDecide) return orderByWholeKeys(keys, direction > 0);
    if (column < 0) {
        std::sort(keys.begin(), keys.end(),
                  [](const RowSortKey& a, const RowSortKey& b) { return a.order < b.order; });
    } else {
        // As CompareRegListRows: the rank, the day, for Status the control.
        std::sort(keys.begin(), keys.end(), [&](const RowSortKey& a, const RowSortKey& b) {
            int result = compareNumbers(qint64(a.rankDay >> 32), qint64(b.rankDay >> 32));
            if (result == 0) result = compareNumbers(byDay ? rows[std::size_t(a.row)].deliveryDay : 0,
                                                     byDay ? rows[std::size_t(b.row)].deliveryDay : 0);
            if (result == 0 && column == rcStatus) {
                const std::optional<int> decided = FoldedKey::compare(a.control, b.control);
                result = decided ? *decided
                                 : sign(rows[std::size_t(a.row)].sub(0).compare(rows[std::size_t(b.row)].sub(0),
                                                                               Qt::CaseInsensitive));
            }
            result *= direction;
            return result != 0 ? result < 0 : a.order < b.order;
        });
    }
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].row;
    return order;
}

void SortRegListRows(std::vector<TRegListRow>& rows, int column, int direction) {
    std::vector<int> from = RegListSortOrder(rows, column, direction);
    // Each cycle of the order moved round in place.
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i] == int(i)) continue;
        TRegListRow first = std::move(rows[i]);
        std::size_t at = i;
        while (std::size_t(from[at]) != i) {
            const std::size_t next = std::size_t(from[at]);
            rows[at] = std::move(rows[next]);
            from[at] = int(at);
            at = next;
        }
        rows[at] = std::move(first);
        from[at] = int(at);
    }
}

namespace {

const QStringList& selectLines() {
    static const QStringList lines{
        QStringLiteral(
            "select Control, Own1Type, Own1FirstName, Own1LastName, TitleNum, NotaryDate, PlateTagCode,"),
        QStringLiteral("Msg1,Plate,TransactionStatus,TransType,PlateTagCode,%1, %2,TransactionStatus, "
                       "EFTAmount,VehWeightOverride,LocalTax,PlateEmissionCode,EmisTestType")
            .arg(QLatin1String(DealColumns::Sticker), QLatin1String(TempTagColumns::CurrentStatus))};
    return lines;
}

void appendConditions(TRegFilterQuery& q, const QString& fromDate, const QString& toDate, bool tempTagsOnly,
                      bool showConverted) {
    if (fromDate.isEmpty()) {
        // The empty text, never NULL (the database layer binds an empty value
        // as NULL, so it is written as a constant): every delivery date passes.
        q.lines << QStringLiteral("where NotaryDate >= ''");
    } else {
        q.lines << QStringLiteral("where NotaryDate >= ?");
        q.params << fromDate;
    }
    if (!toDate.isEmpty()) {
        q.lines << QStringLiteral("and NotaryDate <= ?");
        q.params << toDate;
    }
    if (tempTagsOnly) {
        q.lines << QStringLiteral("and ((PlateTagCode = ?)") << QStringLiteral(" or  (PlateTagCode = ?))");
        q.params << QStringLiteral("X") << QStringLiteral("XI");
        if (!showConverted) {
            q.lines << QStringLiteral("and ((%1 Is Null) or (%1 <> ?))")
                           .arg(QLatin1String(TempTagColumns::CurrentStatus));
            q.params << QStringLiteral("7");
        }
    }
}

} // namespace

TRegFilterQuery RegFilterQuery(const QString& fromDate, const QString& toDate, bool tempTagsOnly,
                               bool showConverted) {
    TRegFilterQuery q;
    q.lines << selectLines() << QStringLiteral("from Regt");
    appendConditions(q, fromDate, toDate, tempTagsOnly, showConverted);
    if (tempTagsOnly) {
        q.lines << QStringLiteral("union") << selectLines() << QStringLiteral("from RegtPurge");
        appendConditions(q, fromDate, toDate, tempTagsOnly, showConverted);
    }
    return q;
}

bool RegFilterWanted(bool tempTagsOnly, bool showConverted, bool fromEmpty, bool toEmpty) {
    return tempTagsOnly || showConverted || !fromEmpty || !toEmpty;
}

QString RegFilterDateError(const QString& fromDate, const QString& toDate) {
    const QDate from = dateOfStorage(fromDate);
    const QDate to = dateOfStorage(toDate);
    if (from.isValid() && to.isValid() && from > to)
        return QStringLiteral("Begin Date can't be later than To Date");
    return {};
}

QString TRegFilterDateCheck::Left(const QString& fromDate, const QString& toDate) {
    const QString error = RegFilterDateError(fromDate, toDate);
    if (error.isEmpty()) {
        told_ = false;
        return {};
    }
    if (told_ && toldFrom_ == fromDate && toldTo_ == toDate) return {};
    told_ = true;
    toldFrom_ = fromDate;
    toldTo_ = toDate;
    return error;
}

bool RegListDeletable(const QString& status, const QString& plateTagCode) {
    return status.isEmpty() || status == QLatin1String("I") || status == QLatin1String("J") ||
           (status == QLatin1String("O") && plateTagCode == QLatin1String("LR"));
}

QString RegListKeptMessage(const QString& status) {
    if (status == QLatin1String("T"))
        return QStringLiteral(
            "Registrations with complete status must be individually deleted through the review screen");
    return QStringLiteral(
        "Registrations with assigned inventory must be individually deleted through the review screen");
}

QString RegListDealsGoneText(const QStringList& controls) {
    if (controls.size() == 1)
        return QStringLiteral("Deal %1 was deleted by another station. The list has been read again.")
            .arg(controls.first());
    return QStringLiteral("Deals %1 were deleted by another station. The list has been read again.")
        .arg(controls.join(QStringLiteral(", ")));
}

TRegListPopupState RegListPopupEnabling(int selectedCount, bool listMode,
                                        const QString& firstSelectedStatus) {
    TRegListPopupState s;
    s.changeType = selectedCount > 0 && listMode;
    s.saveAsRepeat = selectedCount > 0;
    s.changeControl = selectedCount > 0 && (firstSelectedStatus == QLatin1String("I") ||
                                            firstSelectedStatus == QLatin1String("J") ||
                                            firstSelectedStatus == QLatin1String("O"));
    return s;
}

bool RegListGetDealsEnabled(const QString& importType, int companyType) {
    return importType != QLatin1String("N") && companyType != 4;
}

QString RegListGetDealsOffText(bool fnIImport, const QString& importType) {
    if (fnIImport || importType == QLatin1String("D")) return QString();
    return QStringLiteral("Get Deals is not switched on for this station. Tick \"F&I Deal Import\" under Options, "
                          "General page, Import/Export (File Import), or choose Direct Import there.");
}
