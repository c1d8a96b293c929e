#pragma once

#include "dealer/options/TdmdAWS.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace db {
class DataSetModel;
}

// The ADP web-suite settings page: the log-on and host boxes of the one
// settings row (each posted when its box is left), the four product values
// shown only after Ctrl+Alt+E and the support password, and the list of ADP
// groups (a group row is posted when the clerk leaves it).
class TfraAWSOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraAWSOptions(TdmdAWS& module, QWidget* parent = nullptr);
    ~TfraAWSOptions() override;

    QGroupBox* gbAdpWebSuiteInterface = nullptr;
    QLineEdit* dbedADPLogin = nullptr;
    QLineEdit* dbedADPPassword = nullptr;
    QLineEdit* dbedHostDmsIpAddress = nullptr;
    QLineEdit* dbedTimeOut = nullptr;
    QLineEdit* edProductName = nullptr;
    QLineEdit* edProductServerName = nullptr;
    QLineEdit* edProductServerPassword = nullptr;
    QLineEdit* edPortNumber = nullptr;
    QGroupBox* gbAdpWebSuiteGroups = nullptr;
    QTableView* AdpGroupsDisplayGrid = nullptr;
    QPushButton* AdpGroupsAddButton = nullptr;
    QPushButton* AdpGroupsDeleteButton = nullptr;
    QAction* actPassword = nullptr;

    void actPasswordExecute();
    void AdpGroupsAddButtonClick();
    void AdpGroupsDeleteButtonClick();
    // Posts pending edits of the row and the groups (leaving the page).
    void PostPending();

private:
    void load();
    void boxLeft(QLineEdit* box, const QString& field);

    TdmdAWS& aws_;
    db::DataSetModel* groupsModel_ = nullptr;
};
