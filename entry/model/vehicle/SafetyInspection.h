#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealFields.h"

#include <QList>
#include <QObject>
#include <functional>

class EntryHooks;
class FieldModel;
struct DealSnapshot;

// The Safety Inspection page (deals of type SI): the inspection station's
// ZIP fills its place, the make is committed on leaving its box.
class SafetyInspection : public QObject {
    Q_OBJECT
public:
    struct Context : DealFields {
        std::function<void(const QList<FieldId>&)> refreshAndRecheck;
    };
    explicit SafetyInspection(Context context, QObject* parent = nullptr);

    void install();
    // The station ZIP changed (only while it has the focus).
    void edStnZipChange();
    void cbSIVehMakeExit();

private:
    Context c_;
};
