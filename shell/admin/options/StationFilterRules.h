#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The remote title clerk filter as the filter dialog edits it: four rules of
// owner type, vehicle condition, registration kind, make exclusion and make,
// stored in the setting RTCFilter as exactly 20 comma-separated fields (five
// per rule, in that order, no quoting). The recovery reads the same text
// field by field (host/workflow/recovery/RecoveryRules.h), so the layout is fixed here and
// nowhere else on the writing side.
struct StationFilterRule {
    QString owner;   // "I", "C", "L" or empty
    QString vehicle; // "N", "U" or empty
    QString kind;    // "N", "T", "W", "L", "SR" or empty
    bool excludeMake = false;
    QString make;    // DMVMakeCode or empty
};

using StationFilterRuleSet = std::array<StationFilterRule, 4>;

// The rules of a stored text; missing fields read as empty, and only "TRUE"
// in capitals sets the exclusion.
StationFilterRuleSet StationFilterRulesOf(const QString& text);
// The stored text of the rules: 20 fields, the exclusion as "TRUE"/"FALSE".
QString StationFilterText(const StationFilterRuleSet& rules);
// True when no rule names an owner, vehicle, registration kind or make (the
// exclusion flags alone filter nothing).
bool StationFilterIsEmpty(const StationFilterRuleSet& rules);

// The "Description|CODE" items of the boxes.
QStringList StationFilterOwnerItems();
QStringList StationFilterVehicleItems();
// Sorted by description.
QStringList StationFilterRegistrationItems();
// One item per row of the make table, in table order:
// "FULL NAME (CODE)|CODE".
QStringList StationFilterMakeItems();
