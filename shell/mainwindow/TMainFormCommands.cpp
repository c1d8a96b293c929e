// The main window's commands: the main menu, the View Logs sub-menu and the
// navigation pane built from the command table (shell/mainwindow/CommandTable.h), their
// enabling rules and their handlers.
#include "shell/mainwindow/TMainForm.h"

#include "core/CommandTargets.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/windows/HoverHelpHook.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "printing/printers/TdlgPrinterSlots.h"
#include "services/dms/SupportPortal.h"
#include "services/web/TJyvParams.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/MainCommandRules.h"
#include "shell/mainwindow/PlainPrintJobs.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/mainwindow/THoverHelp.h"
#include "shell/mainwindow/TLogViewerForm.h"

#include <QDockWidget>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// True for the four pages that hold buttons. PageSwitch is not among them, so code that means both
// the buttons and the page switches has to test for PageSwitch as well.
bool isPanePlace(CommandPlace place) {
    return place == CommandPlace::ProcessPage || place == CommandPlace::ReportsPage ||
           place == CommandPlace::CommunicationPage || place == CommandPlace::MaintenancePage;
}

// Ties a page's place in the command table to its tool box caption and to the command that
// switches to it. The switchAction must be the name of a row in the command table, because
// RefreshCommands looks the action up by it and uses it without a null check.
struct PageInfo {
    CommandPlace place;
    const char* caption;
    const char* switchAction;
};
// The array order is the order of the pages in the pane, because RefreshCommands adds them to the
// tool box by walking it.
constexpr PageInfo Pages[] = {
    {CommandPlace::ProcessPage, "&Process", "actProcess"},
    {CommandPlace::ReportsPage, "Repor&ts", "actReports"},
    {CommandPlace::CommunicationPage, "&Communication", "actCommunication"},
    {CommandPlace::MaintenancePage, "&Maintenance", "actMaintenance"},
};

// The picture the hover help shows for a pane command.
QStyle::StandardPixmap panePicture(const QString& name) {
    // Static, so the table is built at the first call and shared by the later ones. The keys must
    // match the command names exactly.
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {"actShowRegList", QStyle::SP_FileDialogDetailedView},
        {"actShowInqList", QStyle::SP_FileDialogContentsView},
        {"actInventory", QStyle::SP_DirIcon},
        {"actPurchaseOrder", QStyle::SP_FileDialogNewFolder},
        {"actAccounting", QStyle::SP_ComputerIcon},
        {"actRegReports", QStyle::SP_FileIcon},
        {"actInqReports", QStyle::SP_FileIcon},
        {"actInventoryReports", QStyle::SP_FileIcon},
        {"actBundleReports", QStyle::SP_DirOpenIcon},
        {"actCommSetup", QStyle::SP_DriveNetIcon},
        {"actPasswordUpdate", QStyle::SP_DialogApplyButton},
        {"actPassPref", QStyle::SP_DialogYesButton},
        {"actCompanyMaint", QStyle::SP_DirHomeIcon},
        {"actOwnerMaint", QStyle::SP_FileDialogInfoView},
        {"actLienMaint", QStyle::SP_FileDialogListView},
        {"actInsMaint", QStyle::SP_FileDialogListView},
        {"actDefineDefaults", QStyle::SP_FileDialogDetailedView},
    };
    // A pane command without an entry here still gets a picture, the plain file icon.
    return pictures.value(name, QStyle::SP_FileIcon);
}

// The order Close All closes the child windows in.
constexpr ChildKind CloseAllOrder[] = {ChildKind::InquiryEntry,     ChildKind::RegistrationEntry,
                                       ChildKind::RegistrationList, ChildKind::InventoryList,
                                       ChildKind::InquiryList,      ChildKind::MaintenanceView,
                                       ChildKind::PurchaseOrders,   ChildKind::AccountingList};

} // namespace

