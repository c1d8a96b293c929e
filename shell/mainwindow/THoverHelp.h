#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QTimer;

// The hover-help popup: a frame that stands next to a hovered navigation or
// tool-bar button and explains it (caption with its shortcut, picture, short
// hint and longer help). One instance for the program run (HoverHelp()); the
// main window registers ShowHelp with HoverHelpHook, so the form framework's
// tool buttons reach it too. Half a second after the mouse enters a button
// the popup shows; it hides when the mouse leaves or after 5 seconds.
// GUI thread only; no pending events are processed on the way.
class THoverHelp : public QFrame {
    Q_OBJECT
public:
    explicit THoverHelp(QWidget* parent = nullptr);

    // Mouse enter: the form, the control and true; mouse leave: nothing and false.
    // Nothing at all while the hover-help setting is off.
    void ShowHelp(QWidget* form, QWidget* control, bool show);

    // The key of the item on show (form name path + control name path).
    QString Key() const { return key_; }
    // The refills made so far (a second hover of the same control makes none).
    int Fills() const { return fills_; }

    // The timers' work (public so tests drive them without waiting).
    void HoverEnterTick();
    void HoverTimeout();

    QLabel* lblShortCut = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* lblHelp = nullptr;
    QLabel* lblHint = nullptr;
    QTimer* tmrHoverEnter = nullptr;
    QTimer* tmrHover = nullptr;

    // A command whose button shows no picture may name the picture the
    // popup shows in this property (a QStyle::StandardPixmap) of its action.
    static constexpr const char* PictureProperty = "HoverPicture";

    // The name path of a widget: its object names from the window down.
    static QString NamePath(const QWidget* widget);

private:
    bool Fill(QWidget* form, QWidget* control);
    // Grows the popup beyond its 237 x 145 pixels until every text shows whole.
    void FitToTexts();

    QPointer<QWidget> form_;
    QPointer<QWidget> control_;
    QString key_;
    int fills_ = 0;
};

// The program's one popup (made on first use, owned by nobody until shown).
THoverHelp& HoverHelp();
