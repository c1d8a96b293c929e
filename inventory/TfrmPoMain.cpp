/*
 * Drives the purchase order window: one stacked widget holds a blank page and four sheets, for
 * creating, viewing and receiving orders and for maintaining stock levels. The sheets work on the
 * tables of one shared data module, while model objects hold the rules, and texts and buttons are
 * refilled from them after each step. Typed values are checked when focus leaves a field and again
 * when a button is pressed, so both paths share the same check and save helpers. Viewing and
 * receiving share a single order-line table, including its cursor and filter, so a sheet must drop
 * its filter on exit. Host sends may run events, so the window is tracked by a guarded pointer
 * across them. Installation at the end connects the window to the main window and to the order
 * messages of the host.
 */
#include "inventory/TfrmPoMain.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/EntryControl.h"
#include "inventory/InvShell.h"
#include "inventory/PoViewModel.h"
#include "inventory/SerialTemplates.h"
#include "platform/Clock.h"
#include "inventory/TInvDM.h"
#include "inventory/TInvPoComm.h"
#include "inventory/TfrmInventorySeriesList.h"
#include "inventory/TfrmPoMissingDamage.h"
#include "inventory/TfrmPrintPoDlg.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Database.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The window other code reaches through Instance(). The guarded pointer turns null by itself when
// the widget is destroyed, so hooks that outlive the window can test it instead of holding a
// dangling address.
QPointer<TfrmPoMain> g_instance;

// Builds a text-only tool button whose Alt key comes from the "&" in the caption: "E&xit" is
// painted as "Exit" and answers to Alt+X. Several sheets reuse the same letters. Qt does not fire
// the shortcut of a hidden button, so showing one sheet at a time and hiding the main bar keeps
// "&Create PO" and "&Cancel" apart.
TQELToolBtn* toolButton(QToolBar* bar, const QString& name, const QString& caption) {
    auto* b = new TQELToolBtn(bar);
    b->setObjectName(name);
    // The button paints its caption as it is: the "&" marks the Alt key.
    b->setText(QString(caption).remove(QLatin1Char('&')));
    b->setShortcut(QKeySequence::mnemonic(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A display field. Without a focus policy it is skipped by Tab and by mouse clicks, so no focus
// exit starts from it.
QLineEdit* readOnlyField(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// An entry field for a count of at most five digits. The validator range 0 to 99999 matches the
// length limit, but an empty field is still possible, so the readers of these fields must cope
// with blank text, which toInt() turns into 0.
QLineEdit* numberField(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(5);
    e->setValidator(new QIntValidator(0, 99999, e));
    return e;
}

// Creates a read-only, single-row grid on a model. The view does not own the model, so the model
// must exist first and stay alive with the window. The selection model is created by setModel,
// which is why the sheets connect to currentRowChanged only after this returns.
QTableView* grid(QWidget* parent, const QString& name, db::DataSetModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // The series (first column) takes the room the others leave.
    ColumnFit::Keep(view, {100});
    return view;
}

// Connects a click to a handler run through SlotGuard. The context object ties the connection to
// the window: once the window is destroyed, Qt drops the connection and the captured pointer is
// not used again.
template <class F>
void onClick(QAbstractButton* b, QObject* context, F f) {
    QObject::connect(b, &QAbstractButton::clicked, context, [f] { SlotGuard::run(f); });
}

} // namespace

TfrmPoMain* TfrmPoMain::Instance() { return g_instance.data(); }

TfrmPoMain::TfrmPoMain(TInvDM& dm, QWidget* parent) : THoverValForm(parent), dm_(dm), create_(dm), levels_(dm) {
    setObjectName("frmPoMain");
    setWindowTitle("Purchase Order");
    ValidationJump = false;
    EnterToTab = true;
    g_instance = this;

    // The dialogs and host calls are replaceable function members, set here to their normal
    // targets. The sheets call these members and not the dialogs or the messenger directly, so a
    // replacement takes effect without a change to the click handlers.
    PickSeries = [this](const QList<PoSeries>& series) { return TfrmInventorySeriesList::Pick(series, this); };
    ShowPrintDialog = [this](const QString& po) {
        TfrmPrintPoDlg dialog(po, this);
        dialog.exec();
    };
    // The order number is passed by reference here, so the send may change it, whereas a receipt
    // gets a constant one.
    SendOrder = [](QString& po) { PoComm().SendOrder(po); };
    SendReceipt = [](const QString& po) { PoComm().SendReceipt(po); };
    RefreshOpenOrders = [](const QString& po) { PoComm().RefreshOpenOrders(po); };
    ShowMissingDamage = [this](qint64 rowId) { TfrmPoMissingDamage::Run(rowId, this); };
    OrderStatus = [](const QString& dmvPo, QString& text) {
        TInvPoComm messenger;
        messenger.OrderStatus(dmvPo, text);
    };

    // The table models are made before the sheets, because the build methods attach grids to them
    // straight away. The receive grid's model is the exception: buildReceiveSheet creates it
    // itself.
    wipModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosWipTbl);
    wipModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                           {"IvQtyOnHand", " Qty On Hand", 12},
                           {"IvQtyOnOrder", "Qty On Order", 12},
                           {"IvMinLevel", " Minimum Level", 13},
                           {"IvMaxLevel", " Maximum Level", 13},
                           {"IvCount", "Order Quantity", 13}});
    wipModel_->setReadOnly(true);
    linesModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosTbl);
    linesModel_->setColumns({{"IvTagCode", "Type", 8},
                             {"IvDescription", "Inventory Series", 30},
                             {"IvCount", "Quantity", 10},
                             {"IvReceiptCount", "Received", 10}});
    linesModel_->setReadOnly(true);
    levelsModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroInvPosTbl);
    levelsModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                              {"IvMinLevel", " Minimum Level ", 14},
                              {"IvMaxLevel", " Maximum Level ", 14},
                              {"IvStandardPack", "Standard Pack", 13}});
    levelsModel_->setReadOnly(true);

    PoToolBar = new QToolBar(this);
    PoToolBar->setObjectName("PoToolBar");
    CreatePoBtn = toolButton(PoToolBar, "CreatePoBtn", "&Create PO");
    ViewPoBtn = toolButton(PoToolBar, "ViewPoBtn", "&View PO");
    ReceivePoBtn = toolButton(PoToolBar, "ReceivePoBtn", "&Receive PO");
    MaintainLevelsBtn = toolButton(PoToolBar, "MaintainLevelsBtn", "&Maintain Levels");
    ExitBtn = toolButton(PoToolBar, "ExitBtn", "E&xit");

    PoPageControl = new QStackedWidget(this);
    PoPageControl->setObjectName("PoPageControl");
    // This page must be added first: showSheet(nullptr) falls back on index 0 as the state with no
    // sheet open.
    PoPageControl->addWidget(new QWidget(PoPageControl)); // no sheet open
    CreatePoSheet = buildCreateSheet();
    ViewPoSheet = buildViewSheet();
    MaintainLevelsSheet = buildLevelsSheet();
    ReceivePoSheet = buildReceiveSheet();

    // Colouring: each field is re-checked whenever its text or its enabled
    // state changes.
    CreateValGroup = new TValGroup(this);
    CreateValGroup->setObjectName("CreateValGroup");
    CreateValGroup->Controls().Add(dbedOrderQty)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                                  TValStatus& status) {
        status = PoCreateModel::QuantityStatus(target->text());
    };
    MaintainValGroup = new TValGroup(this);
    MaintainValGroup->setObjectName("MaintainValGroup");
    for (QLineEdit* field : {dbedMaintainMinLevel, dbedMaintainMaxLevel, dbedStandardPack})
        MaintainValGroup->Controls().Add(field)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                                 TValStatus& status) {
            status = PoLevelsModel::LevelStatus(target->text());
        };
    ReceiveValGroup = new TValGroup(this);
    ReceiveValGroup->setObjectName("ReceiveValGroup");
    // The casts bring line edits and the combo box to one pointer type, because the braced list
    // needs a single element type.
    for (QWidget* field : {static_cast<QWidget*>(BegSerial), static_cast<QWidget*>(EndSerial),
                           static_cast<QWidget*>(ReceiptQuantity), static_cast<QWidget*>(mcbReceivePONum)})
        ReceiveValGroup->Controls().Add(field)->OnValidate = [](TValControlItem*, EntryControl* target,
                                                                TValStatus& status) {
            status = PoReceiveModel::FieldStatus(target->text());
        };
    // textChanged also fires when the code fills a field, unlike textEdited, so values loaded from
    // a row are rechecked just like typed ones.
    for (QLineEdit* field : {BegSerial, EndSerial, ReceiptQuantity})
        connect(field, &QLineEdit::textChanged, this, [this, field] { RecheckControl(field); });
    for (QLineEdit* field : {dbedOrderQty, dbedMaintainMinLevel, dbedMaintainMaxLevel, dbedStandardPack})
        connect(field, &QLineEdit::textChanged, this, [this, field] { RecheckControl(field); });

    MessagesPanel = new QGroupBox("NO MESSAGES", this);
    MessagesPanel->setObjectName("MessagesPanel");
    PoMessagesListBox = new QListWidget(MessagesPanel);
    PoMessagesListBox->setObjectName("PoMessagesListBox");
    PoMessagesListBox->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(MessagesPanel))->addWidget(PoMessagesListBox);
    MessagesPanel->setMaximumHeight(120);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PoToolBar);
    layout->addWidget(PoPageControl, 1);
    layout->addWidget(MessagesPanel);
    resize(760, 560);

    onClick(CreatePoBtn, this, [this] { CreatePoBtnClick(); });
    onClick(ViewPoBtn, this, [this] { ViewPoBtnClick(); });
    onClick(MaintainLevelsBtn, this, [this] { MaintainLevelsBtnClick(); });
    onClick(ReceivePoBtn, this, [this] { ReceivePoBtnClick(); });
    onClick(ExitBtn, this, [this] { ExitBtnClick(); });
    HookToolButtons();

    // Creation: no sheet, the main tool bar, the station's rights, View.
    const int station = Settings ? Settings->StationType() : 0;
    // Station types other than 0 and 2 count as remote, and missing settings count as type 0. With
    // type 1, for example, Create, View, Receive and Maintain Levels are disabled and Exit is left
    // usable. EnableViewBtn tests the same flag, so a later refresh cannot switch View back on for
    // a remote station.
    remote_ = station != 0 && station != 2;
    for (QWidget* b : {static_cast<QWidget*>(CreatePoBtn), static_cast<QWidget*>(ViewPoBtn),
                       static_cast<QWidget*>(ReceivePoBtn), static_cast<QWidget*>(MaintainLevelsBtn)})
        b->setEnabled(!remote_);
    showSheet(nullptr);
    EnableViewBtn();
    // Shows the stored inventory type, where 0 to 2 index the three radio buttons; for another
    // value no button is checked. Signals are blocked because a toggle would otherwise run
    // rgInventoryTypeClick and treat the initial display as a change made by the clerk.
    const int type = create_.StoredType();
    if (type >= 0 && type < 3) {
        const QSignalBlocker block(rbType[type]);
        rbType[type]->setChecked(true);
    }
}

