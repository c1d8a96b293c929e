#include "shell/mainwindow/NoticeBox.h"

#include "shell/mainwindow/WindowFit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace {

// A word-wrapped label of a size given once: the layouts ask it for its
// size without laying its text out again.
class NoticeText : public QLabel {
public:
    explicit NoticeText(QWidget* parent) : QLabel(parent) {}
    void fix(QSize size) {
        size_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return false; }

private:
    QSize size_;
};

// The height `label`'s plain text takes wrapped at `width`, from one layout
// of it in a text document set up as the label's (its font, alignment, word
// wrap, no margin): the label itself lays a selectable text out some three
// times to answer the same.
int wrappedTextHeight(const QLabel* label, int width) {
    QTextDocument laidOut;
    laidOut.setUndoRedoEnabled(false);
    laidOut.setDefaultFont(label->font());
    QTextOption option = laidOut.defaultTextOption();
    option.setAlignment(label->alignment());
    option.setWrapMode(QTextOption::WordWrap);
    laidOut.setDefaultTextOption(option);
    laidOut.setDocumentMargin(0);
    laidOut.setTextWidth(width);
    laidOut.setPlainText(label->text());
    return qCeil(laidOut.size().height());
}

// The widest a box whose text must wrap is made: half the screen, at most
// 500 pixels, and no narrower than its title needs in a title bar.
int wrappedBoxWidth(const QWidget* box) {
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? std::min(screen->availableGeometry().width() / 2, 500) : 500;
    return std::max(width, TitleBarWidth(box));
}

// The notice as assistive tools see it: an alert, as a message box is,
// named by its caption (by its text when it has none), its text its value.
class NoticeBoxAccessible : public QAccessibleWidget {
public:
    explicit NoticeBoxAccessible(NoticeBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override {
        const QString shown = static_cast<const NoticeBox*>(widget())->text();
        switch (kind) {
        case QAccessible::Name: {
            const QString caption = QAccessibleWidget::text(kind);
            return caption.isEmpty() ? shown : caption;
        }
        case QAccessible::Value: return shown;
        default: return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* noticeBoxInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(NoticeBox::staticMetaObject.className()))
        return new NoticeBoxAccessible(static_cast<NoticeBox*>(object));
    return nullptr;
}

// Installed once, before the first box asks for its interface.
void offerNoticeBoxInterface() {
    static const bool installed = (QAccessible::installFactory(noticeBoxInterface), true);
    Q_UNUSED(installed);
}

} // namespace

NoticeBox::NoticeBox(QStyle::StandardPixmap icon, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    offerNoticeBoxInterface();
    setWindowTitle(title);
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    lblIcon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    grid->addWidget(lblIcon, 0, 0, 2, 1, Qt::AlignTop);
    // The room between the icon and the text.
    grid->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1, 2, 1);

    auto* shown = new NoticeText(this);
    lblText = shown;
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextInteractionFlags(
        Qt::TextInteractionFlags(style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    lblText->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    lblText->setOpenExternalLinks(true);
    lblText->setWordWrap(true);
    lblText->setText(text);
    grid->addWidget(lblText, 0, 2, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    OkBtn = buttons->addButton(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 2, 0, 1, 3);

    // What the box needs beside the text, measured with the text at a probe
    // width that surely outweighs the button below it; the text's height is
    // then laid out once, at the width left to it.
    const int boxWidth = wrappedBoxWidth(this);
    const int probe = boxWidth / 2;
    shown->fix(QSize(probe, 0));
    grid->activate();
    const int beside = grid->totalMinimumSize().width() - probe;
    const int textWidth = boxWidth - beside;
    shown->fix(QSize(textWidth, wrappedTextHeight(lblText, textWidth)));
    grid->activate();
    setFixedSize(boxWidth, grid->totalMinimumSize().height());
}

QString NoticeBox::text() const { return lblText->text(); }

void NoticeBox::reject() { accept(); }

void NoticeBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
    // Assistive tools read the notice out as they read a message box.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
