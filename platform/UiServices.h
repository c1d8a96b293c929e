#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// Icons of a message box.
enum class MsgIcon { None, Warning, Error, Information, Confirmation };

// Buttons of a message box; a question returns the one pressed.
enum UiButton : unsigned {
    BtnNone = 0,
    BtnOk = 1u << 0,
    BtnCancel = 1u << 1,
    BtnYes = 1u << 2,
    BtnNo = 1u << 3,
    BtnAbort = 1u << 4,
    BtnRetry = 1u << 5,
    BtnIgnore = 1u << 6,
    BtnYesToAll = 1u << 7,
    BtnNoToAll = 1u << 8,
};

// What logic code may ask of the screen: message boxes, questions, the busy
// cursor and the status text. The program installs a widget implementation;
// tests and unattended runs install ScriptedUi. No logic class shows a
// dialog in any other way.
class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box with an OK button.
    virtual void showMessage(const QString& text, MsgIcon icon = MsgIcon::None,
                             const QString& caption = QString()) = 0;
    // A long notice every start shows (a warning with an OK button). Default:
    // the warning message box.
    virtual void showNotice(const QString& text) { showMessage(text, MsgIcon::Warning); }
    // A question with the given buttons; returns the button chosen.
    virtual UiButton ask(const QString& text, MsgIcon icon, unsigned buttons, UiButton defaultButton,
                         const QString& caption = QString()) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void showStatus(const QString& text) = 0;
    // A line that must stay where the clerk sees it (a file the program
    // wrote): the main window keeps it beside the status text, whatever
    // status follows, until the clerk's next action. Default: the status text.
    virtual void announce(const QString& text) { showStatus(text); }
    // Asks for a folder, `proposed` preselected; empty when the user cancels.
    // Without a screen the proposal is taken as it is.
    virtual QString chooseFolder(const QString& caption, const QString& proposed) {
        (void)caption;
        return proposed;
    }
    // Opens a web address in the user's browser. Only http and https
    // addresses are opened; returns whether it was.
    virtual bool openWebAddress(const QString& address) = 0;
};

// True for an http or https address.
bool isWebAddress(const QString& address);

// The answer to a question nobody answered (its box was closed without a
// button, or it came while nobody is there): No when offered, else Cancel,
// else the default button.
UiButton unansweredButton(unsigned buttons, UiButton defaultButton);

// The installed implementation; a ScriptedUi until the program installs its own.
UiServices& ui();
// Installs `impl` (not owned); nullptr restores the default ScriptedUi.
void setUi(UiServices* impl);

// Answers questions from a queue and records every message, for tests and
// unattended runs. An unscripted question gets its default button.
class ScriptedUi : public UiServices {
public:
    struct Shown {
        QString text;
        MsgIcon icon;
        QString caption;
    };

    void showMessage(const QString& text, MsgIcon icon, const QString& caption) override;
    UiButton ask(const QString& text, MsgIcon icon, unsigned buttons, UiButton defaultButton,
                 const QString& caption) override;
    void setBusy(bool busy) override { busy_ = busy; }
    void showStatus(const QString& text) override { status_ = text; }
    void announce(const QString& text) override { announced_ << text; }
    bool openWebAddress(const QString& address) override;

    // Records the question; answers the next queued folder ("" cancels), else
    // the proposal.
    QString chooseFolder(const QString& caption, const QString& proposed) override;

    void queueAnswer(UiButton answer) { answers_.push_back(answer); }
    void queueFolder(const QString& folder) { folders_.push_back(folder); }
    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    void clear();
    bool busy() const { return busy_; }
    const QString& status() const { return status_; }
    const QStringList& announced() const { return announced_; }
    const QStringList& openedAddresses() const { return opened_; }

private:
    QList<Shown> shown_;
    QList<UiButton> answers_;
    QStringList folders_;
    bool busy_ = false;
    QString status_;
    QStringList announced_;
    QStringList opened_;
};

// Installs a ScriptedUi for the lifetime of the guard (tests).
class ScopedScriptedUi {
public:
    ScopedScriptedUi() { setUi(&ui_); }
    ~ScopedScriptedUi() { setUi(nullptr); }
    ScriptedUi* operator->() { return &ui_; }
    ScriptedUi& get() { return ui_; }

private:
    ScriptedUi ui_;
};

} // namespace plat
