#include "entry/ui/RegEntryWindow.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/validation/TValGroup.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/actions/PageChange.h"
#include "entry/model/vehicle/VehicleClassRules.h"
#include "entry/model/vehicle/VehiclePage.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/DocumentTransmitActions.h"
#include "entry/ui/DocumentsSheet.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/FeeEstimateAction.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/PartyPageCommands.h"
#include "entry/ui/InventoryIssueCommands.h"
#include "entry/ui/AdminFlagsSheet.h"
#include "entry/ui/ControlComboDelegate.h"
#include "entry/ui/EntryControlWidgets.h"
#include "entry/ui/TempTagCommands.h"
#include "entry/ui/FieldKeyFilter.h"
#include "entry/ui/PageLayoutBuilder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryKeys.h"
#include "entry/ui/SendToJyvAction.h"
#include "entry/ui/EntryHookWiring.h"
#include "entry/ui/VehicleHostServices.h"
#include "entry/ui/VehicleKeyFilter.h"
#include "host/EntryFormServices.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/TfrmReglist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <utility>

using F = FieldId;

namespace {

QPointer<RegEntryWindow> g_instance;

const QList<EntryPage>& sheetOrder() {
    static const QList<EntryPage> pages{EntryPage::Owner,       EntryPage::Lessee,           EntryPage::Vehicle,
                                        EntryPage::Lien,        EntryPage::TagSticker,       EntryPage::Duplicate,
                                        EntryPage::Renewal,     EntryPage::AdminFlags,       EntryPage::SafetyInspection,
                                        EntryPage::Beneficiary, EntryPage::Documents,        EntryPage::AddressChange};
    return pages;
}

class TheEntryFormServices : public EntryFormServices {
public:
    bool Installed() const override { return true; }
    // The form's New and Transmit come with their own commands.
    bool HasNew() const override { return true; }
    bool HasTransmit() const override { return true; }
    bool ReprintingTempTag() const override { return EntryTransmitAction::ReprintingTempTag(); }
    void actTransmitExecute() override { EntryTransmitAction::TransmitOpenWindow(); }
    void actNewExecute() override {
        if (RegEntryWindow* w = RegEntryWindow::Instance())
            w->actionList().actNew->trigger();
    }
    void TakeHandOver() override {
        if (RegEntryWindow* w = RegEntryWindow::Instance())
            w->TakeHandOver();
    }
};

TheEntryFormServices g_services;

// A page's scroll area: it follows the focus down the page only when the
// clerk moves on with a key, not when a box the program disables hands its
// focus to the next one while a deal loads.
class PageScrollArea : public QScrollArea {
public:
    PageScrollArea(std::function<bool()> clerkMovesOn, QWidget* parent)
        : QScrollArea(parent), clerkMovesOn_(std::move(clerkMovesOn)) {}

protected:
    bool focusNextPrevChild(bool next) override {
        return clerkMovesOn_() ? QScrollArea::focusNextPrevChild(next) : QWidget::focusNextPrevChild(next);
    }

private:
    std::function<bool()> clerkMovesOn_;
};

ScreenContext contextNow() {
    ScreenContext ctx;
    if (ActiveCompany) {
        static const QString letters = QStringLiteral("DRFLSVMBN");
        const int type = int(ActiveCompany->CompType);
        ctx.companyType = type >= 0 && type < letters.size() ? letters.at(type) : QChar(u'D');
    }
    if (Settings) {
        ctx.settings.stationType = Settings->StationType();
        // The FEIN boxes are gone from the form once the state's ID date has passed.
        ctx.settings.mdidDateReached = Settings->MDIDDateReached();
    }
    return ctx;
}

} // namespace

// ---- the window ---------------------------------------------------------------------------------

