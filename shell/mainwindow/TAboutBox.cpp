#include "shell/mainwindow/TAboutBox.h"

#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "platform/CiPath.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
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
    jvsPoweredBy->setObjectName(QStringLiteral("jvsPoweredBy"));
    jvsPoweredBy->setReadOnly(true);
    jvsPoweredBy->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(jvsPoweredBy);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OkBtn, 0, Qt::AlignRight);

    QFile poweredBy(plat::ciPath((AppPaths ? AppPaths->AppDir : QString()) + "PoweredBy.txt"));
    jvsPoweredBy->setVisible(poweredBy.open(QIODevice::ReadOnly | QIODevice::Text));
    if (poweredBy.isOpen()) {
        jvsPoweredBy->setPlainText(QString::fromUtf8(poweredBy.readAll()));
        FitCredits();
    }
}

void TAboutBox::FitCredits() {
    // Every credit line whole: the box as wide as the longest line and as
    // tall as all lines, up to what the screen holds (beyond that it scrolls).
    const QFontMetrics metrics(jvsPoweredBy->font());
    const QStringList lines = jvsPoweredBy->toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Frame, document margins and the caret's room on both sides, and one
    // line's height to spare: a line drawn a pixel wider than measured must
    // not bring up a scroll bar.
    const int margins = 2 * (jvsPoweredBy->frameWidth() + int(jvsPoweredBy->document()->documentMargin())) +
                        2 * metrics.averageCharWidth();
    QSize wanted(widest + margins, int(lines.size() + 1) * metrics.lineSpacing() + margins);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize() * 3 / 4;
        wanted = wanted.boundedTo(room);
    }
    jvsPoweredBy->setMinimumSize(wanted);
    jvsPoweredBy->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TAboutBox::ShowAsSplash() {
    OkBtn->hide();
    qApp->installEventFilter(this);
    show();
    QApplication::processEvents();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // The splash stays on top: left standing, it would cover a window the
    // clerk must read or answer. Its owner (the window starting) and the
    // passing popups, tips and splashes of the screen are not such windows.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && window != this && window != parentWidget() && type != Qt::Popup &&
            type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop) {
            qApp->removeEventFilter(this);
            hide();
        }
    }
    return QDialog::eventFilter(watched, event);
}
