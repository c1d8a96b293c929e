// The message boxes of the screen: texts that break their lines with a
// carriage return (alone, doubled, or before a line feed) show those breaks,
// so two sentences or lines never run together.
#include "inventory/orders/PoReceiveModel.h"
#include "shell/mainwindow/NoticeBox.h"
#include "shell/mainwindow/WidgetUi.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The text of the next box shown, which is then answered with its default
// (or first) button.
class BoxReader : public QObject {
public:
    BoxReader() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            text = box->text();
            QAbstractButton* answer = box->defaultButton();
            if (!answer) answer = box->buttons().value(0);
            answer->click();
        });
        timer_.start();
    }
    QString text;

private:
    QTimer timer_;
};

} // namespace

TEST(WidgetUi, LineBreaksOfTheTextsShowInTheBox) {
    const struct {
        QString given, shown;
    } cases[] = {
        {PoReceiveModel::SyncText, "Do you want to Synchronize\nPurchase Order items with the Qel Host?"},
        {"No transactions were processed on 12/14/2026.\r\rUnable to generate posting transaction for Company "
         "Demo Motors",
         "No transactions were processed on 12/14/2026.\n\nUnable to generate posting transaction for Company "
         "Demo Motors"},
        {"You are choosing to mark a RANGE OF ITEMS as \r\nMissing/Damaged/Returned.",
         "You are choosing to mark a RANGE OF ITEMS as \nMissing/Damaged/Returned."},
        {"One line", "One line"},
    };
    WidgetUi ui;
    for (const auto& c : cases) {
        {
            BoxReader shown;
            ui.showMessage(c.given, plat::MsgIcon::Information, QString());
            EXPECT_EQ(shown.text, c.shown);
        }
        BoxReader asked;
        ui.ask(c.given, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes, QString());
        EXPECT_EQ(asked.text, c.shown);
    }
}

// A box whose owner window is deleted while it is up (a child window closed
// from outside) goes with it: the call returns, and a question nobody
// answered answers No (never its default Yes); a box closed without a button
// answers the same.
TEST(WidgetUi, ABoxWhoseOwnerGoesReturnsUnanswered) {
    WidgetUi ui;
    for (bool deleteOwner : {true, false}) {
        auto* owner = new QWidget;
        owner->show();
        owner->activateWindow();
        QApplication::setActiveWindow(owner);
        QTimer ender;
        ender.setInterval(10);
        QObject::connect(&ender, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (deleteOwner)
                delete owner;
            else
                box->reject();
            ender.stop();
        });
        ender.start();
        const plat::UiButton answer =
            ui.ask("Delete the deal?", plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes, QString());
        EXPECT_EQ(answer, plat::BtnNo) << deleteOwner;
        if (!deleteOwner)
            delete owner;
    }
}

namespace {

const QString kNotice =
    "Access to the Motor Vehicle Administration (MVA) Mainframe is restricted to authorized users only and "
    "limited to approved business purposes.  Before using this system, make sure all user affidavits are "
    "completed and returned to the MVA.  Any unauthorized access or use of this system is prohibited and could "
    "be subject to criminal and civil penalties.";

// What the clerk sees of `box` run as the program runs it (exec), answered
// with `key` once it is up and its picture taken: its text, its picture and
// whether the key closed it.
struct SeenBox {
    QString text;
    QImage picture;
    bool closedByKey = false;
};

SeenBox runBox(QDialog& box, const std::function<QString()>& text, Qt::Key key,
               const std::function<void(QDialog&)>& first = {}) {
    SeenBox seen;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &box || !box.windowHandle() || !box.windowHandle()->isExposed())
            return;
        answer.stop();
        if (first)
            first(box);
        seen.text = text();
        seen.picture = box.grab().toImage();
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : static_cast<QWidget*>(&box), key);
    });
    answer.start();
    box.exec();
    seen.closedByKey = !answer.isActive();
    return seen;
}

SeenBox runMessageBox(QMessageBox& box, Qt::Key key, const std::function<void(QDialog&)>& first = {}) {
    return runBox(box, [&box] { return box.text(); }, key, first);
}

SeenBox runNotice(NoticeBox& box, Qt::Key key, const std::function<void(QDialog&)>& first = {}) {
    return runBox(box, [&box] { return box.text(); }, key, first);
}

} // namespace