// Makes one QAction for each row of the command table and files it in commands_ by name. The menus
// are created empty and the pane's pages are created with their buttons but not yet added to the
// tool box; RefreshCommands does both. The window area mdi_ must exist already, since the closing
// UpdateCommandStates reads its sub-windows.
void TMainForm::BuildCommands() {
    for (const CommandDef& def : CommandTable()) {
        auto* action = new QAction(def.caption, this);
        action->setObjectName(def.name);
        action->setStatusTip(def.hint);
        // A hint may hold two texts divided by a bar: "Open list|Opens the list" gives the tool
        // tip "Open list", while the status tip above takes the whole string. With an empty hint
        // Qt falls back to the action's own text as the tool tip.
        if (!def.hint.isEmpty()) action->setToolTip(def.hint.section('|', 0, 0));
        // A help context of 0 means none and leaves the text empty rather than "0".
        action->setWhatsThis(def.helpContext ? QString::number(def.helpContext) : QString());
        if (!def.shortcut.isEmpty()) {
            // The table writes its shortcuts in Qt's portable form, so they are read alike under
            // any user language. The application-wide context lets them answer while another
            // window of the program is active.
            action->setShortcut(QKeySequence(def.shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        // The pane's buttons show captions only; the hover help shows the
        // picture, made when it first shows.
        if (isPanePlace(def.place))
            action->setProperty(THoverHelp::PictureProperty, int(panePicture(def.name)));
        // The handler keeps its own copy of the name, not the row, and RunCommand looks the row up
        // again at each trigger.
        const QString name = def.name;
        connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
        commands_.insert(def.name, action);
        // Pane actions and page switches work by their shortcuts from anywhere
        // in the window.
        if (isPanePlace(def.place) || def.place == CommandPlace::PageSwitch) addAction(action);
    }
    // These lookups give null for a name that is not in the table, and ViewLogItem_ and
    // ServiceConnect1 are used below without a check, so their rows must stay.
    LogonItem = commands_.value("LogonItem");
    ServiceConnect1 = commands_.value("ServiceConnect1");
    ViewLogItem_ = commands_.value("ViewLogItem");

    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    ToolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    ToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    connect(ToolsMenu, &QMenu::aboutToShow, this, &TMainForm::ToolsMenuClick);
    ViewLogsMenu = new QMenu(QStringLiteral("&View Logs"), this);
    ViewLogsMenu->setObjectName(QStringLiteral("ViewLogsMenu"));
    // The sub-menu opens from this command's entry, so it appears wherever the table places
    // ViewLogItem, while its own entries are filled separately in RefreshCommands.
    ViewLogItem_->setMenu(ViewLogsMenu);
    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    WindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::WindowMenuClick);
    // A menu without items: choosing it shows the host messages.
    MessagesMenu = menuBar()->addMenu(QStringLiteral("M&essages"));
    MessagesMenu->setObjectName(QStringLiteral("MessagesMenu"));
    connect(MessagesMenu, &QMenu::aboutToShow, this, &TMainForm::MessagesMenuClick);
    // These two sit on the bar as plain actions without a menu. The order of the calls fixes the
    // order on the bar: they come after Messages and before Help.
    menuBar()->addAction(commands_.value("Jyv"));
    menuBar()->addAction(ServiceConnect1);
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));

    // The navigation pane on the window's left.
    napMain = new QToolBox(this);
    napMain->setObjectName(QStringLiteral("napMain"));
    napMain->setFixedWidth(150);
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("napDock"));
    // With no dock features and an empty widget in place of the title bar, the pane can be neither
    // moved, floated nor closed, and shows no heading.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(napMain);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    for (const PageInfo& page : Pages) {
        auto* widget = new QWidget(napMain);
        // Drops the leading "act": the switch actProcess names its page Process.
        widget->setObjectName(QString::fromLatin1(page.switchAction).mid(3));
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(4, 4, 4, 4);
        for (const CommandDef& def : CommandTable()) {
            if (def.place != page.place) continue;
            auto* button = new TQELToolBtn(widget);
            // Trades the prefix in the same way: actInventory gives the button name btnInventory.
            // Names of pane rows must therefore start with a prefix of three letters.
            button->setObjectName(QStringLiteral("btn") + def.name.mid(3));
            button->setDefaultAction(commands_.value(def.name));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumHeight(32);
            connect(button, &TQELToolBtn::mouseEntered, this,
                    [this, button] { HoverHelp().ShowHelp(this, button, true); });
            connect(button, &TQELToolBtn::mouseLeft, this,
                    [] { HoverHelp().ShowHelp(nullptr, nullptr, false); });
            layout->addWidget(button);
            paneButtons_.insert(def.name, button);
        }
        layout->addStretch();
        // Keyed by place so that a page can be found again while it is out of the tool box. The
        // handler below uses the same map backwards, from widget to place.
        panePages_.insert(int(page.place), widget);
    }
    connect(napMain, &QToolBox::currentChanged, this, [this](int index) {
        // Only a change made by the clerk or by a page switch command counts as a choice. Taking
        // pages out, adding them or disabling them also moves the current page, and the flag keeps
        // those moves from overwriting panePage_. The index is -1 when the last page has gone.
        if (paneLayingOut_ || index < 0) return;
        if (const int place = panePages_.key(napMain->widget(index), -1); place >= 0) panePage_ = place;
    });
    // The form framework's tool buttons reach the same popup.
    HoverHelpHook::setHandler([](QWidget* form, QWidget* control, bool show) {
        // A request to hide passes null for both widgets, whatever the caller handed in, as the
        // pane's own buttons do when the mouse leaves.
        HoverHelp().ShowHelp(show ? form : nullptr, show ? control : nullptr, show);
    });
    // The menus and the pane are laid out once the modules have registered
    // their windows (FormCreate), before the window first shows; until then
    // the commands are only switched as the start's state has them, so none
    // answers its shortcut.
    UpdateCommandStates();
}