// Gives back what the window changed in the shared data module, which must therefore outlive it.
// The instance pointer is cleared only when it still names this window, so a newer window that has
// taken its place stays reachable.
TfrmPoMain::~TfrmPoMain() {
    if (g_instance == this) g_instance = nullptr;
    // The boxes go after this destructor; their focus moves must not reach it.
    disconnect(FocusTracker::instance(), nullptr, this, nullptr);
    // An exception leaving a destructor would end the program, so table errors are swallowed here.
    // The master table is closed only if this window was activated and found it closed at that
    // time. The order-line filter is dropped because other users of the shared table would
    // otherwise see the lines of one order.
    try {
        if (!masterWasOpen_ && dm_.InvMasterTbl.active() && activated_) dm_.InvMasterTbl.close();
        if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
    } catch (const std::exception&) {
    }
}

// ---- building -----------------------------------------------------------------------------

QWidget* TfrmPoMain::buildCreateSheet() {
    auto* sheet = new QWidget(PoPageControl);
    sheet->setObjectName("CreatePoSheet");
    auto* bar = new QToolBar(sheet);
    bar->setObjectName("CreatePoToolBar");
    CreatePoNewToolBar = toolButton(bar, "CreatePoNewToolBar", "&New");
    CreatePoViewAllToolBar = toolButton(bar, "CreatePoViewAllToolBar", "&View All");
    CreatePoSendToolBar = toolButton(bar, "CreatePoSendToolBar", "&Send");
    CreatePoDeleteToolBar = toolButton(bar, "CreatePoDeleteToolBar", "&Delete");
    CreatePoExitToolBar = toolButton(bar, "CreatePoExitToolBar", "E&xit");

    gbOrderLine = new QGroupBox("Purchase Order Item", sheet);
    gbOrderLine->setObjectName("gbOrderLine");
    IvDescription = readOnlyField(gbOrderLine, "IvDescription");
    IvQtyOnHand = readOnlyField(gbOrderLine, "IvQtyOnHand");
    IvQtyOnOrder = readOnlyField(gbOrderLine, "IvQtyOnOrder");
    IvMinLevel = readOnlyField(gbOrderLine, "IvMinLevel");
    IvMaxLevel = readOnlyField(gbOrderLine, "IvMaxLevel");
    dbedOrderQty = numberField(gbOrderLine, "dbedOrderQty");
    CreatePoItemAddBtn = pushButton(gbOrderLine, "CreatePoItemAddBtn", "&Add Item");
    CreatePoItemDeleteBtn = pushButton(gbOrderLine, "CreatePoItemDeleteBtn", "De&lete Item");
    CreatePoItemOKBtn = pushButton(gbOrderLine, "CreatePoItemOKBtn", "&OK");
    CreatePoItemCancelBtn = pushButton(gbOrderLine, "CreatePoItemCancelBtn", "&Cancel");
    auto* g = new QGridLayout(gbOrderLine);
    g->addWidget(new QLabel("Inventory Series"), 0, 0);
    g->addWidget(IvDescription, 0, 1, 1, 3);
    g->addWidget(new QLabel("Qty On Hand"), 1, 0);
    g->addWidget(IvQtyOnHand, 1, 1);
    g->addWidget(new QLabel("Qty On Order"), 1, 2);
    g->addWidget(IvQtyOnOrder, 1, 3);
    g->addWidget(new QLabel("Minimum Level"), 2, 0);
    g->addWidget(IvMinLevel, 2, 1);
    g->addWidget(new QLabel("Maximum Level"), 2, 2);
    g->addWidget(IvMaxLevel, 2, 3);
    g->addWidget(new QLabel("Order Quantity"), 3, 0);
    g->addWidget(dbedOrderQty, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CreatePoItemAddBtn, CreatePoItemDeleteBtn, CreatePoItemOKBtn, CreatePoItemCancelBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 4, 0, 1, 4);

    rgInventoryType = new QGroupBox("Inventory Type", sheet);
    rgInventoryType->setObjectName("rgInventoryType");
    auto* types = new QVBoxLayout(rgInventoryType);
    const char* names[] = {"Plates", "Stickers", "Permits"};
    for (int i = 0; i < 3; ++i) {
        rbType[i] = new QRadioButton(names[i], rgInventoryType);
        types->addWidget(rbType[i]);
        // Changing the choice toggles two buttons, the old one off and the new one on. Acting only
        // on the one switched on makes the type change run once.
        connect(rbType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SlotGuard::run([this, i] { rgInventoryTypeClick(i); });
        });
    }

    dbgOrderLines = grid(sheet, "dbgOrderLines", wipModel_.get());
    // Keeps the table cursor in step with the grid. When selectWipRow or the OK button has already
    // moved the cursor, the rows are equal and the cursor is not set again. The fields are
    // reloaded in both cases.
    connect(dbgOrderLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && wipModel_->currentRow() != now.row()) wipModel_->setCurrentRow(now.row());
                    loadOrderLine();
                });
            });

    auto* top = new QHBoxLayout;
    top->addWidget(gbOrderLine, 1);
    top->addWidget(rgInventoryType);
    auto* v = new QVBoxLayout(sheet);
    v->addWidget(bar);
    v->addLayout(top);
    v->addWidget(dbgOrderLines, 1);
    PoPageControl->addWidget(sheet);

    onClick(CreatePoNewToolBar, this, [this] { CreatePoNewToolBarClick(); });
    onClick(CreatePoViewAllToolBar, this, [this] { CreatePoViewAllToolBarClick(); });
    onClick(CreatePoSendToolBar, this, [this] { CreatePoSendToolBarClick(); });
    onClick(CreatePoDeleteToolBar, this, [this] { CreatePoDeleteToolBarClick(); });
    onClick(CreatePoExitToolBar, this, [this] { CreatePoExitToolBarClick(); });
    onClick(CreatePoItemAddBtn, this, [this] { CreatePoItemAddBtnClick(); });
    onClick(CreatePoItemDeleteBtn, this, [this] { CreatePoItemDeleteBtnClick(); });
    onClick(CreatePoItemOKBtn, this, [this] { CreatePoItemOKBtnClick(); });
    onClick(CreatePoItemCancelBtn, this, [this] { CreatePoItemCancelBtnClick(); });
    // textEdited fires for typing only, so filling the field in loadOrderLine does not come back
    // through here. loadOrderLine updates the buttons itself.
    connect(dbedOrderQty, &QLineEdit::textEdited, this, [this] { SlotGuard::run([this] { updateCreateButtons(); }); });
    // One focus handler serves the entry fields of three sheets, although it is connected while
    // the first sheet is built. The control that lost focus selects the check, and the control
    // that receives focus is passed on, because leaving towards Cancel or Delete must not be
    // treated like any other exit.
    connect(FocusTracker::instance(), &FocusTracker::exited, this, [this](QWidget* control, QWidget* next) {
        SlotGuard::run([&] {
            // While redirectFocus puts the cursor back after a refusal, the control losing focus
            // must not be checked in turn, or one refused value could start a chain of further
            // messages.
            if (redirecting_) return;
            if (control == dbedOrderQty) orderQtyExit(next);
            else if (control == dbedMaintainMinLevel) minLevelExit(next);
            else if (control == dbedMaintainMaxLevel || control == dbedStandardPack) maxLevelExit(next);
            else if (control && gbRecOrderItem->isAncestorOf(control)) receiveFieldExit(control, next);
        });
    });
    return sheet;
}

