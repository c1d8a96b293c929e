#pragma once

#include "entry/model/rules/DealFields.h"

#include <QObject>
#include <QString>
#include <functional>

class EntryHooks;
class FieldModel;
struct DealSnapshot;

// The HOV permit check box of the vehicle page: the clerk's click records
// the choice on the deal at once, gives a held sticker back to stock and
// refills the permit list.
class HovPermit : public QObject {
    Q_OBJECT
public:
    struct Context : DealFields {
        // Writes Lien1Chg ("Y" or "N") on the deal row of a control number.
        std::function<void(const QString& control, const QString& value)> writeChoice;
        std::function<void()> recheckPermit;
    };
    explicit HovPermit(Context context, QObject* parent = nullptr);

    void cbxHOVClick();

private:
    Context c_;
};