RegEntryWindow::RegEntryWindow(TRegDataModule& dataModule, int mainWindowFlag, QWidget* parent)
    : THoverValForm(parent), dm_(dataModule), keys_(std::make_unique<RegEntryKeys>(*this)) {
    g_instance = this;
    setObjectName(QStringLiteral("RegEntryForm"));
    setWindowTitle(QStringLiteral("Registration Data Entry & Review"));
    setProperty("helpContext", 2010);
    // The pages are checked by the model's own groups.
    Checking = false;
    // The form's default for a box not ready (the plain window colour) is
    // hard to tell from a ready box's grey; the entry pages fill it with
    // the not-ready red, lightened so that its text stays readable.
    ColorInvalid = QColor::fromHsv(notReadyColor().hue(), 72, 255);
    // A box that is ready, or needs nothing, is white like any box one types
    // in; only a box the clerk cannot change is grey (the binder paints it).
    ColorValid = windowColor();
    ColorOptional = windowColor();
    session_ = std::make_unique<DealSession>(dm_, contextNow());
    VehicleHostServices::Install(session_->hooks());
    const VehiclePage::Parts vehicle = VehiclePage::Install(*session_, &dm_);
    controller_ = new RegEntryController(*session_, dm_, this);
    controller_->unattended = [] { return MainWindow().Unattended(); };
    binder_ = new FieldBinder(session_->model(), this);
    binder_->setRoot(this);
    binder_->setPageMaker([this](EntryPage page) { buildPage(page); });

    buildShell();
    buildPages();
    new VehicleKeyFilter(*binder_, session_->model(), this);
    limitMoneyToFieldWidths();
    // The pages' groups belong to the session; the window paints their boxes.
    for (const QString& name : EntryValGroups::groupNames())
        if (TValGroup* group = session_->groups().group(name))
            group->setForm(this);
    actionList_ = new RegEntryActionList(*this, dm_);
    EntryHookWiring::Install(*session_, dm_, actionList_->actions());
    // A class rule sends the clerk back to a field once the focus move that
    // ran it has ended.
    connect(vehicle.classRules, &VehicleClassRules::focusRequested, this, [this](FieldId id) {
        QTimer::singleShot(0, this, [this, id] { actionList_->applyFocus(id); });
    });
    PartyPageCommands::Install(*this);
    InventoryIssueCommands::Install(*this);
    AdminFlagsSheet::Install(*this);
    TempTagCommands::Install(*this);
    new EntryTransmitAction(*this);
    new SendToJyvAction(*this);
    installKeyFilter(this);
    // The window also sees the application's other events: a dialog over it
    // closing (the main window unblocked) and the keys of its boxes' own
    // drop-down windows. RegEntryKeys tells which are its own.
    WatchApplication();
    for (EntryPage page : sheetOrder())
        binder_->whenPageBound(page, this, [this, page] { installKeyFilter(sheet(page)); });
    // The control-number box is a field of the form for the enter and exit
    // rules: entered once the focus tracker let the field left go.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (controller_ && QApplication::focusWidget()
            && FocusTracker::controlOf(QApplication::focusWidget()) == ControlCombo)
            session_->model().focus(F::ControlCombo);
    });
    keyFilter_ = new FieldKeyFilter(*binder_, session_->model(), this);
    keyFilter_->install();
    DocumentsSheet::Install(*this);
    new DocumentTransmitActions(*this);
    new FeeEstimateAction(*this);

    connect(controller_, &RegEntryController::listChanged, this, &RegEntryWindow::refreshList);
    connect(controller_, &RegEntryController::messagesChanged, this, &RegEntryWindow::refreshMessages);
    connect(controller_, &RegEntryController::pageSelected, this, &RegEntryWindow::showPage);
    connect(controller_, &RegEntryController::closeRequested, this, [this] {
        // Closed once the running handler has returned.
        QTimer::singleShot(0, this, [this] { close(); });
    });
    connect(session_.get(), &DealSession::statusChanged, this, &RegEntryWindow::refreshStatus);
    connect(&session_->model(), &FieldModel::activePageChanged, this, &RegEntryWindow::modelPageChanged);
    connect(&session_->model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        const ControlDef& def = ControlRegistry::def(id);
        if (def.type == ControlType::Sheet) {
            const int index = sheets_.indexOf(sheet(def.page));
            if (index >= 0) {
                // The tab control's own move off a hidden tab is no page change:
                // the first visible page follows below.
                pageSync_ = true;
                RegEntryPageControl->setTabVisible(index, session_->model().visible(id));
                RegEntryPageControl->setTabEnabled(index, session_->model().enabled(id));
                pageSync_ = false;
                if (!session_->model().visible(id) && def.page == session_->model().activePage())
                    SlotGuard::run([&] { controller_->ShowFirstVisiblePage(); });
            }
        } else if (id == F::ControlCombo) {
            ControlCombo->setEnabled(session_->model().enabled(id));
        } else if (id == F::ExitBtn) {
            ExitBtn->setEnabled(session_->model().enabled(id));
        } else if (id == F::lblTmpTagFeeEstMsg) {
            lblTmpTagFeeEstMsg->setText(session_->model().caption(id));
        }
    });
    installTabImages();
    session_->model().setEnabled(F::ExitBtn, true);
    session_->model().setEnabled(F::ControlCombo, true);
    controller_->FormCreate(mainWindowFlag);
    refreshMessages();
    // Pages are made as they first show. The page the window opens on is
    // made once the window's showing has run, before it paints; while the
    // dialog New opens over it stands, once that dialog is gone.
    pagesMade_ = true;
    QTimer::singleShot(0, this, [this] { makeShownPage(); });
}

