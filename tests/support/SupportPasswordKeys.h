#pragma once

#include "core/config/TQELIniFile.h"
#include "platform/Clock.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"

#include <QLineEdit>
#include <QPushButton>

// The support password of the program's day as a site's support person gives
// it: the site's keys set in the settings, and the password prompt answered
// by keys.
namespace support_password {

// The keys the site's support password is made with, set in the settings
// as a site's installation sets them.
inline void setUpSiteKeys() {
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "site-support-key");
    ConfigIniFile()->WriteString("APPLICATION", "UserPasswordKey", "site-user-key");
}

// Answers the password prompt with the code of the program's day for the
// user it offers, typed, and OK; false for any other window.
inline bool answer(QWidget* modal) {
    auto* prompt = qobject_cast<TPasswordDlg*>(modal);
    if (!prompt)
        return false;
    ProgramClerk::typeIn(prompt->Password,
                         QString::number(SupportPassword::CodeFor(prompt->UserID->text(), plat::clock().today())),
                         false);
    clicks::clickButton(prompt->OKBtn);
    return true;
}

} // namespace support_password