// Gives null for a name that is not in the table.
QAction* TMainForm::Command(const QString& name) const {
    return commands_.value(name);
}

// Gives null for a command that has no button in the pane, such as a menu entry or a page switch.
QToolButton* TMainForm::PaneButton(const QString& name) const {
    return paneButtons_.value(name);
}

// Lays out the menus and the pane again from what is registered now. It starts from empty menus
// and an empty tool box, so it may run any number of times; SetFunctionsEnabled calls it at a
// log-on, and RunCommand when a command's target has gone. The closing UpdateCommandStates is
// needed because pages added again have lost their enabled state and the chosen page.
void TMainForm::RefreshCommands() {
    const auto available = [](const CommandDef& def) { return CommandAvailable(def); };
    const auto fill = [&](QMenu* menu, CommandPlace place) {
        // Clearing deletes only the actions the menu itself owns, such as separators and the
        // window list. The command actions belong to the main window and survive to be added
        // again.
        menu->clear();
        for (const LaidOutCommand& entry : LayOutPlace(place, available)) {
            if (entry.separatorBefore) menu->addSeparator();
            menu->addAction(commands_.value(entry.def->name));
        }
        // A menu left without entries disappears from the bar. For View Logs the menu action is
        // ViewLogItem_, since setMenu made it so, and that entry disappears instead.
        menu->menuAction()->setVisible(!menu->isEmpty());
        return !menu->isEmpty();
    };
    fill(FileMenu, CommandPlace::FileMenu);
    fill(ViewLogsMenu, CommandPlace::ViewLogsMenu);
    fill(ToolsMenu, CommandPlace::ToolsMenu);
    fill(WindowMenu, CommandPlace::WindowMenu);
    fill(HelpMenu, CommandPlace::HelpMenu);
    for (const CommandDef& def : CommandTable()) {
        // Each row hidden for want of its registration is noted once, so
        // a command that never appears can be traced to what is missing.
        if (const QString missing = MissingRegistration(def); !missing.isEmpty() && registrationsComplete_ &&
                                                                          !hiddenLogged_.contains(def.name)) {
            // The name is remembered before logging, so later layouts do not repeat the line.
            // Nothing is noted until registrationsComplete_ is set, because before that a missing
            // target may still arrive.
            hiddenLogged_.insert(def.name);
            LogError(QStringLiteral("Command %1 (\"%2\") hidden: no %3 registered")
                         .arg(def.name, QString(def.caption).remove(QLatin1Char('&')), missing));
        }
        QAction* action = commands_.value(def.name);
        // Rows inside menus need no switching here, since an unavailable one was simply not added
        // above. Actions on the bar stay there and are hidden instead; ServiceConnect1 is left as
        // it is.
        if (def.place == CommandPlace::MenuBar && def.name != QLatin1String("ServiceConnect1"))
            action->setVisible(CommandAvailable(def));
        if (isPanePlace(def.place)) action->setVisible(CommandAvailable(def));
    }
    // The pane: a page shows while it has a visible button.
    paneLayingOut_ = true;
    while (napMain->count() > 0) {
        // The tool box deletes a page's scroll area only later; its resize
        // filter on the page must go now, or the page added again below sits
        // in two scroll areas that resize it in turn without end.
        QWidget* page = napMain->widget(0);
        // The tool box puts a page inside the viewport of a scroll area, so the area is two
        // parents up. It has to be looked up before removeItem, while the page still sits in it.
        QWidget* viewport = page ? page->parentWidget() : nullptr;
        auto* frame = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        napMain->removeItem(0);
        if (page && frame)
            page->removeEventFilter(frame);
    }
    for (const PageInfo& page : Pages) {
        QWidget* widget = panePages_.value(int(page.place));
        bool any = false;
        // One laid-out command is enough for the page to show.
        for (const LaidOutCommand& entry : LayOutPlace(page.place, available)) {
            Q_UNUSED(entry);
            any = true;
        }
        QAction* pageSwitch = commands_.value(QLatin1String(page.switchAction));
        // A page switch without a page to go to is hidden too.
        pageSwitch->setVisible(any);
        if (any) {
            // The tool box gets the caption without its mnemonic mark: "Repor&ts" becomes
            // "Reports".
            napMain->addItem(widget, QString::fromUtf8(page.caption).remove('&'));
            // The tool box holds each page in a scroll area. Its scroll bars
            // stay as they are: one that comes and goes narrows and widens the
            // fixed-width page, which re-lays its buttons without end.
            if (auto* area = qobject_cast<QScrollArea*>(widget->parentWidget() ? widget->parentWidget()->parentWidget()
                                                                               : nullptr)) {
                area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
        } else {
            // A page left out keeps the tool box as its parent, so it stays owned and can be added
            // by a later layout. It must be hidden, or it would be drawn over the pages that are
            // in.
            widget->setParent(napMain);
            widget->hide();
        }
    }
    if (auto* dock = qobject_cast<QDockWidget*>(
            napMain->parentWidget() ? napMain->parentWidget()->parentWidget() : nullptr))
        dock->setVisible(napMain->count() > 0);
    else
        napMain->setVisible(napMain->count() > 0);
    // From here a change of page counts as a choice again. Until now each removal and insertion
    // could have moved the current page.
    paneLayingOut_ = false;
    UpdateCommandStates();
}

// Brings the tool box back to panePage_ after pages were added, enabled or disabled. If the clerk
// chose Reports and only Process is on, the box stays where it is, but panePage_ still says
// Reports, so the pane returns there once that page is on again.
void TMainForm::ShowChosenPanePage(const QSet<int>& enabledPages) {
    // The chosen page while it is on; while every page is off (before the
    // log-on) the pane stands on it too, greyed.
    const int index = napMain->indexOf(panePages_.value(panePage_));
    const bool show = enabledPages.contains(panePage_) || enabledPages.isEmpty();
    if (index >= 0 && show && napMain->currentIndex() != index) {
        paneLayingOut_ = true;
        napMain->setCurrentIndex(index);
        paneLayingOut_ = false;
    }
}

// Gathers what the enabling rules depend on into one CommandState and applies it to the actions,
// the menus and the pane. It changes no visibility; that is the work of RefreshCommands. Call it
// after a change to the log-on, the open windows, the company or the station type.
void TMainForm::UpdateCommandStates() {
    // Without the pane the commands are not built yet, so an early call does nothing.
    if (!napMain) return;
    CommandState state;
    // Before the settings are there, the rules see station type 0.
    state.stationType = Settings ? Settings->StationType() : 0;
    state.openChildForms = children_.OpenChildForms();
    // This can differ from openChildForms: CloseChildWindows frees the bit of a closed window
    // while its frame may still be waiting in the area for its deletion.
    state.childWindowsExist = !mdi_->subWindowList().isEmpty();
    state.loggedOn = loggedOn_;
    state.companyExists = companyPagesEnabled_;
    for (const CommandDef& def : CommandTable()) {
        if (def.name == QLatin1String("LogonItem"))
            continue; // follows the company box (see ChildFormOpening)
        // Menu entries are reached only through their menu, which is switched
        // as a whole; pane actions also answer their shortcuts, so each follows
        // its page.
        const bool placeOn = !isPanePlace(def.place) && def.place != CommandPlace::PageSwitch
                                 ? true
                                 : PlaceEnabled(def.place, state);
        // A pane command needs both its own rule and its page to be on; for a menu entry its own
        // rule decides alone.
        commands_.value(def.name)->setEnabled(CommandEnabled(def, state) && placeOn);
    }
    ToolsMenu->setEnabled(PlaceEnabled(CommandPlace::ToolsMenu, state));
    ToolsMenu->menuAction()->setEnabled(PlaceEnabled(CommandPlace::ToolsMenu, state));
    MessagesMenu->setEnabled(loggedOn_);
    MessagesMenu->menuAction()->setEnabled(loggedOn_);
    napMain->setEnabled(loggedOn_);
    paneLayingOut_ = true;
    QSet<int> enabledPages;
    for (const PageInfo& page : Pages) {
        const int index = napMain->indexOf(panePages_.value(int(page.place)));
        const bool on = PlaceEnabled(page.place, state);
        // Disabling the current page makes the tool box move to another one, which is why this
        // loop runs under paneLayingOut_ and the chosen page is restored only after it. Pages not
        // in the box have index -1 and do not count as enabled.
        if (index >= 0) napMain->setItemEnabled(index, on);
        if (index >= 0 && on) enabledPages.insert(int(page.place));
    }
    paneLayingOut_ = false;
    ShowChosenPanePage(enabledPages);
    if (QAction* order = commands_.value("actPurchaseOrder"))
        order->setIcon(orderNeeded_ ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
}

// Runs just before the menu opens, so its entries show the state of that moment.
void TMainForm::ToolsMenuClick() {
    UpdateCommandStates();
}

// Rebuilds the list of open windows at the end of the menu each time it is about to open. The
// property marks what belongs to that list, so the next run takes away just those entries and
// leaves the commands from the table.
void TMainForm::WindowMenuClick() {
    static const char* const listEntry = "plovanWindowListEntry";
    // The call returns a list of its own, so removing actions from the menu does not disturb the
    // loop.
    for (QAction* action : WindowMenu->actions())
        if (action->property(listEntry).toBool()) {
            WindowMenu->removeAction(action);
            action->deleteLater();
        }
    // Creation order keeps a window's number from changing when another window is activated.
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (frames.isEmpty())
        return;
    // The separator is marked as well; otherwise one more would stay behind at each opening.
    WindowMenu->addSeparator()->setProperty(listEntry, true);
    int position = 0;
    for (QMdiSubWindow* frame : frames) {
        if (!frame->widget())
            continue;
        // The number rises only for frames that hold a widget, so the list has no gaps: of three
        // frames with the second one empty, the others become 1 and 2.
        QAction* entry = WindowMenu->addAction(WindowListItemText(++position, frame->widget()->windowTitle()));
        entry->setProperty(listEntry, true);
        entry->setCheckable(true);
        entry->setChecked(frame == mdi_->activeSubWindow());
        // The window may close between the opening of the menu and the choice; the guarded pointer
        // is then null and the entry does nothing.
        const QPointer<QMdiSubWindow> target(frame);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                BringToFront(target);
        });
    }
}

