#include "printing/dmv/MissingPrinterQuestion.h"

#include "platform/UiServices.h"

#include <QString>

bool MissingPrinterQuestion::ShowInstead() {
    if (!answer_)
        answer_ = plat::ui().ask(QString::fromLatin1(Text) + QStringLiteral("\n\n") + QString::fromLatin1(Offer),
                                 plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes;
    return *answer_;
}
