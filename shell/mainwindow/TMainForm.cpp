#include "shell/mainwindow/TMainForm.h"

#include "core/CommandTargets.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"
#include "core/data/DatabaseLockWait.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/options/TdmdAWS.h"
#include "platform/UiServices.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "printing/dmv/TfrmConfig.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TNMVTISParams.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/CompanyBox.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/MenuKeyClash.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/mainwindow/WidgetUi.h"
#include "shell/mainwindow/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThreadPool>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int StatusPanelWidths[] = {55, 50, 370, 75};

// A window message posted to the main window.
class MainWindowMessage : public QEvent {
public:
    MainWindowMessage(int type, int wParam, int lParam, QString text)
        : QEvent(QEvent::Type(type)), wParam(wParam), lParam(lParam), text(std::move(text)) {}
    const int wParam;
    const int lParam;
    const QString text;
};


TMainForm::ScreenPrint& screenPrint() {
    static TMainForm::ScreenPrint print;
    return print;
}



plat::MsgIcon msgIconOf(int boxType) {
    switch (boxType) {
    case 0: return plat::MsgIcon::Warning;
    case 1: return plat::MsgIcon::Error;
    case 2: return plat::MsgIcon::Information;
    case 3: return plat::MsgIcon::Confirmation;
    default: return plat::MsgIcon::None;
    }
}


} // namespace



void TMainForm::SetScreenPrint(ScreenPrint print) { screenPrint() = std::move(print); }

TMainForm::ScreenPrint& TMainForm::screenPrintHook() { return screenPrint(); }

QString TMainForm::LongHint(const QString& hint) {
    const int bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TMainForm::TMainForm(const Options& options, QWidget* parent) : QMainWindow(parent), options_(options) {
    // The start's first windows paint with the global thread pool held small
    // until the log-on window is up.
    if (options_.logonOnShow)
        startPool_ = std::make_unique<StartPoolHold>(*QThreadPool::globalInstance());
    // From the first table on, a wait for another station's lock on a
    // database lets the windows paint and names the station it waits for.
    InstallDatabaseLockWait();
    // The state-form configuration's Tools entry; it opens the configuration
    // that start-up makes (step 8).
    RegisterReportConfigurationCommand();
    BuildWindow();
    FormCreate();
    AfterConstruction();
}

TMainForm::~TMainForm() {
    // The window area's and the application's signals must not reach this
    // half-destroyed window while the child windows and controls go.
    mdi_->disconnect(this);
    if (qApp) {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }
    // The child windows go first: their close handling may still call back.
    for (QPointer<QWidget>& window : childWindows_)
        delete window.data();
    FormClose();
    UninstallDatabaseLockWait();
}

// ---- window --------------------------------------------------------------------------

void TMainForm::BuildWindow() {
    setWindowTitle(QString::fromLatin1(ProgramName));
    setMinimumSize(800, 600);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MessagePanel = new QPushButton(QStringLiteral("CLICK FOR MESSAGES"), central);
    MessagePanel->setFlat(true);
    MessagePanel->setStyleSheet(QStringLiteral("background-color: #FFFFBA; font-weight: bold;"));
    MessagePanel->setFixedHeight(18);
    MessagePanel->hide();
    MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
    connect(MessagePanel, &QPushButton::clicked, this, [this] { MessagesMenuClick(); });
    layout->addWidget(MessagePanel);
    mdi_ = new QMdiArea(central);
    layout->addWidget(mdi_);
    setCentralWidget(central);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { RefreshWindowState(); });

    auto* toolBar = addToolBar(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    ActiveFormLbl = new QLabel(toolBar);
    QFont bold = ActiveFormLbl->font();
    bold.setBold(true);
    ActiveFormLbl->setFont(bold);
    toolBar->addWidget(ActiveFormLbl);
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    auto* companyBox = new CompanyBox(toolBar);
    companyBox->setRefill([this] { FillCompanyCombo(); });
    CompanyCombo = companyBox;
    CompanyCombo->setMinimumWidth(220);
    CompanyCombo->setEnabled(false);
    toolBar->addWidget(CompanyCombo);
    connect(CompanyCombo, &QComboBox::activated, this, &TMainForm::CompanyComboChange);

    for (const int width : StatusPanelWidths) {
        auto* panel = new QLabel(this);
        panel->setMinimumWidth(width);
        statusBar()->addWidget(panel, width == 370 ? 1 : 0);
        statusPanels_ << panel;
    }
    // A status text stands in the panels' place until it is cleared. The
    // panels are hidden by hand: the bar's own hiding lets its next re-layout
    // (an announcement shown or gone) show them again under the text.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        for (QLabel* panel : statusPanels_)
            panel->setVisible(text.isEmpty());
    });
    // Permanent: a status text shown over the panels leaves it in view.
    AnnouncementLbl = new QLabel(this);
    AnnouncementLbl->setObjectName(QStringLiteral("lblAnnouncement"));
    AnnouncementLbl->setTextFormat(Qt::PlainText);
    AnnouncementLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AnnouncementLbl->hide();
    statusBar()->addPermanentWidget(AnnouncementLbl);
    BuildDailyTimer();
    BuildLogon();
    // Tools > Options and the welcome's options, before the menus are built.
    RegisterOptionsDialog();
    BuildMenus();
}

