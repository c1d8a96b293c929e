#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/ScreenStateEngine.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class FieldModel;

// One run of the rule tables: the inputs gathered for it and the values the
// rows compute on the way (Individual, ClassGroup, the host-message scan).
// Control values are read live, so a later row sees what an earlier one did.
class ScreenPass {
public:
    ScreenPass(ScreenStateEngine& engine, ScreenInputs inputs);

    ScreenStateEngine& e;
    FieldModel& m;
    ScreenInputs in;
    bool individual = false;
    bool individualLessee = false;
    int classGroup = 0;
    bool expDateRequired = false;
    bool regFeeRequired = false;
    bool returnShown = false;
    QString row; // the row being run (for the trace)

    QString code(FieldId id) const { return e.GetComboCode(id); }
    QString text(FieldId id) const;
    bool shows(FieldId id, const char* text) const;
    bool showsNothing(FieldId id) const;
    bool en(FieldId id) const;
    bool vis(FieldId id) const;
    bool focused(FieldId id) const;
    bool ptc(std::initializer_list<const char*> codes) const;
    bool kind(std::initializer_list<quint8> kinds) const;
    bool company(const char* letters) const;
    bool cpEntry() const { return in.PTC == QLatin1String("CP") && !in.hostPlateData; }
    bool xOrXi() const { return ptc({"X", "XI"}); }
    // SetControlsEnabled for the current row.
    void set(bool enabled, const QList<FieldId>& controls, bool clear);
    // Enabled, Visible or a caption set directly (no re-check).
    void direct(FieldId id, bool enabled);
    void show(FieldId id, bool visible);
    void caption(FieldId id, const QString& text);
};

using RuleCond = std::function<bool(ScreenPass&)>;

// One row of a rule table: the controls are enabled exactly when `enabled`
// holds; a control the row disables is emptied when `clears` holds. A row
// with `special` runs that step instead (direct sets, visibility, captions,
// defaults).
struct RuleRow {
    QString id;
    QList<FieldId> controls;
    RuleCond enabled;
    RuleCond clears; // empty: never
    std::function<void(ScreenPass&)> special;
};

enum class RuleBlock {
    RenewalEditable,
    RenewalPending,
    PendingTempTag, // rows A1..A22 of an X or XI pending deal
    CompleteTempTag,
    DuplicateTitle, // D
    SalvageOwner,   // S
    Owner,          // O
    Vehicle,        // V
    Inspection,
    Deal,           // M
    Lessee,         // L
    Lien,           // N
    Plate,          // P
};

class ScreenRules {
public:
    static const std::vector<RuleRow>& rows(RuleBlock block);
    static void run(RuleBlock block, ScreenPass& pass);
    static void runRow(const RuleRow& row, ScreenPass& pass);
    // The lienholder rule (pending deals and row N3).
    static void lienholderRule(ScreenPass& pass);
    // The title-number caption rule (S17 with clearing, O32 without).
    static void titleNumberCaption(ScreenPass& pass, bool clearMaryland);
    // Every control a rule reads or sets (ValChange is bound to them).
    static QList<FieldId> controlsOf(RuleBlock block);
};
