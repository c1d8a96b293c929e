#include "entry/ui/VehicleKeyFilter.h"

#include "entry/model/fields/EntryKeys.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/vehicle/TradeIns.h"
#include "entry/model/vehicle/VinEntry.h"
#include "entry/ui/FieldBinder.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using F = FieldId;

namespace {

const FieldId kEnteredVins[] = {F::edVehVIN, F::edtSIVin, F::edtTrade1Vin, F::edtTrade2Vin,
                                F::edDuplicateTitleVIN};

template <size_t N>
bool among(const FieldId (&list)[N], FieldId id) {
    for (FieldId f : list)
        if (f == id)
            return true;
    return false;
}

} // namespace

VehicleKeyFilter::VehicleKeyFilter(FieldBinder& binder, FieldModel& model, QObject* parent)
    : QObject(parent), binder_(binder), model_(model) {
    for (int i = 0; i < FieldCount; ++i) {
        const FieldId id = FieldId(i);
        const bool ours = EntryKeys::takesVinPlaceholders(id) || among(kEnteredVins, id) ||
                          id == F::edtTrade1Title || id == F::edtTrade2Title;
        if (!ours)
            continue;
        binder_.whenBound(id, this, [this, i](QWidget* w) {
            w->setProperty("entryFieldId", i);
            w->installEventFilter(this);
        });
    }
    // Their 17 characters are the box's width (DealBinding::boxWidth).
    for (FieldId id : {F::edVehVIN, F::edRenVIN, F::edtSIVin})
        binder_.whenBound(id, this, [](QWidget* w) {
            w->setToolTip(QStringLiteral("Must be 17 characters for Motor Vehicles"));
        });
    // Only the clerk's move into the box selects: the focus coming back to
    // it from a question (the VIN question a key raised) or another window
    // leaves the caret where the typing goes on.
    connect(&model_, &FieldModel::fieldEntered, this, [this](FieldId id) {
        if (among(kEnteredVins, id))
            if (auto* edit = qobject_cast<QLineEdit*>(binder_.widget(id)))
                selectOnEntering(edit);
    });
}

void VehicleKeyFilter::selectOnEntering(QLineEdit* edit) {
    // After the line edit's own select-all on entering; keys that came with
    // the focus (typed fast, or by a scanner, behind the Tab) were handled
    // before it and have the box: their text stands.
    enteredUntyped_ = edit;
    QPointer<QLineEdit> guard(edit);
    QTimer::singleShot(0, this, [this, guard] {
        if (!guard || enteredUntyped_ != guard)
            return;
        enteredUntyped_ = nullptr;
        const VinEntry::Selection s = VinEntry::EnterSelection(guard->text());
        guard->setSelection(s.start, s.length);
    });
}

bool VehicleKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    const FieldId id = FieldId(edit->property("entryFieldId").toInt());
    if (event->type() != QEvent::KeyPress)
        return false;
    if (enteredUntyped_ == edit)
        enteredUntyped_ = nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (typed.size() != 1)
        return false;
    const QChar c = typed.at(0);
    // Tab, Enter and Escape move between fields and windows: the trade-in
    // boxes' key rules are about what is typed into them.
    if (c == u'\t' || c == u'\r' || c == u'\n' || c.unicode() == 27)
        return false;
    if (id == F::edtTrade1Vin || id == F::edtTrade2Vin)
        return !TradeIns::AlphaNumericKey(c);
    if (id == F::edtTrade1Title || id == F::edtTrade2Title)
        return !TradeIns::TradeTitleKey(c);
    if (EntryKeys::takesVinPlaceholders(id) && c.isPrint()) {
        const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        // A VIN is written in capitals, the placeholder's character too.
        const VinEntry::KeyResult r = VinEntry::VINKeyPress(edit->text(), caret, c.toUpper());
        if (!r.consumed)
            return false;
        model_.userText(id, r.text);
        edit->setSelection(r.selection.start, r.selection.length);
        if (r.selection.length == 0)
            edit->setCursorPosition(r.selection.start);
        return true;
    }
    return false;
}
