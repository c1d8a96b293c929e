#pragma once

#include <QObject>
#include <memory>

class JyvDealExport;
class QAction;
class QToolButton;
class RegEntryWindow;

// The entry window's "&Send To Jyv" (Alt+S) with its button JyvBtn on
// RegEntryToolBar after Transmit, bound to the widget-free JyvDealExport.
// The screen rules show it for a temporary-tag deal the title-processing
// service takes (XI, or X with an owner state other than MD). While the
// Lessee tab ("Le&ssee") is shown too, Alt+S is the tab's: the action then
// underlines no letter and has no key.
class SendToJyvAction : public QObject {
    Q_OBJECT
public:
    // Made by the window (its child) after Transmit, before the document actions.
    explicit SendToJyvAction(RegEntryWindow& window);
    ~SendToJyvAction() override;

    // The action of a window (nullptr when it has none).
    static SendToJyvAction* of(const RegEntryWindow* window);

    void actSendToJyvExecute();
    // Follows the screen rules' visibility and enabling of actSendToJyv.
    void refresh();

    QAction* actSendToJyv = nullptr;
    QToolButton* JyvBtn = nullptr;

private:
    RegEntryWindow& window_;
    std::unique_ptr<JyvDealExport> export_;
};