QWidget* TfrmPoMain::buildViewSheet() {
    auto* sheet = new QWidget(PoPageControl);
    sheet->setObjectName("ViewPoSheet");
    auto* bar = new QToolBar(sheet);
    bar->setObjectName("ViewPoToolBar");
    ViewPoPrintBtn = toolButton(bar, "ViewPoPrintBtn", "&Print");
    ViewPoExitBtn = toolButton(bar, "ViewPoExitBtn", "E&xit");
    mcbViewPoNumber = new QComboBox(sheet);
    mcbViewPoNumber->setObjectName("mcbViewPoNumber");
    mcbViewPoNumber->setMinimumWidth(160);
    edViewOrderDate = readOnlyField(sheet, "edViewOrderDate");
    btnOrderStatus = pushButton(sheet, "btnOrderStatus", "View Order Status");
    dbgViewOrderLines = grid(sheet, "dbgViewOrderLines", linesModel_.get());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("PO Number"));
    row->addWidget(mcbViewPoNumber);
    row->addWidget(new QLabel("Order Date"));
    row->addWidget(edViewOrderDate);
    row->addWidget(btnOrderStatus);
    row->addStretch();
    auto* v = new QVBoxLayout(sheet);
    v->addWidget(bar);
    v->addLayout(row);
    v->addWidget(dbgViewOrderLines, 1);
    PoPageControl->addWidget(sheet);
    // activated reports a choice made by the user and is silent for setCurrentIndex, so code that
    // fills this box calls cbViewPoNumberChange itself.
    connect(mcbViewPoNumber, &QComboBox::activated, this, [this] { SlotGuard::run([this] { cbViewPoNumberChange(); }); });
    onClick(ViewPoPrintBtn, this, [this] { ViewPoPrintBtnClick(); });
    onClick(ViewPoExitBtn, this, [this] { ViewPoExitBtnClick(); });
    onClick(btnOrderStatus, this, [this] { btnOrderStatusClick(); });
    return sheet;
}

QWidget* TfrmPoMain::buildLevelsSheet() {
    auto* sheet = new QWidget(PoPageControl);
    sheet->setObjectName("MaintainLevelsSheet");
    auto* bar = new QToolBar(sheet);
    bar->setObjectName("MaintainLevelsToolBar");
    MaintainLevelsExitButton = toolButton(bar, "MaintainLevelsExitButton", "E&xit");
    gbMaintainLevels = new QGroupBox("Inventory Levels", sheet);
    gbMaintainLevels->setObjectName("gbMaintainLevels");
    dbedMaintainMinLevel = numberField(gbMaintainLevels, "dbedMaintainMinLevel");
    dbedMaintainMaxLevel = numberField(gbMaintainLevels, "dbedMaintainMaxLevel");
    dbedStandardPack = numberField(gbMaintainLevels, "dbedStandardPack");
    MaintainLevelAddBtn = pushButton(gbMaintainLevels, "MaintainLevelAddBtn", "&Add Item");
    MaintainLevelDeleteBtn = pushButton(gbMaintainLevels, "MaintainLevelDeleteBtn", "De&lete Item");
    MaintainLevelOkBtn = pushButton(gbMaintainLevels, "MaintainLevelOkBtn", "&OK");
    MaintainLevelCancelBtn = pushButton(gbMaintainLevels, "MaintainLevelCancelBtn", "&Cancel");
    auto* g = new QGridLayout(gbMaintainLevels);
    g->addWidget(new QLabel("Minimum Level"), 0, 0);
    g->addWidget(dbedMaintainMinLevel, 0, 1);
    g->addWidget(new QLabel("Maximum Level"), 0, 2);
    g->addWidget(dbedMaintainMaxLevel, 0, 3);
    g->addWidget(new QLabel("Standard Pack"), 0, 4);
    g->addWidget(dbedStandardPack, 0, 5);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {MaintainLevelAddBtn, MaintainLevelDeleteBtn, MaintainLevelOkBtn, MaintainLevelCancelBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 1, 0, 1, 6);
    dbgMaintainLevels = grid(sheet, "dbgMaintainLevels", levelsModel_.get());
    // Same cursor rule as on the order grid: the table is moved only if it is not already on the
    // row the grid reports, then the level fields are loaded from it.
    connect(dbgMaintainLevels->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && levelsModel_->currentRow() != now.row())
                        levelsModel_->setCurrentRow(now.row());
                    loadLevelRow();
                });
            });
    auto* v = new QVBoxLayout(sheet);
    v->addWidget(bar);
    v->addWidget(gbMaintainLevels);
    v->addWidget(dbgMaintainLevels, 1);
    PoPageControl->addWidget(sheet);
    onClick(MaintainLevelsExitButton, this, [this] { MaintainLevelsExitButtonClick(); });
    onClick(MaintainLevelAddBtn, this, [this] { MaintainLevelAddBtnClick(); });
    onClick(MaintainLevelDeleteBtn, this, [this] { MaintainLevelDeleteBtnClick(); });
    onClick(MaintainLevelOkBtn, this, [this] { MaintainLevelOkBtnClick(); });
    onClick(MaintainLevelCancelBtn, this, [this] { MaintainLevelCancelBtnClick(); });
    return sheet;
}

// ---- window state ---------------------------------------------------------------------------

void TfrmPoMain::showSheet(QWidget* sheet) {
    // A null sheet means the blank first page. The main tool bar is visible only in that state, so
    // the user has to leave one sheet, and with it run that sheet's exit steps, before opening
    // another from the bar.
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

void TfrmPoMain::Activated() {
    // The first activation records whether the master table was already open, which the destructor
    // needs to decide about closing it. That must be read before the open call, or the window
    // would take its own opening for somebody else's.
    THoverValForm::Activated();
    if (!activated_) {
        masterWasOpen_ = dm_.InvMasterTbl.active();
        try {
            if (!dm_.InvMasterTbl.active()) dm_.InvMasterTbl.open();
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("Purchase orders: IvMaster could not be opened: ") + e.what());
        }
        // Set even when opening failed, so the failure is logged once and not at every activation.
        // The order tables are handled separately below: they are opened on any activation that
        // finds the order-line table closed.
        activated_ = true;
    }
    if (!dm_.VuroPosTbl.active()) dm_.OpenOrderTables();
}

void TfrmPoMain::closeEvent(QCloseEvent* event) {
    // The base class may refuse to close. The main window is told only after the event was
    // accepted, so it does not forget a window that is still open.
    THoverValForm::closeEvent(event);
    if (event->isAccepted()) MainWindow().ChildFormClosed(ChildKind::PurchaseOrders);
}

void TfrmPoMain::EnableViewBtn() {
    // An unattended run leaves the button as it is. Otherwise View needs a station that is not
    // remote and at least one order line.
    if (IsUnattended()) return;
    ViewPoBtn->setEnabled(!remote_ && PoViewModel::HasLines());
}

// The title follows the number of entries in the list, not the lines passed in. That is why
// callers that have just cleared the list call this with an empty list: it adds nothing but sets
// the title back to "NO MESSAGES".
void TfrmPoMain::AddMessages(const QStringList& lines) {
    PoMessagesListBox->addItems(lines);
    MessagesPanel->setTitle(PoMessagesListBox->count() ? QStringLiteral("MESSAGES") : QStringLiteral("NO MESSAGES"));
}

void TfrmPoMain::ExitBtnClick() { close(); }

// ---- Create sheet -----------------------------------------------------------------------------

QString TfrmPoMain::currentWipTag() const {
    // An empty tag code stands for "no current row" throughout the Create sheet, whether the table
    // is closed or has no rows.
    if (!dm_.VuroPosWipTbl.active() || dm_.VuroPosWipTbl.isEmpty()) return QString();
    return dm_.VuroPosWipTbl["IvTagCode"].asString();
}

// Moves to the row with the given tag code, or to the first row when the code is empty or no
// longer present. Callers pass the former code after steps that add rows, so the clerk stays on
// the same series, and an empty string after deletions.
void TfrmPoMain::selectWipRow(const QString& tagCode) {
    if (!dm_.VuroPosWipTbl.active()) return;
    if (tagCode.isEmpty() || !dm_.VuroPosWipTbl.locate("IvTagCode", tagCode)) {
        if (!dm_.VuroPosWipTbl.isEmpty()) dm_.VuroPosWipTbl.first();
    }
    // Selecting the row that is already current raises no signal, although its contents may have
    // changed, so the fields are loaded explicitly afterwards.
    const int row = wipModel_->currentRow();
    if (row >= 0) dbgOrderLines->selectRow(row);
    loadOrderLine();
}

// Fills the entry group from the current row and starts a fresh edit. The quantity text is
// remembered as the baseline that commitQuantity compares with, and the last refused text is
// forgotten, so the same wrong value on another row is reported again. Without a row the fields
// are blank and not "0".
void TfrmPoMain::loadOrderLine() {
    const QString tag = currentWipTag();
    const PoWipRow r = tag.isEmpty() ? PoWipRow{} : create_.Row(tag);
    IvDescription->setText(r.description);
    IvQtyOnHand->setText(tag.isEmpty() ? QString() : QString::number(r.onHand));
    IvQtyOnOrder->setText(tag.isEmpty() ? QString() : QString::number(r.onOrder));
    IvMinLevel->setText(tag.isEmpty() ? QString() : QString::number(r.minLevel));
    IvMaxLevel->setText(tag.isEmpty() ? QString() : QString::number(r.maxLevel));
    dbedOrderQty->setText(tag.isEmpty() ? QString() : QString::number(r.count));
    loadedQty_ = dbedOrderQty->text();
    rejectedQty_.clear();
    updateCreateButtons();
}

// Derives the button states from the stored rows and from the text being typed. It has to run
// after each load and each keystroke, because the typed quantity is not yet in the table.
void TfrmPoMain::updateCreateButtons() {
    const bool rows = create_.HasRows();
    const QString tag = currentWipTag();
    // A quantity still being typed is enough to allow Send, since the Send handler saves it first.
    // With nothing sendable stored, typing "25" enables the button, while "0" or a blank field
    // does not.
    CreatePoSendToolBar->setEnabled(create_.CanSend() ||
                                    (!tag.isEmpty() && dbedOrderQty->text().trimmed().toInt() != 0));
    for (QWidget* w : {static_cast<QWidget*>(CreatePoDeleteToolBar), static_cast<QWidget*>(CreatePoItemOKBtn),
                       static_cast<QWidget*>(CreatePoItemCancelBtn), static_cast<QWidget*>(CreatePoItemDeleteBtn)})
        w->setEnabled(rows);
    CreatePoItemAddBtn->setEnabled(create_.CanAddItem());
    dbedOrderQty->setEnabled(!tag.isEmpty());
    if (Checking) CreateValGroup->Validate();
}

