/*
 * Translates one-letter stock statuses into display texts, class numbers and counter columns, and
 * host condition digits into texts. Text and class lookups share one table through find, while the
 * reverse lookup, from class to letter, keeps its own string. Unknown input yields an empty text,
 * class 0 or no counter instead of an error.
 */
#include "inventory/stock/InvStatus.h"

namespace inv {

namespace {
struct StatusRow {
    const char* letter;
    const char* text;
    int cls;
};
// Classes 1 to 10 must stay in step with the letter string in LetterOfClass; Z shares class 0 with
// unknown letters, so it cannot be turned back.
const StatusRow kStatuses[] = {
    {"U", "Unassigned", 1},  {"A", "Available", 2}, {"S", "Assigned", 3}, {"M", "Missing", 4},
    {"D", "Damaged", 5},     {"R", "Returned", 6},  {"V", "Reserved", 7}, {"P", "Pending", 8},
    {"T", "Transmitted", 9}, {"N", "Update", 10},   {"Z", "Deleted", 0},
};
const StatusRow* find(const QString& letter) {
    for (const StatusRow& r : kStatuses)
        if (letter == QLatin1String(r.letter)) return &r;
    return nullptr;
}
} // namespace

QString StatusText(const QString& letter) {
    const StatusRow* r = find(letter);
    return r ? QString::fromLatin1(r->text) : QString();
}

int StatusClass(const QString& letter) {
    const StatusRow* r = find(letter);
    return r ? r->cls : 0;
}

QString LetterOfClass(int statusClass) {
    // Position is class minus one: class 4 reads index 3, M.
    static const char* letters = "UASMDRVPTN";
    if (statusClass < 1 || statusClass > 10) return {};
    return QString(QLatin1Char(letters[statusClass - 1]));
}

Counter CounterOf(const QString& stat, const QString& police) {
    if (stat == "A") return Counter::Available;
    if (stat == "U") return Counter::Unassigned;
    // An N row still counts as assigned while its police value is S.
    if (stat == "S" || (stat == "N" && police == "S")) return Counter::Assigned;
    return Counter::None;
}

QString CounterColumn(Counter c) {
    switch (c) {
    case Counter::Available:
        return QStringLiteral("IvAvailable");
    case Counter::Unassigned:
        return QStringLiteral("IvUnassigned");
    case Counter::Assigned:
        return QStringLiteral("IvAssigned");
    case Counter::None:
        break;
    }
    return {};
}

QString InventoryStatusText(const QString& ivStatus) {
    // Only the first character counts, and Z gives an empty text here although StatusText knows
    // it.
    const QString letter = ivStatus.left(1);
    if (letter.isEmpty() || !QStringLiteral("ADMNPRSTUV").contains(letter)) return {};
    return StatusText(letter);
}

QString ConditionText(const QString& ivReturn) {
    if (ivReturn == " ") return {};
    static const char* texts[] = {"Successful Update",    "Specification error", "Item not found",
                                  "Not in OnHand status", "Invalid ownership",   "Not currently available"};
    // The digit is the index: "2" gives "Item not found"; an empty value falls through to
    // "Unsent".
    if (ivReturn.size() == 1 && ivReturn[0] >= '0' && ivReturn[0] <= '5')
        return QString::fromLatin1(texts[ivReturn[0].unicode() - '0']);
    return QStringLiteral("Unsent");
}

} // namespace inv
