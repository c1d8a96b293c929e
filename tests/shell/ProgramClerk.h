#pragma once

#include "host/TfTransmitOptions.h"
#include "shell/TLoginForm.h"
#include "shell/TfOptions.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// The clerk of a program-level test: every 20 ms it answers the modal
// window in front. Message boxes get their default button (their texts are
// kept in `boxes`), the log-on gets the demo user, the welcome's options
// dialog is closed unchanged, and any other dialog goes to `other`, which
// answers it and returns true (or leaves it and returns false).
class ProgramClerk : public QObject {
public:
    using OtherDialog = std::function<bool(QWidget* modal, QStringList& boxes)>;

    explicit ProgramClerk(OtherDialog other = {}) : other_(std::move(other)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    QStringList boxes;
    // The user the log-on is answered with (password DEMO123).
    QString userId = QStringLiteral("CLERK");

    // Answers "Transmit Options" with Send All (its title kept in `boxes`).
    static bool SendAll(QWidget* modal, QStringList& boxes) {
        auto* transmit = dynamic_cast<TfTransmitOptions*>(modal);
        if (!transmit)
            return false;
        boxes << transmit->windowTitle();
        transmit->btnAll->click();
        return true;
    }

private:
    void act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (button)
                button->click();
            else
                box->accept();
        } else if (auto* logon = qobject_cast<TLoginForm*>(modal)) {
            logon->edtUserId->clear();
            QTest::keyClicks(logon->edtUserId, userId);
            QTest::keyClicks(logon->edtPassword, "DEMO123");
            logon->LogonBtn->click();
        } else if (auto* options = qobject_cast<TfOptions*>(modal)) {
            options->btnOK->setFocus();
            QTest::keyClick(options->btnOK, Qt::Key_Return);
        } else if (other_) {
            other_(modal, boxes);
        }
    }
    OtherDialog other_;
    QTimer timer_;
};

using testing_support::waitFor;
