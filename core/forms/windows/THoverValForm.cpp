/*
 * Ties tool buttons to the hover-help popup and hides that popup when the form closes. Closing can
 * reach done() from inside closeEvent(), so a flag shared by the two keeps the hide from running
 * twice.
 */
#include "core/forms/windows/THoverValForm.h"

#include "core/forms/windows/HoverHelpHook.h"
#include "core/forms/controls/TQELToolBtn.h"

#include <QCloseEvent>
#include <QToolBar>

THoverValForm::THoverValForm(QWidget* parent, Qt::WindowFlags flags) : TValForm(parent, flags) {}

void THoverValForm::HookToolButtons() {
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        for (TQELToolBtn* btn : bar->findChildren<TQELToolBtn*>()) {
            if (btn->property("hoverHelpHooked").toBool())
                continue;
            // The mark stays on the button, so a second show or call does not connect it again.
            btn->setProperty("hoverHelpHooked", true);
            connect(btn, &TQELToolBtn::mouseEntered, this, [this, btn] { HoverHelpHook::showHelp(this, btn, true); });
            connect(btn, &TQELToolBtn::mouseLeft, this, [this, btn] { HoverHelpHook::showHelp(this, btn, false); });
        }
    }
}

void THoverValForm::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as restoring a minimized window.
    if (!event->spontaneous())
        HookToolButtons();
    TValForm::showEvent(event);
}

void THoverValForm::closeEvent(QCloseEvent* event) {
    HoverHelpHook::showHelp(nullptr, nullptr, false);
    inCloseEvent_ = true;
    TValForm::closeEvent(event);
    inCloseEvent_ = false;
}

void THoverValForm::done(int result) {
    if (!inCloseEvent_)
        HoverHelpHook::showHelp(nullptr, nullptr, false);
    TValForm::done(result);
}
