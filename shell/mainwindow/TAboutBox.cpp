#include "shell/mainwindow/TAboutBox.h"

#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "platform/CiPath.h"
#include "shell/mainwindow/WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <QTextDocument>

#include <algorithm>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A tool window with its title and no window buttons, in front of the others.
TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("About Maryland WOX"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The panel filling the box draws its edge, also where no window
    // manager frames the box (the splash).
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
    box->addWidget(pnlMain);
    auto* layout = new QVBoxLayout(pnlMain);
    const auto rightLabel = [&](const QString& text) {
        auto* label = new QLabel(text, pnlMain);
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
    jvsPoweredBy = new QPlainTextEdit(pnlMain);
    jvsPoweredBy->setObjectName(QStringLiteral("jvsPoweredBy"));
    jvsPoweredBy->setReadOnly(true);
    jvsPoweredBy->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(jvsPoweredBy);
    OkBtn = new QPushButton(QStringLiteral("OK"), pnlMain);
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
    // A splash window: no title bar, so no window buttons, under any window
    // manager (some keep a dialog's buttons whatever it asks for).
    setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    adjustSize();
    // Centred on the screen, not on the window starting: that window has no
    // place of its own yet.
    CentreOnScreen(this);
    qApp->installEventFilter(this);
    show();
    // The start goes on with its table work on this thread: the splash is
    // painted before it, once the display (and a window manager, which frames
    // and maps it in its own time) shows it. Keys and clicks wait for the
    // windows that take them.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(ExposeWaitMs);
    while (isVisible() && !(windowHandle() && windowHandle()->isExposed()) && limit.isActive()) {
        // Pump: the start's first window waits here for the display to show
        // it, before any work or transaction; input stays queued.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    // Pump: painted as it is exposed; a paint still asked for is done now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
