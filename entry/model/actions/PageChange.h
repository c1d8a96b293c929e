#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>

class DealSession;

// What happens when a page of the entry form becomes the active one: the
// page's own change work, and where the focus goes.
class PageChange {
public:
    // The fields of which the first enabled one takes the focus when the
    // page is shown. Empty: the first enabled field of the page in tab order.
    static QList<FieldId> focusOrder(EntryPage page);
    // The page's change work: the Tag/Sticker page runs the change handlers
    // of its registration period (its new expiration date).
    static void run(DealSession& session, EntryPage page);
};
