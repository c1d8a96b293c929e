/*
 * Configures the shared posting template form for the R&R system by constructor arguments; the
 * behaviour itself is the base class's.
 */
#include "dealer/accounting/TfrmRrAIPostTmplt.h"

TfrmRrAIPostTmplt::TfrmRrAIPostTmplt(TdmdAI& module, QWidget* parent)
    : TfrmAIPostTmplt(module, PostTmpltModel::System::Rr, QStringLiteral("Define R&R Posting Template"),
                      QStringLiteral("btnRRAIPostTmpltAdd"), QStringLiteral("btnRRAIPostTmpltDelete"), parent)
{
    setObjectName("frmRrAIPostTmplt");
}
