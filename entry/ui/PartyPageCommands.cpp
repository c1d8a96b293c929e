/*
 * Connects the customer picks, lienholder picks and host inquiries of the entry window's party
 * pages to the session's page models. Install looks the models up; the constructor hands two of
 * them dialogs as callbacks, then leaves work with the field binder to be done when a field or
 * page is bound. Buttons and double-click edits are kept in two maps back to their field ids:
 * syncButtons goes through the first on model state changes, and eventFilter looks up the second.
 * placeLesseeGroup moves the lessee group box between two pages and sets the tab order to match.
 */
#include "entry/ui/PartyPageCommands.h"

#include "entry/model/fields/PageLayout.h"
#include "entry/model/pages/CustomerInquiry.h"
#include "entry/model/pages/CustomerLookup.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/LienPage.h"
#include "entry/model/pages/OwnerPage.h"
#include "entry/ui/CustomerInquiryHost.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/PageLayoutBuilder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/TfSelectID.h"
#include "entry/ui/TfSelectSalvageID.h"
#include "host/workflow/dialogs/TfLienSelect.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <memory>
#include <vector>

using F = FieldId;

namespace {

// An editable list box as wide as its longest item: its text stands in a
// line edit, whose margins the box's own size for its contents leaves out.
// Follows the items as the list is loaded again.
void fitEditableListToItems(QComboBox* box) {
    // The lambda keeps a plain pointer to the box. The connections below name the box as their
    // context, so they end together with it.
    const auto fit = [box] {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        constexpr int lineEditMargins = 6; // two pixels either side and the cursor
        const QSize text(widest + lineEditMargins, box->fontMetrics().height());
        // The style adds the frame and the arrow to the text size: a longest item of 200 pixels
        // asks for 206 plus those, an empty list for 6 plus those. Since the minimum is set anew
        // each time, a reload with shorter items lowers it again.
        box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width());
    };
    // The connections go to the model the box has at this moment, so the model must be in place
    // before this call and stay the box's model.
    QAbstractItemModel* items = box->model();
    QObject::connect(items, &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(items, &QAbstractItemModel::rowsRemoved, box, fit);
    QObject::connect(items, &QAbstractItemModel::modelReset, box, fit);
    QObject::connect(items, &QAbstractItemModel::dataChanged, box, fit);
    // Items loaded before the connections were made raise no signal, so they are measured once
    // here.
    fit();
}

} // namespace

// All three models must be children of the session, or the window gets none of these commands. The
// new object is not kept here because its constructor makes the window its parent, which then owns
// it.
void PartyPageCommands::Install(RegEntryWindow& window) {
    DealSession& session = window.session();
    auto* customers = session.findChild<CustomerLookup*>();
    auto* inquiry = session.findChild<CustomerInquiry*>();
    auto* liens = session.findChild<LienPage*>();
    if (customers && inquiry && liens)
        new PartyPageCommands(window, *customers, *inquiry, *liens);
}

