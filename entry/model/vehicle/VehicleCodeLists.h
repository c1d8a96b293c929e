#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FieldModel;
class TRegDataModule;

// The vehicle page's code lists that come from reference data: the fuel box
// from "VehFuel.dat", both colour boxes from "VehColor.txt" (files of the
// shared TBLS folder, one "DESCRIPTION|CODE" item a line) and the body box
// from the body table ("DESCRIPTION (CODE)|CODE", by the decoder's body code).
// Built once when the form is made, so a code the VIN fill or a deal load
// selects shows its description.
class VehicleCodeLists {
public:
    // The lines of a TBLS file; empty when it cannot be read.
    using ReadLines = std::function<QStringList(const QString& fileName)>;

    static constexpr const char* FuelFile = "VehFuel.dat";
    static constexpr const char* ColorFile = "VehColor.txt";

    // Fills the boxes whose source gives items; a box whose source is missing
    // or empty keeps its list (and so the code it holds).
    static void Fill(FieldModel& model, const ReadLines& tblsLines, TRegDataModule* dataModule);
    // The TBLS folder's file through AppPaths (empty without it).
    static QStringList TblsLines(const QString& fileName);
};
