#pragma once

#include "platform/UiServices.h"

#include <functional>

class QWidget;

// Message boxes, questions, busy cursor and status text on the screen.
class WidgetUi : public plat::UiServices {
public:
    void showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) override;
    // The notice's box lays its text out once (NoticeBox).
    void showNotice(const QString& text) override;
    plat::UiButton ask(const QString& text, plat::MsgIcon icon, unsigned buttons, plat::UiButton defaultButton,
                       const QString& caption) override;
    void setBusy(bool busy) override;
    void showStatus(const QString& text) override;
    void announce(const QString& text) override;
    bool openWebAddress(const QString& address) override;
    QString chooseFolder(const QString& caption, const QString& proposed) override;

    // Where status texts go (the main window's status bar).
    void setStatusSink(std::function<void(const QString&)> sink) { statusSink_ = std::move(sink); }
    // Where announcements go (the main window's announcement line); without
    // one they are status texts.
    void setAnnouncementSink(std::function<void(const QString&)> sink) { announcementSink_ = std::move(sink); }

private:
    std::function<void(const QString&)> statusSink_;
    std::function<void(const QString&)> announcementSink_;
    int busyDepth_ = 0;
};
