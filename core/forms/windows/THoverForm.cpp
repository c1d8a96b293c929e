/*
 * Builds the hover-help form with Checking and EnterToTab both off.
 */
#include "core/forms/windows/THoverForm.h"

THoverForm::THoverForm(QWidget* parent, Qt::WindowFlags flags) : THoverValForm(parent, flags) {
    Checking = false;
    EnterToTab = false;
}