// The one way in for menu entries, pane buttons and shortcuts alike: BuildCommands connects each
// action to it. Most rows are told apart by name, the logs and the page switches by their place. A
// new row in the table needs a branch here unless its place already has one, since a name that
// matches nothing is ignored.
void TMainForm::RunCommand(const QString& name) {
    const CommandDef* def = FindCommand(name);
    if (!def) return;
    // The help of the button just used has done its work: it must not stand
    // over the window the command opens (it would for five seconds).
    HoverHelp().ShowHelp(nullptr, nullptr, false);
    // A command whose target went away since the menus were laid out.
    if (!CommandAvailable(*def)) {
        // The new layout takes the stale entry away, so the clerk sees why nothing opened.
        RefreshCommands();
        return;
    }
    if (name == "LogonItem")
        Logon(1);
    else if (name == "CloseActiveWindowItem")
        mdi_->closeActiveSubWindow();
    else if (name == "CloseAllItem")
        CloseAllItemClick();
    else if (name == "ExitItem")
        close();
    else if (name == "TransactionListItem")
        TransactionListItemClick();
    else if (name == "RecoverItem")
        Recover({});
    else if (name == "mniExport")
        RunTargetCommand(command_target::Export, false);
    else if (name == "BackupItem")
        RunTargetCommand(command_target::Backup, true);
    else if (name == "RestoreItem")
        RunTargetCommand(command_target::Restore, true);
    else if (name == "RebuildAllItem")
        RunTargetCommand(command_target::RebuildAll, true);
    else if (name == "OptionsItem")
        OptionsItemClick();
    else if (name == "actPrinterSlots")
        TdlgPrinterSlots(this).exec();
    else if (name == "actReportConfig")
        RunTargetCommand(command_target::ReportConfiguration, false);
    else if (def->place == CommandPlace::ViewLogsMenu)
        LogItemClick(def->tag);
    else if (name == "CascadeItem")
        mdi_->cascadeSubWindows();
    else if (name == "TileItem" || name == "ArrangeItem")
        mdi_->tileSubWindows();
    else if (name == "MinimizeAllItem") {
        // The list comes in creation order and is walked backwards, so the newest window is
        // minimised first.
        const auto windows = mdi_->subWindowList();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->showMinimized();
    } else if (name == "MessagesMenu")
        MessagesMenuClick();
    else if (name == "Jyv")
        JyvClick();
    else if (name == "ServiceConnect1")
        OpenSupportPortal();
    else if (name == "MenuItemLiveChat")
        MenuItemLiveChatClick();
    else if (name == "SupportItem")
        plat::ui().openWebAddress(SupportUrl());
    else if (name == "ContactItem")
        plat::ui().openWebAddress(ContactUrl());
    else if (name == "QELRemoteSupport1")
        plat::ui().openWebAddress(RemoteUrl());
    else if (name == "MenuItemReleaseNotes")
        plat::ui().openWebAddress(Settings->HelpFileUrl());
    else if (name == "AboutItem") {
        TAboutBox about(this);
        about.exec();
    } else if (name == "actShowRegList")
        actShowRegListExecute(false);
    else if (name == "actRegReports")
        actShowRegListExecute(true);
    else if (name == "actShowInqList")
        actShowInqListExecute(false);
    else if (name == "actInqReports")
        actShowInqListExecute(true);
    else if (name == "actInventory")
        actInventoryExecute(false);
    else if (name == "actInventoryReports")
        actInventoryExecute(true);
    else if (name == "actPurchaseOrder")
        ShowPurchaseOrders(false);
    else if (name == "actAccounting")
        OpenChild(ChildKind::AccountingList);
    else if (name == "actBundleReports")
        RunTargetCommand(command_target::BundleReports, false);
    else if (name == "actCommSetup")
        actCommSetupExecute();
    else if (name == "actPasswordUpdate")
        actPasswordUpdateExecute();
    else if (name == "actPassPref")
        VorcomQelAuthPref();
    else if (name == "actCompanyMaint")
        ShowMaintView(int(MaintPage::Company));
    else if (name == "actOwnerMaint")
        ShowMaintView(int(MaintPage::Owner));
    else if (name == "actLienMaint")
        ShowMaintView(int(MaintPage::Lienholder));
    else if (name == "actInsMaint")
        ShowMaintView(int(MaintPage::Insurance));
    else if (name == "actDefineDefaults")
        ShowMaintView(int(MaintPage::DefaultTemplates));
    else if (def->place == CommandPlace::PageSwitch) {
        for (const PageInfo& page : Pages)
            if (name == QLatin1String(page.switchAction)) {
                const int index = napMain->indexOf(panePages_.value(int(page.place)));
                // This runs without paneLayingOut_, so the tool box's signal records the page in
                // panePage_ as the clerk's choice. A page that is not in the box has index -1 and
                // is skipped.
                if (index >= 0) napMain->setCurrentIndex(index);
            }
    }
}

