#include "entry/model/pages/CapitalBoxes.h"

#include "core/data/DealCapitals.h"
#include "entry/model/fields/FieldKeyBindings.h"
#include "entry/model/pages/DealSave.h"
#include "entry/model/pages/DealSession.h"

CapitalBoxes::CapitalBoxes(DealSession& session, DealSave& save) : QObject(&session), s_(session), save_(save) {
    save_.whenWorkBegins([this] { capitalise(); });
    connect(&s_.model(), &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin) {
        if (save_.workBegun() && FieldKeyBindings::capitalBoxes().contains(id))
            capitalise(id);
    });
}

void CapitalBoxes::capitalise() {
    // The owners' names the save writes, as their boxes show them.
    DealSnapshot& d = s_.snapshot();
    const auto inCapitals = [this](auto& name, FieldId box) {
        if (!s_.engine().keptEmpty(box))
            name = DealCapitals::Of(name.str());
    };
    inCapitals(d.Own1Name, FieldId::edOwn1FirstMiddleCompany);
    inCapitals(d.Own1LastName, FieldId::edOwn1LastNameContinuation);
    inCapitals(d.Own2FirstMiddle, FieldId::edOwn2FirstMiddle);
    inCapitals(d.Own2LastName, FieldId::edOwn2LastName);
    for (FieldId box : FieldKeyBindings::capitalBoxes())
        capitalise(box);
}

void CapitalBoxes::capitalise(FieldId box) {
    // A box the screen rules keep disabled and empty (the co-owner's of a
    // deal with one owner) only shows what the deal holds: nothing of it is
    // the clerk's work, and the send leaves it out.
    if (s_.engine().keptEmpty(box))
        return;
    FieldModel& m = s_.model();
    const QString text = m.text(box);
    const QString capitals = DealCapitals::Of(text);
    if (capitals == text)
        return;
    // A city box's items are the names themselves: the name in capitals is
    // picked, or kept as an item of its own where the list lacks it, never
    // dropped for not being listed.
    if (m.def(box).type == ControlType::MapCombo)
        m.selectCode(box, capitals);
    else
        m.setText(box, capitals);
}
