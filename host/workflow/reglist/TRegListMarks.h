#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TQELListView;
class TRegListModel;

// The deals the clerk marked in the registration list, and every rule of
// when marks come and go. The marks live in the list's selection model (the
// rows' QItemSelectionModel), never in the window system: a change of
// active window, a dialog, a second window or a late activation never
// clears or moves them, and rows read again keep them by control number.
//
// The marks go only
// - on the clerk's Deselect All (Clear) or his own clicks in the list;
// - when a command replaces them (MarkOnly): a temporary tag converted at
//   Open, the deals Get Deals brought, a temporary tag moved to a new deal;
// - when New or Delete has run (Clear), and at a company switch (Forget);
// - when the entry form closes on a deal (EntryFormLeft), if the list still
//   marks the deals it handed over: the deal left is then marked alone.
// They reach the entry form only through HandOver, on the clerk's command.
//
// Owned by the list window and given to its parts in its place: each reads
// and changes the marks through this, and nothing else of the window.
class TRegListMarks {
public:
    // The marks of the rows of `model`; they are read and set once a view
    // shows them (ShowIn).
    explicit TRegListMarks(TRegListModel& model) : model_(model) {}
    // `view`, over `model`, shows the marks: its selection model holds them,
    // and a deal marked alone is brought into its view.
    void ShowIn(TQELListView& view) { view_ = &view; }

    // The marked rows in the order shown, their control numbers, and how
    // many there are.
    QList<int> Rows() const;
    QStringList Controls() const;
    int Count() const;
    // The marked deals' control numbers with their status letters (a null
    // letter for a deal without a status).
    QMap<QString, QChar> WithStatus() const;
    // The row the clerk stands on, else the first marked; -1 without either.
    int FocusedOrFirst() const;

    // The deals of `controls` the list shows are marked too (the others
    // keep their marks).
    void Mark(const QStringList& controls);
    // The deals of `controls` the list shows, and no others, are marked.
    void MarkOnly(const QStringList& controls);
    void MarkAll();
    void Clear();

    // `replace` exchanges the list's rows; the deals marked before stay
    // marked and the deal the clerk stood on stays current, by control
    // number, in the rows it leaves.
    void KeepOver(const std::function<void()>& replace);

    // The marked deals handed to the entry form and the form shown with
    // `flag` (1 the deals opened, 0 New); false when the form did not come
    // up. The data module's EditList holds them with their status letters.
    bool HandOver(int flag);
    // The deals of the last hand-over, sorted.
    const QStringList& HandedOver() const { return handedOver_; }

    // The entry form closed showing `control` (empty: none). When the list
    // still marks the deals it handed over, they go, and the deal left is
    // marked alone, current and in view; a deal the list does not show yet
    // (made by New) is marked once it does (MarkLeftDeal). Marks the clerk
    // made since stay.
    void EntryFormLeft(const QString& control);
    // The deal the entry form was left on, marked alone once the rows
    // read again show it.
    void MarkLeftDeal();
    // A company switch: no deal of the company left stays marked, nor waits
    // to be.
    void Forget();

private:
    // The row of `control`; -1 when the list does not show it.
    int rowOf(const QString& control) const;
    // The deal `control` marked alone, current and in view.
    void markAlone(const QString& control);

    TRegListModel& model_;
    TQELListView* view_ = nullptr;
    QStringList handedOver_;
    // The deal the entry form was left on, to be marked once the list shows
    // it (a deal made by New is read at the next rebuild).
    QString leftDeal_;
};
