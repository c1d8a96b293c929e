#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>
#include <vector>

// The rules of the registration list window, kept apart from its widgets:
// how a deal becomes a list row, how rows sort, the filter query, which rows
// may be deleted from the list and which popup items are enabled.

// The columns of the list, counting the Status column as 0.
enum RegListColumn : int {
    rcStatus = 0,
    rcControl,
    rcName,
    rcTitle,
    rcDelivery,
    rcTag,
    rcSticker,
    rcType,
    rcCustFees,
    rcMvaAmount,
    rcPast,
    rcDocScan,
    RegListVisibleColumns,
};

// Sub-item positions of the hidden codes every action reads.
inline constexpr int SubStatus = 11;
inline constexpr int SubTransType = 12;
inline constexpr int SubPlateTagCode = 13;

// One row of the list: the caption (Status), fourteen sub-item texts and the
// open temporary tag flag (drawn red), with the keys it sorts by, taken once
// when the row is built. The texts lie one after the other in a block of
// texts that the rows built after it share (a long list holds one block per
// some hundreds of rows, not a string per row or per cell); a block lives as
// long as a row of it does. A cell's own QString is made only when the view
// asks for it.
class TRegListRow {
public:
    // The caption and the sub-items.
    static constexpr int Texts = 15;

    QStringView caption() const { return text(0); }
    QStringView sub(int i) const { return text(i + 1); }
    // The text of visible column `column` (0 the caption).
    QStringView columnText(int column) const { return text(column); }
    QString control() const { return sub(0).toString(); }
    QString status() const { return sub(SubStatus).toString(); }
    QString plateTagCode() const { return sub(SubPlateTagCode).toString(); }

    // One text changed (the others kept).
    void setCaption(QStringView text) { setText(0, text); }
    void setSub(int i, QStringView text) { setText(i + 1, text); }

    bool openTempTag = false;
    // The delivery date as a day number (0 without a valid date).
    qint64 deliveryDay = 0;
    // The row's place in what it was read from: the deal's row id in the
    // deal table (whose order is its insertion order), or its place in the
    // filter's answer. Rows that sort equal keep this order.
    qint64 order = 0;

    // Equal keys and texts (wherever the texts lie).
    bool operator==(const TRegListRow& other) const;

private:
    friend class TRegListRowBuilder;
    QStringView text(int i) const {
        const int start = i == 0 ? 0 : ends_[std::size_t(i - 1)];
        return QStringView(texts_ + start, ends_[std::size_t(i)] - start);
    }
    QStringView allTexts() const { return QStringView(texts_, ends_.back()); }
    void setText(int i, QStringView text);
    // The block holding the texts; the texts one after the other in it,
    // caption first; where each one ends.
    std::shared_ptr<const char16_t[]> block_;
    const char16_t* texts_ = u"";
    std::array<int, Texts> ends_{};
};

// The fields of one deal a row is built from, as views of texts kept
// elsewhere (a reader's buffer): a long read makes no string per field.
struct TRegListDealView {
    QStringView control, ownerName, titleNum, notaryDate, plate, sticker, plateTagCode, plateTagCodeText;
    QStringView transactionStatus, transType, eftAmount, localTax, vehWeightOverride, tradeBody;
};

// The fields of one deal a row is built from.
struct TRegListDeal {
    QString control, ownerName, titleNum, notaryDate, plate, sticker, plateTagCode, plateTagCodeText;
    QString transactionStatus, transType, eftAmount, localTax, vehWeightOverride, tradeBody, tempTagStatus;
    // Views of these texts (valid while this deal is unchanged).
    TRegListDealView view() const;
};