// Runs a feature that another module registered under this name, and does nothing when none is
// registered. Commands that need the other windows out of the way, such as backup, restore and
// rebuild, pass onlyMainOpen and run only if OnlyMainOpen agrees.
void TMainForm::RunTargetCommand(const char* target, bool onlyMainOpen) {
    const CommandTarget* registered = CommandTargetOf(QLatin1String(target));
    if (!registered || !registered->run) return;
    if (onlyMainOpen && !OnlyMainOpen()) return;
    registered->run(this);
}

// Tries each window even when an earlier one refuses to close.
void TMainForm::CloseAllItemClick() { CloseChildWindows(false); }

// Closes the child windows in CloseAllOrder and returns false if one of them refused. With
// stopAtRefusal the windows after the refusing one are left open. A refusal is recognised by the
// window still being visible after close(), because an accepted close hides it at once while its
// deletion may come later.
bool TMainForm::CloseChildWindows(bool stopAtRefusal) {
    bool refused = false;
    for (const ChildKind kind : CloseAllOrder) {
        if (refused && stopAtRefusal) break;
        if (QWidget* window = ChildWindow(kind)) {
            window->close();
            // A window closed goes later; its kind is free now for the
            // windows after it (the list does not close while the entry
            // form is open).
            if (window->isVisible())
                refused = true;
            else
                SetOpenChildForms(OpenChildForms() & ~std::uint8_t(1u << int(kind)));
        }
    }
    // Builds the mask afresh from what is visible, one bit for each kind: a kind of value 2 that
    // alone stayed open gives 4. The result replaces the whole mask, so a kind missing from
    // CloseAllOrder would lose its bit here even with its window open.
    std::uint8_t stillOpen = 0;
    for (const ChildKind kind : CloseAllOrder)
        if (QWidget* window = ChildWindow(kind); window && window->isVisible())
            stillOpen |= std::uint8_t(1u << int(kind)); // refused to close
    SetOpenChildForms(stillOpen);
    // The windows closed go later, their kinds already free: the company box
    // and the log-on item follow now.
    FollowOpenChildForms();
    RefreshWindowState();
    return !refused;
}

