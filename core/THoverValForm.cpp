#include "core/THoverValForm.h"

#include "core/HoverHelpHook.h"
#include "core/TQELToolBtn.h"

#include <QCloseEvent>
#include <QToolBar>

THoverValForm::THoverValForm(QWidget* parent, Qt::WindowFlags flags) : TValForm(parent, flags) {}

void THoverValForm::HookToolButtons() {
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        for (TQELToolBtn* btn : bar->findChildren<TQELToolBtn*>()) {
            if (hooked_.contains(btn))
                continue;
            hooked_.insert(btn);
            connect(btn, &QObject::destroyed, this, [this, btn] { hooked_.remove(btn); });
            connect(btn, &TQELToolBtn::mouseEntered, this, [this, btn] { HoverHelpHook::showHelp(this, btn, true); });
            connect(btn, &TQELToolBtn::mouseLeft, this, [this, btn] { HoverHelpHook::showHelp(this, btn, false); });
        }
    }
}

void THoverValForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        HookToolButtons();
    TValForm::showEvent(event);
}

void THoverValForm::closeEvent(QCloseEvent* event) {
    HoverHelpHook::showHelp(nullptr, nullptr, false);
    TValForm::closeEvent(event);
}

void THoverValForm::done(int result) {
    HoverHelpHook::showHelp(nullptr, nullptr, false);
    TValForm::done(result);
}