// Whether two short texts (a status caption, a code) are equal, compared in
// place: a long list compares each row's codes and caption with a few kept
// ones, where a call per comparison would cost more than comparing.
inline bool SameShortText(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Integer cents of a text (empty or not a number: 0).
qint64 CentsOf(QStringView text);
// The currency text of `cents` (en_US: "$1,234.56"), as the list and the
// information box show amounts.
QString CurrencyText(qint64 cents);

// The dealer's allowance on the sales tax, in cents, for a net tax of
// `netTax` cents: title services (type 3) get 6/994 of it (halves to even),
// at most 1200; dealers (type 0) the same when the date before the first "/"
// of `tradeBody` ("yyyymmdd") is earlier than 2020-06-01, else 0 (no "/", an
// empty or invalid date: 0); other company types 0.
qint64 DealerTaxAllowance(qint64 netTax, int companyType, QStringView tradeBody);

// The text of a temporary-tag status code ("Pend", "New" ...; others unchanged).
QString TempTagStatusText(const QString& code);

class TRegListRowBuilder {
public:
    // Builds the row of `deal` as the full list shows it: `statusText` is the
    // data module's status text, `companyType` decides the customer fees.
    static TRegListRow Build(const TRegListDeal& deal, const QString& statusText, int companyType,
                             const QDate& today);
    static TRegListRow Build(const TRegListDealView& deal, QStringView statusText, int companyType,
                             const QDate& today);
    // The filtered list's row: the customer-fee cell holds the currency text of
    // 0 for company types other than 3, and with `tempTagCaption` a non-empty
    // temporary-tag status (TempTagColumns::CurrentStatus) captions the row with its text.
    static TRegListRow BuildFiltered(const TRegListDeal& deal, const QString& statusText, int companyType,
                                     const QDate& today, bool tempTagCaption);
    // The filtered list's owner name.
    static QString FilteredOwnerName(const QString& own1Type, const QString& lastName,
                                     const QString& firstName, bool firstNameNull);

private:
    // The row of `deal` captioned `caption`; the customer-fee cell
    // `custFees`, or (null) as the company type has it.
    static TRegListRow buildRow(const TRegListDealView& deal, QStringView caption, QStringView custFees,
                                int companyType, const QDate& today);
};

// Compares two rows by a visible column, multiplied by `direction` (+1/-1).
int CompareRegListRows(const TRegListRow& a, const TRegListRow& b, int column, int direction);
// Whether `a` comes before `b` in the list sorted by `column` and
// `direction`: by CompareRegListRows, rows comparing equal in their `order`
// (column -1: by `order` alone, the order they were read in).
bool RegListRowBefore(const TRegListRow& a, const TRegListRow& b, int column, int direction);
// The rows' order sorted by RegListRowBefore: the index of the first row,
// the second... The texts compared are ranked once (each distinct text
// among the others), so sorting a long list compares numbers, not texts.
std::vector<int> RegListSortOrder(const std::vector<TRegListRow>& rows, int column, int direction);
// The rows put in that order, in place.
void SortRegListRows(std::vector<TRegListRow>& rows, int column, int direction);

// The filter's query: SQL lines and the values bound to its "?" places.
struct TRegFilterQuery {
    QStringList lines;
    QVariantList params;
};
// The query of the filter panel; dates are "yyyymmdd" (an empty From date is
// bound as the empty text, so deals without a delivery date stay out).
TRegFilterQuery RegFilterQuery(const QString& fromDate, const QString& toDate, bool tempTagsOnly,
                               bool showConverted);
// Whether "Filter On/Off" is to be ticked for the panel's state.
bool RegFilterWanted(bool tempTagsOnly, bool showConverted, bool fromEmpty, bool toEmpty);
// The error of a From date later than the To date ("" when fine); dates "yyyymmdd".
QString RegFilterDateError(const QString& fromDate, const QString& toDate);

// The check of the filter's dates as the clerk leaves either date box: a
// From date later than the To date is told once per pair of dates. Leaving
// a box again (the other one, to correct it, or the same one) with the
// dates unchanged says nothing more, so a clerk told once is never held in
// a round of the same message.
class TRegFilterDateCheck {
public:
    // The error to show on leaving a box with these dates ("yyyymmdd"):
    // RegFilterDateError's, or "" when it is fine or was told for this pair.
    QString Left(const QString& fromDate, const QString& toDate);

private:
    QString toldFrom_, toldTo_;
    bool told_ = false;
};

// Whether the list may delete a deal of that status and plate/tag code, and
// the message shown for a row it keeps.
bool RegListDeletable(const QString& status, const QString& plateTagCode);
QString RegListKeptMessage(const QString& status);
// What the clerk is told when deals he opens were deleted by another
// station since the list was read.
QString RegListDealsGoneText(const QStringList& controls);

// The popup items enabled on opening.
struct TRegListPopupState {
    bool changeType = false;
    bool saveAsRepeat = false;
    bool changeControl = false;
};
TRegListPopupState RegListPopupEnabling(int selectedCount, bool listMode, const QString& firstSelectedStatus);

// Get Deals enabled: import type not "N" and company type not 4.
bool RegListGetDealsEnabled(const QString& importType, int companyType);
// Why Get Deals does not run: a file import needs "F&I Deal Import" ticked
// (the direct import does not). Empty when it runs.
QString RegListGetDealsOffText(bool fnIImport, const QString& importType);
