#include "entry/ui/PartyPageCommands.h"

#include "entry/model/CustomerLookup.h"
#include "entry/model/DealSession.h"
#include "entry/model/LienPage.h"
#include "entry/model/OwnerPage.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/TfSelectID.h"
#include "entry/ui/TfSelectSalvageID.h"
#include "host/TfLienSelect.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <memory>

using F = FieldId;

void PartyPageCommands::Install(RegEntryWindow& window) {
    DealSession& session = window.session();
    auto* customers = session.findChild<CustomerLookup*>();
    auto* liens = session.findChild<LienPage*>();
    if (customers && liens)
        new PartyPageCommands(window, *customers, *liens);
}

PartyPageCommands::PartyPageCommands(RegEntryWindow& window, CustomerLookup& customers, LienPage& liens)
    : QObject(&window), window_(window), model_(window.session().model()), customers_(customers), liens_(liens) {
    QWidget* parent = &window;
    customers_.selectCustomerId = [parent](bool salvage, const QString& currentId, QString& id, QString& name) {
        std::unique_ptr<TfSelectID> dialog(salvage ? new TfSelectSalvageID(parent) : new TfSelectID(parent));
        dialog->listMode = IdSelectList::SavedCustomers;
        dialog->SelectID(currentId);
        if (dialog->exec() != QDialog::Accepted || dialog->SelectedID().isEmpty())
            return false;
        id = dialog->SelectedID();
        name = dialog->SelectedName();
        return true;
    };
    liens_.selectLienholder = [parent] {
        TfLienSelect dialog(parent);
        dialog.exec();
        return dialog.SelectedLienCode();
    };

    const std::pair<F, std::function<void()>> commands[]{
        {F::sbtnOwn1Soundex, [this] { customers_.Own1NameIdClick(true); }},
        {F::sbtnOwn1FirstMiddleCompany, [this] { customers_.Own1NameIdClick(false); }},
        {F::sbtnLesseeSoundex, [this] { customers_.LesseePick(true); }},
        {F::sbtnLesseeName, [this] { customers_.LesseePick(false); }},
        {F::sbtnLesseeSoundex2, [this] { customers_.LesseePick(true); }},
        {F::sbtnLesseeName2, [this] { customers_.LesseePick(false); }},
        {F::btnLien1Dlg, [this] { liens_.btnLienDlgClick(1); }},
        {F::btnLien2Dlg, [this] { liens_.btnLienDlgClick(2); }},
    };
    // A lienholder's name box is as wide as the longest "name (code)" it can list.
    for (F id : {F::cbLienholder1Name, F::cbLienholder2Name})
        if (auto* names = qobject_cast<QComboBox*>(window.binder().widget(id)))
            names->setMinimumContentsLength(LienPage::LongestNameItem());
    for (const auto& [id, run] : commands) {
        auto* button = window.findChild<QPushButton*>(ControlRegistry::nameOf(id));
        if (!button)
            continue;
        buttons_.insert(button, int(id));
        connect(button, &QPushButton::clicked, this, [run] { run(); });
    }
    for (F id : {F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edCSFName,
                 F::edCSMName, F::edCSLName, F::edLesseeSoundex, F::edLesseeSoundex2})
        if (QWidget* edit = window.binder().widget(id)) {
            picks_.insert(edit, int(id));
            edit->installEventFilter(this);
        }
    titleNumber_ = window.binder().widget(F::edOOSTitleNum);
    if (titleNumber_)
        titleNumber_->installEventFilter(this);
    connect(&model_, &FieldModel::stateChanged, this, [this] { syncButtons(); });
    syncButtons();
}

void PartyPageCommands::syncButtons() {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.key()->setEnabled(model_.effectivelyEnabled(F(it.value())));
}

bool PartyPageCommands::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonDblClick && picks_.contains(widget)) {
        const F id = F(picks_.value(widget));
        if (id == F::edLesseeSoundex || id == F::edLesseeSoundex2)
            customers_.LesseePick(true);
        else
            customers_.Own1NameIdClick(id == F::edOwn1Soundex);
        return true;
    }
    if (event->type() == QEvent::KeyPress && widget == titleNumber_) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && !OwnerPage::TitleNumberKeyAllowed(model_.code(F::mcbOwnershipDocType), text.at(0)))
            return true;
    }
    return false;
}
