/*
 * Connects the temporary-tag page to the host layer and its inquiry button to the page. The page
 * gets two callbacks, one to send and one to show an answer, and a click only calls the page,
 * which decides when to use them. The button's enabling is copied from the field model whenever
 * that field's state changes.
 */
#include "entry/ui/TempTagCommands.h"

#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/TempTagPage.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/inquiry/InquiryRules.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/db/Table.h"

#include <QPushButton>

void TempTagCommands::Install(RegEntryWindow& window) {
    if (auto* page = window.session().findChild<TempTagPage*>())
        new TempTagCommands(window, *page);
}

TempTagCommands::TempTagCommands(RegEntryWindow& window, TempTagPage& page)
    : QObject(&window), window_(window), page_(page) {
    page_.sendInquiry = [](QStringList& references, db::Table& requests) {
        return TInqHost::Send(references, requests);
    };
    page_.printInquiryAnswer = [](const QString& reference) {
        PrintInquiryAnswers({reference}, 0); // in preview
    };
    // The button is made with its page, when the page first shows.
    window.binder().whenPageBound(ControlRegistry::def(FieldId::btnTempTagNumberInq).page, this, [this, &window] {
        // Until this runs inquiry_ is null and syncButton does nothing, so state changes that came
        // earlier were not applied; the syncButton call below catches up with them.
        inquiry_ = window.findChild<QPushButton*>(ControlRegistry::nameOf(FieldId::btnTempTagNumberInq));
        if (inquiry_)
            connect(inquiry_, &QPushButton::clicked, this, [this] { page_.btnTempTagNumberInqClick(); });
        syncButton();
    });
    connect(&window.session().model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        if (id == FieldId::btnTempTagNumberInq)
            syncButton();
    });
    syncButton();
}

void TempTagCommands::syncButton() {
    if (inquiry_)
        inquiry_->setEnabled(window_.session().model().enabled(FieldId::btnTempTagNumberInq));
}
