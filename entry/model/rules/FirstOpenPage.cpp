/*
 * Picks the opening page by testing the groups in a fixed order, so the first one that is not
 * valid wins.
 */
#include "entry/model/rules/FirstOpenPage.h"

#include "entry/model/rules/CodeSet.h"

QList<EntryPage> FirstOpenPage::Pages(const Inputs& deal) {
    const QString& t = deal.plateTagCode;
    if (t == QLatin1String("LG"))
        return {deal.ownerValid && !deal.vehicleValid ? EntryPage::Vehicle : EntryPage::Owner};
    if (CodeSet::in(t, {"SR", "SW", "ST", "SS", "D", "LR", "LS", "LL", "UN", "LC"}))
        return {};
    if (deal.adminFlagsEnabled)
        return {EntryPage::AdminFlags};
    if (!deal.ownerValid)
        return {EntryPage::Owner};
    if (deal.lessorOwner && !deal.lesseeValid)
        return {EntryPage::Lessee};
    if (!deal.vehicleValid)
        return {EntryPage::Vehicle};
    if (!deal.lienValid)
        return {EntryPage::Lien};
    // With nothing left to fill in, both pages are selected and TagSticker, the last, stays
    // active.
    return {EntryPage::Vehicle, EntryPage::TagSticker};
}
