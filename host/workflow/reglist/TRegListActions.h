#pragma once

class QWidget;
class TRegListMarks;
class TRegListModel;
class TRegListTypeChange;

// The registration list's commands on the deals the clerk marked: New,
// Open, Delete, Transmit, Get Deals and D&MV Forms.
//
// The marked deals go to the entry form when the clerk gives the command
// (Open, Transmit, the opening after Get Deals or a temporary-tag move; New
// hands over none): TRegDataModule::EditList is given them, each with its
// status letter, EditListReady is set, the entry form is shown and takes
// them at once (TRegListMarks::HandOver). Nothing is handed over when the
// active window changes, so what the list marks and what a Transmit sends
// never depend on the order of the window system's activations.
class TRegListActions {
public:
    // What the commands ask of the list window they belong to.
    class Window {
    public:
        virtual bool IsReportMode() const = 0;
        // Whether the list shows the archived deals ("&Archive" pressed).
        virtual bool IsArchive() const = 0;
        // The list read again in its sort order, the filter off.
        virtual void ReloadSorted() = 0;
        // The list read again as it shows now: the filter's answer while
        // the filter is on, else as ReloadSorted.
        virtual void ReadAgain() = 0;
        // Get Deals offered or not (off while an import runs).
        virtual void SetGetDealsEnabled(bool on) = 0;

    protected:
        ~Window() = default;
    };

    // The commands of `list` (`parent` owns their dialogs) on the rows of
    // `model` that `marks` marks; a completed temporary tag opened goes
    // through `typeChange`.
    TRegListActions(QWidget& parent, Window& list, TRegListMarks& marks, TRegListModel& model,
                    TRegListTypeChange& typeChange)
        : parent_(parent), list_(list), marks_(marks), model_(model), typeChange_(typeChange) {}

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

private:
    QWidget& parent_;
    Window& list_;
    TRegListMarks& marks_;
    TRegListModel& model_;
    TRegListTypeChange& typeChange_;
};