RegEntryWindow::~RegEntryWindow() {
    // The session goes before the widgets (they are children of the base):
    // nothing they signal while being taken down may reach it.
    for (QObject* sender : {static_cast<QObject*>(RegEntryPageControl), static_cast<QObject*>(ControlCombo),
                            static_cast<QObject*>(popReg)})
        sender->disconnect(this);
    disconnect(qApp, nullptr, this, nullptr);
    delete binder_;
    binder_ = nullptr;
    delete controller_;
    controller_ = nullptr;
}

RegEntryWindow* RegEntryWindow::Instance() { return g_instance; }

QWidget* RegEntryWindow::sheet(EntryPage page) const {
    const int index = sheetOrder().indexOf(page);
    return index >= 0 && index < sheets_.size() ? sheets_.at(index) : nullptr;
}

void RegEntryWindow::buildShell() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    RegEntryToolBar = new TQELToolBar(this);
    RegEntryToolBar->setObjectName(QStringLiteral("RegEntryToolBar"));
    RegEntryToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ExitBtn = new QToolButton(RegEntryToolBar);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("E&xit"));
    ExitBtn->setToolTip(QStringLiteral("Close the window"));
    connect(ExitBtn, &QToolButton::clicked, this, [this] { close(); });
    RegEntryToolBar->addWidget(ExitBtn);
    layout->addWidget(RegEntryToolBar);

    SheetToolBar = new TQELToolBar(this);
    SheetToolBar->setObjectName(QStringLiteral("SheetToolBar"));
    ControlPanel = new QFrame(SheetToolBar);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* panel = new QHBoxLayout(ControlPanel);
    panel->setContentsMargins(4, 0, 4, 0);
    RecordStatusLabel = new QLabel(ControlPanel);
    RecordStatusLabel->setObjectName(QStringLiteral("RecordStatusLabel"));
    ReadyToGoLabel = new QLabel(ControlPanel);
    ReadyToGoLabel->setObjectName(QStringLiteral("ReadyToGoLabel"));
    StatusLabel = new QLabel(ControlPanel);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    ControlCombo = new QComboBox(ControlPanel);
    ControlCombo->setObjectName(QStringLiteral("ControlCombo"));
    ControlCombo->setToolTip(QStringLiteral("Select control number from list"));
    ControlCombo->setMinimumWidth(130);
    comboDelegate = new ControlComboDelegate(*session_, ControlCombo);
    ControlCombo->setItemDelegate(comboDelegate);
    ControlCombo->installEventFilter(this);
    connect(ControlCombo, &QComboBox::activated, this, [this](int index) {
        SlotGuard::run([&] {
            if (index != session_->currentIndex())
                session_->selectDeal(index);
            refreshList();
        });
    });
    panel->addWidget(RecordStatusLabel);
    panel->addWidget(ControlCombo);
    panel->addWidget(StatusLabel);
    panel->addWidget(ReadyToGoLabel);
    SheetToolBar->addWidget(ControlPanel);
    lblTmpTagFeeEstMsg = new QLabel(SheetToolBar);
    lblTmpTagFeeEstMsg->setObjectName(QStringLiteral("lblTmpTagFeeEstMsg"));
    lblTmpTagFeeEstMsg->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    SheetToolBar->addWidget(lblTmpTagFeeEstMsg);
    layout->addWidget(SheetToolBar);

    splitter = new QSplitter(Qt::Vertical, this);
    RegEntryPageControl = new QTabWidget(splitter);
    RegEntryPageControl->setObjectName(QStringLiteral("RegEntryPageControl"));
    RegEntryPageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    MessagesPanel = new QFrame(splitter);
    MessagesPanel->setObjectName(QStringLiteral("MessagesPanel"));
    MessagesPanel->setFrameShape(QFrame::StyledPanel);
    auto* messages = new QVBoxLayout(MessagesPanel);
    messages->setContentsMargins(2, 2, 2, 2);
    MessagesCaption = new QLabel(QStringLiteral("NO MESSAGES"), MessagesPanel);
    MessagesCaption->setAlignment(Qt::AlignCenter);
    MessagesListBox = new QListWidget(MessagesPanel);
    MessagesListBox->setObjectName(QStringLiteral("MessagesListBox"));
    messages->addWidget(MessagesCaption);
    messages->addWidget(MessagesListBox);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);

    popReg = new QMenu(this);
    popReg->setObjectName(QStringLiteral("popReg"));
    // Each item its own letter: "Change control number" keeps C.
    itmRepeatCurrentPageData = popReg->addAction(QStringLiteral("Repeat current &page data"));
    itmRepeatCurrentPageData->setObjectName(QStringLiteral("itmRepeatCurrentPageData"));
    itmRepeatAllPageData = popReg->addAction(QStringLiteral("&Repeat all page data"));
    itmRepeatAllPageData->setObjectName(QStringLiteral("itmRepeatAllPageData"));
    itmSaveAsRepeat = popReg->addAction(QStringLiteral("&Save as repeat"));
    itmChangeControlNumber = popReg->addAction(QStringLiteral("&Change control number"));
    connect(popReg, &QMenu::aboutToShow, this, &RegEntryWindow::popRegPopup);
    connect(itmRepeatCurrentPageData, &QAction::triggered, this,
            [this] { SlotGuard::run([&] { controller_->RepeatDataClick(false); }); });
    connect(itmRepeatAllPageData, &QAction::triggered, this,
            [this] { SlotGuard::run([&] { controller_->RepeatDataClick(true); }); });
    connect(itmSaveAsRepeat, &QAction::triggered, this,
            [this] { SlotGuard::run([&] { controller_->itmSaveAsRepeatClick(); }); });
    connect(itmChangeControlNumber, &QAction::triggered, this, &RegEntryWindow::itmChangeControlNumberClick);
    connect(RegEntryPageControl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popReg->popup(RegEntryPageControl->mapToGlobal(at)); });
    // A page is made when it first shows, before anything looks at it.
    connect(RegEntryPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (pagesMade_ && index >= 0)
            buildPage(RegEntryController::pageOfIndex(index));
    });
    connect(RegEntryPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (pageSync_ || index < 0)
            return;
        SlotGuard::run([&] {
            const EntryPage page = RegEntryController::pageOfIndex(index);
            controller_->OwnerSaveOffer(page);
            session_->model().setActivePage(page);
        });
        // A page chosen by the clerk: from its top, its change work, and the focus into it.
        scrollToTop(RegEntryController::pageOfIndex(index));
        pageShown(RegEntryController::pageOfIndex(index), true);
    });
}

