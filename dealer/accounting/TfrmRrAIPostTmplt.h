#pragma once

#include "dealer/accounting/TfrmAIPostTmplt.h"

// "Define R&R Posting Template": the Reynolds & Reynolds posting template.
class TfrmRrAIPostTmplt : public TfrmAIPostTmplt {
    Q_OBJECT
public:
    explicit TfrmRrAIPostTmplt(TdmdAI& module, QWidget* parent = nullptr);
};