// The access notice's box, which lays its text out once, is the message box
// the clerk knew pixel for pixel (size, icon, the text's lines, the button),
// holds the same text, and closes by Return or Escape like it.
TEST(WidgetUi, TheNoticeBoxLooksAndAnswersAsTheMessageBox) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QMessageBox plain(QMessageBox::Warning, "Plovan", kNotice, QMessageBox::Ok);
        const SeenBox expected = runMessageBox(plain, key);
        NoticeBox notice(QStyle::SP_MessageBoxWarning, "Plovan", kNotice, nullptr);
        const SeenBox seen = runNotice(notice, key);
        EXPECT_TRUE(expected.closedByKey && seen.closedByKey) << key;
        EXPECT_EQ(seen.text, kNotice);
        ASSERT_FALSE(expected.picture.isNull());
        EXPECT_EQ(seen.picture.size(), expected.picture.size());
        EXPECT_TRUE(seen.picture == expected.picture) << key;
        EXPECT_EQ(plain.result(), QMessageBox::Ok);
        EXPECT_EQ(notice.result(), QDialog::Accepted) << "answered OK";
    }
}

namespace {

// The label that shows the notice's text in `box`.
QLabel* shownText(QDialog& box) {
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->isVisible() && label->text() == kNotice)
            return label;
    return nullptr;
}

// A drag of the mouse's left button across `widget`.
void drag(QWidget* widget, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// The notice's text can be selected with the mouse as in the message box:
// the same words selected, drawn the same, and drawn as before once the
// selection is gone.
TEST(WidgetUi, TheNoticesTextIsSelectedAsInTheMessageBox) {
    QString selected[2];
    QImage pictures[2], cleared[2];
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<QDialog> box;
        if (i == 0)
            box = std::make_unique<QMessageBox>(QMessageBox::Warning, "Plovan", kNotice, QMessageBox::Ok);
        else
            box = std::make_unique<NoticeBox>(QStyle::SP_MessageBoxWarning, "Plovan", kNotice, nullptr);
        runBox(*box, [] { return kNotice; }, Qt::Key_Escape, [&](QDialog& shown) {
            QLabel* label = shownText(shown);
            ASSERT_NE(label, nullptr);
            const int line = label->fontMetrics().height();
            drag(label, QPoint(2, line / 2), QPoint(label->width() / 2, line + line / 2));
            selected[i] = label->selectedText();
            pictures[i] = shown.grab().toImage();
            drag(label, QPoint(2, line / 2), QPoint(2, line / 2));
            cleared[i] = shown.grab().toImage();
        });
    }
    EXPECT_FALSE(selected[0].isEmpty());
    EXPECT_EQ(selected[1], selected[0]);
    ASSERT_FALSE(pictures[0].isNull());
    EXPECT_TRUE(pictures[1] == pictures[0]);
    EXPECT_FALSE(pictures[1] == cleared[1]);
    EXPECT_TRUE(cleared[1] == cleared[0]);
}

// The program's notice goes through that box: the clerk reads the text and
// the program goes on once it is answered.
TEST(WidgetUi, TheNoticeIsAWarningBoxWithItsText) {
    WidgetUi ui;
    QString shown;
    QImage icon;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<NoticeBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown = box->text();
        icon = box->lblIcon->pixmap().toImage();
        box->OkBtn->click();
    });
    answer.start();
    ui.showNotice(kNotice);
    EXPECT_EQ(shown, kNotice);
    const QMessageBox warning(QMessageBox::Warning, "Plovan", kNotice, QMessageBox::Ok);
    EXPECT_TRUE(!icon.isNull() && icon == warning.iconPixmap().toImage());
}

namespace {

// What assistive tools learn of the box the program shows: its role, name
// and value.
struct HeardBox {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
};

// Shows a box through `show`; what the tools learn of it is taken once it is
// up, before it is answered with Return.
HeardBox hearBox(const std::function<void()>& show) {
    HeardBox heard;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        answer.stop();
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box)) {
            heard.role = face->role();
            heard.name = face->text(QAccessible::Name);
            heard.value = face->text(QAccessible::Value);
        }
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : box, Qt::Key_Return);
    });
    answer.start();
    show();
    return heard;
}

} // namespace

// The program's notice is an alert to assistive tools, as its message boxes
// are: the same role, named by the same caption, its text the value.
TEST(WidgetUi, TheNoticeIsAnAlertToAssistiveToolsAsAMessageBoxIs) {
    WidgetUi ui;
    const HeardBox message = hearBox([&] { ui.showMessage(kNotice, plat::MsgIcon::Warning, QString()); });
    const HeardBox notice = hearBox([&] { ui.showNotice(kNotice); });
    EXPECT_EQ(message.role, QAccessible::AlertMessage);
    EXPECT_EQ(notice.role, message.role);
    EXPECT_FALSE(notice.name.isEmpty());
    EXPECT_EQ(notice.name, message.name);
    EXPECT_EQ(notice.value, message.value);
    EXPECT_EQ(notice.value, kNotice);
}