// Lets the clerk pick transactions and hands them to Recover.
void TMainForm::TransactionListItemClick() {
    const CommandTarget* target = CommandTargetOf(QLatin1String(command_target::TransactionList));
    if (!target || !target->pickList) return;
    const QStringList picked = target->pickList(this);
    // An empty pick must end here: Recover with an empty list is what the RecoverItem command asks
    // for, so passing it on would start that recovery instead.
    if (!picked.isEmpty()) Recover(picked);
}

// Recovers the given controls; RecoverItem passes an empty list. It is refused while the
// registration entry form is open.
void TMainForm::Recover(const QStringList& controls) {
    const CommandTarget* target = CommandTargetOf(QLatin1String(command_target::Recover));
    if (!target || !target->runWithList) return;
    if (ChildWindow(ChildKind::RegistrationEntry)) {
        plat::ui().showMessage(QStringLiteral("First close registration edit screen"),
                               plat::MsgIcon::Information);
        return;
    }
    target->runWithList(this, controls);
    // A registration list that is open would still show the rows from before the recovery. The
    // window and its refresh function are both optional, so each is checked.
    const ChildWindowClass* list = ChildWindowClassOf(ChildKind::RegistrationList);
    if (QWidget* window = ChildWindow(ChildKind::RegistrationList); window && list && list->refreshList)
        list->refreshList(window);
}

