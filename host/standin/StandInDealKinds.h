#pragma once

#include <QList>
#include <QString>

// What the host gives a deal of each kind (PlateTagCode) when it accepts
// it, one row per kind: the items it issues from its pools when the request
// carries none, the fees it charges (the fee schedule says how much), and
// whether the deal gets a registration card. The rows follow the state's
// transactions as the program sends them:
// - a new issue (or a title registration, kind empty) and a tag only get a
//   plate and its sticker; a renewal, a renewal transfer and a substitute
//   sticker a sticker; a renewal with replacement and a substitute tag a
//   plate and a sticker; a temporary tag its tag. A transfer keeps the
//   vehicle's plate; a duplicate registration's card comes from the dealer's
//   own stock; a title only, a duplicate title, a salvage certificate, a tag
//   return, an admin-flags deal, an address change and a record inspection
//   put nothing on the vehicle.
// - the title fee is charged on what titles a vehicle (a title registration,
//   a transfer, a title only, a duplicate title, a salvage certificate), the
//   registration fee on what registers it for a period, the transfer fee on
//   a plate moved to another vehicle, the lien fee with a title; a substitute
//   tag or sticker and a duplicate registration are charged their own fee
//   (the miscellaneous fee), a record inspection its surcharge; an
//   admin-flags deal is charged no schedule fee, only the amount due on the
//   flags it clears (its admin fee, Fee2, in the answer's total); an
//   address change costs nothing. A tag return's answer
//   states the registration fee of the tag returned, which the tag return
//   report totals (the schedule's amount: nothing in the demonstration).
// - a registration card comes with what registers the vehicle (an address
//   change's card shows the new address); a title only, a duplicate title, a
//   salvage certificate, a tag return, an admin-flags deal and a record
//   inspection get none, nor does a temporary tag, whose registration the
//   dealer prints.
// A kind not in the table gets nothing and is charged nothing.
struct StandInDealKind {
    // Items of the host's pools ("Plate", "Sticker", "TempTag").
    enum Item { NoItems = 0, Plate = 1, Sticker = 2, TempTag = 4 };
    // The fees: the title fee (TitleFee, and Fee3 in cents), RegFee,
    // TransferFee, LienFee, the surcharge Fee4 and the miscellaneous Fee5.
    enum Fee { NoFees = 0, TitleFee = 1, RegFee = 2, TransferFee = 4, LienFee = 8, Surcharge = 16, MiscFee = 32 };

    const char* code;
    int items;
    int fees;
    bool card;

    // Whether the host issues the item of `pool` to a deal of this kind.
    bool issues(const QString& pool) const;
    // Whether the host charges the schedule's fee field `field` (a field of
    // the fee schedule: "TitleFee", "Fee3", "RegFee", "TransferFee",
    // "LienFee", "Fee4", "Fee5").
    bool charges(const QString& field) const;
};

class StandInDealKinds {
public:
    // The row of `plateTagCode` (trimmed, upper case); the empty row of a
    // kind the table does not know.
    static const StandInDealKind& Of(const QString& plateTagCode);
    static const QList<StandInDealKind>& All();
};
