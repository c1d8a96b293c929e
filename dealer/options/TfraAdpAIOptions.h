#pragma once

#include "dealer/options/TfraAcctOptions.h"

#include <QAction>

// The "ADP &Accounting" page of the options dialog: the ADP settings row, the
// posting option and trigger lists, and the four product values shown only
// after Ctrl+Alt+A and the support password.
class TfraAdpAIOptions : public TfraAcctOptions {
    Q_OBJECT
public:
    explicit TfraAdpAIOptions(TdmdAI& module, QWidget* parent = nullptr);

    QLineEdit* dbedADPUserID = nullptr;
    QLineEdit* dbedADPLogin = nullptr;
    QLineEdit* dbedADPPassword = nullptr;
    QLineEdit* dbedHostDmsIpAddress = nullptr;
    QLineEdit* dbedTimeOut = nullptr;
    QLineEdit* dbedADPGroupName = nullptr;
    QLineEdit* edProductName = nullptr;
    QLineEdit* edProductServerName = nullptr;
    QLineEdit* edProductServerPassword = nullptr;
    QLineEdit* edPortNumber = nullptr;
    QComboBox* cbPostingOption = nullptr;
    QComboBox* cbGeneratePosting = nullptr;
    QAction* actAIPassword = nullptr;

    // Ctrl+Alt+A: shows the product values (after the support password) or
    // masks them again.
    void actAIPasswordExecute();

protected:
    QString onEditLeft(const QString& field, const QString& text) override;
};
