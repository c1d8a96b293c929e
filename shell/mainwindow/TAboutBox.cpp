#include "shell/mainwindow/TAboutBox.h"

#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "platform/CiPath.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("About Maryland WOX"));
    auto* layout = new QVBoxLayout(this);
    const auto rightLabel = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        layout->addWidget(label);
        return label;
    };
    lblProductName = rightLabel(QStringLiteral("MD WOX"));
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = rightLabel(ResText(19002, 101) + " Build: " + ResText(19007, 51));
    lblNotice = rightLabel(ResText(19004, 101));
    ReleaseType = rightLabel(ResText(19006, 101));
    jvsPoweredBy = new QPlainTextEdit(this);
    jvsPoweredBy->setReadOnly(true);
    jvsPoweredBy->setLineWrapMode(QPlainTextEdit::NoWrap);
    jvsPoweredBy->setMaximumHeight(80);
    layout->addWidget(jvsPoweredBy);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OkBtn, 0, Qt::AlignRight);

    QFile poweredBy(plat::ciPath((AppPaths ? AppPaths->AppDir : QString()) + "PoweredBy.txt"));
    jvsPoweredBy->setVisible(poweredBy.open(QIODevice::ReadOnly | QIODevice::Text));
    if (poweredBy.isOpen())
        jvsPoweredBy->setPlainText(QString::fromUtf8(poweredBy.readAll()));
}

void TAboutBox::ShowAsSplash() {
    OkBtn->hide();
    show();
    QApplication::processEvents();
}
