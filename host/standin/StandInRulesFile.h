#pragma once

#include <QString>
#include <optional>

class StandInFaults;
class StandInRules;
class StandInState;

// The rules file "StandInRules.txt" in the stand-in's folder, for testers and
// demonstrations, read at every session open and before every request:
// lines "rule ..." (StandInRule), "fault Name=Value" (standin_fault) and
// "password-dialog cancel|fail|set NEWPASSWORD"; "#" starts a comment. In a
// rule line `kind` is a number 0-5 or -1 (any), `action` one of RawText,
// Overlay, ErrorText, ResultCode, Silence, `result` a number; `payload=` takes
// the rest of the line, where "\n" stands for a line break and "\\" for "\".
// Rules and faults from the file replace those of its previous version when
// the file changed, and go when the file is removed; a line not understood
// is named in the communication log and skipped.
class StandInRulesFile {
public:
    static constexpr const char* FileName = "StandInRules.txt";

    // Reads the file of `state`'s folder. Returns the password the file's
    // "password-dialog" line types into the password-change dialog (empty:
    // the dialog is cancelled), or nothing when the file names none.
    static std::optional<QString> Read(StandInState& state, StandInRules& rules, StandInFaults& faults);
};
