#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The reference data the program ships, brought into a data root that an
// earlier version set up. A seed file fills its table only when the table is
// created, and the data root keeps its own copies of the seed and code-list
// files (an update may have installed them), so rows and codes added to the
// program later would never reach it. At every start, after the table
// passes (RunTableUpkeep):
// - the body styles, their use types and classes get the shipped rows whose
//   key they lack, in TBLS and in DATA/BASE; a row already there stays as it
//   is, whatever it holds;
// - the plate types, the plate-switch list and the deals of a root set up
//   with the plate types' old names are brought onto their class codes
//   (PlateTypeCodes);
// - the plate-switch list (PltSwtch.dat) gets the shipped codes it lacks; its
//   other lines stay;
// - the shared tables number the rows a reference update appended without
//   their number (the lienholders are picked and changed by it).
// Nothing changes once the data root is up to date. A table that cannot be
// mended is named in the table error log and the others are still done.
class ShippedReferenceRows {
public:
    // `seedFolder`: the program's TBLS folder. Returns the rows and lines added
    // or numbered.
    static int Mend(const QString& seedFolder);

    // Appends to `table` of the database in `folder` each row of the seed file
    // (line 1 the column names, `separator` between values) whose values of
    // `keyColumns` (trimmed, any case) no row of the table has. Returns the
    // rows appended; 0 when the table or the file is missing.
    static int AddMissingRows(const QString& seedFile, QChar separator, const QString& folder, const QString& table,
                              const QStringList& keyColumns);
    // Appends to `rootFile` the lines of `shippedFile` it lacks (trimmed, any
    // case), in the form the file was written in. Returns the lines appended.
    static int AddMissingLines(const QString& shippedFile, const QString& rootFile);
};