void RegEntryWindow::buildPages() {
    pageBuilder_ = new PageLayoutBuilder(
        session_->model(),
        [this](const ControlDef& def, QWidget* parent) {
            return EntryControlWidgets::Make(def, session_->model().caption(def.id), parent);
        },
        this);
    for (EntryPage page : sheetOrder()) {
        auto* scroll = new PageScrollArea([this] { return keys_->movingOn(); }, RegEntryPageControl);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget(scroll);
        content->setObjectName(ControlRegistry::sheetName(page));
        scroll->setWidget(content);
        sheets_ << content;
        RegEntryPageControl->addTab(scroll, ControlRegistry::pageTabText(page));
    }
}

void RegEntryWindow::buildPage(EntryPage page) {
    QWidget* content = sheet(page);
    if (!content || binder_->pageBound(page))
        return;
    // Hidden while it fills, so that what the page holds shows as the model
    // has it once the page shows again.
    const bool shown = content->isVisible();
    if (shown)
        content->hide();
    pageBuilder_->build(page, content);
    keepFocusChainInPlace(content);
    binder_->bindPage(page, content);
    if (shown)
        content->show();
    const QStringList mismatches = binder_->mismatchesOf(page);
    if (!mismatches.isEmpty())
        MainWindow().LogError(QStringLiteral("The entry window has no widget for: %1").arg(mismatches.join(u' ')));
}

