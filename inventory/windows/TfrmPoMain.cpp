/*
 * Hosts the purchase-order sheets in a stacked widget and connects them to the tool bar, the
 * validation groups, the message list and the rest of the program. A tool bar click opens a sheet,
 * ShowSheet() swaps the page and hides the tool bar, and focus changes are passed to the sheets
 * through fieldExit(). The std::function members are filled with their defaults before the sheets
 * are built. InstallPurchaseOrderWindow() registers the window and sets callbacks that find the
 * open one through Instance(), so they also work when there is none.
 */
#include "inventory/windows/TfrmPoMain.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValGroup.h"
#include "inventory/stock/InvShell.h"
#include "inventory/orders/PoViewModel.h"
#include "inventory/windows/PoWidgets.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/TInvPoComm.h"
#include "inventory/windows/TfrmInventorySeriesList.h"
#include "inventory/windows/TfrmPoMissingDamage.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace powidgets;

namespace {
// A QPointer goes null by itself when the window is destroyed, so Instance() can't return a
// dangling pointer.
QPointer<TfrmPoMain> g_instance;
} // namespace

TfrmPoMain* TfrmPoMain::Instance() { return g_instance.data(); }

TfrmPoMain::TfrmPoMain(TInvDM& dm, QWidget* parent) : THoverValForm(parent), dm_(dm) {
    setObjectName("frmPoMain");
    setWindowTitle("Purchase Order");
    ValidationJump = false;
    EnterToTab = true;
    g_instance = this;

    PickSeries = [this](const QList<PoSeries>& series) { return TfrmInventorySeriesList::Pick(series, this); };
    ShowPrintDialog = [this](const QString& po) {
        TfrmPrintPoDlg dialog(po, this);
        dialog.exec();
    };
    SendOrder = [](QString& po) { PoComm().SendOrder(po); };
    SendReceipt = [](const QString& po) { PoComm().SendReceipt(po); };
    RefreshOpenOrders = [](const QString& po) { PoComm().RefreshOpenOrders(po); };
    ShowMissingDamage = [this](qint64 rowId) { TfrmPoMissingDamage::Run(rowId, this); };
    OrderStatus = [](const QString& dmvPo, QString& text) {
        TInvPoComm messenger;
        messenger.OrderStatus(dmvPo, text);
    };

    buildToolBar();
    PoPageControl = new QStackedWidget(this);
    PoPageControl->setObjectName("PoPageControl");
    // Must stay the first page added: ShowSheet(nullptr) selects it as widget(0).
    PoPageControl->addWidget(new QWidget(PoPageControl)); // no sheet open
    // The sheets receive *this while the window is still under construction. The tool bar exists
    // by now, but the validation groups and the message widgets don't, so a sheet constructor must
    // not touch those.
    PoPageControl->addWidget(CreatePoSheet = new PoCreateSheet(*this, dm_, PoPageControl));
    PoPageControl->addWidget(ViewPoSheet = new PoViewSheet(*this, dm_, PoPageControl));
    PoPageControl->addWidget(MaintainLevelsSheet = new PoLevelsSheet(*this, dm_, PoPageControl));
    PoPageControl->addWidget(ReceivePoSheet = new PoReceiveSheet(*this, dm_, PoPageControl));
    // The tracker is a shared object, not owned by this window, which is why the destructor cuts
    // this connection explicitly.
    connect(FocusTracker::instance(), &FocusTracker::exited, this, [this](QWidget* control, QWidget* next) {
        SlotGuard::run([&] { fieldExit(control, next); });
    });
    // Reads the edit fields of the sheets, so it can only run once all of them have been created.
    buildValidation();
    buildMessages();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PoToolBar);
    layout->addWidget(PoPageControl, 1);
    layout->addWidget(MessagesPanel);
    resize(760, 560);
    HookToolButtons();

    // Creation: no sheet, the main tool bar, the station's rights, View.
    const int station = Settings ? Settings->StationType() : 0;
    // Station types 0 and 2 are not remote, any other value is; without Settings the type counts
    // as 0. Type 1, for example, gives remote_ = true and the four sheet buttons start disabled,
    // leaving only Exit.
    remote_ = station != 0 && station != 2;
    for (QWidget* b : {static_cast<QWidget*>(CreatePoBtn), static_cast<QWidget*>(ViewPoBtn),
                       static_cast<QWidget*>(ReceivePoBtn), static_cast<QWidget*>(MaintainLevelsBtn)})
        b->setEnabled(!remote_);
    ShowSheet(nullptr);
    // Refines the state the loop gave the View button: it also needs existing order lines. Must
    // follow the assignment of remote_.
    EnableViewBtn();
}