// Also reached through the main window's "start new" call, where no button was pressed, so the
// enabled state is tested here to keep remote stations out. Rows left with a zero quantity are
// removed before the refill and before suggestions are added.
void TfrmPoMain::CreatePoBtnClick() {
    if (!CreatePoBtn->isEnabled()) return;
    showSheet(CreatePoSheet);
    create_.DeleteZeroRows();
    create_.RefillAll();
    CreatePoNewToolBarClick();
    dbgOrderLines->setFocus();
}

void TfrmPoMain::CreatePoNewToolBarClick() {
    // The current series is remembered before rows are added, so that the selection can return to
    // it afterwards.
    const QString keep = currentWipTag();
    create_.AddSuggested();
    selectWipRow(keep);
    plat::ui().showMessage(QLatin1String(PoCreateModel::NewDoneText), plat::MsgIcon::Information);
}

void TfrmPoMain::CreatePoViewAllToolBarClick() {
    const QString keep = currentWipTag();
    create_.AddAllBatched();
    selectWipRow(keep);
    plat::ui().showMessage(QLatin1String(PoCreateModel::NewDoneText), plat::MsgIcon::Information);
}

void TfrmPoMain::CreatePoItemAddBtnClick() {
    // The picker needs a type letter to know which series may be added. A stored type without a
    // letter means none has been chosen, so the clerk is asked to choose one first.
    const QString letter = PoCreateModel::TypeLetter(create_.StoredType());
    if (letter.isEmpty()) {
        plat::ui().showMessage(QLatin1String(PoCreateModel::SelectTypeText), plat::MsgIcon::Information);
        return;
    }
    const PoSeries chosen = PickSeries(create_.AddableSeries(letter));
    // An empty tag code is the picker's way of saying that nothing was chosen. The order stays as
    // it was.
    if (chosen.tagCode.isEmpty()) return;
    create_.AddSeries(chosen);
    selectWipRow(chosen.tagCode);
    dbedOrderQty->setFocus();
}

void TfrmPoMain::CreatePoItemDeleteBtnClick() {
    const QString tag = currentWipTag();
    if (tag.isEmpty()) return;
    create_.DeleteRow(tag);
    selectWipRow(QString());
}

// Checks the typed quantity and writes it to the current row. It returns false when the value is
// refused, and the caller must then stop, since focus has been put back in the field. With no
// current row there is nothing to save and it succeeds. The exit target is passed on because the
// rules may differ by the control the clerk is heading for.
bool TfrmPoMain::commitQuantity(PoCreateModel::ExitTarget target, bool report) {
    const QString tag = currentWipTag();
    if (tag.isEmpty()) return true;
    const QString text = dbedOrderQty->text().trimmed();
    const int count = text.toInt();
    const PoCreateModel::QtyCheck check = create_.CheckQuantity(tag, count, target);
    if (!check.error.isEmpty()) {
        // Pressing OK on a bad value runs two checks: first the focus exit, then the click. The
        // exit stores the refused text, so if "7" was refused there, the click finds the same "7"
        // and stays silent. A different text, or report set to true, shows the message.
        if (report || rejectedQty_ != text) plat::ui().showMessage(check.error, plat::MsgIcon::Error);
        rejectedQty_ = text;
        dbedOrderQty->setFocus();
        dbedOrderQty->selectAll();
        return false;
    }
    rejectedQty_.clear();
    // A quantity the clerk did not change is not written back over another
    // station's change of the row.
    if (text != loadedQty_ && count != create_.Row(tag).count) create_.SetCount(tag, count);
    loadedQty_ = text;
    return true;
}

// Runs when focus leaves the quantity field. It does nothing once another sheet is shown, because
// switching sheets moves focus too. A refused value brings the cursor back. A mere warning is
// shown here and not in commitQuantity, so it appears once per exit and the value is still saved.
void TfrmPoMain::orderQtyExit(QWidget* next) {
    if (PoPageControl->currentWidget() != CreatePoSheet) return;
    const QString tag = currentWipTag();
    if (!tag.isEmpty()) {
        using T = PoCreateModel::ExitTarget;
        const T target = next == CreatePoItemDeleteBtn ? T::DeleteItem
                         : next == CreatePoItemOKBtn   ? T::OkButton
                                                       : T::Other;
        const int count = dbedOrderQty->text().trimmed().toInt();
        const PoCreateModel::QtyCheck check = create_.CheckQuantity(tag, count, target);
        if (!check.error.isEmpty()) {
            plat::ui().showMessage(check.error, plat::MsgIcon::Error);
            rejectedQty_ = dbedOrderQty->text().trimmed();
            // The refused text is recorded before focus moves, so that a click handler running
            // after this exit does not repeat the message.
            redirectFocus(dbedOrderQty);
            dbedOrderQty->selectAll();
        } else {
            if (!check.warning.isEmpty()) plat::ui().showMessage(check.warning, plat::MsgIcon::Warning);
            // Towards Cancel or Delete Item the typed value is not kept.
            if (next != CreatePoItemCancelBtn && target != T::DeleteItem) commitQuantity(target, false);
        }
    }
    updateCreateButtons();
}

// Saves the quantity and steps to the next row for quick entry. With three rows, row index 1 moves
// on to 2; at index 2 the test 3 < 3 fails, the line is just reloaded and focus goes to Add Item.
void TfrmPoMain::CreatePoItemOKBtnClick() {
    if (!commitQuantity(PoCreateModel::ExitTarget::OkButton, false)) return;
    auto& wip = dm_.VuroPosWipTbl;
    const int row = wipModel_->currentRow();
    if (row >= 0 && row + 1 < wip.recordCount()) {
        wipModel_->setCurrentRow(row + 1);
        dbgOrderLines->selectRow(row + 1);
        loadOrderLine();
        dbedOrderQty->setFocus();
        dbedOrderQty->selectAll();
    } else {
        loadOrderLine();
        CreatePoItemAddBtn->setFocus();
    }
}

// Cancel needs no undo: reloading the row overwrites the typed text, and orderQtyExit has not
// saved it because it recognises this button as the target.
void TfrmPoMain::CreatePoItemCancelBtnClick() { loadOrderLine(); }

void TfrmPoMain::CreatePoDeleteToolBarClick() {
    // Only Yes deletes the order; No and Cancel both leave it untouched.
    if (plat::ui().ask(QLatin1String(PoCreateModel::DeleteOrderText), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo | plat::BtnCancel, plat::BtnYes) != plat::BtnYes)
        return;
    create_.DeleteAll();
    PoMessagesListBox->clear();
    AddMessages({});
    selectWipRow(QString());
}

// Applies a new inventory type to the order. When the model refuses the change, the radio buttons
// already show the new choice and must be set back to the stored one.
void TfrmPoMain::rgInventoryTypeClick(int type) {
    if (!create_.ChangeType(type)) {
        const int stored = create_.StoredType();
        for (int i = 0; i < 3; ++i) {
            // Signals are blocked so that setting the buttons back does not call this handler
            // again. An auto-exclusive button refuses to be unchecked directly, so exclusivity is
            // lifted around each change. This also allows a state with no button checked, when the
            // stored type is outside 0 to 2.
            const QSignalBlocker block(rbType[i]);
            rbType[i]->setAutoExclusive(false);
            rbType[i]->setChecked(i == stored);
            rbType[i]->setAutoExclusive(true);
        }
        return;
    }
    selectWipRow(currentWipTag());
}

// Sends the order after saving the quantity still in the field. The button is disabled at once
// against a second click and gets its proper state back through selectWipRow, which ends in
// updateCreateButtons.
void TfrmPoMain::CreatePoSendToolBarClick() {
    if (!CreatePoSendToolBar->isEnabled()) return;
    if (!commitQuantity(PoCreateModel::ExitTarget::Other, false)) return;
    PoMessagesListBox->clear();
    AddMessages({});
    CreatePoSendToolBar->setEnabled(false);
    // The window may be destroyed while the send is running. The enabling callback and the code
    // after the send therefore go through this pointer and do not touch members once it is null.
    QPointer<TfrmPoMain> self(this);
    QString po;
    try {
        po = create_.Send(SendOrder, [self](bool on) {
            if (self) self->setEnabled(on);
        });
    } catch (...) {
        // A failed send must also bring the rows and the buttons up to date, or Send would remain
        // disabled. The exception is then passed on unchanged to the caller.
        if (self) selectWipRow(QString());
        throw;
    }
    if (!self) return;
    selectWipRow(QString());
    EnableViewBtn();
    // An empty number means there is no order to print, so the print dialog is left out.
    if (!po.isEmpty()) ShowPrintDialog(po);
}

void TfrmPoMain::CreatePoExitToolBarClick() {
    // Rows without a quantity do not outlive the sheet. Rows with a quantity stay and are there
    // when the sheet is opened again.
    create_.DeleteZeroRows();
    showSheet(nullptr);
}

// ---- View sheet ---------------------------------------------------------------------------

