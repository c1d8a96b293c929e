#pragma once

#include "core/forms/validation/TValForm.h"

class TQELToolBtn;

// A validating form with hover help on its tool buttons: every TQELToolBtn
// inside a tool bar (also nested) asks for help when the mouse enters it and
// hides it when the mouse leaves; closing the form hides the popup first.
class THoverValForm : public TValForm {
    Q_OBJECT
public:
    explicit THoverValForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Hooks the tool buttons now in the form's tool bars (buttons already
    // hooked are skipped). Forms call it once their tool bars are built; a
    // shown form does it itself.
    void HookToolButtons();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool inCloseEvent_ = false;
};