PartyPageCommands::PartyPageCommands(RegEntryWindow& window, CustomerLookup& customers, CustomerInquiry& inquiry,
                                     LienPage& liens)
    : QObject(&window), window_(window), model_(window.session().model()), customers_(customers), inquiry_(inquiry),
      liens_(liens) {
    QWidget* parent = &window;
    // A cancelled dialog or an empty ID returns false with `id` and `name` left as they were; both
    // are written only on the way to returning true.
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

    // One row per button. Both pairs of lessee buttons make the same two calls, so LesseePick is
    // not told which pair was pressed. The flags match those eventFilter passes for a double-click
    // in the ID and name boxes.
    std::vector<std::pair<F, std::function<void()>>> commands{
        {F::sbtnOwn1Soundex, [this] { customers_.Own1NameIdClick(true); }},
        {F::sbtnOwn1FirstMiddleCompany, [this] { customers_.Own1NameIdClick(false); }},
        {F::sbtnLesseeSoundex, [this] { customers_.LesseePick(true); }},
        {F::sbtnLesseeName, [this] { customers_.LesseePick(false); }},
        {F::sbtnLesseeSoundex2, [this] { customers_.LesseePick(true); }},
        {F::sbtnLesseeName2, [this] { customers_.LesseePick(false); }},
        {F::btnCustIdH, [this] { customers_.AddressChangeLookup(true); }},
        {F::btnACOwn1FirstMiddleCompany, [this] { customers_.AddressChangeLookup(false); }},
        {F::btnLien1Dlg, [this] { liens_.btnLienDlgClick(1); }},
        {F::btnLien2Dlg, [this] { liens_.btnLienDlgClick(2); }},
    };
    CustomerInquiryHost::Install(inquiry_, window.controller());
    using Party = CustomerInquiry::Party;
    // The inquiry buttons join the same table and so get the same lookup, click connection and
    // enabling as the picks. `party` is captured by value because the loop variable is gone when
    // the button is clicked.
    for (Party party : {Party::Owner1, Party::CoOwner, Party::Lessee1, Party::Lessee2, Party::AddressChange,
                        Party::CoSigner})
        commands.emplace_back(CustomerInquiry::ButtonOf(party), [this, party] { inquiry_.Inquire(party); });
    // Each page's widgets are dressed when the page is made (first shown).
    FieldBinder& binder = window.binder();
    binder.whenPageBound(ControlRegistry::def(F::btnSoundexInq).page, this, [this] { addStopsMarker(); });
    // A lienholder's name box is as wide as the longest "name (code)" it can list.
    for (F id : {F::cbLienholder1Name, F::cbLienholder2Name})
        binder.whenBound(id, this, [](QWidget* w) {
            if (auto* names = qobject_cast<QComboBox*>(w))
                names->setMinimumContentsLength(LienPage::LongestNameItem());
        });
    // The Owner page's list boxes show their longest choice whole when
    // closed ("MANUFACTURER'S CERTIFICATE OF ORIGIN" and longer); the lists
    // built at run time (cities, counties) follow their items as they load.
    // The countries, a list of 253 names, keep the column's width: a name
    // longer than the others' boxes (a few of the list's) shows whole in
    // the open list.
    for (F id : {F::cbbCountry, F::cbCountry2})
        binder.whenBound(id, this, [](QWidget* w) {
            if (auto* countries = qobject_cast<QComboBox*>(w))
                countries->setMinimumContentsLength(22);
        });
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page == EntryPage::Owner && def.id != F::cbbCountry && def.id != F::cbCountry2 &&
            (def.type == ControlType::MapCombo || def.type == ControlType::Combo))
            binder.whenBound(def.id, this, [](QWidget* w) {
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    // With this policy the size hint follows the items whenever they change; Qt's
                    // default policy would keep the width found at the first show.
                    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                    if (list->isEditable())
                        fitEditableListToItems(list);
                }
            });
    // `id` and `run` are copied by name into the lambda: `commands` is a local that ends with the
    // constructor, while a page may be bound long after.
    for (const auto& [id, run] : commands)
        binder.whenPageBound(ControlRegistry::def(id).page, this, [this, id = id, run = run] {
            auto* button = window_.findChild<QPushButton*>(ControlRegistry::nameOf(id));
            if (!button)
                return;
            // The key is a plain pointer and nothing takes entries out again, so a registered
            // button has to live as long as this object is used.
            buttons_.insert(button, int(id));
            connect(button, &QPushButton::clicked, this, [run] { run(); });
            // A button made just now has missed the earlier state changes, so it takes its state
            // from the model at once.
            syncButtons();
        });
    for (F id : {F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edCSFName,
                 F::edCSMName, F::edCSLName, F::edLesseeSoundex, F::edLesseeSoundex2, F::edtCustId,
                 F::edtACFirstMiddle})
        binder.whenBound(id, this, [this, id](QWidget* edit) {
            picks_.insert(edit, int(id));
            edit->installEventFilter(this);
        });
    binder.whenBound(F::edOOSTitleNum, this, [this](QWidget* edit) {
        titleNumber_ = edit;
        titleNumber_->installEventFilter(this);
    });
    connect(&model_, &FieldModel::stateChanged, this, [this] { syncButtons(); });
    syncButtons();
    if (auto* owner = window.session().findChild<OwnerPage*>()) {
        // The lessee group stands on the Owner page once that page is made;
        // until then the page, when made, takes it as the deal has it then.
        connect(owner, &OwnerPage::lesseePlaceChanged, this, [this](bool onOwnerPage) {
            if (window_.binder().pageBound(EntryPage::Owner))
                placeLesseeGroup(onOwnerPage);
        });
        // Only true needs acting on here, because the group is built on the Lessee page and stands
        // there until it is moved.
        binder.whenPageBound(EntryPage::Owner, this, [this, owner] {
            if (owner->LesseeOnOwnerPage())
                placeLesseeGroup(true);
        });
    }
}

