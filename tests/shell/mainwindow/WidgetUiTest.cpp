// The message boxes of the screen: texts that break their lines with a
// carriage return (alone, doubled, or before a line feed) show those breaks,
// so two sentences or lines never run together.
#include "inventory/orders/PoReceiveModel.h"
#include "shell/mainwindow/WidgetUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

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
