#include "companion/TfrmShowDlg.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace folvex {

TfrmShowDlg::TfrmShowDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShowDlg"));
    setWindowTitle(QStringLiteral("Data"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(417, 335);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmShowDlg::ShowDlg(const QString& text) {
    Memo1->setPlainText(text);
    exec();
}

} // namespace folvex
