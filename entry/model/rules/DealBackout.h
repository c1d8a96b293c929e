#pragma once

#include "entry/model/rules/DealSnapshot.h"

#include <QString>

// The rules of backing a transmitted deal out of the host and of deleting a
// deal from the entry form: which dialog the deal type needs, the state the
// deal takes after an accepted back-out, when the host's answer counts as
// accepted, which deal types keep their type when their plate goes, and the
// messages of a pre-cutover delete.
namespace DealBackout {

// The dialog Delete shows before backing a deal out.
enum class Dialog {
    None,                     // LR, L, LD, CP and an AF deal without a linked deal
    BackoutWithoutDisposition, // X and XI: reasons only
    SalvageCertificate,       // UN: "Salvage Certificate Backout"
    PreCutoverQuestion,       // pre-cutover T and W: keep the deal to complete it?
    BackoutWithDisposition,   // every other type
};
Dialog DialogOf(const QString& dealType, const QString& linkedControl, bool preCutover);

// The question of PreCutoverQuestion (Yes gives reason "Y", No "X").
QString PreCutoverQuestionText();

// The deal's state after an accepted back-out.
struct Outcome {
    QString transType;
    QString status;
    TransTypeKind kind = TransTypeKind::Regt;
    bool inventoryHandled = true;
    bool restoreSection9 = false; // AF and CP get their Section9 back
};
Outcome OutcomeOf(const QString& dealType, const QString& rememberedStatus, bool preCutover);
// Whether the outcome row is one of the two "any other type" rows, where the
// pre-cutover rules apply.
bool OtherType(const QString& dealType);

// Whether the host accepted the back-out: Transmit returned true and TransStat
// begins with "0", or, at station type 2, it returned false and Msg2 is
// exactly "0000F Registration Does Not Exist to Backout". An exception
// during the send is a failure.
bool Succeeded(bool transmitted, bool threw, const QString& transStat, int stationType, const QString& msg2);

// TransType of the back-out: "BACR" for disposition 2 (returned to the state), else "BACK".
QString BackoutTransType(int disposition);
// Whether the reason code goes to RetiredCode (pre-cutover, X and XI) rather than TradeCond.
bool ReasonInRetiredCode(const QString& dealType, bool preCutover);

// Deal types that keep their PlateTagCode when the plate fields are cleared.
bool KeepsDealType(const QString& dealType);

// Pre-cutover: whether the back-out marks the deal for deletion (type N:
// every reason but "Y"; other types: reason "X").
bool MarksForDeletion(const QString& dealType, const QString& reasonCode);

// The message after a pre-cutover delete by reason code; empty for none.
QString PreCutoverDeletedText(const QString& reasonCode, bool questionAnswered);

inline constexpr const char* FailedText = "Backout transaction failed: check messages";
inline constexpr const char* DeleteQuestion = "Do you want to delete this registration?";
inline constexpr const char* NotOnHostText = "0000F Registration Does Not Exist to Backout";

} // namespace DealBackout
