#pragma once

#include "core/forms/windows/THoverValForm.h"

// The base of the list windows that show hover help for their tool buttons
// (inquiry list, maintenance view, accounting list): the tool buttons of
// every tool bar get the hover-help hooks when the window is shown, and the
// help is hidden on every close query. The windows validate no fields.
class THoverForm : public THoverValForm {
    Q_OBJECT
public:
    explicit THoverForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
