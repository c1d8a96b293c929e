// The message boxes of the screen: texts that break their lines with a
// carriage return (alone, doubled, or before a line feed) show those breaks,
// so two sentences or lines never run together.
#include "inventory/PoReceiveModel.h"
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