TfrmPoMain::~TfrmPoMain() {
    // Clears the pointer at once so that callbacks during the teardown find no window. The
    // comparison keeps an older window from wiping the entry of a newer one.
    if (g_instance == this) g_instance = nullptr;
    // The boxes go after this destructor; their focus moves must not reach it.
    disconnect(FocusTracker::instance(), nullptr, this, nullptr);
    // An exception leaving a destructor would end the program, so table errors are swallowed here.
    try {
        // The master table is closed only if this window found it closed on its first activation.
        // Without the activated_ test, a window that was never activated would still have
        // masterWasOpen_ = false and could close a table that someone else opened.
        if (!masterWasOpen_ && dm_.InvMasterTbl.active() && activated_) dm_.InvMasterTbl.close();
        // The table belongs to the data module and outlives the window, so no filter may stay
        // behind on it.
        if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
    } catch (const std::exception&) {
    }
}

// ---- building -----------------------------------------------------------------------------

void TfrmPoMain::buildToolBar() {
    PoToolBar = new TQELToolBar(this);
    PoToolBar->setObjectName("PoToolBar");
    CreatePoBtn = ToolButton(PoToolBar, "CreatePoBtn", "&Create PO");
    ViewPoBtn = ToolButton(PoToolBar, "ViewPoBtn", "&View PO");
    ReceivePoBtn = ToolButton(PoToolBar, "ReceivePoBtn", "&Receive PO");
    MaintainLevelsBtn = ToolButton(PoToolBar, "MaintainLevelsBtn", "&Maintain Levels");
    ExitBtn = ToolButton(PoToolBar, "ExitBtn", "E&xit");
    OnClick(CreatePoBtn, this, [this] { CreatePoBtnClick(); });
    OnClick(ViewPoBtn, this, [this] { ViewPoBtnClick(); });
    OnClick(MaintainLevelsBtn, this, [this] { MaintainLevelsBtnClick(); });
    OnClick(ReceivePoBtn, this, [this] { ReceivePoBtnClick(); });
    OnClick(ExitBtn, this, [this] { ExitBtnClick(); });
}

// Colouring: each field is re-checked whenever its text or its enabled
// state changes.
void TfrmPoMain::buildValidation() {
    CreateValGroup = new TValGroup(this);
    CreateValGroup->setObjectName("CreateValGroup");
    QLineEdit* quantity = CreatePoSheet->dbedOrderQty;
    // The callback only works out a status from the current text; it keeps no state and refers to
    // no sheet, so it can run at any time.
    CreateValGroup->Controls().Add(quantity)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                              TValStatus& status) {
        status = PoCreateModel::QuantityStatus(target->text());
    };
    MaintainValGroup = new TValGroup(this);
    MaintainValGroup->setObjectName("MaintainValGroup");
    const PoLevelsSheet* levels = MaintainLevelsSheet;
    const QList<QLineEdit*> levelFields{levels->dbedMaintainMinLevel, levels->dbedMaintainMaxLevel,
                                        levels->dbedStandardPack};
    for (QLineEdit* field : levelFields)
        MaintainValGroup->Controls().Add(field)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                                 TValStatus& status) {
            status = PoLevelsModel::LevelStatus(target->text());
        };
    ReceiveValGroup = new TValGroup(this);
    ReceiveValGroup->setObjectName("ReceiveValGroup");
    const PoReceiveSheet* receive = ReceivePoSheet;
    const QList<QLineEdit*> receiveFields{receive->BegSerial, receive->EndSerial, receive->ReceiptQuantity};
    // The casts give the list a single element type, since it mixes line edits with the PO number
    // control.
    for (QWidget* field : {static_cast<QWidget*>(receive->BegSerial), static_cast<QWidget*>(receive->EndSerial),
                           static_cast<QWidget*>(receive->ReceiptQuantity),
                           static_cast<QWidget*>(receive->mcbReceivePONum)})
        ReceiveValGroup->Controls().Add(field)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                                TValStatus& status) {
            status = PoReceiveModel::FieldStatus(target->text());
        };
    // Covers seven line edits: three for receiving, the order quantity and three for the levels.
    // textChanged also fires when code sets the text, so values loaded into a field are re-checked
    // as well as typed ones.
    for (QLineEdit* field : receiveFields + QList<QLineEdit*>{quantity} + levelFields)
        connect(field, &QLineEdit::textChanged, this, [this, field] { RecheckControl(field); });
}