void TfrmPoMain::ViewPoBtnClick() {
    if (!ViewPoBtn->isEnabled()) return;
    showSheet(ViewPoSheet);
    mcbViewPoNumber->clear();
    for (const PoOrder& o : PoViewModel::Orders()) {
        // The item text carries two values divided by "|". The part before the first bar is
        // displayed and the rest is kept as item data: "A12|57" would show A12 and store 57, and
        // 57 is what the line filter uses.
        const QString item = PoViewModel::ItemText(o);
        mcbViewPoNumber->addItem(item.section('|', 0, 0), item.section('|', 1));
    }
    ViewPoPrintBtn->setEnabled(mcbViewPoNumber->count() > 0);
    // Setting the index does not raise activated, so the change handler is called directly below.
    // It also runs for an empty list, which clears the date and the lines.
    if (mcbViewPoNumber->count() > 0) mcbViewPoNumber->setCurrentIndex(0);
    cbViewPoNumberChange();
}

void TfrmPoMain::cbViewPoNumberChange() {
    const QString po = mcbViewPoNumber->currentData().toString();
    if (dm_.VuroPosTbl.active()) {
        // The key is bound as a number, not as text. An empty or non-numeric key is bound as null,
        // and under SQL rules a comparison with null matches no row, so the grid turns empty
        // instead of showing the lines of an earlier order.
        bool ok = false;
        const qlonglong number = po.toLongLong(&ok);
        dm_.VuroPosTbl.setFilter(QStringLiteral("IvPoNumber = ?"), {ok ? QVariant(number) : QVariant()});
        dm_.VuroPosTbl.first();
    }
    edViewOrderDate->setText(po.isEmpty() ? QString() : PoViewModel::OrderDate(po));
}

void TfrmPoMain::ViewPoPrintBtnClick() {
    const QString po = mcbViewPoNumber->currentData().toString();
    if (!po.isEmpty()) PoViewModel::PrintOrder(po, 0);
}

void TfrmPoMain::btnOrderStatusClick() {
    // The status query uses the displayed number, whereas printing and filtering use the key
    // stored as item data. The two must not be exchanged.
    const QString dmvPo = mcbViewPoNumber->currentText();
    if (dmvPo.isEmpty()) return;
    const QString text = PoViewModel::StatusText(dmvPo, OrderStatus);
    plat::ui().showMessage(text, plat::MsgIcon::Information);
}

void TfrmPoMain::ViewPoExitBtnClick() {
    // The Receive sheet works on the same table, so the filter of the viewed order is removed
    // before leaving.
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
    showSheet(nullptr);
    EnableViewBtn();
}

// ---- Maintain Levels sheet -------------------------------------------------------------------

QString TfrmPoMain::currentLevelTag() const {
    if (!dm_.VuroInvPosTbl.active() || dm_.VuroInvPosTbl.isEmpty()) return QString();
    return dm_.VuroInvPosTbl["IvTagCode"].asString();
}

// Selects a level row by tag code, or the first one when the code is empty or gone, and reloads
// the fields even if the grid selection did not change.
void TfrmPoMain::selectLevelRow(const QString& tagCode) {
    if (!dm_.VuroInvPosTbl.active()) return;
    if (tagCode.isEmpty() || !dm_.VuroInvPosTbl.locate("IvTagCode", tagCode)) {
        if (!dm_.VuroInvPosTbl.isEmpty()) dm_.VuroInvPosTbl.first();
    }
    const int row = levelsModel_->currentRow();
    if (row >= 0) dbgMaintainLevels->selectRow(row);
    loadLevelRow();
}

void TfrmPoMain::loadLevelRow() {
    // Remembers which row the fields belong to. Save, delete and the edit test use this code and
    // not the table cursor, so typed values go to the row they were loaded for.
    levelTag_ = currentLevelTag();
    PoLevelRow r;
    for (const PoLevelRow& row : levels_.Rows())
        if (row.tagCode == levelTag_) r = row;
    const bool has = !levelTag_.isEmpty();
    dbedMaintainMinLevel->setText(has ? QString::number(r.minLevel) : QString());
    dbedMaintainMaxLevel->setText(has ? QString::number(r.maxLevel) : QString());
    dbedStandardPack->setText(has ? QString::number(r.standardPack) : QString());
    updateLevelButtons();
}

void TfrmPoMain::updateLevelButtons() {
    const bool rows = levels_.HasRows();
    for (QWidget* w : {dbedMaintainMinLevel, dbedMaintainMaxLevel, dbedStandardPack}) w->setEnabled(rows);
    MaintainLevelDeleteBtn->setEnabled(rows);
    MaintainLevelOkBtn->setEnabled(rows);
    MaintainLevelCancelBtn->setEnabled(rows);
    MaintainLevelAddBtn->setEnabled(levels_.CanAddItem());
    if (Checking) MaintainValGroup->Validate();
}

bool TfrmPoMain::levelsEdited() const {
    // Compares the fields as numbers with the rows the model returns now, so "007" equals a stored
    // 7. A blank field reads as 0: clearing a standard pack of 12 counts as an edit, and saving
    // then writes 1.
    if (levelTag_.isEmpty()) return false;
    for (const PoLevelRow& row : levels_.Rows())
        if (row.tagCode == levelTag_)
            return dbedMaintainMinLevel->text().toInt() != row.minLevel ||
                   dbedMaintainMaxLevel->text().toInt() != row.maxLevel ||
                   dbedStandardPack->text().toInt() != row.standardPack;
    return false;
}

void TfrmPoMain::MaintainLevelsBtnClick() {
    if (!MaintainLevelsBtn->isEnabled()) return;
    // The clean-up precedes the display, so the grid opens on the rows that remain.
    levels_.CleanUp();
    showSheet(MaintainLevelsSheet);
    selectLevelRow(QString());
    dbgMaintainLevels->setFocus();
}

void TfrmPoMain::minLevelExit(QWidget* next) {
    // The check may correct the text it receives, so it works on a copy that is written back only
    // if it differs. Passing whether Delete Item comes next lets the model treat a row about to be
    // deleted differently.
    QString minText = dbedMaintainMinLevel->text();
    const PoLevelsModel::Check c =
        PoLevelsModel::MinimumExit(minText, dbedMaintainMaxLevel->text(), next == MaintainLevelDeleteBtn);
    if (minText != dbedMaintainMinLevel->text()) dbedMaintainMinLevel->setText(minText);
    if (!c.message.isEmpty()) plat::ui().showMessage(c.message, plat::MsgIcon::Error);
    if (c.focus == PoLevelsModel::Focus::Maximum) redirectFocus(dbedMaintainMaxLevel);
}

// Serves the maximum level and the standard pack alike. Leaving either one checks the pair of
// minimum and maximum, and a conflict can send the cursor back to the minimum.
void TfrmPoMain::maxLevelExit(QWidget* next) {
    QString maxText = dbedMaintainMaxLevel->text();
    const PoLevelsModel::Check c =
        PoLevelsModel::MaximumExit(dbedMaintainMinLevel->text(), maxText, next == MaintainLevelDeleteBtn);
    if (maxText != dbedMaintainMaxLevel->text()) dbedMaintainMaxLevel->setText(maxText);
    if (!c.message.isEmpty()) plat::ui().showMessage(c.message, plat::MsgIcon::Error);
    if (c.focus == PoLevelsModel::Focus::Minimum) redirectFocus(dbedMaintainMinLevel);
}

// Moves focus without triggering the exit checks. The former flag value is restored instead of
// plain false, so a nested call does not end the protection of the outer one.
void TfrmPoMain::redirectFocus(QWidget* field) {
    const bool was = redirecting_;
    redirecting_ = true;
    field->setFocus();
    redirecting_ = was;
}

void TfrmPoMain::MaintainLevelAddBtnClick() {
    if (levelsEdited()) MaintainLevelOkBtnClick();
    const PoSeries chosen = PickSeries(levels_.AddableSeries());
    if (chosen.tagCode.isEmpty()) return;
    levels_.AddSeries(chosen);
    selectLevelRow(chosen.tagCode);
    dbedMaintainMinLevel->setFocus();
    dbedMaintainMinLevel->selectAll();
}

void TfrmPoMain::MaintainLevelOkBtnClick() {
    if (levelTag_.isEmpty()) return;
    QString minText = dbedMaintainMinLevel->text(), maxText = dbedMaintainMaxLevel->text();
    // The pair is checked again at the button, because OK can also be triggered without a
    // preceding exit from the maximum field. Any message stops the save.
    const PoLevelsModel::Check c = PoLevelsModel::MaximumExit(minText, maxText, false);
    if (!c.message.isEmpty()) {
        plat::ui().showMessage(c.message, plat::MsgIcon::Error);
        dbedMaintainMinLevel->setFocus();
        return;
    }
    // A blank standard pack is saved as 1, not as the 0 that toInt() would give.
    const int pack = dbedStandardPack->text().trimmed().isEmpty() ? 1 : dbedStandardPack->text().toInt();
    levels_.Save(levelTag_, minText.toInt(), maxText.toInt(), pack);
    // The saved row is located again before stepping on, so "next" counts from that row even if
    // saving moved the cursor. On the last row the focus goes to Add Item.
    selectLevelRow(levelTag_);
    const int row = levelsModel_->currentRow();
    if (row >= 0 && row + 1 < dm_.VuroInvPosTbl.recordCount()) {
        levelsModel_->setCurrentRow(row + 1);
        dbgMaintainLevels->selectRow(row + 1);
        loadLevelRow();
        dbedMaintainMinLevel->setFocus();
    } else {
        MaintainLevelAddBtn->setFocus();
    }
}

void TfrmPoMain::MaintainLevelCancelBtnClick() { loadLevelRow(); }

