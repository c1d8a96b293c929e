/*
 * Passes a click on to Refresh, which needs the window's full type.
 */
#include "included/TPart.h"
#include "included/TWindow.h"

void TPart::Clicked() {
    window_.Refresh();
}