namespace {
// The box layout that holds `w` somewhere below `layout`, with its index there.
bool partyLayoutHolding(QLayout* layout, QWidget* w, QBoxLayout*& holder, int& index) {
    // Widget and spacer items have no layout of their own, so the recursion below passes null here
    // and ends. Layouts inside child widgets are not searched.
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            holder = qobject_cast<QBoxLayout*>(layout);
            index = i;
            // A widget found in a layout that is not a box, such as a grid, counts as not found,
            // since the callers need an index they can insert at.
            return holder != nullptr;
        }
        if (partyLayoutHolding(item->layout(), w, holder, index))
            return true;
    }
    return false;
}
} // namespace

// Every early return is taken before the group is touched, so a move happens whole or not at all;
// at most the Lessee page has been built by then.
void PartyPageCommands::placeLesseeGroup(bool onOwnerPage) {
    // The group exists only once the Lessee page has been built, and the clerk may not have opened
    // that page yet.
    if (onOwnerPage)
        window_.buildPage(EntryPage::Lessee);
    auto* lessee = window_.findChild<QGroupBox*>(QStringLiteral("gbLessee"));
    auto* owner = window_.findChild<QGroupBox*>(QStringLiteral("gbOwner"));
    QWidget* ownerSheet = window_.sheet(EntryPage::Owner);
    QWidget* lesseeSheet = window_.sheet(EntryPage::Lessee);
    if (!lessee || !owner || !ownerSheet || !lesseeSheet)
        return;
    QBoxLayout* from = nullptr;
    int fromIndex = 0;
    if (!partyLayoutHolding(lessee->parentWidget() ? lessee->parentWidget()->layout() : nullptr, lessee, from, fromIndex))
        return;
    // The present place is read from the widget tree, not from a flag, so a repeated request does
    // nothing. Without this, a second move to the Owner page would record the Owner column as the
    // group's home.
    const bool onOwnerSheet = ownerSheet->isAncestorOf(lessee);
    if (onOwnerPage == onOwnerSheet)
        return;
    QStringList ownerOrder = PageLayoutBuilder::tabOrder(EntryPage::Owner);
    if (onOwnerPage) {
        QBoxLayout* column = nullptr;
        int ownerIndex = 0;
        if (!partyLayoutHolding(ownerSheet->layout(), owner, column, ownerIndex))
            return;
        lesseeHome_ = from;
        lesseeHomeIndex_ = fromIndex;
        from->removeWidget(lessee);
        // `ownerIndex` is still right after the removal, because the group was taken from a layout
        // outside the Owner sheet. Inserting at the owner group's index pushes that group one
        // place down.
        column->insertWidget(ownerIndex, lessee);
        // Lessee first, then the lessor, then the ownership document.
        const QStringList lesseeNames = PageLayout::readingOrder(EntryPage::Lessee, QStringLiteral("gbLessee"));
        const QStringList ownerNames = PageLayout::readingOrder(EntryPage::Owner, QStringLiteral("gbOwner"));
        const qsizetype at = ownerNames.isEmpty() ? -1 : ownerOrder.indexOf(ownerNames.first());
        // Inserting backwards at a fixed index keeps the reading order: X, O1, O2 with L1, L2 at
        // index 1 becomes X, L2, O1, O2 and then X, L1, L2, O1, O2. If the owner group's first
        // name is not in the tab order, the order stays as it was.
        if (at >= 0)
            for (qsizetype i = lesseeNames.size() - 1; i >= 0; --i)
                ownerOrder.insert(at, lesseeNames.at(i));
    } else {
        // The home is recorded on the way out and is a guarded pointer, so it is null if the group
        // never left or its layout has been destroyed.
        if (!lesseeHome_)
            return;
        from->removeWidget(lessee);
        lesseeHome_->insertWidget(lesseeHomeIndex_, lessee);
        chainTabOrder(EntryPage::Lessee, PageLayoutBuilder::tabOrder(EntryPage::Lessee));
    }
    chainTabOrder(EntryPage::Owner, ownerOrder);
    // Giving a widget another parent hides it in Qt, so its visibility is set again from the
    // model.
    lessee->setVisible(model_.visible(F::gbLessee));
}