void TfrmPoMain::MaintainLevelDeleteBtnClick() {
    if (levelTag_.isEmpty()) return;
    levels_.DeleteRow(levelTag_);
    selectLevelRow(QString());
}

void TfrmPoMain::MaintainLevelsExitButtonClick() {
    // Leaving saves pending changes by the same rules as OK. If the levels conflict, the sheet
    // stays open with the cursor in the minimum field. The clean-up and the return to the blank
    // page happen only after a successful check.
    if (levelsEdited()) {
        QString minText = dbedMaintainMinLevel->text(), maxText = dbedMaintainMaxLevel->text();
        const PoLevelsModel::Check c = PoLevelsModel::MaximumExit(minText, maxText, false);
        if (!c.message.isEmpty()) {
            plat::ui().showMessage(c.message, plat::MsgIcon::Error);
            dbedMaintainMinLevel->setFocus();
            return;
        }
        levels_.Save(levelTag_, minText.toInt(), maxText.toInt(),
                     dbedStandardPack->text().trimmed().isEmpty() ? 1 : dbedStandardPack->text().toInt());
    }
    levels_.CleanUp();
    showSheet(nullptr);
}

// ---- Receive sheet ----------------------------------------------------------------------------

QWidget* TfrmPoMain::buildReceiveSheet() {
    auto* sheet = new QWidget(PoPageControl);
    sheet->setObjectName("ReceivePoSheet");
    auto* bar = new QToolBar(sheet);
    bar->setObjectName("ReceivePoToolBar");
    ReceivePoSendBtn = toolButton(bar, "ReceivePoSendBtn", "&Transmit");
    ReceivePoExitBtn = toolButton(bar, "ReceivePoExitBtn", "E&xit");
    mcbReceivePONum = new QComboBox(sheet);
    mcbReceivePONum->setObjectName("mcbReceivePONum");
    mcbReceivePONum->setMinimumWidth(160);
    edReceiveOrderDate = readOnlyField(sheet, "edReceiveOrderDate");
    bbtnGetAllPOs = pushButton(sheet, "bbtnGetAllPOs", "POs from All Stations");

    // A second model on the table that the View sheet also shows, with columns for receiving. The
    // models differ, but cursor and filter are one and the same underneath.
    receiveModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosTbl);
    receiveModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                               {"IvCount", "Order Qty", 10},
                               {"IvSerialLow", "Beginning Serial", 16},
                               {"IvSerialHigh", "Ending Serial", 16},
                               {"IvReceiptCount", "Received", 10},
                               {"IvStatus", "Status", 6}});
    receiveModel_->setReadOnly(true);
    dbgReceiveOrderLines = grid(sheet, "dbgReceiveOrderLines", receiveModel_.get());

    gbRecOrderItem = new QGroupBox("Purchase Order Item", sheet);
    gbRecOrderItem->setObjectName("gbRecOrderItem");
    dbeSeries = readOnlyField(gbRecOrderItem, "dbeSeries");
    dbOrderQuantity = readOnlyField(gbRecOrderItem, "dbOrderQuantity");
    BegSerial = new QLineEdit(gbRecOrderItem);
    BegSerial->setObjectName("BegSerial");
    EndSerial = new QLineEdit(gbRecOrderItem);
    EndSerial->setObjectName("EndSerial");
    for (QLineEdit* e : {BegSerial, EndSerial}) {
        e->setMaxLength(20);
        // Serials are turned to upper case while typing. setText does not raise textEdited, so
        // this does not call itself, but it moves the cursor to the end; the saved position is
        // restored so that typing in the middle of a serial goes on where it was.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    }
    ReceiptQuantity = new QLineEdit(gbRecOrderItem);
    ReceiptQuantity->setObjectName("ReceiptQuantity");
    // There is only a length limit here and no number validator, so non-digits can be typed. The
    // line check receives the raw text, and saveReceiveLine turns anything unreadable into 0.
    ReceiptQuantity->setMaxLength(6);
    BegSerialFormat = new QLabel(gbRecOrderItem);
    BegSerialFormat->setObjectName("BegSerialFormat");
    EndSerialFormat = new QLabel(gbRecOrderItem);
    EndSerialFormat->setObjectName("EndSerialFormat");
    dbckbClosePoLine = new QCheckBox("Close PO Line", gbRecOrderItem);
    dbckbClosePoLine->setObjectName("dbckbClosePoLine");
    ReceivePoItemAddBtn = pushButton(gbRecOrderItem, "ReceivePoItemAddBtn", "&Add Item");
    ReceivePoItemOkBtn = pushButton(gbRecOrderItem, "ReceivePoItemOkBtn", "&OK");
    ReceivePoItemCancelBtn = pushButton(gbRecOrderItem, "ReceivePoItemCancelBtn", "&Cancel");
    ReceivePoItemDeleteBtn = pushButton(gbRecOrderItem, "ReceivePoItemDeleteBtn", "De&lete Item");
    MissDamBtn = pushButton(gbRecOrderItem, "MissDamBtn", "&Mark Missing / Damaged  ...");
    auto* g = new QGridLayout(gbRecOrderItem);
    g->addWidget(new QLabel("Inventory Series"), 0, 0);
    g->addWidget(dbeSeries, 0, 1, 1, 3);
    g->addWidget(new QLabel("Order Quantity"), 1, 0);
    g->addWidget(dbOrderQuantity, 1, 1);
    g->addWidget(dbckbClosePoLine, 1, 2, 1, 2);
    g->addWidget(new QLabel("Beginning Serial"), 2, 0);
    g->addWidget(BegSerial, 2, 1);
    g->addWidget(BegSerialFormat, 2, 2);
    g->addWidget(new QLabel("Ending Serial"), 3, 0);
    g->addWidget(EndSerial, 3, 1);
    g->addWidget(EndSerialFormat, 3, 2);
    g->addWidget(new QLabel("Receipt Quantity"), 4, 0);
    g->addWidget(ReceiptQuantity, 4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {ReceivePoItemAddBtn, ReceivePoItemOkBtn, ReceivePoItemCancelBtn, ReceivePoItemDeleteBtn, MissDamBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 5, 0, 1, 4);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("PO Number"));
    row->addWidget(mcbReceivePONum);
    row->addWidget(new QLabel("Order Date"));
    row->addWidget(edReceiveOrderDate);
    row->addWidget(bbtnGetAllPOs);
    row->addStretch();
    auto* v = new QVBoxLayout(sheet);
    v->addWidget(bar);
    v->addLayout(row);
    v->addWidget(gbRecOrderItem);
    v->addWidget(dbgReceiveOrderLines, 1);
    PoPageControl->addWidget(sheet);

    connect(mcbReceivePONum, &QComboBox::activated, this,
            [this] { SlotGuard::run([this] { cbReceivePoNumberChange(); }); });
    connect(dbgReceiveOrderLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && receiveModel_->currentRow() != now.row())
                        receiveModel_->setCurrentRow(now.row());
                    // Lines are compared by row id, not by grid position, because a refresh can
                    // move the same line to another position. receiveRow_ still names the line
                    // whose values fill the fields, so pending edits have to be saved before
                    // loading replaces them.
                    if (CurrentReceiveLine() != receiveRow_) {
                        if (receiveEdited()) saveReceiveLine();
                        loadReceiveLine();
                    }
                });
            });
    for (QLineEdit* e : {BegSerial, EndSerial, ReceiptQuantity})
        connect(e, &QLineEdit::textEdited, this, [this] { ReceivePoItemCancelBtn->setEnabled(true); });
    onClick(bbtnGetAllPOs, this, [this] { bbtnGetAllPOsClick(); });
    onClick(ReceivePoItemAddBtn, this, [this] { ReceivePoItemAddBtnClick(); });
    onClick(ReceivePoItemOkBtn, this, [this] { ReceivePoItemOkBtnClick(); });
    onClick(ReceivePoItemCancelBtn, this, [this] { ReceivePoItemCancelBtnClick(); });
    onClick(ReceivePoItemDeleteBtn, this, [this] { ReceivePoItemDeleteBtnClick(); });
    onClick(MissDamBtn, this, [this] { MissDamBtnClick(); });
    onClick(ReceivePoSendBtn, this, [this] { ReceivePoSendBtnClick(); });
    onClick(ReceivePoExitBtn, this, [this] { ReceivePoExitBtnClick(); });
    return sheet;
}

// The box displays one order number and stores another as item data; this is the stored one, which
// filters and model calls expect. It is empty when no order is selected.
QString TfrmPoMain::ReceivePoNumber() const { return mcbReceivePONum->currentData().toString(); }

// The row id of the line under the table cursor, taken from its bookmark. Zero means no line, and
// the receive code tests for zero everywhere it needs a line.
qint64 TfrmPoMain::CurrentReceiveLine() const {
    auto& t = dm_.VuroPosTbl;
    if (!t.active() || t.isEmpty()) return 0;
    const db::Bookmark bm = t.bookmark();
    return bm.isValid() ? bm.value : 0;
}

void TfrmPoMain::ReceivePoBtnClick() {
    if (!ReceivePoBtn->isEnabled()) return;
    receiveOpen(TInvPoComm::AllStations);
}

