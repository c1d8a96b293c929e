#pragma once

#include <QString>
#include <optional>

class StandInState;

// A scripted answer of the stand-in host. A rule matches a request by message
// kind, transaction type, control number (each empty/-1 = any) and, with
// `nth` above 0, only the n-th request it matches. Rules are tried in the
// order they were added; the first that matches answers.
//
// Rules can also be written one per line into the rules file of the
// stand-in's folder (StandInRulesFile), with the same fields:
//   rule kind=0 trans=REGT control=A0000001 nth=2 action=Overlay payload=TransStat=1R\nMsg1=TITLE ON HOLD
struct StandInRule {
    enum Action {
        RawText,    // reply `payload` as it stands (result 1)
        Overlay,    // echo the request with the "Field=Value" lines of `payload` applied (result 1)
        ErrorText,  // result 2 with `payload` as the error text
        ResultCode, // result `result`: 1 the plain acceptance, 2 `payload` as error text, others no reply
        Silence,    // no reply at all: result `result` (3 unless set), length 0
    };
    int kind = -1;
    QString transType;
    QString control;
    int nth = 0;
    Action action = Overlay;
    QString payload;
    int result = 0;
};

// The rules of the stand-in, kept in its state so every process on the
// folder answers by them. Rules added in code stay; those of the rules file
// go with the file's next version.
class StandInRules {
public:
    explicit StandInRules(StandInState& state) : state_(state) {}

    void add(const StandInRule& rule, bool fromFile = false);
    void clear();
    void clearFileRules();
    // The rule that answers a request (kind, transaction type, control),
    // counting the request for every rule it matches; nothing when none does.
    std::optional<StandInRule> match(int kind, const QString& transType, const QString& control);

private:
    StandInState& state_;
};
