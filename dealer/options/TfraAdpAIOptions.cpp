/*
 * Lays out the ADP accounting page on top of TfraAcctOptions, which loads and posts every box that
 * names a field. Four product boxes name none: they show a mask until the shortcut action swaps in
 * the values the model returns. Leaving the login name box passes its text through a model rule
 * before it is stored.
 */
#include "dealer/options/TfraAdpAIOptions.h"

#include "core/MainWindowServices.h"

#include <QComboBox>
#include <QLineEdit>

// The numbers after each field name are row, column pair and maximum length: "UserID", 0, 0, 20 is
// the first row on the left with at most 20 characters.
TfraAdpAIOptions::TfraAdpAIOptions(TdmdAI& module, QWidget* parent)
    : TfraAcctOptions(module, TdmdAI::Tbl::Adp, QStringLiteral("ADP Accounting Interface Information"), parent)
{
    setObjectName(QStringLiteral("fraAdpAIOptions"));
    dbedADPUserID = addEdit("dbedADPUserID", QStringLiteral("User ID:"), "UserID", 0, 0, 20);
    dbedADPUserID->setToolTip(QStringLiteral("Enter the ADP DMS login ID"));
    dbedADPLogin = addEdit("dbedADPLogin", QStringLiteral("User Name:"), "LoginName", 1, 0, 35);
    // The two flags mean no upper-casing, which would alter a password, and hidden echo.
    dbedADPPassword = addEdit("dbedADPPassword", QStringLiteral("Login Password:"), "LoginPassword", 2, 0, 15, false,
                              true);
    dbedHostDmsIpAddress =
        addEdit("dbedHostDmsIpAddress", QStringLiteral("Host DMS IP Address:"), "HostDmsIpAddress", 3, 0, 35);
    dbedTimeOut = addEdit("dbedTimeOut", QStringLiteral("Time Out (seconds):"), "TimeOut", 4, 0, 4, true);
    dbedADPGroupName = addEdit("dbedADPGroupName", QStringLiteral("Group Name:"), "GroupName", 5, 0, 35);
    cbPostingOption = addCodeList("cbPostingOption", QStringLiteral("Posting Option:"), "PostingOption",
                                  AcctOptionsModel::PostingOptionItems(), QStringLiteral("SPV"), false, 6, 0);
    cbGeneratePosting = addCodeList("cbGeneratePosting", QStringLiteral("Generate Posting:"), "PostingTrigger",
                                    AcctOptionsModel::PostingTriggerItems(), QStringLiteral("OM"), false, 7, 0);
    // The product values are shown only, never edited, on this page (no
    // length limit: the mask is longer than the port number).
    edProductName = addEdit("edProductName", QStringLiteral("Product Name:"), {}, 0, 1, 0, true, false, false);
    edProductServerName =
        addEdit("edProductServerName", QStringLiteral("Product Server Name:"), {}, 1, 1, 0, true, false, false);
    edProductServerPassword = addEdit("edProductServerPassword", QStringLiteral("Product Server Password:"), {}, 2,
                                      1, 0, true, false, false);
    edPortNumber = addEdit("edPortNumber", QStringLiteral("Port Number:"), {}, 3, 1, 0, true, false, false);
    for (QLineEdit* e : {edProductName, edProductServerName, edProductServerPassword, edPortNumber}) {
        e->setText(AcctOptionsModel::MaskText(false));
        e->setFocusPolicy(Qt::NoFocus);
    }
    // The shortcut works only while the page or one of its children has the focus, and only
    // because addAction attaches the action to the page.
    actAIPassword = new QAction(this);
    actAIPassword->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    actAIPassword->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actAIPassword);
    connect(actAIPassword, &QAction::triggered, this, &TfraAdpAIOptions::actAIPasswordExecute);
    // Comes last, since it loads just the controls bound so far.
    finishLayout();
}

void TfraAdpAIOptions::actAIPasswordExecute()
{
    // The text in the first box is the only record of whether values or masks are showing. The
    // model gets it and returns the four texts of the other state.
    const QStringList shown = Model().ToggleProductValues(edProductName->text());
    const bool revealing = shown.value(0) != AcctOptionsModel::MaskText(true);
    // The product values are the interface's own secrets: shown only to
    // support staff.
    if (revealing && !MainWindow().AskSupportPassword(this)) return;
    // The order must match the list from ToggleProductValues. A list that is too short gives empty
    // text through value(i) instead of an invalid access.
    const QList<QLineEdit*> boxes{edProductName, edProductServerName, edProductServerPassword, edPortNumber};
    for (int i = 0; i < boxes.size(); ++i) boxes[i]->setText(shown.value(i));
}

// Called by editLeft before it compares and stores. Only LoginName is adjusted; other fields pass
// unchanged.
QString TfraAdpAIOptions::onEditLeft(const QString& field, const QString& text)
{
    return field == QLatin1String("LoginName") ? AcctOptionsModel::LoginNameOnExit(text) : text;
}
