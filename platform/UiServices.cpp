/*
 * Keeps the pointer to the installed screen service and implements the scripted one that needs no
 * screen. While nothing is installed, callers share a single default object, made at first use,
 * whose records and queues last from one caller to the next until cleared. The scripted service
 * notes a question before it looks for a queued reply.
 */
#include "platform/UiServices.h"

#include <QUrl>

namespace plat {

namespace {
ScriptedUi& defaultUi() {
    static ScriptedUi instance;
    return instance;
}
UiServices* installedUi = nullptr;
} // namespace

UiServices& ui() { return installedUi ? *installedUi : defaultUi(); }

void setUi(UiServices* impl) { installedUi = impl; }

void ScriptedUi::showMessage(const QString& text, MsgIcon icon, const QString& caption) {
    shown_.push_back({text, icon, caption});
}

UiButton ScriptedUi::ask(const QString& text, MsgIcon icon, unsigned buttons, UiButton defaultButton,
                         const QString& caption) {
    shown_.push_back({text, icon, caption});
    if (answers_.isEmpty())
        return defaultButton;
    const UiButton answer = answers_.takeFirst();
    // A queued answer the question does not offer is used up all the same: BtnYes (4) against OK
    // and Cancel (3) gives 4 & 3 = 0, hence the default.
    return (answer & buttons) ? answer : defaultButton;
}

QString ScriptedUi::chooseFolder(const QString& caption, const QString& proposed) {
    shown_.push_back({caption, MsgIcon::Confirmation, QString()});
    return folders_.isEmpty() ? proposed : folders_.takeFirst();
}

UiButton unansweredButton(unsigned buttons, UiButton defaultButton) {
    if (buttons & BtnNo)
        return BtnNo;
    if (buttons & BtnCancel)
        return BtnCancel;
    return defaultButton;
}

bool isWebAddress(const QString& address) {
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == "http" || scheme == "https";
}

bool ScriptedUi::openWebAddress(const QString& address) {
    if (!isWebAddress(address))
        return false;
    opened_ << address;
    return true;
}

QStringList ScriptedUi::texts() const {
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

void ScriptedUi::clear() {
    shown_.clear();
    answers_.clear();
    folders_.clear();
    status_.clear();
    announced_.clear();
    opened_.clear();
}

} // namespace plat