void TMainForm::BuildMenus() {
    // The menus and the pane come from the command table (TMainFormCommands.cpp).
    BuildCommands();
    RefreshWindowState();
}

void TMainForm::RefreshWindowState() {
    UpdateCommandStates();
    ActiveControlChanged(QApplication::focusWidget());
    const QWidget* front = FrontChildWindow();
    const QString caption = front ? front->windowTitle() : QString();
    ActiveFormLbl->setText(caption.isEmpty() ? QString::fromLatin1(ProgramName) : caption);
}

void TMainForm::ActiveControlChanged(QWidget* now) {
    if (!now || !now->window()->isActiveWindow())
        return;
    const QString tip = now->statusTip().isEmpty() ? now->toolTip() : now->statusTip();
    ShowStatusText(LongHint(tip));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Every window the program shows fits the screen, its title whole, also
    // when its title is set once it is up.
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) && watched != this &&
        watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && (event->type() == QEvent::Show || window->isVisible()))
            FitWindowToScreen(window);
    }
    // The clerk's next key or click in this window (not in a box or dialog
    // in front, not on the status bar) is the next action: what was
    // announced has been seen, and the status text standing over the status
    // panels ends, so the panels show again. A key a shortcut takes comes
    // only as its override.
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress) &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && !QApplication::activeModalWidget() && !statusBar()->isAncestorOf(widget) &&
            widget != statusBar()) {
            if (!announcements_.isEmpty() && type != QEvent::ShortcutOverride)
                ClearAnnouncements();
            if (!statusBar()->currentMessage().isEmpty())
                statusBar()->clearMessage();
        }
    }
    // Shortcut events come only after Qt matched a shortcut: typing in the
    // edit boxes never reaches this.
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (shortcut->isAmbiguous() && ResolveAmbiguousAltKey(watched, shortcut->key())) return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Help requests open the web help.
        plat::ui().openWebAddress(WebhelpUrl());
        return true;
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Print &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() && watched->isWidgetType() && event != lastPrintKey_) {
        // A key event passes the filter again on its way up to the parents.
        lastPrintKey_ = event;
        // The screen print of the main window; the key itself goes on to its
        // receiver.
        PrintScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// Whether `a` is a command the child shows on buttons that are all hidden
// now: the tool bar of another mode of the window (the registration list's
// list commands while it shows its reports). Such a command keeps its key
// only for letters no shown button of the child underlines.
bool mainFormCommandOfHiddenBar(QAction* a, QWidget* child) {
    bool onButton = false;
    for (QObject* owner : a->associatedObjects()) {
        auto* button = qobject_cast<QAbstractButton*>(owner);
        if (!button || !(button == child || child->isAncestorOf(button))) continue;
        if (button->isVisible()) return false;
        onButton = true;
    }
    return onButton;
}

// The command of `child` that Qt would run for `key` were it not also a
// menu's letter: an enabled, shown action with that shortcut whose widgets
// are in the child, else an enabled, shown button whose caption or shortcut
// carries it, else an action with that shortcut whose buttons the child
// hides. Null when the child has none.
QObject* mainFormChildCommandOfKey(QWidget* child, const QKeySequence& key) {
    QList<QAction*> actions = child->actions();
    for (QAction* a : child->findChildren<QAction*>())
        if (!actions.contains(a)) actions << a;
    const auto actionOfKey = [&](bool ofHiddenBar) -> QAction* {
        for (QAction* a : std::as_const(actions)) {
            if (!a->isEnabled() || !a->isVisible() || !a->shortcuts().contains(key)) continue;
            if (mainFormCommandOfHiddenBar(a, child) != ofHiddenBar) continue;
            for (QObject* owner : a->associatedObjects()) {
                auto* w = qobject_cast<QWidget*>(owner);
                if (w && (w == child || child->isAncestorOf(w)) && w->isVisible()) return a;
            }
        }
        return nullptr;
    };
    if (QAction* shown = actionOfKey(false)) return shown;
    for (QAbstractButton* b : child->findChildren<QAbstractButton*>()) {
        if (!b->isEnabled() || !b->isVisible()) continue;
        if (b->shortcut() == key || QKeySequence::mnemonic(b->text()) == key) return b;
    }
    return actionOfKey(true);
}

} // namespace

