#pragma once

#include "core/MainWindowServices.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The commands of the main menu, its View Logs sub-menu and the navigation
// pane as one table: where each stands (menu or pane page, in order), its
// caption, hint, help context, shortcut, the separator before it, and what it
// needs to be offered (a registered child-window kind and/or a registered
// command target, core/CommandTargets.h). The main window builds its menus and
// pane from the table; the rules here decide, without any widget, which
// entries show and which are enabled.
enum class CommandPlace {
    FileMenu,
    ToolsMenu,
    ViewLogsMenu,
    WindowMenu,
    HelpMenu,
    MenuBar, // entries standing on the menu bar themselves (Messages, JYV, Service Connect)
    ProcessPage,
    ReportsPage,
    CommunicationPage,
    MaintenancePage,
    PageSwitch, // the four actions that switch the pane's page (no button)
};

struct CommandDef {
    QString name; // the component's name, also the QAction's object name
    CommandPlace place;
    QString caption;
    QString hint; // short part "|" long part, or one text
    int helpContext = 0;
    QString shortcut; // portable key text ("Ctrl+Alt+R"); empty: none
    bool separatorBefore = false;
    std::optional<ChildKind> window; // shown only while this kind is registered
    QString target;                  // shown only while this target is registered
    int tag = 0;                     // the View Logs item's log number
};

// Every command, in menu and pane order.
const std::vector<CommandDef>& CommandTable();
// The entry of `name`, or nullptr.
const CommandDef* FindCommand(const QString& name);

// The Process-page command whose caption carries the letter of Alt+`key`
// ("&Inquiry" Alt+I, "&Registration" Alt+R, "In&ventory" Alt+V): the list
// windows hand these keys to the main window, which runs that command.
// nullptr for any other key.
const CommandDef* FindCommandOfAltKey(int key);

// Whether a command's target is there (its window kind and its target are
// registered and the target's own visibility condition holds). The two
// look-ups default to the registries of core.
using KindRegistered = std::function<bool(ChildKind)>;
using TargetAvailable = std::function<bool(const QString&)>;
bool CommandAvailable(const CommandDef& def, const KindRegistered& kindRegistered = {},
                      const TargetAvailable& targetAvailable = {});

// What a command lacks to be offered: "target <name>" when its target is
// not registered, "window <kind number>" when its window kind is not, else
// empty (a target registered but hidden by its own condition lacks nothing).
QString MissingRegistration(const CommandDef& def);

// One visible entry of a place: the command and whether a separator stands
// before it. Separators never stand first, last, or twice in a row.
struct LaidOutCommand {
    const CommandDef* def;
    bool separatorBefore;
};
// The entries of `place` that show, given which commands are available.
// The Tools menu's "View Logs" entry shows only while its sub-menu has an entry.
QList<LaidOutCommand> LayOutPlace(CommandPlace place,
                                  const std::function<bool(const CommandDef&)>& available);

// What the enabling rules read of the main window.
struct CommandState {
    int stationType = 0; // 1: F&I station
    std::uint8_t openChildForms = 0;
    bool childWindowsExist = false;
    bool loggedOn = false;      // a log-on has succeeded
    bool companyExists = false; // the Process and Reports pages
};
// Whether a visible command is enabled (entries without a rule: true).
bool CommandEnabled(const CommandDef& def, const CommandState& state);
// Whether a whole menu or pane page is enabled: Tools, the pane (and Messages)
// follow the log-on; the Process and Reports pages also need a company.
bool PlaceEnabled(CommandPlace place, const CommandState& state);
