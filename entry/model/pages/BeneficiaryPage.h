#pragma once

#include <QObject>

class DealSession;

// The Beneficiary page of the entry form on a deal session: the name
// captions the beneficiary type decides and the rules of
// BeneficiaryValGroup (relation, date of birth and both names required once
// a type is chosen). The session owns it.
class BeneficiaryPage : public QObject {
    Q_OBJECT
public:
    explicit BeneficiaryPage(DealSession& session);

    void mcbBeneTypeExit();

private:
    DealSession& session_;
};