void TfrmPoMain::buildMessages() {
    MessagesPanel = new QGroupBox("NO MESSAGES", this);
    MessagesPanel->setObjectName("MessagesPanel");
    PoMessagesListBox = new QListWidget(MessagesPanel);
    PoMessagesListBox->setObjectName("PoMessagesListBox");
    // Clicking the list must not take the focus from an entry field, because that would count as
    // leaving the field and start its check.
    PoMessagesListBox->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(MessagesPanel))->addWidget(PoMessagesListBox);
    MessagesPanel->setMaximumHeight(120);
}

// ---- window state ---------------------------------------------------------------------------

void TfrmPoMain::ShowSheet(QWidget* sheet) {
    // The tool bar is visible exactly when no sheet is shown, so a sheet has to come back through
    // ShowSheet(nullptr) before another can be picked from it. The title is refreshed last because
    // SheetCaption() reads the current page.
    PoPageControl->setCurrentWidget(sheet ? sheet : PoPageControl->widget(0));
    PoToolBar->setVisible(sheet == nullptr);
    refreshWindowState();
}

QString TfrmPoMain::SheetCaption() const {
    QWidget* sheet = PoPageControl->currentWidget();
    if (sheet == CreatePoSheet) return QStringLiteral("Create Purchase Order");
    if (sheet == ViewPoSheet) return QStringLiteral("View Purchase Order");
    if (sheet == MaintainLevelsSheet) return QStringLiteral("Maintain Levels");
    if (sheet == ReceivePoSheet) return QStringLiteral("Receive Purchase Order");
    return QStringLiteral("Purchase Order");
}

void TfrmPoMain::refreshWindowState() {
    setWindowTitle(SheetCaption());
    MainWindow().RefreshWindowState();
}

// May run many times. The first run notes whether the master table was already open before opening
// it, and the destructor depends on that order. A failed open is logged and not tried again, as
// activated_ is set either way. The order tables are checked on each activation.
void TfrmPoMain::Activated() {
    THoverValForm::Activated();
    if (!activated_) {
        masterWasOpen_ = dm_.InvMasterTbl.active();
        try {
            if (!dm_.InvMasterTbl.active()) dm_.InvMasterTbl.open();
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("Purchase orders: IvMaster could not be opened: ") + e.what());
        }
        activated_ = true;
    }
    if (!dm_.VuroPosTbl.active()) dm_.OpenOrderTables();
}

void TfrmPoMain::closeEvent(QCloseEvent* event) {
    // The base class may refuse the close, so the main window is told only after the event has
    // stayed accepted.
    THoverValForm::closeEvent(event);
    if (event->isAccepted()) MainWindow().ChildFormClosed(ChildKind::PurchaseOrders);
}

void TfrmPoMain::EnableViewBtn() {
    // In unattended mode the button keeps the state it already has.
    if (IsUnattended()) return;
    ViewPoBtn->setEnabled(!remote_ && PoViewModel::HasLines());
}

void TfrmPoMain::AddMessages(const QStringList& lines) {
    PoMessagesListBox->addItems(lines);
    // The title follows the number of items after the addition, which is why ClearMessages() calls
    // this with an empty list to get "NO MESSAGES" back.
    MessagesPanel->setTitle(PoMessagesListBox->count() ? QStringLiteral("MESSAGES") : QStringLiteral("NO MESSAGES"));
}