bool TMainForm::ResolveAmbiguousAltKey(QObject* receiver, const QKeySequence& key) {
    if (QApplication::activeWindow() != this) return false;
    QMdiSubWindow* frame = mdi_->activeSubWindow();
    QObject* command = frame && frame->widget() ? mainFormChildCommandOfKey(frame->widget(), key) : nullptr;
    QStringList captions;
    const QList<QAction*> menuActions = menuBar()->actions();
    for (QAction* a : menuActions) captions << (a->isVisible() && a->isEnabled() ? a->text() : QString());
    const MenuKeyClash clash(captions);
    switch (clash.OwnerOf(key, command ? QList<QKeySequence>{key} : QList<QKeySequence>{})) {
    case AltKeyOwner::ActiveChild:
        if (auto* action = qobject_cast<QAction*>(command))
            action->trigger();
        else if (auto* button = qobject_cast<QAbstractButton*>(command))
            button->animateClick();
        return true;
    case AltKeyOwner::MenuBar: {
        // The menu bar opens the menu itself when the key reached it.
        if (receiver == menuBar()) return false;
        QAction* menuAction = menuActions.at(clash.MenuOfKey(key));
        if (menuAction->menu())
            menuBar()->setActiveAction(menuAction);
        else
            menuAction->trigger();
        return true;
    }
    case AltKeyOwner::Nobody:
        break;
    }
    return false;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Alt+I, Alt+R and Alt+V, also as the list windows hand them on: the
    // Process-page command carrying the letter runs when it may.
    if (event->modifiers() == Qt::AltModifier) {
        if (const CommandDef* def = FindCommandOfAltKey(event->key())) {
            QAction* action = commands_.value(def->name);
            if (action && action->isVisible() && action->isEnabled()) action->trigger();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::ShowStatusText(const QString& text) { statusPanels_[2]->setText(text); }

void TMainForm::UseScreen(WidgetUi& screen) {
    // The screen may outlive this window: a text after it went is dropped.
    QPointer<TMainForm> self(this);
    screen.setStatusSink([self](const QString& text) {
        if (self)
            self->statusBar()->showMessage(text);
    });
    screen.setAnnouncementSink([self](const QString& text) {
        if (self)
            self->Announce(text);
    });
}

void TMainForm::Announce(const QString& text) {
    announcements_ << text;
    // One line, the newest, so the status bar never grows over the panes;
    // the earlier ones are counted and listed in the tip.
    const qsizetype earlier = announcements_.size() - 1;
    const QString more = earlier > 0 ? QStringLiteral(" (%1 earlier: see the tip)").arg(earlier) : QString();
    // The room the status panels leave (with the bar's spacing and grip), so
    // the line stands whole beside them.
    int panels = 60;
    for (const QLabel* panel : statusPanels_)
        panels += panel->minimumWidth();
    const QFontMetrics metrics(AnnouncementLbl->font());
    const int room = std::max(200, statusBar()->width() - panels) - metrics.horizontalAdvance(more);
    QString newest = text;
    newest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    AnnouncementLbl->setText(metrics.elidedText(newest, Qt::ElideMiddle, room) + more);
    AnnouncementLbl->setToolTip(announcements_.join(QLatin1Char('\n')));
    AnnouncementLbl->show();
}

void TMainForm::ClearAnnouncements() {
    if (announcements_.isEmpty())
        return;
    announcements_.clear();
    AnnouncementLbl->clear();
    AnnouncementLbl->setToolTip(QString());
    AnnouncementLbl->hide();
}

// ---- services ----------------------------------------------------------------------------

void TMainForm::LogError(const QString& text) {
    QString line = text;
    line.replace('\r', ' ');
    try {
        ErrorLogFile.WriteEntry(line, TLogLevel::Error);
    } catch (const std::exception&) {
        // The log cannot be written (a read-only folder, a full disk): the
        // entry's own cause is what the clerk must see, not the log's failure.
        if (text != lastUnloggedShown_) {
            lastUnloggedShown_ = text;
            plat::ui().showMessage(text, plat::MsgIcon::Error);
        }
    }
}

bool TMainForm::AskCreateOrder() {
    // Without the purchase-order window no order could be made.
    if (!ChildWindowClassOf(ChildKind::PurchaseOrders))
        return NotAvailable(ChildKind::PurchaseOrders);
    return plat::ui().ask("One or more inventory items are below the minimum quantity\rand should be reordered now "
                          "to avoid running out.\r\rDo you want to create a purchase order now?",
                          plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes;
}

void TMainForm::OfferInventorySync() {
    const InventoryHooks& inventory = Inventory();
    if (!inventory.hasPendingUpdates || !inventory.hasPendingUpdates())
        return;
    if (plat::ui().ask("Synchronize inventory items now?", plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                       plat::BtnOk) != plat::BtnOk)
        return;
    if (inventory.showStatusUpdate)
        inventory.showStatusUpdate(this);
}

void TMainForm::ShowOrderNeeded(bool needed) {
    orderNeeded_ = needed;
    UpdateCommandStates();
}

void TMainForm::EnableCompanyPages(bool enabled) {
    companyPagesEnabled_ = enabled;
    UpdateCommandStates();
}

void TMainForm::SetMessagePanelVisible(bool visible) { MessagePanel->setVisible(visible); }

void TMainForm::FillCompanyCombo() {
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    CompanyCombo->clear();
    for (int i = 0; i < names.size(); ++i)
        CompanyCombo->addItem(names[i], ids[i]);
    CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
    CompanyCombo->setMaxVisibleItems(qMax(1, int(names.size())));
}

void TMainForm::WarnPendingOfflineTempTags() {
    if (RegDataModule->HasOpenTempTags())
        plat::ui().showMessage(QString("You have Pending Offline Temporary Tag Transactions; please complete them "
                                       "immediately or call QEL Support at %1.")
                                   .arg(WebServiceSupportPhone),
                               plat::MsgIcon::Warning);
}

void TMainForm::ClearNmvtisFolder() {
    if (AppPaths)
        DeleteAllFiles(NmvtisReportFolder());
}

void TMainForm::PlaceForm(QWidget* form, int left, int top) {
    const QRect main = geometry();
    const int y = top > 0 ? main.top() + top : main.top() + main.height() - form->height();
    const int x = left > 0 ? main.left() + left : main.left() + main.width() - form->width() + 1;
    form->move(x, y);
}

void TMainForm::PostResMessage(int boxType, int textId) {
    QCoreApplication::postEvent(this, new MainWindowMessage(WM_RESMESSAGE, boxType, textId, QString()));
}

void TMainForm::PostMainCommand(int command, const QString& text) {
    QCoreApplication::postEvent(this, new MainWindowMessage(WM_MAINCOMMAND, command, 0, text));
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::Type(WM_RESMESSAGE)) {
        const auto* m = static_cast<MainWindowMessage*>(event);
        QString text;
        LibLoadString(StringLib, m->lParam, text, 255);
        if (!text.isEmpty())
            plat::ui().showMessage(text, msgIconOf(m->wParam));
        return true;
    }
    if (event->type() == QEvent::Type(WM_MAINCOMMAND)) {
        const auto* m = static_cast<MainWindowMessage*>(event);
        if (options_.logonOnShow && !noticeShown_ && m->wParam != 123456) {
            // Nothing runs before the start-up notice has been shown.
            commandsBeforeNotice_ << m->wParam;
            return true;
        }
        MainCommand(m->wParam, m->text);
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the hint panel, never over the status panels.
        ShowStatusText(LongHint(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::MainCommand(int command, const QString& text) {
    switch (command) {
    case 0: Logon(0); break;
    case 1: MainTimerTimer(); break;
    case 2: CompanySetUp(); break;
    case 3: OfferInventorySync(); break;
    case 123456: ShowStatusText(text); break;
    default: break;
    }
}

void TMainForm::CompanySetUp() {
    if (ChildWindowClassOf(ChildKind::MaintenanceView)) {
        ShowMaintView(int(MaintPage::Company));
    } else {
        plat::ui().showMessage("No company is set up yet. Start the program once with the option --demo-company to "
                               "set up the demonstration company of the host stand-in, then log on with it.",
                               plat::MsgIcon::Information);
    }
    if (!ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("StationType")) &&
        Inventory().ensureStationCodes)
        Inventory().ensureStationCodes();
}

