/*
 * Lays out the R&R accounting page in two column pairs, with every control bound to a field of the
 * R&R settings row. Loading, posting, Send and Recover come from TfraAcctOptions; the constructor
 * only supplies fields, limits and lists, and finishes with finishLayout.
 */
#include "dealer/options/TfraRrAIOptions.h"

#include <QComboBox>
#include <QLineEdit>

// The doubled ampersand shows as a single one in the group title; a lone one would be taken as a
// shortcut mark.
TfraRrAIOptions::TfraRrAIOptions(TdmdAI& module, QWidget* parent)
    : TfraAcctOptions(module, TdmdAI::Tbl::Rr, QStringLiteral("R&&R Accounting Interface Information"), parent)
{
    setObjectName(QStringLiteral("fraRrAIOptions"));
    dbedProcSysID = addEdit("dbedProcSysID", QStringLiteral("System Identifier:"), "ProcSysID", 0, 0, 25);
    // wholeItem is true here, so the chosen item's whole text is asked for as the code, unlike the
    // posting trigger list below, which passes false.
    cbTransactionCode = addCodeList("cbTransactionCode", QStringLiteral("Transaction Code:"), "TransCode",
                                    AcctOptionsModel::TransCodeItems(), QStringLiteral("GC"), true, 1, 0);
    dbedHostDmsIpAddress =
        addEdit("dbedHostDmsIpAddress", QStringLiteral("Host DMS IP Address:"), "HostDmsIpAddress", 2, 0, 35);
    dbedTimeOut = addEdit("dbedTimeOut", QStringLiteral("Time Out (seconds):"), "TimeOut", 3, 0, 4, true);
    // Disabled but still bound: the box shows the row's value, yet cannot take the focus, so it is
    // never edited or posted. The other boxes ending in three false flags work alike.
    dbedTransactionOperationType = addEdit("dbedTransactionOperationType", QStringLiteral("Transaction Type:"),
                                           "TransOptType", 4, 0, 15, false, false, false);
    dbedTransactionOperationType->setToolTip(QStringLiteral("The only allowable transction type is Insert"));
    dbedCreatedBy = addEdit("dbedCreatedBy", QStringLiteral("Created By:"), "ClientID", 5, 0, 15, false, false, false);
    dbedCreatedBy->setToolTip(QStringLiteral("Transaction is created by QEL"));
    dbedRRPassword =
        addEdit("dbedRRPassword", QStringLiteral("Login Password:"), "LoginPassword", 6, 0, 15, false, true);
    // Column pair 1 starts here, to the right of the boxes above, with its rows counted from 0
    // again.
    dbedVCFlag = addEdit("dbedVCFlag", QStringLiteral("VC Flag:"), "VCFlag", 0, 1, 10, false, false, false);
    dbedVCFlag->setToolTip(QStringLiteral("V is the only allowable vendor flag"));
    dbedOrigSysID =
        addEdit("dbedOrigSysID", QStringLiteral("Origin Identifier:"), "OrigSysID", 1, 1, 15, false, false, false);
    dbedBranchNo = addEdit("dbedBranchNo", QStringLiteral("Branch Number:"), "BranchNo", 2, 1, 15);
    cbGeneratePosting = addCodeList("cbGeneratePosting", QStringLiteral("Generate Posting:"), "PostingTrigger",
                                    AcctOptionsModel::PostingTriggerItems(), QStringLiteral("OM"), false, 3, 1);
    // The caption says User ID, but the value is kept in LoginName. The base onEditLeft returns it
    // as typed.
    dbedRRUserID = addEdit("dbedRRUserID", QStringLiteral("User ID:"), "LoginName", 4, 1, 35);
    dbedPortNumber = addEdit("dbedPortNumber", QStringLiteral("Port Number:"), "PortNumber", 5, 1, 15);
    dbedScriptName = addEdit("dbedScriptName", QStringLiteral("Host Script Name:"), "ScriptName", 6, 1, 35);
    // Opens the row and fills the controls, so any control added after this call would stay empty
    // until the next load.
    finishLayout();
}
