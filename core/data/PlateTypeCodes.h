#pragma once

#include <QString>

// The plate types of PlateXfr are known by their plate class codes: "A"
// passenger, "M" multipurpose, "E" truck, "ABY" the passenger plate of the
// Chesapeake Bay Trust and so on, the codes the class rules of the entry
// form compare by their first letters, the plate-switch list holds, the
// fields of a deal have room for (TradePlateType four characters, the
// PlateType of Regt five) and the host answers with. The description is the
// caption the clerk reads ("PASSENGER").
//
// Earlier versions shipped the plate types under long names used as their
// codes ("PASSENGER", "MULTIPURPOSE", "TRUCK", ...), which a deal's fields
// cut to their width ("PASS" in TradePlateType). Mend brings a data root set
// up before onto the codes, at every start under the table lock (it changes
// nothing once the root is up to date, and finds that in one walk through
// each deal table):
// - the root's own seed file TBLS/PlateXfr.txt and the PlateXfr tables of
//   TBLS and DATA/BASE: each old name becomes its code, the description
//   stays; shipped rows the root lacks are added;
// - the root's plate-switch list (PltSwtch.dat): each old name becomes its
//   code;
// - every deal-record table (Regt and its copies, Regt2) in every folder of
//   the data root, archives included: a previous or new plate class still
//   holding an old name, whole or cut to its field, gets the code of that
//   name, so no deal loses its class. Where two names share the cut (HIST:
//   HISTORIC and HISTORICMC; DISA: DISABILITY and DISABLEDVET) the first of
//   the old list wins.
// A file or table that cannot be mended is named in the table error log and
// the others are still done.
class PlateTypeCodes {
public:
    // The code of an earlier version's plate type name, given the value as a
    // field `width` characters wide stores it (0: as long as it is); empty
    // when the value is no such name.
    static QString CodeOfOldName(const QString& value, int width = 0);

    // `seedFolder`: the program's TBLS folder (the shipped PlateXfr.txt).
    // Returns the rows and lines changed or added.
    static int Mend(const QString& seedFolder);
};