// Shows the options, then brings up to date what was derived from the settings. The later steps
// run whether or not anything was changed, as the options command reports no result.
void TMainForm::OptionsItemClick() {
    RunTargetCommand(command_target::Options, false);
    // The clerk may have moved the nightly run to a time already past.
    daily_->CheckSoon();
    // The station type may have changed: its caption is renewed here, and the command rules that
    // depend on it by the UpdateCommandStates at the end.
    StatusPanel(0)->setText(LogonRules::StationCaption(Settings->StationType()));
    const ChildWindowClass* list = ChildWindowClassOf(ChildKind::RegistrationList);
    if (QWidget* window = ChildWindow(ChildKind::RegistrationList); window && list && list->optionsChanged)
        list->optionsChanged(window);
    UpdateCommandStates();
}

// The tag comes from the command's table row. Tag 0 opens the backup log through its registered
// target and tag 4 the host module's own viewer; other tags name a log file shown in the log
// viewer.
void TMainForm::LogItemClick(int tag) {
    if (tag == 0) {
        RunTargetCommand(command_target::BackupLog, false);
        return;
    }
    if (tag == 4) {
        VorcomViewLog();
        return;
    }
    ViewLogFile(this, LogFileOfTag(tag, AppPaths->LogsDir, Settings->EnhancedExceptionHandling()),
                LogTitleOfTag(tag));
}

// Messages may still be pending after the viewer returns, so the panel follows a fresh query
// instead of simply being hidden.
void TMainForm::MessagesMenuClick() {
    VorcomViewMsg();
    MessagePanel->setVisible(VorcomMessagePending());
}

void TMainForm::JyvClick() {
    SendToJyv(CacheValues(), JyvCompanyOf(ActiveCompany->QELCode.trimmed()), true);
}

// Needs logon_, which BuildLogon makes, for the customer details in the address.
void TMainForm::MenuItemLiveChatClick() {
    plat::ui().openWebAddress(ChatAddress(ChatHostSetting(), logon_->ChatCustName, logon_->ChatCMF));
}