// Opens the Receive sheet with the orders already stored, then offers to fetch open orders from
// the host. Only when the model asks for a refresh does the synchronisation run, after which the
// order list is filled a second time.
void TfrmPoMain::receiveOpen(bool allStations) {
    PoReceiveModel::DeleteEmptyLines();
    showSheet(ReceivePoSheet);
    fillReceiveOrders();
    const bool refresh = PoReceiveModel::OfferSync(allStations, [](const QString& q) {
        return plat::ui().ask(q, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) ==
               plat::BtnYes;
    });
    if (refresh) {
        QPointer<TfrmPoMain> self(this);
        // Painting of the grid is held while its rows are being replaced. It must be switched on
        // again on the error path as well, or the grid would stay frozen.
        dbgReceiveOrderLines->setUpdatesEnabled(false);
        try {
            PoReceiveModel::Synchronize(RefreshOpenOrders, [self](bool on) {
                if (self) self->setEnabled(on);
            });
        } catch (...) {
            if (self) dbgReceiveOrderLines->setUpdatesEnabled(true);
            throw;
        }
        if (!self) return;
        dbgReceiveOrderLines->setUpdatesEnabled(true);
        fillReceiveOrders();
    }
}

void TfrmPoMain::bbtnGetAllPOsClick() {
    QPointer<TfrmPoMain> self(this);
    // The model calls back to open the sheet for all stations and enables or disables the window
    // through the guarded pointer, which is harmless if the window has gone by then.
    PoReceiveModel::AllStations([this] { receiveOpen(true); },
                                [self](bool on) {
                                    if (self) self->setEnabled(on);
                                });
}

// Refills the order list and keeps the chosen order if it still exists. If order "57" was selected
// and has been settled, findData returns -1 and the first entry is taken instead. On an empty list
// index 0 selects nothing, and the change handler then clears the sheet.
void TfrmPoMain::fillReceiveOrders() {
    const QString keep = ReceivePoNumber();
    mcbReceivePONum->clear();
    for (const PoOrder& o : PoReceiveModel::Orders()) mcbReceivePONum->addItem(o.dmvPoNumber, o.poNumber);
    int index = keep.isEmpty() ? 0 : mcbReceivePONum->findData(keep);
    mcbReceivePONum->setCurrentIndex(index < 0 ? 0 : index);
    cbReceivePoNumberChange();
}

void TfrmPoMain::cbReceivePoNumberChange() {
    // Shows another order: filters its lines, sets the date and goes to the first line. It also
    // empties the message list, so a caller that wants to keep messages must copy them beforehand,
    // as the receipt send does.
    const QString po = ReceivePoNumber();
    dbeSeries->clear();
    PoMessagesListBox->clear();
    AddMessages({});
    edReceiveOrderDate->clear();
    if (dm_.VuroPosTbl.active()) {
        bool ok = false;
        const qlonglong number = po.toLongLong(&ok);
        dm_.VuroPosTbl.setFilter(QStringLiteral("IvPoNumber = ?"), {ok ? QVariant(number) : QVariant()});
        dm_.VuroPosTbl.first();
    }
    edReceiveOrderDate->setText(po.isEmpty() ? QString() : PoReceiveModel::OrderDateText(po, plat::clock().today()));
    RecheckControl(mcbReceivePONum);
    selectReceiveLine(0);
}

void TfrmPoMain::selectReceiveLine(qint64 rowId) {
    auto& t = dm_.VuroPosTbl;
    if (t.active()) {
        // A zero id, or one whose row no longer exists, falls back on the first line. If the order
        // has no lines, the load below blanks the fields.
        if (!rowId || !t.gotoBookmark(db::Bookmark{rowId}))
            if (!t.isEmpty()) t.first();
    }
    const int row = receiveModel_->currentRow();
    if (row >= 0) dbgReceiveOrderLines->selectRow(row);
    loadReceiveLine();
}

void TfrmPoMain::loadReceiveLine() {
    // From here on the fields belong to this line. Its values are read through the model by row
    // id; a line not found gives an empty record with row id 0, which shows as blank fields.
    receiveRow_ = CurrentReceiveLine();
    const PoReceiveLine l = receiveRow_ ? PoReceiveModel::Line(receiveRow_) : PoReceiveLine{};
    const bool has = l.rowId != 0;
    dbeSeries->setText(l.description);
    dbOrderQuantity->setText(has ? QString::number(l.count) : QString());
    BegSerial->setText(l.serialLow);
    EndSerial->setText(l.serialHigh);
    ReceiptQuantity->setText(has ? QString::number(l.receiptCount) : QString());
    {
        const QSignalBlocker block(dbckbClosePoLine);
        dbckbClosePoLine->setChecked(l.forceClose);
    }
    // The baselines are read back from the fields and not taken from the record. A serial the
    // field shortened to its 20 characters would otherwise look like an edit right after loading.
    loadedBeg_ = BegSerial->text();
    loadedEnd_ = EndSerial->text();
    loadedReceipt_ = ReceiptQuantity->text();
    loadedClose_ = l.forceClose;
    updateReceiveControls();
}

void TfrmPoMain::updateReceiveControls() {
    const QString po = ReceivePoNumber();
    const PoReceiveLine l = receiveRow_ ? PoReceiveModel::Line(receiveRow_) : PoReceiveLine{};
    // The model decides from the order and the stored line what may be edited, and supplies the
    // serial patterns shown beside the fields. A missing line is passed as null.
    const PoReceiveModel::Controls c = PoReceiveModel::ControlsFor(po, l.rowId ? &l : nullptr);
    BegSerialFormat->setText(c.beginTemplate);
    EndSerialFormat->setText(c.endTemplate);
    BegSerial->setEnabled(c.serials);
    EndSerial->setEnabled(c.serials);
    ReceiptQuantity->setEnabled(c.quantity);
    ReceivePoItemOkBtn->setEnabled(c.quantity);
    ReceivePoItemCancelBtn->setEnabled(c.quantity);
    ReceivePoItemAddBtn->setEnabled(c.addItem);
    ReceivePoItemDeleteBtn->setEnabled(c.deleteItem);
    dbckbClosePoLine->setEnabled(c.closeLine);
    // Single items are marked on a line whose series has serials to list.
    MissDamBtn->setEnabled(c.serials);
    // Values not yet saved count too: a typed quantity above zero or a ticked close box enables
    // Transmit, because the send handler saves the line before it sends.
    ReceivePoSendBtn->setEnabled(c.transmit || (l.rowId && (ReceiptQuantity->text().toInt() > 0 ||
                                                             dbckbClosePoLine->isChecked())));
    if (Checking) ReceiveValGroup->Validate();
}

bool TfrmPoMain::receiveEdited() const {
    // Only the quantity is trimmed before comparing, so a stray space there is no edit. Without a
    // current line the answer is false, which lets callers skip the save.
    return receiveRow_ && (BegSerial->text() != loadedBeg_ || EndSerial->text() != loadedEnd_ ||
                           ReceiptQuantity->text().trimmed() != loadedReceipt_ ||
                           dbckbClosePoLine->isChecked() != loadedClose_);
}

// Writes the fields to the line by its row id, refreshes the shared table so the grid shows the
// result, and selects the line again. That reload sets new baselines, so receiveEdited() is false
// afterwards and a second handler for the same click does not write again.
void TfrmPoMain::saveReceiveLine() {
    if (!receiveRow_) return;
    bool ok = false;
    const int receipt = ReceiptQuantity->text().trimmed().toInt(&ok);
    // A blank or unreadable quantity is stored as 0. The close mark counts only while its box is
    // enabled, so a tick on a line that may not be closed is saved as unticked.
    PoReceiveModel::SaveLine(receiveRow_, BegSerial->text().trimmed(), EndSerial->text().trimmed(), ok ? receipt : 0,
                             dbckbClosePoLine->isChecked() && dbckbClosePoLine->isEnabled());
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(receiveRow_);
}

// Tests the typed values, not the stored ones, against the rules for the current line. It returns
// true when there is no line or the line has vanished, so callers may go on. On failure it shows
// the reason, puts the cursor in the field concerned and returns false; nothing is saved here.
bool TfrmPoMain::CheckReceiveLine(PoReceiveModel::Target target) {
    if (!receiveRow_) return true;
    const PoReceiveLine l = PoReceiveModel::Line(receiveRow_);
    if (!l.rowId) return true;
    const PoReceiveModel::Check c = PoReceiveModel::CheckLine(l, BegSerial->text().trimmed(),
                                                              EndSerial->text().trimmed(), ReceiptQuantity->text(),
                                                              target);
    MissDamBtn->setEnabled(c.passed);
    if (c.passed) return true;
    plat::ui().showMessage(c.message, plat::MsgIcon::Information);
    QWidget* field = c.focus == PoReceiveModel::Focus::BegSerial   ? static_cast<QWidget*>(BegSerial)
                     : c.focus == PoReceiveModel::Focus::EndSerial ? static_cast<QWidget*>(EndSerial)
                                                                   : static_cast<QWidget*>(ReceiptQuantity);
    // The cursor is moved with exit handling suspended, so the field being left is not checked
    // while its error is being corrected.
    redirectFocus(field);
    return false;
}