void TfrmPoMain::ClearMessages() {
    PoMessagesListBox->clear();
    AddMessages({});
}

void TfrmPoMain::RedirectFocus(QWidget* field) {
    // The former value is restored instead of false, so a nested call doesn't end the redirection
    // of the outer one too early.
    const bool was = redirecting_;
    redirecting_ = true;
    field->setFocus();
    redirecting_ = was;
}

void TfrmPoMain::fieldExit(QWidget* control, QWidget* next) {
    if (redirecting_) return;
    // The sheets are asked in turn and the first one that returns true ends the search. The view
    // sheet takes no part.
    if (CreatePoSheet->FieldExit(control, next)) return;
    if (MaintainLevelsSheet->FieldExit(control, next)) return;
    ReceivePoSheet->FieldExit(control, next);
}

// ---- the main tool bar ----------------------------------------------------------------------

void TfrmPoMain::CreatePoBtnClick() {
    // The enabled state is tested here as well because the handler is also called directly, by
    // startNew, where no disabled button stands in the way.
    if (CreatePoBtn->isEnabled()) CreatePoSheet->Open();
}

void TfrmPoMain::ViewPoBtnClick() {
    if (ViewPoBtn->isEnabled()) ViewPoSheet->Open();
}

void TfrmPoMain::MaintainLevelsBtnClick() {
    if (MaintainLevelsBtn->isEnabled()) MaintainLevelsSheet->Open();
}

void TfrmPoMain::ReceivePoBtnClick() {
    if (ReceivePoBtn->isEnabled()) ReceivePoSheet->Open(TInvPoComm::AllStations);
}

void TfrmPoMain::ExitBtnClick() { close(); }

// ---- registration ---------------------------------------------------------------------------

void InstallPurchaseOrderWindow() {
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* {
        // Without the data module there is nothing to build on, since the window keeps a reference
        // to it for its whole life. The caller gets nullptr.
        if (!InvDM) return nullptr;
        return new TfrmPoMain(*InvDM, owner);
    };
    c.maximized = true;
    c.startNew = [](QWidget* w) {
        if (auto* po = qobject_cast<TfrmPoMain*>(w)) SlotGuard::run([po] { po->CreatePoBtnClick(); });
    };
    RegisterChildWindow(ChildKind::PurchaseOrders, c);
    // The window is looked up at each call instead of being captured, so the hook may outlive it.
    InvHooks().orderLinesChanged = [] {
        if (TfrmPoMain* w = TfrmPoMain::Instance()) w->EnableViewBtn();
    };
    auto& comm = PoCommWindow();
    // The settlement of a received line runs whether the window is open or not.
    comm.updatePosTables = [](qint64 rowId) {
        // The order matters: the line is settled first, then the open table is refreshed, and only
        // then do the View button and the receive sheet react to the new data.
        PoReceiveModel::UpdatePosTables(rowId);
        if (InvDM && InvDM->VuroPosTbl.active()) InvDM->VuroPosTbl.refresh();
        if (TfrmPoMain* w = TfrmPoMain::Instance()) {
            w->EnableViewBtn();
            w->ReceivePoSheet->LinesChanged();
        }
    };
    comm.addMessages = [](const QStringList& lines) {
        // An open window takes the lines into its list. Otherwise they appear in one message box,
        // except in unattended mode, where no one could close it, or when there are no lines.
        if (TfrmPoMain* w = TfrmPoMain::Instance()) {
            w->AddMessages(lines);
            return;
        }
        if (!IsUnattended() && !lines.isEmpty())
            plat::ui().showMessage(lines.join(QLatin1Char('\n')), plat::MsgIcon::Information);
    };
}

// Takes back the window class and the three callbacks set by InstallPurchaseOrderWindow(); a
// callback added there needs its counterpart here.
void UninstallPurchaseOrderWindow() {
    RegisterChildWindow(ChildKind::PurchaseOrders, {});
    InvHooks().orderLinesChanged = nullptr;
    PoCommWindow().addMessages = nullptr;
    PoCommWindow().updatePosTables = nullptr;
}
