/*
 * Holds a form's colours and switches until Loaded() pushes them into the parent form in one go; a
 * value changed here afterwards reaches the form only through another Loaded() call.
 */
#include "core/forms/validation/TValFormProp.h"

#include "core/forms/validation/TValForm.h"

TValFormProp::TValFormProp(QObject* owner)
    : QObject(owner), ColorValid(TValForm::btnFaceColor()), ColorInvalid(TValForm::windowColor()),
      ColorOptional(TValForm::btnFaceColor()), ColorDisabled(TValForm::btnFaceColor()) {}

void TValFormProp::Loaded() {
    auto* form = qobject_cast<TValForm*>(parent());
    if (!form)
        throw ENotValForm(QStringLiteral("The form settings need a validating form (TValForm)."));
    form->ColorValid = ColorValid;
    form->ColorInvalid = ColorInvalid;
    form->ColorOptional = ColorOptional;
    form->ColorDisabled = ColorDisabled;
    form->EnterToTab = EnterToTab;
    form->ValidationJump = ValidationJump;
}
