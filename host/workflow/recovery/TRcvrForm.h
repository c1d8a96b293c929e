#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QToolBar;
class TQELListView;

// "Recover Registration Record": a list of control numbers, each recovered
// from the host by "&Send" with its outcome in the Status column. The list
// keeps the order the numbers were added in; its search (a letter typed)
// finds a number or a status. The deals
// are written into the company's Regt through requests in RegtComm.
class TRcvrForm : public QDialog {
public:
    explicit TRcvrForm(QWidget* parent = nullptr);

    // Adds each number (trimmed; empty ones ignored) with the status "Unsent".
    void AddControls(const QStringList& controls);
    void AddControl(const QString& control);

    void NewClick();
    void DeleteClick();
    void SendClick();
    void UpdateButtons();

    QToolBar* tbRecover = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnDelete = nullptr;
    QAction* btnSend = nullptr;
    QAction* btnExit = nullptr;
    TQELListView* lvRecover = nullptr;

private:
    // Runs a handler: a database error is shown and the focus goes back to the list.
    void guarded(const std::function<void()>& work);
};

// Registers the recovery-list dialog and the recovery window as the targets
// of Tools "&Transaction List..." and "&Recover..."; the uninstall removes them.
void InstallRecoveryWindows();
void UninstallRecoveryWindows();
