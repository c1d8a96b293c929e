#pragma once

#include <QString>
#include <functional>

class QWidget;

// The two posting template editors, which the accounting pages of the options
// dialog open from their "Define Posting Templates" group. The editors
// register here at start-up; while both are unset the group stays hidden.
struct AcctTemplateEditors {
    // The template definition editor, modal.
    std::function<void(QWidget* owner)> showDefinitions;
    // The posting template editor of the system ("ADP" or "RR"), modal.
    std::function<void(QWidget* owner, const QString& system)> showTemplates;
    bool any() const { return bool(showDefinitions) || bool(showTemplates); }
};

AcctTemplateEditors& TemplateEditors();