// Names are looked up from the window, not the page's sheet, so the lessee fields are found on
// whichever page they stand. A name without a widget gives a null entry, which the builder's
// chaining passes over.
void PartyPageCommands::chainTabOrder(EntryPage page, const QStringList& names) {
    QList<QWidget*> widgets;
    for (const QString& name : names)
        widgets << window_.findChild<QWidget*>(name);
    PageLayoutBuilder::chainTabOrder(window_.sheet(page), widgets);
}

// The stops marker: a small yellow bar right of owner 1's ".I." button,
// shown while the customer inquiry's answer reports stops.
void PartyPageCommands::addStopsMarker() {
    auto* button = window_.findChild<QPushButton*>(ControlRegistry::nameOf(FieldId::btnSoundexInq));
    if (!button || !button->parentWidget())
        return;
    int index = -1;
    QBoxLayout* row = nullptr;
    partyLayoutHolding(button->parentWidget()->layout(), button, row, index);
    auto* marker = new QFrame(button->parentWidget());
    marker->setObjectName(QStringLiteral("shpCustInd"));
    marker->setFixedSize(8, button->sizeHint().height());
    marker->setStyleSheet(QStringLiteral("background-color: yellow; border: 1px solid #a08000;"));
    marker->setToolTip(QStringLiteral("The state reports stops for this customer"));
    // The page may be made after an inquiry was answered, so the marker starts from the present
    // answer; the connection below covers later ones.
    marker->setVisible(inquiry_.stopsShown());
    if (row)
        row->insertWidget(index + 1, marker);
    connect(&inquiry_, &CustomerInquiry::stopsShownChanged, marker, &QWidget::setVisible);
}

// Covers the buttons registered so far; those of a page made later are brought in step when that
// page is bound.
void PartyPageCommands::syncButtons() {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.key()->setEnabled(model_.effectivelyEnabled(F(it.value())));
}

// The filter is installed only on widgets, the pick edits and the title number box, which is what
// the static cast relies on.
bool PartyPageCommands::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonDblClick && picks_.contains(widget)) {
        const F id = F(picks_.value(widget));
        // The last branch takes the owner 1 boxes and the co-signer's names; of these only
        // edOwn1Soundex passes true. Returning true afterwards keeps the double-click from also
        // selecting a word in the edit.
        if (id == F::edLesseeSoundex || id == F::edLesseeSoundex2)
            customers_.LesseePick(true);
        else if (id == F::edtCustId || id == F::edtACFirstMiddle)
            customers_.AddressChangeLookup(id == F::edtCustId);
        else
            customers_.Own1NameIdClick(id == F::edOwn1Soundex);
        return true;
    }
    if (event->type() == QEvent::KeyPress && widget == titleNumber_) {
        // Arrow and function keys carry no text and pass through. A key that gives one character
        // is checked against the document type as it stands at that keystroke, so a changed type
        // applies from the next key.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && !OwnerPage::TitleNumberKeyAllowed(model_.code(F::mcbOwnershipDocType), text.at(0)))
            return true;
    }
    return false;
}
