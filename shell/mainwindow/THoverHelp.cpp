/*
 * Shows a popup that explains the control under the mouse, after a short delay and for a limited
 * time. ShowHelp takes the popup off its last form, has Fill set its texts, icon and place, and
 * starts two timers. HoverEnterTick then puts it on the hovered form and shows it, and
 * HoverTimeout ends it by way of ShowHelp. The popup stays without a parent until that first tick.
 */
#include "shell/mainwindow/THoverHelp.h"

#include "core/config/TGlobal.h"
#include "shell/mainwindow/HoverHelpRules.h"

#include <QAbstractButton>
#include <QStyle>
#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

THoverHelp::THoverHelp(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("HoverHelp"));
    setFixedSize(237, 145);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // Vertical gradient from light blue to grey.
    setStyleSheet(QStringLiteral("#HoverHelp { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #BCDAFF, stop:1 #808080); }"));
    const auto label = [this](int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setGeometry(x, y, w, h);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblShortCut = label(10, 10, 225, 17);
    QFont bold = lblShortCut->font();
    bold.setBold(true);
    lblShortCut->setFont(bold);
    imgIcon = label(8, 32, 89, 73);
    imgIcon->setAlignment(Qt::AlignCenter);
    lblHelp = label(103, 40, 125, 65);
    lblHint = label(8, 110, 217, 25);
    tmrHoverEnter = new QTimer(this);
    // Not single-shot: it ticks every 500 ms until ShowHelp stops it, and each tick brings the
    // popup to the front again.
    tmrHoverEnter->setInterval(500);
    tmrHover = new QTimer(this);
    // Counted from ShowHelp and not from the first tick, so the popup is seen for about 4.5
    // seconds.
    tmrHover->setInterval(5000);
    tmrHover->setSingleShot(true);
    connect(tmrHoverEnter, &QTimer::timeout, this, &THoverHelp::HoverEnterTick);
    connect(tmrHover, &QTimer::timeout, this, &THoverHelp::HoverTimeout);
    hide();
}

// Joins the object names from the window down to the widget. An unnamed parent leaves an empty
// part: an "Ok" button on an unnamed panel in "Main" gives "Main..Ok".
QString THoverHelp::NamePath(const QWidget* widget) {
    QStringList names;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        names.prepend(w->objectName());
    return names.join('.');
}

void THoverHelp::ShowHelp(QWidget* form, QWidget* control, bool show) {
    if (Settings && !Settings->HoverHelp()) return;
    hide();
    setParent(nullptr);
    form_ = form;
    // Fill is not called when `show` is false, so its key stays and the same control need not be
    // read again on the next hover.
    const bool on = show && Fill(form, control);
    if (on) {
        tmrHoverEnter->start();
        tmrHover->start();
    } else {
        tmrHoverEnter->stop();
        tmrHover->stop();
    }
}

bool THoverHelp::Fill(QWidget* form, QWidget* control) {
    if (!form || !control) {
        key_.clear();
        return false;
    }
    // The last fill is left as it is; ShowHelp stops the timers on this answer.
    if (!control->isEnabled()) return false;
    const QString key = NamePath(form) + "|" + NamePath(control);
    // Unnamed controls share a name path: only the same control is not
    // filled again.
    const bool same = key == key_ && control == control_;
    control_ = control;
    // The texts and icon of the last fill still hold. The place may not, if the window has moved,
    // but HoverEnterTick works it out again.
    if (same) return true;
    control->setToolTipDuration(1); // the control's own hint stays off while the popup explains it
    QString caption;
    HoverTexts texts;
    QIcon icon;
    auto* tool = qobject_cast<QToolButton*>(control);
    QAction* action = tool ? tool->defaultAction() : nullptr;
    // A tool button's action speaks for it. In both branches the status tip comes before the tool
    // tip, which is used only when the status tip is empty.
    if (action) {
        const int tag = action->property("Tag").toInt();
        texts = HoverTextsOf(action->statusTip().isEmpty() ? action->toolTip() : action->statusTip(), tag);
        caption = HoverCaption(action->text(), action->shortcut().toString(QKeySequence::NativeText));
        icon = action->icon();
        const QVariant picture = action->property(PictureProperty);
        if (icon.isNull() && picture.isValid())
            icon = control->style()->standardIcon(QStyle::StandardPixmap(picture.toInt()));
    } else {
        const QString hint = control->statusTip().isEmpty() ? control->toolTip() : control->statusTip();
        texts = HoverTextsOf(hint, 0);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // The mnemonic a button takes from its "&" is no shortcut of its
            // own: the Alt rule says it.
            const QKeySequence own = button->shortcut() == QKeySequence::mnemonic(button->text())
                                         ? QKeySequence()
                                         : button->shortcut();
            caption = HoverCaption(button->text(), own.toString(QKeySequence::NativeText));
            icon = button->icon();
        }
    }
    lblHint->setText(texts.shortHint);
    lblHelp->setText(texts.longHelp);
    lblShortCut->setText(caption);
    // An empty pixmap clears the picture of the control shown before.
    imgIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(48, 48));
    // Must come before the move below, which places the popup by its size().
    FitToTexts();
    const QRect formRect(form->mapToGlobal(QPoint(0, 0)), form->size());
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    move(form->mapFromGlobal(HoverPopupPosition(controlRect, formRect, size())));
    key_ = key;
    ++fills_;
    return true;
}

void THoverHelp::FitToTexts() {
    // The frame's layout, each label as tall as its text needs in the font in
    // use and the parts below moved down by as much.
    const auto tall = [](QLabel* l, int least) { return std::max(least, l->heightForWidth(l->width())); };
    lblShortCut->setGeometry(10, 10, 225, tall(lblShortCut, 17));
    // bottom() is the last pixel row inside the label, so the least heights give 10 + 17 - 1 + 6 =
    // 32 here, then 110 for hintTop and 145 for the whole: the constructor's figures.
    const int top = lblShortCut->geometry().bottom() + 6;
    imgIcon->setGeometry(8, top, 89, 73);
    lblHelp->setGeometry(103, top + 8, 125, tall(lblHelp, 65));
    const int hintTop = std::max(imgIcon->geometry().bottom(), lblHelp->geometry().bottom()) + 6;
    lblHint->setGeometry(8, hintTop, 217, tall(lblHint, 25));
    setFixedSize(237, std::max(145, lblHint->geometry().bottom() + 11));
}

void THoverHelp::HoverEnterTick() {
    if (!form_) return;
    // True on the first tick of a hover, as ShowHelp took the parent away; later ticks leave the
    // place alone.
    if (parentWidget() != form_) {
        setParent(form_);
        // Placed again: the position was computed in the form's coordinates.
        if (control_) {
            const QRect formRect(form_->mapToGlobal(QPoint(0, 0)), form_->size());
            const QRect controlRect(control_->mapToGlobal(QPoint(0, 0)), control_->size());
            move(form_->mapFromGlobal(HoverPopupPosition(controlRect, formRect, size())));
        }
    }
    raise();
    // Needed after setParent, which leaves a widget hidden.
    show();
}

void THoverHelp::HoverTimeout() {
    // Hiding alone would not last, as the next tick of tmrHoverEnter would show the popup again;
    // this call takes the branch that stops both timers.
    ShowHelp(nullptr, nullptr, false);
}

THoverHelp& HoverHelp() {
    // The popup stands on the hovered form while shown; should that form go
    // with it, a new popup is made on the next use.
    static QPointer<THoverHelp> popup;
    if (!popup) popup = new THoverHelp;
    return *popup;
}
