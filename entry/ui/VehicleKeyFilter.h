#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class FieldBinder;
class FieldModel;

// The key and focus behaviour of the VIN, trade-in VIN and trade-in title
// edits: a VIN field entered (the form's enter, never the focus coming back
// from a question or another window) selects its first "?" (else the whole
// text), a key typed over a "?" replaces it and selects the next one, the
// trade-in VINs take letters and digits only and the trade-in titles digits
// and E, M, P, T.
class VehicleKeyFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the bound edits of `binder`.
    VehicleKeyFilter(FieldBinder& binder, FieldModel& model, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selection of a VIN box just entered, made once the focus has come
    // unless a key was typed into the box first.
    void selectOnEntering(QLineEdit* edit);

    FieldBinder& binder_;
    FieldModel& model_;
    // The VIN box just entered whose selection on entering is still to be
    // made, as long as no key was typed into it.
    QPointer<QLineEdit> enteredUntyped_;
};
