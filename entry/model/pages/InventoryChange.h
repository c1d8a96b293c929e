#pragma once

#include <QString>
#include <functional>

class DealSession;
struct DealSnapshot;

// Whether the shown deal holds inventory, and the guard of a change that
// would return it (the question "Do you wish to change the <subject>"). The
// vehicle, owner, plate and renewal pages all ask through this one guard.
class InventoryChange {
public:
    // The deal holds a plate, sticker, unsticker or salvage certificate.
    static bool Held(const DealSnapshot& snapshot);
    // The entry hook's answer where one is registered, else Held(snapshot).
    static bool Held(DealSession& session);

    // ConfirmInventoryChange: false without a question when the deal's status
    // letter is not I, J, N, O, Y or Z (an empty status is a deal being
    // entered); true without a question when the deal holds nothing or the
    // form is in correction mode; otherwise the clerk is asked, and Yes gives
    // the held items back (`release`), rebuilds the new plate class list and
    // answers true.
    static bool Confirm(DealSession& session, const QString& subject, const std::function<void()>& release);
};
