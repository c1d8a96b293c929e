/*
 * Configures the shared posting template form for the ADP system; everything beyond these
 * constructor arguments comes from the base class.
 */
#include "dealer/accounting/TfrmAdpAIPostTmplt.h"

TfrmAdpAIPostTmplt::TfrmAdpAIPostTmplt(TdmdAI& module, QWidget* parent)
    : TfrmAIPostTmplt(module, PostTmpltModel::System::Adp, QStringLiteral("Define ADP Posting Template"),
                      QStringLiteral("btnADPAIPostTmpltAdd"), QStringLiteral("btnADPAIPostTmpltDelete"), parent)
{
    setObjectName("frmAdpAIPostTmplt");
}