// Opens the registration list, either for work or for reports. An open entry form takes
// precedence: reports are refused with a message, and otherwise that form is shown instead of the
// list. The order prompt comes before this, so a yes leads to the purchase orders even with the
// entry form open.
void TMainForm::actShowRegListExecute(bool fromReports) {
    const bool entryOpen = ChildWindow(ChildKind::RegistrationEntry) != nullptr;
    if (fromReports && entryOpen) {
        plat::ui().showMessage(QStringLiteral("Registration reports not allowed while editing"),
                               plat::MsgIcon::Warning);
        return;
    }
    // The purchase-order prompt only where an order can be made.
    if (!fromReports && ChildWindowClassOf(ChildKind::PurchaseOrders) && Inventory().orderNeeded &&
        Inventory().orderNeeded() && AskCreateOrder()) {
        // The clerk agreed to make an order, so the purchase orders open in place of the list.
        ShowPurchaseOrders(true);
        return;
    }
    if (entryOpen) {
        ShowRegEntryForm(1);
        return;
    }
    // The mode is passed in both cases, true or false, so that a list last used for reports can be
    // turned back to normal work.
    OpenChild(ChildKind::RegistrationList, [fromReports](QWidget* window) {
        const ChildWindowClass* list = ChildWindowClassOf(ChildKind::RegistrationList);
        if (list && list->setReportMode) list->setReportMode(window, fromReports);
    });
}

// Works like the registration list, with one difference in order: an open inquiry entry form is
// shown before anything else, even for reports, without a message or an order prompt.
void TMainForm::actShowInqListExecute(bool fromReports) {
    if (ChildWindow(ChildKind::InquiryEntry)) {
        OpenChild(ChildKind::InquiryEntry);
        return;
    }
    if (!fromReports && ChildWindowClassOf(ChildKind::PurchaseOrders) && Inventory().orderNeeded &&
        Inventory().orderNeeded() && AskCreateOrder()) {
        ShowPurchaseOrders(true);
        return;
    }
    OpenChild(ChildKind::InquiryList, [fromReports](QWidget* window) {
        const ChildWindowClass* list = ChildWindowClassOf(ChildKind::InquiryList);
        if (list && list->setReportMode) list->setReportMode(window, fromReports);
    });
}

// The reports are a registered target and open no inventory window from here; only the plain
// command opens the list.
void TMainForm::actInventoryExecute(bool fromReports) {
    if (fromReports)
        RunTargetCommand(command_target::InventoryReports, false);
    else
        OpenChild(ChildKind::InventoryList);
}

// A failure in the host module ends in a message here instead of escaping from the slot into Qt's
// event loop, which does not support exceptions.
void TMainForm::actCommSetupExecute() {
    try {
        VorcomConfiguration();
    } catch (const std::exception&) {
        plat::ui().showMessage(QStringLiteral("Error in VORCOM32.DLL"), plat::MsgIcon::Error);
    }
}

// Updates the password at the host for the active company. A company id of 0 or less means none is
// set, and the host is then not called. Either way the outcome reaches the clerk through the one
// message at the end.
void TMainForm::actPasswordUpdateExecute() {
    QString text;
    if (ActiveCompany->CompanyId <= 0) {
        text = QStringLiteral("Must set active company first.");
    } else {
        const int result = VorcomQelHostUpdatePw(ActiveCompany->QELCode.trimmed(),
                                                 Settings->HostApplicationCode(), Settings->UserID());
        text = PasswordUpdateText(result);
    }
    plat::ui().showMessage(text, plat::MsgIcon::Information);
}

// Prints a picture of the main window. The picture is taken first, before the busy state and any
// dialog of the printing; grab() renders the window itself, so other programs' windows lying over
// it do not appear.
void TMainForm::PrintScreen() {
    const QImage picture = grab().toImage();
    plat::ui().setBusy(true);
    try {
        // A hook that is set takes the place of the normal printing and gets the same picture. Its
        // exceptions are handled like those of the normal path.
        if (screenPrintHook())
            screenPrintHook()(picture);
        else
            PrintScreenPicture(picture);
    } catch (const db::Abort&) {
        // No folder chosen for the PDF file: the clerk was told.
        plat::ui().setBusy(false);
        return;
    } catch (const std::exception& e) {
        // The busy state has to end on each way out, and here before the message box, which waits
        // for the clerk.
        plat::ui().setBusy(false);
        LogError(QStringLiteral("Screen print: ") + QString::fromUtf8(e.what()));
        plat::ui().showMessage(QStringLiteral("The screen could not be printed: ") +
                                   QString::fromUtf8(e.what()),
                               plat::MsgIcon::Error);
        return;
    }
    plat::ui().setBusy(false);
}