void RegEntryWindow::makeShownPage() {
    const int index = RegEntryPageControl->currentIndex();
    if (!pagesMade_ || index < 0)
        return;
    // Under a dialog the page cannot be reached; its making waits for the
    // dialog to go (the window is unblocked, or New shows its deal).
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !isAncestorOf(modal))
        return;
    const EntryPage page = RegEntryController::pageOfIndex(index);
    buildPage(page);
    if (std::exchange(focusOnMaking_, false) && !FocusFirstEnabled(PageChange::focusOrder(page)))
        focusFirstField(page);
}

void RegEntryWindow::keepFocusChainInPlace(QWidget* content) {
    // A widget made now joins the window's focus chain at its end; the
    // page's widgets go back to their page's place, after its content, as
    // when every page was made with the window.
    QList<QWidget*> page;
    for (QWidget* w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain())
        if (content->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus && !w->focusProxy()
            && !qobject_cast<QComboBox*>(w->parentWidget()))
            page << w;
    // Qt chains nothing after a widget that takes no focus: the content
    // takes it for as long as its page is chained after it.
    const Qt::FocusPolicy policy = content->focusPolicy();
    content->setFocusPolicy(Qt::TabFocus);
    PageLayoutBuilder::chainTabOrder(content, page);
    content->setFocusPolicy(policy);
}

void RegEntryWindow::installKeyFilter(QWidget* root) {
    // The window sees every key first.
    for (QWidget* w : root->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool RegEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!controller_) // being taken down
        return false;
    if (const std::optional<bool> taken = keys_->filter(watched, event))
        return *taken;
    return THoverValForm::eventFilter(watched, event);
}

bool RegEntryWindow::event(QEvent* event) {
    // A key of one of the window's actions that a field did not claim.
    if (event->type() == QEvent::ShortcutOverride && keys_->ownShortcut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return THoverValForm::event(event);
}

void RegEntryWindow::keyPressEvent(QKeyEvent* event) {
    if (QAction* action = keys_->ownShortcut(event)) {
        action->trigger();
        event->accept();
        return;
    }
    // Escape leaves the focused box as it is and never closes the window
    // (an open list has closed itself on it already); Exit, the close
    // button and the main window's close go through the close query.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    THoverValForm::keyPressEvent(event);
}

void RegEntryWindow::limitMoneyToFieldWidths() {
    // The line boxes take their widths where they are bound (FieldBinder).
    for (int i = 0; i < FieldCount; ++i) {
        const FieldId id = FieldId(i);
        const int width = DealBinding::fieldWidth(id);
        if (width <= 0 || ControlRegistry::def(id).type != ControlType::CurrencyEdit)
            continue;
        binder_->whenBound(id, this, [width](QWidget* w) {
            if (auto* money = qobject_cast<TCurrencyEdit*>(w))
                money->setMaxCents(qint64(std::pow(10.0, qMin(width, 18))) - 1);
        });
    }
}

// The tab images: each page's validation group marks its tab valid or not.
void RegEntryWindow::installTabImages() {
    const std::pair<EntryPage, const char*> groups[]{
        {EntryPage::Owner, "OwnerValGroup"},   {EntryPage::Beneficiary, "BeneficiaryValGroup"},
        {EntryPage::Lessee, "LesseeValGroup"}, {EntryPage::Vehicle, "VehicleValGroup"},
        {EntryPage::Lien, "LienValGroup"},     {EntryPage::TagSticker, "PlateValGroup"},
        {EntryPage::Renewal, "RenewValGroup"}, {EntryPage::Duplicate, "DuplicateTitleValGroup"},
        {EntryPage::SafetyInspection, "SIValidateGroup"}};
    for (const auto& [page, name] : groups) {
        TValGroup* group = session_->groups().group(QString::fromLatin1(name));
        if (!group)
            continue;
        const int index = sheetOrder().indexOf(page);
        QPointer<QTabWidget> tabs(RegEntryPageControl);
        // The group's own handler (if a page set one) runs first.
        group->OnValChange = [previous = group->OnValChange, tabs, index, page = page](QObject* sender, bool valid) {
            if (previous)
                previous(sender, valid);
            if (tabs)
                tabs->setTabIcon(index, tabImage(RegEntryController::TabImage(page, valid)));
        };
    }
}

QColor RegEntryWindow::notReadyColor() {
    return QColor(200, 0, 0);
}

QIcon RegEntryWindow::tabImage(int image) {
    // Even images mark a page that is not complete yet, odd ones a valid page.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(image % 2 ? QColor(0, 150, 0) : notReadyColor());
    p.drawEllipse(1, 1, 10, 10);
    p.end();
    return QIcon(pixmap);
}

// ---- activation -------------------------------------------------------------------------------

void RegEntryWindow::Activated() {
    THoverValForm::Activated();
    // Run once the child-window switch has finished: the frame has put the
    // focus back where it was by then, and the deal shown places it anew.
    activationPending_ = true;
    QPointer<RegEntryWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->activationPending_)
            self->FormActivate();
    });
}

