#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>
#include <QStringList>
#include <functional>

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
    // The look-ups LeaveBox asks: the code of a name and the name of a code
    // (empty when the insurer table has none).
    struct Finder {
        std::function<QString(const QString& name)> codeOfName;
        std::function<QString(const QString& code)> nameOfCode;
    };
    static Finder FinderOn(TRegDataModule& dm);
    // Leaving a page's insurer name box (`byName`) or code box: the insurer
    // the clerk typed, by name or by code, in small letters or capitals, is
    // looked up and both boxes show it as the insurer table has it; the
    // start of a name or code stands for the first insurer of the box's
    // list that it begins, as the box completes it ("geico"). One the
    // table does not have leaves the typed text and empties the other box,
    // so that no other insurer's code or name goes with it, and the text
    // returned tells the clerk (empty when the insurer was found, or the
    // box left as it was entered). A name box emptied empties the code box;
    // a code box emptied, the name box.
    static QString LeaveBox(FieldModel& model, FieldId nameBox, FieldId codeBox, bool byName, bool changed,
                            const Finder& find);
    // Shows the kept insurer (name, code) on a page's boxes. write: the
    // texts are written as they are (60-day and in-transit deals); otherwise
    // they are selected, and a listed code whose name is not listed brings
    // its name from Insco.db.
    static void ShowKept(TRegDataModule& dm, FieldModel& model, FieldId nameBox, FieldId codeBox,
                         const QString& name, const QString& code, bool write);
};
