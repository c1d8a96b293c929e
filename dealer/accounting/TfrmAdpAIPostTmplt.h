#pragma once

#include "dealer/accounting/TfrmAIPostTmplt.h"

// "Define ADP Posting Template": the ADP posting template.
class TfrmAdpAIPostTmplt : public TfrmAIPostTmplt {
    Q_OBJECT
public:
    explicit TfrmAdpAIPostTmplt(TdmdAI& module, QWidget* parent = nullptr);
};
