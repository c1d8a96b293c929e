/*
 * Decides which toolbar buttons are on and what happens when a lien code is left or saved.
 * LeaveCode() only returns a verdict for an existing code; the caller loads the record and then
 * reports it through LoadedExisting().
 */
#include "shell/admin/maintenance/MaintEditorState.h"

MaintEditorState::Buttons MaintEditorState::ButtonsFor(bool allValid, bool deleteAllowed) const {
    Buttons b;
    b.newRecord = !modified_;
    b.cancel = modified_;
    b.save = modified_ && allValid;
    b.remove = !modified_ && deleteAllowed;
    b.exit = true;
    return b;
}

void LienCodeRules::Loaded(const QString& code) {
    remembered_ = code;
    newMode_ = code.trimmed().isEmpty();
}

void LienCodeRules::StartNew() {
    remembered_.clear();
    newMode_ = true;
}

LienCodeRules::Leave LienCodeRules::LeaveCode(const QString& typed, const Exists& exists, bool modified) {
    if (typed.trimmed().size() < MinLength) return Leave::TooShort;
    if (typed == remembered_) return Leave::Unchanged;
    if (!exists(typed)) {
        // Remembered at once, so leaving the box again with this code gives Unchanged.
        remembered_ = typed;
        return Leave::NewCode;
    }
    // remembered_ still holds the old code here, which CancelQuestion() needs.
    if (modified && !newMode_) return Leave::AskCancel;
    return Leave::LoadExisting;
}

QString LienCodeRules::CancelQuestion() const { return "Cancel changes to Lien Code " + remembered_ + " ?"; }

void LienCodeRules::LoadedExisting(const QString& code) {
    remembered_ = code;
    newMode_ = false;
}

LienCodeRules::SaveCheck LienCodeRules::CheckSave(const QString& code, const Exists& exists) const {
    if (code.trimmed().size() < MinLength) return SaveCheck::TooShort;
    bool numeric = false;
    const qlonglong n = code.trimmed().toLongLong(&numeric);
    // "12345" used elsewhere is a Duplicate; "00000" parses to 0 and "AB123" is no number, so
    // neither is looked up.
    if (code != remembered_ && numeric && n != 0 && exists(code)) return SaveCheck::Duplicate;
    return SaveCheck::Ok;
}

void LienCodeRules::Saved(const QString& code) {
    remembered_ = code;
    newMode_ = false;
}
