#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealFields.h"

#include <QDate>
#include <functional>

class DealPageHooks;

// The default a combo box of the entry form takes when it is left or a deal
// is shown (ApplyComboDefault): the rows of one table per company kind
// (salvage, every other), tried in order for the sender; the first whose
// condition holds applies. A tag-return deal (CP) gets its tag-return
// defaults instead. Every call ends with one ValChange on the sender, so
// the screen state follows the box.
//
// The deal switch runs it on the owner type, the number of owners and the
// vehicle boxes, so a box that no loader item fills (the number of
// trade-ins, the boxes of pages a deal kind hides) is set from the deal or
// to its default and never keeps the previous deal's choice.
class ComboDefaults {
public:
    struct Context : DealFields {
        DealPageHooks* pageHooks = nullptr; // the class and body lists of the vehicle page
        std::function<QChar()> companyType;  // the active company's type letter
        std::function<void(FieldId)> valChange;
        std::function<QDate()> today;
    };
    explicit ComboDefaults(Context context) : c_(std::move(context)) {}

    // Registers the ApplyComboDefault handler of the deal switch.
    void install();

    void ApplyComboDefault(FieldId sender);
    // Vehicle type "U"; empty tag and sticker conditions "U"; an empty
    // registration-card-returned "N"; an empty tag return date today.
    void ApplyTagReturnDefaults();

private:
    void salvageDefault(FieldId sender);
    // The body and class lists of the vehicle page, keeping their codes.
    void refreshClassLists();
    void otherDefault(FieldId sender);
    bool empty(FieldId combo) const;
    // No item chosen and no code typed: an item whose code is empty (NONE of
    // the tax exemption, NO of the address change) is a choice.
    bool nothingSelected(FieldId combo) const;
    void select(FieldId combo, const QString& code);
    QString ptc() const;

    Context c_;
};
