#include "shell/mainwindow/WidgetUi.h"

#include "core/config/TextRoutines.h"
#include "shell/mainwindow/NoticeBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
QMessageBox::Icon boxIcon(plat::MsgIcon icon) {
    switch (icon) {
    case plat::MsgIcon::Warning: return QMessageBox::Warning;
    case plat::MsgIcon::Error: return QMessageBox::Critical;
    case plat::MsgIcon::Information: return QMessageBox::Information;
    case plat::MsgIcon::Confirmation: return QMessageBox::Question;
    case plat::MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

constexpr std::pair<plat::UiButton, QMessageBox::StandardButton> ButtonMap[] = {
    {plat::BtnOk, QMessageBox::Ok},         {plat::BtnCancel, QMessageBox::Cancel},
    {plat::BtnYes, QMessageBox::Yes},       {plat::BtnNo, QMessageBox::No},
    {plat::BtnAbort, QMessageBox::Abort},   {plat::BtnRetry, QMessageBox::Retry},
    {plat::BtnIgnore, QMessageBox::Ignore}, {plat::BtnYesToAll, QMessageBox::YesToAll},
    {plat::BtnNoToAll, QMessageBox::NoToAll},
};

QString title(const QString& caption) { return caption.isEmpty() ? QApplication::applicationDisplayName() : caption; }

// The window a box belongs to: the dialog whose loop asks (the modal one in
// front, whether or not the window manager has activated it yet), else the
// active window. A window closed under its dialog ends the boxes it owns.
QWidget* boxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

// A box belongs to the window in front, which may be closed and deleted
// while the box runs (its owner goes, the box with it): the box lives on the
// heap and is asked for its answer only while it is there.
void WidgetUi::showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) {
    QPointer<QMessageBox> box =
        new QMessageBox(boxIcon(icon), title(caption), ShownLineBreaks(text), QMessageBox::Ok, boxOwner());
    box->exec();
    delete box.data();
}

void WidgetUi::showNotice(const QString& text) {
    QPointer<NoticeBox> box =
        new NoticeBox(QStyle::SP_MessageBoxWarning, title(QString()), ShownLineBreaks(text), boxOwner());
    box->exec();
    delete box.data();
}

plat::UiButton WidgetUi::ask(const QString& text, plat::MsgIcon icon, unsigned buttons,
                             plat::UiButton defaultButton, const QString& caption) {
    QPointer<QMessageBox> box = new QMessageBox(boxIcon(icon), title(caption), ShownLineBreaks(text),
                                                QMessageBox::NoButton, boxOwner());
    for (const auto& [ours, qt] : ButtonMap) {
        if (buttons & ours) {
            QPushButton* b = box->addButton(qt);
            if (ours == defaultButton)
                box->setDefaultButton(b);
        }
    }
    box->exec();
    // Closed without a button (or gone with its owner): nobody answered.
    const auto chosen = box ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    delete box.data();
    for (const auto& [ours, qt] : ButtonMap)
        if (qt == chosen)
            return ours;
    return plat::unansweredButton(buttons, defaultButton);
}

void WidgetUi::setBusy(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void WidgetUi::showStatus(const QString& text) {
    if (statusSink_)
        statusSink_(text);
}

void WidgetUi::announce(const QString& text) {
    if (announcementSink_)
        announcementSink_(text);
    else
        showStatus(text);
}

bool WidgetUi::openWebAddress(const QString& address) {
    return plat::isWebAddress(address) && QDesktopServices::openUrl(QUrl(address));
}

QString WidgetUi::chooseFolder(const QString& caption, const QString& proposed) {
    // The question may come while the busy cursor runs (a print): the
    // clerk gets the arrow for it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString folder =
        QFileDialog::getExistingDirectory(boxOwner(), caption, proposed, QFileDialog::ShowDirsOnly);
    QApplication::restoreOverrideCursor();
    return folder;
}