// Handles focus leaving a control of the line group. Moves inside the group get light checks,
// whereas moving outside checks and saves the whole line. Heading for Cancel skips everything, so
// wrong input can be discarded.
void TfrmPoMain::receiveFieldExit(QWidget* control, QWidget* next) {
    if (PoPageControl->currentWidget() != ReceivePoSheet || !receiveRow_) return;
    if (next == ReceivePoItemCancelBtn) return;
    if (control == BegSerial || control == EndSerial) {
        auto* e = static_cast<QLineEdit*>(control);
        const QString loaded = control == BegSerial ? loadedBeg_ : loadedEnd_;
        // Only a serial that was changed is compared with the pattern of its series. An empty
        // serial or a series without a pattern is accepted, and a mismatch posts a message without
        // holding the cursor back; CheckReceiveLine makes the final decision.
        if (e->text() != loaded) {
            const PoLineSeries s = PoReceiveModel::Series(dbeSeries->text());
            if (!e->text().isEmpty() && !s.beginTemplate.isEmpty() &&
                !inv::ValidateSerial(e->text(), s.beginTemplate, s.endTemplate)) {
                if (InvHooks().postResMessage) InvHooks().postResMessage(1, control == BegSerial ? 40008 : 40009);
            }
        }
    } else if (control == ReceiptQuantity && next == ReceivePoItemOkBtn) {
        // Going from the quantity to OK saves at once. The click that follows finds no edits left
        // and simply moves on to the next line.
        if (CheckReceiveLine(PoReceiveModel::Target::Other) && receiveEdited()) saveReceiveLine();
    }
    // Leaving the line group: a line that passes its check is written.
    if (next && !gbRecOrderItem->isAncestorOf(next) && next != gbRecOrderItem) {
        using T = PoReceiveModel::Target;
        // A failed check has already returned the cursor to the group, so the method stops before
        // saving or removing idle lines. A null target, such as focus leaving the application, is
        // not treated as leaving the group.
        if (!CheckReceiveLine(T::Other)) return;
        if (receiveEdited()) saveReceiveLine();
        PoReceiveModel::DeleteIdleLines(ReceivePoNumber());
    }
    updateReceiveControls();
}

void TfrmPoMain::ReceivePoItemAddBtnClick() {
    // The current line must pass and be saved first, because selecting the new line replaces the
    // field contents.
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    const QString po = ReceivePoNumber();
    if (po.isEmpty()) return;
    QList<PoSeries> all;
    {
        // The statement lives in its own block so that it is finished before the modal picker
        // opens. Unlike the Create sheet, receiving offers every series in the table, regardless
        // of type.
        db::Stmt st = db::Database::dbBase().connection().prepare(
            "select IvTagCode, IvDescription from IvSelect order by IvTagCode");
        while (st.step()) all << PoSeries{st.text(0), st.text(1)};
    }
    const PoSeries chosen = PickSeries(all);
    if (chosen.tagCode.isEmpty()) return;
    const qint64 id = PoReceiveModel::AddLine(po, edReceiveOrderDate->text(), chosen);
    // The new row was added through the model, so the table is refreshed before the row id is
    // looked up in it. The cursor then goes to the serial, or to the quantity when the series
    // takes no serials.
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(id);
    if (BegSerial->isEnabled()) BegSerial->setFocus();
    else ReceiptQuantity->setFocus();
}

void TfrmPoMain::ReceivePoItemOkBtnClick() {
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    auto& t = dm_.VuroPosTbl;
    const int row = receiveModel_->currentRow();
    // Steps to the next line as on the Create sheet: of two lines, index 0 moves to 1, while index
    // 1 is the last and hands focus to Add Item.
    if (row >= 0 && row + 1 < t.recordCount()) {
        receiveModel_->setCurrentRow(row + 1);
        dbgReceiveOrderLines->selectRow(row + 1);
        loadReceiveLine();
        if (BegSerial->isEnabled()) BegSerial->setFocus();
        else ReceiptQuantity->setFocus();
    } else {
        ReceivePoItemAddBtn->setFocus();
    }
}

void TfrmPoMain::ReceivePoItemCancelBtnClick() { loadReceiveLine(); }

void TfrmPoMain::ReceivePoItemDeleteBtnClick() {
    // The line is deleted without a question. Afterwards no former id is left to return to, so the
    // first line is selected.
    if (!receiveRow_ || !ReceivePoItemDeleteBtn->isEnabled()) return;
    PoReceiveModel::DeleteLine(receiveRow_);
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(0);
}

void TfrmPoMain::MissDamBtnClick() {
    if (PoPageControl->currentWidget() != ReceivePoSheet || !receiveRow_) return;
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    // The id is copied after saving and before the dialog, because refreshes can change
    // receiveRow_ meanwhile. The same line is then shown again with the counts the dialog left.
    const qint64 row = receiveRow_;
    ShowMissingDamage(row);
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(row);
}

void TfrmPoMain::ReceivePoSendBtnClick() {
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    // Tested only after the save, because saving reloads the line and recalculates the button from
    // the stored state.
    if (!ReceivePoSendBtn->isEnabled()) return;
    const QString po = ReceivePoNumber();
    // The number to show in the final message is taken now, since refilling the list after the
    // send may select another order. Without a displayed number the stored key is used.
    const QString shownOrder = mcbReceivePONum->currentText().trimmed().isEmpty()
                                   ? po
                                   : mcbReceivePONum->currentText().trimmed();
    PoMessagesListBox->clear();
    AddMessages({});
    QPointer<TfrmPoMain> self(this);
    int accepted = 0;
    {
        // The window stays disabled while the receipt is with the host.
        struct Enable {
            QPointer<TfrmPoMain> w;
            ~Enable() {
                if (w) w->setEnabled(true);
            }
        } guard{self};
        // The guard's destructor enables the window again at the end of this block, also when the
        // send throws. The block must end before the code below sets focus, as a disabled window
        // cannot take it.
        setEnabled(false);
        accepted = PoReceiveModel::Transmit(po, SendReceipt);
    }
    if (!self) return;
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    const bool remaining = !PoReceiveModel::Lines(po).isEmpty();
    // Messages that arrived during the send are copied, because both branches below end in
    // cbReceivePoNumberChange, which empties the list. They are put back afterwards.
    const QStringList messages = [this] {
        QStringList out;
        for (int i = 0; i < PoMessagesListBox->count(); ++i) out << PoMessagesListBox->item(i)->text();
        return out;
    }();
    if (!remaining) fillReceiveOrders();
    else cbReceivePoNumberChange();
    AddMessages(messages);
    if (InvDM && InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(InvDM->OrderNeeded());
    if (messages.isEmpty() && !remaining) {
        mcbReceivePONum->setCurrentIndex(0);
        cbReceivePoNumberChange();
    } else {
        mcbReceivePONum->setFocus();
    }
    // What the host accepted heads the message list (also when choosing the
    // next order emptied it).
    if (accepted > 0) {
        // Inserted at the top after all the reloading, then the empty AddMessages call corrects
        // the panel title.
        PoMessagesListBox->insertItem(0, PoReceiveModel::ReceiptSentText(shownOrder, accepted));
        AddMessages({});
    }
}

void TfrmPoMain::ReceivePoExitBtnClick() {
    if (receiveRow_ && CheckReceiveLine(PoReceiveModel::Target::Other) && receiveEdited()) saveReceiveLine();
    if (!receiveRow_ || CheckReceiveLine(PoReceiveModel::Target::Other)) {
        // Reached only when the line passes or there is none. Empty lines are removed before the
        // sheet closes, and the shared table is released from the filter so that other views see
        // the lines of all orders.
        PoReceiveModel::DeleteEmptyLines();
        showSheet(nullptr);
        if (InvDM && InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(InvDM->OrderNeeded());
        if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
        receiveRow_ = 0;
    }
    PoMessagesListBox->clear();
    AddMessages({});
    EnableViewBtn();
}

void TfrmPoMain::ReceiveLinesChanged() {
    // Called when a received line has been settled. It shows the same line again, or the first one
    // if settlement removed it. On other sheets it does nothing, since they must not have their
    // cursor moved.
    if (PoPageControl->currentWidget() != ReceivePoSheet) return;
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(receiveRow_);
}

// ---- registration ---------------------------------------------------------------------------

void InstallPurchaseOrderWindow() {
    // Registers the window class and the hooks. The hooks look the window up through Instance() at
    // each call and capture no pointer, so they stay valid while the window is opened and closed.
    // Without the data module no window is created, because the constructor needs a reference to
    // it.
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* {
        if (!InvDM) return nullptr;
        return new TfrmPoMain(*InvDM, owner);
    };
    c.maximized = true;
    c.startNew = [](QWidget* w) {
        if (auto* po = qobject_cast<TfrmPoMain*>(w)) SlotGuard::run([po] { po->CreatePoBtnClick(); });
    };
    RegisterChildWindow(ChildKind::PurchaseOrders, c);
    InvHooks().orderLinesChanged = [] {
        if (TfrmPoMain* w = TfrmPoMain::Instance()) w->EnableViewBtn();
    };
    auto& comm = PoCommWindow();
    // The settlement of a received line runs whether the window is open or not.
    comm.updatePosTables = [](qint64 rowId) {
        // The settlement comes first, then the table refresh, then the window, so that the window
        // reads settled data. The first two steps do not depend on the window being open.
        PoReceiveModel::UpdatePosTables(rowId);
        if (InvDM && InvDM->VuroPosTbl.active()) InvDM->VuroPosTbl.refresh();
        if (TfrmPoMain* w = TfrmPoMain::Instance()) {
            w->EnableViewBtn();
            w->ReceiveLinesChanged();
        }
    };
    comm.addMessages = [](const QStringList& lines) {
        // An open window lists the messages in its panel. Without one they appear in a single box,
        // one per line, unless the run is unattended, where nobody could answer it, or there is
        // nothing to say.
        if (TfrmPoMain* w = TfrmPoMain::Instance()) {
            w->AddMessages(lines);
            return;
        }
        if (!IsUnattended() && !lines.isEmpty())
            plat::ui().showMessage(lines.join(QLatin1Char('\n')), plat::MsgIcon::Information);
    };
}

void UninstallPurchaseOrderWindow() {
    // Undoes the registration by storing an empty class and clearing the three hooks set at
    // installation, so no later event is routed to this window.
    RegisterChildWindow(ChildKind::PurchaseOrders, {});
    InvHooks().orderLinesChanged = nullptr;
    PoCommWindow().addMessages = nullptr;
    PoCommWindow().updatePosTables = nullptr;
}
