#pragma once

#include <QString>

class TfrmReglist;

// The registration list's deal type change and temporary-tag conversion,
// over the list's selected deals. "Deal Type" (and the popup's F5) opens
// "Choose Transaction Type" preset with the first selected deal's type; OK
// writes the type into the selected deals, and a completed temporary tag
// among them is moved to a new deal that the entry form then receives.
// Opening a completed 60-day temporary tag converts it into a title and
// registration deal or corrects it.
class TRegListTypeChange {
public:
    explicit TRegListTypeChange(TfrmReglist& list) : list_(list) {}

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
    TfrmReglist& list_;
};
