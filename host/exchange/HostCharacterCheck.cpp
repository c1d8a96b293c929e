#include "host/exchange/HostCharacterCheck.h"

#include "core/data/DealColumns.h"
#include "host/exchange/TParse.h"

#include <utility>

namespace {

// Deal fields in the clerk's words: exact names first, then the first
// matching prefix (case-sensitive, as the field tables spell them).
const QList<std::pair<QString, QString>>& exactCaptions() {
    static const QList<std::pair<QString, QString>> captions{
        {"Control", "the control number"},    {"TitleNum", "the title number"},
        {"VehVIN", "the VIN"},                 {"VehMake", "the vehicle make"},
        {"VehModel", "the vehicle model"},     {"VehBody", "the vehicle body"},
        {"VehColor", "the vehicle colour"},    {"VehPrevTitleNum", "the previous title number"},
        {"OutOfStateTitle", "the out-of-state title"}, {"Plate", "the tag number"},
        {"Sticker", "the sticker number"},     {DealColumns::Sticker, "the sticker number"},
        {"Unsticker", "the returned sticker"},
        {"Section9", "the document notes"},    {"Dealer", "the dealer number"},
        {"Dealer2", "the dealer number"},      {"TradeToName", "the trade-in"},
        {"OwnSupp1", "the customer ID"},       {"Own1ID", "the owner's ID"},
        {"Own2ID", "the co-owner's ID"},
    };
    return captions;
}

const QList<std::pair<QString, QString>>& prefixCaptions() {
    static const QList<std::pair<QString, QString>> captions{
        {"Own1FirstName", "the owner name"},      {"Own1MiddleName", "the owner name"},
        {"Own1LastName", "the owner name"},       {"Own2FirstName", "the co-owner name"},
        {"Own2MiddleName", "the co-owner name"},  {"Own2LastName", "the co-owner name"},
        {"OwnAddress", "the owner address"},      {"OwnCity", "the owner address"},
        {"OwnState", "the owner address"},        {"OwnZIP", "the owner address"},
        {"OwnCounty", "the owner address"},       {"OwnMail", "the owner's mailing address"},
        {"Own1Time", "the owner's mailing address"}, {"OwnDwell", "the owner's home address"},
        {"OwnLoc", "the vehicle's location"},     {"Lien1", "the first lienholder"},
        {"LienA1", "the first lienholder"},       {"Lien2", "the second lienholder"},
        {"LienA2", "the second lienholder"},      {"Lease", "the lessee"},
        {"Ins", "the insurance"},                 {"Trade", "the trade-in"},
        {"Emis", "the emissions inspection"},     {"SafetyInsp", "the safety inspection"},
        {"Veh", "the vehicle"},                   {"Plate", "the tag"},
        {"RepPlate", "the replacement tag"},      {"Msg", "the host messages"},
    };
    return captions;
}

bool isDealMessageField(const QString& field) {
    for (const THostField& f : TParse::FieldTable(hmkTransaction))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QChar firstUncarried(const QString& value, bool memoGroup) {
    for (QChar c : value)
        if (!TParse::Carries(c, memoGroup)) return c;
    return {};
}

} // namespace

QList<UnsendableCharacter> HostCharacterCheck::InRow(const host::HostRow& row, quint8 kind) {
    QList<UnsendableCharacter> found;
    const QList<THostField>& table = TParse::FieldTable(kind);
    bool memoGroup = false;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const THostField& e = table.at(i);
        // A group is a memo group when its first field is a memo, as the
        // codec reads it.
        if (i == 0 || e.group != table.at(i - 1).group) memoGroup = row.isMemoField(e.name);
        if (TParse::IsPasswordField(e.name) || !row.hasField(e.name)) continue;
        const QChar c = firstUncarried(row.fieldText(e.name), memoGroup);
        if (!c.isNull()) found.append({e.name, c});
    }
    return found;
}

QChar HostCharacterCheck::InDealValue(const QString& field, const QString& value) {
    if (!isDealMessageField(field)) return {};
    // Section9, the one memo of the deal message, is its own group.
    return firstUncarried(value, field.compare(QLatin1String("Section9"), Qt::CaseInsensitive) == 0);
}

QString HostCharacterCheck::PlainTwin(QChar c) {
    switch (c.unicode()) {
    case 0x2018: // left single quotation mark
    case 0x2019: // right single quotation mark (the curly apostrophe)
    case 0x201A: // single low-9 quotation mark
    case 0x201B: // single high-reversed-9 quotation mark
    case 0x2032: // prime
    case 0x02BC: // modifier letter apostrophe
        return QStringLiteral("'");
    case 0x201C: // left double quotation mark
    case 0x201D: // right double quotation mark
    case 0x201E: // double low-9 quotation mark
    case 0x2033: // double prime
        return QStringLiteral("\"");
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2212: // minus sign
        return QStringLiteral("-");
    case 0x2026: // horizontal ellipsis
        return QStringLiteral("...");
    case 0x2007: // figure space
    case 0x2009: // thin space
    case 0x202F: // narrow no-break space
        return QStringLiteral(" ");
    default:
        return {};
    }
}

QString HostCharacterCheck::FieldCaption(const QString& field) {
    for (const auto& [name, caption] : exactCaptions())
        if (field.compare(name, Qt::CaseInsensitive) == 0) return caption;
    for (const auto& [prefix, caption] : prefixCaptions())
        if (field.startsWith(prefix, Qt::CaseInsensitive)) return caption;
    return QStringLiteral("the field %1").arg(field);
}

QString HostCharacterCheck::Text(const UnsendableCharacter& found) {
    const QString twin = PlainTwin(found.character);
    const QString what = QStringLiteral("%1 in %2 cannot be sent; ").arg(found.character).arg(FieldCaption(found.field));
    return what + (twin.isEmpty() ? QStringLiteral("remove it") : QStringLiteral("use %1").arg(twin));
}
