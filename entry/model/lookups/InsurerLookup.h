#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>
#include <QStringList>

class FieldModel;
class TRegDataModule;

// The insurer look-ups of the entry form, shared by the renewal and the
// vehicle pages: name by code and code by name (Insco.db, bound values),
// the insurer lists with the favourites first, and the kept insurer shown
// on a page's name and code boxes.
class InsurerLookup {
public:
    // The name of a code (the first 13 characters count); empty when unknown.
    static QString NameOfCode(TRegDataModule& dm, const QString& code);
    // The code of a name; empty when unknown.
    static QString CodeOfName(TRegDataModule& dm, const QString& name);
    // Names ordered by name and codes ordered by code, favourites first.
    static QStringList ListNames(TRegDataModule& dm);
    static QStringList ListCodes(TRegDataModule& dm);
    // Fills a name box and a code box with the lists.
    static void FillBoxes(TRegDataModule& dm, FieldModel& model, FieldId nameBox, FieldId codeBox);
    // Shows the kept insurer (name, code) on a page's boxes. write: the
    // texts are written as they are (60-day and in-transit deals); otherwise
    // they are selected, and a listed code whose name is not listed brings
    // its name from Insco.db.
    static void ShowKept(TRegDataModule& dm, FieldModel& model, FieldId nameBox, FieldId codeBox,
                         const QString& name, const QString& code, bool write);
};
