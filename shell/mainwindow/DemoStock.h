#pragma once

#include <QList>
#include <QString>

class TInvDM;
class StandInControl;

// The stock the demonstration company starts with, so that its first new
// issue takes a plate and a sticker at once: a few of each item a
// dealership keeps, passenger and truck plates (the boxes a purchase order
// delivers), stickers of this year and next, unstickers and temporary
// registration permits. It is received as the inventory records a receipt
// without an order (a batch per lot, items available, received today) and,
// with the stand-in host, recorded there as the dealership's stock so the
// state knows the items the dealership reports on later.
class DemoStock {
public:
    // One lot: `count` items of the series `tagCode` from serial `first`.
    struct Lot {
        QString tagCode;
        QString first;
        int count = 0;
    };
    // The lots for a set-up in `year` (the stickers' tag codes are years).
    static QList<Lot> Lots(int year);

    // Receives the lots into `inventory` when the company has no batch yet
    // (a company that ever held stock is left as it is), each lot also
    // recorded with `host` for `account` when given. A lot whose series the
    // shared series list lacks is skipped and named in the returned text;
    // the number of batches received goes to `received`.
    static QString ReceiveIfEmpty(TInvDM& inventory, StandInControl* host, const QString& account, int year,
                                  int& received);
};
