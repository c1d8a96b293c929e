#include "companion/FolvexUi.h"

#include "companion/TfrmShowDlg.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace folvex {

void WidgetFolvexUi::showError(const QString& text) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), text);
}

bool WidgetFolvexUi::confirm(const QString& text) {
    return QMessageBox::question(nullptr, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void WidgetFolvexUi::showData(const QString& text) {
    TfrmShowDlg dlg;
    dlg.ShowDlg(text);
}

bool WidgetFolvexUi::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString WidgetFolvexUi::chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) {
    // The dialog asks before overwriting; the folder must exist since only
    // existing folders can be chosen.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

bool WidgetFolvexUi::choosePrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

QString WidgetFolvexUi::askFindText(QWidget* parent, const QString& previous) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QStringLiteral("Find"), QStringLiteral("Find what:"),
                                               QLineEdit::Normal, previous, &ok);
    return ok ? text : QString();
}

void WidgetFolvexUi::runModal(QDialog& dialog) { dialog.exec(); }

namespace {
WidgetFolvexUi& widgetUi() {
    static WidgetFolvexUi instance;
    return instance;
}
FolvexUi* installed = nullptr;
} // namespace

FolvexUi& ui() { return installed ? *installed : widgetUi(); }

void setUi(FolvexUi* impl) { installed = impl; }

} // namespace folvex
