/*
 * Gives the pages their preferred focus fields and runs the Tag/Sticker page's extra change work.
 */
#include "entry/model/actions/PageChange.h"

#include "entry/model/pages/DealSession.h"

using F = FieldId;

QList<FieldId> PageChange::focusOrder(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return {F::mcbOwnType};
    case EntryPage::Vehicle: return {F::mcbVehType};
    case EntryPage::Lien: return {F::mcbLienNames, F::deLien1Date, F::deLien2Date};
    case EntryPage::TagSticker:
        return {F::mcbPlateTagCode, F::deTagStickerCurrentExpirationDate, F::cbCorrectionInv,
                F::mcbTagStickerNewVehicleClass};
    default: return {};
    }
}

void PageChange::run(DealSession& session, EntryPage page) {
    // An index below zero means no deal is selected, so the period's handlers would have no deal
    // to work on.
    if (page == EntryPage::TagSticker && session.currentIndex() >= 0)
        session.hooks().runChange(session.model(), F::mcbTagStickerCurrentRegistrationPeriod);
}
