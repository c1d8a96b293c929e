/*
 * Converts the filter between its stored comma-separated text and four rule records, and supplies
 * the items of the boxes that edit them. Reading and writing depend on the same field order, so a
 * change to one needs the same change in the other. The items carry their code after a bar, and
 * that code is what a rule holds.
 */
#include "shell/admin/options/StationFilterRules.h"

#include "host/workflow/recovery/RecoveryRules.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <algorithm>

namespace {

constexpr int kStationFilterFieldsPerRule = 5;

} // namespace

StationFilterRuleSet StationFilterRulesOf(const QString& text) {
    StationFilterRuleSet rules;
    for (int k = 0; k < int(rules.size()); ++k) {
        // Fields are counted from 1, so the rule at k = 2 has base 10 and takes fields 11 to 15.
        const int base = k * kStationFilterFieldsPerRule;
        StationFilterRule& rule = rules[k];
        rule.owner = FilterField(text, base + 1, u',');
        rule.vehicle = FilterField(text, base + 2, u',');
        rule.kind = FilterField(text, base + 3, u',');
        rule.excludeMake = FilterField(text, base + 4, u',') == QLatin1String("TRUE");
        rule.make = FilterField(text, base + 5, u',');
    }
    return rules;
}

QString StationFilterText(const StationFilterRuleSet& rules) {
    QStringList fields;
    for (const StationFilterRule& rule : rules)
        fields << rule.owner << rule.vehicle << rule.kind
               << QString::fromLatin1(rule.excludeMake ? "TRUE" : "FALSE") << rule.make;
    // Empty fields keep their commas, which holds the positions: a first rule with only the make X
    // begins the text with ",,,FALSE,X,".
    return fields.join(u',');
}

bool StationFilterIsEmpty(const StationFilterRuleSet& rules) {
    // Ask this rather than testing the stored text, which is never empty: even a blank set is
    // written with four FALSE fields.
    return std::all_of(rules.begin(), rules.end(), [](const StationFilterRule& rule) {
        return rule.owner.isEmpty() && rule.vehicle.isEmpty() && rule.kind.isEmpty() && rule.make.isEmpty();
    });
}

QStringList StationFilterOwnerItems() {
    return {QStringLiteral("INDIVIDUAL|I"), QStringLiteral("COMPANY|C"), QStringLiteral("LEASE|L")};
}

QStringList StationFilterVehicleItems() { return {QStringLiteral("NEW|N"), QStringLiteral("USED|U")}; }

QStringList StationFilterRegistrationItems() {
    QStringList items{QStringLiteral("NEW ISSUE|N"), QStringLiteral("TRANSFER|T"),
                      QStringLiteral("RENEWAL TRANSFER|W"), QStringLiteral("TITLE ONLY|L"),
                      QStringLiteral("STANDARD RENEWAL|SR")};
    // Compares only the part before the bar, so the codes have no say in the order: NEW ISSUE
    // comes first and TRANSFER last.
    std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return a.section(u'|', 0, 0) < b.section(u'|', 0, 0);
    });
    return items;
}

QStringList StationFilterMakeItems() {
    QStringList items;
    db::Table makes(db::Database::TblsAlias, QStringLiteral("Make"));
    makes.open();
    for (makes.first(); !makes.eof(); makes.next()) {
        const QString code = makes["DMVMakeCode"].asString();
        items << makes["FullName"].asString() + QStringLiteral(" (") + code + QStringLiteral(")|") + code;
    }
    return items;
}
