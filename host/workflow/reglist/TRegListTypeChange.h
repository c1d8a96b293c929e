#pragma once

#include <QString>

class QWidget;
class TRegListMarks;
class TRegListModel;

// The registration list's deal type change and temporary-tag conversion,
// over the list's marked deals. "Deal Type" (and the popup's F5) opens
// "Choose Transaction Type" preset with the first selected deal's type; OK
// writes the type into the selected deals, and a completed temporary tag
// among them is moved to a new deal that the entry form then receives.
// Opening a completed 60-day temporary tag converts it into a title and
// registration deal or corrects it.
class TRegListTypeChange {
public:
    // What the change asks of the list window it works in.
    class Window {
    public:
        // The full list read again.
        virtual void RefreshList() = 0;
        // The order the clerk chose: a column and its direction.
        virtual int sortColumn() const = 0;
        virtual int sortDirection() const = 0;
        virtual void FitColumns() = 0;

    protected:
        ~Window() = default;
    };

    // The change in `list` (`parent` owns its dialogs) on the rows of
    // `model` that `marks` marks.
    TRegListTypeChange(QWidget& parent, Window& list, TRegListMarks& marks, TRegListModel& model)
        : parent_(parent), list_(list), marks_(marks), model_(model) {}

    // Deal Type: refused at a temporary-tag-only station (role "YN").
    void actDealTypeExecute();
    void ChangeDealType();
    // The type the dialog is preset with: the first selected deal's.
    int CurrentDealType();
    // Writes type `number` into the qualifying selected deals; true when the
    // last qualifying row was a completed temporary tag (left unchanged).
    bool ApplyDealType(int number);
    // The focused (else first selected) temporary tag moved to a new deal of
    // type `number`, which alone is handed to the entry form.
    void MoveTempTagDeal(int number);
    // Converts (control empty) or corrects (control = the deal's own number)
    // the first selected completed 60-day temporary tag; `control` returns the
    // number of the deal to open, empty when the conversion was refused or
    // cancelled (nothing opens; an offered automatic number goes back to the
    // counter when no other number was taken since).
    void ConvertToMetalTag(QString& control);

private:
    QWidget& parent_;
    Window& list_;
    TRegListMarks& marks_;
    TRegListModel& model_;
};
