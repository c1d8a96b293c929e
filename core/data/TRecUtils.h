#pragma once

namespace db {
class DataSet;
}

// Record copy routines between two open datasets (tables or queries), used by
// the data modules to copy, append, insert and move deal rows.
class TRecUtils {
public:
    // Copies the current record of Source into the current record of Dest:
    // Dest is put into edit state (a record being appended or inserted stays
    // so), every field of Source except autoinc fields is assigned to Dest's
    // field of the same name, and Dest is posted. A field that cannot be copied
    // (Dest lacks it, a conversion fails) shows "CopyRecord error: " + the
    // field name (an unattended run writes it to the error log instead) and
    // the copy goes on. Throws db::Error "Cannot copy when source
    // or destination table is closed" when either is closed.
    static void CopyRecord(db::DataSet& Source, db::DataSet& Dest);
    // Dest.append(), then CopyRecord.
    static void AppendRecord(db::DataSet& Source, db::DataSet& Dest);
    // Dest.insert(), then CopyRecord.
    static void InsertRecord(db::DataSet& Source, db::DataSet& Dest);
    // CopyRecord into Dest's current record, then deletes Source's current record.
    static void MoveRecord(db::DataSet& Source, db::DataSet& Dest);
    // Dest.append(), then MoveRecord.
    static void MoveAppendRecord(db::DataSet& Source, db::DataSet& Dest);
};
