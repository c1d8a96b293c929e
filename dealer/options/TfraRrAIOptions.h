#pragma once

#include "dealer/options/TfraAcctOptions.h"

// The "R&&R &Accounting" page of the options dialog: the R&R settings row, the
// transaction code (GEJ or CDJ) and the posting trigger. Leaving CDJ clears
// the template header's CDJ-only fields.
class TfraRrAIOptions : public TfraAcctOptions {
    Q_OBJECT
public:
    explicit TfraRrAIOptions(TdmdAI& module, QWidget* parent = nullptr);

    QLineEdit* dbedProcSysID = nullptr;
    QComboBox* cbTransactionCode = nullptr;
    QLineEdit* dbedHostDmsIpAddress = nullptr;
    QLineEdit* dbedTimeOut = nullptr;
    QLineEdit* dbedTransactionOperationType = nullptr;
    QLineEdit* dbedCreatedBy = nullptr;
    QLineEdit* dbedRRPassword = nullptr;
    QLineEdit* dbedVCFlag = nullptr;
    QLineEdit* dbedOrigSysID = nullptr;
    QLineEdit* dbedBranchNo = nullptr;
    QComboBox* cbGeneratePosting = nullptr;
    QLineEdit* dbedRRUserID = nullptr;
    QLineEdit* dbedPortNumber = nullptr;
    QLineEdit* dbedScriptName = nullptr;

protected:
    void beforeTemplateEditor() override { Model().CdjCleanUp(); }
};
