#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QObject>

class DealSave;
class DealSession;

// The deal's names, customer IDs, streets, owner cities and typed tag
// numbers (FieldKeyBindings::capitalBoxes) in capitals, as the host keeps
// them. The clerk's keys give capitals already; what the deal was stored
// with in small letters (by an earlier version, an import) and what a
// look-up fills in from a customer saved so is put in capitals once the
// clerk's work on the deal begins (or a save that writes, the send): the
// boxes, and the owners' names the save writes from the deal snapshot. A
// deal only shown keeps what it holds. The session owns it.
class CapitalBoxes : public QObject {
    Q_OBJECT
public:
    CapitalBoxes(DealSession& session, DealSave& save);

private:
    // Every box, and the snapshot's owner names, in capitals.
    void capitalise();
    // The box in capitals (a city box picks its listed city so).
    void capitalise(FieldId box);

    DealSession& s_;
    DealSave& save_;
};
