#include "core/MainWindowServices.h"

#include <QtGlobal>
#include <array>
#include <optional>

namespace {

MainWindowServices* g_window = nullptr;

std::array<std::optional<ChildWindowClass>, 8>& classes() {
    static std::array<std::optional<ChildWindowClass>, 8> table;
    return table;
}

bool validKind(ChildKind kind) { return int(kind) >= 0 && int(kind) < 8; }

} // namespace

QString ChildKindCaption(ChildKind kind) {
    switch (kind) {
    case ChildKind::RegistrationList: return QStringLiteral("Title & Registration List");
    case ChildKind::InventoryList: return QStringLiteral("Inventory List");
    case ChildKind::RegistrationEntry: return QStringLiteral("Registration Data Entry & Review");
    case ChildKind::InquiryList: return QStringLiteral("Inquiry List");
    case ChildKind::InquiryEntry: return QStringLiteral("Inquiry Data Entry");
    case ChildKind::MaintenanceView: return QStringLiteral("Maintenance View");
    case ChildKind::PurchaseOrders: return QStringLiteral("Purchase Order");
    case ChildKind::AccountingList: return QStringLiteral("Accounting List");
    }
    return QString();
}

void RegisterChildWindow(ChildKind kind, ChildWindowClass windowClass) {
    if (!validKind(kind))
        return;
    if (windowClass.create)
        classes()[int(kind)] = std::move(windowClass);
    else
        classes()[int(kind)].reset();
}

const ChildWindowClass* ChildWindowClassOf(ChildKind kind) {
    if (!validKind(kind) || !classes()[int(kind)])
        return nullptr;
    return &*classes()[int(kind)];
}

void NoMainWindow::LogError(const QString& text) { qWarning("%s", qPrintable(text)); }

MainWindowServices& MainWindow() {
    static NoMainWindow none;
    return g_window ? *g_window : none;
}

void SetMainWindow(MainWindowServices* window) { g_window = window; }

bool IsUnattended() { return MainWindow().Unattended(); }

InventoryHooks& Inventory() {
    static InventoryHooks hooks;
    return hooks;
}

WelcomeHooks& Welcome() {
    static WelcomeHooks hooks;
    return hooks;
}