void RegEntryWindow::Deactivated() {
    if (activationPending_) {
        // Switched away before the activation ran: nothing was shown, nothing to save.
        activationPending_ = false;
    } else {
        FormDeactivate();
    }
    THoverValForm::Deactivated();
}

void RegEntryWindow::TakeHandOver() {
    if (dm_.EditListReady && !controller_->closingMark())
        FormActivate();
}

void RegEntryWindow::FormActivate() {
    activationPending_ = false;
    if (controller_->closingMark())
        return;
    ++activations_;
    // A form handed no deal (what New hands it) shows none: its page is made
    // for the deal New brings, once New's dialog has gone.
    if (dm_.EditListReady ? !dm_.EditList.isEmpty() : !session_->list().isEmpty())
        makeShownPage();
    SlotGuard::run([&] { controller_->FormActivate(); });
    binder_->refreshAll();
    controller_->ShowFirstVisiblePage();
    modelPageChanged(session_->model().activePage());
    refreshList();
    refreshStatus();
}

void RegEntryWindow::FormDeactivate() {
    if (controller_->closingMark())
        return;
    ++deactivations_;
    SlotGuard::run([&] { controller_->FormDeactivate(); });
}

void RegEntryWindow::closeEvent(QCloseEvent* event) {
    if (!controller_->closingMark() && !controller_->FormCloseQuery()) {
        event->ignore();
        return;
    }
    const QString shown = session_->currentControl();
    SlotGuard::run([&] { controller_->FormClose(); });
    ControlCombo->clear();
    // The clerk goes on in the registration list from the deal he left.
    if (TfrmReglist* list = TfrmReglist::Instance())
        SlotGuard::run([&] { list->DealLeft(shown); });
    THoverValForm::closeEvent(event);
}

// ---- list, status, messages, pages ------------------------------------------------------------

void RegEntryWindow::refreshList() {
    const DealEditList& list = session_->list();
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.at(i).control;
    QStringList current;
    for (int i = 0; i < ControlCombo->count(); ++i)
        current << ControlCombo->itemText(i);
    const QSignalBlocker block(ControlCombo);
    if (current != items) {
        ControlCombo->clear();
        ControlCombo->addItems(items);
    }
    ControlCombo->setMaxVisibleItems(qMax(1, list.dropDownCount()));
    ControlCombo->setCurrentIndex(session_->currentIndex());
    ControlCombo->view()->viewport()->update();
    refreshStatus();
}

void RegEntryWindow::refreshStatus() {
    // Another deal shown: its page from the top (the load may have moved
    // the focus, and the page with it, down the page).
    if (session_->currentControl() != shownControl_) {
        shownControl_ = session_->currentControl();
        scrollToTop(session_->model().activePage());
    }
    RecordStatusLabel->setText(session_->currentIndex() >= 0 ? session_->recordStatusText() : QString());
    ReadyToGoLabel->setText(controller_->readyText());
    StatusLabel->setText(session_->statusText());
}

void RegEntryWindow::refreshMessages() {
    const QStringList& lines = controller_->messages();
    MessagesListBox->clear();
    MessagesListBox->addItems(lines);
    MessagesListBox->setVisible(!lines.isEmpty());
    MessagesCaption->setVisible(lines.isEmpty());
    const int height = lines.isEmpty() ? MessagesCaption->sizeHint().height() + 8
                                       : controller_->messagesPanelHeight() + 8;
    MessagesPanel->setFixedHeight(height);
}

void RegEntryWindow::showPage(EntryPage page) { modelPageChanged(page); }

