/*
 * Makes the beneficiary boxes follow the chosen type. Leaving the type box sets the name captions,
 * the validators decide whether a blank box is acceptable by reading the type at the moment they
 * run, and a change of type rechecks the boxes that depend on it.
 */
#include "entry/model/pages/BeneficiaryPage.h"

#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/DealSession.h"

using F = FieldId;

BeneficiaryPage::BeneficiaryPage(DealSession& session) : QObject(&session), session_(session) {
    EntryHooks& h = session.hooks();
    h.addExitHandler(F::mcbBeneType, [this](FieldModel&, FieldId) { mcbBeneTypeExit(); });
    FieldModel* m = &session.model();
    for (FieldId id : {F::mcbBeneRelation, F::deBeneDOB, F::edBeneFName, F::edBeneLName})
        h.setValidator(id, [m](TValControlItem*, EntryControl* c, TValStatus& s) {
            // Without a type the box is optional whatever it holds; with one, its status depends
            // on whether it is blank.
            s = m->code(F::mcbBeneType).isEmpty() ? vsOptional : TValControlItem::BlankStatus(c);
        });
    for (FieldId id : {F::mcbBeneType, F::cbBeneSuffix})
        h.setValidator(id, [](TValControlItem*, EntryControl*, TValStatus& s) { s = vsOptional; });
    // A new type changes what the names need.
    connect(m, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin) {
        if (id == F::mcbBeneType)
            for (FieldId f : {F::mcbBeneRelation, F::deBeneDOB, F::edBeneFName, F::edBeneLName})
                session_.groups().recheck(f);
    });
}

void BeneficiaryPage::mcbBeneTypeExit() {
    FieldModel& m = session_.model();
    const QString type = m.code(F::mcbBeneType);
    if (type == QLatin1String("C")) {
        m.setCaption(F::edBeneFName, QStringLiteral("Company:"));
    } else if (type == QLatin1String("I")) {
        m.setCaption(F::edBeneFName, QStringLiteral("First Middle:"));
        m.setCaption(F::edBeneLName, QStringLiteral("Last Name:"));
    }
}
