#pragma once

#include <QStringList>

class TfrmReglist;

// The registration list's commands on the deals the clerk marked: New,
// Open, Delete, Transmit, Get Deals and D&MV Forms.
//
// The marked deals go to the entry form when the clerk gives the command
// (Open, Transmit, the opening after Get Deals or a temporary-tag move; New
// hands over none): TRegDataModule::EditList is given them, each with its
// status letter, EditListReady is set, the entry form is shown and takes
// them at once (EntryFormServices::TakeHandOver). Nothing is handed over
// when the active window changes, so what the list marks and what a
// Transmit sends never depend on the order of the window system's
// activations.
class TRegListActions {
public:
    explicit TRegListActions(TfrmReglist& list) : list_(list) {}

    void actNewExecute();
    void actOpenExecute();
    void actDeleteExecute();
    void actTransmitExecute();
    void actGetDealsExecute();
    // D&MV Forms (list and report mode): the state forms of the marked
    // deals, read from the archive while "&Archive" is pressed.
    void actDMVFormPrintExecute();

    // The common gate before deals open: refused while the inventory window
    // edits and with nothing marked; deals another station deleted since the
    // list was read are named and the list read again. Otherwise the marked
    // deals are handed over; true.
    bool OpenSelection();
    // The marked deals handed to the entry form, shown with `flag` (1 open
    // deals, 0 New); false when the form did not come up.
    bool HandOverMarked(int flag = 1);
    // The deals of the last hand-over, sorted.
    const QStringList& HandedOver() const { return handedOver_; }

private:
    TfrmReglist& list_;
    QStringList handedOver_;
};