void RegEntryWindow::modelPageChanged(EntryPage page) {
    QWidget* target = sheet(page);
    if (!target)
        return;
    const int index = RegEntryPageControl->indexOf(target->parentWidget()->parentWidget());
    if (index < 0 || index == RegEntryPageControl->currentIndex())
        return;
    if (!RegEntryPageControl->isTabVisible(index)) {
        // A page the deal hides is never shown (its greyed widgets and a
        // stray tab caption would stand over the tabs): the first open page is.
        SlotGuard::run([&] { controller_->ShowFirstVisiblePage(); });
        return;
    }
    // The focus follows into the new page when it was on the page left.
    QWidget* focused = QApplication::focusWidget();
    const bool focusInto = focused && RegEntryPageControl->isAncestorOf(focused);
    pageSync_ = true;
    RegEntryPageControl->setCurrentIndex(index);
    pageSync_ = false;
    scrollToTop(page);
    pageShown(page, focusInto);
}

void RegEntryWindow::scrollToTop(EntryPage page) {
    if (QWidget* content = sheet(page))
        if (auto* area = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget()))
            area->verticalScrollBar()->setValue(0);
}

void RegEntryWindow::RunNew(const std::function<bool()>& run) {
    bool shown = true;
    {
        const QScopedValueRollback inNew(inNew_, true);
        shown = run();
    }
    if (shown)
        ShowNewDeal();
}

void RegEntryWindow::ShowNewDeal() {
    if (session_->currentIndex() < 0 || controller_->closingMark())
        return;
    focusOnMaking_ = false; // the new deal's page takes it below
    makeShownPage();
    // The dialog's close gives the focus back to no window on a desktop
    // without a window manager, and to the box the clerk left on others:
    // this window is brought to the front with the new deal's first box.
    if (QMdiSubWindow* frame = MdiFrame())
        if (QMdiArea* area = frame->mdiArea(); area && area->activeSubWindow() != frame)
            area->setActiveSubWindow(frame);
    window()->activateWindow();
    // The focus shown as after Tab, so the clerk sees where to type.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    const EntryPage page = session_->model().activePage();
    modelPageChanged(page);
    scrollToTop(page);
    if (!FocusFirstEnabled(PageChange::focusOrder(page)))
        focusFirstField(page);
}

void RegEntryWindow::pageShown(EntryPage page, bool focusInto) {
    if (!focusInto)
        return;
    SlotGuard::run([&] { PageChange::run(*session_, page); });
    if (!pagesMade_) {
        // The window's first page, while the window is made: the focus goes
        // into it once it is made.
        focusOnMaking_ = true;
        return;
    }
    if (!FocusFirstEnabled(PageChange::focusOrder(page)))
        focusFirstField(page);
}

bool RegEntryWindow::FocusFirstEnabled(const QList<FieldId>& controls) {
    for (FieldId id : controls)
        if (QWidget* w = binder_->widget(id); w && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return false;
}

void RegEntryWindow::focusFirstField(EntryPage page) {
    QWidget* content = sheet(page);
    if (!content)
        return;
    // The page's first field in tab order that can take the focus.
    for (QWidget* w = content->nextInFocusChain(); w && w != content && content->isAncestorOf(w);
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)
            && !w->objectName().endsWith(QLatin1String("JumpPanel"))) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

// ---- pop-up menu --------------------------------------------------------------------------------

void RegEntryWindow::popRegPopup() {
    const RegEntryController::PopupState s = controller_->popRegPopup();
    itmRepeatCurrentPageData->setEnabled(s.repeatData);
    itmRepeatAllPageData->setEnabled(s.repeatData);
    itmChangeControlNumber->setEnabled(s.changeControlNumber);
    itmSaveAsRepeat->setEnabled(s.saveAsRepeat);
}

void RegEntryWindow::itmChangeControlNumberClick() {
    if (session_->currentIndex() < 0)
        return;
    QString number;
    {
        TfrmControlChg dialog(this);
        dialog.OldPlateTagCode = session_->snapshot().PlateTagCode.str();
        dialog.exec();
        number = dialog.NewControlNumber();
    }
    SlotGuard::run([&] { controller_->ChangeControlNumber(number); });
    refreshList();
}

// ---- registration -------------------------------------------------------------------------------

void InstallRegEntryWindow() {
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* {
        if (!RegDataModule)
            return nullptr;
        return new RegEntryWindow(*RegDataModule, MainWindow().EntryFormFlag(), owner);
    };
    RegisterChildWindow(ChildKind::RegistrationEntry, c);
    setEntryFormServices(&g_services);
}

void UninstallRegEntryWindow() {
    RegisterChildWindow(ChildKind::RegistrationEntry, {});
    setEntryFormServices(nullptr);
}
