/*
 * Sets up a deal for the rule tests and wires a ScreenStateEngine to it. The chained setters fill
 * the snapshot, the deal row, the context and the controls; ready() comes last and runs the rules
 * over them. The engine reads the row through a callback at each call, so later edits of the row
 * are seen by the next pass. The callbacks hold this, so a builder must not be copied or moved.
 */
#pragma once

#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenStateEngine.h"

#include <QHash>
#include <QList>

// Builds one deal state: snapshot, company, settings, deal-row fields and
// control values, then makes the screen ready as a deal load does.
class ScenarioBuilder {
public:
    ScenarioBuilder() : engine(model, snap) {
        engine.context().today = QDate(2026, 12, 13);
        engine.context().dealField = [this](const QString&, const QString& f) { return row.value(f); };
        engine.setRecheck([this](FieldId id) { rechecked.append(id); });
        snap.Control = QStringLiteral("00001234");
    }
    ScenarioBuilder& deal(const char* status, const char* ptc, const char* transType = "REGT") {
        snap.TransactionStatus = QString::fromLatin1(status);
        snap.PlateTagCode = QString::fromLatin1(ptc);
        snap.TransType = QString::fromLatin1(transType);
        snap.setTransTypeKind(snap.TransType.str());
        return *this;
    }
    ScenarioBuilder& company(char c) { engine.context().companyType = c; return *this; }
    ScenarioBuilder& field(const char* name, const char* value) { row[name] = value; return *this; }
    // Adds "desc|code" to the list unless it is there, then selects it; it does not call
    // ValChange.
    ScenarioBuilder& combo(FieldId id, const char* desc, const char* code) {
        const QString item = QString::fromLatin1(desc) + '|' + QString::fromLatin1(code);
        QStringList items = model.items(id);
        if (!items.contains(item)) {
            items.append(item);
            model.setItems(id, items);
        }
        model.selectCode(id, QString::fromLatin1(code));
        return *this;
    }
    ScenarioBuilder& text(FieldId id, const char* t) { model.setText(id, QString::fromLatin1(t)); return *this; }
    void ready() {
        engine.RefreshVehicleGroups();
        engine.SetScreenReady(true);
    }

    // The engine is built from model and snap, so both must stay declared before it.
    FieldModel model;
    DealSnapshot snap;
    QHash<QString, QString> row;
    ScreenStateEngine engine;
    QList<FieldId> rechecked;
};
