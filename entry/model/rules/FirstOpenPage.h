#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QString>

// The page a deal opens on once it is opened or created
// (ShowFirstOpenPage): the first page whose group still needs the clerk.
// Renewals, duplicate titles and the salvage kinds but LG choose no page;
// the form then keeps the first visible one.
class FirstOpenPage {
public:
    struct Inputs {
        QString plateTagCode;
        bool adminFlagsEnabled = false; // the Admin Flags page is open for the deal
        bool ownerValid = false;
        bool lessorOwner = false;       // the first owner is a lessor (owner type LEASE)
        bool lesseeValid = false;
        bool vehicleValid = false;
        bool lienValid = false;
    };

    // The pages to select, in order (the last one stays active); empty when
    // the deal type chooses none.
    static QList<EntryPage> Pages(const Inputs& deal);
};
